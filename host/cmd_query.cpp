// zid050 query: runs one of the report's statements on a host database and
// prints its rows as tab-separated text.

#include "commands.h"

#include "hostdb.h"
#include "hostsupport.h"
#include "statements.h"
#include "zdb.h"

#include <QDate>
#include <QHash>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Fifteen significant digits: what a double holds exactly, so SQLite's binary
// sums and PostgreSQL's decimal sums of the same amounts print alike.
QString numberText(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    const double magnitude = std::fabs(v);
    if (magnitude < 1e-9)
        return QStringLiteral("0");
    const int decimals = std::clamp(14 - int(std::floor(std::log10(magnitude))), 0, 15);
    QString text = QString::number(v, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString valueText(const zdb::Field& field)
{
    if (field.isNull())
        return {};
    switch (field.dataType()) {
    case zdb::FieldType::Date:
    case zdb::FieldType::DateTime:
        return field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        break;
    }
    const QVariant v = field.value();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    default:
        if (field.dataType() == zdb::FieldType::Float)
            return numberText(v.toDouble());
        return v.toString();
    }
}

int usage(const QString& message)
{
    QTextStream(stderr) << message << "\n";
    return 2;
}

} // namespace

int cmdQuery(const QStringList& args)
{
    QHash<QString, QString> opt;
    for (int i = 0; i < args.size(); i += 2) {
        const QString name = args[i];
        if (!name.startsWith(QLatin1String("--")) || i + 1 >= args.size())
            return usage(QStringLiteral("Invalid argument: %1").arg(name));
        opt.insert(name.mid(2), args[i + 1]);
    }
    const QStringList required{"db", "company", "from", "to", "query"};
    for (const QString& name : required)
        if (!opt.contains(name))
            return usage(QStringLiteral("Missing --%1").arg(name));
    for (auto it = opt.cbegin(); it != opt.cend(); ++it)
        if (!required.contains(it.key()))
            return usage(QStringLiteral("Unknown option --%1").arg(it.key()));

    const QHash<QString, QString> statements{{QStringLiteral("empresa"), QStringLiteral("Q_empresa")},
                                             {QStringLiteral("sintetico"), QStringLiteral("Q_Sintetico")},
                                             {QStringLiteral("totalgeral"), QStringLiteral("Q_TotalGeral")},
                                             {QStringLiteral("analitico"), QStringLiteral("Q_Analitico")}};
    const QString statement = statements.value(opt[QStringLiteral("query")]);
    if (statement.isEmpty())
        return usage(QStringLiteral("Unknown query: %1 (empresa, sintetico, totalgeral or analitico)")
                         .arg(opt[QStringLiteral("query")]));
    bool numeric = false;
    const double company = opt[QStringLiteral("company")].toDouble(&numeric);
    if (!numeric || !std::isfinite(company))
        return usage(QStringLiteral("Invalid company code: %1").arg(opt[QStringLiteral("company")]));
    const QDate from = QDate::fromString(opt[QStringLiteral("from")], QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(opt[QStringLiteral("to")], QStringLiteral("dd/MM/yyyy"));
    if (!from.isValid())
        return usage(QStringLiteral("Invalid date (DD/MM/YYYY): %1").arg(opt[QStringLiteral("from")]));
    if (!to.isValid())
        return usage(QStringLiteral("Invalid date (DD/MM/YYYY): %1").arg(opt[QStringLiteral("to")]));
    if (from > to)
        return usage(QStringLiteral("The first day (%1) is after the last day (%2)")
                         .arg(opt[QStringLiteral("from")], opt[QStringLiteral("to")]));

    try {
        reports::loadStatements();
        hostdb::installOpenHook();
        zdb::Database database(QStringLiteral("Data_Base"));
        database.setDriverName(opt[QStringLiteral("db")]);
        // The suite's sessions read dates as dd/mm/yyyy with Portuguese day names.
        database.afterConnect = [](zdb::Database& d) {
            QSqlDatabase c = d.connection();
            hostdb::startHostSession(c);
        };
        zdb::Query query(QStringLiteral("Data_Base"));
        query.setStatement(statement);
        if (statement != QLatin1String("Q_empresa")) {
            query.paramByName(QStringLiteral("codigo_empresa")).setFloat(company);
            query.paramByName(QStringLiteral("data_inicial")).setDate(from);
            query.paramByName(QStringLiteral("data_final")).setDate(to);
        }
        query.open();

        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        QStringList line;
        for (int i = 0; i < query.fieldCount(); ++i)
            line << query.field(i).fieldName();
        out << line.join(u'\t') << '\n';
        for (query.first(); !query.eof(); query.next()) {
            line.clear();
            for (int i = 0; i < query.fieldCount(); ++i)
                line << valueText(query.field(i));
            out << line.join(u'\t') << '\n';
        }
        out.flush();
        query.close();
        database.close();
    } catch (const zdb::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
