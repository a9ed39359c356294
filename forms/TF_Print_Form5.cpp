#include "TF_Print_Form5.h"
#include "TF_RelatorioExportar.h"

#include "EnterKey.h"
#include "SpeedButton.h"

#include "TF_Preview.h"
#include "Application.h"
#include "DialogService.h"
#include "XlsxFile.h"
#include "zdb.h"
#include "Report.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace {

QToolButton* speedButton(QWidget* window, const char* name, const QIcon& glyph)
{
    auto* b = new SpeedButton(window);
    b->setObjectName(QLatin1String(name));
    // Captions and hints come with the window's language (retranslate).
    b->setUp({}, {}, glyph, QSize(65, 26));
    return b;
}

void ask(QWidget* parent, const QString& text, zui::Icon icon, const QString& caption = {})
{
    zui::DialogService::instance().message(parent, text, icon, int(zui::Button::Ok), caption);
}

const QString kOverwrite = QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");

bool overwriteRefused(QWidget* parent, const QString& caminho)
{
    // A link to nothing is still a name in use: the export would replace it.
    if (const QFileInfo f(caminho); !f.exists() && !f.isSymLink())
        return false;
    return zui::DialogService::instance().message(parent, kOverwrite, zui::Icon::Warning,
                                                  int(zui::Button::Yes) | int(zui::Button::No))
        == zui::Button::No;
}

// The first of the usual names of a spreadsheet program found on the PATH.
QString findProgram(const QStringList& names)
{
    for (const QString& name : names)
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    return {};
}

void launch(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty() || !QProcess::startDetached(program, arguments))
        throw std::runtime_error("the spreadsheet program could not be started");
}

