// The drawing operations of a report's pages, flat, for a PDF writer outside
// the project to draw the same pages (bench/report/reportlab_peer.py).
//
//   build/bin/page_ops PAGES OPS
//
// PAGES is a page-records file (`zid050 render ... --pages FILE`). OPS gets one
// operation a line, tab-separated, in the order renderPage draws them; lengths
// are PDF points, y runs upwards from the bottom of the page, colours are
// #rrggbb (#aarrggbb when not opaque):
//
//   size    WIDTH HEIGHT                                  the media box, as the project's writer sets it
//   page                                                  a new page begins
//   font    ID FAMILY POINTS BOLD ITALIC UNDERLINE         a font used by later texts (flags 0/1)
//   text    FONT COLOUR X Y CLIP TEXT                      baseline origin; CLIP is "-" or "x,y,w,h"
//   box     X Y W H FILL WEIGHT COLOUR                     FILL "-": none; WEIGHT 0: no outline, else the
//                                                          outline is drawn inside the frame
//   line    X1 Y1 X2 Y2 WEIGHT COLOUR                      flat caps
//   image   X Y W H FILE                                   FILE: a PNG beside OPS, written once per image
//
// TEXT has backslash, tab, line feed and carriage return escaped as \\ \t \n \r.
// Suppressed texts are left out, as are lines and boxes that draw nothing.

#include "DocumentFile.h"
#include "Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace {

constexpr double kPoints = 72.0 / 25400.0;  // thousandths of a millimetre to points

// The media box of the project's PDF: the layout's paper, portrait sizes turned by the orientation, in whole
// points as Qt's writer rounds them.
QSize pageSizePoints(const zrep::Document& doc)
{
    QPageSize size(QPageSize::A4);
    if (doc.paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) != 0) {
        const int w = std::min(doc.pageWidth, doc.pageHeight);
        const int h = std::max(doc.pageWidth, doc.pageHeight);
        size = QPageSize(QSizeF(w / 1000.0, h / 1000.0), QPageSize::Millimeter, doc.paper);
    }
    const QPageLayout layout(size, doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    return layout.fullRectPoints().size();
}

QByteArray colour(const QColor& c)
{
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toLatin1();
}

QByteArray escaped(QStringView text)
{
    QByteArray out = text.toUtf8();
    if (out.contains('\\'))
        out.replace("\\", "\\\\");
    if (out.contains('\t'))
        out.replace("\t", "\\t");
    if (out.contains('\n'))
        out.replace("\n", "\\n");
    if (out.contains('\r'))
        out.replace("\r", "\\r");
    return out;
}

class Writer {
public:
    Writer(const zrep::Document& doc, QIODevice& out, const QString& opsPath)
        : m_doc(doc)
        , m_out(out)
        , m_dir(QFileInfo(opsPath).absoluteDir())
        , m_stem(QFileInfo(opsPath).completeBaseName())
    {
        m_height = pageSizePoints(doc).height();
    }

    void header()
    {
        const QSize size = pageSizePoints(m_doc);
        put("size\t%d\t%d\n", size.width(), size.height());
    }

    void page(int index)
    {
        put("page\n");
        const zrep::PageRecord& rec = m_doc.pages[size_t(index)];
        for (quint32 i = rec.first; i < rec.first + rec.count; ++i) {
            const zrep::Placement& pl = m_doc.placements[i];
            for (quint32 k = pl.first; k < pl.first + pl.count; ++k)
                command(pl, m_doc.commands[k]);
        }
    }

