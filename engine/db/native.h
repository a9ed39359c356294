#pragma once
// What QtSql's drivers do not tell, asked of the database libraries behind
// them on the driver's own connection.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;
class QSqlQuery;

namespace zdb::native {

// The refusal of a text that holds more than one command.
extern const char kSeveralCommands[];

// PostgreSQL runs a text without parameters as a simple query, and QtSql
// prepares one with parameters through an SQL PREPARE: either way every
// command in the text runs. The server parses the text (Qt's "?" placeholders
// written as it writes them) as one prepared statement, which runs nothing and
// refuses several commands. Returns why the text cannot run (kSeveralCommands,
// or the server's text when it refuses the statement for another reason),
// empty when it is one statement. PostgreSQL connections only: other dialects
// refuse several commands themselves.
QString oneCommandRefusal(const QSqlDatabase& db, const QString& text, bool bound);

// Whether a PostgreSQL text holds a command after a semicolon, outside its
// literals, quoted names, dollar quotes and comments: the check of a
// connection that does not run on libpq (ODBC).
bool severalCommands(const QString& text);

// Qt's SQLite driver refuses a text holding several statements itself, with
// SQLite's misuse code and SQLite's text for no error ("not an error").
bool isSqliteSeveralCommands(const QSqlError& error);

// SQLite's result column names as the statement gives them: QtSql drops every
// double quote from them. Empty when the query has no SQLite statement.
QStringList sqliteColumnNames(const QSqlQuery& query);

}  // namespace zdb::native
