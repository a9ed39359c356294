#pragma once
// The module's own application object. It owns the module's windows and
// long-lived objects, carries the exception event that every window event
// handler reports to, and creates a QApplication only when the host process
// has none. Event handlers run through zapp::handle()/guard() (handlers.h),
// which drop a SilentAbort and hand anything else to the exception event.

#include "handlers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QApplication;
class QWidget;

namespace zapp {

// The module's short date format (Qt notation of "dd/mm/yyyy"): every date
// text of the module is written and read with it.
QString shortDateFormat();
void setShortDateFormat(const QString& format);

// True when the server and local clocks differ by more than 0.125 day (3 h).
// Both are wall-clock values; time zones play no part.
bool clocksDisagree(const QDateTime& server, const QDateTime& local);

class Application : public QObject {
    Q_OBJECT
    // What the scripted dialog service was asked (tests): maps with text,
    // caption, icon and buttons. Empty with the real dialogs.
    Q_PROPERTY(QVariantList scriptedMessages READ scriptedMessages)

public:
    using ExceptionEvent = std::function<void(QObject* sender, const std::exception& error)>;

    // Creates the module's application object (and a QApplication when the
    // process has none). One exists at a time.
    Application();
    ~Application() override;

    static Application* instance();

    // The hidden window that owns every window of the module; created once.
    QWidget* applicationWindow();

    // Creates a window owned by the application: a top-level window that is
    // destroyed with the application and never ends the host's event loop.
    // Its creation handler runs once it is owned, its destruction handler on
    // any delete (see zapp::newForm).
    template <class T, class... Args>
    T* createForm(Args&&... args)
    {
        T* form = new FormOf<T>(applicationWindow(), std::forward<Args>(args)...);
        adoptWindow(form);
        startForm(form);
        return form;
    }
    void adoptWindow(QWidget* window);

    // Replaces the exception event; an empty one restores the default display.
    void setOnException(ExceptionEvent event);
    void handleException(QObject* sender, const std::exception& error);
    static void showException(const std::exception& error);  // the default display

    // Handles waiting events, as the host's loop would.
    static void processMessages();
    // Frees an object once the events already queued for it are handled.
    static void release(QObject* object);
    // Shows a window modally and returns when it is hidden or destroyed.
    static void showModal(QWidget* window);

    QVariantList scriptedMessages() const;

private:
    std::unique_ptr<QApplication> m_ownApplication;
    QPointer<QWidget> m_window;
    QObject* m_centre = nullptr;  // centres the owned windows on the screen
    ExceptionEvent m_onException;
};

}  // namespace zapp
