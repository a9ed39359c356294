#pragma once
// The statements of the error dialog and the inconsistency viewer, and how a
// block of them runs.

#include <QString>

namespace errors {

// Puts the statements (Oracle, PostgreSQL and SQLite texts) into the statement
// catalog. Safe to call more than once.
void loadStatements();

// Runs a catalog statement that returns no rows on a new query of "Data_Base".
// A SQLite text may hold several statements, each ending with ";" at the end
// of a line (SQLite runs one statement per call); they run in order.
void execBlock(const QString& statementId);

}  // namespace errors
