#pragma once
// TF_RelatorioExportar: where and in which format a report's data is saved.
// "Excel" writes the query's rows to the path as typed; "PDF" renders the
// report to the path with ".pdf" appended. The dialog's own exporter writes
// them (its spreadsheet counter lives as long as the dialog); the dialog stays
// open after each one.

#include "TF_Consult_Form5.h"
#include "ReportExporter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zdb {
class Query;
}
namespace zrep {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr;  // "Excel" (0), "PDF" (1)
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;

    // Set by the opener before the dialog shows.
    zdb::Query* Q_Registro = nullptr;
    zrep::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;  // handed over, used by neither export

    void FormShow(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    virtual void b_arquivoClick(QObject* Sender);

    ReportExporter& exporter() { return m_exporter; }

private:
    ReportExporter m_exporter;
};
