/*
 * The parameter window of the available-balance-by-due-date report builds its controls from the
 * generated form, places them in the print base's client area, and binds four catalog statements
 * and two report layouts whose pipelines read those queries. FormShow fills the company list and
 * both dates. The buttons reach run through B_VisualizaClick; hosts and tests can call run with
 * Choices, which goes through choose first. run goes through openChosenReport, which refuses an
 * inverted period or an empty result, and then sends the chosen layout to the printer, the preview
 * or files. The before-print hooks fill each layout's header labels from the controls.
 */
#include "TF_RSaldoDisponivelVencimento.h"

#include "SessionQueries.h"
#include "TF_Preview.h"
#include "Application.h"
#include "DialogService.h"
#include "Report.h"

#include "ui_TF_RSaldoDisponivelVencimento.h"

#include <QComboBox>
#include "DateEdit.h"
#include <QLabel>
#include <QToolButton>
#include <QRadioButton>
#include <QScopeGuard>

// A QPointer, so it reads null once the window it points at is destroyed.
QPointer<TF_RSaldoDisponivelVencimento> F_RSaldoDisponivelVencimento;

namespace {

// The layout comes from the resource ":/reports/layouts/NAME.json"; for "Relatorio" that is
// ":/reports/layouts/Relatorio.json". The caller owns the result.
std::unique_ptr<zrep::Report> loadReport(const char* name)
{
    return std::make_unique<zrep::Report>(
        zrep::loadLayout(QStringLiteral(":/reports/layouts/%1.json").arg(QLatin1String(name))));
}

}  // namespace

TF_RSaldoDisponivelVencimento::TF_RSaldoDisponivelVencimento(QWidget* owner)
    : TF_Print_Form5(owner)
{
    setObjectName(QStringLiteral("F_RSaldoDisponivelVencimento"));
    translateCaption = false;
    setWindowTitle(QStringLiteral("ZID050 - Relatório de Saldo Disponível por Vencimento"));
    setFixedSize(481, 189);

    // The stored positions count from the top of the client area, tool strip
    // included; the controls live below the strip.
    QWidget holder;
    // The generated form is set up on a local holder. Its direct children are re-parented to
    // ClientArea below, so they outlive holder and ui, and the pointers copied from ui stay valid.
    Ui::TF_RSaldoDisponivelVencimento ui;
    ui.setupUi(&holder);
    // For example, a control stored at y=40 under a 26-pixel strip lands at y=14 in ClientArea.
    const int strip = Panel_ToolBar->sizeHint().height();
    // Only direct children are moved; nested widgets travel with their parent.
    for (QWidget* control : holder.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QPoint at = control->pos() - QPoint(0, strip);
        control->setParent(ClientArea);
        control->move(at);
        // Labels size themselves to their text (the substitute of the
        // window's font is wider); a right-aligned one keeps its right edge.
        if (auto* label = qobject_cast<QLabel*>(control); label && label->sizeHint().width() > label->width()) {
            // For example, a label 60 wide whose text needs 75 grows by 15; if it is right-aligned
            // at x=100, it moves to x=85, so its right edge stays at 160.
            const int grow = label->sizeHint().width() - label->width();
            const int left = label->alignment() & Qt::AlignRight ? label->x() - grow : label->x();
            label->setGeometry(left, label->y(), label->sizeHint().width(), label->height());
        }
    }
    Label1 = ui.Label1;
    DBLookupComboBox1 = ui.DBLookupComboBox1;
    Label2 = ui.Label2;
    DateEditInicial = ui.DateEditInicial;
    DateEditFinal = ui.DateEditFinal;
    Label3 = ui.Label3;
    rbAnalitico = ui.rbAnalitico;
    rbSintetico = ui.rbSintetico;
    // Tab order: company, start date, end date, synthetic, analytic.
    setTabOrder(DBLookupComboBox1, DateEditInicial);
    setTabOrder(DateEditInicial, DateEditFinal);
    setTabOrder(DateEditFinal, rbSintetico);
    setTabOrder(rbSintetico, rbAnalitico);

    // Each query takes the catalog statement of that name; it runs only when opened.
    Q_empresa.setStatement(QStringLiteral("Q_empresa"));
    Q_Sintetico.setStatement(QStringLiteral("Q_Sintetico"));
    Q_TotalGeral.setStatement(QStringLiteral("Q_TotalGeral"));
    Q_Analitico.setStatement(QStringLiteral("Q_Analitico"));

    // The shared pipeline ppDBPipelineTotalGeral gives both layouts the same Q_TotalGeral rows.
    // The hooks capture this, so they must not run after the window is gone.
    Relatorio = loadReport("Relatorio");
    Relatorio->setPipeline(QStringLiteral("ppDBPipeline1"), &ppDBPipeline1);
    Relatorio->setPipeline(QStringLiteral("ppDBPipelineTotalGeral"), &ppDBPipelineTotalGeral);
    Relatorio->beforePrint = [this](zrep::Report&) { RelatorioBeforePrint(Relatorio.get()); };
    RelatorioAnalitico = loadReport("RelatorioAnalitico");
    RelatorioAnalitico->setPipeline(QStringLiteral("ppDBPipeline2"), &ppDBPipeline2);
    RelatorioAnalitico->setPipeline(QStringLiteral("ppDBPipelineTotalGeral"), &ppDBPipelineTotalGeral);
    RelatorioAnalitico->beforePrint = [this](zrep::Report&) {
        RelatorioAnaliticoBeforePrint(RelatorioAnalitico.get());
    };

    // Both buttons run the same handler; it tells them apart by the sender.
    EventoImprimeFilho = [this](QObject* Sender) { B_VisualizaClick(Sender); };
}

