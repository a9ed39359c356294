/*
 * Builds the predicate lookup whose operator list starts with Iniciado and adds a Localizar button
 * that is enabled only while the search line has text. After each open, the grid hides any ROWID
 * column. Open loads the caller's query with an optional sort column, shows the button and sets
 * Tag only in word-search style, and in that style removes ROWID from ComboBox1. B_LocalizaClick
 * places the filter: with two or more rows it moves to the first and stops silently, with exactly
 * one it accepts through B_OK, and with none it does nothing more.
 */
#include "TF_PesquisaGlobal5.h"

#include "Application.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// Case-insensitive, so rowid or RowId match too.
bool isRowId(const QString& fieldName)
{
    return fieldName.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : PredicateLookupDialog({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                             QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                             QStringLiteral(">="), QStringLiteral("<>")},
                            parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
    Panel1->setFixedHeight(54);
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"), QStyle::SP_FileDialogContentsView);
    // Starts disabled because the search line is empty; textChanged enables it through
    // Word_SearchChange.
    B_Localiza->setEnabled(false);
    connect(B_Localiza, &QToolButton::clicked, this, zapp::guard(this, [this] { B_LocalizaClick(B_Localiza); }));
    connect(Word_Search, &QLineEdit::textChanged, this, zapp::guard(this, [this] { Word_SearchChange(Word_Search); }));

    Pesquisar1->setText(QStringLiteral("&Localizar"));
    Localizar1->setText(QStringLiteral("Localizar"));
    setContextMenu(this, PopupMenu1);
    setContextMenu(Word_Search, PopupMenu2);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    openQuery(SQL, OrderField, DefaultField, DefaultOperator, Style);
    setToolButtonVisible(B_Localiza, Style == pgWordSearch);
    // FormShow reads Tag to place the focus, so it is set before the modal run starts.
    Tag = Style == pgWordSearch ? 1 : 0;
    if (Style == pgWordSearch) {
        // The default column counts ROWID; only then does ROWID leave the list.
        int rowId = -1;
        // Keeps the last matching index, so with two ROWID entries only the later one is removed.
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (isRowId(ComboBox1->itemText(i)))
                rowId = i;
        if (rowId >= 0)
            ComboBox1->removeItem(rowId);
    }
    return acceptedValue(execModal(), ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    placeCurrentFilter();
    const int rows = DataSource1->rowCount();
    // With two or more rows it goes to the first and ends the click through SilentAbort, which
    // guard drops, so the dialog stays as it is.
    if (rows >= 2) {
        goToFirstRow();
        throw zapp::SilentAbort();
    }
    // Exactly one row accepts the dialog as if OK were pressed; zero rows falls through with
    // nothing done.
    if (rows == 1)
        B_OK->click();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*)
{
    // Deleting the last character disables the button again.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::QueryAfterOpen(QObject* Sender)
{
    PredicateLookupDialog::QueryAfterOpen(Sender);
    // Runs after the base handler. A ROWID column is hidden and every other column is shown, so
    // hiding left over from a previous query does not persist.
    for (int c = 0; c < DataSource1->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, isRowId(DataSource1->fieldName(c)));
}

void TF_PesquisaGlobal5::FormShow(QObject* Sender)
{
    PredicateLookupDialog::FormShow(Sender);
    if (Tag == 1) {
        Word_Search->setFocus();
        // Selecting the old text lets new typing replace it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::searchClick()
{
    // Takes the same path as the button, including the auto-accept on a single row.
    B_LocalizaClick(B_Localiza);
}
