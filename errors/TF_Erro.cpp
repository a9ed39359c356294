/*
 * Implements the frameless error dialog. Translate is its entry point. An m_depth counter sends an
 * exception raised while the dialog is already busy to a plain message box instead. A message
 * containing "CTB_ONLINE" goes to accountingPath, which records the inconsistencies, lists them in
 * the viewer and resets them. Any other message is reworded by the "MensagemErro" query, with the
 * raw text kept in sMensagemTecnica for the clipboard. The pictures are drawn on the first show,
 * and under the scripted dialog service the texts are handed to the script instead of being shown.
 */
#include "TF_Erro.h"

#include "TF_Global_Form5.h"
#include "ErrorStatements.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "Application.h"
#include "DialogService.h"
#include "zdb.h"
#include "Error.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kBlue(0, 51, 153);

// An engine error supplies its own message; for any other exception, what() is read as UTF-8.
QString messageOf(const std::exception& E)
{
    if (const auto* engine = dynamic_cast<const zcore::Error*>(&E))
        return engine->message();
    return QString::fromUtf8(E.what());
}

// With the scripted dialog service (tests, headless runs) a window is
// answered by the script instead of being shown: it records what the user
// would have read.
bool scripted()
{
    return dynamic_cast<zui::ScriptedDialogs*>(&zui::DialogService::instance()) != nullptr;
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent)
{
    // Both translated and accountingPath run catalog statements, so the statements are loaded
    // before any message can arrive.
    errors::loadStatements();
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // With no frame there is no title bar, which is why showEvent activates the window itself.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setFont(TF_Global_Form5::formFont(11));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFont(TF_Global_Form5::formFont(11));
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));
    // A custom menu policy makes the memo emit customContextMenuRequested instead of showing its
    // standard edit menu.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setFont(TF_Global_Form5::formFont(11, true));
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter closes the dialog while the memo, the only control that takes
    // focus, has it.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    // With WidgetShortcut the Enter keys fire only through a widget that holds the action, so the
    // action must be added to Memo1.
    Memo1->addAction(Fechar1);

    connect(SpeedButton1, &QToolButton::clicked, this, zapp::guard(this, [this] { SpeedButton1Click(SpeedButton1); }));
    connect(Fechar1, &QAction::triggered, this, zapp::guard(this, [this] { SpeedButton1Click(Fechar1); }));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            zapp::guard(this, [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); }));
    // The request position is in memo coordinates and is mapped to the screen before the menu
    // runs.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            zapp::guard(this, [this](const QPoint& at) { PopupMenu1->exec(Memo1->mapToGlobal(at)); }));
}

TF_Erro::~TF_Erro() = default;

QPixmap TF_Erro::backgroundPicture()
{
    QPixmap picture(479, 209);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The left 140 pixels are a gradient from a darker blue to kBlue.
    const int band = 140;
    QLinearGradient fill(0, 0, band, 0);
    fill.setColorAt(0, kBlue.darker(130));
    fill.setColorAt(1, kBlue);
    p.fillRect(0, 0, band, picture.height(), fill);
    // The product's name runs up the band.
    QFont name(QStringLiteral("Arial"));
    name.setPixelSize(44);
    name.setBold(true);
    name.setItalic(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.save();
    // The origin moves to the band's middle, shifted 16 px right, and the -90° turn makes the text
    // read bottom to top. The text rect is as long as the picture is high and centred on that
    // origin.
    p.translate(band / 2 + 16, picture.height() / 2);
    p.rotate(-90);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRect(-picture.height() / 2, -30, picture.height(), 60), Qt::AlignCenter, QStringLiteral("VARKO"));
    p.restore();
    // Antialiasing is turned off so that the 2 px border lands on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(1, 1, picture.width() - 2, picture.height() - 2));
    return picture;
}

QPixmap TF_Erro::warningPicture()
{
    QPixmap picture(48, 49);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre sits up and to the left of the disc's centre, which gives the disc a
    // highlight.
    QRadialGradient disc(QPointF(18, 16), 30);
    disc.setColorAt(0, kBlue.lighter(160));
    disc.setColorAt(1, kBlue);
    p.setPen(QPen(kBlue.darker(140), 1));
    p.setBrush(disc);
    p.drawEllipse(QRectF(1.5, 2, 45, 45));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A bar that narrows from 8 px wide at the top to 4 px at the bottom, with the dot below it,
    // forms the exclamation mark.
    QPainterPath bar;
    bar.moveTo(20, 10);
    bar.lineTo(28, 10);
    bar.lineTo(26, 31);
    bar.lineTo(22, 31);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QRectF(20.5, 34, 7, 7));
    return picture;
}

