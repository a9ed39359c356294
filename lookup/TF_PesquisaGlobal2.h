#pragma once
// TF_PesquisaGlobal2: a modal pick-list over a caller's query, with a search
// line that stays open after a search.

#include "PredicateLookupDialog.h"

class QToolButton;

class TF_PesquisaGlobal2 : public PredicateLookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QToolButton* B_Pesquisa = nullptr;

    // The value of field ResultField (from 1) of the row current when the user
    // accepted, or Null when the user cancelled.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    virtual void B_PesquisaClick(QObject* Sender);
    void FormShow(QObject* Sender) override;
    void searchClick() override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
