/*
 * Holds the process-wide exception route behind handle() and guard(). A SilentAbort is dropped;
 * anything else goes to the installed route or, while none is set, to an error box from the dialog
 * service.
 */
#include "handlers.h"

#include "DialogService.h"

namespace zapp {
namespace {

ExceptionRoute& route()
{
    static ExceptionRoute r;
    return r;
}

}  // namespace

const char* SilentAbort::what() const noexcept
{
    return "Operation aborted";
}

void setExceptionRoute(ExceptionRoute r)
{
    route() = std::move(r);
}

void handleException(QObject* sender, const std::exception& error)
{
    // Matches by dynamic type, so classes derived from SilentAbort are dropped too.
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    if (route()) {
        route()(sender, error);
        return;
    }
    showDefaultException(error);
}

void showDefaultException(const std::exception& error)
{
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    zui::DialogService::instance().message(nullptr, QString::fromUtf8(error.what()), zui::Icon::Error,
                                           int(zui::Button::Ok));
}

}  // namespace zapp
