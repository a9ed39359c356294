#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <QStyleOptionComboBox>

#include "TNumEdit.h"
#include "TF_Preview.h"
#include "Application.h"
#include "DialogService.h"
#include "ReportViewer.h"
#include "Report.h"

#include <stdexcept>

namespace {

// A4 pages of 33 numbered lines: 150 lines make 5 pages.
const char* kLayout = R"({
  "name": "Lines",
  "page": {"paper": "A4", "width": 210079, "height": 297127, "margins": [6350, 6350, 6350, 6350]},
  "output": {"printDialog": true, "allowPrintToFile": true},
  "pipelines": ["rows"], "mainPipeline": "rows",
  "bands": [
    {"type": "header", "height": 10000, "components": [
      {"name": "title", "type": "label", "text": "Linhas", "font": "Arial 12 bold", "rect": [0, 0, 100000, 8000]}]},
    {"type": "detail", "height": 8000, "components": [
      {"name": "n", "type": "field", "field": "n", "format": "#,##0", "font": "Arial 8", "rect": [0, 1000, 40000, 5000]}]},
    {"type": "footer", "height": 5000, "components": [
      {"name": "pages", "type": "variable", "variable": "pageCount", "font": "Arial 8", "rect": [0, 0, 20000, 4000]}]}
  ]})";

struct Fixture {
    zrep::RowsCursor rows;
    zrep::Report report;
    TF_Preview preview;
    int renders = 0;
    bool failBeforePrint = false;
    bool failSilently = false;
    explicit Fixture(int lines = 150)
        : report(zrep::parseLayout(kLayout))
    {
        rows = zrep::RowsCursor({"n"}, {});
        for (int i = 1; i <= lines; ++i)
            rows.append({i});
        report.setPipeline("rows", &rows);
        report.beforePrint = [this](zrep::Report&) {
            ++renders;
            if (failSilently)
                throw zapp::SilentAbort();
            if (failBeforePrint)
                throw std::runtime_error("ORA-01403: no data found");
        };
        preview.attach(&report);
        preview.resize(800, 600);
    }
    bool open()
    {
        preview.show();
        preview.activateWindow();
        return QTest::qWaitForWindowActive(&preview) && QTest::qWaitFor([this] { return preview.Executed; });
    }
    QScrollBar* v() { return preview.ppViewer1->verticalScrollBar(); }
    int page() { return preview.ppViewer1->absolutePageNo(); }
};

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { zui::DialogService::install(nullptr); }

    void executeRendersOnce();
    void firstPageShowsWhileTheRestIsMade();
    void pageKeys_data();
    void pageKeys();
    void anotherPageShowsFromItsTop_data();
    void anotherPageShowsFromItsTop();
    void pageBoxAndButtons();
    void failingBeforePrint_data();
    void failingBeforePrint();
    void pageWidthNeedsNoHorizontalScrolling_data();
    void pageWidthNeedsNoHorizontalScrolling();
    void zoomListShowsWholeItems();
    void printButtonShowsAPrinter();
    void zoom_data();
    void zoom();
    void shortcuts();
};

void TestPreview::executeRendersOnce()
{
    Fixture f;
    int pagesSeen = 0;
    bool rendered = false;
    QTimer::singleShot(0, &f.preview, [&] {
        rendered = QTest::qWaitFor([&] { return f.preview.Executed; });
        pagesSeen = f.preview.ppViewer1->pageCount();
        // Focus away from the page box and back: no second rendering.
        f.preview.ComboBoxZoom->setFocus();
        f.preview.NumEdit1->setFocus();
        f.preview.close();
    });
    f.preview.Execute(&f.report);
    QVERIFY(rendered);
    QVERIFY(f.preview.isMaximized());
    QCOMPARE(pagesSeen, 5);
    QCOMPARE(f.renders, 1);
    QCOMPARE(f.preview.windowTitle(), QString("Visualização"));
    QCOMPARE(f.preview.L_Status->text(), QString("Página 1 de 5"));
    QCOMPARE(f.preview.ComboBoxZoom->currentIndex(), 0);
}

