#pragma once
// TF_PesquisaGlobal5: the predicate lookup that opens sorted, hides the
// ROWID column and closes by itself when a search finds exactly one row.

#include "PredicateLookupDialog.h"

class QToolButton;

class TF_PesquisaGlobal5 : public PredicateLookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    QToolButton* B_Localiza = nullptr;

    // As TF_PesquisaGlobal2::Open; OrderField, when given, is the sort column
    // the query opens with.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = {});

    virtual void B_LocalizaClick(QObject* Sender);
    virtual void Word_SearchChange(QObject* Sender);
    void QueryAfterOpen(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void searchClick() override;

    // 1 in search style, 0 otherwise (where the focus goes when shown).
    int Tag = 0;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
