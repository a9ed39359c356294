// The engine's PDF writer against Qt's PDF device drawing the same page records (what the printer path does):
// the same words in the same places, the same pixels, fonts embedded as subsets, and a failing device reported.

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "PdfWriter.h"
#include "Report.h"
#include "testtools.h"

using namespace zrep;

namespace {

// A document built by hand: one text, box, line or image at a time, in thousandths of a millimetre.
struct Sheet {
    Document doc;

    Sheet()
    {
        doc.pageWidth = 210000;
        doc.pageHeight = 297000;
        doc.paper = QStringLiteral("A4");
    }

    // font: "family size [bold] [italic]", as the layouts give it.
    quint16 style(const QString& font, const QColor& color = Qt::black, const QColor& fill = QColor(),
                  double weight = 0)
    {
        static const QRegularExpression spec(QStringLiteral(R"(^(.+?) ([\d.]+)( bold)?( italic)?$)"));
        const auto m = spec.match(font);
        Style s;
        s.font = QFont(m.captured(1));
        s.font.setPointSizeF(m.captured(2).toDouble());
        s.font.setBold(m.hasCaptured(3));
        s.font.setItalic(m.hasCaptured(4));
        s.color = color;
        s.fill = fill;
        s.weight = weight;
        doc.styles.push_back(s);
        return quint16(doc.styles.size() - 1);
    }

    void add(Command c, const QRect& frame = {})
    {
        if (doc.pages.empty() || doc.placements.empty())
            newPage();
        c.frame = doc.addFrame(frame);
        doc.commands.push_back(c);
        ++doc.placements.back().count;
    }

    void text(quint16 style, int x, int y, const QString& text, const QRect& clip = {})
    {
        Command c;
        c.kind = Command::Text;
        c.style = style;
        c.x = x;
        c.y = y;
        c.text = doc.texts.add(text);
        c.flags = clip.isNull() ? 0 : Command::Clip;
        add(c, clip);
    }

    void shape(Command::Kind kind, quint16 style, const QRect& frame)
    {
        Command c;
        c.kind = kind;
        c.style = style;
        add(c, frame);
    }

    void newPage()
    {
        Placement p;
        p.page = int(doc.pages.size());
        p.first = quint32(doc.commands.size());
        doc.placements.push_back(p);
        doc.pages.push_back({quint32(doc.placements.size() - 1), 1});
    }
};

// What the report draws: its fonts and sizes, accents (composite glyphs), kerning pairs, clipped texts, boxes,
// lines, a picture with transparency, and texts the first font cannot show alone.
Sheet sampleSheet()
{
    Sheet s;
    const quint16 regular = s.style("Arial 7"), bold = s.style("Arial 9 bold"), italic = s.style("Arial 7 italic");
    const quint16 title = s.style("Arial 16 bold"), narrow = s.style("Arial Narrow 6"), mono = s.style("Courier New 8");
    const quint16 grey = s.style("Arial 7", QColor("#404040"));
    const quint16 band = s.style("Arial 7", Qt::black, QColor("#d7d7d7"), 0);
    const quint16 frame = s.style("Arial 7", Qt::black, Qt::white, 0.75);
    const quint16 rule = s.style("Arial 7", QColor("#800000"), QColor(), 1.5);
    s.shape(Command::Box, band, QRect(10000, 40000, 190000, 6000));
    s.shape(Command::Box, frame, QRect(10000, 50000, 190000, 20000));
    s.shape(Command::Line, rule, QRect(10000, 75000, 190000, 0));
    s.shape(Command::Line, rule, QRect(100000, 80000, 0, 30000));
    s.text(title, 60000, 20000, QStringLiteral("Relatório de Caixa Disponível (Analitico)"));
    s.text(italic, 12000, 30000, QStringLiteral("Empresa:( 01) Frigorífico São Jorge Ltda"));
    s.text(regular, 12000, 44500, QStringLiteral("AVATAR Tw Ta Te To Va Wa Ya LT LV LY P. F, T. Y, r. y."));
    s.text(bold, 12000, 56000, QStringLiteral("Ação Índio Ñandú Ölçer Ütz ÇÃÕ àèìòù âêîôû ãõñ ÿ ß æ ø å"));
    s.text(regular, 12000, 62000, QStringLiteral("1.234.567,89  -98.765,40  0,00  12.151.449,19"));
    s.text(grey, 12000, 68000, QStringLiteral("“Aspas” – travessão — ‘x’ … € ° ª º ± × ÷"));
    s.text(narrow, 12000, 90000, QStringLiteral("Abate: 03/01/2026 Pecuarista: 1248 - Márcia Mendonça"));
    s.text(mono, 12000, 96000, QStringLiteral("ZID050 0123456789"));
    // Clipped: only the part inside the frame shows.
    s.text(regular, 12000, 104000, QStringLiteral("Um nome longo demais para a coluna"),
           QRect(12000, 100000, 20000, 5000));
    // Characters from other fonts, and a combining accent.
    s.text(regular, 12000, 120000, QStringLiteral("Seta → Ω ≥ ∑ e\u0301 n\u0303"));

    Style picture;
    QImage logo(8, 4, QImage::Format_ARGB32);
    logo.fill(QColor(150, 0, 0));
    for (int x = 2; x < 6; ++x)
        logo.setPixelColor(x, 1, QColor(0, 110, 60, 128));
    logo.setPixelColor(0, 3, Qt::transparent);
    picture.image = logo;
    s.doc.styles.push_back(picture);
    s.shape(Command::Image, quint16(s.doc.styles.size() - 1), QRect(150000, 5000, 40000, 20000));

    s.newPage();
    s.text(regular, 12000, 20000, QStringLiteral("Página 2"));
    return s;
}

void writeThroughPainter(const Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(pageSizeOf(doc.paper, doc.pageWidth, doc.pageHeight));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        renderPage(painter, doc, page);
    }
}

