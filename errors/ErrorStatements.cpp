#include "ErrorStatements.h"

#include "zdb.h"

#include <QFile>
#include <QStringList>

namespace errors {

void loadStatements()
{
    static bool loaded = false;
    if (loaded)
        return;
    const struct {
        const char* file;
        zdb::Dialect dialect;
    } files[] = {
        {":/errors/sql/oracle.sql", zdb::Dialect::Oracle},
        {":/errors/sql/postgresql.sql", zdb::Dialect::PostgreSQL},
        {":/errors/sql/sqlite.sql", zdb::Dialect::SQLite},
    };
    for (const auto& f : files)
        zdb::Catalog::instance().loadFile(QString::fromLatin1(f.file), f.dialect);
    loaded = true;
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
        if (ends)
            line = line.left(line.lastIndexOf(u';'));
        statement << line;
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
