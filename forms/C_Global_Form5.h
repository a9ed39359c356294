#pragma once
// TF_Global_Form5: the common look of the module's windows, a white tool
// strip across the top. Derived windows add buttons to ToolBar1 and their
// controls to ClientArea.

#include <QDialog>

#include <memory>

class QFrame;
class QToolBar;

namespace Ui {
class TF_Global_Form5;
}

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QWidget* ClientArea = nullptr;

    // The windows' MS Sans Serif, 11 pixels high unless asked otherwise
    // (fontconfig substitutes it).
    static QFont formFont(int pixels = 11, bool bold = false);

private:
    std::unique_ptr<Ui::TF_Global_Form5> ui;
};
