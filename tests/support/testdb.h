#pragma once
// Fresh reference host databases for tests, on SQLite (a temporary folder) and
// PostgreSQL (a new database on the server named by ZID_TEST_PG).

#include "hostdb.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QTestData;

namespace testdb {

enum class Backend { SQLite, PostgreSQL };

class TestDatabase {
public:
    // Empty string when the backend can be used; otherwise why not.
    static QString unavailable(Backend backend);
    // Schema only, or schema plus demo data. Throws zdb::DbError on failure.
    static std::unique_ptr<TestDatabase> create(Backend backend, bool withDemo = false,
                                                hostdb::DemoSize size = hostdb::DemoSize::Small, quint32 seed = 1);
    // A database without the host schema: an empty folder (SQLite) or an
    // empty database (PostgreSQL), e.g. for zid050 demo-db.
    static std::unique_ptr<TestDatabase> createEmpty(Backend backend);
    ~TestDatabase();  // closes its connections and drops the database

    Backend backend() const { return m_backend; }
    QString url() const { return m_url; }  // connection string for zdb / zid050 --db
    // A host connection (functions installed, schemas attached) under a Qt
    // connection name, with the session's language parameters set as the
    // suite's host does after logging in (VARKO.SET_NLS_PARAMETERS).
    QSqlDatabase open(const QString& connectionName);

    // The VARKO_USER role password the test databases store (the setting
    // ZID050_ROLE_PASSWORD; a test value when the environment has none).
    static QString rolePassword();
    // Shifts the server clock (sysdate) by the given seconds, for every
    // connection of this database.
    void setClockOffset(qint64 seconds);
    // Shifts it for one connection only (a host connection of any test database).
    static void setClockOffset(QSqlDatabase& connection, qint64 seconds);

private:
    TestDatabase() = default;
    Backend m_backend = Backend::SQLite;
    QString m_url;
    QString m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_connections;
};

// A program run to its end (two minutes at most): its exit code, -1 when it
// crashed or did not finish, and what it wrote. With outFile, standard output
// goes to that file (e.g. /dev/full) instead.
struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};
ProgramRun runProgram(const QString& program, const QStringList& args, const QString& outFile = {});

// For QTest data tables: adds a "backend" column and one row per backend.
void addBackendColumn();
void addBackendRows(const char* tag = "");
// A row "sqlite/TAG" or "postgresql/TAG" with its backend already given.
QTestData& newBackendRow(Backend backend, const QString& tag);

}  // namespace testdb

Q_DECLARE_METATYPE(testdb::Backend)

// In a test function: fails when the backend cannot be used. ./run test installs and starts both, so a
// missing server is a fault of the run, never a skip.
#define ZID_REQUIRE_BACKEND(backend)                                                                                   \
    do {                                                                                                               \
        const QString why_ = testdb::TestDatabase::unavailable(backend);                                               \
        if (!why_.isEmpty())                                                                                           \
            QFAIL(qPrintable(why_));                                                                                   \
    } while (0)

// The same with a "backend" column.
#define ZID_FETCH_BACKEND(var)                                                                                         \
    QFETCH(testdb::Backend, var);                                                                                      \
    ZID_REQUIRE_BACKEND(var)
