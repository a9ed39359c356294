#pragma once
// The windows' side of the clause rewriting: rewrite the text of the query
// behind a grid, under the hourglass, and reopen it.

#include "ClauseRewriting.h"

class QTableView;
class QueryModel;

namespace clauses {

// The query model behind a grid; nullptr when the grid shows something else.
QueryModel* queryModelOf(const QTableView* grid);

// Marker lines: the filter's typed value is bound to its parameter. A
// statement the database rejects propagates, the query left closed with its
// text as rewritten.
void placeFilter(QueryModel& source, const Predicate& filter);
void placeSort(QueryModel& source, const QString& fieldName);

// Title click of the word-search dialog: sorts by the column, toggling the
// direction; parameter values survive. A failed reopening shows
// "Erro no filtro!", puts the old text back and ends with a silent abort.
void OrdenaPorTitulo(QTableView* grid, int column);

}  // namespace clauses