void TestPreview::firstPageShowsWhileTheRestIsMade()
{
    Fixture f(33 * 1000);  // 1,000 pages
    zrep::ReportViewer* viewer = f.preview.ppViewer1;
    QString firstStatus;
    bool firstWhilePaginating = false;
    int pagesAtFirstStatus = 0;
    QObject::connect(viewer, &zrep::ReportViewer::statusChanged, &f.preview, [&](const QString& text) {
        if (firstStatus.isEmpty() && text.startsWith("Página")) {
            firstStatus = text;
            firstWhilePaginating = viewer->paginating() && f.report.paginating();
            pagesAtFirstStatus = f.report.document().pageCount();
        }
    });
    QVERIFY(f.open());
    QVERIFY(firstWhilePaginating);
    QVERIFY2(firstStatus.startsWith("Página 1 de ") && firstStatus.endsWith("..."), qPrintable(firstStatus));
    QVERIFY(pagesAtFirstStatus < 1000);  // taken when page 1 showed: later slices may finish on a fast machine

    QTRY_VERIFY_WITH_TIMEOUT(!viewer->paginating(), 60000);
    QCOMPARE(viewer->pageCount(), 1000);
    QCOMPARE(f.page(), 1);
    QCOMPARE(f.preview.L_Status->text(), QString("Página 1 de 1000"));
    // Page 1 was made when the count was unknown; it shows the final one.
    QCOMPARE(f.report.document().pageTexts(0).last(), QString("1000"));
    QCOMPARE(f.renders, 1);
}

void TestPreview::pageKeys_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pos");  // -1: bottom of the page
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<int>("posAfter");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("page down at the bottom: next page, top") << 2 << -1 << int(Qt::Key_PageDown) << 0 << 3 << 0;
    QTest::newRow("page down inside the page") << 2 << 100 << int(Qt::Key_PageDown) << 0 << 2 << 300;
    QTest::newRow("page up at the top: previous page, bottom") << 3 << 0 << int(Qt::Key_PageUp) << 0 << 2 << -1;
    QTest::newRow("page up inside the page") << 3 << 300 << int(Qt::Key_PageUp) << 0 << 3 << 100;
    QTest::newRow("page up on the first page") << 1 << 0 << int(Qt::Key_PageUp) << 0 << 1 << -1;
    QTest::newRow("ctrl home: first page, top") << 3 << 100 << int(Qt::Key_Home) << ctrl << 1 << 0;
    QTest::newRow("ctrl shift home: top only")
        << 3 << 100 << int(Qt::Key_Home) << int(ctrl | Qt::ShiftModifier) << 3 << 0;
    QTest::newRow("home: top") << 3 << 100 << int(Qt::Key_Home) << 0 << 3 << 0;
    QTest::newRow("ctrl end: last page, top") << 1 << 100 << int(Qt::Key_End) << ctrl << 5 << 0;
    QTest::newRow("end: bottom") << 1 << 0 << int(Qt::Key_End) << 0 << 1 << -1;
    QTest::newRow("down: one line") << 1 << 0 << int(Qt::Key_Down) << 0 << 1 << 20;
    QTest::newRow("up: one line") << 1 << 100 << int(Qt::Key_Up) << 0 << 1 << 80;
}

void TestPreview::pageKeys()
{
    QFETCH(int, page);
    QFETCH(int, pos);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, pageAfter);
    QFETCH(int, posAfter);

    Fixture f;
    QVERIFY(f.open());
    f.preview.ComboBoxZoom->setCurrentText("Tamanho Normal");
    QVERIFY(f.v()->maximum() > 400);  // a page taller than the view
    f.preview.ppViewer1->gotoPage(page);
    f.v()->setValue(pos < 0 ? f.v()->maximum() : pos);
    QTest::keyClick(f.preview.NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.page(), pageAfter);
    QCOMPARE(f.v()->value(), posAfter < 0 ? f.v()->maximum() : posAfter);
    QCOMPARE(f.preview.NumEdit1->Value(), double(pageAfter));
}

void TestPreview::anotherPageShowsFromItsTop_data()
{
    QTest::addColumn<QString>("control");  // a paging button, or the page box
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageAfter");
    QTest::newRow("next page") << "SpeedButton5" << 2 << 3;
    QTest::newRow("previous page") << "SpeedButton4" << 3 << 2;
    QTest::newRow("first page") << "SpeedButton3" << 3 << 1;
    QTest::newRow("last page") << "SpeedButton6" << 3 << 5;
    QTest::newRow("typed page") << "NumEdit1" << 2 << 4;
    QTest::newRow("last page again stays") << "SpeedButton6" << 5 << 5;
}

