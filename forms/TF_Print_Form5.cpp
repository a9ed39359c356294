/*
 * Builds the tool strip shared by report parameter windows and routes its clicks: "&Visualiza" and
 * "&Imprime" pass their stored handler through guardedClick, so a press while either one still
 * runs is dropped, while "&Sair" closes directly. FormCreate runs at most once, at the first
 * non-spontaneous show unless the creator ran it already, and FormShow follows on every such show.
 * Preview and exportar_relatorio create a child window, run it modally and release it however they
 * leave. The export and spreadsheet methods hand the work to ReportExporter.
 */
#include "TF_Print_Form5.h"
#include "TF_RelatorioExportar.h"

#include "EnterKey.h"
#include "SpeedButton.h"

#include "TF_Preview.h"
#include "Application.h"
#include "DialogService.h"
#include "Report.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPrinter>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Caption and hint start empty and are filled by retranslate, which the constructor calls once
// every button exists.
QToolButton* speedButton(QWidget* window, const char* name, const QIcon& glyph)
{
    auto* b = new SpeedButton(window);
    b->setObjectName(QLatin1String(name));
    // Captions and hints come with the window's language (retranslate).
    b->setUp({}, {}, glyph, QSize(65, 26));
    return b;
}

}  // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
    , m_exporter(this)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFixedSize(481, 199);
    // A system menu and the close box; no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    B_Visualiza = speedButton(this, "B_Visualiza", standardGlyph(QStyle::SP_FileDialogContentsView));
    B_Imprime = speedButton(this, "B_Imprime", printerGlyph());
    B_Exportar = speedButton(this, "B_Exportar", standardGlyph(QStyle::SP_ArrowRight));
    B_Envia = speedButton(this, "B_Envia", standardGlyph(QStyle::SP_MessageBoxInformation));
    B_Sair = speedButton(this, "B_Sair", standardGlyph(QStyle::SP_DialogCloseButton));
    ToolButton1 = new QFrame(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    // The first existing action, or null on an empty toolbar; inserting before null appends, so
    // the six widgets keep this order ahead of anything the toolbar already holds.
    QAction* before = ToolBar1->actions().value(0);
    for (QWidget* w :
         {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime), static_cast<QWidget*>(B_Exportar),
          static_cast<QWidget*>(B_Envia), static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        ToolBar1->insertWidget(before, w);
    // Hidden until a derived window offers them.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Exportar || ToolBar1->widgetForAction(a) == B_Envia)
            a->setVisible(false);
    // Must follow the creation of all five buttons, since retranslate dereferences each of them.
    retranslate();

    // By default each stored handler just calls the virtual one, so an override of
    // B_VisualizaClick is reached; a derived constructor runs after this one and may replace the
    // lambda.
    EventoVisualizaFilho = [this](QObject* Sender) { B_VisualizaClick(Sender); };
    EventoImprimeFilho = [this](QObject* Sender) { B_ImprimeClick(Sender); };
    // The view and print clicks go through the Chama* wrappers so the BotaoClicado guard applies;
    // "&Sair" bypasses it.
    connect(B_Visualiza, &QToolButton::clicked, this, zapp::guard(this, [this] { ChamaVisualizaFilho(B_Visualiza); }));
    connect(B_Imprime, &QToolButton::clicked, this, zapp::guard(this, [this] { ChamaImprimeFilho(B_Imprime); }));
    connect(B_Sair, &QToolButton::clicked, this, zapp::guard(this, [this] { B_SairClick(B_Sair); }));

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::retranslate()
{
    if (translateCaption)
        setWindowTitle(tr("Relatorio"));
    B_Visualiza->setText(tr("&Visualiza"));
    B_Visualiza->setToolTip(tr("Exibir o relatório em vídeo"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Exportar->setText(tr("E&xportar"));
    B_Exportar->setToolTip(tr("Exportar"));
    B_Envia->setText(tr("&Envia"));
    B_Envia->setToolTip(tr("Enviar E-mail"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
}

void TF_Print_Form5::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TF_Global_Form5::changeEvent(event);
}

// The flag is set before the call, so a FormCreate that throws or shows the window again never
// runs a second time.
void TF_Print_Form5::runFormCreate()
{
    if (m_created)
        return;
    m_created = true;
    zapp::handle(this, [this] { FormCreate(this); });
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // Shows coming from the window system, such as a restore, are skipped; only shows the program
    // asks for run FormCreate and FormShow.
    if (event->spontaneous())
        return;
    runFormCreate();
    zapp::handle(this, [this] { FormShow(this); });
}

void TF_Print_Form5::FormCreate(QObject*)
{
    // Pending events are handled before a derived setup runs, and the click guard starts released.
    QCoreApplication::processEvents();
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*) {}
void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    QPrinter printer;
    zui::DialogService::instance().print(this, printer, false);
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key)
{
    nextControlOnEnter(this, Key);
}

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event)
{
    return zapp::handleEvent(this, [&] {
        if (previewEnter(this, watched, event, [this](QChar& Key) { FormKeyPress(this, Key); }))
            return true;
        return TF_Global_Form5::eventFilter(watched, event);
    });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    // A report window closes through "&Sair" or its close box only: the
    // dialog's Esc-to-close is not this window's.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Ignoring leaves the key to the parent widget; Esc with any modifier still reaches the
        // base handler.
        event->ignore();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}

// Example: "&Visualiza" opens a modal preview whose event loop lets "&Imprime" be clicked;
// BotaoClicado is still true, so SilentAbort is thrown and the second handler never starts. The
// scope guard clears the flag even when the handler throws. Focus is cleared before the check, so
// this happens on the refused path too. An empty handler only sets and clears the flag.
void TF_Print_Form5::guardedClick(QObject* Sender, const Handler& handler)
{
    // The control that had focus completes its pending edit.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (BotaoClicado)
        throw zapp::SilentAbort();
    BotaoClicado = true;
    const auto release = qScopeGuard([this] { BotaoClicado = false; });
    if (handler)
        handler(Sender);
}

void TF_Print_Form5::ChamaVisualizaFilho(QObject* Sender)
{
    guardedClick(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ChamaImprimeFilho(QObject* Sender)
{
    guardedClick(Sender, EventoImprimeFilho);
}

void TF_Print_Form5::Preview(QObject*, zrep::Report* Report)
{
    zapp::Application* app = zapp::Application::instance();
    // Without an Application instance the preview becomes a plain child of this window; either way
    // release runs on return or throw.
    TF_Preview* preview = app ? app->createForm<TF_Preview>() : new TF_Preview(this);
    const auto release = qScopeGuard([preview] { zapp::Application::release(preview); });
    preview->Execute(Report);
}

void TF_Print_Form5::exportar_pdf(zrep::Report* ppRelatorio, const QString& caminho)
{
    m_exporter.exportPdf(*ppRelatorio, caminho);
}

void TF_Print_Form5::exportar_excel2(zdb::Query& Q_Registro, const QString& caminho)
{
    m_exporter.exportSheet(Q_Registro, caminho);
}

void TF_Print_Form5::exportar_excel(zdb::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    m_exporter.exportSheetWithWidths(Q_Registro, caminho, NumeroTotalColunas);
}

void TF_Print_Form5::exportar_relatorio(zdb::Query& Q_Registro, zrep::Report* ppRelatorio, int NumeroTotalColunas)
{
    zapp::Application* app = zapp::Application::instance();
    auto* dialog = app ? app->createForm<TF_RelatorioExportar>() : new TF_RelatorioExportar(this);
    const auto release = qScopeGuard([dialog] { zapp::Application::release(dialog); });
    // All three fields are set before runFormCreate and showModal so both see them; the query is
    // held by address, which stays valid because the dialog is released before this method
    // returns.
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->runFormCreate();
    zapp::Application::showModal(dialog);
}

QString TF_Print_Form5::openOfficeUrl(const QString& caminho)
{
    return ReportExporter::openOfficeUrl(caminho);
}

void TF_Print_Form5::AbrirPlanilhaExcel(const QString& caminho)
{
    ReportExporter::openInExcel(caminho);
}

void TF_Print_Form5::AbrirPlanilhaOpenOffice(const QString& caminho)
{
    ReportExporter::openInOpenOffice(caminho);
}

void TF_Print_Form5::AbrirPlanilha(const QString& caminho)
{
    // Unlike the Excel and OpenOffice variants, which call static members, this goes through the
    // window's own exporter instance.
    m_exporter.openSpreadsheet(caminho);
}