struct Word {
    QRectF box;
    QString text;
};

QList<Word> words(const QString& pdf)
{
    const testtools::ToolRun run = testtools::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
    QList<Word> out;
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto m = word.globalMatch(QString::fromUtf8(run.out)); m.hasNext();) {
        const auto w = m.next();
        out.push_back({QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                              QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())),
                       w.captured(5)});
    }
    return out;
}

// A page as grey pixels at the resolution given.
QImage pixels(const QString& pdf, int page, int dpi)
{
    const testtools::ToolRun run = testtools::run(
        QStringLiteral("pdftoppm"),
        {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page), "-gray", pdf});
    return QImage::fromData(run.out, "PGM");
}

bool write(const Document& doc, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    return writePdf(out, doc, {QStringLiteral("Relatório"), QStringLiteral("zreport"), {}});
}

}  // namespace

class TestPdfWriter : public QObject {
    Q_OBJECT
private slots:
    void samePagesAsThePainter();
    void fontsAreEmbeddedSubsets();
    void failingDeviceIsAnError();
};

void TestPdfWriter::samePagesAsThePainter()
{
    QTemporaryDir dir;
    const Sheet s = sampleSheet();
    const QString ours = dir.filePath("ours.pdf"), painter = dir.filePath("painter.pdf");
    QVERIFY(write(s.doc, ours));
    writeThroughPainter(s.doc, painter);

    ZID_TOOL_SUCCEEDS(testtools::pdfText(ours), "pdftotext");
    QCOMPARE(testtools::pdfText(ours).out, testtools::pdfText(painter).out);

    // Every word in the same place, to 0.05 mm (0.142 pt).
    const QList<Word> a = words(ours), b = words(painter);
    QVERIFY(a.size() > 60);
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].text, b[i].text);
        const double off =
            std::max({std::abs(a[i].box.left() - b[i].box.left()), std::abs(a[i].box.right() - b[i].box.right()),
                      std::abs(a[i].box.top() - b[i].box.top()), std::abs(a[i].box.bottom() - b[i].box.bottom())});
        QVERIFY2(off < 0.142, qPrintable(QStringLiteral("%1 is %2 pt away").arg(a[i].text).arg(off)));
    }

    // The same pixels but for the edges of glyphs: a missing accent, box, rule or picture would show.
    for (int page = 1; page <= 2; ++page) {
        const QImage x = pixels(ours, page, 150), y = pixels(painter, page, 150);
        QVERIFY(!x.isNull());
        QCOMPARE(x.size(), y.size());
        qint64 far = 0;
        for (int row = 0; row < x.height(); ++row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            for (int col = 0; col < x.width(); ++col)
                far += std::abs(p[col] - q[col]) > 96;
        }
        QVERIFY2(far < 40, qPrintable(QStringLiteral("page %1: %2 pixels differ").arg(page).arg(far)));
    }
}

void TestPdfWriter::fontsAreEmbeddedSubsets()
{
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.pdf");
    QVERIFY(write(sampleSheet().doc, ours));
    const testtools::ToolRun fonts = testtools::run(QStringLiteral("pdffonts"), {ours});
    ZID_TOOL_SUCCEEDS(fonts, "pdffonts");
    const QStringList rows = QString::fromUtf8(fonts.out).split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(rows.size() >= 5);  // four faces of the sans, the narrow one, the fixed one, a fallback
    for (const QString& row : rows)
        QVERIFY2(row.contains(QRegularExpression(R"(^[A-Z]{6}\+\S+\s+CID TrueType\s+Identity-H\s+yes yes yes)")),
                 qPrintable(row));
    // Subsets: the whole fonts alone would be several hundred kilobytes.
    QVERIFY2(QFileInfo(ours).size() < 60000, qPrintable(QString::number(QFileInfo(ours).size())));
}

void TestPdfWriter::failingDeviceIsAnError()
{
    // A device that takes no byte, as a full disk does.
    class Full : public QIODevice {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char*, qint64) override { return -1; }
    } full;
    QVERIFY(full.open(QIODevice::WriteOnly));
    try {
        writePdf(full, sampleSheet().doc, {});
        QFAIL("a full device was taken as written");
    } catch (const ReportError& e) {
        QCOMPARE(e.kind(), zcore::ErrorKind::IO);
    }
}

QTEST_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"