// A date-time field's cell. Stored texts are read as they stand: a trip
// through the local time zone for every cell would cost more than the file.
void writeDateTime(zxlsx::Sheet& sheet, int row, int column, const zdb::Field& f)
{
    const QVariant v = f.value();
    if (v.metaType().id() == QMetaType::QString && v.toString().size() >= 19)
        sheet.writeDateTime(row, column, f.asDate(), QTime::fromString(v.toString().mid(11, 8), u"HH:mm:ss"));
    else if (const QDateTime at = f.asDateTime(); at.isValid())
        sheet.writeDateTime(row, column, at.date(), at.time());
    else
        sheet.writeDate(row, column, {});
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFixedSize(481, 199);
    // A system menu and the close box; no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    B_Visualiza = speedButton(this, "B_Visualiza", standardGlyph(QStyle::SP_FileDialogContentsView));
    B_Imprime = speedButton(this, "B_Imprime", printerGlyph());
    B_Exportar = speedButton(this, "B_Exportar", standardGlyph(QStyle::SP_ArrowRight));
    B_Envia = speedButton(this, "B_Envia", standardGlyph(QStyle::SP_MessageBoxInformation));
    B_Sair = speedButton(this, "B_Sair", standardGlyph(QStyle::SP_DialogCloseButton));
    ToolButton1 = new QFrame(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    QAction* before = ToolBar1->actions().value(0);
    for (QWidget* w : {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime),
                       static_cast<QWidget*>(B_Exportar), static_cast<QWidget*>(B_Envia),
                       static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        ToolBar1->insertWidget(before, w);
    // Hidden until a derived window offers them.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Exportar || ToolBar1->widgetForAction(a) == B_Envia)
            a->setVisible(false);
    retranslate();

    EventoVisualizaFilho = [this](QObject* Sender) { B_VisualizaClick(Sender); };
    EventoImprimeFilho = [this](QObject* Sender) { B_ImprimeClick(Sender); };
    connect(B_Visualiza, &QToolButton::clicked, this,
            zapp::guard(this, [this] { ChamaVisualizaFilho(B_Visualiza); }));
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
    if (event->spontaneous())
        return;
    runFormCreate();
    zapp::handle(this, [this] { FormShow(this); });
}

void TF_Print_Form5::FormCreate(QObject*)
{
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
        event->ignore();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}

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
    TF_Preview* preview = app ? app->createForm<TF_Preview>() : new TF_Preview(this);
    const auto release = qScopeGuard([preview] { zapp::Application::release(preview); });
    preview->Execute(Report);
}

void TF_Print_Form5::exportar_pdf(zrep::Report* ppRelatorio, const QString& caminho)
{
    if (overwriteRefused(this, caminho))
        return;
    ppRelatorio->setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio->setFileName(caminho);
    ppRelatorio->setShowPrintDialog(false);
    ppRelatorio->print(this);
    ask(this, kExported, zui::Icon::Information);
}

void TF_Print_Form5::exportar_excel2(zdb::Query& Q_Registro, const QString& caminho)
{
    try {
        XLS.FileName = caminho;
        ++XLS.addedSheets;
        zxlsx::XlsxFile file(caminho);
        zxlsx::Sheet& sheet = file.addSheet(QStringLiteral("Relatório"));
        Q_Registro.first();
        const int fields = Q_Registro.fieldCount();
        for (int c = 0; c < fields; ++c)
            sheet.writeText(0, c, Q_Registro.field(c).displayName());
        for (int row = 1; !Q_Registro.eof(); ++row, Q_Registro.next()) {
            for (int c = 0; c < fields; ++c) {
                zdb::Field& f = Q_Registro.field(c);
                switch (f.dataType()) {
                // The value as it is: a whole-number reading would drop the cents
                // of a value that the column's type does not expect.
                case zdb::FieldType::Float:
                case zdb::FieldType::Integer: sheet.writeNumber(row, c, f.asFloat()); break;
                case zdb::FieldType::Date: sheet.writeDate(row, c, f.asDate()); break;
                case zdb::FieldType::DateTime: writeDateTime(sheet, row, c, f); break;
                default: sheet.writeText(row, c, f.displayText()); break;
                }
            }
        }
        // The sheets earlier exports of this window added stay behind the first.
        for (int i = 1; i <= XLS.addedSheets; ++i)
            file.addSheet(QStringLiteral("Sheet%1").arg(i + 1));
        file.save();
        lastExportError.clear();
    } catch (const std::exception& error) {
        lastExportError = QString::fromUtf8(error.what());
        ask(this,
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."),
            zui::Icon::Information);
        return;
    }
    if (zui::DialogService::instance().message(this,
                                               QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                                               zui::Icon::Question, int(zui::Button::Yes) | int(zui::Button::No),
                                               QStringLiteral(".:: Processo Concluído ::."))
        == zui::Button::Yes)
        AbrirPlanilha(XLS.FileName);
}

void TF_Print_Form5::exportar_excel(zdb::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (overwriteRefused(this, caminho))
        return;
    const int columns = NumeroTotalColunas == 0 ? Q_Registro.fieldCount() : NumeroTotalColunas;
    zxlsx::XlsxFile file(caminho);
    zxlsx::Sheet& sheet = file.addSheet(QStringLiteral("Sheet1"));
    constexpr double kDefaultWidth = 8.43; // a new sheet's column width
    QVector<double> widths(columns, kDefaultWidth);
    const QLocale locale;
    Q_Registro.first();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    for (int r = 1; !Q_Registro.eof(); ++r, Q_Registro.next()) {
        // Titles with the first row (the writer takes the rows in order).
        for (int c = 0; r == 1 && c < columns; ++c) {
            const QString title = Q_Registro.field(c).displayName();
            if (widths[c] < title.size())
                widths[c] = title.size() + 3;
            sheet.writeText(0, c, title);
        }
        for (int c = 0; c < columns; ++c) {
            zdb::Field& f = Q_Registro.field(c);
            const QString text = f.displayText();
            if (!f.isNull() && widths[c] < text.size())
                widths[c] = text.size() + 10;
            bool number = f.dataType() == zdb::FieldType::Float || f.dataType() == zdb::FieldType::Integer;
            const double value = number ? f.asFloat() : locale.toDouble(text, &number);
            if (number && !f.isNull()) {
                sheet.writeNumber(r, c, value);
            } else if (f.dataType() == zdb::FieldType::Date) {
                sheet.writeDate(r, c, f.asDate());
            } else if (f.dataType() == zdb::FieldType::DateTime) {
                writeDateTime(sheet, r, c, f);
            } else if (const QDate day = QDate::fromString(text, zapp::shortDateFormat()); day.isValid()) {
                sheet.writeDate(r, c, day);
            } else {
                sheet.writeText(r, c, text);
            }
        }
    }
    for (int c = 0; c < columns; ++c)
        if (widths[c] != kDefaultWidth)
            sheet.setColumnWidth(c, widths[c]);
    file.save();
    ask(this, kExported, zui::Icon::Information);
}

void TF_Print_Form5::exportar_relatorio(zdb::Query& Q_Registro, zrep::Report* ppRelatorio, int NumeroTotalColunas)
{
    zapp::Application* app = zapp::Application::instance();
    auto* dialog = app ? app->createForm<TF_RelatorioExportar>() : new TF_RelatorioExportar(this);
    const auto release = qScopeGuard([dialog] { zapp::Application::release(dialog); });
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->runFormCreate();
    zapp::Application::showModal(dialog);
}

QString TF_Print_Form5::openOfficeUrl(const QString& caminho)
{
    QString path = caminho;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path of this platform already starts with the separator.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral("file:///") + path;
}

void TF_Print_Form5::AbrirPlanilhaExcel(const QString& caminho)
{
    launch(findProgram({QStringLiteral("excel")}), {caminho});
}

void TF_Print_Form5::AbrirPlanilhaOpenOffice(const QString& caminho)
{
    launch(findProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice"), QStringLiteral("ooffice")}),
           {QStringLiteral("--calc"), openOfficeUrl(caminho)});
}

void TF_Print_Form5::AbrirPlanilha(const QString& caminho)
{
    try {
        AbrirPlanilhaExcel(caminho);
        return;
    } catch (const std::exception&) {
    }
    try {
        AbrirPlanilhaOpenOffice(caminho);
        return;
    } catch (const std::exception&) {
    }
    ask(this,
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!"),
        zui::Icon::Warning, QStringLiteral(".:: Advertência ::."));
}
