// zid050 queries: lists, shows and runs the integration query texts that the module holds.
//   queries list
//   queries show NAME [--dialect oracle|postgresql]
//   queries run NAME --db URL [--param NAME=VALUE]...   (rows as tab-separated text, passwords masked)

#include "cli.h"
#include "commands.h"

#include "IntegrationQueries.h"
#include "hostdb.h"
#include "hostsupport.h"
#include "zdb.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Writes the message and a newline to standard error and returns the code, so a caller can report
// and return in one statement. This file uses 2 for bad arguments and 1 for database or output
// failures.
int fail(int code, const QString& message)
{
    QTextStream(stderr) << message << "\n";
    return code;
}

// Dates as ISO text with their time, so that the texts' date columns read alike on every backend.
QString cellText(const zdb::Field& field)
{
    // A null cell prints as an empty string, so each row still has one tab-separated column per
    // field.
    if (field.isNull())
        return {};
    const QVariant v = field.value();
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    // A date-time prints with a space instead of ISO's T and with no time zone, e.g. 2026-11-30
    // 09:30:00. Other types use QVariant's own text.
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return v.toString();
    }
}

// Opens the named statement on the database at url and binds each NAME=VALUE from assignments. It
// then prints a header of field names and one tab-separated line per row. It returns 2 for a
// malformed, unknown or missing parameter, 1 when the database throws or the output cannot be
// finished, and 0 otherwise.
int runQuery(const QString& name, const QString& url, const QStringList& assignments)
{
    try {
        // The hook is installed and afterConnect is set before the query opens, so a connection
        // made for it starts a host session first.
        hostdb::installOpenHook();
        zdb::Database database(QStringLiteral("Data_Base"));
        database.setDriverName(url);
        database.afterConnect = [](zdb::Database& d) {
            QSqlDatabase c = d.connection();
            hostdb::startHostSession(c);
        };
        zdb::Query query(QStringLiteral("Data_Base"));
        query.setStatement(name);
        QStringList given;
        // Up to 18 digits always fits a 64-bit integer. So "42" and "-7" are bound as integers and
        // "007" becomes 7, while "1.5" or a 19-digit number is bound as text.
        static const QRegularExpression integer(QStringLiteral("^-?\\d{1,18}$"));
        for (const QString& a : assignments) {
            const qsizetype eq = a.indexOf(u'=');
            // An eq of 0 ("=5") or -1 (no equals sign) leaves no name to bind.
            if (eq <= 0)
                return fail(2, QStringLiteral("Invalid --param (NAME=VALUE): %1").arg(a));
            const QString param = a.left(eq), value = a.mid(eq + 1);
            // Names match without regard to case, so a lower-case name on the command line reaches
            // a parameter declared in capitals.
            if (!query.paramNames().contains(param, Qt::CaseInsensitive))
                return fail(2,
                            QStringLiteral("Unknown parameter of %1: %2 (it takes: %3)")
                                .arg(name, param, query.paramNames().join(QStringLiteral(", "))));
            zdb::Param& p = query.paramByName(param);
            if (integer.match(value).hasMatch())
                p.setInteger(value.toLongLong());
            else
                p.setString(value);
            // Names are kept in lower case so the completeness check below compares them in the
            // same case-insensitive way.
            given << param.toLower();
        }
        // Every parameter the statement declares must be given, so the statement is opened only
        // once all of them are bound.
        for (const QString& p : query.paramNames())
            if (!given.contains(p.toLower()))
                return fail(2, QStringLiteral("Missing --param %1=VALUE").arg(p));
        query.open();
        cli::Output out;
        QStringList line;
        // Header names are upper-cased whatever case the driver reports them in.
        for (int i = 0; i < query.fieldCount(); ++i)
            line << query.field(i).fieldName().toUpper();
        out.stream() << line.join(u'\t') << '\n';
        for (query.first(); !query.eof(); query.next()) {
            line.clear();
            // Service passwords of the integration settings are never shown.
            for (int i = 0; i < query.fieldCount(); ++i)
                line << (query.field(i).fieldName().contains(QLatin1String("SENHA"), Qt::CaseInsensitive) &&
                                 !query.field(i).isNull()
                             ? QStringLiteral("********")
                             : cellText(query.field(i)));
            out.stream() << line.join(u'\t') << '\n';
        }
        if (!out.finish(QStringLiteral("queries")))
            return 1;
    } catch (const zdb::DbError& e) {
        // A database error at any point, from connecting to reading rows, ends the command with
        // status 1 and the error's message.
        return fail(1, e.message());
    }
    return 0;
}

}  // namespace

