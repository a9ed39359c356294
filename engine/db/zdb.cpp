/*
 * Parses connection strings and opens QtSql connections: SQLite as an in-memory database with each
 * *.db file of a folder attached as a schema, PostgreSQL through QPSQL, and ODBC. A Session
 * registers named Database objects; each one opens its own connection under a unique name, or
 * borrows another's through a Handle. A Query turns ":name" placeholders into positional "?",
 * binds its typed Param values, runs the text on its Database's connection and buffers the rows,
 * which Field objects then read and convert at the current row. A paged Query keeps a Pending
 * statement or held PostgreSQL cursor between pages, and a Catalog holds statement texts per
 * dialect, loaded from "-- statement:" blocks.
 */
#include "zdb.h"

#include "native.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zdb {

namespace {

// Thrown when the connection parameters change while the database is open or borrowing a
// connection.
const char kOpenDatabase[] = "Cannot perform this operation on an open database";
// Thrown by Database::attach when the handle's session name differs from this database's session.
const char kForeignHandle[] = "Database handle owned by a different session";

// A function-local static, so the hook exists on first use; setOpenHook replaces it and
// openConnection calls it after each successful open.
OpenHook& openHook()
{
    static OpenHook hook;
    return hook;
}

// Read by openConnection at each open, so new limits apply only to connections opened afterwards.
Timeouts& timeoutSetting()
{
    static Timeouts value;
    return value;
}

// A connection string as messages may show it: any password hidden, cut short.
// Whatever the text looks like, anything between the user's ":" and the last
// "@" is taken for a password, so that a misspelt scheme shows none either.
QString shownUrl(const QString& url)
{
    static const QRegularExpression scheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*:/{0,3}"));
    QString text = url;
    const qsizetype at = text.lastIndexOf(u'@');
    if (at > 0) {
        // The user's colon follows the scheme; when what looked like a scheme
        // has no slashes and no colon follows it ("u:pw@host"), it was the user.
        const auto m = scheme.match(text);
        // The user's colon is searched for only after the scheme, so the scheme's own colon is
        // never taken for it.
        qsizetype colon = m.hasMatch() && m.capturedEnd() < at ? text.indexOf(u':', m.capturedEnd()) : -1;
        // For "u:pw@host" the "scheme" is "u:" with no slash and no colon follows it, so the
        // search falls back to the text's first colon and "pw" is still hidden.
        if ((colon < 0 || colon > at) && !m.captured().contains(u'/'))
            colon = text.indexOf(u':');
        // Everything between that colon and the last "@" is replaced, so a password that itself
        // holds "@" or ":" stays hidden too.
        if (colon >= 0 && colon < at)
            text.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    }
    return elided(text);
}

// The driver text of a refused multi-statement SQLite text is replaced, since SQLite's own text
// for it reports no error.
QString driverText(const QSqlError& error)
{
    if (native::isSqliteSeveralCommands(error))
        return QString::fromLatin1(native::kSeveralCommands);
    // The driver's own words when there are any; Qt's summary otherwise.
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

// Copies at most size - 1 UTF-8 bytes and always writes the terminating zero, so dest must hold
// size bytes.
void copyName(char* dest, size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8().left(int(size) - 1);
    std::memcpy(dest, bytes.constData(), size_t(bytes.size()));
    dest[bytes.size()] = '\0';
}

// The characters of a placeholder name after its ":"; "$" and "#" count, so ":a$b" is one name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Qt's SQL layer takes any ":name" outside quotes for a placeholder and knows
// nothing of comments, so a colon or a quote inside a comment would be misread:
// such a comment is left out of the text sent.
void appendComment(QString& out, QStringView comment)
{
    if (comment.contains(u':') || comment.contains(u'\'') || comment.contains(u'"'))
        out += u' ';
    else
        out += comment;
}

// Splits a statement into the text the driver runs (every ":name" replaced by
// "?") and the parameter names in order of occurrence. String literals, quoted
// identifiers, comments and "::" casts are left alone.
QString toPositional(const QString& sql, QVector<QString>* order)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        // A quote doubled inside a literal or quoted name is its escape, not its end: 'it''s' is
        // copied as one piece.
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote runs to the end of the text, which is then copied whole.
            j = std::min(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line comment ends before the newline, so the newline itself is copied on the
            // next pass.
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0)
                j = n;
            appendComment(out, QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // An unclosed block comment runs to the end of the text.
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            appendComment(out, QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            out += QLatin1String("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // The order is optional; with null only the rewritten text is wanted.
            if (order)
                order->push_back(sql.mid(i + 1, j - i - 1));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Converts a value to what the driver should receive for the parameter's declared type; an invalid
// or null value becomes an invalid QVariant, which binds as NULL.
QVariant bindValue(const Param& p, Dialect dialect)
{
    const QVariant& v = p.value;
    if (!v.isValid() || v.isNull())
        return {};
    switch (p.type) {
    case FieldType::Float: return v.toDouble();
    case FieldType::Integer: return v.toLongLong();
    case FieldType::String: return v.toString();
    case FieldType::Date:
        // SQLite keeps dates as ISO text; the others take a typed value.
        return dialect == Dialect::SQLite ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant(v.toDate());
    case FieldType::DateTime:
        // SQLite gets date-times as text with a space between date and time and no milliseconds, a
        // form isoDateKind recognises when reading back.
        return dialect == Dialect::SQLite ? QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                          : QVariant(v.toDateTime());
    // Unknown and Blob types pass the value through unchanged.
    default: return v;
    }
}

// Maps a QMetaType id to a FieldType; Bool counts as Integer, and any type not listed, time of day
// included, is Unknown.
FieldType typeOf(int metaType)
{
    switch (metaType) {
    case QMetaType::QString: return FieldType::String;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

// Already typed values are used as they are; text is tried against each format in turn and the
// first valid parse wins, with ISO text with milliseconds as the last resort.
QDateTime parseDateTime(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    // An invalid QDateTime when no format fits.
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// Process-wide and never reset, so each connection name built by Database::open is unique even
// across sessions and reopenings.
std::atomic<int> g_connectionCounter{0};

// "YYYY-MM-DD" is a date, "YYYY-MM-DD HH:MM:SS[.fff]" a date-time, anything else text.
FieldType isoDateKind(const QString& s)
{
    // Reads indexes without bounds checks; the size tests before each call keep them in range.
    auto digits = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            if (!s[i].isDigit())
                return false;
        return true;
    };
    if (s.size() < 10 || !digits(0, 4) || s[4] != u'-' || !digits(5, 2) || s[7] != u'-' || !digits(8, 2))
        return FieldType::String;
    if (s.size() == 10)
        return FieldType::Date;
    if (s.size() >= 19 && (s[10] == u' ' || s[10] == u'T') && digits(11, 2) && s[13] == u':' && digits(14, 2) &&
        s[16] == u':' && digits(17, 2))
        return FieldType::DateTime;
    return FieldType::String;
}

// The type that holds values of both: whole numbers widen to numbers with a
// fraction, dates to date-times; anything else mixed is text.
FieldType widerType(FieldType a, FieldType b)
{
    if (a == FieldType::Unknown || a == b)
        return b;
    if (b == FieldType::Unknown)
        return a;
    const auto pair = [&](FieldType x, FieldType y) { return (a == x && b == y) || (a == y && b == x); };
    if (pair(FieldType::Integer, FieldType::Float))
        return FieldType::Float;
    if (pair(FieldType::Date, FieldType::DateTime))
        return FieldType::DateTime;
    return FieldType::String;
}

}  // namespace

// ---------------------------------------------------------------- connections

QString elided(const QString& value, int maxLength)
{
    // Keeps maxLength - 3 characters and adds the total length: with maxLength 10, a 25-character
    // value becomes its first 7 characters plus "... (25 characters)".
    if (value.size() <= maxLength)
        return value;
    return value.left(maxLength - 3) + QStringLiteral("... (%1 characters)").arg(value.size());
}

// The prefixes are matched case-sensitively; "sqlite:" carries the folder of database files,
// "odbc:" the DSN, which is given the Oracle dialect.
ConnectionSpec ConnectionSpec::parse(const QString& url)
{
    ConnectionSpec spec;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        spec.dialect = Dialect::SQLite;
        spec.path = url.mid(7);
        if (spec.path.isEmpty())
            throw DbError(QStringLiteral("Missing folder in connection string: %1").arg(url));
        return spec;
    }
    if (url.startsWith(QLatin1String("odbc:"))) {
        spec.dialect = Dialect::Oracle;
        spec.path = url.mid(5);
        if (spec.path.isEmpty())
            throw DbError(QStringLiteral("Missing DSN in connection string: %1").arg(url));
        return spec;
    }
    // The user part runs to the last "@", so that a socket folder may follow.
    static const QRegularExpression pg(QStringLiteral("^postgres(?:ql)?://(?:(.*)@)?([^@]*?)(?::(\\d+))?/([^/]+)$"));
    const auto m = pg.match(url);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("Unrecognised connection string: %1").arg(shownUrl(url)));
    spec.dialect = Dialect::PostgreSQL;
    const QString userInfo = m.captured(1);
    // Only the first colon splits, so the password may itself hold ":".
    const qsizetype colon = userInfo.indexOf(u':');
    // Decoding happens after the split, so a "%3A" in the user name stays in the user name.
    auto decoded = [](const QString& s) { return QUrl::fromPercentEncoding(s.toUtf8()); };
    spec.user = decoded(colon < 0 ? userInfo : userInfo.left(colon));
    if (colon >= 0)
        spec.password = decoded(userInfo.mid(colon + 1));
    spec.host = m.captured(2);
    if (!m.captured(3).isEmpty()) {
        bool ok = false;
        spec.port = m.captured(3).toInt(&ok);
        // Rejects a port outside 1..65535 or too long for an int; without a port, spec.port keeps
        // its default.
        if (!ok || spec.port < 1 || spec.port > 65535)
            throw DbError(QStringLiteral("Invalid port in connection string: %1").arg(shownUrl(url)));
    }
    spec.database = m.captured(4);
    return spec;
}

QString ConnectionSpec::driverName() const
{
    switch (dialect) {
    case Dialect::SQLite: return QStringLiteral("QSQLITE");
    case Dialect::PostgreSQL: return QStringLiteral("QPSQL");
    case Dialect::Oracle: return QStringLiteral("QODBC");
    }
    return {};
}

// The password is never shown; the user name is percent-encoded again, and the port is always
// written.
QString ConnectionSpec::displayUrl() const
{
    switch (dialect) {
    case Dialect::SQLite: return QStringLiteral("sqlite:") + path;
    case Dialect::Oracle: return QStringLiteral("odbc:") + path;
    case Dialect::PostgreSQL: break;
    }
    // Plain concatenation: the percent-encoded user holds "%2A" and the like,
    // which QString::arg would take for its own markers.
    const QString userPart = user.isEmpty() ? QString() : QString::fromUtf8(QUrl::toPercentEncoding(user)) + u'@';
    return QStringLiteral("postgresql://") + userPart + host + u':' + QString::number(port) + u'/' + database;
}

void setTimeouts(const Timeouts& timeouts)
{
    timeoutSetting() = timeouts;
}

Timeouts timeouts()
{
    return timeoutSetting();
}

void setOpenHook(OpenHook hook)
{
    openHook() = std::move(hook);
}

// Attaches each *.db file, in name order, under its lowercased base name; the file's path goes as
// a bound value.
void attachSqliteSchemas(QSqlDatabase& db, const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw DbError(
            QStringLiteral("Database folder does not exist: %1").arg(elided(QDir::toNativeSeparators(folder))));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw DbError(
            QStringLiteral("No host database files (*.db) in %1").arg(elided(QDir::toNativeSeparators(folder))));
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QFileInfo& f : files) {
        const QString schema = f.completeBaseName().toLower();
        // The schema name is spliced into the statement unquoted, so only plain identifiers pass:
        // "a.b.db" gives "a.b" and is skipped.
        if (!ident.match(schema).hasMatch())
            continue;  // not a schema file
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        q.addBindValue(f.absoluteFilePath());
        if (!q.exec())
            throw DbError(driverText(q.lastError()));
    }
}

// An explicit user or password argument wins over the one in the URL; for ODBC only the explicit
// user is set.
QSqlDatabase openConnection(const QString& url, const QString& connectionName, const QString& password,
                            const QString& user)
{
    const ConnectionSpec spec = ConnectionSpec::parse(url);
    // Checked before addDatabase, so this failure leaves no registered connection behind.
    if (spec.dialect == Dialect::SQLite && !QFileInfo(spec.path).isDir())
        throw DbError(
            QStringLiteral("Database folder does not exist: %1").arg(elided(QDir::toNativeSeparators(spec.path))));
    QSqlDatabase db = QSqlDatabase::addDatabase(spec.driverName(), connectionName);
    switch (spec.dialect) {
    // The main SQLite database lives in memory; the folder's files come in as attached schemas
    // once it is open.
    case Dialect::SQLite: db.setDatabaseName(QStringLiteral(":memory:")); break;
    case Dialect::PostgreSQL:
        db.setHostName(spec.host);
        db.setPort(spec.port);
        db.setDatabaseName(spec.database);
        db.setUserName(user.isEmpty() ? spec.user : user);
        break;
    case Dialect::Oracle:
        db.setDatabaseName(spec.path);
        if (!user.isEmpty())
            db.setUserName(user);
        break;
    }
    if (!password.isEmpty())
        db.setPassword(password);
    else if (!spec.password.isEmpty())
        db.setPassword(spec.password);
    // A limit of zero or less adds no option; PostgreSQL gets libpq's connect_timeout and a server
    // statement_timeout, ODBC a login timeout.
    const Timeouts limits = timeoutSetting();
    QStringList options;
    if (spec.dialect == Dialect::PostgreSQL) {
        if (limits.connectSeconds > 0)
            options << QStringLiteral("connect_timeout=%1").arg(limits.connectSeconds);
        if (limits.statementSeconds > 0)
            options << QStringLiteral("options='-c statement_timeout=%1s'").arg(limits.statementSeconds);
    } else if (spec.dialect == Dialect::Oracle && limits.connectSeconds > 0) {
        options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(limits.connectSeconds);
    }
    // An empty option string for SQLite, where no limit applies.
    db.setConnectOptions(options.join(u';'));
    try {
        if (!db.open())
            throw DbError(driverText(db.lastError()));
        if (spec.dialect == Dialect::SQLite)
            attachSqliteSchemas(db, spec.path);
        if (spec.dialect == Dialect::PostgreSQL) {
            // The module's statements run in a fraction of a second. On a long history their estimated cost
            // passes the server's JIT threshold, and compiling them would take longer than running them (a
            // month's report: 270 ms of compiling for 350 ms of work). A server without JIT refuses the
            // setting, which then changes nothing.
            QSqlQuery(db).exec(QStringLiteral("SET jit = off"));
        }
        // The hook runs last, after the schemas are attached and the setting is made.
        if (openHook())
            openHook()(db, spec);
    } catch (...) {  // a host's hook may throw what it likes; the connection must go all the same
        db.close();
        db = QSqlDatabase();  // the last reference, so that the connection can be removed
        QSqlDatabase::removeDatabase(connectionName);
        // Rethrows after removal, so the connection name can be added again by the caller.
        throw;
    }
    return db;
}

// Any driver other than QSQLITE and QPSQL, and an ODBC source whose server is neither PostgreSQL
// nor SQLite, is taken for Oracle.
Dialect dialectOf(const QSqlDatabase& db)
{
    const QString d = db.driverName();
    if (d == QLatin1String("QSQLITE"))
        return Dialect::SQLite;
    if (d == QLatin1String("QPSQL"))
        return Dialect::PostgreSQL;
    // Over ODBC the statements are those of the server behind the DSN.
    if (d == QLatin1String("QODBC") && db.driver()) {
        switch (db.driver()->dbmsType()) {
        case QSqlDriver::PostgreSQL: return Dialect::PostgreSQL;
        case QSqlDriver::SQLite: return Dialect::SQLite;
        default: break;
        }
    }
    return Dialect::Oracle;
}

// ---------------------------------------------------------------- sessions

Session::Session(const QString& name)
    : m_name(name)
{}

Session::~Session() = default;

// A function-local static named "Default", created on first use.
Session& Session::defaultSession()
{
    static Session session(QStringLiteral("Default"));
    return session;
}

// Case-insensitive; the constructor of Database keeps names unique that way, so at most one
// matches.
Database* Session::findDatabase(const QString& databaseName) const
{
    for (Database* db : m_databases)
        if (db->databaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

Database& Session::database(const QString& databaseName) const
{
    if (Database* db = findDatabase(databaseName))
        return *db;
    throw DbError(QStringLiteral("Unknown database: %1").arg(databaseName));
}

// ---------------------------------------------------------------- databases

Database::Database(const QString& databaseName, Session& session)
    : m_name(databaseName)
    , m_session(session)
{
    // Names are compared without case, so "Main" and "MAIN" cannot both be registered.
    if (session.findDatabase(databaseName))
        throw DbError(QStringLiteral("Duplicate database name: %1").arg(databaseName));
    // The session keeps only the pointer; the destructor removes it, and m_session is a reference,
    // so the session must outlive the database.
    session.m_databases.push_back(this);
}

Database::~Database()
{
    // Errors while closing are swallowed, since a destructor must not throw.
    try {
        close();
    } catch (...) {}
    m_session.m_databases.removeAll(this);
}

// Refused while a connection is open or borrowed: open reads the user name and password from these
// lines only when it connects.
void Database::setParams(const QStringList& lines)
{
    if (m_open || m_borrowed)
        throw DbError(QString::fromLatin1(kOpenDatabase));
    m_params = lines;
}

// Normalises CRLF and lone CR to LF; "A=1\r\nB=2\r\n" gives {"A=1", "B=2"}, the trailing break
// adding no empty line.
void Database::setParamsText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the text's final line break ends the last line
    setParams(lines);
}

// The key is the text before the first "=", untrimmed and compared without case; the first
// matching line wins.
QString Database::param(const QString& name) const
{
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString(QLatin1String("")) : line.mid(eq + 1);
    }
    return {};
}

void Database::open()
{
    if (m_open)
        return;
    if (m_driverUrl.isEmpty())
        throw DbError(QStringLiteral("Database %1 has no connection configured").arg(m_name));
    // The counter is incremented for every attempt, failed ones too, so no two attempts share a
    // name.
    const QString connection = QStringLiteral("zdb:%1:%2:%3").arg(m_session.name(), m_name).arg(++g_connectionCounter);
    // Throws before any state changes, so a failed open leaves the database closed.
    openConnection(m_driverUrl, connection, param(QStringLiteral("PASSWORD")), param(QStringLiteral("USER NAME")));
    m_connectionName = connection;
    m_open = true;
    // If the afterConnect callback throws, the fresh connection is closed again before the
    // exception goes on.
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

void Database::close()
{
    if (!m_open)
        return;
    const QString connection = m_connectionName;
    // State is cleared before the connection is removed, so the database counts as closed whatever
    // follows.
    m_open = false;
    m_connectionName.clear();
    if (m_borrowed) {
        m_borrowed = false;  // the lender keeps its connection
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// A null handle only ends a borrow; a connection this database opened itself is left as it is.
void Database::attach(const Handle* handle)
{
    if (!handle) {
        if (m_borrowed) {
            m_borrowed = false;
            m_open = false;
            m_connectionName.clear();
        }
        return;
    }
    if (handle->magic != Handle::kMagic)
        throw DbError(QStringLiteral("Invalid database handle"));
    if (QString::fromUtf8(handle->session) != m_session.name())
        throw DbError(QString::fromLatin1(kForeignHandle));
    const QString connection = QString::fromUtf8(handle->connection);
    // The handle must name a connection that is registered and open at this moment.
    if (!QSqlDatabase::contains(connection) || !QSqlDatabase::database(connection, false).isOpen())
        throw DbError(QStringLiteral("Invalid database handle"));
    // Releases this database's own connection, or its previous borrow, before taking the lender's
    // name.
    close();
    m_connectionName = connection;
    m_open = true;
    m_borrowed = true;
}

// Opens the database if needed and rewrites the names in m_handle on each call; the pointer stays
// valid as long as this Database does.
const Handle* Database::handle()
{
    open();
    copyName(m_handle.session, sizeof m_handle.session, m_session.name());
    // While borrowing, the handle names the lender's connection, so handles can be passed on.
    copyName(m_handle.connection, sizeof m_handle.connection, m_connectionName);
    return &m_handle;
}

// open() does nothing when already open; the lookup does not reopen, so a connection its lender
// has closed throws here.
QSqlDatabase Database::connection()
{
    open();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("The connection of database %1 is closed").arg(m_name));
    return db;
}

// Connects, if not yet connected, to ask the driver.
Dialect Database::dialect()
{
    return dialectOf(connection());
}

// ---------------------------------------------------------------- fields

QVariant Field::value() const
{
    // Reads the owning query's buffer at its current row; before the first row or at eof the value
    // is invalid.
    const Query& q = *m_query;
    if (q.m_row < 0 || q.m_row >= q.m_rows.size())
        return {};
    return q.m_rows.value(q.m_row, m_index);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

// Dates as dd/MM/yyyy, date-times as displayText shows them, and other types as their plain text.
QString Field::asString() const
{
    const QVariant v = value();
    if (isNull())
        return QLatin1String("");
    switch (m_type) {
    case FieldType::Date: return asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::DateTime: return displayText();
    default: return v.toString();
    }
}

double Field::asFloat() const
{
    return isNull() ? 0.0 : value().toDouble();
}

// Doubles are rounded, 2.5 giving 3; text such as "12.6" fails as a whole number and is rounded
// from its numeric value to 13, and text that is no number gives 0.
qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::Double)
        return qRound64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qRound64(v.toDouble());
}

QDateTime Field::asDateTime() const
{
    return isNull() ? QDateTime() : parseDateTime(value());
}

// Text starting with an ISO date, as SQLite stores it, takes just its first ten characters; any
// other value goes through parseDateTime.
QDate Field::asDate() const
{
    if (isNull())
        return {};
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QString) {
        // Plain ISO dates without a trip through the local time zone.
        const QString s = v.toString();
        if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid())
                return d;
        }
    }
    return asDateTime().date();
}

QByteArray Field::asBytes() const
{
    return isNull() ? QByteArray() : value().toByteArray();
}

// Date-times at exactly midnight show only their date.
QString Field::displayText() const
{
    if (isNull())
        return QLatin1String("");
    switch (m_type) {
    case FieldType::Date: return asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::DateTime: {
        const QDateTime dt = asDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Float: {
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        // Uses the default locale's decimal separator without grouping and up to 15 significant
        // digits, so 1234.5 shows as "1234.5" in the C locale and not with a group separator.
        return loc.toString(asFloat(), 'g', 15);
    }
    default: return value().toString();
    }
}

// ---------------------------------------------------------------- queries

Query::Query(const QString& databaseName, Session& session)
    : m_databaseName(databaseName)
    , m_session(session)
{}

// Releasing the pending page also closes a PostgreSQL cursor still open on the server.
Query::~Query()
{
    releasePending();
}

// Looked up by name on each call, so it throws once the database has left the session.
Database& Query::database() const
{
    return m_session.database(m_databaseName);
}

// Closes the result first. Parameters are deduplicated without case, keeping the first spelling; a
// name seen before keeps its type and value, so {id: Integer 5} and a new text with ":ID" give ID
// as Integer 5.
void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
    QVector<QString> names;
    toPositional(m_sql.join(u'\n'), &names);
    QVector<Param> params;
    for (const QString& name : names) {
        bool seen = false;
        for (const Param& p : params)
            seen = seen || p.name.compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        Param p;
        p.name = name;
        for (const Param& old : m_params)  // keep what was set under the same name
            if (old.name.compare(name, Qt::CaseInsensitive) == 0)
                p = Param{name, old.type, old.value};
        params.push_back(p);
    }
    m_params = params;
}

// Normalises CRLF before splitting into lines.
void Query::setText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setSql(t.split(u'\n'));
}