// Members are destroyed in reverse order: the layouts go first, then the pipelines, and the
// queries they read go last.
TF_RSaldoDisponivelVencimento::~TF_RSaldoDisponivelVencimento() = default;

// With no current item the combo returns an invalid QVariant.
QVariant TF_RSaldoDisponivelVencimento::companyKey() const
{
    return DBLookupComboBox1->currentData();
}

void TF_RSaldoDisponivelVencimento::setCompanyKey(const QVariant& key)
{
    bool numeric = false;
    const double wanted = key.toDouble(&numeric);
    for (int i = 0; i < DBLookupComboBox1->count(); ++i) {
        const QVariant item = DBLookupComboBox1->itemData(i);
        if (numeric ? item.toDouble() == wanted : item == key) {
            DBLookupComboBox1->setCurrentIndex(i);
            return;
        }
    }
    DBLookupComboBox1->setCurrentIndex(-1);
}

// Each show resets both dates to the server's date, reopens Q_empresa and rebuilds the list from
// scratch, then selects the session's company if the list has it.
void TF_RSaldoDisponivelVencimento::FormShow(QObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    DateEditInicial->setDate(DataHoraServidor().date());
    DateEditFinal->setDate(DataHoraServidor().date());
    Q_empresa.open();
    DBLookupComboBox1->clear();
    for (Q_empresa.first(); !Q_empresa.eof(); Q_empresa.next())
        DBLookupComboBox1->addItem(Q_empresa.fieldByName(QStringLiteral("Descrição")).asString(),
                                   Q_empresa.fieldByName(QStringLiteral("Código")).value());
    setCompanyKey(EmpresaAtual());
}

void TF_RSaldoDisponivelVencimento::setReportParams(zdb::Query& query)
{
    query.paramByName(QStringLiteral("codigo_empresa")).setFloat(companyKey().toDouble());
    query.paramByName(QStringLiteral("data_inicial")).setDate(DateEditInicial->date());
    query.paramByName(QStringLiteral("data_final")).setDate(DateEditFinal->date());
}

// Sintetico only when that button is checked; otherwise Analitico.
TF_RSaldoDisponivelVencimento::Choices TF_RSaldoDisponivelVencimento::choices() const
{
    return {companyKey(), DateEditInicial->date(), DateEditFinal->date(),
            rbSintetico->isChecked() ? Variant::Sintetico : Variant::Analitico};
}

// Every control is set before the check, so on UnknownCompany the dates and variant still apply. A
// null company is accepted as Done.
TF_RSaldoDisponivelVencimento::Result TF_RSaldoDisponivelVencimento::choose(const Choices& choices)
{
    setCompanyKey(choices.company);
    DateEditInicial->setDate(choices.from);
    DateEditFinal->setDate(choices.to);
    (choices.variant == Variant::Sintetico ? rbSintetico : rbAnalitico)->setChecked(true);
    // No company is a choice the window allows (the report then asks for 0).
    if (!choices.company.isNull() && !companyKey().isValid())
        return {Outcome::UnknownCompany, {}, {}};
    return {};
}

QString TF_RSaldoDisponivelVencimento::invertedPeriodMessage()
{
    return QStringLiteral("Atenção! A Data Inicial não pode ser maior que a Data Final");
}

