/*
 * Sets up the single-record window from its Designer form and puts "&Sair" first on the tool
 * strip. The Sair1 action reaches the same close by clicking B_Sair, so an override of B_SairClick
 * covers the menu and the shortcut too. runFormCreate and runFormDestroy each run their handler at
 * most once: the first on the first non-spontaneous show, the second when a deferred delete is
 * processed. An application-wide filter gives the window every key first, so Enter can move the
 * focus.
 */
#include "TF_Single_Form5.h"

#include "EnterKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

#include "SpeedButton.h"
#include "ui_TF_Single_Form5.h"

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
    , ui(std::make_unique<Ui::TF_Single_Form5>())
{
    ui->setupUi(this);
    setFixedBorder(false);
    // Removes maximise and adds minimise and the system menu on top of the flags set so far.
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowMinimizeButtonHint |
                   Qt::WindowSystemMenuHint);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_Sair = ui->B_Sair;
    B_Sair->setUp(B_Sair->text(), B_Sair->toolTip(), standardGlyph(QStyle::SP_DialogCloseButton), QSize(65, 26));
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Sair);
    connect(B_Sair, &QToolButton::clicked, this, zapp::guard(B_Sair, [this] { B_SairClick(B_Sair); }));

    Sair1 = ui->Sair1;
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(Sair1);
    addAction(Sair1);  // the shortcut works anywhere in the window
    connect(Sair1, &QAction::triggered, this, zapp::guard(Sair1, [this] { Sair1Click(Sair1); }));

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::runFormCreate()
{
    if (m_created)
        return;
    m_created = true;
    zapp::handle(this, [this] { FormCreate(this); });
}

void TF_Single_Form5::runFormDestroy()
{
    // Marked before the call, so a FormDestroy that throws or re-enters never runs twice.
    if (m_destroyed)
        return;
    m_destroyed = true;
    zapp::handle(this, [this] { FormDestroy(this); });
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key)
{
    nextControlOnEnter(this, Key);
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event)
{
    return zapp::handleEvent(this, [&] { return keyPreview(watched, event); });
}

bool TF_Single_Form5::keyPreview(QObject* watched, QEvent* event)
{
    if (previewEnter(this, watched, event, [this](QChar& Key) { FormKeyPress(this, Key); }))
        return true;
    return TF_Global_Form5::eventFilter(watched, event);
}

bool TF_Single_Form5::event(QEvent* event)
{
    // DeferredDelete is processed before the destructor starts, so FormDestroy still sees the
    // whole derived window; a plain delete does not pass through here.
    if (event->type() == QEvent::DeferredDelete)
        runFormDestroy();
    return TF_Global_Form5::event(event);
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    if (event->spontaneous())
        return;
    runFormCreate();
    FormShow(this);
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event)
{
    // exec blocks until the menu closes; right-clicks that no child accepts end up here.
    PopupMenu3->exec(event->globalPos());
}
