/*
 * Builds the report preview window in code: a tool strip with exit and print buttons and a panel
 * of paging and zoom groups, the report viewer filling the middle, and a one-line status panel,
 * plus a context menu whose items also serve as window shortcuts. Execute attaches a report and
 * runs the window modally and maximised; on each show, focus goes to the page box, whose first
 * entry renders the report. Paging buttons, keys pressed in the page box and the zoom list drive
 * the viewer, while the viewer's page and status signals flow back into the page box and status
 * line.
 */
#include "TF_Preview.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "TF_Global_Form5.h"
#include "TNumEdit.h"
#include "SpeedButton.h"
#include "handlers.h"
#include "ReportViewer.h"
#include "Report.h"

namespace {

// The glyph-only paging buttons.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap glyph)
{
    // Icon only, 25 x 25; without focus, a click leaves keyboard focus in the page box.
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(standardGlyph(glyph));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(25, 25);
    return b;
}

// The caption label is created as the panel's child and handed back through `caption`; the caller
// must put it in the panel's layout itself.
QFrame* group(QWidget* parent, const char* name, QSize size, QLabel*& caption, const char* labelName,
              const QString& text)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFixedSize(size);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    caption = new QLabel(text, panel);
    caption->setObjectName(QLatin1String(labelName));
    caption->setAlignment(Qt::AlignHCenter);
    caption->setStyleSheet(QStringLiteral("color: navy;"));
    return panel;
}

}  // namespace

TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(979, 692);
    setFont(TF_Global_Form5::formFont());

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // 55 pixels hold the 50-pixel speed buttons and the 50-pixel group panel.
    ToolBar1->setFixedHeight(55);
    ToolBar1->setMovable(false);
    ToolBar1->setFocusPolicy(Qt::NoFocus);

    auto* sair = new SpeedButton(this);
    sair->setObjectName(QStringLiteral("B_Sair"));
    // Set before setUp: glyphRect takes the smaller of this size and the height the caption leaves
    // free.
    sair->setIconSize(QSize(24, 24));
    sair->setUp(QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), standardGlyph(QStyle::SP_DialogCloseButton),
                QSize(65, 50));
    auto* imprime = new SpeedButton(this);
    imprime->setObjectName(QStringLiteral("B_Imprime"));
    imprime->setIconSize(QSize(24, 24));
    imprime->setUp(QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), printerGlyph(), QSize(65, 50));
    B_Sair = sair;
    B_Imprime = imprime;
    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    // The separator's action carries the object name, as the strip's other items do.
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("ToolButton7"));

    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // Wide enough for the 155- and 138-pixel groups; the stretch at the end keeps them on the
    // left.
    Panel4->setFixedSize(543, 50);
    auto* groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);

    Panel2 = group(Panel4, "Panel2", QSize(155, 49), Label2, "Label2", QStringLiteral("Paginação"));
    auto* paging = new QVBoxLayout(Panel2);
    paging->setContentsMargins(2, 1, 2, 2);
    paging->setSpacing(0);
    paging->addWidget(Label2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    paging->addLayout(row);
    SpeedButton3 = speedButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    SpeedButton4 = speedButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    // The page box: whole numbers only, starting at page 1.
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->setAlignment(TNumEdit::TAlignment::taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFont(TF_Global_Form5::formFont(13, true));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setValue(1);
    SpeedButton5 = speedButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    SpeedButton6 = speedButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    // The order of this list is the order of the row, left to right.
    for (QWidget* w :
         {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(NumEdit1),
          static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6)})
        row->addWidget(w);

    Panel3 = group(Panel4, "Panel3", QSize(138, 49), Label3, "Label3", QStringLiteral("Zoom"));
    auto* zoom = new QVBoxLayout(Panel3);
    zoom->setContentsMargins(6, 1, 6, 2);
    zoom->setSpacing(0);
    zoom->addWidget(Label3);
    ComboBoxZoom = new QComboBox(Panel3);
    ComboBoxZoom->setObjectName(QStringLiteral("ComboBoxZoom"));
    ComboBoxZoom->setToolTip(QStringLiteral("Zoom"));
    ComboBoxZoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                            QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                            QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%")});
    zoom->addWidget(ComboBoxZoom);
    // 124 pixels hold "Largura da Página" in the windows' own font only; with
    // a substitute the list and its group grow until the longest item fits.
    ComboBoxZoom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A hint of 110 keeps 124; a hint of 140 gives 140. The group adds 14 (6 + 6 layout margins
    // and the one-pixel sunken frame on each side), so 124 gives the 138 set when the group was
    // made.
    ComboBoxZoom->setFixedWidth(std::max(124, ComboBoxZoom->sizeHint().width()));
    Panel3->setFixedWidth(ComboBoxZoom->width() + 14);
    groups->addWidget(Panel2);
    groups->addWidget(Panel3);
    groups->addStretch();
    ToolBar1->addWidget(Panel4);

    ppViewer1 = new zrep::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // The viewer and its scroll bars never take focus, so keys stay in the page box, whose event
    // filter scrolls the viewer.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ppViewer1->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    ppViewer1->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto* status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(TF_Global_Form5::formFont(11, true));
    L_Status->setStyleSheet(QStringLiteral("color: black;"));
    status->addWidget(L_Status);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // Stretch 1: the viewer takes all the height the fixed strip and status panel leave.
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        // Also added to the window, so the shortcut works while the menu is closed.
        addAction(a);
        return a;
    };
    Imprime1 = item("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = item("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    // Menu items click the buttons, so both paths run the same guarded handler.
    connect(Imprime1, &QAction::triggered, this, zapp::guard(Imprime1, [this] { B_Imprime->click(); }));
    connect(Irparapgina1, &QAction::triggered, this,
            zapp::guard(Irparapgina1, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); }));
    connect(Zoom1, &QAction::triggered, this,
            zapp::guard(Zoom1, [this] { ComboBoxZoom->setFocus(Qt::ShortcutFocusReason); }));
    connect(Sair1, &QAction::triggered, this, zapp::guard(Sair1, [this] { B_Sair->click(); }));
    connect(B_Sair, &QToolButton::clicked, this, zapp::guard(B_Sair, [this] { B_SairClick(B_Sair); }));
    connect(B_Imprime, &QToolButton::clicked, this, zapp::guard(B_Imprime, [this] { B_ImprimeClick(B_Imprime); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            zapp::guard(SpeedButton3, [this] { SpeedButton3Click(SpeedButton3); }));
    connect(SpeedButton4, &QToolButton::clicked, this,
            zapp::guard(SpeedButton4, [this] { SpeedButton4Click(SpeedButton4); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            zapp::guard(SpeedButton5, [this] { SpeedButton5Click(SpeedButton5); }));
    connect(SpeedButton6, &QToolButton::clicked, this,
            zapp::guard(SpeedButton6, [this] { SpeedButton6Click(SpeedButton6); }));
    connect(NumEdit1, &TNumEdit::entered, this, zapp::guard(NumEdit1, [this] { NumEdit1Enter(NumEdit1); }));
    connect(NumEdit1, &TNumEdit::exited, this, zapp::guard(NumEdit1, [this] { NumEdit1Exit(NumEdit1); }));
    // FormShow blocks this signal while it resets the list, so only the user's choices reach
    // ComboBoxZoomChange.
    connect(ComboBoxZoom, &QComboBox::currentIndexChanged, this,
            zapp::guard(ComboBoxZoom, [this] { ComboBoxZoomChange(ComboBoxZoom); }));
    connect(ppViewer1, &zrep::ReportViewer::pageChanged, this,
            zapp::guard(ppViewer1, [this] { ppViewer1PageChange(ppViewer1); }));
    connect(ppViewer1, &zrep::ReportViewer::statusChanged, this,
            zapp::guard(ppViewer1, [this] { ppViewer1StatusChange(ppViewer1); }));
    // Key presses in the page box reach NumEdit1KeyDown through eventFilter.
    NumEdit1->installEventFilter(this);
    setTabOrder(NumEdit1, ComboBoxZoom);
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::attach(zrep::Report* Report)
{
    ppViewer1->setReport(Report);
}

void TF_Preview::Execute(zrep::Report* Report)
{
    // exec blocks until close(); the report is attached before the window shows, since showing it
    // leads to rendering.
    attach(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows from the window system, such as a restore from minimised, leave the render state and
    // zoom list as they are; only show() or exec() resets them.
    if (event->spontaneous())
        return;
    FormShow(this);
    // The page box is the first control that takes focus; entering it renders.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::FormShow(QObject*)
{
    Executed = false;
    // The list goes back to its first item, page width, without a change signal; when it is
    // already there no signal would come anyway.
    const QSignalBlocker quiet(ComboBoxZoom);
    ComboBoxZoom->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    // Renders once per showing; later returns of focus to the page box only move focus.
    if (Executed)
        return;
    ppViewer1->renderReport();
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    // The value is rounded, so 3.6 goes to page 4; a value outside the int range fails toInt,
    // which gives 0.
    const int page = QString::number(qRound64(NumEdit1->Value())).toInt();
    ppViewer1->gotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    const int bottom = v->maximum();
    // The keypad flag is masked out, so Ctrl on the numeric keypad's Home or End counts; Ctrl with
    // Shift or Alt does not.
    const bool ctrlOnly = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    // Return or Enter jumps to the typed page, as leaving the box does.
    case Qt::Key_Enter: NumEdit1Exit(NumEdit1); break;
    case Qt::Key_PageUp:
        // At the top, PageUp moves to the previous page and shows its bottom, reading the maximum
        // after the page change; elsewhere it scrolls ten single steps, so 200 up when a step is
        // 20.
        if (v->value() == 0) {
            ppViewer1->priorPage();
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // `bottom` was read before any page change; at the bottom, PageDown moves to the next page
        // and shows its top.
        if (v->value() == bottom) {
            ppViewer1->nextPage();
            v->setValue(0);
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            ppViewer1->lastPage();
        else
            v->setValue(bottom);
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            ppViewer1->firstPage();
        else
            v->setValue(0);
        break;
    // Arrow keys scroll one step; the scroll bars clamp values at their ends. The key is not
    // consumed here.
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    default: break;
    }
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->firstPage();
}
void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->priorPage();
}
void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->nextPage();
}
void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    // The viewer prints the attached report.
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject*)
{
    // Closing ends the exec() begun in Execute.
    close();
}

void TF_Preview::ComboBoxZoomChange(QObject*)
{
    using Z = zrep::ReportViewer::ZoomSetting;
    const QString item = ComboBoxZoom->currentText();
    // The texts compared must match those added to the list; "Tamanho Normal" means 100 percent.
    if (item == QStringLiteral("Largura da Página"))
        ppViewer1->setZoomSetting(Z::PageWidth);
    else if (item == QStringLiteral("Página Inteira"))
        ppViewer1->setZoomSetting(Z::WholePage);
    else if (item == QLatin1String("Tamanho Normal"))
        ppViewer1->setZoomPercentage(100);
    else if (item.endsWith(QLatin1Char('%')) && item.chopped(1).toInt() > 0)
        ppViewer1->setZoomPercentage(item.chopped(1).toInt());
    // Focus returns to the page box after every choice, so keys keep driving the viewer.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    // Keeps the page box in step with paging from buttons, keys or the viewer itself.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    L_Status->setText(ppViewer1->status());
}

bool TF_Preview::event(QEvent* event)
{
    // Every event of the window passes through the exception wrapper.
    return zapp::handleEvent(this, [&] { return QDialog::event(event); });
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    return zapp::handleEvent(this, [&] {
        // Only key presses in the page box are handled; the event still goes on to
        // QDialog::eventFilter.
        if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            NumEdit1KeyDown(NumEdit1, key->key(), key->modifiers());
        }
        return QDialog::eventFilter(watched, event);
    });
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* event)
{
    // Reached for right clicks that no child control has handled; the menu opens at the pointer.
    PopupMenu1->exec(event->globalPos());
}
