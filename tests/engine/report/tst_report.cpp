/*
 * Drives the report engine end to end. A JSON layout from the fixture folder is fed rows through
 * named pipelines and paginated into a Document of placements, one per band drawn with its page,
 * position, height and run of commands, and of commands carrying text, frame and style. The tests
 * filter placements by band type to check page breaks, groups, columns, text measuring and
 * clipping, and they cover formatting, layout errors, output devices, the page-record file format
 * and the pool and chunked array holding records. initTestCase makes pt_BR the default locale for
 * every test, and cleanup removes any installed dialog service.
 */
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "DialogService.h"
#include "testtools.h"
#include "zdb.h"
#include "DocumentFile.h"
#include "Report.h"

using namespace zrep;

namespace {

// The path is built from ZID_SOURCE_DIR; with the variable unset it starts at the file-system
// root.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("ZID_SOURCE_DIR") + QStringLiteral("/tests/engine/report/") + name;
}

// Rows of the small layout: one row per entry, day letters in order.
RowsCursor rowsFor(const QList<int>& dayCounts, const QString& note = {})
{
    // The columns match the small layout's fields. Day d gets the letter 'A' + d, and entry i of a
    // day gets the amount 1234.5 × (i + 1), so each day's first line shows "1.234,50" under pt_BR.
    RowsCursor rows({"day", "amount", "note"}, {});
    for (int d = 0; d < dayCounts.size(); ++d)
        for (int i = 0; i < dayCounts[d]; ++i)
            rows.append({QString(QChar('A' + d)), 1234.5 * (i + 1), note});
    return rows;
}

// The small layout over its two pipelines: rows and a one-row total.
struct SmallReport : Report {
    RowsCursor rows, totals;
    // The Report base is built first, then the members, and setPipeline is given their addresses,
    // so both cursors live exactly as long as this object. The totals pipeline is one row with a
    // single "amount" column holding total.
    explicit SmallReport(RowsCursor data, Layout layout = loadLayout(fixture("small.json")), const QVariant& total = 0)
        : Report(std::move(layout))
        , rows(std::move(data))
        , totals({"amount"}, {{total}})
    {
        setPipeline("rows", &rows);
        setPipeline("totals", &totals);
    }
};

// Arial resolves to Liberation Sans where it is substituted. Tests whose widths depend on those
// font metrics skip otherwise.
bool haveLiberation()
{
    QFont f(QStringLiteral("Arial"));
    return QFontInfo(f).family().contains(QLatin1String("Liberation"));
}

// The small layout with a 2 by 1 red picture in its header, 30 by 4 mm at (60, 0) mm.
Layout smallWithLogo()
{
    // Component units are thousandths of a millimetre: left 60000 is 60 mm, and 30000 by 4000 is
    // 30 by 4 mm. Band 0 is the page header, which pagination places at y 5000.
    Layout layout = loadLayout(fixture("small.json"));
    Component logo;
    logo.name = "logo";
    logo.type = ComponentType::Image;
    logo.left = 60000;
    logo.width = 30000;
    logo.height = 4000;
    logo.image = QImage(2, 1, QImage::Format_RGB32);
    logo.image.fill(Qt::red);
    layout.bands[0].components.push_back(logo);
    return layout;
}

// Each placement holds its band as an index into the layout's bands, which is how its type is
// found; the result keeps document order.
std::vector<Placement> placementsOfType(const Report& r, BandType type)
{
    std::vector<Placement> out;
    for (const Placement& p : r.document().placements)
        if (r.layout().bands[size_t(p.band)].type == type)
            out.push_back(p);
    return out;
}

// "page:y" of every placement of a band type, space separated.
QString placementsOf(const Report& r, BandType type)
{
    QStringList out;
    for (const Placement& p : placementsOfType(r, type))
        out << QStringLiteral("%1:%2").arg(p.page).arg(p.y);
    return out.join(QLatin1Char(' '));
}

// Answers the print dialog by accepting it, pointing the printer at a PDF file at path, and
// recording the allowFile flag it was given.
class PrintToFile : public zui::ScriptedDialogs {
public:
    using zui::ScriptedDialogs::print;
    QString path;
    bool print(QWidget*, QPrinter& printer, bool allowFile) override
    {
        ++printCalls;
        allowed = allowFile;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    bool allowed = false;
};

// Returns -1 when the file cannot be opened. The file is read as Latin-1 so binary streams cannot
// break the match count.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Page objects, not the page tree ("/Type /Pages").
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    // pt_BR makes amounts print as "1.234,50", which the expected texts throughout rely on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // printerDevice installs dialog services, and clearing after each test keeps them from
    // reaching the next one.
    void cleanup() { zui::DialogService::install(nullptr); }

    void pagination_data();
    void pagination();
    void onPageCountsAndCancels();
    void repeatedValuesPrintOncePerPage();
    void groupFootersShowTheirGroupsLastRow();
    void detailsFlowThroughColumns();
    void bandsGrowWithWrappedText();
    void textThatDoesNotFitIsClipped();
    void autoSizedTextIsNeverCut();
    void measuredTextsKeepTheirOwnWidths();
    void textsEndingInNumbersKeepTheirKerning();
    void groupsBreakOnDisplayText_data();
    void groupsBreakOnDisplayText();
    void imagesStretchAndBoxesFill();
    void beforePrintRunsOnEveryRendering();
    void numberFormat_data();
    void numberFormat();
    void dateFormat_data();
    void dateFormat();
    void badLayouts_data();
    void badLayouts();
    void layoutErrorsPointAtTheLine_data();
    void layoutErrorsPointAtTheLine();
    void missingPipelineIsAnError();
    void pdfDevice();
    void printerDevice();
    void queryPipeline();
    void progressAndCancel();
    void pageRecordsReadBack();
    void pageRecordsOfTheFirstFormatReadBack();
    void textPoolKeepsEachTextOnce();
    void recordsKeepTheirValuesAsTheyGrow();
};

