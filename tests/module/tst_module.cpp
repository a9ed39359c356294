// A host that loads libzid050 through its three exports only, as the suite's
// application does: the session rows it writes and the module deletes, the
// parameter list and language that follow, the clock check of the report
// entry point, and the module's lifecycle. The module answers its dialogs
// from a script (ZID050_DIALOGS=scripted) and shows what it was asked, its
// language and its parameters through Qt properties of its objects.
#include "testdb.h"
#include "zdb.h"
#include "zid050_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <stdexcept>

namespace {

// This is the exact message text that clockCheck expects in the module's scripted messages when
// the clocks disagree. It is converted from UTF-8 because it has accented letters.
const char kWarning[] = "Data/hora do servidor é muito diferente do computador local.";

// One load of the library, with the module's objects as the test sees them.
class Module : public zidhost::Library {
public:
    // Each Module is one load of the library whose path the build provides in ZID050_LIBRARY.
    Module()
        : Library(QStringLiteral(ZID050_LIBRARY))
    {}

    static QObject* application()
    {
        // The application object is looked up by objectName among qApp's direct children. The
        // lookup gives null once the module has been unloaded, which loadAndLibExitWithoutDBSync
        // relies on.
        return qApp->findChild<QObject*>(QStringLiteral("zid050.Application"), Qt::FindDirectChildrenOnly);
    }
    static QObject* dataModule()
    {
        QObject* app = application();
        // This is null when the application object is missing. It is also null after libExit,
        // because the data module is gone while the application object stays.
        return app ? app->findChild<QObject*>(QStringLiteral("DataModule_Library")) : nullptr;
    }
    // params and language dereference dataModule() without a check. Call them only while the
    // module is loaded and libExit has not run.
    static QStringList params() { return dataModule()->property("databaseParams").toStringList(); }
    static int language() { return dataModule()->property("activeLanguage").toInt(); }
    // Each scripted message is a map; only its "text" entry is kept, in the order the messages
    // were shown.
    static QStringList messages()
    {
        QStringList texts;
        for (const QVariant& m : application()->property("scriptedMessages").toList())
            texts << m.toMap().value(QStringLiteral("text")).toString();
        return texts;
    }
};

// Returns the text of a std::exception that escapes call, or an empty string if nothing escaped.
// The tests use it to prove that entry points do not throw at the host.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The report window is found by objectName among top-level widgets. Null means it was never
// created or has already been deleted.
QWidget* reportWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RSaldoDisponivelVencimento"))
            return w;
    return nullptr;
}

// Closes the report window as soon as it shows modally, as a user would.
class ModalCloser {
public:
    // A zero-interval timer fires on every pass of the event loop, including the nested loop of a
    // modal show. The window is therefore closed as soon as it is visible and modal.
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = reportWindow();
            if (w && w->isVisible() && w->isModal()) {
                shown = true;
                w->close();
            }
        });
        // The timer is a member, so it stops when the ModalCloser is destroyed at the end of its
        // scope.
        m_timer.start(0);
    }
    // This becomes true only after a modal report window was closed here. It stays false when the
    // report was non-modal or never showed.
    bool shown = false;

private:
    QTimer m_timer;
};

// The host's side: its database, its open connection and its session rows.
class Host {
public:
    // db is declared before database, so it is constructed first and db->url() is ready when the
    // body sets the driver name.
    explicit Host(testdb::Backend backend)
        : db(testdb::TestDatabase::create(backend))
        , database(QStringLiteral("Host"))
    {
        database.setDriverName(db->url());
        // This is the handle the tests pass to dbSync, as a host would pass its open database.
        handle = database.handle();
    }

    // Any row, "*BDE*" or not, null values included.
    void addRow(const QString& name, const QVariant& value, const QVariant& position)
    {
        // The insert goes through the host's own connection. In deleteLeftToTheHostsTransaction it
        // therefore belongs to the host's open transaction.
        QSqlDatabase connection = database.connection();
        hostdb::execWith(connection,
                         QStringLiteral("insert into varko.varko_session (name, c_value, n_value) values (?, ?, ?)"),
                         {name, value, position});
    }
    QStringList sessionNames()
    {
        // The names are read through the host's "Host" connection, so the result shows which rows
        // the module left there.
        zdb::Query q(QStringLiteral("Host"));
        q.setText(QStringLiteral("select name from varko.varko_session order by name"));
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(0).asString();
        return names;
    }
    std::unique_ptr<testdb::TestDatabase> db;
    zdb::Database database;
    const zdb::Handle* handle = nullptr;
};

