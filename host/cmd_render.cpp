// zid050 render: writes report ZID050 as PDF and/or xlsx files through the
// report window's own code path, without a display.

#include "commands.h"
#include "render.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cmath>

namespace {

int fail(int code, const QString& message)
{
    QTextStream(stderr) << "zid050 render: " << message << "\n";
    return code;
}

} // namespace

int cmdRender(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes report ZID050 of one company and period as PDF and/or xlsx."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code (0: < Todas >)."),
                                     QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day."), QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day."), QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption variant(QStringLiteral("variant"), QStringLiteral("sintetico or analitico."),
                                     QStringLiteral("VARIANT"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("PDF file to write."), QStringLiteral("FILE"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QStringLiteral("xlsx file to write."), QStringLiteral("FILE"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace existing files."));
    parser.addOptions({db, company, from, to, variant, pdf, xlsx, language, force});
    if (!parser.parse(QStringList{QStringLiteral("zid050 render")} + args))
        return fail(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(2, QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst().left(80)));
    for (const QCommandLineOption* required : {&db, &company, &from, &to, &variant})
        if (!parser.isSet(*required))
            return fail(2, QStringLiteral("--%1 is required").arg(required->names().constFirst()));
    if (!parser.isSet(pdf) && !parser.isSet(xlsx))
        return fail(2, QStringLiteral("nothing to write: give --pdf FILE and/or --xlsx FILE"));

    render::Job job;
    job.url = parser.value(db);
    bool ok = false;
    job.company = parser.value(company).toDouble(&ok);
    if (!ok || !std::isfinite(job.company))
        return fail(2, QStringLiteral("invalid company code: %1").arg(parser.value(company).left(80)));
    job.from = QDate::fromString(parser.value(from), QStringLiteral("dd/MM/yyyy"));
    job.to = QDate::fromString(parser.value(to), QStringLiteral("dd/MM/yyyy"));
    if (!job.from.isValid())
        return fail(2, QStringLiteral("invalid date (DD/MM/YYYY): %1").arg(parser.value(from).left(80)));
    if (!job.to.isValid())
        return fail(2, QStringLiteral("invalid date (DD/MM/YYYY): %1").arg(parser.value(to).left(80)));
    const QString v = parser.value(variant);
    if (v != QLatin1String("sintetico") && v != QLatin1String("analitico"))
        return fail(2, QStringLiteral("unknown variant: %1 (sintetico or analitico)").arg(v.left(80)));
    job.sintetico = v == QLatin1String("sintetico");
    job.language = parser.value(language).toInt(&ok);
    if (!ok || job.language < 1 || job.language > 3)
        return fail(2, QStringLiteral("invalid language: %1 (1, 2 or 3)").arg(parser.value(language).left(80)));
    job.pdf = parser.value(pdf);
    job.xlsx = parser.value(xlsx);
    job.force = parser.isSet(force);

    const render::Outcome outcome = render::run(job);
    if (outcome.exitCode != 0)
        return fail(outcome.exitCode, outcome.message);
    QTextStream out(stdout);
    for (const QString& path : outcome.written)
        out << path << "\n";
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : fail(1, QStringLiteral("cannot write to standard output"));
}