void TestReport::pagination_data()
{
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("groupHeaders");
    QTest::addColumn<QString>("summary");

    // Body runs from 15000 to 90000: fifteen 5000-high bands per page.
    QTest::newRow("no rows") << QList<int>{} << 1 << ""
                             << "0:15000";
    // Ten lines: the group header is at 15000 and the lines run from 20000 to 70000, so the
    // summary starts at 70000; the group footer takes no height here.
    QTest::newRow("one day fits") << QList<int>{10} << 1 << "0:15000"
                                  << "0:70000";
    // Day B needs a header plus six lines, 35000, but only 30000 remain after day A ends at 60000.
    // The whole group moves to page 1, and the summary follows at 50000.
    QTest::newRow("group kept together") << QList<int>{8, 6} << 2 << "0:15000 1:15000"
                                         << "1:50000";
    // Day B's 30000 fills 60000 to 90000 exactly and stays; the summary no longer fits and opens
    // page 1.
    QTest::newRow("group filling the rest exactly") << QList<int>{8, 5} << 2 << "0:15000 0:60000"
                                                    << "1:15000";
    // Day B, at 105000, is taller than a body, so it is not moved. Its header stays at 30000,
    // eleven lines fill page 0, and nine more run from 15000 to 60000 on page 1.
    QTest::newRow("group taller than a page flows") << QList<int>{2, 20} << 2 << "0:15000 0:30000"
                                                    << "1:60000";
    // The header plus 14 lines end at exactly 90000, leaving no room for the summary.
    QTest::newRow("summary to a new page") << QList<int>{14} << 2 << "0:15000"
                                           << "1:15000";
    // Each day takes 55000, so only one fits per page.
    QTest::newRow("three pages") << QList<int>{10, 10, 10} << 3 << "0:15000 1:15000 2:15000"
                                 << "2:70000";
}

void TestReport::pagination()
{
    QFETCH(QList<int>, days);
    QFETCH(int, pages);
    QFETCH(QString, groupHeaders);
    QFETCH(QString, summary);

    // At once, and one row per step: a step must never place what a later
    // row can still move (a group kept together, the page count).
    for (const bool inSteps : {false, true}) {
        // The total 99.5 must show as "99,50" on the last page.
        SmallReport r(rowsFor(days), loadLayout(fixture("small.json")), 99.5);
        if (inSteps) {
            // step(1) returns true once generation is done, and paginating() must stay true until
            // then.
            r.start();
            while (!r.step(1))
                QVERIFY(r.paginating());
            QVERIFY(!r.paginating());
        } else {
            r.generate();
        }
        const Document& doc = r.document();

        QCOMPARE(doc.pageCount(), pages);
        QCOMPARE(placementsOf(r, BandType::GroupHeader), groupHeaders);
        QCOMPARE(placementsOf(r, BandType::Summary), summary);
        QStringList headers, footers;
        for (int p = 0; p < pages; ++p) {
            headers << QStringLiteral("%1:5000").arg(p);
            footers << QStringLiteral("%1:90000").arg(p);
        }
        QCOMPARE(placementsOf(r, BandType::Header), headers.join(' '));
        QCOMPARE(placementsOf(r, BandType::Footer), footers.join(' '));
        int rowCount = 0;
        for (int n : days)
            rowCount += n;
        // Every row gets exactly one detail placement, including rows that flow to the next page.
        QCOMPARE(placementsOfType(r, BandType::Detail).size(), size_t(rowCount));
        // The page count, not the page number, on every page.
        for (int p = 0; p < pages; ++p)
            QCOMPARE(doc.pageTexts(p).last(), QString::number(pages));
        QVERIFY(doc.pageTexts(pages - 1).contains("99,50"));
    }
}

void TestReport::onPageCountsAndCancels()
{
    SmallReport r(rowsFor({10, 10, 10}));
    QList<int> seen;
    int stopAt = 0;
    // onPage receives the number of finished pages, and returning false stops generation with
    // Cancelled. With stopAt 0 no call matches, since counts start at 1.
    r.onPage = [&](int done) {
        seen << done;
        return done != stopAt;
    };
    r.generate();
    QCOMPARE(seen, QList<int>({1, 2, 3}));

    seen.clear();
    stopAt = 2;
    // The callback refuses at page 2, so page 3 is never reported.
    QVERIFY_THROWS_EXCEPTION(Cancelled, r.generate());
    QCOMPARE(seen, QList<int>({1, 2}));
    QVERIFY(!r.paginating());
    // Stopped pages are never the report's: the next run starts over.
    stopAt = 0;
    QCOMPARE(r.generate().pageCount(), 3);
}

