#pragma once
// TF_Print_Form5: the base of every report parameter window. It gives the tool
// strip ("&Visualiza", "&Imprime", "&Sair"), the guard that keeps the view and
// print actions from running twice at once, the preview launch and the
// exports under their usual names (the work is ReportExporter's).
//
// A derived window overrides B_VisualizaClick / B_ImprimeClick / FormShow and
// calls the base first. The click handlers stored at creation are, as in a
// stored window description, the virtual handlers; a derived window that binds
// another handler to a button sets EventoVisualizaFilho / EventoImprimeFilho in
// its constructor. Every handler runs through the module's exception wrapper.

#include "TF_Global_Form5.h"
#include "ReportExporter.h"

#include <QPointer>

#include <functional>

class QToolButton;
class QPrinter;
class TF_Preview;

namespace zdb {
class Query;
}
namespace zrep {
class Report;
}

class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    using Handler = std::function<void(QObject* Sender)>;

    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;
    QToolButton* B_Envia = nullptr;
    QToolButton* B_Sair = nullptr;
    QFrame* ToolButton1 = nullptr;

    bool BotaoClicado = false;
    Handler EventoVisualizaFilho;
    Handler EventoImprimeFilho;

    // The window's exports: the spreadsheet counter and the last failure.
    ReportExporter& exporter() { return m_exporter; }
    const QString& lastExportError() const { return m_exporter.lastExportError(); }

    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);

    void Preview(QObject* Sender, zrep::Report* Report);
    void exportar_pdf(zrep::Report* ppRelatorio, const QString& caminho);
    void exportar_excel2(zdb::Query& Q_Registro, const QString& caminho);
    void exportar_excel(zdb::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void exportar_relatorio(zdb::Query& Q_Registro, zrep::Report* ppRelatorio, int NumeroTotalColunas);
    void AbrirPlanilha(const QString& caminho);

    // Runs FormCreate once; called at the first show when the creator has not.
    void runFormCreate();

    // See ReportExporter::openOfficeUrl.
    static QString openOfficeUrl(const QString& caminho);

protected:
    // False once a derived window gives its own caption.
    bool translateCaption = true;

    void ChamaVisualizaFilho(QObject* Sender);
    void ChamaImprimeFilho(QObject* Sender);
    void AbrirPlanilhaExcel(const QString& caminho);
    void AbrirPlanilhaOpenOffice(const QString& caminho);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void guardedClick(QObject* Sender, const Handler& handler);
    bool m_created = false;
    ReportExporter m_exporter;
};
