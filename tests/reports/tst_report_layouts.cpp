// The two ZID050 page layouts, loaded from the resources and fed small fixtures
// through in-memory pipelines named as the window names them. Outcomes are read
// from the generated document: which component drew what text where.

#include <QFontMetricsF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "Report.h"
#include "testtools.h"

using namespace zrep;

namespace {

const QString kSynthetic = QStringLiteral(":/reports/layouts/Relatorio.json");
const QString kAnalytic = QStringLiteral(":/reports/layouts/RelatorioAnalitico.json");

// Fields as the report statements return them.
const QStringList kDayFields{"data_alcada", "caixa_previsto",   "valor_comprado", "valor_faturado",
                             "total_pagar", "caixa_disponivel", "realizado"};
const QStringList kAnalyticFields =
    kDayFields + QStringList{"ordem_compra_gado", "abate", "pecuarista", "parcela_comprado", "parcela_faturado",
                             "parcela_realizada"};
const QStringList kTotalFields{"caixa_previsto",   "valor_comprado", "valor_faturado",
                               "caixa_disponivel", "total_pagar",    "realizado"};

// Body of a page: A4 less the margins, the header and the footer.
constexpr int kBodyTop = 6350 + 34131;
constexpr int kFooterTop = 297127 - 6350 - 4498;

QString day(int n)
{
    const QDate d = QDate(2027, 3, 1).addDays(n);
    return d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("       ") + QStringLiteral("D%1").arg(n);
}

// One day's figures; total_pagar is what was bought plus what was invoiced.
std::vector<QVariant> dayRow(const QString& text, double previsto, double comprado, double faturado, double disponivel,
                             double realizado)
{
    return {text, previsto, comprado, faturado, comprado + faturado, disponivel, realizado};
}

std::vector<QVariant> analyticRow(std::vector<QVariant> dayFigures, const QVariant& ordem, const QVariant& abate,
                                  const QVariant& pecuarista, double comprado, double faturado, double realizado)
{
    dayFigures.insert(dayFigures.end(), {ordem, abate, pecuarista, comprado, faturado, realizado});
    return dayFigures;
}

// Rows of a day without movement: the day line and one empty detail.
std::vector<QVariant> quietDay(const QString& text)
{
    return analyticRow(dayRow(text, 5000, 0, 0, 5000, 0), QVariant(), QVariant(), QVariant(), 0, 0, 0);
}

// A layout from the resources over its main pipeline and the totals pipeline.
// PostgreSQL hands exact decimals over as text, so the totals row is text.
struct LayoutReport : Report {
    RowsCursor rows, totals;
    LayoutReport(const QString& resource, RowsCursor data)
        : Report(loadLayout(resource))
        , rows(std::move(data))
        , totals(kTotalFields, {{"123456.78", "1234.56", "0", "-98765.4", "1234.56", "42"}})
    {
        setPipeline(layout().mainPipeline, &rows);
        setPipeline(QStringLiteral("ppDBPipelineTotalGeral"), &totals);
        setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(7, 30, 59)));
    }
};

// What a command drew, in page coordinates.
struct Item {
    int page = 0;
    BandType band = BandType::Detail;
    int placement = 0;  // index in Document::placements
    QString component;
    Command::Kind kind = Command::Text;
    quint8 flags = 0;
    int x = 0, y = 0;  // text origin
    QRect frame;
    QString text;
    const Style* style = nullptr;
    bool shown() const { return !(flags & Command::Suppressed); }
};

std::vector<Item> itemsOf(const Report& r)
{
    const Document& doc = r.document();
    std::vector<Item> out;
    for (size_t i = 0; i < doc.placements.size(); ++i) {
        const Placement& pl = doc.placements[i];
        for (quint32 k = pl.first; k < pl.first + pl.count; ++k) {
            const Command& c = doc.commands[k];
            Item it;
            it.page = pl.page;
            it.band = r.layout().bands[size_t(pl.band)].type;
            it.placement = int(i);
            it.component = doc.componentOf(r.layout(), pl, c).name;
            it.kind = c.kind;
            it.flags = c.flags;
            it.x = pl.x + c.x;
            it.y = pl.y + c.y;
            it.frame = doc.frame(c).translated(pl.x, pl.y);
            it.text = doc.text(c);
            it.style = &doc.styles[c.style];
            out.push_back(it);
        }
    }
    return out;
}

