#pragma once
// TF_Consult_Form5: the base of consultation windows, a grid over a query
// that the user searches, inspects, prints and sorts by clicking a column
// title. Derived windows override B_LocalizaClick (calling it first) and bind
// their grids' title clicks to CliqueTitulo with bindTitleClick().

#include "TF_Single_Form5.h"

class QTableView;
class QToolButton;

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;  // hidden

    // Takes focus from the control being edited, so that its edit completes
    // before a derived window searches.
    virtual void B_LocalizaClick(QObject* Sender);
    // Sorts the grid's query by the column, keeping any filter placed after
    // the WHERE marker. A query without markers receives both at its end.
    virtual void CliqueTitulo(QTableView* grid, int column);

    // A title click on the grid runs CliqueTitulo through the exception wrapper.
    void bindTitleClick(QTableView* grid);
    // Shows or hides a button of the strip.
    void setStripButtonVisible(QToolButton* button, bool visible);

    // A strip button as the consultation windows draw them: 65 x 26, flat,
    // glyph above the caption, bold navy.
    static QToolButton* stripButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                                    int standardIcon);
};
