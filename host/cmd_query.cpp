// zid050 query: runs one of the report's statements on a host database and
// prints its rows as tab-separated text.

#include "cli.h"
#include "commands.h"

#include "hostdb.h"
#include "hostsupport.h"
#include "statements.h"
#include "zdb.h"

#include <QDate>
#include <QHash>

#include <cmath>

namespace {

// Fifteen significant digits: what a double holds exactly, so SQLite's binary
// sums and PostgreSQL's decimal sums of the same amounts print alike.
QString numberText(double v)
{
    // Infinities and NaN skip the digit arithmetic below, where log10 gives no usable count, and
    // print as QString::number writes them.
    if (!std::isfinite(v))
        return QString::number(v);
    const double magnitude = std::fabs(v);
    // Any value below 1e-9 in size prints as 0, which also keeps log10 away from zero.
    if (magnitude < 1e-9)
        return QStringLiteral("0");
    // The decimals are chosen so the number shows fifteen significant digits. For 1234.5,
    // floor(log10) is 3, giving 11 decimals. For 0.00001 it would ask for 19 and is clamped to 15.
    // From 1e15 upward no decimals are kept.
    const int decimals = std::clamp(14 - int(std::floor(std::log10(magnitude))), 0, 15);
    QString text = QString::number(v, 'f', decimals);
    // Trailing zeros are stripped only when there is a decimal point, so 1200 keeps its zeros
    // while "1234.50000000000" becomes "1234.5".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Formats one cell: empty for null, dd/MM/yyyy for date and date-time fields (the time is
// dropped), numberText for floating values, and the variant's own text otherwise.
QString valueText(const zdb::Field& field)
{
    if (field.isNull())
        return {};
    switch (field.dataType()) {
    case zdb::FieldType::Date:
    case zdb::FieldType::DateTime: return field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    default: break;
    }
    const QVariant v = field.value();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return numberText(v.toDouble());
    default:
        // A field typed Float whose variant holds some other type, such as a decimal passed as
        // text, is still converted to double so it prints with the same digits.
        if (field.dataType() == zdb::FieldType::Float)
            return numberText(v.toDouble());
        return v.toString();
    }
}

}  // namespace

// Checks every option before touching the database, then runs the chosen statement and prints the
// field names and each row, tab-separated. Usage errors go through cl.usageError. Database errors
// are reported and give cli::kFailure.
int cmdQuery(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("query"),
                        QStringLiteral("Runs one of the report's statements on a host database and prints its rows as "
                                       "tab-separated text."));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database (sqlite:DIR, postgresql://...)."),
                                QStringLiteral("URL"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("Company code."),
                                           QStringLiteral("N"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QStringLiteral("First day."),
                                        QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("Last day."), QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption queryOption(QStringLiteral("query"), QStringLiteral("The statement to run."),
                                         QStringLiteral("empresa|sintetico|totalgeral|analitico"));
    const QList<QCommandLineOption> options{db, companyOption, fromOption, toOption, queryOption};
    cl.parser().addOptions(options);
    // A set result is an exit code to return at once; an empty one lets the command go on.
    if (const auto stop = cl.parse(args, options))
        return *stop;
    auto value = [&](const QCommandLineOption& o) { return cl.parser().value(o); };

    // Maps each name accepted by --query to the statement name set on the query. An unknown or
    // missing name gives an empty string and the usage error below.
    const QHash<QString, QString> statements{{QStringLiteral("empresa"), QStringLiteral("Q_empresa")},
                                             {QStringLiteral("sintetico"), QStringLiteral("Q_Sintetico")},
                                             {QStringLiteral("totalgeral"), QStringLiteral("Q_TotalGeral")},
                                             {QStringLiteral("analitico"), QStringLiteral("Q_Analitico")}};
    const QString statement = statements.value(value(queryOption));
    if (statement.isEmpty())
        return cl.usageError(QStringLiteral("Unknown query: %1 (empresa, sintetico, totalgeral or analitico)")
                                 .arg(zdb::elided(value(queryOption))));
    bool numeric = false;
    // The company code is read as a double because it is bound with setFloat. Text that is not a
    // number, or an infinite or NaN value, is refused.
    const double company = value(companyOption).toDouble(&numeric);
    if (!numeric || !std::isfinite(company))
        return cl.usageError(QStringLiteral("Invalid company code: %1").arg(zdb::elided(value(companyOption))));
    // Dates must match dd/MM/yyyy exactly, so an impossible date such as 31/02/2026 is invalid and
    // refused. A first day equal to the last day is allowed.
    const QDate from = QDate::fromString(value(fromOption), QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(value(toOption), QStringLiteral("dd/MM/yyyy"));
    if (!from.isValid())
        return cl.usageError(QStringLiteral("Invalid date (DD/MM/YYYY): %1").arg(zdb::elided(value(fromOption))));
    if (!to.isValid())
        return cl.usageError(QStringLiteral("Invalid date (DD/MM/YYYY): %1").arg(zdb::elided(value(toOption))));
    if (from > to)
        return cl.usageError(
            QStringLiteral("The first day (%1) is after the last day (%2)").arg(value(fromOption), value(toOption)));
    const QString url = value(db);
    if (const QString problem = cli::connectionProblem(url); !problem.isEmpty())
        return cl.usageError(problem);

    // The output object is made outside the try and finished only after the query and database are
    // closed. A database error returns before finish is reached.
    cli::Output out;
    try {
        reports::loadStatements();
        hostdb::installOpenHook();
        zdb::Database database(QStringLiteral("Data_Base"));
        database.setDriverName(url);
        // The suite's sessions read dates as dd/mm/yyyy with Portuguese day names.
        database.afterConnect = [](zdb::Database& d) {
            QSqlDatabase c = d.connection();
            hostdb::startHostSession(c);
        };
        zdb::Query query(QStringLiteral("Data_Base"));
        query.setStatement(statement);
        // Q_empresa runs with no parameters; the other three statements take the company code and
        // the period.
        if (statement != QLatin1String("Q_empresa")) {
            query.paramByName(QStringLiteral("codigo_empresa")).setFloat(company);
            query.paramByName(QStringLiteral("data_inicial")).setDate(from);
            query.paramByName(QStringLiteral("data_final")).setDate(to);
        }
        query.open();

        QStringList line;
        for (int i = 0; i < query.fieldCount(); ++i)
            line << query.field(i).fieldName();
        out.stream() << line.join(u'\t') << '\n';
        for (query.first(); !query.eof(); query.next()) {
            line.clear();
            for (int i = 0; i < query.fieldCount(); ++i)
                line << valueText(query.field(i));
            out.stream() << line.join(u'\t') << '\n';
        }
        query.close();
        database.close();
    } catch (const zdb::DbError& e) {
        cli::reportError(cl.command(), e.message());
        return cli::kFailure;
    }
    return out.finish(cl.command()) ? cli::kOk : cli::kFailure;
}
