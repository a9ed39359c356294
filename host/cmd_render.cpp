// zid050 render: writes report ZID050 as PDF and/or xlsx files through the
// report window's own code path, without a display.

#include "cli.h"
#include "commands.h"
#include "render.h"

#include "zdb.h"

#include <utility>

#include <cmath>
#include <cstdio>

// Checks the options into a render::Job, hands it to render::run and prints each path it wrote,
// one per line. Usage errors come from cl.usageError. A nonzero exit code from the run is reported
// with its message and returned unchanged.
int cmdRender(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("render"),
                        QStringLiteral("Writes report ZID050 of one company and period as PDF and/or xlsx."));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code (0: < Todas >)."),
                                     QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day."), QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day."), QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption variant(QStringLiteral("variant"), QStringLiteral("sintetico or analitico."),
                                     QStringLiteral("VARIANT"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("PDF file to write."), QStringLiteral("FILE"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QStringLiteral("xlsx file to write."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace existing files."));
    const QCommandLineOption progress(QStringLiteral("progress"),
                                      QStringLiteral("Write \"progress PAGES\" to standard error after each page."));
    cl.parser().addOptions({db, company, from, to, variant, pdf, xlsx, language, force, progress});
    // db, company, from, to and variant are handed to parse with the arguments. The two output
    // files are checked below, where at least one of them is needed.
    if (const auto stop = cl.parse(args, {db, company, from, to, variant}))
        return *stop;
    const QCommandLineParser& p = cl.parser();
    if (!p.isSet(pdf) && !p.isSet(xlsx))
        return cl.usageError(QStringLiteral("nothing to write: give --pdf FILE and/or --xlsx FILE"));

    // An option given with an empty value, such as --pdf "", still counts as set, so it is refused
    // here rather than passed on as a file name.
    for (const QCommandLineOption* file : {&pdf, &xlsx})
        if (p.isSet(*file) && p.value(*file).isEmpty())
            return cl.usageError(QStringLiteral("--%1 needs a file name").arg(file->names().constFirst()));

    render::Job job;
    job.url = p.value(db);
    if (const QString problem = cli::connectionProblem(job.url); !problem.isEmpty())
        return cl.usageError(problem);
    bool ok = false;
    // Company 0 stands for every company, as the option's help says. Non-numeric and infinite
    // codes are refused.
    job.company = p.value(company).toDouble(&ok);
    if (!ok || !std::isfinite(job.company))
        return cl.usageError(QStringLiteral("invalid company code: %1").arg(zdb::elided(p.value(company))));
    job.from = QDate::fromString(p.value(from), QStringLiteral("dd/MM/yyyy"));
    job.to = QDate::fromString(p.value(to), QStringLiteral("dd/MM/yyyy"));
    // Both dates are checked in one loop, so the message quotes the text of whichever option
    // failed.
    for (const auto& [date, option] : {std::pair{job.from, &from}, std::pair{job.to, &to}})
        if (!date.isValid())
            return cl.usageError(QStringLiteral("invalid date (DD/MM/YYYY): %1").arg(zdb::elided(p.value(*option))));
    const QString v = p.value(variant);
    if (v != QLatin1String("sintetico") && v != QLatin1String("analitico"))
        return cl.usageError(QStringLiteral("unknown variant: %1 (sintetico or analitico)").arg(zdb::elided(v)));
    job.sintetico = v == QLatin1String("sintetico");
    // The language must be 1, 2 or 3, and it defaults to 1.
    job.language = p.value(language).toInt(&ok);
    if (!ok || job.language < 1 || job.language > 3)
        return cl.usageError(QStringLiteral("invalid language: %1 (1, 2 or 3)").arg(zdb::elided(p.value(language))));
    job.pdf = p.value(pdf);
    job.xlsx = p.value(xlsx);
    job.force = p.isSet(force);
    // With --progress, each finished page writes a line to standard error and flushes it at once,
    // so a program reading the pipe sees it as it happens.
    if (p.isSet(progress))
        job.progress = [](int pagesDone) {
            std::fprintf(stderr, "progress %d\n", pagesDone);
            std::fflush(stderr);
        };

    const render::Outcome outcome = render::run(job);
    if (outcome.exitCode != 0) {
        cli::reportError(cl.command(), outcome.message);
        return outcome.exitCode;
    }
    cli::Output out;
    for (const QString& path : outcome.written)
        out.stream() << path << "\n";
    return out.finish(cl.command()) ? cli::kOk : cli::kFailure;
}
