#pragma once
// The parameter window of report ZID050, "Saldo Disponível por Vencimento":
// the user picks a company, a period and the synthetic or analytic variant,
// then views the report on screen or prints it.

#include "TF_Print_Form5.h"
#include "Cursor.h"
#include "zdb.h"

#include <QDate>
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

    // The run interface. The buttons, the host's render and the tests all
    // go through it; callers decide on the typed outcome, never on the text
    // of a message. The window still tells the user what it always told.
    enum class Variant { Analitico, Sintetico };
    struct Choices {
        QVariant company;  // "Código" of a company in the list (0: "< Todas >"); null: none
        QDate from, to;
        Variant variant = Variant::Analitico;
    };
    enum class Output {
        Screen,  // the preview
        Printer,  // the print dialog, then the printer
        Files,  // the exports to the paths given (an empty path skips that file)
    };
    enum class Outcome {
        Done,
        UnknownCompany,  // the company is not in this user's list; nothing is chosen
        InvertedPeriod,  // the first day is after the last; told to the user
        NoData,  // the chosen variant has no rows; told to the user
        ExportFailed,  // the spreadsheet could not be written; the user saw the fixed message
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message;  // what the window told the user about it (empty: nothing)
        QString cause;  // ExportFailed: the cause the window keeps to itself
    };

    // What the window tells a user who chose a first day after the last.
    static QString invertedPeriodMessage();

    // What the controls hold now.
    Choices choices() const;
    // Sets the controls; UnknownCompany leaves the company unchosen.
    Result choose(const Choices& choices);
    // Checks the period, opens the chosen variant and sends it to the output.
    // Database and engine failures propagate as exceptions.
    Result run(Output output, const QString& pdfPath = {}, const QString& xlsxPath = {});
    Result run(const Choices& choices, Output output, const QString& pdfPath = {}, const QString& xlsxPath = {});

private:
    // Checks the period and opens the totals and the chosen variant's rows:
    // the chosen layout and its query, or why not (the user was told).
    struct Opened {
        Result refused;
        zrep::Report* report = nullptr;
        zdb::Query* rows = nullptr;
    };
    Opened openChosenReport();
    void setReportParams(zdb::Query& query);
    void fillLabels(zrep::Report& report, const char* user, const char* image, bool& logoFetched, const char* company,
                    const char* period);

    bool m_logoFetched = false;  // ppImage1 of Relatorio
    bool m_logoAnaliticoFetched = false;  // ppImage2 of RelatorioAnalitico
};

// The newest report window; cleared when that window is destroyed.
extern QPointer<TF_RSaldoDisponivelVencimento> F_RSaldoDisponivelVencimento;