// The period is checked before any query opens. Each query is closed before its parameters change,
// so the reopen uses the new values. Only the chosen variant's query is reopened. Only that
// query's row count is checked, not the totals. The returned pointers refer to members of this
// window.
TF_RSaldoDisponivelVencimento::Opened TF_RSaldoDisponivelVencimento::openChosenReport()
{
    // Equal dates pass; only a start strictly after the end is refused.
    if (DateEditInicial->date() > DateEditFinal->date()) {
        const QString message = invertedPeriodMessage();
        zui::DialogService::instance().message(this, message, zui::Icon::Warning, int(zui::Button::Ok));
        return {{Outcome::InvertedPeriod, message, {}}};
    }
    Q_TotalGeral.close();
    setReportParams(Q_TotalGeral);
    Q_TotalGeral.open();
    const bool sintetico = rbSintetico->isChecked();
    zdb::Query& rows = sintetico ? Q_Sintetico : Q_Analitico;
    rows.close();
    setReportParams(rows);
    rows.open();
    if (rows.recordCount() == 0) {
        const QString message = QStringLiteral("Não há dados para a Impressão do Relatório! ");
        zui::DialogService::instance().message(this, message, zui::Icon::Information, int(zui::Button::Ok));
        return {{Outcome::NoData, message, {}}};
    }
    return {{}, sintetico ? Relatorio.get() : RelatorioAnalitico.get(), &rows};
}

// The returned layout already has its queries open. Files writes the PDF first. Only the
// spreadsheet's failure becomes ExportFailed, and it carries the exporter's hidden cause. With
// both paths empty nothing is written and the result is Done.
TF_RSaldoDisponivelVencimento::Result TF_RSaldoDisponivelVencimento::run(Output output, const QString& pdfPath,
                                                                         const QString& xlsxPath)
{
    const Opened opened = openChosenReport();
    if (opened.refused.outcome != Outcome::Done)
        return opened.refused;
    zrep::Report* report = opened.report;
    switch (output) {
    case Output::Printer:
        report->setAllowPrintToFile(true);
        report->setDeviceType(QStringLiteral("Printer"));
        report->print(this);
        break;
    case Output::Screen: {
        report->setDeviceType(QStringLiteral("Screen"));
        F_Preview = new TF_Preview(this);
        // The guard releases the preview when Execute returns or throws.
        const auto release = qScopeGuard([this] { zapp::Application::release(F_Preview); });
        F_Preview->Execute(report);
        break;
    }
    case Output::Files:
        if (!pdfPath.isEmpty())
            exporter().exportPdf(*report, pdfPath);
        // The spreadsheet is written from the rows query, not from the layout.
        if (!xlsxPath.isEmpty() && !exporter().exportSheet(*opened.rows, xlsxPath))
            return {Outcome::ExportFailed, ReportExporter::sheetFailureMessage(), exporter().lastExportError()};
        break;
    }
    return {};
}

// When choose refuses, no query is opened.
TF_RSaldoDisponivelVencimento::Result TF_RSaldoDisponivelVencimento::run(const Choices& choices, Output output,
                                                                         const QString& pdfPath,
                                                                         const QString& xlsxPath)
{
    if (Result chosen = choose(choices); chosen.outcome != Outcome::Done)
        return chosen;
    return run(output, pdfPath, xlsxPath);
}

void TF_RSaldoDisponivelVencimento::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    // Any sender other than B_Imprime, including none, gives the preview.
    const Output output = Sender == static_cast<QObject*>(B_Imprime) ? Output::Printer : Output::Screen;
    // The user was told why; the print base's guard drops the abort.
    if (run(output).outcome != Outcome::Done)
        throw zapp::SilentAbort();
}

// The user, company and period labels are rewritten on every print, with the period shown as the
// start text, " à ", then the end text. The logo flag is passed by reference so each layout keeps
// its own flag.
void TF_RSaldoDisponivelVencimento::fillLabels(zrep::Report& report, const char* user, const char* image,
                                               bool& logoFetched, const char* company, const char* period)
{
    report.component(QLatin1String(user)).text = QStringLiteral("Usuário: ") + UsuarioBanco();
    // The logo of the session's company, fetched once per window and layout;
    // a logo that cannot be read leaves the picture empty.
    if (!logoFetched) {
        // The flag is set before the fetch, so later prints do not fetch again even when this
        // fetch leaves the picture empty.
        logoFetched = true;
        report.component(QLatin1String(image)).image = LogotipoEmpresa();
    }
    report.component(QLatin1String(company)).text = DBLookupComboBox1->currentText();
    report.component(QLatin1String(period)).text =
        DateEditInicial->text() + QStringLiteral(" à ") + DateEditFinal->text();
}

void TF_RSaldoDisponivelVencimento::RelatorioBeforePrint(QObject*)
{
    fillLabels(*Relatorio, "ppNomeUsuario", "ppImage1", m_logoFetched, "ppLblEmpresa", "pplblPeriodo");
}

void TF_RSaldoDisponivelVencimento::RelatorioAnaliticoBeforePrint(QObject*)
{
    fillLabels(*RelatorioAnalitico, "ppLabel30", "ppImage2", m_logoAnaliticoFetched, "ppLabel15", "ppLabel19");
}
