#include "hostdb.h"

namespace hostdb {

void generateReportDemo(QSqlDatabase&, DemoSize, quint32)
{
}

} // namespace hostdb
