// zid050 demo: builds the demo host database and shows report ZID050 of the
// demo company the way a user meets it: the report window on a display;
// without one (or with --pdf DIR) both variants written as PDF and xlsx files
// through the same window code. The database lives beside the programs
// (build/demo-db), or in DIR/demo-db with --pdf DIR: a run writes only where
// it is told to.

#include "cli.h"
#include "commands.h"
#include "demodb.h"
#include "render.h"

#include "zdb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int cmdDemo(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("demo"),
                        QStringLiteral("Builds the demo host database and shows report ZID050."));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Write the reports into DIR instead of showing the window."),
                                 QStringLiteral("DIR"));
    cl.parser().addOption(pdf);
    if (const auto stop = cl.parse(args))
        return *stop;
    const QCommandLineParser& parser = cl.parser();
    cli::Output output;
    QTextStream& out = output.stream();

    const QString bin = QCoreApplication::applicationDirPath();
    const QString dir =
        parser.isSet(pdf) ? parser.value(pdf) : QDir::cleanPath(bin + QStringLiteral("/../demo-output"));
    if (parser.isSet(pdf) && !QDir().mkpath(dir)) {
        cli::reportError(cl.command(), QStringLiteral("cannot create %1").arg(zdb::elided(dir)));
        return cli::kFailure;
    }
    const QString folder = parser.isSet(pdf) ? QDir(dir).filePath(QStringLiteral("demo-db"))
                                             : QDir::cleanPath(bin + QStringLiteral("/../demo-db"));
    DemoDbOptions options;
    options.url = QStringLiteral("sqlite:") + folder;
    options.force = true;
    try {
        createDemoDatabase(options);
    } catch (const zdb::DbError& e) {
        cli::reportError(cl.command(), e.message());
        return cli::kFailure;
    }
    out << "Demo host database: " << folder << "\n";

    if (!parser.isSet(pdf) && !headless()) {
        if (!output.finish(cl.command()))
            return cli::kFailure;
        return cmdWindow({QStringLiteral("--db"), options.url, QStringLiteral("--company"), QStringLiteral("1")});
    }

    if (!QDir().mkpath(dir)) {
        cli::reportError(cl.command(), QStringLiteral("cannot create %1").arg(zdb::elided(dir)));
        return cli::kFailure;
    }
    for (const bool sintetico : {true, false}) {
        render::Job job;
        job.url = options.url;
        job.company = 1;
        job.from = QDate(2026, 11, 1);
        job.to = QDate(2026, 11, 30);
        job.sintetico = sintetico;
        const QString base =
            QDir(dir).filePath(sintetico ? QStringLiteral("zid050-sintetico") : QStringLiteral("zid050-analitico"));
        job.pdf = base + QStringLiteral(".pdf");
        job.xlsx = base + QStringLiteral(".xlsx");
        job.force = true;
        const render::Outcome outcome = render::run(job);
        if (outcome.exitCode != 0) {
            cli::reportError(cl.command(), outcome.message);
            return outcome.exitCode;
        }
        for (const QString& path : outcome.written)
            out << path << "\n";
    }
    return output.finish(cl.command()) ? cli::kOk : cli::kFailure;
}
