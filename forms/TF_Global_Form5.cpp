#include "TF_Global_Form5.h"

#include "handlers.h"
#include "ui_TF_Global_Form5.h"

#include <QPainter>

namespace {
// The strip: a 5-pixel top panel and the 30-pixel tool bar in a 37-pixel
// panel, the 3-pixel bevel at its bottom, under the bar's last row as in the
// stored layout.
constexpr int kBevel = 3;
}  // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TF_Global_Form5>())
{
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->lower();
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    ClientArea = ui->ClientArea;

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->addWidget(Panel_Separator_1);
    ToolBar1->setIconSize(QSize(16, 16));
    Panel_ToolBar->installEventFilter(this);
    Bevel_Panel->installEventFilter(this);
    placeBevel();

    setFixedBorder(true);
    setFont(formFont());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
}

TF_Global_Form5::~TF_Global_Form5() = default;

QFont TF_Global_Form5::formFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void TF_Global_Form5::setFixedBorder(bool fixed)
{
    m_fixedBorder = fixed;
    setSizeGripEnabled(!fixed);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, fixed);
    if (!fixed) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TF_Global_Form5::setVisible(bool visible)
{
    // Qt's fixed-size hint is honoured on Windows only; equal minimum and
    // maximum sizes are what X11 window managers take as a fixed border.
    if (visible && m_fixedBorder)
        setFixedSize(size());
    QDialog::setVisible(visible);
}

void TF_Global_Form5::placeBevel()
{
    Bevel_Panel->setGeometry(0, Panel_ToolBar->height() - kBevel, Panel_ToolBar->width(), kBevel);
}

bool TF_Global_Form5::event(QEvent* event)
{
    return zapp::handleEvent(this, [&] { return QDialog::event(event); });
}

bool TF_Global_Form5::eventFilter(QObject* watched, QEvent* event)
{
    return zapp::handleEvent(this, [&] {
        if (watched == Panel_ToolBar && event->type() == QEvent::Resize)
            placeBevel();
        if (watched == Bevel_Panel && event->type() == QEvent::Paint) {
            // A bottom line: shadow above highlight in the bevel's last two rows.
            QPainter p(Bevel_Panel);
            const int w = Bevel_Panel->width(), h = Bevel_Panel->height();
            p.setPen(Bevel_Panel->palette().color(QPalette::Dark));
            p.drawLine(0, h - 2, w - 1, h - 2);
            p.setPen(Bevel_Panel->palette().color(QPalette::Light));
            p.drawLine(0, h - 1, w - 1, h - 1);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    });
}
