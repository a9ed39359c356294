/*
 * Builds the consultation window's tool strip and wires its behaviour. The constructor puts a
 * spacer and four buttons made by stripButton in one run just before the strip's second item,
 * hides the chart button, and routes the search button's click through zapp::guard, so a derived
 * window's override of B_LocalizaClick is what runs. Column title clicks reach CliqueTitulo only
 * once a derived window has passed its grid to bindTitleClick; CliqueTitulo then rewrites the sort
 * of the grid's query through the clauses helpers.
 */
#include "TF_Consult_Form5.h"

#include "QueryModel.h"
#include "QueryRewriting.h"
#include "SpeedButton.h"
#include "Application.h"

#include <QHeaderView>
#include <QLayout>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    // The 26-pixel buttons fill the strip's height: no margin above them.
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setIconSize(QSize(12, 12));

    auto* ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedWidth(8);
    // After B_Sair, which stands first on the strip.
    QAction* after = ToolBar1->actions().value(1);
    // The anchor action is read once, before anything is inserted, so the spacer and each later
    // button land before it in call order. With fewer than two actions, value(1) gives null and Qt
    // appends instead.
    ToolBar1->insertWidget(after, ToolButton1);
    // Returns the button and the tool bar action that holds it; the callers below keep only the
    // button.
    auto add = [&](const char* name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        QToolButton* b = stripButton(ToolBar1, QLatin1String(name), caption, hint, icon);
        return std::pair{b, ToolBar1->insertWidget(after, b)};
    };
    B_Localiza = add("B_Localiza", QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                     QStyle::SP_FileDialogContentsView)
                     .first;
    b_detalhe = add("b_detalhe", QStringLiteral("&Detalhes"), QStringLiteral("Exibir detalhes do item selecionado"),
                    QStyle::SP_FileDialogInfoView)
                    .first;
    b_imprime = add("b_imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir os dados da consulta"),
                    QStyle::SP_DialogSaveButton)
                    .first;
    b_grafico = add("b_grafico", QStringLiteral("&Gráfico"), QStringLiteral("Exibir o gráfico da consulta"),
                    QStyle::SP_FileDialogListView)
                    .first;
    // A widget placed in a QToolBar is shown and hidden through its action, hence the helper
    // rather than hiding the button itself.
    setStripButtonVisible(b_grafico, false);
    connect(B_Localiza, &QToolButton::clicked, this, zapp::guard(this, [this] { B_LocalizaClick(B_Localiza); }));
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QToolButton* TF_Consult_Form5::stripButton(QWidget* parent, const QString& name, const QString& caption,
                                           const QString& hint, int standardIcon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(standardGlyph(QStyle::StandardPixmap(standardIcon)));
    button->setFixedSize(65, 26);
    // Glyph and caption share 26 pixels.
    button->setIconSize(QSize(12, 12));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(formFont(11, true));
    // No padding leaves the whole 65 x 26 box to glyph and caption; the disabled rule replaces
    // navy with gray.
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; padding: 0px; }"
                                         "QToolButton:disabled { color: gray; }"));
    return button;
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    // With no focused control in the window nothing is cleared.
    if (QWidget* active = focusWidget())
        active->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QTableView* grid, int column)
{
    // A grid that is not over a QueryModel yields null and the click does nothing; the section
    // index is mapped to a field name by the model.
    if (QueryModel* source = clauses::queryModelOf(grid))
        clauses::placeSort(*source, source->fieldName(column));
}

void TF_Consult_Form5::bindTitleClick(QTableView* grid)
{
    // The header must be clickable for sectionClicked to be emitted. Each call adds another
    // connection, so binding a grid twice sorts it twice per click.
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            zapp::guard(this, [this, grid](int section) { CliqueTitulo(grid, section); }));
}

void TF_Consult_Form5::setStripButtonVisible(QToolButton* button, bool visible)
{
    // Matches by the widget each action holds; a button that is not on the strip changes nothing.
    for (QAction* action : ToolBar1->actions())
        if (ToolBar1->widgetForAction(action) == button)
            action->setVisible(visible);
}
