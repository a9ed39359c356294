// zid050 window: drives the module the way the suite's application does. It
// opens the host database, starts the host session (national-language
// settings, current company), writes the session rows the module reads,
// loads the library, calls its three entry points in order and unloads it.
#include "commands.h"

#include "hostsupport.h"
#include "zdb.h"
#include "zid050_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace {

struct Options {
    QString url;
    int company = 1;
    int language = 1;
    bool nonModal = false;
};

int intOption(const QStringList& args, int& i)
{
    bool ok = false;
    const int value = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : 0;
    if (!ok)
        throw std::invalid_argument(qPrintable(QStringLiteral("%1 needs a number").arg(args.at(i))));
    ++i;
    return value;
}

Options parseOptions(const QStringList& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--db") && i + 1 < args.size())
            o.url = args.at(++i);
        else if (a == QLatin1String("--company"))
            o.company = intOption(args, i);
        else if (a == QLatin1String("--language"))
            o.language = intOption(args, i);
        else if (a == QLatin1String("--non-modal"))
            o.nonModal = true;
        else
            throw std::invalid_argument(qPrintable(QStringLiteral("unknown argument: %1").arg(a)));
    }
    if (o.url.isEmpty())
        throw std::invalid_argument("--db URL is required");
    return o;
}

bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// A non-modal report returns at once; on a display the host stays until the
// user has closed every window the module shows.
void waitForWindows()
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return;
        loop.quit();
    });
    poll.start(250);
    loop.exec();
}

} // namespace

int cmdWindow(const QStringList& args)
{
    QTextStream err(stderr);
    Options o;
    try {
        o = parseOptions(args);
    } catch (const std::exception& e) {
        err << "zid050 window: " << e.what() << "\n"
            << "usage: zid050 window --db URL [--company N] [--language N] [--non-modal]\n";
        return 2;
    }
    if (!o.nonModal && headless()) {
        // Nobody could ever close the modal window.
        err << "zid050 window: the modal report needs a display; use --non-modal\n";
        return 2;
    }
    try {
        hostdb::installOpenHook();
        zdb::Database host(QStringLiteral("Host"));
        host.setDriverName(o.url);
        const zdb::Handle* handle = host.handle();
        QSqlDatabase connection = host.connection();
        hostdb::startHostSession(connection, o.company);
        // The host's connection parameters (never its password), the language
        // and the default company.
        zidhost::writeSessionRows(connection, {
            {QStringLiteral("SERVER NAME"), o.url},
            {QStringLiteral("USER NAME"), zdb::ConnectionSpec::parse(o.url).user},
            {QStringLiteral("LANGUAGE"), QString::number(o.language)},
            {QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)},
        });

        zidhost::Library module(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libzid050.so"));
        // LibExit before unloading, on every path.
        const auto release = qScopeGuard([&module] { module.libExit(); });
        module.dbSync(0, handle, 0);
        module.report(0, o.nonModal ? 0 : 1);
        if (o.nonModal && !headless())
            waitForWindows();
    } catch (const std::exception& e) {
        err << "zid050 window: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