    bool failed() const { return m_failed; }

private:
    void command(const zrep::Placement& pl, const zrep::Command& c)
    {
        const zrep::Style& s = m_doc.styles[c.style];
        const QRect& f = m_doc.frame(c);
        // The frame on the page, flipped: (left, bottom, width, height).
        const double fx = (pl.x + f.x()) * kPoints, fw = f.width() * kPoints, fh = f.height() * kPoints;
        const double fy = m_height - (pl.y + f.y() + f.height()) * kPoints;
        switch (c.kind) {
        case zrep::Command::Text: {
            if (c.flags & zrep::Command::Suppressed)
                return;
            const int id = fontId(s.font);
            const QByteArray clip = (c.flags & zrep::Command::Clip)
                ? QByteArray::number(fx, 'f', 4) + ',' + QByteArray::number(fy, 'f', 4) + ',' +
                    QByteArray::number(fw, 'f', 4) + ',' + QByteArray::number(fh, 'f', 4)
                : QByteArray("-");
            put("text\t%d\t%s\t%.4f\t%.4f\t%s\t", id, colour(s.color).constData(), (pl.x + c.x) * kPoints,
                m_height - (pl.y + c.y) * kPoints, clip.constData());
            const QByteArray text = escaped(m_doc.texts.view(c.text));
            m_out.write(text);
            m_out.write("\n", 1);
            break;
        }
        case zrep::Command::Box:
            if (s.weight <= 0 && !s.fill.isValid())
                return;
            put("box\t%.4f\t%.4f\t%.4f\t%.4f\t%s\t%.4f\t%s\n", fx, fy, fw, fh,
                s.fill.isValid() ? colour(s.fill).constData() : "-", s.weight, colour(s.color).constData());
            break;
        case zrep::Command::Line:
            // Drawn from the frame's top left to its bottom right; no pen draws nothing.
            if (s.weight <= 0)
                return;
            put("line\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%s\n", fx, fy + fh, fx + fw, fy, s.weight,
                colour(s.color).constData());
            break;
        case zrep::Command::Image:
            put("image\t%.4f\t%.4f\t%.4f\t%.4f\t%s\n", fx, fy, fw, fh, imageFile(c.style).toUtf8().constData());
            break;
        }
    }

    int fontId(const QFont& font)
    {
        const auto key =
            std::make_tuple(font.family(), font.pointSizeF(), font.bold(), font.italic(), font.underline());
        const auto [it, added] = m_fonts.try_emplace(key, int(m_fonts.size()));
        if (added) {
            if (font.pointSizeF() <= 0)
                throw zrep::ReportError(QStringLiteral("a font sized in pixels: %1").arg(font.toString()));
            put("font\t%d\t%s\t%g\t%d\t%d\t%d\n", it->second, escaped(font.family()).constData(), font.pointSizeF(),
                int(font.bold()), int(font.italic()), int(font.underline()));
        }
        return it->second;
    }

    // One PNG per style's image, named after the ops file.
    QString imageFile(quint16 style)
    {
        const auto [it, added] =
            m_images.try_emplace(style, QStringLiteral("%1.image%2.png").arg(m_stem).arg(m_images.size() + 1));
        if (added && !m_doc.styles[style].image.save(m_dir.filePath(it->second), "PNG"))
            throw zrep::ReportError(QStringLiteral("cannot write %1").arg(m_dir.filePath(it->second)));
        return it->second;
    }

    template <typename... Args>
    void put(const char* format, Args... args)
    {
        char line[512];
        const int n = std::snprintf(line, sizeof line, format, args...);
        if (n < 0 || size_t(n) >= sizeof line)
            throw zrep::ReportError(QStringLiteral("an operation too long to write"));
        if (m_out.write(line, n) != n)
            m_failed = true;
    }

    const zrep::Document& m_doc;
    QIODevice& m_out;
    QDir m_dir;
    QString m_stem;
    int m_height = 0;
    bool m_failed = false;
    std::map<std::tuple<QString, double, bool, bool, bool>, int> m_fonts;
    std::map<quint16, QString> m_images;
};

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and images need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: page_ops PAGES OPS\n");
        return 2;
    }
    try {
        QFile in(args[1]);
        if (!in.open(QIODevice::ReadOnly))
            throw zrep::ReportError(QStringLiteral("cannot read %1: %2").arg(args[1], in.errorString()));
        const zrep::Document doc = zrep::readDocument(in);
        QSaveFile out(args[2]);
        if (!out.open(QIODevice::WriteOnly))
            throw zrep::ReportError(QStringLiteral("cannot write %1: %2").arg(args[2], out.errorString()));
        Writer writer(doc, out, args[2]);
        writer.header();
        for (int pg = 0; pg < doc.pageCount(); ++pg)
            writer.page(pg);
        if (writer.failed() || !out.commit())
            throw zrep::ReportError(QStringLiteral("cannot write %1: %2").arg(args[2], out.errorString()));
        std::printf("%d pages\n", doc.pageCount());
    } catch (const zrep::ReportError& error) {
        std::fprintf(stderr, "page_ops: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