void TestPreview::anotherPageShowsFromItsTop()
{
    QFETCH(QString, control);
    QFETCH(int, page);
    QFETCH(int, pageAfter);
    Fixture f;
    QVERIFY(f.open());
    f.preview.ComboBoxZoom->setCurrentText("Tamanho Normal");
    f.preview.ppViewer1->gotoPage(page);
    f.v()->setValue(f.v()->maximum());
    QVERIFY(f.v()->value() > 0);
    if (control == "NumEdit1") {
        QTest::keyClicks(f.preview.NumEdit1, QString::number(pageAfter));
        QTest::keyClick(f.preview.NumEdit1, Qt::Key_Return);
    } else {
        QTest::mouseClick(f.preview.findChild<QToolButton*>(control), Qt::LeftButton);
    }
    QCOMPARE(f.page(), pageAfter);
    QCOMPARE(f.v()->value(), pageAfter == page ? f.v()->maximum() : 0);
}

void TestPreview::pageBoxAndButtons()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.preview.NumEdit1->hasFocus());
    QTest::keyClicks(f.preview.NumEdit1, "4");
    QTest::keyClick(f.preview.NumEdit1, Qt::Key_Return);
    QCOMPARE(f.page(), 4);
    QCOMPARE(f.preview.NumEdit1->Value(), 4.0);

    const QList<QPair<QToolButton*, int>> steps{{f.preview.SpeedButton5, 5}, {f.preview.SpeedButton5, 5},
                                                {f.preview.SpeedButton4, 4}, {f.preview.SpeedButton3, 1},
                                                {f.preview.SpeedButton4, 1}, {f.preview.SpeedButton6, 5}};
    for (const auto& [button, expected] : steps) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.page(), expected);
        QCOMPARE(f.preview.NumEdit1->Value(), double(expected));
    }
    // Paging selects the box's text, so a typed number replaces it: 3, not 23.
    QTest::mouseClick(f.preview.SpeedButton4, Qt::LeftButton);
    QTest::mouseClick(f.preview.SpeedButton4, Qt::LeftButton);
    QTest::mouseClick(f.preview.SpeedButton4, Qt::LeftButton);
    QCOMPARE(f.page(), 2);
    QCOMPARE(f.preview.NumEdit1->selectedText(), QString("2"));
    QTest::keyClicks(f.preview.NumEdit1, "3");
    QTest::keyClick(f.preview.NumEdit1, Qt::Key_Return);
    QCOMPARE(f.page(), 3);
    // A page beyond the report goes to its last page.
    QTest::keyClicks(f.preview.NumEdit1, "9");
    QTest::keyClick(f.preview.NumEdit1, Qt::Key_Return);
    QCOMPARE(f.page(), 5);
    QCOMPARE(f.preview.NumEdit1->Value(), 5.0);
    QCOMPARE(f.renders, 1);
}

void TestPreview::failingBeforePrint_data()
{
    QTest::addColumn<bool>("printing");  // else the first rendering fails
    QTest::addColumn<bool>("silent");
    QTest::newRow("rendering") << false << false;
    QTest::newRow("rendering, silent abort") << false << true;
    QTest::newRow("printing") << true << false;
    QTest::newRow("printing, silent abort") << true << true;
}

void TestPreview::failingBeforePrint()
{
    QFETCH(bool, printing);
    QFETCH(bool, silent);
    auto* dialogs = new zui::ScriptedDialogs;
    dialogs->printAnswers = {true};
    zui::DialogService::install(std::unique_ptr<zui::DialogService>(dialogs));
    zapp::Application app;
    QStringList errors;
    app.setOnException([&](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });

    Fixture f;
    (silent ? f.failSilently : f.failBeforePrint) = !printing;
    bool openAfterFailure = false;
    bool ready = false;
    QTimer::singleShot(0, &f.preview, [&] {
        if (printing) {
            ready = QTest::qWaitFor([&] { return f.preview.Executed; });
            (silent ? f.failSilently : f.failBeforePrint) = true;
            QTest::mouseClick(f.preview.B_Imprime, Qt::LeftButton);
        } else {
            ready = QTest::qWaitFor([&] { return f.renders > 0; });
        }
        openAfterFailure = f.preview.isVisible();
        QTest::mouseClick(f.preview.B_Sair, Qt::LeftButton);
    });
    f.preview.Execute(&f.report);  // the modal loop survives the failure and ends with "&Sair"
    QVERIFY(ready);
    QVERIFY(openAfterFailure);
    QVERIFY(!f.preview.isVisible());
    QCOMPARE(errors, silent ? QStringList() : QStringList{"ORA-01403: no data found"});
    QCOMPARE(f.renders, printing ? 2 : 1);
    QCOMPARE(dialogs->printCalls, printing ? 1 : 0);
    QVERIFY(dialogs->messages.isEmpty());
}

