/*
 * Sets up the shared window frame from the designer form and exposes its panels as public pointers
 * for derived windows. It appends a one-pixel separator to ToolBar1 and sets 16-pixel toolbar
 * icons, the form font, a fixed-size hint and white window text.
 */
#include "C_Global_Form5.h"

#include "ui_C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Global_Form5>())
{
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Bevel_Panel = ui->Bevel_Panel;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    ClientArea = ui->ClientArea;

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->addWidget(Panel_Separator_1);
    ToolBar1->setIconSize(QSize(16, 16));

    setFont(formFont());
    // A fixed single border: the window keeps the size of its layout.
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
}

TF_Global_Form5::~TF_Global_Form5() = default;

// Each call builds a new font, so changing its size or weight never affects another window.
QFont TF_Global_Form5::formFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