void TestReport::repeatedValuesPrintOncePerPage()
{
    // Fourteen lines of day A fill page 0 from 20000 to 90000 under the header. The other six,
    // plus day B's header and two lines, fit on page 1.
    SmallReport r(rowsFor({20, 2}));
    const Document& doc = r.generate();
    QCOMPARE(doc.pageCount(), 2);
    // Page 1: day A in the group header and on its first line only; page 2
    // repeats A on its first line, then day B's header and first line.
    QCOMPARE(doc.pageTexts(0).count("A"), 2);
    QCOMPARE(doc.pageTexts(1).count("A"), 1);
    QCOMPARE(doc.pageTexts(1).count("B"), 2);
    QVERIFY(doc.pageTexts(0).contains("1.234,50"));
}

void TestReport::groupFootersShowTheirGroupsLastRow()
{
    Layout layout = loadLayout(fixture("small.json"));
    // The copied amount field is the footer's only text, so the loop reads it as the placement's
    // first command.
    Band& footer = layout.bands[3];
    QCOMPARE(footer.type, BandType::GroupFooter);
    Component amount = layout.component("amount");
    amount.name = "lastAmount";
    footer.components.push_back(amount);
    // A 4000 footer shifts day B. A's header sits at 15000, its lines at 20000 to 30000 and its
    // footer at 30000; B's header at 34000, its lines at 39000 to 54000 and its footer at 54000.
    // The footers show each day's last amount, 2 × 1234.5 and 3 × 1234.5.
    footer.height = 4000;
    SmallReport r(rowsFor({2, 3}), std::move(layout));
    const Document& doc = r.generate();
    QStringList footers;
    for (const Placement& p : placementsOfType(r, BandType::GroupFooter))
        footers << QStringLiteral("%1@%2").arg(doc.text(doc.commands[p.first])).arg(p.y);
    // Day A: header at 15000, two lines, footer; day B: header, three lines, footer.
    QCOMPARE(footers, (QStringList{"2.469,00@30000", "3.703,50@54000"}));
}

void TestReport::detailsFlowThroughColumns()
{
    Layout layout = loadLayout(fixture("small.json"));
    // The second 45 mm column starts 45000 to the right, at x 50000 instead of 5000, and at the
    // body top of 15000 rather than under the group header.
    layout.page.columns = 2;
    layout.page.columnWidth = 45000;
    SmallReport r(rowsFor({20}), std::move(layout));
    const Document& doc = r.generate();
    QCOMPARE(doc.pageCount(), 1);
    QStringList details;
    for (const Placement& p : placementsOfType(r, BandType::Detail))
        details << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
    // Fourteen lines under the group header, the other six in the second column.
    QCOMPARE(details.size(), 20);
    QCOMPARE(details[13], QString("5000,85000"));
    QCOMPARE(details[14], QString("50000,15000"));
    // The six lines in the second column end at 45000, and the summary goes there.
    QCOMPARE(placementsOf(r, BandType::Summary), QString("0:45000"));
}

void TestReport::bandsGrowWithWrappedText()
{
    ZID_NEED_TOOL(haveLiberation(), "Liberation Sans (Debian package fonts-liberation) is not installed");
    const QString longNote = QStringLiteral("uma observação longa que ocupa mais de uma linha no campo");
    SmallReport r(RowsCursor({"day", "amount", "note"}, {{"A", 1, longNote}, {"A", 2, "curta"}}));
    const Document& doc = r.generate();
    const std::vector<Placement> details = placementsOfType(r, BandType::Detail);
    QCOMPARE(details.size(), size_t(2));
    // The first detail grows past the layout's 5000, and the next one starts exactly where it
    // ends.
    QVERIFY2(details[0].height > 5000, qPrintable(QString::number(details[0].height)));
    QCOMPARE(details[1].height, 5000);
    QCOMPARE(details[1].y, details[0].y + details[0].height);
    // Every wrapped line stays inside the field's width.
    for (quint32 k = details[0].first; k < details[0].first + details[0].count; ++k)
        QVERIFY(!(doc.commands[k].flags & Command::Clip));
}

void TestReport::textThatDoesNotFitIsClipped()
{
    ZID_NEED_TOOL(haveLiberation(), "Liberation Sans (Debian package fonts-liberation) is not installed");
    SmallReport r(
        RowsCursor({"day", "amount", "note"}, {{"um dia com um nome comprido demais para o campo", 1.0, ""}}));
    const Document& doc = r.generate();
    int clipped = 0, amounts = 0;
    for (const Command& c : doc.commands) {
        if (c.kind != Command::Text)
            continue;
        if (doc.text(c).startsWith("um dia"))
            clipped += (c.flags & Command::Clip) ? 1 : 0;
        if (doc.text(c) == "1,00") {
            ++amounts;
            QVERIFY(!(c.flags & Command::Clip));
            // Right-aligned: the text ends at the frame's right edge.
            QVERIFY(c.x > doc.frame(c).left() && c.x < doc.frame(c).right());
        }
    }
    QCOMPARE(clipped, 2);  // group header and detail
    QCOMPARE(amounts, 1);
    // The auto-sized page count widens its 1 mm frame instead of clipping.
    const Command& pages = doc.commands[doc.placements.back().first + doc.placements.back().count - 1];
    QCOMPARE(doc.text(pages), QString("1"));
    QVERIFY(!(pages.flags & Command::Clip));
    QVERIFY(doc.frame(pages).width() > 1000);
    // Its x stays at 80000 while its frame widens past 1 mm.
    QCOMPARE(pages.x, 80000);
}

