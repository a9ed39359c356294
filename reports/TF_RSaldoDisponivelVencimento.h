#pragma once
// The parameter window of report ZID050, "Saldo Disponível por Vencimento":
// the user picks a company, a period and the synthetic or analytic variant,
// then views the report on screen or prints it.

#include "TF_Print_Form5.h"
#include "Cursor.h"
#include "zdb.h"

#include <QPointer>

#include <memory>

class QComboBox;
class DateEdit;
class QLabel;
class QRadioButton;
class TF_Preview;

namespace zrep {
class Report;
}

class TF_RSaldoDisponivelVencimento : public TF_Print_Form5 {
    Q_OBJECT

public:
    explicit TF_RSaldoDisponivelVencimento(QWidget* owner = nullptr);
    ~TF_RSaldoDisponivelVencimento() override;

    QLabel* Label1 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    DateEdit* DateEditInicial = nullptr;
    DateEdit* DateEditFinal = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* rbAnalitico = nullptr;
    QRadioButton* rbSintetico = nullptr;

    zdb::Query Q_empresa;
    zdb::Query Q_Sintetico;
    zdb::Query Q_TotalGeral;
    zdb::Query Q_Analitico;
    zrep::QueryCursor ppDBPipeline1{Q_Sintetico};
    zrep::QueryCursor ppDBPipeline2{Q_Analitico};
    zrep::QueryCursor ppDBPipelineTotalGeral{Q_TotalGeral};
    std::unique_ptr<zrep::Report> Relatorio;
    std::unique_ptr<zrep::Report> RelatorioAnalitico;
    QPointer<TF_Preview> F_Preview;

    void FormShow(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;
    virtual void RelatorioBeforePrint(QObject* Sender);
    virtual void RelatorioAnaliticoBeforePrint(QObject* Sender);

    // The key ("Código") of the company chosen in DBLookupComboBox1; null when
    // none is chosen. Setting a key that is not in the list chooses nothing.
    QVariant companyKey() const;
    void setCompanyKey(const QVariant& key);

    // Writes the chosen variant to files instead of showing it: the run's
    // checks and queries, then the print base's exports (an empty path skips
    // that file). Failures propagate; a check that told the user why ends in
    // a SilentAbort.
    void exportChosen(const QString& pdfPath, const QString& xlsxPath);

private:
    // Checks the period and opens the totals and the chosen variant's rows.
    // Returns the chosen layout and its query.
    std::pair<zrep::Report*, zdb::Query*> openChosenReport();
    void setReportParams(zdb::Query& query);
    void fillLabels(zrep::Report& report, const char* user, const char* image, bool& logoFetched,
                    const char* company, const char* period);

    bool m_logoFetched = false;         // ppImage1 of Relatorio
    bool m_logoAnaliticoFetched = false; // ppImage2 of RelatorioAnalitico
};

// The newest report window; cleared when that window is destroyed.
extern QPointer<TF_RSaldoDisponivelVencimento> F_RSaldoDisponivelVencimento;
