/*
 * Fills the statement catalog from the resource folder ":/reports/sql".
 */
#include "statements.h"

#include "zdb.h"

namespace reports {

void loadStatements()
{
    zdb::loadStatements(QStringLiteral(":/reports/sql"));
}

}  // namespace reports
