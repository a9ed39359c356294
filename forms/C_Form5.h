#pragma once
// TF_Single_Form5: the behaviour shared by single-record and consultation
// windows: "&Sair", Esc through PopupMenu3, and Enter moving to the next
// field. Its handlers are virtual; a derived window that handles the same
// event overrides the handler and calls the base one first.
//
// FormCreate runs once every constructor has finished: create windows with
// TF_Single_Form5::create<T>(...), or it runs at the first show. FormDestroy
// runs when the window is released with deleteLater().

#include "C_Global_Form5.h"

#include <utility>

class QAction;
class QMenu;
class QToolButton;

namespace Ui {
class TF_Single_Form5;
}

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    template <class T, class... Args>
    static T* create(Args&&... args)
    {
        T* form = new T(std::forward<Args>(args)...);
        form->runFormCreate();
        return form;
    }
    void runFormCreate();

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    // Key is the typed character; setting it to 0 consumes the keystroke.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Single_Form5> ui;
    bool m_created = false;
    bool m_destroyed = false;
};
