// The reference host: loads the module like the suite's application does, and
// carries the headless commands used by demos, tests and benchmarks.
#include "cli.h"
#include "commands.h"

#include "hostsupport.h"
#include "zdb.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);  // the arguments after the name; returns the exit status
};

// Every sub-command; each parses its own options with cli::CommandLine.
const Command kCommands[] = {
    {"demo-db", "Create a host database with the demo plant's data.", cmdDemoDb},
    {"demo", "Show the report the way a user meets it.", cmdDemo},
    {"query", "Run one of the report's statements and print its rows.", cmdQuery},
    {"window", "Drive the module through its entry points and open the report window.", cmdWindow},
    {"render", "Write the report as PDF and/or xlsx through its window, without a display.", cmdRender},
    {"screenshots", "Make the pictures of the windows and report pages in a folder.", cmdScreenshots},
    {"lookup", "Open a lookup dialog over a statement and print the row chosen.", cmdLookup},
    {"error", "Show what the error dialog makes of one error message, without a display.", cmdError},
    {"queries", "List, show or run the integration query texts.", cmdQueries},
    {"boleto", "Print a bank slip of the host database as the PlugBoleto JSON documents.", cmdBoleto},
    {"soap", "List, describe and call the SOAP service bindings; write their WSDL.", cmdSoap},
    {"serve", "Serve the report to browsers and over a JSON API.", cmdServe},
};

// Without XDG_RUNTIME_DIR (containers, su, cron) Qt warns on every start and
// falls back to a private folder in the temporary folder. The same folder,
// set beforehand, keeps standard error for real problems.
void provideRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString dir = QDir::tempPath() + QStringLiteral("/runtime-%1").arg(::getuid());
    QDir().mkpath(dir);
    const QFileInfo info(dir);
    if (!info.isDir() || info.ownerId() != ::getuid())
        return;  // not ours: let Qt say so
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

QString programHelp()
{
    QString text = QStringLiteral("The ZID050 reference host.\n\nCommands:\n");
    for (const Command& c : kCommands)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), -12).arg(QLatin1String(c.summary));
    return text + QStringLiteral("\n\"zid050 COMMAND --help\" shows a command's options.");
}

}  // namespace

int main(int argc, char** argv)
{
    // Headless commands must run without a display too (CI, ./run demo).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    provideRuntimeDir();
    // Without TZ, the C library reads the zone file again at every local-time
    // conversion, which the host's date functions make per row.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Qt would take options such as --style or --platform out of the
    // arguments it sees; every argument is the commands', so Qt sees the
    // program's name alone (its own settings come from the environment).
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QString::fromLatin1(cli::kProgram));
    QApplication::setApplicationVersion(QStringLiteral(ZID050_VERSION));
    hostdb::useWorkstationLocale();  // every command, the module's windows included
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    cli::CommandLine cl(QString(), programHelp());
    cl.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run, then its options."),
                             QStringLiteral("COMMAND [options]"));
    cl.parser().setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (const auto stop = cl.parse(args))
        return *stop;
    const QStringList rest = cl.parser().positionalArguments();
    if (rest.isEmpty())
        return cl.usageError(QStringLiteral("Missing command"));
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& c) { return rest.first() == QLatin1String(c.name); });
    if (command == std::end(kCommands))
        return cl.usageError(QStringLiteral("Unknown command: %1").arg(zdb::elided(rest.first())));
    try {
        hostdb::applyConnectionSettings();
    } catch (const zdb::DbError& e) {
        cli::reportError(QString(), e.message());
        return cli::kUsage;
    }
    return command->run(rest.mid(1));
}
