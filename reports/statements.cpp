#include "statements.h"

#include "zdb.h"

#include <QFile>

namespace reports {

void loadStatements()
{
    static bool loaded = false;
    if (loaded)
        return;
    const struct {
        const char* file;
        zdb::Dialect dialect;
    } files[] = {
        {":/reports/sql/oracle.sql", zdb::Dialect::Oracle},
        {":/reports/sql/postgresql.sql", zdb::Dialect::PostgreSQL},
        {":/reports/sql/sqlite.sql", zdb::Dialect::SQLite},
    };
    for (const auto& f : files)
        if (QFile::exists(QString::fromLatin1(f.file)))
            zdb::Catalog::instance().loadFile(QString::fromLatin1(f.file), f.dialect);
    loaded = true;
}

}  // namespace reports
