#include "hostdb.h"

namespace hostdb {

void installReportSqliteFunctions(sqlite3*)
{
}

} // namespace hostdb
