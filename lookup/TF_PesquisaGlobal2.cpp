/*
 * Builds the predicate lookup whose operator list starts with Contendo and adds a Pesquisar button
 * to the search row. That button and searchClick both go through B_PesquisaClick, which only calls
 * placeCurrentFilter. Open loads the caller's query with no order field, shows the button only in
 * word-search style, and returns acceptedValue of the modal result for ResultField. FormShow
 * focuses the search line when it can take input, otherwise the grid.
 */
#include "TF_PesquisaGlobal2.h"

#include "SpeedButton.h"
#include "Application.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : PredicateLookupDialog({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                             QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                             QStringLiteral(">="), QStringLiteral("<>")},
                            parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    Panel1->setFixedHeight(51);
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);

    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(standardGlyph(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setAutoRaise(true);
    B_Pesquisa->setFixedSize(81, 21);
    // Inserted at position 3 of the search row, among the widgets the base dialog already placed
    // there.
    searchRow()->insertWidget(3, B_Pesquisa);
    // guard sends any exception from the handler to the application's exception event, so none
    // crosses Qt's event loop.
    connect(B_Pesquisa, &QToolButton::clicked, this, zapp::guard(this, [this] { B_PesquisaClick(B_Pesquisa); }));

    setContextMenu(this, PopupMenu1);
    setContextMenu(Panel1, PopupMenu2);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    openQuery(SQL, QString(), DefaultField, DefaultOperator, Style);
    B_Pesquisa->setVisible(Style == pgWordSearch);
    return acceptedValue(execModal(), ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*)
{
    placeCurrentFilter();
}

void TF_PesquisaGlobal2::FormShow(QObject* Sender)
{
    LookupDialog::FormShow(Sender);
    // isVisibleTo(this) judges visibility relative to the dialog, so it holds before the dialog
    // itself is on screen; a hidden or disabled line cannot take focus, so the grid gets it.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::searchClick()
{
    B_PesquisaClick(B_Pesquisa);
}
