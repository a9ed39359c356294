/*
 * Reaches under Qt's SQL layer to the PostgreSQL and SQLite handles. oneCommandRefusal asks a
 * PostgreSQL server to prepare the text and reports its refusal, falling back to the scan in
 * severalCommands for other drivers. isSqliteSeveralCommands matches an SQLite misuse error that
 * carries the text SQLite gives for SQLITE_OK. sqliteColumnNames reads the column names straight
 * from the prepared statement.
 */
#include "native.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>

namespace zdb::native {

const char kSeveralCommands[] = "The statement holds several commands; only one may run";

namespace {

// A driver handle of the given type; Qt names the type as declared or by
// its struct (PGconn* is a pg_conn*).
template <typename T>
T handleOf(const QVariant& v, std::initializer_list<const char*> typeNames)
{
    // A driver without a connection handle gives null.
    if (!v.isValid())
        return nullptr;
    for (const char* name : typeNames)
        if (qstrcmp(v.typeName(), name) == 0)
            return *static_cast<const T*>(v.data());
    return nullptr;
}

// Qt's placeholders as its PostgreSQL driver writes them: every "?" outside
// quotes becomes $1, $2, ...
QString numberedPlaceholders(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    QChar closing;
    int count = 0;
    // `closing` holds the quote currently open, so a "?" inside quotes is kept as it is. "a = ?
    // and b = '?'" becomes "a = $1 and b = '?'".
    for (const QChar c : text) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
        } else {
            if (c == u'\'' || c == u'"' || c == u'`')
                closing = c;
            out += c;
        }
    }
    return out;
}

}  // namespace

bool severalCommands(const QString& text)
{
    const qsizetype n = text.size();
    bool ended = false;  // a semicolon was seen
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Quoted text is skipped whole, with a doubled quote taken as part of it; a quote after a
        // semicolon begins a second command.
        if (c == u'\'' || c == u'"') {
            if (ended)
                return true;
            for (++i; i < n; ++i)
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c)
                        ++i;  // doubled quote
                    else
                        break;
                }
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            // A line comment runs to its newline, so "select 1; -- x" counts as one command.
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            int depth = 1;  // PostgreSQL nests block comments
            for (i += 2; i < n && depth > 0; ++i) {
                if (text[i] == u'/' && i + 1 < n && text[i + 1] == u'*')
                    ++depth, ++i;
                else if (text[i] == u'*' && i + 1 < n && text[i + 1] == u'/')
                    --depth, ++i;
            }
            // Steps back by one because the outer loop advances again.
            --i;
        } else if (c == u'$' && (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == u'_'))) {
            qsizetype j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_') && !text[j].isDigit())
                ++j;
            if (j < n && text[j] == u'$') {
                if (ended)
                    return true;
                const QString tag = text.mid(i, j - i + 1);
                const qsizetype close = text.indexOf(tag, j + 1);
                // An unclosed dollar quote runs to the end of the text.
                i = close < 0 ? n : close + tag.size() - 1;
            }
        } else if (c == u';') {
            ended = true;
        } else if (!c.isSpace() && ended) {
            return true;
        }
    }
    return false;
}

QString oneCommandRefusal(const QSqlDatabase& db, const QString& text, bool bound)
{
    PGconn* conn = handleOf<PGconn*>(db.driver()->handle(), {"PGconn*", "pg_conn*"});
    if (!conn)  // another driver (ODBC) reaches the server: read the text as the server would split it
        return severalCommands(text) ? QString::fromLatin1(kSeveralCommands) : QString();
    // Bound statements are sent with $n placeholders, as Qt's PostgreSQL driver writes them, so
    // the server parses the same text that would run.
    const QByteArray sql = (bound ? numberedPlaceholders(text) : text).toUtf8();
    // The unnamed statement: parsed and planned, never executed.
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQprepare(conn, "", sql.constData(), 0, nullptr),
                                                               &PQclear);
    if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        return {};
    if (!result)
        return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // Several commands are a syntax error without a position in the text.
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    const char* position = PQresultErrorField(result.get(), PG_DIAG_STATEMENT_POSITION);
    if (state && qstrcmp(state, "42601") == 0 && !position)
        return QString::fromLatin1(kSeveralCommands);
    return QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
}

bool isSqliteSeveralCommands(const QSqlError& error)
{
    return error.nativeErrorCode() == QString::number(SQLITE_MISUSE) &&
        error.databaseText().trimmed() == QLatin1String(sqlite3_errstr(SQLITE_OK));
}

QStringList sqliteColumnNames(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    // No result, or a handle that is not SQLite's, gives an empty list.
    sqlite3_stmt* stmt = result ? handleOf<sqlite3_stmt*>(result->handle(), {"sqlite3_stmt*"}) : nullptr;
    if (!stmt)
        return {};
    QStringList names;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    return names;
}

}  // namespace zdb::native
