/*
 * Adds a search panel above the grid, with a column list, an operator list, a value box and three
 * case choices, and turns their state into a clauses::Predicate that placeCurrentFilter hands to
 * the model. openQuery wraps the caller's SQL, opens it and, in word-search mode, fills the column
 * list from the opened query's fields, each carrying its field type as item data. acceptedValue
 * reads the chosen field once the dialog ends and closes the query whether or not that read
 * throws. openQuery must run before a search, since the column list is empty until it does.
 */
#include "PredicateLookupDialog.h"

#include "QueryRewriting.h"
#include "Application.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

PredicateLookupDialog::PredicateLookupDialog(const QStringList& operators, QWidget* parent)
    : LookupDialog(parent)
{
    Panel1 = new QFrame(ClientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);
    m_searchRow = new QHBoxLayout;
    m_searchRow->setSpacing(4);
    rows->addLayout(m_searchRow);
    auto* radios = new QHBoxLayout;
    radios->setSpacing(12);
    rows->addLayout(radios);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    // The operators keep the caller's order, so defaultOperator in openQuery counts positions in
    // this list.
    ComboBox2->addItems(operators);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);
    m_searchRow->addWidget(ComboBox1);
    m_searchRow->addWidget(ComboBox2);
    m_searchRow->addWidget(Word_Search);
    m_searchRow->addStretch(1);

    QFont radioFont(QStringLiteral("Tahoma"));
    radioFont.setPixelSize(9);
    radioFont.setBold(true);
    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, Panel1);
        r->setObjectName(QLatin1String(name));
        r->setFont(radioFont);
        radios->addWidget(r);
        return r;
    };
    RadioMaiuscula = radio("RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    RadioMinuscula = radio("RadioMinuscula", QStringLiteral("Mi&núsculas"));
    RadioIdentico = radio("RadioIdentico", QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    radios->addStretch(1);
    // Index 0 of the client area's layout puts the panel above the grid.
    static_cast<QVBoxLayout*>(ClientArea->layout())->insertWidget(0, Panel1);

    // Dispatched by the event filter once a subclass binds PopupMenu2 to a widget; focus then
    // moves to the grid, so the next Enter reaches OK1 there.
    Localizar1 = addMenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                             QKeySequence(Qt::Key_Return), [this] {
                                 searchClick();
                                 DBGrid1->setFocus();
                             });
}

clauses::Predicate PredicateLookupDialog::currentFilter() const
{
    // With neither of the first two radios checked the choice falls to Exact, which is
    // RadioIdentico.
    const clauses::CaseChoice choice = RadioMaiuscula->isChecked() ? clauses::CaseChoice::Upper
        : RadioMinuscula->isChecked()                              ? clauses::CaseChoice::Lower
                                                                   : clauses::CaseChoice::Exact;
    // The column's type is read back from the item data that openQuery stored as int(dataType()).
    const clauses::SearchColumn column{ComboBox1->currentText(), zdb::FieldType(ComboBox1->currentData().toInt()),
                                       Query.database().dialect(), QLocale()};
    return clauses::filterLine(choice, column, ComboBox2->currentText(), Word_Search->text());
}

void PredicateLookupDialog::placeCurrentFilter()
{
    // An empty name would be a text constant to some databases, matching
    // every row or none: refused as a statement the database rejects.
    if (ComboBox1->currentIndex() < 0 || ComboBox1->currentText().isEmpty()) {
        DataSource1->close();
        throw zdb::DbError(QStringLiteral("No column selected for the search"));
    }
    clauses::placeFilter(*DataSource1, currentFilter());
}

void PredicateLookupDialog::DBGrid1TitleClick(int column)
{
    // Sorting is keyed by the field name under the clicked title, not by the column's position.
    clauses::placeSort(*DataSource1, DataSource1->fieldName(column));
}

void PredicateLookupDialog::openQuery(const QString& sql, const QString& orderField, int defaultField,
                                      int defaultOperator, pgStyle style)
{
    // The query is closed before its text is replaced.
    DataSource1->close();
    // PostgreSQL wants a name for the sub-query.
    const QString alias =
        Query.database().dialect() == zdb::Dialect::PostgreSQL ? QStringLiteral("Pesquisa") : QString();
    Query.setSql(clauses::wrapQuery(sql, orderField, alias));
    DataSource1->open();
    // Any style other than pgWordSearch hides the panel and disables Pesquisar1, leaving F3 with
    // no effect.
    const bool search = style == pgWordSearch;
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (!search)
        return;
    ComboBox1->clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        ComboBox1->addItem(Query.field(i).fieldName(), int(Query.field(i).dataType()));
    // Defaults count from 1: defaultField 2 selects the second field, and 0 gives index -1, which
    // placeCurrentFilter refuses.
    ComboBox1->setCurrentIndex(defaultField - 1);
    ComboBox2->setCurrentIndex(defaultOperator - 1);
}

QVariant PredicateLookupDialog::acceptedValue(bool accepted, int resultField)
{
    QVariant result;
    // resultField counts from 1, while currentValue counts from 0.
    try {
        if (accepted)
            result = currentValue(resultField - 1);
    } catch (...) {
        DataSource1->close();
        throw;
    }
    DataSource1->close();
    return result;
}