// Picking the dialect's text needs the database's connection, so this opens it; an empty dialect
// text falls back to the Oracle text.
void Query::setStatement(const QString& statementId)
{
    if (!Catalog::instance().contains(statementId))
        throw DbError(QStringLiteral("Unknown statement: %1").arg(statementId));
    setText(Catalog::instance().text(statementId, database().dialect()));
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const Param& p : m_params)
        names << p.name;
    return names;
}

// The reference points into m_params and is valid only until the next setSql.
Param& Query::paramByName(const QString& name)
{
    for (Param& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// What a paged query keeps between its pages: the statement with the rest of
// its rows (SQLite), or the statement that reads the next page of the cursor
// holding them (PostgreSQL).
struct Query::Pending {
    // SQLite: the statement whose rows are still to be read; PostgreSQL: the query that runs each
    // FETCH.
    QSqlQuery query;
    // The cursor's name on the server, empty when no cursor was declared.
    QString cursor;
    QString fetch;  // the statement that reads the cursor's next page
    // Tells fetchMore and readPage whether to re-run the FETCH or keep reading the statement.
    Dialect dialect = Dialect::SQLite;
};

// Does nothing on an active query, so a changed parameter needs close() first or execSql.
void Query::open()
{
    if (m_active)
        return;
    run(true);
}

void Query::releasePending()
{
    if (!m_pending)
        return;
    // Moved out first, so the query no longer counts as pending whatever happens below.
    std::unique_ptr<Pending> pending = std::move(m_pending);
    pending->query.finish();
    // The cursor outlives its transaction (WITH HOLD); a connection gone in
    // the meantime has taken it with it.
    const QSqlDriver* driver = pending->query.driver();
    // CLOSE runs on a result created from the same driver, which is where the cursor lives.
    if (!pending->cursor.isEmpty() && driver && driver->isOpen())
        QSqlQuery(driver->createResult()).exec(QStringLiteral("CLOSE ") + pending->cursor);
}

// Leaves the text and the parameters as they are; only the result goes.
void Query::close()
{
    releasePending();
    m_active = false;
    m_rows.clear();
    m_fields.clear();
    m_valueTypes.clear();
    m_row = 0;
}

// Runs without reading rows; the query does not become active and only the affected row count is
// kept.
void Query::execSql()
{
    close();
    run(false);
}

// The SQLite names replace Qt's only when their count matches the record's.
void Query::readFields(const QSqlQuery& q, Dialect dialect)
{
    const QSqlRecord rec = q.record();
    const QStringList names = dialect == Dialect::SQLite ? native::sqliteColumnNames(q) : QStringList();
    m_fields.clear();
    m_valueTypes.clear();
    m_fields.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        Field f;
        f.m_query = this;
        f.m_index = i;
        f.m_name = names.size() == rec.count() ? names[i] : rec.fieldName(i);
        f.m_type = typeOf(rec.field(i).metaType().id());
        m_fields.push_back(f);
        const bool number = f.m_type == FieldType::Integer || f.m_type == FieldType::Float;
        // A declared blob or date keeps its type; a number type is never narrowed.
        const bool declared =
            f.m_type == FieldType::Blob || f.m_type == FieldType::Date || f.m_type == FieldType::DateTime;
        // Number, blob and date columns start with their type; others start as Unknown, for
        // readRows to widen from the values.
        m_valueTypes.push_back({number || declared ? f.m_type : FieldType::Unknown, declared});
    }
}

// A limit of 0 reads every row. Returns true when it stopped at the limit, which says only that
// more rows may follow.
bool Query::readRows(QSqlQuery& q, int limit, Dialect dialect)
{
    const int columns = int(m_fields.size());
    // SQLite declares no type for expressions: its driver then names the
    // first row's type, and keeps dates as ISO text. The field takes the
    // widest type of all its values instead (a whole first amount must not
    // make the column whole); a declared number type is never narrowed.
    const bool widen = dialect == Dialect::SQLite;
    bool more = false;
    int read = 0;
    while (q.next()) {
        m_rows.append(columns, [&](int i) {
            QVariant v = q.value(i);
            ValueType& vt = m_valueTypes[i];
            // Text is already the widest type, so a column that reached String is no longer
            // examined.
            if (widen && !vt.declared && vt.type != FieldType::String && v.isValid() && !v.isNull()) {
                FieldType t = typeOf(v.metaType().id());
                if (t == FieldType::String)
                    t = isoDateKind(v.toString());
                vt.type = widerType(vt.type, t);
            }
            return v;
        });
        if (limit > 0 && ++read == limit) {
            more = true;
            break;
        }
    }
    // The loop also ends when the server fails or the connection drops while
    // the rows arrive: the rows read so far are not the result.
    if (q.lastError().isValid())
        throw DbError(driverText(q.lastError()));
    // m_valueTypes persists across pages, so a later page may widen a field further; a column of
    // nulls only keeps its declared type.
    if (widen)
        for (Field& f : m_fields)
            if (const ValueType& vt = m_valueTypes[f.m_index]; !vt.declared && vt.type != FieldType::Unknown)
                f.m_type = vt.type;
    return more;
}

// Substitutes each "?" in order with the driver's literal for the bound value, then declares a
// held cursor over the resulting text and prepares the FETCH statement.
void Query::declareCursor(QSqlDatabase& db, const QString& text, const QVector<QString>& order)
{
    // A cursor statement cannot be prepared: the values go in as the literals
    // the driver writes for its own prepared statements.
    QStringList literals;
    for (const QString& name : order) {
        const QVariant v = bindValue(paramByName(name), Dialect::PostgreSQL);
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        literals << db.driver()->formatValue(field);
    }
    QString sql;
    int next = 0;
    for (const QChar c : text) {  // every "?" left in the text is a placeholder
        if (c == u'?' && next < literals.size())
            sql += literals[next++];
        else
            sql += c;
    }
    static QAtomicInt counter;
    // A process-wide counter gives each cursor a distinct name on the connection.
    m_pending->cursor = QStringLiteral("zid_rows_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    QSqlQuery declare(db);
    // WITH HOLD: the cursor outlives the statement's own transaction, so no
    // transaction stays open on the host's connection while the grid is shown.
    if (!declare.exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR\n%2").arg(m_pending->cursor, sql))) {
        // Cleared so releasePending does not try to CLOSE a cursor that was never declared.
        m_pending->cursor.clear();
        throw DbError(driverText(declare.lastError()));
    }
    // Each FETCH reads at most one page of m_pageSize rows.
    m_pending->fetch = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_pageSize).arg(m_pending->cursor);
}

// Connects, rewrites the placeholders, checks for a single command if asked, then executes in one
// of three ways and reads the columns and the first page or all rows.
void Query::run(bool wantRows)
{
    QSqlDatabase db = database().connection();
    const Dialect dialect = dialectOf(db);
    QVector<QString> order;
    const QString text = toPositional(m_sql.join(u'\n'), &order);

    // Only PostgreSQL is asked, since it would run every command of the text; other dialects
    // refuse several commands themselves.
    if (m_singleStatement && dialect == Dialect::PostgreSQL) {
        const QString refusal = native::oneCommandRefusal(db, text, !order.isEmpty());
        if (!refusal.isEmpty())
            throw DbError(refusal);
    }
    // Paging applies only when rows are wanted and the page size is positive; the Pending must
    // exist before execution since q refers to it.
    const bool paged = wantRows && m_pageSize > 0;
    if (paged) {
        m_pending = std::make_unique<Pending>();
        m_pending->query = QSqlQuery(db);
        m_pending->dialect = dialect;
    }
    QSqlQuery local(db);
    QSqlQuery& q = paged ? m_pending->query : local;
    q.setForwardOnly(true);
    try {
        // Throws the driver's text of whatever step failed; the catch below then discards the
        // partial result.
        auto fail = [&] { throw DbError(driverText(q.lastError())); };
        if (paged && dialect == Dialect::PostgreSQL) {
            // Reading the rows of a pending statement, PostgreSQL's driver
            // drops them when the connection runs anything else: the rows wait
            // in a cursor instead.
            declareCursor(db, text, order);
            if (!q.exec(m_pending->fetch))
                fail();
        } else if (order.isEmpty()) {
            // Nothing to bind: run the text as it is, so that the driver's message
            // speaks of the statement itself.
            if (!q.exec(text))
                fail();
        } else {
            if (!q.prepare(text))
                fail();
            for (const QString& name : order)
                q.addBindValue(bindValue(paramByName(name), dialect));
            if (!q.exec())
                fail();
        }
        // In the PostgreSQL paged case this is the count reported for the first FETCH.
        m_rowsAffected = q.numRowsAffected();
        if (!wantRows)
            return;
        readFields(q, dialect);
        if (!paged)
            readRows(q, 0, dialect);
        else if (!readPage())
            releasePending();
    } catch (...) {
        // Any failure leaves the query closed, without rows, pending page or cursor.
        close();
        throw;
    }
    // Becomes active only once the fields and first rows are read.
    m_active = true;
    m_row = 0;
}

bool Query::canFetchMore() const
{
    // A Pending exists only while paging and only until a short page or an error ends the result.
    return m_active && m_pending;
}

// Appends the next page to the buffered rows and returns how many were added, 0 when nothing is
// pending.
int Query::fetchMore()
{
    if (!canFetchMore())
        return 0;
    const int before = recordCount();
    try {
        // Re-running the FETCH replaces the previous page's result on the same query.
        if (m_pending->dialect == Dialect::PostgreSQL && !m_pending->query.exec(m_pending->fetch))
            throw DbError(driverText(m_pending->query.lastError()));
        if (!readPage())
            releasePending();
    } catch (...) {
        // After an error no more pages can be read, but the rows already buffered stay and the
        // query stays active.
        releasePending();
        throw;
    }
    return recordCount() - before;
}

// Returns whether another page may follow.
bool Query::readPage()
{
    Pending& p = *m_pending;
    if (p.dialect != Dialect::PostgreSQL)
        return readRows(p.query, m_pageSize, p.dialect);
    // The cursor's page holds at most a page; a short one ends the result.
    const int before = recordCount();
    readRows(p.query, 0, p.dialect);
    // With a page size of 100, a FETCH of 100 rows asks for more and one of 40 ends the result;
    // when the total is a multiple of the page, a last FETCH returns no rows.
    return recordCount() - before == m_pageSize;
}

Field& Query::field(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("Field index out of range: %1").arg(index));
    return m_fields[index];
}

