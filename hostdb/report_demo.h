#pragma once
// Demo data of report ZID050 with an explicit plan, for benchmarks that need
// several volumes of the same plant.

#include "hostdb.h"

#include <QDate>

namespace hostdb {

struct ReportDemoPlan {
    QDate firstDay;  // first purchase day
    int days = 0;  // purchase days; the daily rows run on while installments fall due
    int ordersPerDay = 0;  // purchase orders a day of the main company (the second buys a quarter)
    int ranchers = 0;
    QDate asOf;  // what happened up to this day is settled, invoiced and paid
    static ReportDemoPlan forSize(DemoSize size);
    // The same plant with `times` as many purchase days, ending on the same day: a longer history before the
    // same last months (benchmarks of cost against history).
    ReportDemoPlan withHistory(int times) const;
};

void generateReportDemo(QSqlDatabase& db, const ReportDemoPlan& plan, quint32 seed);

// The two companies that buy cattle in the demo.
inline constexpr int kReportDemoCompanies[] = {1, 2};

}  // namespace hostdb
