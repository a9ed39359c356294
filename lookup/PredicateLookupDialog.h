#pragma once
// The search line of the two predicate lookups: a column, an operator, a
// value and a case choice, written as one filter line between the query's
// marker lines (the typed value bound as a parameter).

#include "ClauseRewriting.h"
#include "LookupDialog.h"

class QComboBox;
class QHBoxLayout;
class QFrame;
class QLineEdit;
class QRadioButton;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class PredicateLookupDialog : public LookupDialog {
    Q_OBJECT
public:
    // The operator list in the dialog's order.
    explicit PredicateLookupDialog(const QStringList& operators, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // columns
    QComboBox* ComboBox2 = nullptr;  // operators
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QAction* Localizar1 = nullptr;  // PopupMenu2: Enter

    static clauses::Predicate Predicado(const QString& operador, const QString& valor)
    {
        return clauses::Predicado(operador, valor);
    }
    // The filter line the search line reads now.
    clauses::Predicate currentFilter() const;

    void DBGrid1TitleClick(int column) override;

protected:
    // Writes the wrapped query and opens it; with pgWordSearch fills the
    // column list and selects the defaults (counting from 1).
    void openQuery(const QString& sql, const QString& orderField, int defaultField, int defaultOperator, pgStyle style);
    // The value of field resultField (from 1) of the current row when the
    // dialog was accepted, else Null; the query is closed afterwards.
    QVariant acceptedValue(bool accepted, int resultField);
    // Places the filter of the search line and reopens the query.
    void placeCurrentFilter();
    // Where the search line's controls go, in a row under Panel1's top edge.
    QHBoxLayout* searchRow() const { return m_searchRow; }

private:
    QHBoxLayout* m_searchRow = nullptr;
};