// Parses the action and its options. It then lists the query names, prints one query's text in a
// dialect, or checks --db and hands off to runQuery. Usage problems return 2.
int cmdQueries(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The integration query texts of the module."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("list, show or run"));
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("the query (show, run)"));
    parser.addOption({QStringLiteral("dialect"), QStringLiteral("oracle or postgresql (show)"),
                      QStringLiteral("dialect"), QStringLiteral("oracle")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("connection string (run)"), QStringLiteral("url")});
    parser.addOption(
        {QStringLiteral("param"), QStringLiteral("a parameter's value (run)"), QStringLiteral("NAME=VALUE")});
    // QCommandLineParser takes the first item as the program name, so the command's name is put in
    // front of the arguments it receives.
    if (!parser.parse(QStringList{QStringLiteral("zid050 queries")} + args))
        return fail(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        return cli::print(QStringLiteral("queries"), parser.helpText()) ? 0 : 1;
    if (parser.isSet(QStringLiteral("version")))
        return cli::print(QStringLiteral("queries"), cli::versionText() + u'\n') ? 0 : 1;
    const QStringList pos = parser.positionalArguments();
    const QString action = pos.value(0);
    // The query texts are loaded before any action, because the list, the name check and show all
    // read them.
    loadIntegrationQueries();
    // list takes no name. Any count of positionals other than one for list, or two for show and
    // run, falls through to the usage message.
    if (action == QLatin1String("list") && pos.size() == 1) {
        cli::Output out;
        for (const QString& name : integrationQueryNames())
            out.stream() << name << '\n';
        return out.finish(QStringLiteral("queries")) ? 0 : 1;
    }
    if ((action != QLatin1String("show") && action != QLatin1String("run")) || pos.size() != 2)
        return fail(2,
                    QStringLiteral("usage: zid050 queries list | show NAME [--dialect oracle|postgresql] | "
                                   "run NAME --db URL [--param NAME=VALUE]..."));
    const QString name = pos.at(1);
    // The name must match a listed query exactly, including case.
    if (!integrationQueryNames().contains(name))
        return fail(2, QStringLiteral("Unknown query: %1 (zid050 queries list names them)").arg(name));
    if (action == QLatin1String("show")) {
        // The dialect defaults to oracle and is lower-cased, so --dialect PostgreSQL is accepted.
        const QString dialect = parser.value(QStringLiteral("dialect")).toLower();
        if (dialect != QLatin1String("oracle") && dialect != QLatin1String("postgresql"))
            return fail(2, QStringLiteral("Unknown dialect: %1 (oracle or postgresql)").arg(dialect));
        const QString text = integrationQueryText(
            name, dialect == QLatin1String("oracle") ? zdb::Dialect::Oracle : zdb::Dialect::PostgreSQL);
        return cli::print(QStringLiteral("queries"), text + u'\n') ? 0 : 1;
    }
    if (!parser.isSet(QStringLiteral("db")))
        return fail(2, QStringLiteral("Missing --db"));
    // The connection string is checked first, so a bad URL fails with status 2 before any
    // connection is tried.
    if (const QString problem = cli::connectionProblem(parser.value(QStringLiteral("db"))); !problem.isEmpty())
        return fail(2, problem);
    return runQuery(name, parser.value(QStringLiteral("db")), parser.values(QStringLiteral("param")));
}
