#pragma once

namespace reports {
// Puts the report's statements (Oracle, PostgreSQL and SQLite texts) into the
// statement catalog. Safe to call more than once.
void loadStatements();
}  // namespace reports