std::vector<Item> drawnBy(const std::vector<Item>& items, const QString& component)
{
    std::vector<Item> out;
    for (const Item& it : items)
        if (it.component == component)
            out.push_back(it);
    return out;
}

QStringList textsOf(const std::vector<Item>& items)
{
    QStringList out;
    for (const Item& it : items)
        if (it.kind == Command::Text && it.shown())
            out << it.text;
    return out;
}

std::vector<Placement> placementsOf(const Report& r, BandType type)
{
    std::vector<Placement> out;
    for (const Placement& p : r.document().placements)
        if (r.layout().bands[size_t(p.band)].type == type)
            out.push_back(p);
    return out;
}

// Width of a text as the engine measures it: at 2540 dpi, in thousandths of a millimetre.
double textWidth(const QFont& font, const QString& text)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(100000);
    device.setDotsPerMeterY(100000);
    return QFontMetricsF(font, &device).horizontalAdvance(text) * 10.0;
}

}  // namespace

class TestReportLayouts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settings_data();
    void settings();
    void windowLabels_data();
    void windowLabels();
    void syntheticLines();
    void syntheticTotals();
    void analyticDays();
    void analyticDayKeptTogether();
    void slaughterDateFitsItsField();
    void footerOnEveryPage_data();
    void footerOnEveryPage();
    void pdfText();
};

void TestReportLayouts::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The layouts name Arial; measure with its metric twin, whatever fontconfig prefers.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

void TestReportLayouts::settings_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("mainPipeline");
    QTest::addColumn<QStringList>("filledByWindow");  // user, company, period
    QTest::addColumn<QString>("logo");
    QTest::newRow("synthetic") << kSynthetic << "ppDBPipeline1"
                               << QStringList{"ppNomeUsuario", "ppLblEmpresa", "pplblPeriodo"} << "ppImage1";
    QTest::newRow("analytic") << kAnalytic << "ppDBPipeline2" << QStringList{"ppLabel30", "ppLabel15", "ppLabel19"}
                              << "ppImage2";
}

// What the window and the print base rely on: page, output and the components they fill.
void TestReportLayouts::settings()
{
    QFETCH(QString, resource);
    QFETCH(QString, mainPipeline);
    QFETCH(QStringList, filledByWindow);
    QFETCH(QString, logo);
    Layout l = loadLayout(resource);
    QCOMPARE(l.name, QFileInfo(resource).baseName());
    QCOMPARE(l.page.paper, QString("A4"));
    QCOMPARE(l.page.width, 210079);
    QCOMPARE(l.page.height, 297127);
    QVERIFY(!l.page.landscape);
    for (int m : {l.page.marginLeft, l.page.marginTop, l.page.marginRight, l.page.marginBottom})
        QCOMPARE(m, 6350);
    QCOMPARE(l.page.columnWidth, 197379);
    QCOMPARE(l.output.device, QString("Screen"));
    QCOMPARE(l.output.jobName, QString("Report"));
    QCOMPARE(l.output.fileName, QString("Report.pdf"));
    QVERIFY(l.output.allowPrintToFile);
    QCOMPARE(l.mainPipeline, mainPipeline);
    QVERIFY(l.pipelines.contains("ppDBPipelineTotalGeral"));
    for (const QString& name : filledByWindow) {
        const Component& c = l.component(name);
        QCOMPARE(int(c.type), int(ComponentType::Label));
        QVERIFY2(c.text.isEmpty(), qPrintable(name));
    }
    QCOMPARE(int(l.component(logo).type), int(ComponentType::Image));
    QVERIFY(l.component(logo).image.isNull());
}

void TestReportLayouts::windowLabels_data()
{
    settings_data();
}

