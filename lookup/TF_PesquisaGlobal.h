#pragma once
// TF_PesquisaGlobal: the word-search lookup. The caller writes the whole
// query, with a parameter WordSearch when the search line is offered; the
// dialog only sets that parameter to a LIKE pattern. Title clicks sort with
// OrdenaPorTitulo, toggling the direction.

#include "LookupDialog.h"

#include <QVariantList>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

class TF_PesquisaGlobal : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    int ResultField = 1;  // from 1
    bool WordSearch = false;  // whether the search line is offered
    QVariantList Results;  // every column of the last accepted row

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "Conteúdo"
    QRadioButton* RadioButton2 = nullptr;  // "Iniciado por"
    QRadioButton* RadioButton3 = nullptr;  // "Finalizado por"
    QLineEdit* Word_Search = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QAction* Pesquisar2 = nullptr;  // PopupMenu2: Enter

    // Value of column ResultField of the accepted row, or Null when cancelled.
    QVariant Open();
    // Column index (from 1) of the last accepted row; Null outside the row.
    QVariant GetResults(int index) const;

    virtual void B_PesquisaClick(QObject* Sender);
    void DBGrid1TitleClick(int column) override;
    void FormShow(QObject* Sender) override;
    void searchClick() override;

private:
    void setPattern();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
