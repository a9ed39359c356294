/*
 * A global lookup whose search panel offers three match modes and a text box; the mode and text
 * become a pattern bound to the query's WordSearch parameter, after which the query is closed and
 * reopened. FormShow runs on each programmatic show: it shows or hides the panel according to
 * WordSearch, clears the text, sets the pattern when searching and reopens the query. Open runs
 * the dialog modally and, when accepted, returns field ResultField of the current row and keeps
 * the whole row in Results for GetResults, which counts from 1. The query is closed after Open
 * whether or not the reads throw.
 */
#include "TF_PesquisaGlobal.h"

#include "ClauseRewriting.h"
#include "QueryRewriting.h"
#include "SpeedButton.h"
#include "Application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : LookupDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(426, 336);

    Panel1 = new QFrame(ClientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(62);
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(10);
    rows->addLayout(modes);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    rows->addLayout(line);

    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    modes->addWidget(Label1);
    QFont radioFont(QStringLiteral("Times New Roman"));
    radioFont.setPixelSize(11);
    radioFont.setItalic(true);
    auto radio = [&](const char* name, const QString& caption, const QString& hint) {
        auto* r = new QRadioButton(caption, Panel1);
        r->setObjectName(QLatin1String(name));
        r->setToolTip(hint);
        r->setFont(radioFont);
        modes->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("Conteúdo"),
                         QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("Iniciado por"),
                         QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("Finalizado por"),
                         QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    modes->addStretch(1);

    // The initial "%" is cleared by FormShow before the user sees the dialog.
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(311);
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setIcon(standardGlyph(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setAutoRaise(true);
    line->addWidget(Word_Search);
    line->addWidget(B_Pesquisa);
    line->addStretch(1);
    static_cast<QVBoxLayout*>(ClientArea->layout())->insertWidget(0, Panel1);
    connect(B_Pesquisa, &QToolButton::clicked, this, zapp::guard(this, [this] { B_PesquisaClick(B_Pesquisa); }));

    Pesquisar2 = addMenuItem(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                             QKeySequence(Qt::Key_Return), [this] {
                                 B_PesquisaClick(B_Pesquisa);
                                 DBGrid1->setFocus();
                             });
    // Word_Search lies inside Panel1, so the filter's walk from it finds PopupMenu2 first: Enter
    // there runs the search, and the focus then moves to the grid, where the next Enter reaches
    // OK1.
    setContextMenu(Panel1, PopupMenu2);
}

QVariant TF_PesquisaGlobal::Open()
{
    const bool accepted = execModal();
    QVariant result;
    try {
        if (accepted) {
            result = currentValue(ResultField - 1);
            QVariantList row;
            // Each column of the current row is kept: with three columns, Results holds three
            // values and GetResults(1) is the first.
            for (int i = 0; i < DataSource1->columnCount(); ++i)
                row << currentValue(i);
            // Results changes only on acceptance, so a cancelled Open leaves the previous row in
            // place.
            Results = row;
        }
    } catch (...) {
        DataSource1->close();
        throw;
    }
    DataSource1->close();
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Counts from 1; an index outside the list, such as 0, gives an invalid QVariant.
    return Results.value(index - 1);
}

void TF_PesquisaGlobal::setPattern()
{
    // Content is the fallback when neither of the other two modes is checked.
    const clauses::SearchMode mode = RadioButton2->isChecked() ? clauses::SearchMode::StartsWith
        : RadioButton3->isChecked()                            ? clauses::SearchMode::EndsWith
                                                               : clauses::SearchMode::Content;
    Query.paramByName(QStringLiteral("WordSearch"))
        .setString(clauses::wordSearchPattern(mode, Word_Search->text(), Query.database().dialect()));
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    setPattern();
    // The query is reopened so that it runs again with the new parameter value.
    DataSource1->close();
    DataSource1->open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    clauses::OrdenaPorTitulo(DBGrid1, column);
}

void TF_PesquisaGlobal::FormShow(QObject* Sender)
{
    LookupDialog::FormShow(Sender);
    // When WordSearch is off, Pesquisar1 is disabled, and the event filter skips disabled items,
    // so F3 does nothing.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        // The pattern is built after the clear, so the first opening uses the pattern made from
        // empty text.
        setPattern();
    }
    DataSource1->close();
    DataSource1->open();
}

void TF_PesquisaGlobal::searchClick()
{
    // F3 reaches the search through this handler, along the same path as the Pesquisar button.
    B_PesquisaClick(B_Pesquisa);
}
