#pragma once
// The parameter window of report ZID050.

#include <QPointer>
#include <QWidget>

class TF_RSaldoDisponivelVencimento : public QWidget {
    Q_OBJECT

public:
    explicit TF_RSaldoDisponivelVencimento(QWidget* owner = nullptr);
};

// The newest report window; cleared when that window is destroyed.
extern QPointer<TF_RSaldoDisponivelVencimento> F_RSaldoDisponivelVencimento;