// A label lower than its font's line: cut when fixed, grown when auto-sized.
void TestReport::autoSizedTextIsNeverCut()
{
    for (bool autoSize : {false, true}) {
        SmallReport r(rowsFor({1}));
        Component& title = r.component("title");
        title.autoSize = autoSize;
        // 1 mm is lower than a line of the title font. A fixed label keeps height 1000 and is
        // clipped; an auto-sized one grows beyond 2500 and is not. The width of 50000 is kept
        // either way.
        title.height = 1000;
        const Document& doc = r.generate();
        // The first placement is the page header, and its first command is the title.
        const Placement& header = doc.placements.front();
        const Command& c = doc.commands[header.first];
        QCOMPARE(doc.componentOf(r.layout(), header, c).name, QString("title"));
        QCOMPARE(doc.text(c), QString("Title"));
        QCOMPARE(bool(c.flags & Command::Clip), !autoSize);
        QCOMPARE(doc.frame(c).width(), 50000);
        QVERIFY2(autoSize ? doc.frame(c).height() > 2500 : doc.frame(c).height() == 1000,
                 qPrintable(QString::number(doc.frame(c).height())));
    }
}

// Texts that must be shaped (not plain ASCII) are measured once per font and
// text: a width must never travel to another text or another font.
void TestReport::measuredTextsKeepTheirOwnWidths()
{
    ZID_NEED_TOOL(haveLiberation(), "Liberation Sans (Debian package fonts-liberation) is not installed");
    Layout layout = loadLayout(fixture("small.json"));
    Band& detail = layout.bands[2];
    QCOMPARE(detail.type, BandType::Detail);
    // Both added fields print the note right-aligned with no format, and "large" uses the title
    // font.
    Component small = layout.component("amount");
    small.name = "small";
    small.field = "note";
    small.format.clear();
    Component large = small;
    large.name = "large";
    large.font = layout.component("title").font;
    detail.components.push_back(small);
    detail.components.push_back(large);
    // Texts repeat among others, so a width cached for one text or font and reused for another
    // would move a later start.
    const QStringList notes{"JOÃO", "ÁGUA DOCE", "JOÃO", "Ação", "ÁGUA DOCE", "JOÃO"};
    RowsCursor rows({"day", "amount", "note"}, {});
    for (const QString& note : notes)
        rows.append({"A", 1, note});
    SmallReport r(std::move(rows), std::move(layout));
    const Document& doc = r.generate();
    // Right-aligned: where a text starts tells its width.
    QHash<QString, QHash<QString, int>> starts;  // component -> text -> x
    for (const Placement& p : placementsOfType(r, BandType::Detail))
        for (quint32 k = p.first; k < p.first + p.count; ++k) {
            const Command& c = doc.commands[k];
            const QString name = doc.componentOf(r.layout(), p, c).name;
            if (name != "small" && name != "large")
                continue;
            const QString text = doc.text(c);
            // Every repeat of a text within one component must start where its first occurrence
            // did.
            if (starts[name].contains(text))
                QCOMPARE(c.x, starts[name][text]);
            starts[name][text] = c.x;
        }
    for (const QString name : {"small", "large"}) {
        // Each component ends with three distinct texts. Wider texts start further left, and every
        // text in the larger font starts left of the same text in the small one.
        QCOMPARE(starts[name].size(), 3);
        QVERIFY(starts[name]["JOÃO"] != starts[name]["Ação"]);
        QVERIFY(starts[name]["ÁGUA DOCE"] < starts[name]["JOÃO"]);
    }
    for (const QString text : {"JOÃO", "ÁGUA DOCE", "Ação"})
        QVERIFY2(starts["large"][text] < starts["small"][text], qPrintable(text));
}

// A text that ends in a number is measured in two parts: its head shaped, its
// digits summed. The kerned pairs ("AV", "V.", "T.") sit in the head, so each
// right-aligned text starts where its whole shaped width puts it.
void TestReport::textsEndingInNumbersKeepTheirKerning()
{
    ZID_NEED_TOOL(haveLiberation(), "Liberation Sans (Debian package fonts-liberation) is not installed");
    Layout layout = loadLayout(fixture("small.json"));
    Band& detail = layout.bands[2];
    Component code = layout.component("amount");
    code.name = "code";
    code.field = "note";
    code.format.clear();
    code.font = layout.component("title").font;
    detail.components.push_back(code);
    const QStringList notes{"AV.1234", "T.10", "OC 228740", "AV", "AV.1234", "Wa-10", "VA 1.234,5", "T.10"};
    RowsCursor rows({"day", "amount", "note"}, {});
    for (const QString& note : notes)
        rows.append({"A", 1, note});
    SmallReport r(std::move(rows), std::move(layout));
    const Document& doc = r.generate();
    QImage device(1, 1, QImage::Format_ARGB32);
    // 100000 dots per metre is 100 per mm, so one pixel is 10 layout units; hence the × 10 below.
    device.setDotsPerMeterX(100000);
    device.setDotsPerMeterY(100000);
    const QFontMetricsF metrics(code.font, &device);
    int seen = 0;
    for (const Placement& p : placementsOfType(r, BandType::Detail))
        for (quint32 k = p.first; k < p.first + p.count; ++k) {
            const Command& c = doc.commands[k];
            if (doc.componentOf(r.layout(), p, c).name != "code")
                continue;
            const QString text = doc.text(c);
            // The expected x is the frame's right edge minus the whole text's shaped advance,
            // rounded.
            QCOMPARE(c.x, qint32(std::lround(code.left + code.width - metrics.horizontalAdvance(text) * 10)));
            ++seen;
        }
    QCOMPARE(seen, notes.size());
    // The fixture's pairs are kerned: a sum of single advances would miss.
    double sum = 0;
    for (QChar ch : QStringLiteral("AV.1234"))
        sum += metrics.horizontalAdvance(ch);
    // Summing per-character advances of "AV.1234" misses by more than half a pixel, so the check
    // above would fail if the head were not shaped as a whole.
    QVERIFY(std::abs(sum - metrics.horizontalAdvance(QStringLiteral("AV.1234"))) > 0.5);
}

