/*
 * Creates throwaway host databases for tests and removes them afterwards. SQLite lives in a
 * temporary folder. PostgreSQL gets a newly named database, created through an admin connection to
 * the server URL in ZID_TEST_PG. Each setup step runs on a short-lived connection of its own.
 * Connections that tests open are recorded so the destructor can close them before it drops the
 * database. Further helpers run external programs and build QTest rows per backend.
 */
#include "testdb.h"

#include "hostsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>

namespace testdb {

namespace {

QString serverUrl()
{
    return qEnvironmentVariable("ZID_TEST_PG");
}

// The server's URL with another database name.
QString withDatabase(const QString& url, const QString& database)
{
    return url.left(url.lastIndexOf(u'/') + 1) + database;
}

// Runs body on a connection of its own that is gone afterwards.
template <typename Body>
void withConnection(const QString& url, const QString& name, Body body)
{
    // Each connection gets its own Qt name, so nested or repeated calls do not collide.
    hostdb::ScopedConnection connection(url, name);
    body(connection.db());
}

QString uniqueName()
{
    static std::atomic<int> counter{0};
    // Process id, a per-process counter and 24 random bits as six zero-padded hex digits, e.g. pid
    // 4242, first call, 0xab gives "zid_test_4242_1_0000ab". It has only lowercase letters, digits
    // and underscores, as the unquoted CREATE and DROP statements need.
    return QStringLiteral("zid_test_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

}  // namespace

QString TestDatabase::unavailable(Backend backend)
{
    if (backend == Backend::SQLite)
        return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))
            ? QString()
            : QStringLiteral("Qt's SQLite driver is missing");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver (QPSQL) is missing");
    if (serverUrl().isEmpty())
        return QStringLiteral("ZID_TEST_PG is not set (./run test starts a PostgreSQL server)");
    return {};
}

QString TestDatabase::rolePassword()
{
    // A value already in the setting is kept; only an empty setting gets the test value through
    // the environment.
    if (hostdb::rolePasswordSetting().isEmpty())
        qputenv("ZID050_ROLE_PASSWORD", "TEUIEJVV3OKIRFMGL4TGG1RUVST98");
    return hostdb::rolePasswordSetting();
}

std::unique_ptr<TestDatabase> TestDatabase::createEmpty(Backend backend)
{
    const QString why = unavailable(backend);
    if (!why.isEmpty())
        throw zdb::DbError(why);
    // Called first so the setting is filled before any schema is written.
    rolePassword();  // the schema stores it
    hostdb::installOpenHook();
    std::unique_ptr<TestDatabase> t(new TestDatabase);
    t->m_backend = backend;
    if (backend == Backend::SQLite) {
        t->m_dir = std::make_unique<QTemporaryDir>();
        if (!t->m_dir->isValid())
            throw zdb::DbError(QStringLiteral("Cannot create a temporary folder"));
        t->m_url = QStringLiteral("sqlite:") + t->m_dir->path();
    } else {
        const QString name = uniqueName();
        withConnection(serverUrl(), name + QStringLiteral("_admin"),
                       [&](QSqlDatabase& db) { hostdb::execScript(db, QStringLiteral("CREATE DATABASE ") + name); });
        // Set only after CREATE DATABASE succeeded, so a failed creation never leads the
        // destructor to drop a database this object did not create.
        t->m_pgName = name;  // dropped by the destructor from now on
        t->m_url = withDatabase(serverUrl(), name);
    }
    return t;
}

std::unique_ptr<TestDatabase> TestDatabase::create(Backend backend, bool withDemo, hostdb::DemoSize size, quint32 seed)
{
    std::unique_ptr<TestDatabase> t = createEmpty(backend);
    if (backend == Backend::SQLite)
        hostdb::createSqliteFiles(t->m_dir->path());
    withConnection(t->m_url, uniqueName() + QStringLiteral("_setup"), [&](QSqlDatabase& db) {
        hostdb::createSchema(db);
        if (withDemo)
            hostdb::generateDemo(db, size, seed);
    });
    return t;
}

TestDatabase::~TestDatabase()
{
    // Connections are closed and removed before the drop, so the database has no sessions of this
    // process left open.
    for (const QString& name : std::as_const(m_connections)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    if (m_pgName.isEmpty())
        return;
    // Errors are caught and only logged, so the destructor never throws.
    try {
        withConnection(serverUrl(), m_pgName + QStringLiteral("_drop"), [&](QSqlDatabase& db) {
            // FORCE ends other sessions still attached.
            hostdb::execScript(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        });
    } catch (const zdb::DbError& e) {
        qWarning("could not drop test database %s: %s", qPrintable(m_pgName), qPrintable(e.message()));
    }
}

QSqlDatabase TestDatabase::open(const QString& connectionName)
{
    QSqlDatabase db = zdb::openConnection(m_url, connectionName);
    // Recorded so the destructor closes and removes this connection.
    m_connections << connectionName;
    hostdb::startHostSession(db);
    return db;
}

void TestDatabase::setClockOffset(qint64 seconds)
{
    withConnection(m_url, uniqueName() + QStringLiteral("_clock"), [&](QSqlDatabase& db) {
        hostdb::execScript(
            db,
            QStringLiteral("UPDATE varko.host_setting SET value = '%1' WHERE name = 'CLOCK_OFFSET_SECONDS'")
                .arg(seconds));
    });
}

void TestDatabase::setClockOffset(QSqlDatabase& connection, qint64 seconds)
{
    // PostgreSQL needs the function qualified with the varko schema; the other dialect calls it
    // unqualified.
    hostdb::execWith(connection,
                     zdb::dialectOf(connection) == zdb::Dialect::PostgreSQL
                         ? QStringLiteral("SELECT varko.set_clock_offset(?)")
                         : QStringLiteral("SELECT set_clock_offset(?)"),
                     {seconds});
}

ProgramRun runProgram(const QString& program, const QStringList& args, const QString& outFile)
{
    QProcess p;
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    p.start(program, args);
    // Waits at most 120 seconds; a crash reports exit code -1.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void addBackendColumn()
{
    QTest::addColumn<Backend>("backend");
}

void addBackendRows(const char* tag)
{
    // A null or empty tag gives plain "sqlite" and "postgresql"; "db" gives "db/sqlite" and
    // "db/postgresql".
    const QString prefix = tag && *tag ? QString::fromUtf8(tag) + u'/' : QString();
    QTest::newRow(qPrintable(prefix + QStringLiteral("sqlite"))) << Backend::SQLite;
    QTest::newRow(qPrintable(prefix + QStringLiteral("postgresql"))) << Backend::PostgreSQL;
}

QTestData& newBackendRow(Backend backend, const QString& tag)
{
    const QString prefix = backend == Backend::SQLite ? QStringLiteral("sqlite/") : QStringLiteral("postgresql/");
    return QTest::newRow(qPrintable(prefix + tag)) << backend;
}

}  // namespace testdb
