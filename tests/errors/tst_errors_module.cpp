// The error dialog inside the loaded library, as a host meets it: DBSync
// installs it as the exception event, a failure in the report window comes
// back as the host's sentence, and LibExit frees it. The module answers its
// dialogs from a script (ZID050_DIALOGS=scripted).
#include "testdb.h"
#include "zdb.h"
#include "zid050_host.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

namespace {

// Returns the first top-level widget with that objectName, or nullptr when there is none.
QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QStringList messages()
{
    // The module's application object is looked up as a direct child of qApp; its
    // "scriptedMessages" property holds one map per box, and only each map's "text" is kept.
    QObject* app = qApp->findChild<QObject*>(QStringLiteral("zid050.Application"), Qt::FindDirectChildrenOnly);
    QStringList texts;
    for (const QVariant& m : app->property("scriptedMessages").toList())
        texts << m.toMap().value(QStringLiteral("text")).toString();
    return texts;
}

}  // namespace

class TestErrorsModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any library is loaded in this test case, so that every load below finds it.
        qputenv("ZID050_DIALOGS", "scripted");
        hostdb::installOpenHook();
    }

    void reportWindowFailureReachesTheDialog_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void reportWindowFailureReachesTheDialog()
    {
        ZID_FETCH_BACKEND(backend);
        auto db = testdb::TestDatabase::create(backend, true);
        zdb::Database host(QStringLiteral("Host"));
        host.setDriverName(db->url());
        // Loading the library creates its application window and the error dialog.
        zidhost::Library library(QStringLiteral(ZID050_LIBRARY));

        QWidget* owner = topLevel(QStringLiteral("zid050.ApplicationWindow"));
        QVERIFY(owner);
        // A QPointer becomes null when the dialog is destroyed, which is what the check after
        // libExit relies on.
        QPointer<QWidget> dialog = owner->findChild<QWidget*>(QStringLiteral("F_Erro"));
        QVERIFY(dialog);  // created at load
        // The host's connection handle is passed here, and the module then works on that database.
        library.dbSync(0, host.handle(), 0);

        library.report(0, 0);  // non-modal
        QWidget* window = topLevel(QStringLiteral("F_RSaldoDisponivelVencimento"));
        // The report window may be top-level or a child of the application window, so both places
        // are searched.
        if (!window)
            window = owner->findChild<QWidget*>(QStringLiteral("F_RSaldoDisponivelVencimento"));
        QVERIFY(window);
        auto* view = window->findChild<QToolButton*>(QStringLiteral("B_Visualiza"));
        QVERIFY(view);
        // The report's table is gone: the view fails on the host's connection.
        zdb::Query drop(QStringLiteral("Host"));
        drop.setText(QStringLiteral("alter table varko_pec.alcada_compra_diaria rename to alcada_fora"));
        drop.execSql();
        view->click();

        // Exactly one box: the unknown-error wording followed by the driver's text, which names
        // the missing table in whatever case that backend uses.
        const QStringList shown = messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("Ocorreu um erro não previsto ao executar a operação: ")),
                 qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(QLatin1String("alcada_compra_diaria"), Qt::CaseInsensitive),
                 qPrintable(shown.first()));

        // libExit must destroy the dialog by itself; unloading only comes afterwards.
        library.libExit();
        QVERIFY(!dialog);  // freed, not left to the unload
        library.unload();
    }

    // The reference host's headless command on the demo database.
    void errorCommand_data()
    {
        QTest::addColumn<testdb::Backend>("backend");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");  // the first lines of standard output
        const QString duplicate = QStringLiteral("ORA-00001: unique constraint (VARKO_FIS.PK_EMPRESA) violated");
        const QString online = QStringLiteral("ORA-20901: CTB_ONLINE recusou o lançamento");
        for (testdb::Backend b : {testdb::Backend::SQLite, testdb::Backend::PostgreSQL}) {
            const char* name = b == testdb::Backend::SQLite ? "sqlite" : "postgresql";
            // With --copy, the copied text is printed after the sentence. Splitting on \n leaves
            // the CR of each CR LF, hence the trailing "\r".
            QTest::addRow("%s/ordinary", name)
                << b << QStringList{QStringLiteral("--message"), duplicate, QStringLiteral("--copy")} << 0
                << QStringList{QStringLiteral(
                                   "Registro duplicado: já existe um registro com estes dados (VARKO_FIS.PK_EMPRESA)."),
                               QStringLiteral("****** Mensagem Exibida ******\r")};
            QTest::addRow("%s/online", name)
                << b << QStringList{QStringLiteral("--message"), online} << 0
                << QStringList{
                       QStringLiteral("Empresa\tData\tChave\tEspécie\tDocumento\tDescrição"),
                       QStringLiteral("1\t28/11/2026\t95\tADIANTAMENTO\tAD 31\tHistórico padrão não informado")};
            // Company 2 has no inconsistencies, so the online message ends with exit code 3 and
            // empty output.
            QTest::addRow("%s/online without inconsistencies", name)
                << b
                << QStringList{QStringLiteral("--message"), online, QStringLiteral("--company"), QStringLiteral("2")}
                << 3 << QStringList{QString()};
            QTest::addRow("%s/no message", name) << b << QStringList() << 2 << QStringList{QString()};
        }
        // The command-line conventions of every command.
        const testdb::Backend b = testdb::Backend::SQLite;
        QTest::newRow("--version") << b << QStringList{QStringLiteral("--version")} << 0
                                   << QStringList{QStringLiteral("zid050 " ZID050_VERSION)};
        QTest::newRow("--help-all") << b << QStringList{QStringLiteral("--help-all")} << 0
                                    << QStringList{QStringLiteral("Usage: zid050 error [options]")};
        // Each value is rejected with exit code 2: too large, negative, zero, fractional, one
        // above the 32-bit maximum of 2147483647, or not a number.
        for (const char* company : {"1e300", "-5", "0", "1.5", "2147483648", "x"})
            QTest::addRow("--company %s", company)
                << b
                << QStringList{QStringLiteral("--message"), duplicate, QStringLiteral("--company"), QString(company)}
                << 2 << QStringList{QString()};
    }
    void errorCommand()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        auto db = testdb::TestDatabase::create(backend, true);
        // Every run is "error --db URL" followed by the row's arguments.
        const testdb::ProgramRun run =
            testdb::runProgram(QStringLiteral(ZID050_HOST),
                               QStringList{QStringLiteral("error"), QStringLiteral("--db"), db->url()} + args);
        // The exit code is compared first, and standard error is shown when it differs.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        // Only the first lines are compared. An expected list holding one empty string means empty
        // output, since splitting "" gives a single empty line.
        QCOMPARE(run.out.split(u'\n').mid(0, lines.size()), lines);
    }
};

QTEST_MAIN(TestErrorsModule)
#include "tst_errors_module.moc"