void TestReport::groupsBreakOnDisplayText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("groups");
    QTest::newRow("full time stamp") << "" << 3;
    QTest::newRow("day only") << "dd/mm/yyyy" << 2;
}

// Two times of one day print the same day text and so stay in one group.
void TestReport::groupsBreakOnDisplayText()
{
    QFETCH(QString, format);
    QFETCH(int, groups);
    Layout layout = loadLayout(fixture("small.json"));
    // The group key is the day field's formatted text. An empty format prints the full date and
    // time, so the two times of 1 March differ and form separate groups.
    layout.groups[0].format = format;
    const QDate day(2027, 3, 1);
    SmallReport r(RowsCursor({"day", "amount", "note"},
                             {{QDateTime(day, QTime(8, 0)), 1, ""},
                              {QDateTime(day, QTime(17, 30)), 2, ""},
                              {QDateTime(day.addDays(1), QTime(8, 0)), 3, ""}}),
                  std::move(layout));
    r.generate();
    QCOMPARE(int(placementsOfType(r, BandType::GroupHeader).size()), groups);
}

void TestReport::imagesStretchAndBoxesFill()
{
    Layout layout = smallWithLogo();
    SmallReport r(rowsFor({1}), std::move(layout));
    const Document& doc = r.generate();
    // 10 pixels a millimetre: the header starts at 50, 50.
    QImage page(1000, 1000, QImage::Format_RGB32);
    // 10000 dots per metre is 10 px per mm, so the logo, at 60 mm plus the 5 mm offset, spans x
    // 650 to 950 and y 50 to 90.
    page.setDotsPerMeterX(10000);
    page.setDotsPerMeterY(10000);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderPage(painter, doc, 0);
    painter.end();
    // The 2 by 1 picture covers its whole 30 by 4 mm frame and nothing beyond.
    for (const QPoint& inside : {QPoint(652, 52), QPoint(948, 88), QPoint(800, 70)})
        QCOMPARE(page.pixelColor(inside), QColor(Qt::red));
    for (const QPoint& outside : {QPoint(645, 70), QPoint(955, 70), QPoint(800, 94)})
        QCOMPARE(page.pixelColor(outside), QColor(Qt::white));
    // The grey box without outline, filled edge to edge.
    for (const QPoint& inside : {QPoint(52, 102), QPoint(500, 120), QPoint(948, 138)})
        QCOMPARE(page.pixelColor(inside), QColor(0xd7, 0xd7, 0xd7));
}

void TestReport::beforePrintRunsOnEveryRendering()
{
    SmallReport r(rowsFor({1}));
    int runs = 0;
    // beforePrint runs once for generate and again for print, so the title ends as "Run 2".
    r.beforePrint = [&](Report& rep) { rep.component("title").text = QStringLiteral("Run %1").arg(++runs); };
    // A fixed print time makes the printed date-time text predictable.
    r.setPrintDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    r.generate();
    QVERIFY(r.print());
    QCOMPARE(runs, 2);
    QCOMPARE(r.document().pageTexts(0).first(), QString("Run 2"));
    QVERIFY(r.document().pageTexts(0).contains("04/03/2026 05:06"));
}

void TestReport::numberFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("grouped") << 1234567.891 << "#,##0.00"
                             << "pt_BR"
                             << "1.234.567,89";
    QTest::newRow("small") << 0.5 << "#,##0.00"
                           << "pt_BR"
                           << "0,50";
    QTest::newRow("zero") << 0.0 << "#,##0.00"
                          << "pt_BR"
                          << "0,00";
    QTest::newRow("negative") << -1234.5 << "#,##0.00"
                              << "pt_BR"
                              << "-1.234,50";
    // A value that rounds to zero loses its minus sign.
    QTest::newRow("negative rounding to zero") << -0.001 << "#,##0.00"
                                               << "pt_BR"
                                               << "0,00";
    // As a double, 2.675 is stored slightly below 2.675, so rounding the binary value would give
    // 2,67; the expected 2,68 needs half-up rounding on the decimal value.
    QTest::newRow("rounds half up") << 2.675 << "#,##0.00"
                                    << "pt_BR"
                                    << "2,68";
    // With no decimals, 1234.5 rounds half up to 1235.
    QTest::newRow("no decimals") << 1234.5 << "#,##0"
                                 << "pt_BR"
                                 << "1.235";
    QTest::newRow("no grouping") << 1234.5 << "0.000"
                                 << "pt_BR"
                                 << "1234,500";
    // The separators come from the locale, not the picture: the same picture gives 1,234.50 under
    // en_US.
    QTest::newRow("english separators") << 1234.5 << "#,##0.00"
                                        << "en_US"
                                        << "1,234.50";
}

void TestReport::numberFormat()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(value, picture, QLocale(locale)), text);
}

