/*
 * Provides the module's application object. It creates a QApplication when the host has none and
 * keeps a hidden owner window for module windows, which it centres on their screen when they first
 * show. It routes exceptions, runs non-dialog windows modally in a local event loop, and holds a
 * process-wide short date format and a clock-skew check. g_instance is set by the constructor and
 * cleared by the destructor only while it still points to that object.
 */
#include "Application.h"

#include "DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QScreen>
#include <QWidget>

namespace zapp {
namespace {

// The current Application, returned by instance().
Application* g_instance = nullptr;

QString& shortDateFormatRef()
{
    // Shared by the whole process. setShortDateFormat replaces it for every later caller.
    static QString format = QStringLiteral("dd/MM/yyyy");
    return format;
}

// Ends a window's local modal loop once the window is hidden (closed).
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop)
        : m_loop(loop)
    {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        // Returns false so the hide event still reaches the window.
        return false;
    }

private:
    QEventLoop& m_loop;
};

// Centres a window on its screen the first time it shows (not a maximised
// one): windows of the module are owned by the hidden application window, over
// which Qt would otherwise place them.
class ScreenCentre : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // The filter is removed on the first show, so the window is centred at most once and later
        // shows keep wherever the user moved it.
        window->removeEventFilter(this);
        if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return false;
        if (QScreen* screen = window->screen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        return false;
    }
};

qint64 wallClockMs(const QDateTime& value)
{
    // Rebuilding the value as UTC drops its time zone, so the two values are compared by their
    // clock readings alone.
    return QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch();
}

}  // namespace

QString shortDateFormat()
{
    return shortDateFormatRef();
}

void setShortDateFormat(const QString& format)
{
    shortDateFormatRef() = format;
}

bool clocksDisagree(const QDateTime& server, const QDateTime& local)
{
    // Three hours. For example, server 12:00 and local 15:00 is exactly the limit and counts as
    // agreeing, while 15:00:00.001 disagrees.
    constexpr qint64 limit = qint64(3) * 60 * 60 * 1000;  // 0.125 day
    const qint64 s = wallClockMs(server);
    const qint64 l = wallClockMs(local);
    return s - limit > l || s + limit < l;
}

Application::Application()
{
    if (!QCoreApplication::instance()) {
        // Static because QApplication requires argc and argv to stay valid for its whole lifetime.
        static int argc = 1;
        static char name[] = "zid050";
        static char* argv[] = {name, nullptr};
        m_ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    setObjectName(QStringLiteral("zid050.Application"));
    // A child of the process's application, so that it can be found there;
    // the module still frees it itself before it is unloaded.
    setParent(QCoreApplication::instance());
    g_instance = this;
    setExceptionRoute([this](QObject* sender, const std::exception& error) { handleException(sender, error); });
}

Application::~Application()
{
    if (g_instance == this) {
        g_instance = nullptr;
        setExceptionRoute({});
    }
    // Detaching first keeps the process's application from deleting this object a second time.
    setParent(nullptr);
    // Windows first, then the other owned objects, while Qt is still up.
    delete m_window;
    // Deleting a child removes it from children(), so the loop ends once all are gone.
    while (!children().isEmpty())
        delete children().constLast();
    // The QApplication is destroyed last, and only when this object created it.
    m_ownApplication.reset();
}

Application* Application::instance()
{
    return g_instance;
}

QWidget* Application::applicationWindow()
{
    if (!m_window) {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("zid050.ApplicationWindow"));
        // The owner window must not end the application when it closes, and it is never shown.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return m_window;
}

void Application::adoptWindow(QWidget* window)
{
    QWidget* owner = applicationWindow();
    // Parenting to the hidden owner window while keeping Qt::Window makes the window top-level
    // rather than embedded.
    if (window->parentWidget() != owner)
        window->setParent(owner, window->windowFlags() | Qt::Window);
    else if (!window->isWindow())
        window->setWindowFlags(window->windowFlags() | Qt::Window);
    // Closing a module window must never end the host's event loop.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    // One ScreenCentre is shared by all adopted windows and is freed with the other children.
    if (!m_centre)
        m_centre = new ScreenCentre(this);
    window->installEventFilter(m_centre);
}

void Application::setOnException(ExceptionEvent event)
{
    m_onException = std::move(event);
}

void Application::handleException(QObject* sender, const std::exception& error)
{
    // SilentAbort ends the action without anything being shown.
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    if (!m_onException) {
        showException(error);
        return;
    }
    // An exception from the handler itself is handled here, so it never escapes the exception
    // route.
    try {
        m_onException(sender, error);
    } catch (const SilentAbort&) {
    } catch (const std::exception& inner) {
        // The event itself failed: the default display takes over.
        showException(inner);
    }
}

void Application::showException(const std::exception& error)
{
    showDefaultException(error);
}

void Application::processMessages()
{
    QCoreApplication::processEvents();
}

void Application::release(QObject* object)
{
    if (object)
        object->deleteLater();
}

void Application::showModal(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    HideWatcher watcher(loop);
    // The window may be deleted while the loop runs. Its destroyed signal quits the loop, and the
    // QPointer tells whether it still exists afterwards.
    QPointer<QWidget> guarded(window);
    window->installEventFilter(&watcher);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // A window that is not visible after show() would never send the Hide that quits the loop, so
    // the loop is not started.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guarded) {
        guarded->removeEventFilter(&watcher);
        guarded->setWindowModality(Qt::NonModal);
    }
}

// Returns an empty list unless the dialog service is a ScriptedDialogs. Otherwise each recorded
// message becomes a map of text, caption, icon and buttons.
QVariantList Application::scriptedMessages() const
{
    QVariantList list;
    auto* scripted = dynamic_cast<zui::ScriptedDialogs*>(&zui::DialogService::instance());
    if (!scripted)
        return list;
    for (const zui::MessageRecord& m : scripted->messages)
        list.append(QVariantMap{{QStringLiteral("text"), m.text},
                                {QStringLiteral("caption"), m.caption},
                                {QStringLiteral("icon"), int(m.icon)},
                                {QStringLiteral("buttons"), m.buttons}});
    return list;
}

}  // namespace zapp
