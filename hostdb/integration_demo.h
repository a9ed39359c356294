#pragma once
// Demo rows of the integration tables (schema/<dialect>/40_integration.sql): one shipping manifest with
// orders, invoices, items and boxes, one manifest carried by transshipment loads, the deboning and
// slaughter records behind the boxes, and the companies' integration parameters. The companies of the
// host demo (1 and 2) must exist.

#include <QSqlDatabase>

namespace hostdb {

void generateIntegrationDemo(QSqlDatabase& db);

}  // namespace hostdb