void TestReport::dateFormat_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("qt");
    // In these pictures "nn" means minutes and "mm" means month, except right after "hh", where
    // "mm" reads as minutes; hours become Qt's 24-hour HH.
    QTest::newRow("date and time") << "dd/mm/yyyy hh:nn"
                                   << "dd/MM/yyyy HH:mm";
    QTest::newRow("minutes after hours") << "hh:mm:ss"
                                         << "HH:mm:ss";
    QTest::newRow("date") << "dd/mm/yyyy"
                          << "dd/MM/yyyy";
}

void TestReport::dateFormat()
{
    QFETCH(QString, picture);
    QFETCH(QString, qt);
    QCOMPARE(qtDateFormat(picture), qt);
}

void TestReport::badLayouts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // Each message is a fragment of what(); a JSON syntax error carries the "layout:" prefix.
    QTest::newRow("not json") << QByteArray("{") << "layout:";
    QTest::newRow("unknown key") << QByteArray(R"({"pages": {}})") << "unknown key \"pages\"";
    QTest::newRow("unknown band") << QByteArray(R"({"bands": [{"type": "title"}]})") << "unknown value \"title\"";
    QTest::newRow("unknown group") << QByteArray(R"({"bands": [{"type": "groupHeader", "group": "g"}]})")
                                   << "unknown group \"g\"";
    // A summary band listed before a detail band breaks the required band order.
    QTest::newRow("band order") << QByteArray(R"({"bands": [{"type": "summary"}, {"type": "detail"}]})")
                                << "page order";
    // A font needs a size after its family name.
    QTest::newRow("bad font") << QByteArray(R"({"bands": [{"type": "detail", "components": [
        {"name": "x", "type": "label", "rect": [0, 0, 1, 1], "font": "Arial bold"}]}]})")
                              << "bad font";
    // A rect needs four numbers.
    QTest::newRow("rect") << QByteArray(R"({"bands": [{"type": "detail", "components": [
        {"name": "x", "type": "label", "rect": [0, 0, 1]}]}]})")
                          << "rect";
    QTest::newRow("field without pipeline") << QByteArray(R"({"bands": [{"type": "detail", "components": [
        {"name": "x", "type": "field", "field": "f", "rect": [0, 0, 1, 1]}]}]})")
                                            << "pipeline";
}

void TestReport::badLayouts()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        parseLayout(json);
        QFAIL("no error");
    } catch (const LayoutError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
}

void TestReport::layoutErrorsPointAtTheLine_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("line");
    const QByteArray head = "{\"name\": \"t\", \"bands\": [{\"type\": \"detail\", \"components\": [\n";
    const QByteArray good = "  {\"name\": \"a\", \"type\": \"label\", \"rect\": [0, 0, 1, 1]},\n";
    QTest::newRow("syntax") << head + good + "  {\"name\": \"b\" \"type\": \"label\"}\n]}]}" << 3;
    QTest::newRow("component") << head + good + QByteArray(good).replace("\"a\"", "\"b\"").replace("1, 1]", "1]") +
            "  {\"name\": \"c\"}]}]}"
                               << 3;
    QTest::newRow("band") << QByteArray("{\"bands\": [\n{\"type\": \"sideways\"}]}") << 0;
}

