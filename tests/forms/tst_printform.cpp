// The print base on its own: the guard around the view and print handlers,
// the derived window's handlers reached by sender, Enter moving through the
// fields, and handing a spreadsheet to a program found on the machine.
#include "TF_Print_Form5.h"
#include "TsiLangDispatcher.h"
#include "Application.h"
#include "DialogService.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

namespace {

class ReportWindow : public TF_Print_Form5 {
public:
    QLineEdit* edit1;
    QLineEdit* edit2;
    QStringList calls;
    std::function<void()> during;  // runs inside the view handler
    bool fail = false;

    ReportWindow()
    {
        auto* layout = new QVBoxLayout(ClientArea);
        edit1 = new QLineEdit(ClientArea);
        edit2 = new QLineEdit(ClientArea);
        layout->addWidget(edit1);
        layout->addWidget(edit2);
    }
    void B_VisualizaClick(QObject* Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        calls << (Sender == static_cast<QObject*>(B_Visualiza) ? QStringLiteral("view") : QStringLiteral("?"));
        if (during)
            during();
        if (fail)
            throw std::runtime_error("view failed");
    }
    void B_ImprimeClick(QObject* Sender) override
    {
        TF_Print_Form5::B_ImprimeClick(Sender);
        calls << (Sender == static_cast<QObject*>(B_Imprime) ? QStringLiteral("print") : QStringLiteral("?"));
    }
};

}  // namespace

// Shows the window active, the first edit focused.
bool showWithFocusInFirstEdit(ReportWindow& w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.activateWindow();
    w.edit1->setFocus();
    return QTest::qWaitFor([&] { return w.edit1->hasFocus(); });
}

class TestPrintForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<zapp::Application> m_app;
    zui::ScriptedDialogs* m_dialogs = nullptr;
    QStringList m_errors;

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<zapp::Application>();
        m_app->setOnException([this](QObject*, const std::exception& e) { m_errors << QString::fromUtf8(e.what()); });
    }
    void cleanupTestCase() { m_app.reset(); }
    void init()
    {
        auto dialogs = std::make_unique<zui::ScriptedDialogs>();
        m_dialogs = dialogs.get();
        zui::DialogService::install(std::move(dialogs));
        m_errors.clear();
    }

    void buttonsReachTheirHandlersThroughTheGuard()
    {
        ReportWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Relatorio"));
        QCOMPARE(w.size(), QSize(481, 199));
        w.B_Visualiza->click();
        w.B_Imprime->click();
        QCOMPARE(w.calls, (QStringList{"view", "print"}));
        QVERIFY(!w.BotaoClicado);
        // A click from inside a running handler is dropped without a word.
        w.calls.clear();
        w.during = [&] {
            QVERIFY(w.BotaoClicado);
            w.B_Visualiza->click();
            w.B_Imprime->click();
        };
        w.B_Visualiza->click();
        QCOMPARE(w.calls, QStringList{"view"});
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(m_errors.isEmpty());
        // A failing handler reaches the exception event and frees the guard.
        w.during = {};
        w.fail = true;
        w.B_Visualiza->click();
        QCOMPARE(m_errors, QStringList{"view failed"});
        QVERIFY(!w.BotaoClicado);
        w.fail = false;
        w.calls.clear();
        w.B_Imprime->click();
        QCOMPARE(w.calls, QStringList{"print"});
    }

    void clickCompletesThePendingEdit()
    {
        ReportWindow w;
        QVERIFY(showWithFocusInFirstEdit(w));
        w.during = [&] { QVERIFY(!w.edit1->hasFocus()); };
        w.B_Visualiza->click();
        QCOMPARE(w.calls.size(), 1);
    }

    void enterMovesToTheNextField()
    {
        ReportWindow w;
        QVERIFY(showWithFocusInFirstEdit(w));
        QTest::keyClick(w.edit1, Qt::Key_Return);
        QVERIFY(w.edit2->hasFocus());
    }

    void closes()
    {
        ReportWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.B_Sair->click();
        QVERIFY(!w.isVisible());
    }

    // The window's texts follow the module's language, also in a window that
    // is already open.
    void languages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");  // caption, then view, print, exit captions and the exit hint
        QTest::newRow("Portuguese") << 1
                                    << QStringList{"Relatorio", "&Visualiza", "&Imprime", "&Sair", "Fechar a janela"};
        QTest::newRow("Spanish") << 2 << QStringList{"Reporte", "&Ver", "&Imprime", "&Salir", "Cierre la ventana"};
        QTest::newRow("English") << 3 << QStringList{"Report", "&View", "&Print", "E&xit", "Close the window"};
    }
    void languages()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        TsiLangDispatcher dispatcher;
        ReportWindow open;
        dispatcher.setActiveLanguage(language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);  // windows hear of it by a posted event
        ReportWindow created;
        for (ReportWindow* w : {&open, &created})
            QCOMPARE((QStringList{w->windowTitle(), w->B_Visualiza->text(), w->B_Imprime->text(), w->B_Sair->text(),
                                  w->B_Sair->toolTip()}),
                     texts);
        dispatcher.setActiveLanguage(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(open.B_Sair->text(), QStringLiteral("&Sair"));
    }

    void openOfficeUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("windows") << "C:\\Temp\\a.xlsx"
                                 << "file:///C:/Temp/a.xlsx";
        QTest::newRow("unix") << "/tmp/a.xlsx"
                              << "file:///tmp/a.xlsx";
    }
    void openOfficeUrl()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(TF_Print_Form5::openOfficeUrl(path), url);
    }

    // The spreadsheet is handed to "excel" when one is found, else to
    // LibreOffice/OpenOffice, else the user is told once.
    void openSpreadsheet_data()
    {
        QTest::addColumn<QStringList>("programs");  // what the machine has
        QTest::addColumn<QString>("started");  // which one ran, with its arguments
        QTest::addColumn<bool>("warned");
        QTest::newRow("excel first") << QStringList{"excel", "soffice"} << "excel /x/a.xlsx" << false;
        QTest::newRow("then LibreOffice") << QStringList{"soffice"} << "soffice --calc file:///x/a.xlsx" << false;
        QTest::newRow("neither") << QStringList{} << QString() << true;
    }
    void openSpreadsheet()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, started);
        QFETCH(bool, warned);
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("started.log"));
        for (const QString& name : programs) {
            QFile script(bin.filePath(name));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\necho %1 \"$@\" >> '%2'\n").arg(name, log).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        ReportWindow w;
        w.AbrirPlanilha(QStringLiteral("/x/a.xlsx"));
        qputenv("PATH", path);
        QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(m_dialogs->messages[0].caption, QStringLiteral(".:: Advertência ::."));
            QCOMPARE(m_dialogs->messages[0].icon, zui::Icon::Warning);
            QVERIFY(
                m_dialogs->messages[0].text.startsWith(QStringLiteral("Não foi possível iniciar o Microsoft Excel")));
            return;
        }
        // The program runs detached: wait for its whole line.
        QString line;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QFile f(log);
                line = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
                return line.endsWith(u'\n');
            },
            5000));
        QCOMPARE(line.trimmed(), started);
    }
};

QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
