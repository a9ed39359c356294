// The data engine on SQLite and PostgreSQL: names, parameter lists, attach by
// handle, self-connection with its after-connect callback, named parameters,
// fields and the statement catalog.
#include "testdb.h"
#include "native.h"
#include "zdb.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <limits>

using namespace zdb;

namespace {

using testdb::Backend;

// A scratch database with one table, t(id integer, name text, amount, day date),
// on an empty test database: no host schema, the engine alone.
struct Scratch {
    explicit Scratch(Backend backend)
        : db(testdb::TestDatabase::createEmpty(backend))
        , url(db->url())
    {
        const bool sqlite = backend == Backend::SQLite;
        if (sqlite)  // the engine attaches every schema file of the folder
            QFile(QString(url).remove(0, 7) + QStringLiteral("/varko.db")).open(QIODevice::WriteOnly);
        table = sqlite ? QStringLiteral("varko.t") : QStringLiteral("t");
        {
            QSqlDatabase c = openConnection(url, QStringLiteral("scratch-init"));
            QSqlQuery(c).exec(QStringLiteral("create table %1(id integer primary key, name text, amount %2, day date)")
                                  .arg(table, sqlite ? QStringLiteral("double") : QStringLiteral("numeric(15,2)")));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("scratch-init"));
    }

    std::unique_ptr<testdb::TestDatabase> db;
    QString url;
    QString table;
};

QString run(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

class TestZdb : public QObject {
    Q_OBJECT

private:
    void backends()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }

private Q_SLOTS:
    void connectionStrings_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("sqlite") << "sqlite:/tmp/x" << int(Dialect::SQLite) << "" << 5432 << "";
        QTest::newRow("pg socket") << "postgresql://me@/tmp/pg.1:5433/host" << int(Dialect::PostgreSQL) << "/tmp/pg.1"
                                   << 5433 << "host";
        QTest::newRow("pg tcp") << "postgresql://me@localhost:5432/db" << int(Dialect::PostgreSQL) << "localhost"
                                << 5432 << "db";
        QTest::newRow("odbc") << "odbc:ORCL" << int(Dialect::Oracle) << "" << 5432 << "";
        QTest::newRow("pg password") << "postgresql://me:s%40cr3t:x@localhost:5432/db" << int(Dialect::PostgreSQL)
                                     << "localhost" << 5432 << "db";
    }
    void connectionStrings()
    {
        QFETCH(QString, url);
        QFETCH(int, dialect);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        const ConnectionSpec spec = ConnectionSpec::parse(url);
        QCOMPARE(int(spec.dialect), dialect);
        QCOMPARE(spec.host, host);
        QCOMPARE(spec.port, port);
        QCOMPARE(spec.database, database);
        QVERIFY(!run([] { ConnectionSpec::parse(QStringLiteral("mysql://x")); }).isEmpty());
        // A password is the password, never part of the user, and never shown.
        if (spec.dialect == Dialect::PostgreSQL) {
            QCOMPARE(spec.user, QStringLiteral("me"));
            QCOMPARE(spec.password,
                     QLatin1String(QTest::currentDataTag()) == QLatin1String("pg password") ? QStringLiteral("s@cr3t:x")
                                                                                            : QString());
            QVERIFY(!spec.displayUrl().contains(QLatin1String("cr3t")));
            QCOMPARE(ConnectionSpec::parse(spec.displayUrl()).host, host);
        }
    }

    // Messages about a connection string hide its password and cut a long one.
    void malformedConnectionStrings()
    {
        const QString withPassword = run([] { ConnectionSpec::parse(QStringLiteral("postgresql://me:s3cr3t@host")); });
        QVERIFY2(withPassword.contains(QLatin1String("me:***@host")), qPrintable(withPassword));
        const QString port = run([] { ConnectionSpec::parse(QStringLiteral("postgresql://me:s3cr3t@host:99999/db")); });
        QVERIFY2(port.contains(QLatin1String("port")) && !port.contains(QLatin1String("s3cr3t")), qPrintable(port));
        const QString longText = run([] { ConnectionSpec::parse(QString(131072, u'x')); });
        QVERIFY2(longText.contains(QLatin1String("131072 characters")), qPrintable(longText.left(200)));
        QVERIFY(longText.size() < 200);
    }