// Long texts from the window: the user label grows with the name, company and
// period are cut at their frames.
void TestReportLayouts::windowLabels()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, filledByWindow);
    LayoutReport r(resource, RowsCursor(resource == kSynthetic ? kDayFields : kAnalyticFields, {}));
    const QString longText = QStringLiteral("MUITO LONGO ").repeated(30);
    for (const QString& name : filledByWindow)
        r.component(name).text = longText;
    r.generate();
    const std::vector<Item> items = itemsOf(r);
    for (int i = 0; i < filledByWindow.size(); ++i) {
        const Component& c = r.component(filledByWindow[i]);
        const std::vector<Item> drawn = drawnBy(items, c.name);
        QCOMPARE(drawn.size(), size_t(1));
        QCOMPARE(drawn[0].text, longText);
        QCOMPARE(drawn[0].x, 6350 + c.left);
        const bool grows = i == 0;
        QCOMPARE(bool(drawn[0].flags & Command::Clip), !grows);
        if (grows)
            QVERIFY(drawn[0].frame.width() > c.width);
        else
            QCOMPARE(drawn[0].frame.width(), c.width);
    }
}

// One line per row; a day text equal to the line above prints blank; amounts in
// Brazilian separators, right-aligned on their columns.
void TestReportLayouts::syntheticLines()
{
    LayoutReport r(kSynthetic,
                   RowsCursor(kDayFields,
                              {dayRow(day(0), 10000, 1234.56, 0, 8765.44, 0), dayRow(day(0), 0, 0, 2500, 6265.44, 1000),
                               dayRow(day(1), 1234567.891, 0, 0, -500.5, 0)}));
    r.generate();
    QCOMPARE(r.document().pageCount(), 1);
    const std::vector<Item> items = itemsOf(r);

    const std::vector<Placement> details = placementsOf(r, BandType::Detail);
    QCOMPARE(details.size(), size_t(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(details[size_t(i)].y, kBodyTop + i * 3969);

    const std::vector<Item> days = drawnBy(items, "ppDBTXTDescCodigo");
    QCOMPARE(days.size(), size_t(3));
    QVERIFY(days[0].shown());
    QVERIFY(!days[1].shown());
    QVERIFY(days[2].shown());
    QCOMPARE(textsOf(days), QStringList({day(0), day(1)}));
    QCOMPARE(days[0].x, 6350 + 1323);

    QCOMPARE(textsOf(drawnBy(items, "ppDBText2")), QStringList({"10.000,00", "0,00", "1.234.567,89"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText3")), QStringList({"1.234,56", "0,00", "0,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText4")), QStringList({"0,00", "2.500,00", "0,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText5")), QStringList({"1.234,56", "2.500,00", "0,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText27")), QStringList({"0,00", "1.000,00", "0,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText1")), QStringList({"8.765,44", "6.265,44", "-500,50"}));

    // "Valor Comprado" of the first line ends at its column's right edge.
    const Item amount = drawnBy(items, "ppDBText3")[0];
    QCOMPARE(amount.frame, QRect(6350 + 64042, kBodyTop + 325, 20638, 3089));
    QVERIFY(!(amount.flags & Command::Clip));
    const double right = amount.x + textWidth(amount.style->font, amount.text);
    QVERIFY2(std::abs(right - (6350 + 64042 + 20638)) < 30, qPrintable(QString::number(right)));
}

// The totals line comes from its own pipeline, after the last line.
void TestReportLayouts::syntheticTotals()
{
    LayoutReport r(kSynthetic, RowsCursor(kDayFields, {dayRow(day(0), 1, 2, 3, 4, 5)}));
    r.generate();
    const std::vector<Placement> summary = placementsOf(r, BandType::Summary);
    QCOMPARE(summary.size(), size_t(1));
    QCOMPARE(summary[0].y, kBodyTop + 3969);
    const std::vector<Item> items = itemsOf(r);
    const QList<QPair<QString, QString>> expected{
        {"ppLabel12", "TOTAL"},     {"ppDBText22", "123.456,78"}, {"ppDBText23", "1.234,56"}, {"ppDBText24", "0,00"},
        {"ppDBText25", "1.234,56"}, {"ppDBText26", "-98.765,40"}, {"ppDBText28", "42,00"}};
    for (const auto& [component, text] : expected) {
        const std::vector<Item> drawn = drawnBy(items, component);
        QCOMPARE(drawn.size(), size_t(1));
        QCOMPARE(drawn[0].band, BandType::Summary);
        QCOMPARE(drawn[0].text, text);
        QVERIFY(drawn[0].style->font.bold());
    }
    // Both rules of the totals line.
    QCOMPARE(drawnBy(items, "ppLine2").size(), size_t(1));
    QCOMPARE(drawnBy(items, "ppLine4").size(), size_t(1));
}

// A silver day line per day above its orders; a day without movement shows
// three zero amounts; a long rancher name is cut at its field's edge.
void TestReportLayouts::analyticDays()
{
    const QString longName = QStringLiteral(
        "AGROPECUARIA SANTA TEREZINHA DO VALE DO RIO GRANDE LTDA - FAZENDA BOA ESPERANCA DOS CAMPOS GERAIS");
    const auto first = dayRow(day(0), 100000, 3734.56, 0, 96265.44, 0);
    const auto third = dayRow(day(2), 20000, 0, 0, 20000, 1500);
    LayoutReport r(
        kAnalytic,
        RowsCursor(kAnalyticFields,
                   {analyticRow(first, "OC 101", "Abate: 28/02/2027", "JOSE DA SILVA", 1234.56, 0, 0),
                    analyticRow(first, "OC 102", "Abate: 27/02/2027", "MARIA SOUZA", 2500, 0, 0), quietDay(day(1)),
                    analyticRow(third, "OC 103", "Abate: 01/03/2027", longName, 0, 0, 1500)}));
    r.generate();
    QCOMPARE(r.document().pageCount(), 1);
    const std::vector<Item> items = itemsOf(r);

    // Band order down the page: day, order, order, day, quiet line, day, order, totals.
    QStringList order;
    int y = kBodyTop;
    for (const Placement& p : r.document().placements) {
        const BandType t = r.layout().bands[size_t(p.band)].type;
        if (t == BandType::GroupHeader || t == BandType::Detail || t == BandType::Summary) {
            order << (t == BandType::GroupHeader ? "G" : t == BandType::Detail ? "D" : "S");
            QCOMPARE(p.y, y);
            y += p.height;
        }
    }
    QCOMPARE(order.join(""), QString("GDDGDGDS"));

    const std::vector<Item> strips = drawnBy(items, "ppShape11");
    QCOMPARE(strips.size(), size_t(3));
    for (const Item& s : strips) {
        QCOMPARE(s.band, BandType::GroupHeader);
        QCOMPARE(s.kind, Command::Box);
        QCOMPARE(s.style->fill, QColor(192, 192, 192));
        QCOMPARE(s.style->weight, 0.0);
        QCOMPARE(s.frame.size(), QSize(197556, 3778));
    }
    QCOMPARE(textsOf(drawnBy(items, "ppDBText7")), QStringList({day(0), day(1), day(2)}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText9")), QStringList({"3.734,56", "0,00", "0,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText8")), QStringList({"100.000,00", "5.000,00", "20.000,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText13")), QStringList({"1.234,56", "2.500,00", "0,00", "0,00"}));
    QCOMPARE(textsOf(drawnBy(items, "ppDBText12")), QStringList({"OC 101", "OC 102", "OC 103"}));

    // The quiet day's line: three zero amounts and no text, in column order.
    const std::vector<Placement> details = placementsOf(r, BandType::Detail);
    QCOMPARE(details.size(), size_t(4));
    QStringList quiet;
    for (const Item& it : items)
        if (it.band == BandType::Detail && it.y > details[2].y && it.y < details[2].y + details[2].height)
            quiet << QStringLiteral("%1=%2").arg(it.component, it.text);
    QCOMPARE(quiet, QStringList({"ppDBText13=0,00", "ppDBText14=0,00", "ppDBText31=0,00"}));

    // The long name is cut at the field's right edge, not wrapped into a taller line.
    const std::vector<Item> names = drawnBy(items, "ppDBText16");
    QCOMPARE(names.size(), size_t(3));
    const Item& cut = names[2];
    QCOMPARE(cut.text, longName);
    QVERIFY(cut.flags & Command::Clip);
    QCOMPARE(cut.x, 6350 + 32899);
    QCOMPARE(cut.frame, QRect(6350 + 32899, details[3].y + 265, 50225, 3175));
    QCOMPARE(details[3].height, 3969);
    QVERIFY(!(names[0].flags & Command::Clip));
}

// The slaughter date as the host's sessions write it ("Abate: " and the date
// as DD/MM/YYYY) prints whole in its field, which keeps the layout's place and
// width: the field's narrow face makes the room.
void TestReportLayouts::slaughterDateFitsItsField()
{
    const QString abate = QStringLiteral("Abate: 28/02/2027");
    LayoutReport r(
        kAnalytic,
        RowsCursor(kAnalyticFields,
                   {analyticRow(dayRow(day(0), 1000, 100, 0, 900, 0), "OC 101", abate, "JOSE DA SILVA", 100, 0, 0)}));
    r.generate();
    const std::vector<Item> drawn = drawnBy(itemsOf(r), "ppDBText15");
    QCOMPARE(drawn.size(), size_t(1));
    const Item& it = drawn[0];
    QCOMPARE(it.text, abate);
    QCOMPARE(it.frame, QRect(6350 + 13496, it.frame.top(), 17051, 3175));
    QCOMPARE(it.style->font.pointSizeF(), 6.0);
    QVERIFY(!(it.flags & Command::Clip));
    const double width = textWidth(it.style->font, abate);
    QVERIFY2(width <= it.frame.width(), qPrintable(QString::number(width)));
}

// A day that does not fit below the previous one starts the next page, whole.
void TestReportLayouts::analyticDayKeptTogether()
{
    std::vector<std::vector<QVariant>> rows;
    auto addDay = [&](int n, int orders) {
        for (int i = 0; i < orders; ++i)
            rows.push_back(analyticRow(dayRow(day(n), 1000, 100, 0, 900, 0),
                                       QStringLiteral("OC %1").arg(1000 * (n + 1) + i), "Abate: 01/03/2027",
                                       "PECUARISTA", 100, 0, 0));
    };
    addDay(0, 55);  // 3704 + 55 * 3969 leaves less than the next day needs
    addDay(1, 10);
    LayoutReport r(kAnalytic, RowsCursor(kAnalyticFields, rows));
    r.generate();
    QCOMPARE(r.document().pageCount(), 2);
    for (const Item& it : drawnBy(itemsOf(r), "ppDBText12"))
        QCOMPARE(it.page, it.text.startsWith("OC 2") ? 1 : 0);
    const std::vector<Placement> days = placementsOf(r, BandType::GroupHeader);
    QCOMPARE(days.size(), size_t(2));
    QCOMPARE(days[1].page, 1);
    QCOMPARE(days[1].y, kBodyTop);
}

void TestReportLayouts::footerOnEveryPage_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("names");  // title, user, "Emissão:", date, "Pag.:", page count
    QTest::addColumn<QString>("title");
    QTest::newRow("synthetic") << kSynthetic << QStringList{"ppLabel1",          "ppNomeUsuario", "ppLabel3",
                                                            "ppSystemVariable2", "ppLabel4",      "ppSystemVariable3"}
                               << "Relatório de Caixa Disponível (Síntetico)";
    QTest::newRow("analytic") << kAnalytic << QStringList{"ppLabel13",         "ppLabel30", "ppLabel28",
                                                          "ppSystemVariable1", "ppLabel29", "ppSystemVariable4"}
                              << "Relatório de Caixa Disponível (Analitico)";
}

// Three pages: each has the header at the top and the footer at the bottom
// with "Pag.:" followed by the total, 3, not the page's own number.
void TestReportLayouts::footerOnEveryPage()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, names);
    QFETCH(QString, title);
    std::vector<std::vector<QVariant>> rows;
    if (resource == kSynthetic) {
        for (int i = 0; i < 150; ++i)  // 61 lines a page
            rows.push_back(dayRow(day(i), 1000, 100, 0, 900, 0));
    } else {
        for (int d = 0; d < 40; ++d)  // 15 days of three orders a page
            for (int i = 0; i < 3; ++i)
                rows.push_back(analyticRow(dayRow(day(d), 1000, 100, 0, 900, 0), "OC 1", "Abate: 01/03/2027",
                                           "PECUARISTA", 100, 0, 0));
    }
    LayoutReport r(resource, RowsCursor(resource == kSynthetic ? kDayFields : kAnalyticFields, rows));
    r.component(names[1]).text = QStringLiteral("Usuário: TESTE");
    r.generate();
    QCOMPARE(r.document().pageCount(), 3);
    const std::vector<Item> items = itemsOf(r);
    for (int page = 0; page < 3; ++page) {
        QMap<QString, Item> on;
        for (const Item& it : items)
            if (it.page == page && names.contains(it.component))
                on.insert(it.component, it);
        QCOMPARE(on.size(), names.size());
        QCOMPARE(on[names[0]].band, BandType::Header);
        QCOMPARE(on[names[0]].text, title);
        QCOMPARE(on[names[0]].frame.top(), 6350 + 8467);
        for (int i = 1; i < names.size(); ++i) {
            QCOMPARE(on[names[i]].band, BandType::Footer);
            QCOMPARE(on[names[i]].frame.top(), kFooterTop + 1184);
        }
        QCOMPARE(on[names[1]].text, QString("Usuário: TESTE"));
        QCOMPARE(on[names[2]].text, QString("Emissão:"));
        QCOMPARE(on[names[3]].text, QString("15/12/2026 07:30"));
        QCOMPARE(on[names[4]].text, QString("Pag.:"));
        QCOMPARE(on[names[5]].text, QString("3"));
        QVERIFY(on[names[4]].x < on[names[5]].x);
        QVERIFY(on[names[2]].x < on[names[3]].x);
        // Nothing of the footer is cut.
        for (int i = 1; i < names.size(); ++i)
            QVERIFY2(!(on[names[i]].flags & Command::Clip), qPrintable(names[i]));
    }
}

// The texts land in a real PDF, read back by a PDF reader.
void TestReportLayouts::pdfText()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("analitico.pdf");
    LayoutReport r(kAnalytic,
                   RowsCursor(kAnalyticFields,
                              {analyticRow(dayRow(day(0), 100000, 1234.56, 0, 98765.44, 0), "OC 101",
                                           "Abate: 28/02/2027", "JOSE DA SILVA", 1234.56, 0, 0),
                               quietDay(day(1))}));
    r.beforePrint = [](Report& rep) {
        rep.component("ppLabel15").text = QStringLiteral("(01) FRIGORIFICO TESTE LTDA");
        rep.component("ppLabel19").text = QStringLiteral("01/03/2027 à 02/03/2027");
        rep.component("ppLabel30").text = QStringLiteral("Usuário: TESTE");
    };
    r.writePdf(pdf);
    const testtools::ToolRun read = testtools::pdfText(pdf);
    ZID_TOOL_SUCCEEDS(read, "pdftotext");
    const QString text = QString::fromUtf8(read.out);
    for (const char* expected : {"Relatório de Caixa Disponível (Analitico)",
                                 "ZID050",
                                 "Empresa:",
                                 "(01) FRIGORIFICO TESTE LTDA",
                                 "Período:",
                                 "01/03/2027 à 02/03/2027",
                                 "Valor a Pagar",
                                 "Valor Comprado",
                                 "Valor Faturado",
                                 "Total a Pagar",
                                 "Realizado",
                                 "Caixa Disponível",
                                 "Caixa Previsto",
                                 "Data",
                                 "01/03/2027",
                                 "02/03/2027",
                                 "OC 101",
                                 "Abate: 28/02/2027",
                                 "JOSE DA SILVA",
                                 "1.234,56",
                                 "98.765,44",
                                 "5.000,00",
                                 "0,00",
                                 "TOTAL",
                                 "123.456,78",
                                 "-98.765,40",
                                 "MORVANTA Software",
                                 "Usuário: TESTE",
                                 "Emissão:",
                                 "15/12/2026 07:30",
                                 "Pag.:"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(QRegularExpression(QStringLiteral("Pag\\.:\\s*1")).match(text).hasMatch());
}

QTEST_MAIN(TestReportLayouts)
#include "tst_report_layouts.moc"
