// zid050 window: drives the module the way the suite's application does. It
// opens the host database, starts the host session (national-language
// settings, current company), writes the session rows the module reads,
// loads the library, calls its three entry points in order and unloads it.
#include "commands.h"

#include <QVariant> // hostsupport.h takes a QVariantList

#include "hostsupport.h"
#include "zdb.h"
#include "zid050.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibrary>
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

// The session rows the module turns into its connection's parameter list:
// the host's connection parameters (never its password), the language and
// the default company.
void writeSessionRows(QSqlDatabase& connection, const Options& o)
{
    const zdb::ConnectionSpec spec = zdb::ConnectionSpec::parse(o.url);
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("SERVER NAME"), o.url},
        {QStringLiteral("USER NAME"), spec.user},
        {QStringLiteral("LANGUAGE"), QString::number(o.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)},
    };
    int position = 0;
    for (const auto& [name, value] : rows)
        hostdb::execWith(connection,
                         QStringLiteral("INSERT INTO varko.varko_session (name, c_value, n_value) VALUES (?, ?, ?)"),
                         {QStringLiteral("*BDE*") + name, value, ++position});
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

template <class F>
F resolve(QLibrary& library, const char* name)
{
    auto f = reinterpret_cast<F>(library.resolve(name));
    if (!f)
        throw std::runtime_error(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), library.errorString())));
    return f;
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
        writeSessionRows(connection, o);

        QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libzid050.so"));
        if (!library.load())
            throw std::runtime_error(qPrintable(library.errorString()));
        const auto dbSync = resolve<ZidDBSync>(library, "DBSync");
        const auto report = resolve<ZidReport>(library, "Ex_F_RSaldoDisponivelVencimento");
        const auto libExit = resolve<ZidLibExit>(library, "LibExit");
        try {
            dbSync(0, handle, 0);
            report(0, o.nonModal ? 0 : 1);
            if (o.nonModal && !headless())
                waitForWindows();
        } catch (...) {
            libExit();
            library.unload();
            throw;
        }
        libExit();
        library.unload();
    } catch (const std::exception& e) {
        err << "zid050 window: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