// Case-insensitive; with duplicate column names, the first one wins.
Field* Query::findField(const QString& name)
{
    for (Field& f : m_fields)
        if (f.m_name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name));
}

void Query::first()
{
    m_row = 0;
}
// Stops at the eof position, so repeated calls past the end do nothing.
void Query::next()
{
    if (m_row < m_rows.size())
        ++m_row;
}
void Query::seek(int row)
{
    // Clamped to 0..recordCount(), the upper end being the eof position.
    m_row = std::clamp(row, 0, recordCount());
}
bool Query::eof() const
{
    // True at once for an empty result.
    return m_row >= m_rows.size();
}

// ---------------------------------------------------------------- catalog

Catalog& Catalog::instance()
{
    // One process-wide catalog, created on first use.
    static Catalog catalog;
    return catalog;
}

void Catalog::add(const QString& id, const QString& oracle, const QString& postgresql, const QString& sqlite)
{
    // Ids keep the order of their first addition; adding again replaces all three texts, empty
    // ones included.
    if (!m_entries.contains(id))
        m_order << id;
    m_entries[id] = Entry{oracle, postgresql, sqlite};
}

bool Catalog::contains(const QString& id) const
{
    return m_entries.contains(id);
}

// Unknown ids give an empty string; PostgreSQL and SQLite fall back to the Oracle text when they
// have none of their own.
QString Catalog::text(const QString& id, Dialect dialect) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return {};
    if (dialect == Dialect::PostgreSQL && !it->postgresql.isEmpty())
        return it->postgresql;
    if (dialect == Dialect::SQLite && !it->sqlite.isEmpty())
        return it->sqlite;
    return it->oracle;
}

