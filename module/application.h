#pragma once
// The module's own application object. It owns the module's windows and
// long-lived objects, carries the exception event that every window event
// handler reports to, and creates a QApplication only when the host process
// has none. Qt does not let exceptions cross its event loop, so handlers run
// through handle()/guard(), which drop a SilentAbort and hand anything else
// to the exception event.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

class QApplication;
class QWidget;

namespace zapp {

// Ends a user action after the user has been told why; nothing further is shown.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override;
};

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
    template <class T, class... Args>
    T* createForm(Args&&... args)
    {
        T* form = new T(applicationWindow(), std::forward<Args>(args)...);
        adoptWindow(form);
        return form;
    }
    void adoptWindow(QWidget* window);

    // Replaces the exception event; an empty one restores the default display.
    void setOnException(ExceptionEvent event);
    void handleException(QObject* sender, const std::exception& error);
    static void showException(const std::exception& error); // the default display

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
    ExceptionEvent m_onException;
};

// Routes an exception that escaped an event handler: a SilentAbort is dropped,
// anything else goes to the application's exception event (the default
// display when the module's application object does not exist).
void handleException(QObject* sender, const std::exception& error);

// Runs an event handler now, routing what escapes it.
template <class F>
void handle(QObject* sender, F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        handleException(sender, error);
    } catch (...) {
        handleException(sender, std::runtime_error("Unknown exception"));
    }
}

namespace detail {
// Calls f with the longest leading run of the arguments it accepts, as Qt does
// for a slot that takes fewer arguments than its signal.
template <class F, class Tuple, std::size_t... I>
void callWithPrefix(F& f, Tuple& args, std::index_sequence<I...>)
{
    if constexpr (std::is_invocable_v<F&, decltype(std::get<I>(args))...>)
        f(std::get<I>(args)...);
    else if constexpr (sizeof...(I) > 0)
        callWithPrefix(f, args, std::make_index_sequence<sizeof...(I) - 1>{});
    else
        static_assert(sizeof...(I) > 0, "the handler takes none of the signal's arguments");
}
} // namespace detail

// Wraps an event handler for QObject::connect: the returned callable takes
// the signal's arguments and runs the handler through handle().
template <class F>
auto guard(QObject* sender, F handler)
{
    return [sender, handler = std::move(handler)](auto&&... args) mutable {
        handle(sender, [&] {
            auto tuple = std::forward_as_tuple(args...);
            detail::callWithPrefix(handler, tuple, std::make_index_sequence<sizeof...(args)>{});
        });
    };
}

} // namespace zapp