using Row = QVariantList;  // name, c_value, n_value

}  // namespace

// Registers QList<QVariantList> so that it can be a QTest data column.
Q_DECLARE_METATYPE(QList<QVariantList>)

class TestModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The variable is set before any load, so every module load in this test answers its
        // dialogs from the script.
        qputenv("ZID050_DIALOGS", "scripted");
        hostdb::installOpenHook();
    }

    void loadAndLibExitWithoutDBSync()
    {
        // Two loads in a row check that unload really releases the module and that the second load
        // starts from the defaults again: language 1 and the default parameters.
        for (int load = 0; load < 2; ++load) {
            Module m;
            QVERIFY(Module::dataModule());
            QCOMPARE(Module::language(), 1);
            QCOMPARE(Module::params().first(), QStringLiteral("SERVER NAME="));
            QVERIFY(Module::params().contains(QStringLiteral("DEFAULT COMPANY=1")));
            m.libExit();
            QVERIFY(!Module::dataModule());
            m.libExit();  // a second call does nothing
            // Unlike the null handle in refusedHandles, a dbSync after libExit adds no message;
            // the only message left is the release notice.
            QCOMPARE(errorOf([&] { m.dbSync(0, nullptr, 0); }), QString());
            QCOMPARE(Module::messages(), QStringList{QStringLiteral("The ZID050 module has been released")});
            m.unload();
            // Really unloaded: the next load runs the load sequence again.
            QVERIFY(!Module::application());
        }
    }

    void unreadableTranslationFileDoesNotStopTheLoad()
    {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
        // A directory at the file's path makes the file impossible to read. The scope guard
        // removes it even if a check fails.
        QVERIFY(QDir().mkdir(path));  // exists, cannot be read as a file
        auto remove = qScopeGuard([&] { QDir().rmdir(path); });
        Module m;
        QVERIFY(Module::dataModule());
        const QStringList messages = Module::messages();
        QCOMPARE(messages.size(), 1);
        // The load continues and reports the failure once, naming the file.
        QVERIFY2(messages.first().contains(QLatin1String("traducaodevexpress.ini")), qPrintable(messages.first()));
        m.libExit();
    }

    void refusedHandles()
    {
        QTemporaryDir dir;
        QFile(dir.filePath(QStringLiteral("varko.db"))).open(QIODevice::WriteOnly);
        zdb::Session other(QStringLiteral("Other"));
        // A Database in a different zdb::Session provides a handle that belongs to another
        // session.
        zdb::Database foreign(QStringLiteral("Foreign"), other);
        foreign.setDriverName(QStringLiteral("sqlite:") + dir.path());
        Module m;
        // Shown by the module, never thrown at the host.
        QCOMPARE(errorOf([&] { m.dbSync(0, foreign.handle(), 0); }), QString());
        QCOMPARE(errorOf([&] { m.dbSync(0, nullptr, 0); }), QString());
        // The messages come in call order, one for each refused handle.
        QCOMPARE(Module::messages(),
                 (QStringList{QStringLiteral("Database handle owned by a different session"),
                              QStringLiteral("Invalid database handle")}));
        // Neither refused handle attaches a database, and the language keeps its default of 1.
        QVERIFY(!Module::dataModule()->property("databaseAttached").toBool());
        QCOMPARE(Module::language(), 1);
        m.libExit();
    }

    void sessionHandoff_data()
    {
        QTest::addColumn<testdb::Backend>("backend");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("left");  // rows the module must leave alone
        // A default-constructed QVariant is inserted as SQL NULL.
        const QVariant null;
        struct Case {
            const char* tag;
            QList<QVariantList> rows;
            QStringList params;
            int language;
            QStringList left;
        };
        // Worked example, "lower position wins": LANGUAGE=3 at position 2 and LANGUAGE=2 at
        // position 1. The params follow n_value order, giving LANGUAGE=2 then LANGUAGE=3, and the
        // language is 2. In "every prefix removed", X*BDE*Y becomes XY.
        const Case cases[] = {
            {"rows in position order",
             {{"*BDE*LANGUAGE", "2", 5}, {"*BDE*SERVER NAME", "ORCL", 1}},
             {"SERVER NAME=ORCL", "LANGUAGE=2"},
             2,
             {}},
            {"null value", {{"*BDE*LANGUAGE", null, 1}}, {"LANGUAGE="}, 1, {}},
            {"lower-case prefix and plain names left alone",
             {{"*bde*LANGUAGE", "3", 1}, {"LANGUAGE", "3", 2}, {"*BDE*X", "a", 3}},
             {"X=a"},
             1,
             {"*bde*LANGUAGE", "LANGUAGE"}},
            {"every prefix removed", {{"*BDE*X*BDE*Y", "v", 1}}, {"XY=v"}, 1, {}},
            {"lower position wins",
             {{"*BDE*LANGUAGE", "3", 2}, {"*BDE*LANGUAGE", "2", 1}},
             {"LANGUAGE=2", "LANGUAGE=3"},
             2,
             {}},
            {"null position last", {{"*BDE*A", "1", null}, {"*BDE*B", "2", 7}}, {"B=2", "A=1"}, 1, {}},
            {"line break splits the value", {{"*BDE*A", "x\ny", 1}}, {"A=x", "y"}, 1, {}},
            {"equals sign in the name", {{"*BDE*A=B", "c", 1}}, {"A=B=c"}, 1, {}},
            {"value kept as written", {{"*BDE*DAY", " 2026-01-31 ", 1}}, {"DAY= 2026-01-31 "}, 1, {}},
            {"language not a number", {{"*BDE*LANGUAGE", "abc", 1}}, {"LANGUAGE=abc"}, 1, {}},
            {"english", {{"*BDE*LANGUAGE", "3", 1}}, {"LANGUAGE=3"}, 3, {}},
            {"no rows", {}, {}, 1, {}},
        };
        // Each case runs on both backends, with the backend name in front of its tag.
        for (testdb::Backend b : {testdb::Backend::SQLite, testdb::Backend::PostgreSQL})
            for (const Case& c : cases)
                QTest::addRow("%s: %s", b == testdb::Backend::SQLite ? "sqlite" : "postgresql", c.tag)
                    << b << c.rows << c.params << c.language << c.left;
    }
    void sessionHandoff()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        QFETCH(QStringList, left);
        Host host(backend);
        for (const QVariantList& r : rows)
            host.addRow(r[0].toString(), r[1], r[2]);
        Module m;
        m.dbSync(0, host.handle, 0);
        QCOMPARE(Module::params(), params);
        QCOMPARE(Module::language(), language);
        QVERIFY(Module::dataModule()->property("databaseAttached").toBool());
        // sessionNames orders rows by name, so the expected list is sorted before the two are
        // compared.
        left.sort();
        QCOMPARE(host.sessionNames(), left);
        m.libExit();
        m.unload();
        // The borrowed connection stays the host's.
        QVERIFY(host.database.connection().isOpen());
    }

    void secondDBSyncReadsOnlyNewRows_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void secondDBSyncReadsOnlyNewRows()
    {
        ZID_FETCH_BACKEND(backend);
        Host host(backend);
        host.addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        Module m;
        // The first sync reads the row and deletes it.
        m.dbSync(0, host.handle, 0);
        QCOMPARE(Module::language(), 2);
        // The second sync finds no rows. Params become empty and the language goes back to 1
        // instead of staying 2.
        m.dbSync(0, host.handle, 0);
        QCOMPARE(Module::params(), QStringList());
        QCOMPARE(Module::language(), 1);
        host.addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        // A row added later is read by the next sync.
        m.dbSync(0, host.handle, 0);
        QCOMPARE(Module::params(), QStringList{QStringLiteral("LANGUAGE=3")});
        m.libExit();
    }

    void deleteLeftToTheHostsTransaction_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void deleteLeftToTheHostsTransaction()
    {
        ZID_FETCH_BACKEND(backend);
        Host host(backend);
        QSqlDatabase connection = host.database.connection();
        // The host opens a transaction before inserting. The module sees the uncommitted row
        // because it works through the handle of this connection.
        QVERIFY(connection.transaction());
        host.addRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        Module m;
        m.dbSync(0, host.handle, 0);  // sees the uncommitted row
        QCOMPARE(Module::language(), 2);
        QCOMPARE(host.sessionNames(), QStringList());
        // Rolling back undoes both the insert and the module's delete, so the table is empty
        // either way.
        QVERIFY(connection.rollback());
        QCOMPARE(host.sessionNames(), QStringList());  // rolled back with the insert
        QVERIFY(connection.transaction());
        host.addRow(QStringLiteral("*BDE*X"), QStringLiteral("1"), 1);
        QVERIFY(connection.commit());
        // X is committed first. The module's delete then happens inside this new transaction, and
        // the rollback brings X back.
        QVERIFY(connection.transaction());
        m.dbSync(0, host.handle, 0);
        QVERIFY(connection.rollback());  // the module committed nothing
        QCOMPARE(host.sessionNames(), QStringList{QStringLiteral("*BDE*X")});
        m.libExit();
    }

    void clockCheck_data()
    {
        QTest::addColumn<testdb::Backend>("backend");
        QTest::addColumn<int>("offset");  // seconds the server clock is ahead
        QTest::addColumn<quint32>("flag");
        QTest::addColumn<bool>("warned");
        // The modal bit is 1 in the low byte. The cases show that any nonzero low byte is modal:
        // 2, 255 and 0xFFFFFF01 are modal, while 0x100 is not.
        const quint32 modal = 1;
        struct Case {
            const char* tag;
            int offset;
            quint32 flag;
            bool warned;
        };
        const Case cases[] = {
            {"same clock", 0, modal, false},
            {"exactly 3 h ahead", 3 * 3600, modal, false},
            {"just past 3 h ahead", 3 * 3600 + 2, modal, true},
            {"just inside 3 h behind", -3 * 3600 + 5, 2, false},
            {"just past 3 h behind", -3 * 3600 - 2, 255, true},
            {"modal flag in the low byte only", 0, 0xFFFFFF01u, false},
            {"non-modal never checks", 10 * 3600, 0, false},
            {"upper bytes do not make it modal", 10 * 3600, 0x100u, false},
        };
        for (testdb::Backend b : {testdb::Backend::SQLite, testdb::Backend::PostgreSQL})
            for (const Case& c : cases)
                QTest::addRow("%s: %s", b == testdb::Backend::SQLite ? "sqlite" : "postgresql", c.tag)
                    << b << c.offset << c.flag << c.warned;
    }
    void clockCheck()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(int, offset);
        QFETCH(quint32, flag);
        QFETCH(bool, warned);
        Host host(backend);
        // This shifts the server clock that the report's check reads by offset seconds.
        host.db->setClockOffset(offset);
        Module m;
        m.dbSync(0, host.handle, 0);
        // This mirrors the module's rule, so the expectations follow the same test as the flag
        // cases above.
        const bool modal = (flag & 0xFF) != 0;
        {
            ModalCloser closer;
            m.report(0, flag);
            // A warning stops the modal window from showing; without a warning the modal window
            // shows and the closer closes it.
            QCOMPARE(closer.shown, modal && !warned);
        }
        QCOMPARE(Module::messages(), warned ? QStringList{QString::fromUtf8(kWarning)} : QStringList());
        if (warned) {
            const QVariantMap msg = Module::application()->property("scriptedMessages").toList().first().toMap();
            QCOMPARE(msg.value(QStringLiteral("icon")).toInt(), 2);  // warning
            QCOMPARE(msg.value(QStringLiteral("buttons")).toInt(), 1);  // OK alone
        }
        if (modal) {
            // A modal report's window is deleted before report returns.
            QVERIFY(!reportWindow());  // freed before returning
        } else {
            // A QPointer here lets the test see the window deleted when the module unloads.
            QPointer<QWidget> window = reportWindow();
            QVERIFY(window && window->isVisible() && !window->isModal());
            m.libExit();
            m.unload();  // non-modal windows go with the module
            QVERIFY(!window);
        }
    }

    // Before any DBSync the first query of the report logs Database1 in with
    // the settings and runs its after-connect statements.
    void reportBeforeDBSyncConnectsByItself_data()
    {
        QTest::addColumn<testdb::Backend>("backend");
        QTest::addColumn<bool>("rightPassword");
        for (testdb::Backend b : {testdb::Backend::SQLite, testdb::Backend::PostgreSQL}) {
            const char* name = b == testdb::Backend::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: role password right", name) << b << true;
            QTest::addRow("%s: role password wrong", name) << b << false;
        }
    }
    void reportBeforeDBSyncConnectsByItself()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(bool, rightPassword);
        // No Host and no dbSync here. The module has to connect on its own, using the settings
        // file below.
        auto db = testdb::TestDatabase::create(backend);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("zid050.ini"));
        const QString wrong = QStringLiteral("WRONG0PASSWORD");
        {
            // The inner scope destroys the QSettings, which writes the file before the module
            // reads it.
            QSettings ini(settings, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Database/ServerName"), db->url());
            ini.setValue(QStringLiteral("Database/RolePassword"),
                         rightPassword ? testdb::TestDatabase::rolePassword() : wrong);
        }
        qputenv("ZID050_SETTINGS", settings.toUtf8());
        // The variable is unset afterwards, so later tests do not load these settings.
        auto restore = qScopeGuard([] { qunsetenv("ZID050_SETTINGS"); });
        Module m;
        QCOMPARE(errorOf([&] { m.report(0, 0); }), QString());
        QObject* dataModule = Module::dataModule();
        // No handle was passed, so nothing is attached. databaseConnected reports the module's own
        // connection.
        QVERIFY(!dataModule->property("databaseAttached").toBool());
        const QStringList messages = Module::messages();
        if (rightPassword) {
            QCOMPARE(messages, QStringList());
            QVERIFY(dataModule->property("databaseConnected").toBool());
            QVERIFY(reportWindow() && reportWindow()->isVisible());
        } else {
            // The default display shows the failure, without the password.
            QCOMPARE(messages.size(), 1);
            // The shown failure names VARKO_USER but must not contain the wrong password.
            QVERIFY2(messages.first().contains(QLatin1String("VARKO_USER")), qPrintable(messages.first()));
            QVERIFY(!messages.first().contains(wrong));
            QVERIFY(!dataModule->property("databaseConnected").toBool());
            QVERIFY(!reportWindow());
        }
        m.libExit();
    }

    // Whatever an entry point raises is shown as the module shows errors and the call returns: a C host
    // cannot take an exception. The host goes on and calls again.
    void failingEntryPointsReturnToTheHost_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void failingEntryPointsReturnToTheHost()
    {
        ZID_FETCH_BACKEND(backend);
        Module m;
        {
            // This host, with its broken session view, is destroyed before the second host is
            // created.
            Host host(backend);
            QSqlDatabase connection = host.database.connection();
            // Dropping the view makes dbSync's read fail. The message that is shown names
            // varko_session.
            QVERIFY(QSqlQuery(connection).exec(QStringLiteral("DROP VIEW varko.varko_session")));
            m.dbSync(0, host.handle, 0);  // the session rows cannot be read
            const QStringList messages = Module::messages();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(QLatin1String("varko_session"), Qt::CaseInsensitive),
                     qPrintable(messages.first()));
        }
        Host other(backend);
        // A second host with an intact view syncs without a new message and attaches.
        m.dbSync(0, other.handle, 0);
        QCOMPARE(Module::messages().size(), 1);
        QVERIFY(Module::dataModule()->property("databaseAttached").toBool());

        // The connection is closed under the module. Each report call then shows one message,
        // opens no window and returns, and the second call behaves like the first.
        other.database.connection().close();  // the report on a closed connection
        for (int call = 0; call < 2; ++call) {
            ModalCloser closer;
            m.report(0, 1);
            QVERIFY(!closer.shown);
            QVERIFY(!reportWindow());
            QCOMPARE(Module::messages().size(), 2 + call);
        }
        m.libExit();
        QCOMPARE(Module::messages().size(), 3);
    }

    // The reference host runs the whole sequence; its own "*BDE*" rows go,
    // every other row of the session table stays.
    void windowCommand_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void windowCommand()
    {
        ZID_FETCH_BACKEND(backend);
        auto db = testdb::TestDatabase::create(backend, true);
        // A separate connection named window_check reads the table, independent of the host
        // process.
        QSqlDatabase connection = db->open(QStringLiteral("window_check"));
        auto rows = [&] {
            QSqlQuery q(connection);
            // Each row is joined as session_id|name|c_value so that whole rows are compared.
            q.exec(QStringLiteral("select session_id, name, c_value from varko.varko_session_data order by id"));
            QStringList all;
            while (q.next())
                all << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                        q.value(2).toString();
            return all;
        };
        const QStringList before = rows();
        // Before the run, the table already holds another session's *BDE* rows.
        QVERIFY(before.join(QLatin1Char(',')).contains(QLatin1String("*BDE*")));  // another session's rows

        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child host create its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(ZID050_HOST),
                   {QStringLiteral("window"), QStringLiteral("--db"), db->url(), QStringLiteral("--company"),
                    QStringLiteral("2"), QStringLiteral("--language"), QStringLiteral("3"),
                    QStringLiteral("--non-modal")});
        // The host gets 60 s to finish; its stderr is shown if the exit code is not 0.
        QVERIFY(host.waitForFinished(60000));
        QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
        // The rows are unchanged after the run: whatever the host wrote for its own session is
        // gone, and other sessions' rows are untouched.
        QCOMPARE(rows(), before);
    }
};

QTEST_MAIN(TestModule)
#include "tst_module.moc"
