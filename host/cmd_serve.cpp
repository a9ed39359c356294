// zid050 serve: the report in a browser and over a JSON API (host/serve).

#include "cli.h"
#include "commands.h"

#include "ReportService.h"

#include "zdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#include <unistd.h>

namespace {

// The two ends of the pipe that carries a signal into the event loop; both are -1 until
// stopOnSignals creates the pipe.
int g_stopPipe[2] = {-1, -1};

// Runs inside the signal handler, so it only writes one byte. The result is ignored because
// nothing more can be done there.
void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_stopPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that reports still running are marked failed, not left "running".
void stopOnSignals()
{
    // If the pipe cannot be made, no handlers are installed and the signals keep their default
    // effect.
    if (::pipe(g_stopPipe) != 0)
        return;
    // The notifier on the read end wakes the event loop, which then quits outside the signal
    // handler. It is parented to the application, so it lives as long as qApp.
    auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });
    // An empty mask and no flags mean only the handler is set.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// "HOST:PORT", "[V6]:PORT"; localhost is the loopback address.
bool parseListen(const QString& text, QHostAddress* address, quint16* port)
{
    // The last colon splits host from port, so "[::1]:8050" gives host "[::1]" and port 8050. A
    // colon at index 0, or no colon at all, leaves no host and is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    // Brackets around an IPv6 host are removed before it is parsed, so "[::1]" becomes "::1".
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // toUInt refuses signs and non-digits. Port 0 passes and asks for any free port.
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return false;
    *port = quint16(p);
    // localhost maps to the IPv4 loopback. Any other host must be a literal address, because
    // setAddress parses text and does not look names up.
    if (host == QLatin1String("localhost"))
        *address = QHostAddress(QHostAddress::LocalHost);
    else if (!address->setAddress(host))
        return false;
    return true;
}

}  // namespace

// Reads and range-checks the options into serve::ServiceSettings, then starts the service and
// prints the address it listens on. It then runs the event loop until a stop signal or quit ends
// it.
int cmdServe(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("serve"),
                        QStringLiteral("Serves report ZID050 to browsers (a page at /) and programs (a JSON API "
                                       "under /api/, described at /api/openapi.json)."));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port (port 0: any free one, printed)."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8050"));
    const QCommandLineOption workers(QStringLiteral("workers"),
                                     QStringLiteral("Reports rendered at once (default: the number of cores)."),
                                     QStringLiteral("N"), QString::number(QThread::idealThreadCount()));
    const QCommandLineOption queue(QStringLiteral("queue"),
                                   QStringLiteral("Reports waiting beyond those; more are refused with 503."),
                                   QStringLiteral("N"), QStringLiteral("64"));
    const QCommandLineOption tokenFile(
        QStringLiteral("token-file"),
        QStringLiteral("File holding the token every /api/ request must bear (Authorization: Bearer); required "
                       "on any address but loopback."),
        QStringLiteral("FILE"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"), QStringLiteral("Folder of the reports (shared by every serve of one database)."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zid050/serve"));
    const QCommandLineOption timeLimit(QStringLiteral("time-limit"),
                                       QStringLiteral("Seconds a report may take before it is stopped."),
                                       QStringLiteral("SECONDS"), QStringLiteral("900"));
    const QCommandLineOption keep(QStringLiteral("keep"),
                                  QStringLiteral("Seconds a finished report is kept in the data folder."),
                                  QStringLiteral("SECONDS"), QStringLiteral("86400"));
    cl.parser().addOptions({db, listen, workers, queue, tokenFile, dataDir, timeLimit, keep});
    if (const auto stop = cl.parse(args, {db}))
        return *stop;
    const QCommandLineParser& p = cl.parser();

    serve::ServiceSettings settings;
    // The workers are given this executable's own path.
    settings.workers.program = QCoreApplication::applicationFilePath();
    settings.workers.url = p.value(db);
    if (const QString problem = cli::connectionProblem(settings.workers.url); !problem.isEmpty())
        return cl.usageError(problem);
    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(p.value(listen), &address, &port))
        return cl.usageError(QStringLiteral("invalid --listen: %1 (HOST:PORT)").arg(zdb::elided(p.value(listen))));
    // Parses an option as a whole number and checks it against an inclusive range. The value is
    // written to *out even when the check fails, and each caller returns on failure.
    const auto whole = [&](const QCommandLineOption& option, qint64 least, qint64 most, qint64* out) {
        bool ok = false;
        *out = p.value(option).toLongLong(&ok);
        return ok && *out >= least && *out <= most;
    };
    qint64 n = 0;
    if (!whole(workers, 1, 256, &n))
        return cl.usageError(QStringLiteral("invalid --workers: %1 (1 to 256)").arg(zdb::elided(p.value(workers))));
    settings.workers.workers = int(n);
    if (!whole(queue, 0, 100000, &n))
        return cl.usageError(QStringLiteral("invalid --queue: %1 (0 to 100000)").arg(zdb::elided(p.value(queue))));
    settings.workers.queue = int(n);
    // The time limit runs from 1 second up to 7 days (604800 seconds); --keep below runs up to 366
    // days (31622400 seconds).
    if (!whole(timeLimit, 1, 7 * 24 * 3600, &n))
        return cl.usageError(QStringLiteral("invalid --time-limit: %1").arg(zdb::elided(p.value(timeLimit))));
    settings.workers.timeLimitSeconds = int(n);
    if (!whole(keep, 1, 366LL * 24 * 3600, &settings.keepSeconds))
        return cl.usageError(QStringLiteral("invalid --keep: %1").arg(zdb::elided(p.value(keep))));
    if (p.isSet(tokenFile)) {
        QFile f(p.value(tokenFile));
        if (!f.open(QIODevice::ReadOnly))
            return cl.usageError(QStringLiteral("%1: %2").arg(p.value(tokenFile), f.errorString()));
        // At most 4096 bytes are read, and surrounding whitespace, such as a trailing newline, is
        // trimmed off the token.
        settings.token = f.read(4096).trimmed();
        if (settings.token.isEmpty())
            return cl.usageError(QStringLiteral("%1: the token file is empty").arg(p.value(tokenFile)));
    } else if (!address.isLoopback()) {
        return cl.usageError(
            QStringLiteral("listening on %1 needs --token-file: only loopback is served without a token")
                .arg(address.toString()));
    }
    settings.dataDir = p.value(dataDir);

    serve::ReportService service(settings);
    QString problem;
    if (!service.start(address, port, &problem)) {
        cli::reportError(cl.command(), problem);
        return cli::kFailure;
    }
    // Signal handling is set up only after the service has started, so a failed start returns
    // without touching the signal handlers.
    stopOnSignals();
    // An IPv6 address is bracketed in the printed URL. service.port() gives the bound port, which
    // differs from the option when port 0 was asked for.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(address.toString())
        : address.toString();
    if (!cli::print(cl.command(), QStringLiteral("listening on http://%1:%2/\n").arg(host).arg(service.port())))
        return cli::kFailure;
    // The event loop's exit code becomes the command's; a stop signal ends the loop through
    // QCoreApplication::quit.
    return QCoreApplication::exec();
}
