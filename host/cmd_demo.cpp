// zid050 demo: builds the demo host database beside the programs
// (build/demo-db) and shows report ZID050 of the demo company the way a user
// meets it: the report window on a display; without one (or with --pdf DIR)
// both variants written as PDF and xlsx files through the same window code.

#include "commands.h"
#include "demodb.h"
#include "render.h"

#include "zdb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

int cmdDemo(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the demo host database and shows report ZID050."));
    parser.addHelpOption();
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Write the reports into DIR instead of showing the window."),
                                 QStringLiteral("DIR"));
    parser.addOption(pdf);
    if (!parser.parse(QStringList{QStringLiteral("zid050 demo")} + args)) {
        err << "zid050 demo: " << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "zid050 demo: unexpected argument: " << parser.positionalArguments().constFirst().left(80) << "\n";
        return 2;
    }

    const QString bin = QCoreApplication::applicationDirPath();
    const QString folder = QDir::cleanPath(bin + QStringLiteral("/../demo-db"));
    DemoDbOptions options;
    options.url = QStringLiteral("sqlite:") + folder;
    options.force = true;
    try {
        createDemoDatabase(options);
    } catch (const zdb::DbError& e) {
        err << "zid050 demo: " << e.message() << "\n";
        return 1;
    }
    out << "Demo host database: " << folder << "\n";

    if (!parser.isSet(pdf) && hasDisplay()) {
        out.flush();
        return cmdWindow({QStringLiteral("--db"), options.url, QStringLiteral("--company"), QStringLiteral("1")});
    }

    const QString dir = parser.isSet(pdf) ? parser.value(pdf) : QDir::cleanPath(bin + QStringLiteral("/../demo-output"));
    if (!QDir().mkpath(dir)) {
        err << "zid050 demo: cannot create " << dir.left(200) << "\n";
        return 1;
    }
    for (const bool sintetico : {true, false}) {
        render::Job job;
        job.url = options.url;
        job.company = 1;
        job.from = QDate(2026, 11, 1);
        job.to = QDate(2026, 11, 30);
        job.sintetico = sintetico;
        const QString base = QDir(dir).filePath(sintetico ? QStringLiteral("zid050-sintetico")
                                                          : QStringLiteral("zid050-analitico"));
        job.pdf = base + QStringLiteral(".pdf");
        job.xlsx = base + QStringLiteral(".xlsx");
        job.force = true;
        const render::Outcome outcome = render::run(job);
        if (outcome.exitCode != 0) {
            err << "zid050 demo: " << outcome.message << "\n";
            return outcome.exitCode;
        }
        for (const QString& path : outcome.written)
            out << path << "\n";
    }
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}
