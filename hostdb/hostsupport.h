#pragma once
// Helpers of the reference host around hostdb.h: the host's settings, its
// open hook, and raw access to SQLite connections.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

struct sqlite3;

namespace hostdb {

// The VARKO_USER role password: setting ZID050_ROLE_PASSWORD (environment).
// Empty when unset; createSchema then stores no password and the role cannot
// be enabled.
QString rolePasswordSetting();

// The reference host stands for a Brazilian workstation wherever it runs (a
// window on a display, a demo, a headless render): its regional settings,
// which give the amounts their separators, are pt-BR whatever the system's.
void useWorkstationLocale();

// The host's settings file: the one named by ZID050_SETTINGS, else
// zid050.ini beside the program.
QString settingsFilePath();

// Sets the data engine's time limits from the settings file, group
// [Database]: ConnectTimeoutSeconds (default 30) and StatementTimeoutSeconds
// (default 0, no limit). Throws zdb::DbError on a value that is not a whole
// number of seconds.
void applyConnectionSettings();

// Makes every connection the data engine opens a host connection: the host
// functions are installed on SQLite connections.
void installOpenHook();

// What the suite's host does on its connection after logging in: sets the
// session's language parameters (VARKO.SET_NLS_PARAMETERS) and, when company
// is above 0, the current company (PKG_VARKO.SET_EMPRESA).
void startHostSession(QSqlDatabase& db, int company = 0);

// The sqlite3 handle behind a QSQLITE connection; throws zdb::DbError otherwise.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Runs a text of several statements (a schema script); throws zdb::DbError
// with the driver's message.
void execScript(QSqlDatabase& db, const QString& text);

// Runs one statement with positional values ("?"); throws zdb::DbError with
// the driver's message.
void execWith(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Runs body in one transaction (all or nothing). Nested calls join the
// outermost transaction.
void inTransaction(QSqlDatabase& db, const std::function<void()>& body);

// The six host schemas, each a file "<name>.db" of a SQLite host database.
const QStringList& schemaNames();

// Creates the empty file of each schema in folder (an empty file is an empty
// SQLite database), for createSchema to fill. Throws zdb::DbError.
void createSqliteFiles(const QString& folder);

// A Qt connection (zdb::openConnection) that is closed and unregistered when
// the scope ends.
class ScopedConnection {
public:
    ScopedConnection(const QString& url, const QString& name);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

}  // namespace hostdb
