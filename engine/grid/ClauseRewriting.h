#pragma once
// Filters and sort orders of the lookup and consultation grids are written
// into the query text itself, which is then reopened. Two techniques:
//
// - marker lines: the text is a list of lines in which "/* Clausula WHERE */"
//   and "/* Clausula ORDER BY */" anchor the filter and the sort order;
// - OrdenaPorTitulo: a freely written text is cut at its first "where" and
//   first "order by" and rebuilt, toggling the direction on repeated clicks.
//
// Everything here works on text only; the windows own the queries.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "zdb.h"

namespace clauses {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
inline const QString kAscending = QStringLiteral(" ASC /* ORDER ASC */");
inline const QString kDescending = QStringLiteral(" DESC /* ORDER DESC */");

// Index of the last line containing the marker; 0 both when none does and
// when only the first line does.
int findMarker(const QStringList& lines, const QString& marker);

// The name as an SQL identifier in double quotes, inner double quotes doubled.
QString quoteName(const QString& name);

// Replaces the lines between the WHERE marker and the ORDER BY marker by one
// filter line; the sort order stays.
void placeFilter(QStringList& lines, const QString& filterLine);

// Replaces everything from the ORDER BY marker on by an ascending sort on one
// column. A text without the marker receives both markers at its end, so that
// a filter can be placed later; the filter stays.
void placeSort(QStringList& lines, const QString& fieldName);

// The caller's query wrapped for the marker lines: its columns are then
// addressed by their exact names. PostgreSQL wants a name for the sub-query
// (subqueryAlias); the other dialects take the bare parenthesis.
QStringList wrapQuery(const QString& sql, const QString& orderField = {}, const QString& subqueryAlias = {});

// The rebuilt text of a title click on fieldName, given the query's whole
// text (its lines joined, each ending with a line break).
QString ordenaPorTitulo(const QString& text, const QString& fieldName);

// Letters a to z (or A to Z) only: accented letters keep their case, as the
// database's own functions are not asked.
QString upperAscii(const QString& text);
QString lowerAscii(const QString& text);

// A predicate whose typed value travels as a bound parameter: `text` names
// the parameter kValueParam, `value` is what the parameter receives, with
// its type.
inline const QString kValueParam = QStringLiteral("ValorPesquisa");
struct Predicate {
    QString text;
    QVariant value;
    zdb::FieldType type = zdb::FieldType::String;
    bool operator==(const Predicate&) const = default;
};

// The LIKE operators take what was typed as plain characters: their own
// wildcards and escape character are escaped with kLikeEscape, which the
// predicate names (a backslash would be read differently by each database).
inline constexpr char16_t kLikeEscape = u'!';
QString escapeLike(const QString& text);

// The predicate of the filter line for an operator of the lookup dialogs
// ("Contendo", "Iniciado", "Finalizado" or a comparison operator); the value
// is trimmed of blanks. Every text ends with one blank.
Predicate Predicado(const QString& operador, const QString& valor);

enum class CaseChoice { Upper, Lower, Exact };

// What the grid shows of the column being searched, so that a value typed as
// the grid shows it is understood: dates in the session's format
// (dd/mm/yyyy), numbers with the locale's decimal point.
struct SearchColumn {
    QString name;
    zdb::FieldType type = zdb::FieldType::String;
    zdb::Dialect dialect = zdb::Dialect::Oracle;
    QLocale locale{};
};

// "WHERE " + column expression + " " + predicate, the column and the value
// turned to the chosen case. A comparison on a date or number column with a
// value that reads as one compares dates or numbers (letters have no case
// there); LIKE on a date matches the date as the grid writes it. PostgreSQL
// turns numbers and dates into text only when told: the column is cast where
// a case function or LIKE applies to it.
Predicate filterLine(CaseChoice choice, const SearchColumn& column, const QString& operador, const QString& typed);

// The word-search dialog's LIKE pattern: capitals (a to z only), trimmed.
// The caller's statement says LIKE without ESCAPE: PostgreSQL then takes a
// backslash as its escape character, so a typed one is doubled there.
enum class SearchMode { Content, StartsWith, EndsWith };
QString wordSearchPattern(SearchMode mode, const QString& typed, zdb::Dialect dialect = zdb::Dialect::Oracle);

}  // namespace clauses