QStringList Catalog::ids() const
{
    return m_order;
}

// A line "-- statement: <id>" starts a block that runs to the next marker; lines before the first
// marker are ignored. Trailing blank lines are dropped and only this dialect's text is set, so "--
// statement: a\nSELECT 1\n\n" sets "SELECT 1" for "a" and leaves the other dialects' texts as they
// are.
void Catalog::loadText(const QString& text, Dialect dialect)
{
    static const QLatin1String marker("-- statement: ");
    QString id;
    QStringList lines;
    auto flush = [&] {
        if (id.isEmpty())
            return;
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        // A new id gets empty texts for every dialect and its place in the order; a second block
        // with the same id in one file replaces the first.
        if (!m_entries.contains(id)) {
            m_order << id;
            m_entries.insert(id, {});
        }
        Entry& e = m_entries[id];
        const QString body = lines.join(u'\n');
        (dialect == Dialect::Oracle ? e.oracle : dialect == Dialect::PostgreSQL ? e.postgresql : e.sqlite) = body;
    };
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : t.split(u'\n')) {
        if (line.startsWith(marker)) {
            flush();
            id = line.mid(marker.size()).trimmed();
            lines.clear();
        } else if (!id.isEmpty()) {
            lines << line;
        }
    }
    flush();
}

void Catalog::loadFile(const QString& path, Dialect dialect)
{
    // Decoded as UTF-8; a file that cannot be opened throws an IO error.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read statements from %1").arg(path), zcore::ErrorKind::IO);
    loadText(QString::fromUtf8(f.readAll()), dialect);
}

// Loads each dialect's file from the folder once per process; a later call with the same folder
// string does nothing, even with other dialects.
void loadStatements(const QString& folder, std::initializer_list<Dialect> dialects)
{
    static QSet<QString> loaded;
    // Folders are compared as strings, so "sql" and "sql/" count as two folders.
    if (loaded.contains(folder))
        return;
    for (const Dialect dialect : dialects) {
        const char* file = dialect == Dialect::Oracle ? "oracle.sql"
            : dialect == Dialect::PostgreSQL          ? "postgresql.sql"
                                                      : "sqlite.sql";
        Catalog::instance().loadFile(folder + u'/' + QLatin1String(file), dialect);
    }
    // Recorded only after every file loaded, so a failure makes the next call read the folder
    // again from its first file.
    loaded.insert(folder);
}

}  // namespace zdb
