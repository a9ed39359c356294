#pragma once
// A small data engine over QtSql: named databases in sessions, attach by
// handle, queries with named parameters, and a statement catalog with one
// text per SQL dialect.

#include "Error.h"
#include "RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

class QSqlQuery;

namespace zdb {

class Database;
class Session;

// A database failure; what() and message() carry the driver's text unchanged.
class DbError : public zcore::Error {
public:
    explicit DbError(const QString& message, zcore::ErrorKind kind = zcore::ErrorKind::Database)
        : zcore::Error(kind, message)
    {}
};

enum class Dialect { Oracle, PostgreSQL, SQLite };

// A user's value echoed in a message, cut to a readable length.
QString elided(const QString& value, int maxLength = 80);

// Parsed connection string: "sqlite:DIR", "postgresql://USER[:PASSWORD]@HOST:PORT/DB"
// (HOST may be a socket folder; USER and PASSWORD percent-encoded where
// needed), "odbc:DSN". A password is better kept out of the string: the
// server's password file (~/.pgpass) or a setting serve without showing it.
struct ConnectionSpec {
    Dialect dialect = Dialect::SQLite;
    QString path;  // sqlite folder, odbc DSN
    QString user;
    QString password;  // never shown
    QString host;
    int port = 5432;
    QString database;
    // Throws DbError on a malformed text; the message never shows a password.
    static ConnectionSpec parse(const QString& url);
    QString driverName() const;  // QSQLITE, QPSQL, QODBC
    // The connection string without the password, for messages and records.
    QString displayUrl() const;
};

// Time limits of the connections the engine opens itself, in seconds; 0 is
// no limit. The connect limit covers reaching the server and logging in; the
// statement limit ends any one statement that runs longer (server databases:
// PostgreSQL; ODBC takes the connect limit only).
struct Timeouts {
    int connectSeconds = 30;
    int statementSeconds = 0;
};
void setTimeouts(const Timeouts& timeouts);
Timeouts timeouts();

// The handle a database hands out so that another database of the same
// process can borrow its connection. Plain data so it can cross a C boundary.
struct Handle {
    static constexpr quint32 kMagic = 0x5A444248;  // "ZDBH"
    quint32 magic = kMagic;
    char session[32] = {};
    char connection[96] = {};
};

// Hook run on every connection the engine opens itself (before the
// after-connect callback): a host uses it to install its SQLite functions
// and attach the schema files.
using OpenHook = std::function<void(QSqlDatabase&, const ConnectionSpec&)>;
void setOpenHook(OpenHook hook);

// Registers the standard SQLite layout: every "*.db" file of the folder
// attached under its base name. Throws when the folder does not exist.
void attachSqliteSchemas(QSqlDatabase& db, const QString& folder);

// Opens a Qt connection for a connection string under the given Qt connection
// name, runs the open hook. Throws DbError when the database is missing or the
// login fails. Creates nothing.
QSqlDatabase openConnection(const QString& url, const QString& connectionName, const QString& password = {},
                            const QString& user = {});

Dialect dialectOf(const QSqlDatabase& db);

class Session {
public:
    explicit Session(const QString& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();  // named "Default"

    QString name() const { return m_name; }
    Database* findDatabase(const QString& databaseName) const;  // case-insensitive, nullptr if none
    Database& database(const QString& databaseName) const;  // throws DbError if unknown

private:
    friend class Database;
    QString m_name;
    QVector<Database*> m_databases;
};

// A named database. Connects either by itself (first query, with its
// parameter list, then the after-connect callback) or by borrowing another
// database's connection through its handle.
class Database {
public:
    explicit Database(const QString& databaseName, Session& session = Session::defaultSession());
    ~Database();  // closes its own connection; a borrowed one is only released

    QString databaseName() const { return m_name; }
    Session& session() const { return m_session; }

    // Connection string used when connecting by itself ("sqlite:DIR", ...).
    QString driverName() const { return m_driverUrl; }
    void setDriverName(const QString& url) { m_driverUrl = url; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }

    // Parameter list, lines NAME=value in order.
    QStringList params() const { return m_params; }
    // Fails with "Cannot perform this operation on an open database" while
    // connected or attached.
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text);  // splits at CR LF / LF
    // Value of the first line whose name (text before the first '=') matches;
    // null QString when absent.
    QString param(const QString& name) const;

    std::function<void(Database& sender)> afterConnect;

    bool connected() const { return m_open; }
    bool attached() const { return m_borrowed; }
    void open();  // connects by itself (no-op when connected)
    void close();  // own connection closed; borrowed one released

    // Attach to another database's handle; nullptr detaches (releasing the
    // borrow only). Refuses a handle of another session with
    // "Database handle owned by a different session".
    void attach(const Handle* handle);
    // The handle of this database's open connection (opens it if needed).
    const Handle* handle();

