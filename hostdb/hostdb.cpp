#include "hostdb.h"

namespace hostdb {

void createSchema(QSqlDatabase&)
{
    throw zdb::DbError(QStringLiteral("host schema not available yet"));
}

void installSqliteFunctions(QSqlDatabase&)
{
}

void generateDemo(QSqlDatabase&, DemoSize, quint32)
{
}

} // namespace hostdb
