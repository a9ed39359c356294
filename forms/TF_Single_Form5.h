#pragma once
// TF_Single_Form5: the behaviour shared by single-record and consultation
// windows: "&Sair", Esc through PopupMenu3, and Enter moving to the next
// field. Its handlers are virtual; a derived window that handles the same
// event overrides the handler and calls the base one first.
//
// Create windows with TF_Single_Form5::create<T>(...) (or the application's
// createForm<T>): FormCreate then runs once every constructor has finished and
// FormDestroy before any destructor, on a plain delete as on deleteLater. A
// window made with new runs FormCreate at its first showing and FormDestroy
// only when released with deleteLater(). All handlers run through the
// exception wrapper.

#include "TF_Global_Form5.h"
#include "SpeedButton.h"  // B_Sair is for derived windows and their callers to use
#include "handlers.h"

#include <utility>

class QAction;
class QMenu;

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
        return zapp::newForm<T>(std::forward<Args>(args)...);
    }
    // Each runs its handler once, through the exception wrapper.
    void runFormCreate();
    void runFormDestroy();

    SpeedButton* B_Sair = nullptr;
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
    bool keyPreview(QObject* watched, QEvent* event);

    std::unique_ptr<Ui::TF_Single_Form5> ui;
    bool m_created = false;
    bool m_destroyed = false;
};