// The file and the line of a layout's fault travel beside the message, which stays the same.
void TestReport::layoutErrorsPointAtTheLine()
{
    QFETCH(QByteArray, json);
    QFETCH(int, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
    file.close();
    try {
        loadLayout(path);
        QFAIL("no error");
    } catch (const LayoutError& e) {
        QCOMPARE(e.kind(), zcore::ErrorKind::Layout);
        QCOMPARE(e.file(), path);
        QCOMPARE(e.line(), line);
        // message() leaves out the path, which file() carries instead.
        QVERIFY2(!e.message().contains(path), qPrintable(e.message()));
    }
}

void TestReport::missingPipelineIsAnError()
{
    Report r(loadLayout(fixture("small.json")));
    RowsCursor rows = rowsFor({1});
    r.setPipeline("rows", &rows);
    // Only rows is set, so the totals pipeline is missing.
    QVERIFY_THROWS_EXCEPTION(ReportError, r.generate());
    RowsCursor wrong({"other"}, {{1}});
    r.setPipeline("totals", &wrong);
    // A totals cursor without an "amount" column fails too.
    QVERIFY_THROWS_EXCEPTION(ReportError, r.generate());
}

void TestReport::pdfDevice()
{
    QTemporaryDir dir;
    SmallReport r(rowsFor({10, 10, 10}));
    r.setDeviceType("PDFFile");
    // With no dialog, print writes straight to the file name set.
    r.setShowPrintDialog(false);
    r.setFileName(dir.filePath("out.pdf"));
    QVERIFY(r.print());
    QCOMPARE(pdfPages(dir.filePath("out.pdf")), 3);
    // An unknown device type is refused as soon as it is set.
    QVERIFY_THROWS_EXCEPTION(ReportError, r.setDeviceType("Fax"));
}

void TestReport::printerDevice()
{
    QTemporaryDir dir;
    SmallReport r(rowsFor({10, 10}));
    r.setDeviceType("Printer");
    int runs = 0;
    r.beforePrint = [&](Report&) { ++runs; };

    // With the plain scripted dialog, print() returns false, and beforePrint does not run.
    auto* cancel = new zui::ScriptedDialogs;
    // install takes ownership; the raw pointer is kept only to read printCalls.
    zui::DialogService::install(std::unique_ptr<zui::DialogService>(cancel));
    QVERIFY(!r.print());
    QCOMPARE(cancel->printCalls, 1);
    QCOMPARE(runs, 0);

    auto* accept = new PrintToFile;
    accept->path = dir.filePath("printed.pdf");
    zui::DialogService::install(std::unique_ptr<zui::DialogService>(accept));
    QVERIFY(r.print());
    // The printer path offers printing to a file.
    QVERIFY(accept->allowed);
    QCOMPARE(runs, 1);
    QCOMPARE(pdfPages(accept->path), 2);
}

void TestReport::queryPipeline()
{
    QTemporaryDir dir;
    {
        QFile schema(dir.filePath("data.db"));
        QVERIFY(schema.open(QIODevice::WriteOnly));  // an empty SQLite file
    }
    zdb::Database db("Cursor_Test");
    // The database and the query share the connection name "Cursor_Test".
    db.setDriverName("sqlite:" + dir.path());
    zdb::Query q("Cursor_Test");
    // The upper-case column aliases feed the layout's lower-case field names.
    q.setText("SELECT 'A' AS DAY, 1.5 AS AMOUNT, 'x' AS NOTE UNION ALL SELECT 'A', 2.25, 'y' "
              "UNION ALL SELECT 'B', 3, 'z'");
    q.open();
    zrep::QueryCursor rows(q);
    RowsCursor totals({"amount"}, {{0}});
    Report r(loadLayout(fixture("small.json")));
    r.setPipeline("rows", &rows);
    r.setPipeline("totals", &totals);
    const Document& doc = r.generate();
    QCOMPARE(doc.pageCount(), 1);
    const QStringList texts = doc.pageTexts(0);
    QVERIFY(texts.contains("1,50"));
    QVERIFY(texts.contains("2,25"));
    QCOMPARE(texts.count("B"), 2);  // group header and first line of day B
    // The engine walked the query but left it open.
    QVERIFY(q.isActive());
    q.close();
    // After close, a new generate finds no rows and places no detail band.
    r.generate();  // a closed query reads as empty
    QCOMPARE(placementsOf(r, BandType::Detail), QString());
}

void TestReport::progressAndCancel()
{
    SmallReport r(rowsFor({10, 10, 10}));
    QList<int> seen;
    r.onPage = [&](int done) {
        seen << done;
        return true;
    };
    QCOMPARE(r.generate().pageCount(), 3);
    QCOMPARE(seen, (QList<int>{1, 2, 3}));

    seen.clear();
    r.onPage = [&](int done) {
        seen << done;
        return done < 2;
    };
    QVERIFY_THROWS_EXCEPTION(Cancelled, r.generate());
    QCOMPARE(seen, (QList<int>{1, 2}));
}

namespace {

QImage pageImage(const Document& doc, int page)
{
    QImage image(420, 600, QImage::Format_ARGB32);
    // 1969 dots per metre is 50 dpi, so 420 by 600 pixels cover about 213 by 305 mm.
    image.setDotsPerMeterX(1969);  // 50 dpi
    image.setDotsPerMeterY(1969);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, doc, page);
    return image;
}

}  // namespace

void TestReport::pageRecordsReadBack()
{
    // An image and a box too: styles carry pictures and fills.
    // Notes beyond the basic plane travel as they are.
    Layout layout = smallWithLogo();
    // The note holds characters outside the Basic Multilingual Plane, which QString stores as
    // surrogate pairs.
    SmallReport r(rowsFor({10, 10}, QStringLiteral("nota \U0001D11E \U0001F600 fim")), std::move(layout));
    const Document& doc = r.generate();
    QVERIFY(doc.pageTexts(0).contains(QStringLiteral("nota \U0001D11E \U0001F600 fim")));
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    writeDocument(file, doc);
    // One buffer is both written and read, so it is rewound before readDocument.
    file.seek(0);
    const Document back = readDocument(file);
    QCOMPARE(back.pageCount(), doc.pageCount());
    QCOMPARE(back.paper, doc.paper);
    for (int p = 0; p < doc.pageCount(); ++p) {
        QCOMPARE(back.pageTexts(p), doc.pageTexts(p));
        // Comparing rendered pages also catches lost styles, images or frames that the texts alone
        // would not show.
        QCOMPARE(pageImage(back, p), pageImage(doc, p));
    }

    // Cut short, or an index out of range: refused, never drawn.
    const QByteArray whole = file.data();
    // The three inputs are cut by 3 bytes, cut to 40 bytes, and not a document at all.
    for (const QByteArray& damaged : {whole.left(whole.size() - 3), whole.left(40), QByteArray("not pages")}) {
        QBuffer in;
        in.setData(damaged);
        in.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(ReportError, readDocument(in));
    }
    QByteArray outOfRange = whole;
    // The last page record's count, the file's last four bytes.
    outOfRange[outOfRange.size() - 1] = char(0xff);
    QBuffer in(&outOfRange);
    in.open(QIODevice::ReadOnly);
    QVERIFY_THROWS_EXCEPTION(ReportError, readDocument(in));
}

