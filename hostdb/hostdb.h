#pragma once
// The reference host database: schema scripts for SQLite and PostgreSQL, the
// host functions, and the deterministic demo data.

#include "zdb.h"

#include <QSqlDatabase>

struct sqlite3;

namespace hostdb {

enum class DemoSize { Small, Large };

// Runs every schema script of the dialect, in file-name order
// (schema/<dialect>/NN_name.sql), on an empty database.
void createSchema(QSqlDatabase& db);

// Host functions on a SQLite connection (the packages of the host schema).
void installSqliteFunctions(QSqlDatabase& db);
// The report's host functions; part of installSqliteFunctions.
void installReportSqliteFunctions(sqlite3* handle);
// The error dialog's host functions; part of installSqliteFunctions, after
// the others (it replaces the plain inconsistency procedures).
void installErrorSqliteFunctions(sqlite3* handle);

// Demo data: companies, permissions, session rows, then the report's data.
void generateDemo(QSqlDatabase& db, DemoSize size, quint32 seed, int history = 1);
void generateReportDemo(QSqlDatabase& db, DemoSize size, quint32 seed, int history = 1);

}  // namespace hostdb