    // The Qt connection (opening it if needed).
    QSqlDatabase connection();
    Dialect dialect();

private:
    QString m_name;
    Session& m_session;
    QString m_driverUrl;
    bool m_loginPrompt = false;
    QStringList m_params;
    bool m_open = false;
    bool m_borrowed = false;
    QString m_connectionName;  // Qt connection in use
    Handle m_handle;
};

enum class FieldType { Unknown, String, Integer, Float, Date, DateTime, Blob, Memo };

class Field {
public:
    QString fieldName() const { return m_name; }
    QString displayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    FieldType dataType() const { return m_type; }
    QVariant value() const;
    bool isNull() const;
    QString asString() const;  // "" for NULL
    double asFloat() const;  // 0 for NULL
    qint64 asInteger() const;  // 0 for NULL
    QDateTime asDateTime() const;
    QDate asDate() const;
    QByteArray asBytes() const;
    QString displayText() const;  // dates dd/mm/yyyy, numbers as the driver gives them

private:
    friend class Query;
    class Query* m_query = nullptr;
    int m_index = 0;
    QString m_name;
    QString m_displayName;
    FieldType m_type = FieldType::Unknown;
};

class Param {
public:
    QString name;
    FieldType type = FieldType::Unknown;
    QVariant value;
    void setFloat(double v)
    {
        type = FieldType::Float;
        value = v;
    }
    void setInteger(qint64 v)
    {
        type = FieldType::Integer;
        value = v;
    }
    void setString(const QString& v)
    {
        type = FieldType::String;
        value = v;
    }
    void setDate(const QDate& v)
    {
        type = FieldType::Date;
        value = v;
    }
    void setDateTime(const QDateTime& v)
    {
        type = FieldType::DateTime;
        value = v;
    }
    void clear() { value = QVariant(); }
};

// A statement on a named database. Rows are fetched on open and kept, so
// first/next can walk them again.
class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"),
                   Session& session = Session::defaultSession());
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QStringList sql() const { return m_sql; }
    void setSql(const QStringList& lines);  // closes the query
    void setText(const QString& text);  // one text, split at line breaks
    QString text() const { return m_sql.join(QLatin1Char('\n')); }
    // Takes the statement's text for the database's dialect from the catalog.
    void setStatement(const QString& statementId);

    QStringList paramNames() const;  // in order of first occurrence
    Param& paramByName(const QString& name);  // throws if the text has no such parameter

    void open();  // runs the statement and fetches the rows
    void close();
    // For a text written by someone else: refused before anything runs when
    // it holds more than one command (see native.h).
    void setSingleStatement(bool on) { m_singleStatement = on; }
    void execSql();  // runs a statement that returns no rows
    bool isActive() const { return m_active; }
    int rowsAffected() const { return m_rowsAffected; }

    // Rows arrive in pages of this many (0, the default: every row at open).
    // A paged query keeps its statement open (on PostgreSQL a cursor, which
    // holds the result on the server) until its last row has arrived or it is
    // closed, so that a grid over a million rows reads only what it shows.
    // Takes effect at the next opening.
    void setPageSize(int rows) { m_pageSize = rows < 0 ? 0 : rows; }
    int pageSize() const { return m_pageSize; }
    bool canFetchMore() const;
    // Reads the next page; returns the number of rows added. On failure the
    // rows read so far stay, no further page comes, and DbError is thrown.
    int fetchMore();

    int recordCount() const { return int(m_rows.size()); }  // rows arrived so far
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index);
    Field& fieldByName(const QString& name);  // case-insensitive; throws if unknown
    Field* findField(const QString& name);
    void first();
    void next();
    void seek(int row);  // makes a row current in one step (past the last: eof)
    bool eof() const;

    Database& database() const;

private:
    friend class Field;
    struct Pending;
    QString prepareText(QVector<QString>& order) const;
    void run(bool wantRows);
    void declareCursor(QSqlDatabase& db, const QString& text, const QVector<QString>& order);
    void readFields(const QSqlQuery& q, Dialect dialect);
    // Appends up to limit rows (all when limit is 0); false when the result ended.
    bool readRows(QSqlQuery& q, int limit, Dialect dialect);
    bool readPage();  // the next page of a paged query; false when it was the last
    void releasePending();

    QString m_databaseName;
    Session& m_session;
    QStringList m_sql;
    QVector<Param> m_params;
    bool m_active = false;
    bool m_singleStatement = false;
    int m_rowsAffected = 0;
    QVector<Field> m_fields;
    struct ValueType {
        FieldType type;  // SQLite: the widest type of the values so far
        bool declared;  // a blob or date type the driver declared, kept as it is
    };
    QVector<ValueType> m_valueTypes;
    RowStore m_rows;
    int m_row = 0;
    int m_pageSize = 0;
    std::unique_ptr<Pending> m_pending;
};

// Every statement the module runs: the Oracle text as a production host runs
// it, and PostgreSQL and SQLite variants where that text is not portable.
class Catalog {
public:
    static Catalog& instance();
    void add(const QString& id, const QString& oracle, const QString& postgresql = {}, const QString& sqlite = {});
    bool contains(const QString& id) const;
    QString text(const QString& id, Dialect dialect) const;  // falls back to the Oracle text
    QStringList ids() const;
    // Loads a file of statements for one dialect: each statement starts with a
    // line "-- statement: ID" and runs to the next such line; trailing blank
    // lines are dropped.
    void loadText(const QString& text, Dialect dialect);
    void loadFile(const QString& path, Dialect dialect);  // throws DbError (kind IO) naming it when unreadable

private:
    struct Entry {
        QString oracle, postgresql, sqlite;
    };
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};

// The one way a folder's statements reach the catalog: the file of each dialect given, named "oracle.sql",
// "postgresql.sql" and "sqlite.sql", read from `folder` (a resource folder such as ":/reports/sql"). Each file
// must be there; one that is missing or unreadable throws DbError naming it. A folder is read once, and counts
// as read only when all its files were.
void loadStatements(const QString& folder,
                    std::initializer_list<Dialect> dialects = {Dialect::Oracle, Dialect::PostgreSQL, Dialect::SQLite});

}  // namespace zdb
