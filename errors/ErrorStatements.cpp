/*
 * Registers the error module's SQL texts and runs a catalog statement as a block. On databases
 * other than SQLite the whole text runs in one call. On SQLite the lines are grouped into
 * statements and each one runs on its own query.
 */
#include "ErrorStatements.h"

#include "zdb.h"

#include <QStringList>

namespace errors {

void loadStatements()
{
    zdb::loadStatements(QStringLiteral(":/errors/sql"));
}

void execBlock(const QString& statementId)
{
    zdb::Query query;
    query.setStatement(statementId);
    if (query.database().dialect() != zdb::Dialect::SQLite) {
        query.execSql();
        return;
    }
    QStringList statement;
    const QStringList lines = query.sql();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const bool last = i == lines.size() - 1;
        const bool ends = line.trimmed().endsWith(u';');
        // Everything from the last ";" on the line is cut, so "DELETE FROM t;  " runs as "DELETE
        // FROM t".
        if (ends)
            line = line.left(line.lastIndexOf(u';'));
        statement << line;
        // The last line also closes a statement without a ";". A statement made only of blank
        // lines is skipped.
        if ((ends || last) && !statement.join(QString()).trimmed().isEmpty()) {
            zdb::Query part;
            part.setSql(statement);
            part.execSql();
        }
        if (ends || last)
            statement.clear();
    }
}

}  // namespace errors
