// The reference host: loads the module like the suite's application does, and
// carries the headless commands used by demos, tests and benchmarks.
#include "commands.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // Headless commands must run without a display too (CI, ./run demo).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const struct {
        const char* name;
        int (*run)(const QStringList&);
        const char* usage;
    } commands[] = {
        {"demo-db", cmdDemoDb, "demo-db --db URL [--size small|large] [--seed N] [--force]"},
        {"demo", cmdDemo, "demo [--pdf DIR]"},
        {"query", cmdQuery,
         "query --db URL --company N --from DD/MM/YYYY --to DD/MM/YYYY --query empresa|sintetico|totalgeral|analitico"},
        {"window", cmdWindow, "window --db URL [--company N] [--language N] [--non-modal]"},
        {"render", cmdRender,
         "render --db URL --company N --from DD/MM/YYYY --to DD/MM/YYYY --variant sintetico|analitico [--pdf FILE] [--xlsx FILE] [--language 1|2|3] [--force]"},
        {"screenshots", cmdScreenshots, "screenshots DIR"},
        {"queries", cmdQueries,
         "queries list | show NAME [--dialect oracle|postgresql] | run NAME --db URL [--param NAME=VALUE]..."},
        {"boleto", cmdBoleto, "boleto --db URL --id N"},
    };
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        for (const auto& c : commands)
            if (name == QLatin1String(c.name))
                return c.run(args);
    }
    QTextStream err(stderr);
    err << "usage:\n";
    for (const auto& c : commands)
        err << "  zid050 " << c.usage << "\n";
    return 2;
}
