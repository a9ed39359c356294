// The ZID050 window as a user drives it: its opening state, the run flow of
// both buttons and variants, the guard, the labels and logo filled before each
// rendering, and the print base's exports read back with real readers.
#include "SessionQueries.h"
#include "TDataModule_Library.h"
#include "DateEdit.h"
#include "TF_RSaldoDisponivelVencimento.h"
#include "TF_Preview.h"
#include "Application.h"
#include "DialogService.h"
#include "hostsupport.h"
#include "ReportViewer.h"
#include "statements.h"
#include "testdb.h"
#include "Report.h"
#include "testtools.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The sheets of an xlsx file as a real reader sees them: per sheet its name,
// its rows (cells as JSON: numbers, texts, dates as "date:" and ISO text),
// and the widths of the columns that have one.
QJsonArray readXlsx(const QString& path)
{
    // Runs under python3 with the file as its only argument and prints one JSON array; dates and
    // times become "date:" plus their ISO text, and only columns flagged with a custom width are
    // listed under widths.
    static const char* script = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows(values_only=True):
        rows.append([("date:" + v.isoformat()) if isinstance(v, (datetime.datetime, datetime.time)) else v
                     for v in row])
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out.append({"name": ws.title, "rows": rows, "widths": widths})
print(json.dumps(out))
)";
    QProcess p;
    // -c runs the script text directly, so no script file is written.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // After a minute without finishing, or on any non-zero exit such as a missing openpyxl, the
    // result is an empty array and the callers' size checks fail.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

}  // namespace

// Each test gets a fresh window and scripted dialogs from init, over one SQLite database, host
// session and data module built once in initTestCase.
class TestReportWindow : public QObject {
    Q_OBJECT

private:
    // SQLite test database shared by every test of the case.
    std::unique_ptr<testdb::TestDatabase> m_db;
    // Connection named "Host" on m_db's url; its session is started for company 1 and its handle
    // is attached to the data module.
    std::unique_ptr<zdb::Database> m_host;
    // Its exception hook feeds m_errors, so a failure inside a click shows up as text instead of
    // ending the test.
    std::unique_ptr<zapp::Application> m_app;
    // Also published through the global DataModule_Library, which cleanupTestCase clears before
    // destroying it.
    std::unique_ptr<TDataModule_Library> m_dataModule;
    // Not owned: DialogService takes the ScriptedDialogs installed in init, and this pointer is
    // kept to script answers and read messages and print calls.
    zui::ScriptedDialogs* m_dialogs = nullptr;
    QStringList m_errors;  // what reached the exception event
    // Created and shown in init and destroyed in cleanup, so no window state carries from one test
    // to the next.
    std::unique_ptr<TF_RSaldoDisponivelVencimento> m_window;
    // Holds every exported file for the whole case, so each test writes under its own file names.
    QTemporaryDir m_dir;

    TF_RSaldoDisponivelVencimento& window() { return *m_window; }

    using W = TF_RSaldoDisponivelVencimento;

    // The company goes in as a double key; the window must accept the choice with Outcome::Done,
    // or the test fails here.
    void choose(double company, QDate from, QDate to, bool sintetico)
    {
        const W::Result chosen =
            window().choose({company, from, to, sintetico ? W::Variant::Sintetico : W::Variant::Analitico});
        QCOMPARE(chosen.outcome, W::Outcome::Done);
    }

    // The chosen variant to files, as render and the module's script do it.
    W::Result exportChosen(const QString& pdf, const QString& xlsx)
    {
        return window().run(W::Output::Files, pdf, xlsx);
    }

    // Clicks a button; while the preview it opens is shown, runs whileOpen,
    // then closes the preview as the user would.
    void clickAndPreview(QToolButton* button, const std::function<void(TF_Preview&)>& whileOpen = {})
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            TF_Preview* preview = window().F_Preview;
            if (!preview || !preview->isVisible() || seen)
                return;
            seen = true;
            // Pending events reach the preview before whileOpen inspects it.
            QCoreApplication::processEvents();
            if (whileOpen)
                whileOpen(*preview);
            // Closing the preview is what lets the click return.
            preview->close();
        });
        poll.start();
        button->click();
        poll.stop();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Also true when a child of w has the focus, as when a composite editor passes it to an inner
    // field.
    static bool hasFocus(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }

