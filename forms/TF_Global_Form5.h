#pragma once
// TF_Global_Form5: the common look of the module's windows, a white tool
// strip across the top and a fixed single border. Derived windows add buttons
// to ToolBar1 and their controls to ClientArea.
//
// Every event of the window runs through the module's exception wrapper
// (handlers.h): a handler that throws reaches the exception event, never Qt's
// event loop. Derived windows connect their own handlers with zapp::guard.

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

    // A fixed border keeps the size the window has when it is shown; the
    // user cannot resize it (the window manager is told so).
    bool fixedBorder() const { return m_fixedBorder; }
    void setFixedBorder(bool fixed);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBevel();

    std::unique_ptr<Ui::TF_Global_Form5> ui;
    bool m_fixedBorder = true;
};
