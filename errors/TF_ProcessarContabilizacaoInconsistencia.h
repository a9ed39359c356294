#pragma once
// TF_ProcessarContabilizacaoInconsistencia: lists the accounting
// inconsistencies the host recorded for an operation its online accounting
// check refused, and prints them. The error dialog creates it, reopens
// Q_Inconsistencia, shows it only when there are rows, and releases it.

#include "TF_Single_Form5.h"
#include "zdb.h"

#include <memory>

class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace zrep {
class Cursor;
class Report;
}  // namespace zrep

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QToolButton* B_Imprime = nullptr;
    QTableView* cxGrid1 = nullptr;
    QLabel* cxGrid1Footer = nullptr;  // the footer's count under "Empresa"
    QStandardItemModel* DS_Inconsistencia = nullptr;
    zdb::Query Q_Inconsistencia;
    std::unique_ptr<zrep::Report> Relatorio;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void RelatorioBeforePrint(QObject* Sender);

    // Closes and reopens Q_Inconsistencia; the grid follows.
    void reopenInconsistencia();
    // What the window reads when it is created: the inconsistencies, the
    // company and the period of the printout. Run by its creator, so that a
    // failure reaches the creator rather than the application's exception event.
    void loadInconsistencias();
    // The grid as text: captions, one tab-separated line per row, the footer.
    QString listing() const;
    // The footer's text for a row count ("Total:,0").
    static QString footerText(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillGrid();
    void placeFooter();

    std::unique_ptr<zrep::Cursor> Q_Relatorio;
};
