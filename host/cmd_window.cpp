// zid050 window: drives the module the way the suite's application does. It
// opens the host database, starts the host session (national-language
// settings, current company), writes the session rows the module reads,
// loads the library, calls its three entry points in order and unloads it.
#include "cli.h"
#include "commands.h"

#include "hostsupport.h"
#include "zdb.h"
#include "zid050_host.h"
#include "Error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace {

struct Options {
    QString url;
    int company = 1;
    int language = 1;
    bool nonModal = false;
};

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

}  // namespace

bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int cmdWindow(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("window"),
                        QStringLiteral("Drives the module the way the suite's application does: writes the session "
                                       "rows, loads the library and opens the report through its entry points."));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database (sqlite:DIR, postgresql://...)."),
                                QStringLiteral("URL"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Current company (default 1)."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("1 Portuguese, 2 Spanish, 3 English (default 1)."),
                                      QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption nonModal(QStringLiteral("non-modal"), QStringLiteral("Open the report non-modal."));
    cl.parser().addOptions({db, company, language, nonModal});
    if (const auto stop = cl.parse(args, {db}))
        return *stop;
    Options o;
    o.url = cl.parser().value(db);
    o.nonModal = cl.parser().isSet(nonModal);
    bool companyOk = false, languageOk = false;
    o.company = cl.parser().value(company).toInt(&companyOk);
    o.language = cl.parser().value(language).toInt(&languageOk);
    if (!companyOk)
        return cl.usageError(QStringLiteral("--company needs a number"));
    if (!languageOk)
        return cl.usageError(QStringLiteral("--language needs a number"));
    if (const QString problem = cli::connectionProblem(o.url); !problem.isEmpty())
        return cl.usageError(problem);
    const zdb::ConnectionSpec spec = zdb::ConnectionSpec::parse(o.url);
    if (!o.nonModal && headless())
        // Nobody could ever close the modal window.
        return cl.usageError(QStringLiteral("the modal report needs a display; use --non-modal"));
    try {
        hostdb::installOpenHook();
        zdb::Database host(QStringLiteral("Host"));
        host.setDriverName(o.url);
        const zdb::Handle* handle = host.handle();
        QSqlDatabase connection = host.connection();
        hostdb::startHostSession(connection, o.company);
        // The host's connection parameters (never its password), the language
        // and the default company.
        zidhost::writeSessionRows(connection,
                                  {
                                      {QStringLiteral("SERVER NAME"), spec.displayUrl()},
                                      {QStringLiteral("USER NAME"), spec.user},
                                      {QStringLiteral("LANGUAGE"), QString::number(o.language)},
                                      {QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)},
                                  });

        // Installed, the module lies in the library folder beside the programs' one; in the build folder, in lib/.
        const QString programs = QCoreApplication::applicationDirPath();
        QString path = programs + QStringLiteral("/" ZID050_MODULE_PATH);
        if (!QFileInfo::exists(path))
            path = programs + QStringLiteral("/../lib/") + QFileInfo(path).fileName();
        zidhost::Library module(path);
        // LibExit before unloading, on every path.
        const auto release = qScopeGuard([&module] { module.libExit(); });
        module.dbSync(0, handle, 0);
        module.report(0, o.nonModal ? 0 : 1);
        if (o.nonModal && !headless())
            waitForWindows();
    } catch (const zcore::Error& e) {
        cli::reportError(cl.command(), e.message());
        return cli::kFailure;
    } catch (const std::exception& e) {
        cli::reportError(cl.command(), QString::fromLocal8Bit(e.what()));
        return cli::kFailure;
    }
    return cli::kOk;
}