void TestPreview::pageWidthNeedsNoHorizontalScrolling_data()
{
    QTest::addColumn<int>("width");
    for (int width : {640, 800, 1000, 1024, 1111})
        QTest::newRow(qPrintable(QString::number(width))) << width;
}

void TestPreview::pageWidthNeedsNoHorizontalScrolling()
{
    QFETCH(int, width);
    Fixture f;
    f.preview.resize(width, 600);
    QVERIFY(f.open());
    QCOMPARE(f.preview.ComboBoxZoom->currentText(), QString("Largura da Página"));
    QScrollBar* h = f.preview.ppViewer1->horizontalScrollBar();
    QCOMPARE(h->maximum(), 0);
    QVERIFY(!h->isVisible());
    // At a fixed zoom wider than the view it scrolls.
    f.preview.ComboBoxZoom->setCurrentText("150%");
    QVERIFY(h->maximum() > 0);
}

void TestPreview::zoomListShowsWholeItems()
{
    TF_Preview preview;
    preview.show();
    QComboBox* zoom = preview.ComboBoxZoom;
    QVERIFY(zoom->width() >= 124);
    QStyleOptionComboBox opt;
    opt.initFrom(zoom);
    opt.editable = false;
    const QRect field = zoom->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, zoom);
    for (int i = 0; i < zoom->count(); ++i)
        QVERIFY2(zoom->fontMetrics().horizontalAdvance(zoom->itemText(i)) <= field.width(),
                 qPrintable(zoom->itemText(i)));
    QVERIFY(preview.Panel3->rect().contains(zoom->geometry()));
}

void TestPreview::printButtonShowsAPrinter()
{
    TF_Preview preview;
    const QImage glyph = preview.B_Imprime->icon().pixmap(24).toImage();
    QVERIFY(!glyph.isNull());
    QVERIFY(glyph != preview.style()->standardIcon(QStyle::SP_FileIcon).pixmap(24).toImage());
}

void TestPreview::zoom_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("percent");  // 0: fitted
    using Z = zrep::ReportViewer::ZoomSetting;
    QTest::newRow("whole page") << "Página Inteira" << int(Z::WholePage) << 0;
    QTest::newRow("normal size") << "Tamanho Normal" << int(Z::Percentage) << 100;
    QTest::newRow("page width") << "Largura da Página" << int(Z::PageWidth) << 0;
    QTest::newRow("10%") << "10%" << int(Z::Percentage) << 10;
    QTest::newRow("150%") << "150%" << int(Z::Percentage) << 150;
}

void TestPreview::zoom()
{
    QFETCH(QString, item);
    QFETCH(int, setting);
    QFETCH(int, percent);
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.preview.ComboBoxZoom->count(), 9);
    f.preview.ComboBoxZoom->setFocus();
    if (item == f.preview.ComboBoxZoom->currentText())
        f.preview.ComboBoxZoom->setCurrentIndex(2);  // make the choice a change
    f.preview.ComboBoxZoom->setCurrentText(item);
    QCOMPARE(int(f.preview.ppViewer1->zoomSetting()), setting);
    if (percent)
        QCOMPARE(f.preview.ppViewer1->zoomPercentage(), percent);
    QVERIFY(f.preview.NumEdit1->hasFocus());
    if (setting == int(zrep::ReportViewer::ZoomSetting::WholePage))
        QCOMPARE(f.v()->maximum(), 0);  // the whole page fits
}

void TestPreview::shortcuts()
{
    auto* dialogs = new zui::ScriptedDialogs;
    zui::DialogService::install(std::unique_ptr<zui::DialogService>(dialogs));
    Fixture f;
    QVERIFY(f.open());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.preview.ComboBoxZoom->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(f.preview.NumEdit1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(dialogs->printCalls, 1);  // the print dialog of the report, answered with cancel
    QCOMPARE(f.renders, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!f.preview.isVisible());
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