void TF_Erro::showEvent(QShowEvent* event)
{
    // The pictures are drawn when the dialog first shows: it is made at load, and most sessions never see it.
    if (Image1->pixmap().isNull()) {
        Image1->setPixmap(backgroundPicture());
        Image2->setPixmap(warningPicture());
    }
    QDialog::showEvent(event);
    // Centring waits until after the base show, when the dialog's screen is known.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Without a title bar the user cannot click it active; Enter must work at once.
    activateWindow();
    Memo1->setFocus();
}

void TF_Erro::Translate(QObject* Sender, const std::exception& E)
{
    Q_UNUSED(Sender);
    const QString message = messageOf(E);
    if (m_depth > 0) {
        // Raised while this dialog (or the viewer it opened) is modal: a box
        // of its own, never a second round through this window.
        zui::DialogService::instance().message(nullptr, translated(message, nullptr), zui::Icon::Error,
                                               int(zui::Button::Ok), windowTitle());
        return;
    }
    ++m_depth;
    // The guard also restores m_depth when accountingPath throws, so the next error is handled
    // normally.
    const auto leave = qScopeGuard([this] { --m_depth; });
    // The marker may appear anywhere in the message.
    if (message.contains(QLatin1String("CTB_ONLINE"))) {
        accountingPath(message);
        return;
    }
    QString failure;
    const QString shown = translated(message, &failure);
    sMensagemTecnica = message;
    // The technical text also records why the wording could not be fetched.
    if (!failure.isEmpty())
        sMensagemTecnica += QStringLiteral("\r\n\r\nA mensagem não pôde ser traduzida: ") + failure;
    Memo1->setPlainText(shown);
    showModalMessage();
}

QString TF_Erro::translated(const QString& message, QString* failure) const
{
    try {
        zdb::Query query;
        query.setStatement(QStringLiteral("MensagemErro"));
        query.paramByName(QStringLiteral("1")).setString(message);
        query.open();
        const QString text = query.fieldByName(QStringLiteral("mensagem")).asString();
        // An empty wording would leave the user with an empty box.
        return text.trimmed().isEmpty() ? message : text;
    } catch (const std::exception& error) {
        if (failure)
            *failure = messageOf(error);
        return message;
    }
}

void TF_Erro::showModalMessage()
{
    // The memo text has already been set, so the script receives exactly what the dialog would
    // show.
    if (scripted()) {
        zui::DialogService::instance().message(this, Memo1->toPlainText(), zui::Icon::Error, int(zui::Button::Ok),
                                               windowTitle());
        return;
    }
    zapp::Application::showModal(this);
}

void TF_Erro::accountingPath(const QString& message)
{
    try {
        // If recording fails, no viewer exists yet; the outer catch reports the failure and the
        // reset never runs.
        errors::execBlock(QStringLiteral("GravaInconsistencia"));
        // The QPointer drops to null if the viewer is deleted elsewhere. The release call also
        // receives null when creating the viewer failed.
        QPointer<TF_ProcessarContabilizacaoInconsistencia> viewer;
        auto releaseAndReset = [&viewer] {
            zapp::Application::release(viewer);
            errors::execBlock(QStringLiteral("ZeraInconsistencia"));
        };
        try {
            zapp::Application* app = zapp::Application::instance();
            // When there is no Application instance, the viewer is created directly, with this
            // dialog's window as its parent.
            viewer = app ? app->createForm<TF_ProcessarContabilizacaoInconsistencia>()
                         : new TF_ProcessarContabilizacaoInconsistencia(window());
            viewer->runFormCreate();
            viewer->loadInconsistencias();
            // The viewer is shown only when there are inconsistency rows to list.
            if (viewer->Q_Inconsistencia.recordCount() > 0) {
                if (scripted())
                    zui::DialogService::instance().message(viewer, viewer->listing(), zui::Icon::Information,
                                                           int(zui::Button::Ok), viewer->windowTitle());
                else
                    zapp::Application::showModal(viewer);
            }
        } catch (...) {
            // On any failure the viewer is still released and the inconsistencies reset. An error
            // from that cleanup is dropped, and the original failure is rethrown.
            try {
                releaseAndReset();
            } catch (const std::exception&) {
                // The first failure is the one to report.
            }
            throw;
        }
        releaseAndReset();
    } catch (const zapp::SilentAbort&) {
        // A silent abort passes through unchanged, so that it is not turned into a message.
        throw;
    } catch (const std::exception& failure) {
        // The default display gets both texts: what the user did and why
        // the inconsistencies could not be listed.
        throw std::runtime_error((message + QStringLiteral("\n\n") + messageOf(failure)).toStdString());
    }
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    accept();
}

QString TF_Erro::technicalText() const
{
    // Each line of the memo ends with a line break of its own, so the shown
    // message is followed by an empty line before the blank separator.
    QString shown;
    const QString memo = Memo1->toPlainText();
    if (!memo.isEmpty())
        shown = memo.split(u'\n').join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), shown, QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    QGuiApplication::clipboard()->setText(technicalText());
}