    // A connection string the parser refuses is echoed with any user:password@ masked, whatever its scheme.
    void refusedConnectionStringsHidePasswords_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("upper-case scheme") << "POSTGRESQL://u:S3cret@host:5432/db";
        QTest::newRow("mixed-case scheme") << "Postgresql://u:S3cret@host:5432/db";
        QTest::newRow("scheme with a driver") << "postgresql+libpq://u:S3cret@host:5432/db";
        QTest::newRow("leading space") << " postgresql://u:S3cret@host:5432/db";
        QTest::newRow("one slash") << "postgresql:/u:S3cret@host:5432/db";
        QTest::newRow("no slash") << "postgresql:u:S3cret@host:5432/db";
        QTest::newRow("no scheme") << "u:S3cret@host:5432/db";
        QTest::newRow("no database") << "postgresql://u:S3cret@host";
        QTest::newRow("at sign in the password") << "mysql://u:S3c@ret@host/db";
    }
    void refusedConnectionStringsHidePasswords()
    {
        QFETCH(QString, url);
        const QString error = run([&] { ConnectionSpec::parse(url); });
        QVERIFY2(error.contains(QLatin1String("u:***@")), qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("S3c")) && !error.contains(QLatin1String("ret@")), qPrintable(error));
    }

    // The shown form of a connection string reads back as the same connection, whatever the names hold.
    void displayUrlRoundTrips_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::newRow("star") << "a*b"
                              << "db";
        QTest::newRow("colon") << "a:b"
                               << "db";
        QTest::newRow("plus") << "a+b"
                              << "db";
        QTest::newRow("slash") << "a/b"
                               << "db";
        QTest::newRow("percent") << "a%2Ab"
                                 << "db%1";
        QTest::newRow("accent") << QStringLiteral("joão") << "db";
        QTest::newRow("no user") << ""
                                 << "db";
    }
    void displayUrlRoundTrips()
    {
        QFETCH(QString, user);
        QFETCH(QString, database);
        ConnectionSpec spec;
        spec.dialect = Dialect::PostgreSQL;
        spec.user = user;
        spec.password = QStringLiteral("s3cr3t");
        spec.host = QStringLiteral("/tmp/pg.1");
        spec.port = 5433;
        spec.database = database;
        const QString shown = spec.displayUrl();
        QVERIFY2(!shown.contains(QLatin1String("s3cr3t")), qPrintable(shown));
        const ConnectionSpec back = ConnectionSpec::parse(shown);
        QCOMPARE(back.user, user);
        QCOMPARE(back.host, spec.host);
        QCOMPARE(back.port, spec.port);
        QCOMPARE(back.database, database);
        QVERIFY(back.password.isEmpty());
    }

    // A failure while the rows arrive fails the query: the rows already read never pass for the whole result.
    void failureWhileRowsArrive_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        // SQLite's abs() refuses the one integer it cannot negate.
        testdb::newBackendRow(Backend::SQLite, QStringLiteral("error in a later row"))
            << "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
               "SELECT n, abs(-9223372036854775807 - (n = 3000)) AS v FROM c"
            << "integer overflow";
        testdb::newBackendRow(Backend::PostgreSQL, QStringLiteral("error in a later row"))
            << "SELECT n, 1 / (n - 3000) AS v FROM generate_series(1, 5000) n"
            << "division by zero";
        // The server process ends while it sends the rows, as when an operator or a restart kills it.
        testdb::newBackendRow(Backend::PostgreSQL, QStringLiteral("server process terminated"))
            << "SELECT n, CASE WHEN n = 3000 THEN pg_terminate_backend(pg_backend_pid()) END AS v "
               "FROM generate_series(1, 5000) n"
            << "terminating connection";
    }
    void failureWhileRowsArrive()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, sql);
        QFETCH(QString, error);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("Fetch"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        Query q(QStringLiteral("Data_Base"), session);
        q.setText(sql);
        const QString message = run([&] { q.open(); });
        QVERIFY2(message.contains(error),
                 qPrintable(QStringLiteral("%1 rows, message: %2").arg(q.recordCount()).arg(message)));
        QVERIFY(!q.isActive());
        QCOMPARE(q.recordCount(), 0);
    }

    // A paged query brings its rows a page at a time, the same rows in the
    // same order as at once, while the connection runs other statements
    // between the pages; closing it leaves no cursor on the server.
    void rowsArriveInPages_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("pages");  // rows added by the opening and each fetch
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
            testdb::newBackendRow(b, QStringLiteral("last page short")) << 25 << QList<int>{10, 10, 5};
            testdb::newBackendRow(b, QStringLiteral("last page full")) << 20 << QList<int>{10, 10, 0};
            testdb::newBackendRow(b, QStringLiteral("no rows")) << 0 << QList<int>{0};
        }
    }
    void rowsArriveInPages()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(int, rows);
        QFETCH(QList<int>, pages);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("Pages"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        const bool pg = backend == Backend::PostgreSQL;
        Query q(QStringLiteral("Data_Base"), session);
        q.setText(pg ? QStringLiteral("SELECT n, :label AS label FROM generate_series(1, 100) n WHERE n <= :last "
                                      "ORDER BY n")
                     : QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 100) "
                                      "SELECT n, :label AS label FROM c WHERE n <= :last"));
        q.paramByName(QStringLiteral("label")).setString(QStringLiteral("D'AVILA"));
        q.paramByName(QStringLiteral("last")).setInteger(rows);
        q.setPageSize(10);
        q.open();
        QList<int> added{q.recordCount()};
        while (q.canFetchMore()) {
            Query other(QStringLiteral("Data_Base"), session);
            other.setText(QStringLiteral("SELECT 1"));
            other.open();
            added << q.fetchMore();
        }
        QCOMPARE(added, pages);
        QCOMPARE(q.fetchMore(), 0);
        QCOMPARE(q.fieldCount(), 2);
        for (int r = 0; r < rows; ++r) {
            q.seek(r);
            QCOMPARE(q.field(0).value().toInt(), r + 1);
            QCOMPARE(q.field(1).value().toString(), QStringLiteral("D'AVILA"));
        }
        q.seek(rows);
        QVERIFY(q.eof());

        // Closed before its last page: the server keeps nothing for it.
        q.close();
        q.open();
        q.close();
        if (pg) {
            Query cursors(QStringLiteral("Data_Base"), session);
            cursors.setText(QStringLiteral("SELECT count(*) FROM pg_cursors"));
            cursors.open();
            QCOMPARE(cursors.field(0).value().toInt(), 0);
        }
    }

    // A statement that fails in a later page: the rows so far stay, no page
    // follows, and the failure reaches the caller of the fetch.
    void failureInALaterPage()
    {
        auto s = std::make_unique<Scratch>(Backend::SQLite);
        Session session(QStringLiteral("LaterPage"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        Query q(QStringLiteral("Data_Base"), session);
        q.setText(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                                 "SELECT n, abs(-9223372036854775807 - (n = 15)) AS v FROM c"));
        q.setPageSize(10);
        q.open();
        QCOMPARE(q.recordCount(), 10);
        const QString message = run([&] { q.fetchMore(); });
        QVERIFY2(message.contains(QLatin1String("integer overflow")), qPrintable(message));
        QVERIFY(q.isActive());
        QVERIFY(!q.canFetchMore());
        QCOMPARE(q.recordCount(), 14);
    }

    // A statement running past the statement limit fails instead of waiting.
    void statementTimeout()
    {
        ZID_REQUIRE_BACKEND(Backend::PostgreSQL);
        const auto db = testdb::TestDatabase::createEmpty(Backend::PostgreSQL);
        const Timeouts before = timeouts();
        setTimeouts({5, 1});
        const QString error = run([&] {
            QSqlDatabase c = openConnection(db->url(), QStringLiteral("limited"));
            QSqlQuery q(c);
            if (!q.exec(QStringLiteral("select pg_sleep(3)")))
                throw DbError(q.lastError().databaseText());
        });
        setTimeouts(before);
        QSqlDatabase::removeDatabase(QStringLiteral("limited"));
        QVERIFY2(error.contains(QLatin1String("statement timeout")), qPrintable(error));
    }

    // The module's own sessions do not compile their statements: on a long history JIT cost more than it saved.
    void sessionsRunWithoutJit()
    {
        ZID_REQUIRE_BACKEND(Backend::PostgreSQL);
        const auto db = testdb::TestDatabase::createEmpty(Backend::PostgreSQL);
        {
            QSqlDatabase c = openConnection(db->url(), QStringLiteral("nojit"));
            QSqlQuery q(c);
            QVERIFY(q.exec(QStringLiteral("show jit")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("off"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("nojit"));
    }

    // Whatever the open hook throws passes unchanged, and the half-open connection is not left registered.
    void failingOpenHookLeavesNoConnection()
    {
        QTemporaryDir dir;
        QFile(dir.filePath(QStringLiteral("varko.db"))).open(QIODevice::WriteOnly);
        setOpenHook([](QSqlDatabase&, const ConnectionSpec&) { throw std::runtime_error("hook failed"); });
        const auto restore = qScopeGuard([] { setOpenHook({}); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 openConnection(QStringLiteral("sqlite:") + dir.path(), QStringLiteral("hooked")));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("hooked")));
    }

    void missingSqliteFolderCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent"));
        const QString error = run([&] { openConnection(QStringLiteral("sqlite:") + path, QStringLiteral("c1")); });
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
        QDir(dir.path()).mkdir(QStringLiteral("empty"));
        const QString error2 = run([&] {
            openConnection(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("empty")), QStringLiteral("c2"));
        });
        QVERIFY2(error2.contains(QLatin1String("empty")), qPrintable(error2));
        QVERIFY(QDir(dir.filePath(QStringLiteral("empty"))).isEmpty());
    }

    void namesIgnoreCase()
    {
        Session session(QStringLiteral("Names"));
        Database db(QStringLiteral("Data_Base"), session);
        QCOMPARE(session.findDatabase(QStringLiteral("data_base")), &db);
        QCOMPARE(session.findDatabase(QStringLiteral("DATA_BASE")), &db);
        QVERIFY(!run([&] { Database again(QStringLiteral("DATA_base"), session); }).isEmpty());
        QVERIFY(!run([&] {
                     Query q(QStringLiteral("other"), session);
                     q.setText(QStringLiteral("select 1"));
                     q.open();
                 }).isEmpty());
    }

    void paramsChangeOnlyWhileClosed_data() { backends(); }
    void paramsChangeOnlyWhileClosed()
    {
        ZID_FETCH_BACKEND(backend);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("Params"));
        Database host(QStringLiteral("Host"), session);
        host.setDriverName(s->url);
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        db.setParamsText(QStringLiteral("A=1\r\nB=2\r\nA=3\r\n"));
        QCOMPARE(db.params(), (QStringList{"A=1", "B=2", "A=3"}));
        QCOMPARE(db.param(QStringLiteral("A")), QStringLiteral("1"));
        QVERIFY(db.param(QStringLiteral("C")).isNull());

        const QString openError = QStringLiteral("Cannot perform this operation on an open database");
        db.open();
        QCOMPARE(run([&] { db.setParams({"X=1"}); }), openError);
        db.close();
        db.attach(host.handle());
        QCOMPARE(run([&] { db.setParams({"X=1"}); }), openError);
        db.attach(nullptr);
        QCOMPARE(run([&] { db.setParams({"X=1"}); }), QString());
        QCOMPARE(db.params(), QStringList{"X=1"});
    }

    void attachBorrowsTheConnection_data() { backends(); }
    void attachBorrowsTheConnection()
    {
        ZID_FETCH_BACKEND(backend);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("Default"));
        Database host(QStringLiteral("Host"), session);
        host.setDriverName(s->url);
        int hostConnects = 0;
        host.afterConnect = [&](Database&) { ++hostConnects; };
        Database module(QStringLiteral("Data_Base"), session);
        module.setDriverName(QStringLiteral("sqlite:/nonexistent"));  // never used while attached
        int moduleConnects = 0;
        module.afterConnect = [&](Database&) { ++moduleConnects; };

        const Handle* handle = host.handle();
        QCOMPARE(hostConnects, 1);
        QSqlDatabase hostConnection = host.connection();
        QVERIFY(hostConnection.transaction());
        QSqlQuery(hostConnection)
            .exec(QStringLiteral("insert into %1(id, name) values (1, 'uncommitted')").arg(s->table));

        module.attach(handle);
        QVERIFY(module.attached());
        Query q(QStringLiteral("data_base"), session);
        q.setText(QStringLiteral("select name from %1 where id = :id").arg(s->table));
        q.paramByName(QStringLiteral("id")).setInteger(1);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("uncommitted"));
        QCOMPARE(moduleConnects, 0);

        Query del(QStringLiteral("Data_Base"), session);
        del.setText(QStringLiteral("delete from %1").arg(s->table));
        del.execSql();
        QCOMPARE(del.rowsAffected(), 1);

        module.attach(nullptr);  // releases the borrow only
        module.attach(handle);
        module.close();
        QVERIFY(hostConnection.isOpen());
        QVERIFY(hostConnection.rollback());
        QSqlQuery check(hostConnection);
        QVERIFY(check.exec(QStringLiteral("select count(*) from %1").arg(s->table)));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toInt(), 0);  // the insert was in the host's transaction

        Session other(QStringLiteral("Other"));
        Database foreign(QStringLiteral("Foreign"), other);
        foreign.setDriverName(s->url);
        QCOMPARE(run([&] { module.attach(foreign.handle()); }),
                 QStringLiteral("Database handle owned by a different session"));
        QVERIFY(!module.attached());
    }

    void selfConnectRunsAfterConnect_data() { backends(); }
    void selfConnectRunsAfterConnect()
    {
        ZID_FETCH_BACKEND(backend);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("Self"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        QStringList seen;
        db.afterConnect = [&](Database& sender) {
            seen << sender.param(QStringLiteral("DEFAULT COMPANY"));
            Query q(QStringLiteral("Data_Base"), session);
            q.setText(QStringLiteral("insert into %1(id, name) values (7, 'after connect')").arg(s->table));
            q.execSql();
        };
        db.setParams({"DEFAULT COMPANY=7"});
        Query q(QStringLiteral("Data_Base"), session);
        q.setText(QStringLiteral("select count(*) as n from %1").arg(s->table));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 1);
        QCOMPARE(seen, QStringList{"7"});
        q.close();
        q.open();
        QCOMPARE(seen.size(), 1);  // connected once

        db.close();
        db.afterConnect = [&](Database&) {
            Query bad(QStringLiteral("Data_Base"), session);
            bad.setText(QStringLiteral("select * from no_such_table"));
            bad.open();
        };
        const QString error = run([&] {
            q.close();
            q.open();
        });
        QVERIFY2(error.contains(QLatin1String("no_such_table")), qPrintable(error));
        QVERIFY(!db.connected());
    }

    void namedParameters_data() { backends(); }
    void namedParameters()
    {
        ZID_FETCH_BACKEND(backend);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("P"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        Query ins(QStringLiteral("Data_Base"), session);
        ins.setSql({QStringLiteral("insert into %1(id, name, amount, day)").arg(s->table),
                    QStringLiteral("values (:id, :name, :amount, :day)")});
        QCOMPARE(ins.paramNames(), (QStringList{"id", "name", "amount", "day"}));
        const QDate day(2024, 2, 29);
        for (int id = 1; id <= 3; ++id) {
            ins.paramByName(QStringLiteral("id")).setInteger(id);
            ins.paramByName(QStringLiteral("name")).setString(id == 2 ? QString() : QStringLiteral("n:%1 'x'").arg(id));
            ins.paramByName(QStringLiteral("amount")).setFloat(id * 1.25);
            ins.paramByName(QStringLiteral("day")).setDate(day.addDays(id));
            if (id == 3)
                ins.paramByName(QStringLiteral("name")).clear();
            ins.execSql();
        }

        // One name used twice, a colon inside a literal, a comment with a colon.
        Query q(QStringLiteral("Data_Base"), session);
        q.setSql({QStringLiteral("select id, name, amount, day, ':notaparam' as lit /* :nor this */ -- nor 'this"),
                  QStringLiteral("from %1 where day between :d and :d2 or id = :id or :id = -1").arg(s->table),
                  QStringLiteral("order by id")});
        QCOMPARE(q.paramNames(), (QStringList{"d", "d2", "id"}));
        q.paramByName(QStringLiteral("d")).setDate(day.addDays(2));
        q.paramByName(QStringLiteral("D2")).setDate(day.addDays(3));
        q.paramByName(QStringLiteral("id")).setInteger(1);
        q.open();
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.fieldByName(QStringLiteral("id")).asInteger(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("n:1 'x'"));
        QCOMPARE(q.fieldByName(QStringLiteral("amount")).asFloat(), 1.25);
        QCOMPARE(q.fieldByName(QStringLiteral("day")).asDate(), day.addDays(1));
        QCOMPARE(q.fieldByName(QStringLiteral("lit")).asString(), QStringLiteral(":notaparam"));
        q.next();
        QVERIFY(q.fieldByName(QStringLiteral("name")).isNull());
        QCOMPARE(q.fieldByName(QStringLiteral("name")).asString(), QString(""));
        q.next();
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldByName(QStringLiteral("day")).displayText(), QStringLiteral("03/03/2024"));
        q.next();
        QVERIFY(q.eof());
        q.first();
        QCOMPARE(q.field(0).asInteger(), 1);

        // Changing the text closes the query; parameters of the same name keep their values.
        q.setText(QStringLiteral("select count(*) from %1 where id >= :id").arg(s->table));
        QVERIFY(!q.isActive());
        q.open();
        QCOMPARE(q.field(0).asInteger(), 3);

        QVERIFY(!run([&] { q.paramByName(QStringLiteral("nope")); }).isEmpty());
    }

    void driverMessagesPassUnchanged_data() { backends(); }
    void driverMessagesPassUnchanged()
    {
        ZID_FETCH_BACKEND(backend);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("E"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        Query q(QStringLiteral("Data_Base"), session);
        q.setText(QStringLiteral("select * from missing_table"));
        QString expected;
        {
            QSqlQuery raw(db.connection());
            QVERIFY(!raw.exec(QStringLiteral("select * from missing_table")));
            expected = raw.lastError().databaseText().trimmed();
        }
        QCOMPARE(run([&] { q.open(); }), expected);
    }

    // A field's type is the widest its values take (or what the statement
    // declares), never the first value's: a day without movement (0) ahead of
    // the days with cents must not make an amount column whole.
    void fieldTypeIsTheWidestValue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("lastText");
        QTest::newRow("whole, then cents")
            << "select 0 as v union all select 48606.03" << int(FieldType::Float) << "48606.03";
        QTest::newRow("null, whole, cents")
            << "select null as v union all select 1 union all select 2.5" << int(FieldType::Float) << "2.5";
        QTest::newRow("whole only") << "select 0 as v union all select 7" << int(FieldType::Integer) << "7";
        QTest::newRow("number, then text") << "select 1 as v union all select 'x'" << int(FieldType::String) << "x";
        QTest::newRow("date, then date-time") << "select '2026-11-01' as v union all select '2026-11-02 10:00:00'"
                                              << int(FieldType::DateTime) << "02/11/2026 10:00:00";
        QTest::newRow("date, then text") << "select '2026-11-01' as v union all select 'x'" << int(FieldType::String)
                                         << "x";
    }
    void fieldTypeIsTheWidestValue()
    {
        QFETCH(QString, sql);
        QFETCH(int, type);
        QFETCH(QString, lastText);
        auto s = std::make_unique<Scratch>(Backend::SQLite);
        Session session(QStringLiteral("W"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        // At once, and a row at a time: the type of the values read so far.
        for (const int page : {0, 1}) {
            Query q(QStringLiteral("Data_Base"), session);
            q.setText(sql);
            q.setPageSize(page);
            q.open();
            while (q.canFetchMore())
                q.fetchMore();
            QCOMPARE(int(q.field(0).dataType()), type);
            q.seek(q.recordCount() - 1);
            QLocale::setDefault(QLocale::c());
            QCOMPARE(q.field(0).displayText(), lastText);
        }
    }

    // Packed rows give back the variant the driver gave: its type, whether it
    // is null, and its value to the bit.
    void rowsGiveBackTheirVariants()
    {
        QDateTime local(QDate(2026, 3, 8), QTime(2, 30, 15, 123));
        const QList<QVariant> cells{
            QVariant(),
            QVariant(QMetaType::fromType<QString>()),
            QVariant(QMetaType::fromType<double>()),
            QVariant(QMetaType::fromType<QDateTime>()),
            QVariant(QString()),
            QVariant(QString("")),
            QVariant(QStringLiteral("Pecuarista: 7 - Jo\u00e3o \U0001F402")),
            QVariant(QString(100000, QLatin1Char('z'))),
            QVariant(true),
            QVariant(false),
            QVariant(int(-2147483647 - 1)),
            QVariant(uint(4294967295u)),
            QVariant(qlonglong(-9223372036854775807LL - 1)),
            QVariant(qlonglong(1)),
            QVariant(qulonglong(18446744073709551615ULL)),
            QVariant(-0.0),
            QVariant(1234.56),
            QVariant(-1234.56),
            QVariant(0.0),
            QVariant(0.1 + 0.2),
            QVariant(1e300),
            QVariant(std::numeric_limits<double>::quiet_NaN()),
            QVariant(QDate(1, 1, 1)),
            QVariant(QDate()),
            QVariant(QTime(23, 59, 59, 999)),
            QVariant(local),
            QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)),
            QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, -3 * 3600)),
            QVariant(QDateTime()),
            QVariant(QByteArray("\0blob", 5)),
            QVariant(float(1.5f)),
            QVariant(QStringList{"a", "b"}),
        };
        RowStore rows;
        // Many rows, so that they fill several chunks, and one wider than a chunk.
        for (int r = 0; r < 3000; ++r)
            rows.append(int(cells.size()), [&](int i) { return i == 1 ? QVariant(QString::number(r)) : cells[i]; });
        rows.append(20000, [](int i) { return QVariant(double(i)); });
        rows.append(int(cells.size()), [&](int i) { return cells[i]; });
        QCOMPARE(rows.size(), 3002);
        for (const int r : {0, 1234, 2999, 3001}) {
            for (int i = 0; i < int(cells.size()); ++i) {
                const QVariant want = r < 3000 && i == 1 ? QVariant(QString::number(r)) : cells[i];
                const QVariant got = rows.value(r, i);
                const QByteArray where = QByteArray::number(r) + "/" + QByteArray::number(i);
                QVERIFY2(got.metaType() == want.metaType(), where);
                QVERIFY2(got.isNull() == want.isNull(), where);
                if (want.typeId() == QMetaType::Double) {
                    QVERIFY2(std::memcmp(got.constData(), want.constData(), sizeof(double)) == 0, where);
                } else if (want.typeId() == QMetaType::QString) {
                    QCOMPARE(got.toString().isNull(), want.toString().isNull());
                    QCOMPARE(got.toString(), want.toString());
                } else if (want.typeId() == QMetaType::QDateTime) {
                    QCOMPARE(got.toDateTime(), want.toDateTime());
                    QCOMPARE(got.toDateTime().timeSpec(), want.toDateTime().timeSpec());
                    QCOMPARE(got.toDateTime().toString(Qt::ISODateWithMs),
                             want.toDateTime().toString(Qt::ISODateWithMs));
                } else {
                    QVERIFY2(got == want, where);
                }
            }
        }
        QCOMPARE(rows.value(3000, 19999), QVariant(19999.0));
        rows.clear();
        QCOMPARE(rows.size(), 0);
    }

    // The same split read off the text, for a server reached without libpq.
    void severalCommandsReadOffTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("several");
        QTest::newRow("one") << "select 1" << false;
        QTest::newRow("one, ended") << "select 1;  \n" << false;
        QTest::newRow("one, ended, comment") << "select 1; -- done\n/* and */" << false;
        QTest::newRow("two") << "select 1; delete from t" << true;
        QTest::newRow("closed sub-query")
            << "SELECT * FROM (\nselect 1 as a) x; delete from t; select * from (select 1 as a\n) Pesquisa" << true;
        QTest::newRow("literal") << "select ';delete from t' as a" << false;
        QTest::newRow("doubled quote") << "select 'it''s; ok' as a" << false;
        QTest::newRow("quoted name") << "select 1 as \"a;b\"" << false;
        QTest::newRow("dollar quote") << "select $x$; delete from t$x$ as a" << false;
        QTest::newRow("line comment") << "select 1 -- ; delete from t\n" << false;
        QTest::newRow("nested block comment") << "select 1 /* a /* ; */ ; */" << false;
        QTest::newRow("after a literal") << "select 'a'; select 'b'" << true;
        QTest::newRow("parameter, not a quote") << "select $1; delete from t" << true;
    }
    void severalCommandsReadOffTheText()
    {
        QFETCH(QString, text);
        QFETCH(bool, several);
        QCOMPARE(zdb::native::severalCommands(text), several);
    }

    // A query told to run one statement refuses a text of several commands
    // before any runs, with or without parameters; a single one runs.
    void singleStatement_data()
    {
        testdb::addBackendColumn();
        QTest::addColumn<QString>("text");  // %1: the table
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("error");  // empty: it runs
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
            testdb::newBackendRow(b, "two commands") << "select 1 as a; delete from %1" << false << "several commands";
            testdb::newBackendRow(b, "with a parameter")
                << "select :p as a from %1; delete from %1" << true << "several commands";
            testdb::newBackendRow(b, "after a closed sub-query")
                << "SELECT * FROM (\nselect 1 as a) x; delete from %1; select * from (select 1 as a\n) Pesquisa"
                << false << "several commands";
            testdb::newBackendRow(b, "a semicolon in a literal") << "select ';delete from %1' as a" << false << "";
            testdb::newBackendRow(b, "one, with a parameter")
                << "select count(*) from %1 where name = :p" << true << "";
        }
        testdb::newBackendRow(Backend::PostgreSQL, "a semicolon in a dollar quote")
            << "select $x$; delete from %1$x$ as a" << false << "";
        testdb::newBackendRow(Backend::PostgreSQL, "an error of its own") << "select * from nada" << false << "nada";
    }
    void singleStatement()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, text);
        QFETCH(bool, bound);
        QFETCH(QString, error);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("S"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        Query ins(QStringLiteral("Data_Base"), session);
        ins.setText(QStringLiteral("insert into %1(id, name) values (1, 'x')").arg(s->table));
        ins.execSql();

        Query q(QStringLiteral("Data_Base"), session);
        q.setSingleStatement(true);
        q.setText(text.arg(s->table));
        if (bound)
            q.paramByName(QStringLiteral("p")).setString(QStringLiteral("x"));
        const QString message = run([&] { q.open(); });
        QVERIFY2(error.isEmpty() ? message.isEmpty() : message.contains(error), qPrintable(message));

        Query count(QStringLiteral("Data_Base"), session);
        count.setText(QStringLiteral("select count(*) from %1").arg(s->table));
        count.open();
        QCOMPARE(count.field(0).asInteger(), 1);
    }

    // A column's name as the statement gives it, double quotes included
    // (QtSql's SQLite driver drops them).
    void columnNamesKeepTheirQuotes_data() { backends(); }
    void columnNamesKeepTheirQuotes()
    {
        ZID_FETCH_BACKEND(backend);
        auto s = std::make_unique<Scratch>(backend);
        Session session(QStringLiteral("N"));
        Database db(QStringLiteral("Data_Base"), session);
        db.setDriverName(s->url);
        Query q(QStringLiteral("Data_Base"), session);
        q.setText(QStringLiteral("select 1 as \"a\"\"b\", 2 as plain, 3 as \"Mixed\""));
        q.open();
        QCOMPARE(q.field(0).fieldName(), QStringLiteral("a\"b"));
        QCOMPARE(q.field(1).fieldName(), QStringLiteral("plain"));
        QCOMPARE(q.field(2).fieldName(), QStringLiteral("Mixed"));
    }

    void catalogPicksTheDialect()
    {
        Catalog& c = Catalog::instance();
        c.loadText(
            QStringLiteral("-- statement: T_One\nselect 1 from dual\n\n-- statement: T_Two\nselect\n  2 from dual\n"),
            Dialect::Oracle);
        c.loadText(QStringLiteral("-- statement: T_One\nselect 1\n"), Dialect::SQLite);
        QCOMPARE(c.text(QStringLiteral("T_One"), Dialect::Oracle), QStringLiteral("select 1 from dual"));
        QCOMPARE(c.text(QStringLiteral("T_One"), Dialect::SQLite), QStringLiteral("select 1"));
        QCOMPARE(c.text(QStringLiteral("T_One"), Dialect::PostgreSQL), QStringLiteral("select 1 from dual"));
        QCOMPARE(c.text(QStringLiteral("T_Two"), Dialect::Oracle), QStringLiteral("select\n  2 from dual"));
        QVERIFY(c.ids().indexOf(QStringLiteral("T_One")) < c.ids().indexOf(QStringLiteral("T_Two")));
    }

    // A folder's statements come in whole or not at all: a missing file is named, the folder is read again on
    // the next call, and only the dialects asked for are looked for.
    void loadStatementsNeedsEveryFile()
    {
        const QString missing = run([] { loadStatements(QStringLiteral(":/nowhere/sql")); });
        QVERIFY2(missing.contains(QLatin1String(":/nowhere/sql/oracle.sql")), qPrintable(missing));

        QTemporaryDir dir;
        const auto write = [&](const char* name, const char* text) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("oracle.sql", "-- statement: T_Folder\nselect 1 from dual\n");
        write("sqlite.sql", "-- statement: T_Folder\nselect 1\n");
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString error = run([&] { loadStatements(dir.path()); });
            QVERIFY2(error.contains(dir.filePath(QStringLiteral("postgresql.sql"))), qPrintable(error));
        }
        QCOMPARE(run([&] { loadStatements(dir.path(), {Dialect::Oracle, Dialect::SQLite}); }), QString());
        QCOMPARE(Catalog::instance().text(QStringLiteral("T_Folder"), Dialect::SQLite), QStringLiteral("select 1"));
        QCOMPARE(Catalog::instance().text(QStringLiteral("T_Folder"), Dialect::PostgreSQL),
                 QStringLiteral("select 1 from dual"));
    }
};

QTEST_GUILESS_MAIN(TestZdb)
#include "tst_zdb.moc"