private slots:
    void initTestCase()
    {
        // Brazilian Portuguese becomes the default locale for everything after, so dates read
        // dd/MM/yyyy and a text like "1.234,56" converts as a number.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = testdb::TestDatabase::create(testdb::Backend::SQLite, true);
        // Statements are loaded before the first window builds its queries.
        reports::loadStatements();
        TDataModule_Library::loadStatements();
        hostdb::installOpenHook();
        m_host = std::make_unique<zdb::Database>(QStringLiteral("Host"));
        // The host database takes m_db's url through setDriverName, as the call stands.
        m_host->setDriverName(m_db->url());
        QSqlDatabase c = m_host->connection();
        // The session starts on company 1, the company opensOnTheServerDateAndTheSessionCompany
        // expects the window to open on.
        hostdb::startHostSession(c, 1);
        m_app = std::make_unique<zapp::Application>();
        // Every exception that reaches the application is kept by its text; tests check that
        // m_errors stays empty or holds exactly the expected failure.
        m_app->setOnException([this](QObject*, const std::exception& e) { m_errors << QString::fromUtf8(e.what()); });
        m_dataModule = std::make_unique<TDataModule_Library>(m_app.get());
        // Set before any window exists and cleared again in cleanupTestCase.
        DataModule_Library = m_dataModule.get();
        m_dataModule->Database1.attach(m_host->handle());
    }

    void cleanupTestCase()
    {
        // Teardown runs in reverse of setup: the window first, then the global pointer is cleared
        // before its data module is destroyed, then the application and the host connection.
        m_window.reset();
        DataModule_Library = nullptr;
        m_dataModule.reset();
        m_app.reset();
        m_host.reset();
    }

    void init()
    {
        // A new ScriptedDialogs per test, so messages, answers and print counts start empty.
        auto dialogs = std::make_unique<zui::ScriptedDialogs>();
        m_dialogs = dialogs.get();
        zui::DialogService::install(std::move(dialogs));
        m_errors.clear();
        m_window = std::make_unique<TF_RSaldoDisponivelVencimento>();
        // Shown and exposed before each test, since focus, geometry and preview checks need a
        // mapped window.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void opensOnTheServerDateAndTheSessionCompany()
    {
        // Both dates open on the server's date, not the local clock's, shown as dd/MM/yyyy.
        const QDate today = DataHoraServidor().date();
        QCOMPARE(window().DateEditInicial->date(), today);
        QCOMPARE(window().DateEditFinal->date(), today);
        QCOMPARE(window().DateEditInicial->text(), today.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(window().companyKey().toInt(), 1);
        QVERIFY(window().rbAnalitico->isChecked());
        QCOMPARE(window().DBLookupComboBox1->itemText(0), QStringLiteral("< Todas >"));
        QCOMPARE(window().windowTitle(), QStringLiteral("ZID050 - Relatório de Saldo Disponível por Vencimento"));
        QCOMPARE(window().B_Visualiza->text(), QStringLiteral("&Visualiza"));
        // The export and send buttons stay hidden on this window.
        QVERIFY(!window().B_Exportar->isVisible());
        QVERIFY(!window().B_Envia->isVisible());
        // Controls sit where the window's description puts them (client
        // coordinates, tool strip included).
        const QPoint combo = window().DBLookupComboBox1->mapTo(m_window.get(), QPoint(0, 0));
        // Fixed client coordinates: the company combo's top-left at (101, 74), the final date at
        // (201, 99), and a 481 × 189 window.
        QCOMPARE(combo, QPoint(101, 74));
        QCOMPARE(window().DateEditFinal->mapTo(m_window.get(), QPoint(0, 0)), QPoint(201, 99));
        QCOMPARE(window().size(), QSize(481, 189));
    }

    void runFlow_data()
    {
        QTest::addColumn<bool>("sintetico");
        QTest::addColumn<bool>("imprime");
        QTest::addColumn<double>("company");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");  // what the user is told; empty: the report comes out
        const QDate first(2026, 11, 1), last(2026, 11, 30);
        // Message texts are compared exactly, the trailing space of the empty-data one included.
        const QString inverted = QStringLiteral("Atenção! A Data Inicial não pode ser maior que a Data Final");
        const QString empty = QStringLiteral("Não há dados para a Impressão do Relatório! ");
        QTest::newRow("synthetic preview") << true << false << 1.0 << first << last << QString();
        QTest::newRow("analytic preview") << false << false << 1.0 << first << last << QString();
        QTest::newRow("synthetic print") << true << true << 1.0 << first << last << QString();
        QTest::newRow("analytic print") << false << true << 1.0 << first << last << QString();
        QTest::newRow("equal days") << false << false << 1.0 << first << first << QString();
        QTest::newRow("inverted period") << false << false << 1.0 << last << first << inverted;
        QTest::newRow("inverted period, print") << true << true << 1.0 << last << first << inverted;
        // Company 0, shown as "< Todas >", has no rows in this period, so the run ends with the
        // empty-data message.
        QTest::newRow("no rows: < Todas >") << true << false << 0.0 << first << last << empty;
        // 2020 lies before any purchase, so the analytic variant finds nothing either, even on the
        // print path.
        QTest::newRow("no rows: analytic before any purchase")
            << false << true << 1.0 << QDate(2020, 1, 1) << QDate(2020, 1, 31) << empty;
    }
    void runFlow()
    {
        QFETCH(bool, sintetico);
        QFETCH(bool, imprime);
        QFETCH(double, company);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        choose(company, from, to, sintetico);
        // The layout checked afterwards is the one of the chosen variant.
        zrep::Report* report = sintetico ? window().Relatorio.get() : window().RelatorioAnalitico.get();
        int previewPages = 0;
        QStringList firstPage;
        if (imprime) {
            window().B_Imprime->click();  // the print dialog is cancelled
        } else {
            // Page count and first-page text are read while the preview is open, since the preview
            // is gone once the click returns.
            clickAndPreview(window().B_Visualiza, [&](TF_Preview& preview) {
                previewPages = preview.ppViewer1->pageCount();
                firstPage = report->document().pageTexts(0);
            });
        }
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        // The running guard must be released whatever the outcome.
        QVERIFY(!window().BotaoClicado);
        if (!message.isEmpty()) {
            QCOMPARE(m_dialogs->messages.size(), 1);
            QCOMPARE(m_dialogs->messages[0].text, message);
            // Messages starting "Atenção" are warnings; the empty-data message is information.
            const bool warning = message.startsWith(QStringLiteral("Atenção"));
            QCOMPARE(m_dialogs->messages[0].icon, warning ? zui::Icon::Warning : zui::Icon::Information);
            // The period is checked before anything is queried; the totals
            // ran before the empty result was found.
            QCOMPARE(window().Q_TotalGeral.isActive(), !warning);
            // A refused run neither prints nor leaves a preview behind.
            QCOMPARE(m_dialogs->printCalls, 0);
            QVERIFY(!window().F_Preview);
            return;
        }
        QVERIFY(m_dialogs->messages.isEmpty());
        if (imprime) {
            QCOMPARE(m_dialogs->printCalls, 1);
            // Printing switches the layout's device to Printer and allows printing to a file.
            QCOMPARE(report->deviceType(), QStringLiteral("Printer"));
            QVERIFY(report->allowPrintToFile());
            return;
        }
        QVERIFY(previewPages >= 1);
        QCOMPARE(report->deviceType(), QStringLiteral("Screen"));
        // The header shows the period as "01/11/2026 à 30/11/2026".
        const QString period = from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
            to.toString(QStringLiteral("dd/MM/yyyy"));
        QVERIFY2(firstPage.contains(period), qPrintable(firstPage.join('|')));
        QVERIFY(firstPage.contains(QStringLiteral("Usuário: ") + UsuarioBanco()));
        // The header also names the session user and the company shown in the combo.
        QVERIFY(firstPage.contains(window().DBLookupComboBox1->currentText()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the preview is released
        QVERIFY(!window().F_Preview);
    }

    // Dates are typed as they are shown, with or without the slashes; one Tab
    // leaves a date field; the period printed is the one typed.
    void datesTypedAsShown_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("with slashes") << "01/11/2026"
                                      << "30/11/2026";
        QTest::newRow("digits only") << "01112026"
                                     << "30112026";
    }
    void datesTypedAsShown()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The window has to be active for the key clicks to reach the focused field.
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        window().DBLookupComboBox1->setFocus();
        // One Tab from the company combo reaches the initial date.
        QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
        QVERIFY(hasFocus(window().DateEditInicial));
        QTest::keyClicks(window().focusWidget(), first);
        QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
        QVERIFY(hasFocus(window().DateEditFinal));
        QTest::keyClicks(window().focusWidget(), last);
        // The third Tab leaves both date fields, after which both typed dates must stand.
        QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
        QVERIFY(!hasFocus(window().DateEditFinal) && !hasFocus(window().DateEditInicial));
        QCOMPARE(window().DateEditInicial->date(), QDate(2026, 11, 1));
        QCOMPARE(window().DateEditFinal->date(), QDate(2026, 11, 30));
        // Calls the analytic layout's before-print handler directly, which fills ppLabel19 with
        // the period without rendering anything.
        window().RelatorioAnaliticoBeforePrint(&window());
        QCOMPARE(window().RelatorioAnalitico->component(QStringLiteral("ppLabel19")).text,
                 QStringLiteral("01/11/2026 à 30/11/2026"));
    }

    // A date that does not exist is refused in its field: Tab and Enter keep
    // the focus there and the last date stands until a real one is typed.
    void impossibleDateRefusedWhereTyped()
    {
        // A known date to fall back on once the impossible one is refused.
        window().DateEditInicial->setDate(QDate(2026, 11, 1));
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        window().DBLookupComboBox1->setFocus();
        QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
        // 31 February 2026 does not exist.
        QTest::keyClicks(window().focusWidget(), QStringLiteral("31022026"));
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            QTest::keyClick(window().focusWidget(), key);
            // Lets any focus change caused by the key happen before the check.
            QCoreApplication::processEvents();
            QVERIFY2(hasFocus(window().DateEditInicial), key == Qt::Key_Tab ? "Tab" : "Enter");
            QCOMPARE(window().DateEditInicial->date(), QDate(2026, 11, 1));
        }
        // A real date, 28/02/2026, is then accepted and Tab moves on to the final date.
        QTest::keyClicks(window().focusWidget(), QStringLiteral("28022026"));
        QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
        QVERIFY(hasFocus(window().DateEditFinal));
        QCOMPARE(window().DateEditInicial->date(), QDate(2026, 2, 28));
    }

    // The report window closes through "&Sair" or its close box only, and
    // offers no minimise button; printing offers the documents folder for a
    // file, as the layouts name it.
    void windowKeepsToItsButtons()
    {
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        // Escape goes to the focused widget, or to the window if none has focus; the window must
        // stay open.
        QTest::keyClick(window().focusWidget() ? window().focusWidget() : &window(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(window().isVisible());
        const Qt::WindowFlags flags = window().windowFlags();
        // CustomizeWindowHint with the close button as the only button hint leaves no minimise or
        // maximise button.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // A throwaway home with a Documents folder, so the suggested print file can be predicted.
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Restores HOME and XDG_CONFIG_HOME when the test ends, even on failure; a config variable
        // that was unset before is unset again rather than set empty.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), true);
        // The scripted print dialog answers false, so nothing is printed after the file is
        // suggested.
        m_dialogs->printAnswers = {false};
        window().B_Imprime->click();
        QCOMPARE(m_dialogs->printCalls, 1);
        // The suggestion is Report.pdf inside the temporary home's Documents folder.
        QCOMPARE(m_dialogs->printFileSuggested, home.filePath(QStringLiteral("Documents/Report.pdf")));
    }

    // Windows the module's application owns open centred on the screen, not
    // over its hidden application window.
    void ownedWindowsOpenCentred()
    {
        // The form is created by the application; the scope guard deletes it when the test ends.
        auto* owned = m_app->createForm<TF_RSaldoDisponivelVencimento>();
        const auto release = qScopeGuard([owned] { delete owned; });
        owned->show();
        QVERIFY(QTest::qWaitForWindowExposed(owned));
        const QRect screen = owned->screen()->availableGeometry();
        // (within a window frame's few pixels)
        const QPoint off = owned->geometry().center() - screen.center();
        // The window's centre may be at most 8 pixels off the screen's, x and y counted together.
        QVERIFY2(off.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2 off the centre").arg(off.x()).arg(off.y())));
    }

    void secondClickWhileRunningDoesNothing()
    {
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), true);
        int previews = 0;
        clickAndPreview(window().B_Visualiza, [&](TF_Preview&) {
            ++previews;
            // The guard is set while the preview is open, and both clicks made then must do
            // nothing: no second preview, no message, no print.
            QVERIFY(window().BotaoClicado);
            window().B_Visualiza->click();
            window().B_Imprime->click();
        });
        QCOMPARE(previews, 1);
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(m_dialogs->printCalls, 0);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(!window().BotaoClicado);
        // The guard is free again.
        window().B_Imprime->click();
        QCOMPARE(m_dialogs->printCalls, 1);
    }

    void failureReleasesTheGuard()
    {
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), false);
        // The statement is saved so it can be restored for the second run.
        const QStringList sql = window().Q_Analitico.sql();
        // Keeps :codigo_empresa, :data_inicial and :data_final in the text, so the run fails on
        // the missing table rather than on parameters.
        window().Q_Analitico.setText(QStringLiteral("select * from varko_pec.no_such_table where 1 = :codigo_empresa "
                                                    "and :data_inicial = :data_final"));
        window().B_Visualiza->click();
        // The database error reaches the exception hook once, and no preview opens.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].contains(QStringLiteral("no_such_table")), qPrintable(m_errors[0]));
        QVERIFY(!window().BotaoClicado);
        QVERIFY(!window().F_Preview);
        window().Q_Analitico.setSql(sql);
        int previews = 0;
        // With the statement restored, the same window previews again and no new error appears.
        clickAndPreview(window().B_Visualiza, [&](TF_Preview&) { ++previews; });
        QCOMPARE(previews, 1);
        QCOMPARE(m_errors.size(), 1);
    }

    void logoFetchedOnceWhileLabelsRefresh()
    {
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), false);
        clickAndPreview(window().B_Visualiza);
        // ppImage2 is the analytic layout's logo, filled by the first preview.
        zrep::Component& logo = window().RelatorioAnalitico->component(QStringLiteral("ppImage2"));
        QVERIFY(!logo.image.isNull());
        // A logo fetched again would replace this one.
        logo.image = QImage();
        // With the logo cleared above, a run on another period must leave it empty while ppLabel19
        // takes the new period.
        choose(1, QDate(2026, 11, 2), QDate(2026, 11, 3), false);
        clickAndPreview(window().B_Visualiza);
        QVERIFY(logo.image.isNull());
        QCOMPARE(window().RelatorioAnalitico->component(QStringLiteral("ppLabel19")).text,
                 QStringLiteral("02/11/2026 à 03/11/2026"));
        // The other layout fetches its own, once.
        choose(1, QDate(2026, 11, 2), QDate(2026, 11, 3), true);
        // The synthetic layout fills its own logo, ppImage1, on its first preview.
        clickAndPreview(window().B_Visualiza);
        QVERIFY(!window().Relatorio->component(QStringLiteral("ppImage1")).image.isNull());
        QVERIFY(m_errors.isEmpty());
    }

    // The run's typed outcome: what callers decide on. Each refusal still
    // shows the user the window's own message, and the outcome carries it.
    void typedOutcome_data()
    {
        // The company is a QVariant so a missing choice can be passed as null.
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");  // also the one message the user saw
        const QDate first(2026, 11, 1), last(2026, 11, 30);
        QTest::newRow("written") << QVariant(1) << first << last << false << int(W::Outcome::Done) << QString();
        QTest::newRow("no company chosen") << QVariant() << first << last << false << int(W::Outcome::NoData)
                                           << QStringLiteral("Não há dados para a Impressão do Relatório! ");
        QTest::newRow("company not in the list")
            << QVariant(999) << first << last << false << int(W::Outcome::UnknownCompany) << QString();
        QTest::newRow("inverted period") << QVariant(1) << last << first << false << int(W::Outcome::InvertedPeriod)
                                         << QStringLiteral(
                                                "Atenção! A Data Inicial não pode ser maior que a Data Final");
        QTest::newRow("no rows") << QVariant(0) << first << last << false << int(W::Outcome::NoData)
                                 << QStringLiteral("Não há dados para a Impressão do Relatório! ");
        // The spreadsheet goes under a folder that does not exist, so only the write fails.
        QTest::newRow("unwritable spreadsheet") << QVariant(1) << first << last << true << int(W::Outcome::ExportFailed)
                                                << QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                                                  "instalado o programa: Office ou OpenOffice.");
    }
    void typedOutcome()
    {
        QFETCH(QVariant, company);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, unwritable);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        // Named after the data tag, so rows do not overwrite each other's sheet in the shared
        // directory.
        const QString name = QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".xlsx");
        const QString xlsx = path(unwritable ? QStringLiteral("missing/") + name : name);
        // Answers the question offered after a written sheet.
        m_dialogs->answers = {zui::Button::No};  // not opening the sheet
        // Only a spreadsheet path is given for the synthetic variant.
        const W::Result result = window().run({company, from, to, W::Variant::Sintetico}, W::Output::Files, {}, xlsx);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
        // A cause is reported only for the unwritable case, and it is the window's
        // lastExportError.
        QCOMPARE(result.cause.isEmpty(), !unwritable);
        QCOMPARE(result.cause, window().lastExportError());
        // The file exists only when the run is Done.
        QCOMPARE(QFile::exists(xlsx), outcome == int(W::Outcome::Done));
        QVERIFY(m_errors.isEmpty());
        // An unknown company is refused without any dialog and leaves the window with no valid
        // company key.
        if (outcome == int(W::Outcome::UnknownCompany)) {
            QVERIFY(m_dialogs->messages.isEmpty());
            QVERIFY(!window().companyKey().isValid());
            return;
        }
        if (outcome == int(W::Outcome::Done)) {
            QCOMPARE(m_dialogs->messages.size(), 1);  // the offer to open the sheet
            QCOMPARE(m_dialogs->messages[0].icon, zui::Icon::Question);
            return;
        }
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text, message);
        // What the controls hold is what was chosen.
        const W::Choices now = window().choices();
        // A null company stays null; any other comes back as the window's resolved key.
        QCOMPARE(now.company, company.isNull() ? QVariant() : window().companyKey());
        QCOMPARE(now.from, from);
        QCOMPARE(now.to, to);
        QCOMPARE(now.variant, W::Variant::Sintetico);
    }

    void pdfExport()
    {
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), true);
        const QString file = path(QStringLiteral("s.pdf"));
        // Only the PDF path is given.
        exportChosen(file, {});
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("Relatório exportado com sucesso"));
        // Reads the PDF back with pdftotext.
        const testtools::ToolRun read = testtools::pdfText(file);
        ZID_TOOL_SUCCEEDS(read, "pdftotext");
        const QString text = QString::fromUtf8(read.out);
        // The title is compared as the layout spells it.
        QVERIFY(text.contains(QStringLiteral("Relatório de Caixa Disponível (Síntetico)")));
        QVERIFY(text.contains(QStringLiteral("01/11/2026 à 30/11/2026")));
        QVERIFY(text.contains(QStringLiteral("TOTAL")));

        // An existing file: "No" writes nothing and says nothing more.
        const QByteArray before = [&] {
            // The file's bytes before the second export, to prove "No" leaves them untouched.
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        m_dialogs->messages.clear();
        m_dialogs->answers = {zui::Button::No};
        window().exportar_pdf(window().Relatorio.get(), file);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages[0].text.startsWith(QStringLiteral("O Arquivo informado já existe.")));
        // The question offers Yes and No only.
        QCOMPARE(m_dialogs->messages[0].buttons, int(zui::Button::Yes) | int(zui::Button::No));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // A link to nothing is a name in use too: the same question, and "No" creates nothing.
        const QString link = path(QStringLiteral("link.pdf")), absent = path(QStringLiteral("nowhere.pdf"));
        // link.pdf points to a file that does not exist.
        QVERIFY(QFile::link(absent, link));
        m_dialogs->messages.clear();
        m_dialogs->answers = {zui::Button::No};
        window().exportar_pdf(window().Relatorio.get(), link);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages[0].text.startsWith(QStringLiteral("O Arquivo informado já existe.")));
        // Answering No must not create the link's target either.
        QVERIFY(!QFileInfo::exists(absent));

        // An unwritable place: an error, no success message, no file.
        m_dialogs->messages.clear();
        const QString nowhere = path(QStringLiteral("missing/s.pdf"));
        // Writing into a missing folder throws ReportError, with no success message and no file
        // left behind.
        QVERIFY_THROWS_EXCEPTION(zrep::ReportError, window().exportar_pdf(window().Relatorio.get(), nowhere));
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(!QFile::exists(nowhere));
    }

    void xlsxExport()
    {
        // Reading the sheet back needs openpyxl.
        ZID_NEED_TOOL(testtools::hasPythonModule(QStringLiteral("openpyxl")),
                      "openpyxl (Debian package python3-openpyxl) is not installed");
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), false);
        const QString file = path(QStringLiteral("a.xlsx"));
        m_dialogs->answers = {zui::Button::No};
        exportChosen({}, file);
        QCOMPARE(m_dialogs->messages.size(), 1);
        // The message text includes the \r\n line break.
        QCOMPARE(m_dialogs->messages[0].text,
                 QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"));
        QCOMPARE(m_dialogs->messages[0].caption, QStringLiteral(".:: Processo Concluído ::."));
        QCOMPARE(m_dialogs->messages[0].icon, zui::Icon::Question);

        QJsonArray sheets = readXlsx(file);
        // A fresh window writes two sheets: the data on "Relatório" and an empty second one.
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0][QStringLiteral("name")].toString(), QStringLiteral("Relatório"));
        QVERIFY(sheets[1][QStringLiteral("rows")].toArray().isEmpty());
        const QJsonArray rows = sheets[0][QStringLiteral("rows")].toArray();
        zdb::Query& q = window().Q_Analitico;
        // One header row plus one row per record.
        QCOMPARE(rows.size(), q.recordCount() + 1);
        const QJsonArray header = rows[0].toArray();
        // Headers are the fields' display names, in field order.
        for (int c = 0; c < q.fieldCount(); ++c)
            QCOMPARE(header[c].toString(), q.field(c).displayName());
        // Cells typed by the field's type; compare the first data row field by field.
        q.first();
        const QJsonArray first = rows[1].toArray();
        for (int c = 0; c < q.fieldCount(); ++c) {
            const zdb::Field& f = q.field(c);
            switch (f.dataType()) {
            case zdb::FieldType::Float:
            // Numbers compare as doubles, whether the field is float or integer.
            case zdb::FieldType::Integer: QCOMPARE(first[c].toDouble(), f.asFloat()); break;
            case zdb::FieldType::Date:
            case zdb::FieldType::DateTime:
                // left(15) keeps "date:" plus the 10-character ISO date and drops the time, since
                // openpyxl's isoformat of a datetime ends in T00:00:00.
                QCOMPARE(first[c].toString().left(15), QStringLiteral("date:") + f.asDate().toString(Qt::ISODate));
                break;
            // Text and any other type compare by display text.
            default: QCOMPARE(first[c].toString(), f.displayText());
            }
        }

        // Each export from the same window adds one more empty sheet.
        window().exportar_excel2(q, file);
        // Three sheets now: the data and two empty ones.
        QCOMPARE(readXlsx(file).size(), 3);
    }

    void xlsxExportOfEmptyAndNullFields()
    {
        ZID_NEED_TOOL(testtools::hasPythonModule(QStringLiteral("openpyxl")),
                      "openpyxl (Debian package python3-openpyxl) is not installed");
        zdb::Query q;
        // One row with a value in each column, then one with nulls in all four.
        q.setText(QStringLiteral("select 1.5 valor, 7 quantidade, 'abc' nome, date('2026-11-02') dia "
                                 "union all select null, null, null, null"));
        q.open();
        const QString file = path(QStringLiteral("nulls.xlsx"));
        m_dialogs->answers = {zui::Button::No};
        window().exportar_excel2(q, file);
        const QJsonArray rows = readXlsx(file)[0][QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 3);
        const QJsonArray empty = rows[2].toArray();
        QCOMPARE(empty[0].toDouble(-1), 0.0);
        QCOMPARE(empty[1].toDouble(-1), 0.0);
        // A null text may be left out or written empty.
        QVERIFY(empty[2].isNull() || empty[2].toString().isEmpty());
        // Day zero of the date system, which readers show as a bare time of day.
        QCOMPARE(empty[3].toString(), QStringLiteral("date:00:00:00"));

        // No rows: the header alone, and the question still comes.
        zdb::Query none;
        none.setText(QStringLiteral("select 1 a, 'x' b where 1 = 0"));
        none.open();
        m_dialogs->messages.clear();
        m_dialogs->answers = {zui::Button::No};
        // Writing again to the same file replaces its rows with the header alone.
        window().exportar_excel2(none, file);
        QCOMPARE(readXlsx(file)[0][QStringLiteral("rows")].toArray().size(), 1);
        // The question about opening the sheet is still asked.
        QCOMPARE(m_dialogs->messages.size(), 1);

        // Unwritable: the window's message, no question, no file.
        m_dialogs->messages.clear();
        const QString nowhere = path(QStringLiteral("missing/x.xlsx"));
        // A path in a missing folder: the window's error message instead of the question, and
        // lastExportError is set.
        window().exportar_excel2(none, nowhere);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text,
                 QStringLiteral(
                     "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."));
        QVERIFY(!window().lastExportError().isEmpty());
        QVERIFY(!QFile::exists(nowhere));
    }

    // An amount keeps its cents whatever the first row holds: a day without
    // movement (0) ahead of the days with cents must not make the column whole.
    void xlsxAmountsKeepTheirCents()
    {
        ZID_NEED_TOOL(testtools::hasPythonModule(QStringLiteral("openpyxl")),
                      "openpyxl (Debian package python3-openpyxl) is not installed");
        zdb::Query q;
        // The first amount is 0, a whole number, ahead of one with cents.
        q.setText(QStringLiteral("select 0 valor union all select 48606.03 union all select 12"));
        q.open();
        const QString file = path(QStringLiteral("cents.xlsx")), excel = path(QStringLiteral("cents-excel.xlsx"));
        m_dialogs->answers = {zui::Button::No};
        window().exportar_excel2(q, file);
        // The other writer, given 0 as its last argument, must keep the cents the same way.
        window().exportar_excel(q, excel, 0);
        for (const QString& written : {file, excel}) {
            const QJsonArray rows = readXlsx(written)[0][QStringLiteral("rows")].toArray();
            QCOMPARE(rows.size(), 4);
            // -1 would mean the cell is missing; the day without movement must be written as 0.
            QCOMPARE(rows[1].toArray()[0].toDouble(-1), 0.0);
            QCOMPARE(rows[2].toArray()[0].toDouble(), 48606.03);
            QCOMPARE(rows[3].toArray()[0].toDouble(), 12.0);
        }

        // The demo plant's November, synthetic: every amount cell as the query holds it.
        choose(1, QDate(2026, 11, 1), QDate(2026, 11, 30), true);
        m_dialogs->answers = {zui::Button::No};
        exportChosen({}, file);
        const QJsonArray rows = readXlsx(file)[0][QStringLiteral("rows")].toArray();
        zdb::Query& s = window().Q_Sintetico;
        QCOMPARE(rows.size(), s.recordCount() + 1);
        int withCents = 0;
        s.first();
        // Sheet row r holds record r - 1, one past the header row.
        for (int r = 1; !s.eof(); ++r, s.next()) {
            for (int c = 0; c < s.fieldCount(); ++c) {
                const zdb::Field& f = s.field(c);
                if (f.dataType() != zdb::FieldType::Float && f.dataType() != zdb::FieldType::Integer)
                    continue;
                QCOMPARE(rows[r].toArray()[c].toDouble(), f.asFloat());
                // Counts amounts with a fractional part: 48606.03 would count, 12 would not.
                withCents += f.asFloat() != std::floor(f.asFloat());
            }
        }
        // At least one amount had cents, so the comparison above did test them.
        QVERIFY(withCents > 0);
    }

    void spreadsheetExportKeepsWidthAndCellRules()
    {
        ZID_NEED_TOOL(testtools::hasPythonModule(QStringLiteral("openpyxl")),
                      "openpyxl (Debian package python3-openpyxl) is not installed");
        zdb::Query q;
        // A long text, a number, a text shaped like a date, a Brazilian-formatted amount and a
        // fifth column.
        q.setText(QStringLiteral("select 'Nome bem comprido do pecuarista' pecuarista, 12.5 valor, '02/11/2026' dia, "
                                 "'1.234,56' quantia, 'x' a"));
        q.open();
        const QString file = path(QStringLiteral("excel.xlsx"));
        // With 4 as the column count, the fifth column is not written.
        window().exportar_excel(q, file, 4);
        QCOMPARE(m_dialogs->messages.constLast().text, QStringLiteral("Relatório exportado com sucesso"));
        const QJsonObject sheet = readXlsx(file)[0].toObject();
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        QCOMPARE(rows[0].toArray().size(), 4);  // NumeroTotalColunas columns only
        const QJsonArray data = rows[1].toArray();
        QCOMPARE(data[0].toString(), QStringLiteral("Nome bem comprido do pecuarista"));
        QCOMPARE(data[1].toDouble(), 12.5);
        // The date-shaped text is written as a date.
        QCOMPARE(data[2].toString(), QStringLiteral("date:2026-11-02T00:00:00"));
        QCOMPARE(data[3].toDouble(), 1234.56);  // a text that reads as a number under the regional settings
        // Widths grow to a title longer than the default (length + 3) and to a
        // longer value (length + 10); other columns keep the default.
        const QJsonObject widths = sheet[QStringLiteral("widths")].toObject();
        // (the file stores a width with the cell padding added)
        QCOMPARE(int(widths[QStringLiteral("A")].toDouble()), 31 + 10);
        // Column A takes its 31-character value plus 10, 41; column C its 10-character value
        // "02/11/2026" plus 10, 20; B and D keep the default and store no custom width.
        QCOMPARE(int(widths[QStringLiteral("C")].toDouble()), 10 + 10);
        QVERIFY(!widths.contains(QStringLiteral("B")));
        QVERIFY(!widths.contains(QStringLiteral("D")));

        // An existing file and "No": nothing is written.
        m_dialogs->messages.clear();
        m_dialogs->answers = {zui::Button::No};
        // Modification time before the second export.
        const QDateTime before = QFileInfo(file).lastModified();
        window().exportar_excel(q, file, 0);
        // One question, the one about the existing file, answered No.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(QFileInfo(file).lastModified(), before);
    }
};

// QTEST_MAIN brings up a widget application, which the windows and previews need.
QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
