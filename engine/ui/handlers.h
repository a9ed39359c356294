#pragma once
// The one wrapper every window event handler runs through. Qt does not let
// exceptions cross its event loop (an exception leaving a slot or an event
// handler ends the process), so handlers run through handle()/guard(), which
// drop a SilentAbort and hand anything else to the exception route: the
// application's exception event once the module's application object exists,
// the default error display before that.
//
// A window class uses it in three places:
//  - its own event processing: bool event(QEvent* e) override
//        { return zapp::handleEvent(this, [&] { return Base::event(e); }); }
//    (the same for eventFilter), which covers showEvent, closeEvent, key and
//    paint handlers and whatever virtual handler they call;
//  - every signal it connects to a handler: connect(button, &QToolButton::clicked,
//        this, zapp::guard(this, [this] { B_SairClick(B_Sair); }));
//  - its creation and destruction handlers, through newForm<T>() below.

#include <QObject>

#include <concepts>
#include <exception>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

class QEvent;

namespace zapp {

// Ends a user action after the user has been told why; nothing further is shown.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override;
};

using ExceptionRoute = std::function<void(QObject* sender, const std::exception& error)>;

// Where handleException() sends what is not a SilentAbort; an empty route
// restores the default display. The module's application object installs
// itself here.
void setExceptionRoute(ExceptionRoute route);

// Routes an exception that escaped an event handler: a SilentAbort is dropped,
// anything else goes to the exception route (or the default display).
void handleException(QObject* sender, const std::exception& error);
// The default display: an error message box through the dialog service.
void showDefaultException(const std::exception& error);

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

// The same for an event function (event(), eventFilter()): an event whose
// handler failed counts as handled.
template <class F>
bool handleEvent(QObject* sender, F&& handler) noexcept
{
    bool result = true;
    handle(sender, [&] { result = std::forward<F>(handler)(); });
    return result;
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
}  // namespace detail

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

// A window class with creation and destruction handlers provides
// runFormCreate() and/or runFormDestroy(), each running its handler once
// through handle(). Virtual handlers cannot run from the window's own
// constructor or destructor (the derived part is not there yet, or any more),
// so windows are made with newForm<T>(): FormCreate runs once every
// constructor has finished, FormDestroy before any destructor runs, on a
// plain delete as on deleteLater.
template <class T>
concept HasFormCreate = requires(T& form)
{
    form.runFormCreate();
};
template <class T>
concept HasFormDestroy = requires(T& form)
{
    form.runFormDestroy();
};
template <class T>
concept FormLifecycle = HasFormCreate<T> || HasFormDestroy<T>;

template <FormLifecycle T>
class CreatedForm final : public T {
public:
    using T::T;
    ~CreatedForm() override
    {
        if constexpr (HasFormDestroy<T>)
            this->runFormDestroy();
    }
};

// The class newForm<T>() and the application's createForm<T>() instantiate.
template <class T>
struct FormClass {
    using type = T;
};
template <FormLifecycle T>
struct FormClass<T> {
    using type = CreatedForm<T>;
};
template <class T>
using FormOf = typename FormClass<T>::type;

template <class T>
void startForm(T* form)
{
    if constexpr (HasFormCreate<T>)
        form->runFormCreate();
}

template <class T, class... Args>
T* newForm(Args&&... args)
{
    T* form = new FormOf<T>(std::forward<Args>(args)...);
    startForm(form);
    return form;
}

}  // namespace zapp
