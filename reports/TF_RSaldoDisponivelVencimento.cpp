#include "TF_RSaldoDisponivelVencimento.h"

QPointer<TF_RSaldoDisponivelVencimento> F_RSaldoDisponivelVencimento;

TF_RSaldoDisponivelVencimento::TF_RSaldoDisponivelVencimento(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("F_RSaldoDisponivelVencimento"));
    setWindowTitle(QStringLiteral("ZID050 - Relatório de Saldo Disponível por Vencimento"));
}
