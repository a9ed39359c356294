// zid050 demo-db: creates a host database with the demo plant's data.
#include "cli.h"
#include "commands.h"
#include "demodb.h"

#include "zdb.h"
#include "Error.h"

// Reads and checks every option before the database is touched. Each bad value ends with usage
// status 2 and the help; only the creation or the final print can give status 1.
int cmdDemoDb(const QStringList& args)
{
    cli::CommandLine cl(
        QStringLiteral("demo-db"),
        QStringLiteral("Creates a host database with the demo plant's data and prints a summary of it."));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("Where: sqlite:FOLDER or postgresql://USER@HOST:PORT/DB."),
                                QStringLiteral("URL"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("How much data (default small)."),
                                  QStringLiteral("small|large"), QStringLiteral("small"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generator (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("Purchase days N times the size's, ending on the same day "
                                                    "(default 1; benchmarks of cost against history)."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace an existing host database."));
    cl.parser().addOptions({db, size, seed, history, force});
    // --db is required, so a missing one stops here with status 2.
    if (const auto stop = cl.parse(args, {db}))
        return *stop;

    DemoDbOptions options;
    options.url = cl.parser().value(db);
    options.force = cl.parser().isSet(force);
    const QString sizeText = cl.parser().value(size);
    // The comparison is exact: "Large" or "SMALL" is refused.
    if (sizeText != QLatin1String("small") && sizeText != QLatin1String("large"))
        return cl.usageError(QStringLiteral("--size takes small or large, not %1").arg(zdb::elided(sizeText)));
    options.size = sizeText == QLatin1String("large") ? hostdb::DemoSize::Large : hostdb::DemoSize::Small;
    bool ok = false;
    // toUInt fails on a negative or too-large number, so "-1" is refused and the accepted range is
    // the one the message states.
    options.seed = cl.parser().value(seed).toUInt(&ok);
    if (!ok)
        return cl.usageError(QStringLiteral("--seed takes a number from 0 to 4294967295"));
    // The default of 1 keeps the size's own span of days; 4 gives four times as many purchase
    // days.
    options.history = cl.parser().value(history).toInt(&ok);
    if (!ok || options.history < 1 || options.history > 64)
        return cl.usageError(QStringLiteral("--history takes a whole number from 1 to 64"));
    // An empty --db value passes the required check, because the option is still set, so it is
    // caught here.
    if (options.url.isEmpty())
        return cl.usageError(QStringLiteral("--db needs a connection string"));
    try {
        // The string is only parsed to validate it: a malformed string counts as bad usage, not as
        // a failure.
        zdb::ConnectionSpec::parse(options.url);
    } catch (const zdb::DbError& e) {
        return cl.usageError(e.message());
    }

    QString summary;
    try {
        summary = createDemoDatabase(options);
    } catch (const zcore::Error& e) {
        cli::reportError(cl.command(), e.message());
        return cli::kFailure;
    }
    return cli::print(cl.command(), summary) ? cli::kOk : cli::kFailure;
}