// Files written before frames and texts went into tables: a frame and a text per command.
void TestReport::pageRecordsOfTheFirstFormatReadBack()
{
    SmallReport r(rowsFor({3, 2}, QStringLiteral("\U0001F600")), smallWithLogo());
    const Document& doc = r.generate();
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    {
        QDataStream s(&file);
        // The stream version pins how QFont, QColor, QRect and QImage are serialized.
        s.setVersion(QDataStream::Qt_6_4);
        // The version-1 header fields are written in order before the styles.
        s << quint32(0x5A504147) << quint32(1) << qint32(doc.pageWidth) << qint32(doc.pageHeight) << doc.paper
          << doc.landscape << quint32(doc.styles.size());
        for (const Style& st : doc.styles)
            s << st.font << st.color << st.fill << st.weight << st.image;
        s << quint32(doc.commands.size());
        for (const Command& c : doc.commands)
            s << quint8(c.kind) << c.flags << c.style << c.component << c.x << c.y << doc.frame(c) << doc.text(c);
        s << quint32(doc.placements.size());
        for (const Placement& p : doc.placements)
            s << qint32(p.band) << qint32(p.page) << qint32(p.x) << qint32(p.y) << qint32(p.height) << p.first
              << p.count;
        s << quint32(doc.pages.size());
        for (const PageRecord& p : doc.pages)
            s << p.first << p.count;
    }
    file.seek(0);
    const Document back = readDocument(file);
    QCOMPARE(back.pageCount(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        QCOMPARE(back.pageTexts(p), doc.pageTexts(p));
        QCOMPARE(pageImage(back, p), pageImage(doc, p));
    }
}

void TestReport::textPoolKeepsEachTextOnce()
{
    // Longer than a chunk of the pool, and texts on both sides of it.
    const QString lng(70000, QLatin1Char('x'));
    // The list mixes the empty text, a text of surrogate pairs, the long text, and a text that
    // begins like a short one.
    const QStringList texts{"", "a", QStringLiteral("\U0001F600 \U0001D11E"), "b", lng, "c", "a" + lng};
    TextPool pool;
    std::vector<quint32> ids;
    for (const QString& t : texts)
        ids.push_back(pool.add(t));
    // Enough short ones to cross chunks and grow the table many times.
    std::vector<quint32> many;
    for (int i = 0; i < 50000; ++i)
        many.push_back(pool.add(QString::number(i * 7919)));
    // The empty text is always number 0.
    QCOMPARE(ids[0], quint32(0));
    QCOMPARE(pool.add(QString()), quint32(0));
    for (size_t i = 0; i < ids.size(); ++i) {
        QCOMPARE(pool.text(ids[i]), texts[int(i)]);
        QCOMPARE(pool.add(texts[int(i)]), ids[i]);
    }
    for (int i = 0; i < 50000; ++i)
        QCOMPARE(pool.view(many[size_t(i)]), QString::number(i * 7919));
    // Asked again, at once (the texts that came last) and later (found in the
    // large table), each text keeps its number.
    for (int i = 0; i < 50000; ++i) {
        QCOMPARE(pool.add(QString::number(i * 7919)), many[size_t(i)]);
        // (i / 2) asks again for an earlier text, found in the large table rather than among the
        // latest.
        QCOMPARE(pool.add(QString::number((i / 2) * 7919)), many[size_t(i / 2)]);
    }
    // Every distinct text got exactly one number, the empty one included.
    QCOMPARE(pool.size(), quint32(texts.size() + 50000));

    // Past a stretch of new texts a text is kept again under a number of its
    // own, which equal texts of the new stretch share; every number keeps its
    // text, and the empty text stays 0.
    for (size_t i = 0; i < TextPool::kStretch; ++i)
        pool.add(QStringLiteral("s%1").arg(i));
    const quint32 again = pool.add(QStringLiteral("a"));
    // After kStretch new texts, "a" gets a new number, and its old number still reads back as "a"
    // in the loop below.
    QVERIFY(again != ids[1]);
    QCOMPARE(pool.add(QStringLiteral("a")), again);
    QCOMPARE(pool.add(QString()), quint32(0));
    for (size_t i = 0; i < ids.size(); ++i)
        QCOMPARE(pool.text(ids[i]), texts[int(i)]);
    QCOMPARE(pool.view(again), QStringLiteral("a"));
    QCOMPARE(pool.view(pool.add(QStringLiteral("s7"))), QStringLiteral("s7"));
}

void TestReport::recordsKeepTheirValuesAsTheyGrow()
{
    // Past the chunks a short document takes from the heap, a long one's come
    // from larger mapped slabs: records on every side of those seams keep
    // their values, through a move and a shrink and regrowth.
    const auto command = [](size_t i) {
        Command c;
        c.x = qint32(i);
        c.y = -qint32(i);
        c.text = quint32(i * 7);
        return c;
    };
    // n records take 80 MiB.
    const size_t n = (size_t(80) << 20) / sizeof(Command);
    zcore::ChunkedArray<Command> grown;
    for (size_t i = 0; i < n; ++i)
        grown.push_back(command(i));
    zcore::ChunkedArray<Command> moved(std::move(grown));
    QCOMPARE(moved.size(), n);
    size_t wrong = 0;
    for (size_t i = 0; i < n; ++i) {
        const Command& c = moved[i];
        wrong += c.x != qint32(i) || c.y != -qint32(i) || c.text != quint32(i * 7);
    }
    QCOMPARE(wrong, size_t(0));
    // Shrinking to a third and growing to a half leaves the records from n/3 on
    // default-constructed, with x and text 0.
    moved.resize(n / 3);
    moved.resize(n / 2);
    QCOMPARE(moved[n / 3 - 1].x, qint32(n / 3 - 1));
    QCOMPARE(moved[n / 3].x, 0);
    QCOMPARE(moved[n / 2 - 1].text, 0u);
    // The moved-from array accepts a move assignment and ends with moved's n/2 records.
    grown = std::move(moved);
    QCOMPARE(grown.back().x, 0);
    QCOMPARE(grown.size(), n / 2);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
