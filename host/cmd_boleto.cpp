// zid050 boleto: one bank slip of the host database as the JSON documents of the PlugBoleto API, built
// through the module's bank-slip field catalogue.

#include "cli.h"
#include "commands.h"

#include "BoletoJson.h"
#include "TDeDadosParaJSON.h"
#include "hostdb.h"
#include "hostsupport.h"
#include "zdb.h"
#include "Error.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Prints the message alone on standard error, without the prefix cli::reportError adds, and
// returns the status so that a caller can write return fail(...).
int fail(int code, const QString& message)
{
    QTextStream(stderr) << message << "\n";
    return code;
}

}  // namespace

// Uses a plain QCommandLineParser rather than cli::CommandLine, so help, version, stray arguments
// and missing options are handled by hand below. The statuses are 2 for usage, 3 when there is no
// such slip, and 1 for a database or output failure.
int cmdBoleto(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("One bank slip as the PlugBoleto API's JSON documents."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("connection string"), QStringLiteral("url")});
    parser.addOption({QStringLiteral("id"), QStringLiteral("the bank slip (id_boleto)"), QStringLiteral("N")});
    // The first element stands for the program name, which QCommandLineParser does not treat as an
    // argument.
    if (!parser.parse(QStringList{QStringLiteral("zid050 boleto")} + args))
        return fail(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        return cli::print(QStringLiteral("boleto"), parser.helpText()) ? 0 : 1;
    if (parser.isSet(QStringLiteral("version")))
        return cli::print(QStringLiteral("boleto"), cli::versionText() + u'\n') ? 0 : 1;
    if (!parser.positionalArguments().isEmpty())
        return fail(2, QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
    bool ok = false;
    // An unset --id gives an empty string, whose conversion fails, so ok covers both a missing and
    // a non-numeric id.
    const qint64 id = parser.value(QStringLiteral("id")).toLongLong(&ok);
    if (!parser.isSet(QStringLiteral("db")) || !ok)
        return fail(2, QStringLiteral("usage: zid050 boleto --db URL --id N"));
    if (const QString problem = cli::connectionProblem(parser.value(QStringLiteral("db"))); !problem.isEmpty())
        return fail(2, problem);
    buildCamposBoleto();
    try {
        hostdb::installOpenHook();
        // The connection name "Data_Base" is what ties this Database to the Query below.
        zdb::Database database(QStringLiteral("Data_Base"));
        database.setDriverName(parser.value(QStringLiteral("db")));
        zdb::Query query(QStringLiteral("Data_Base"));
        query.setText(QStringLiteral("SELECT * FROM varko_fin.boleto_plugboleto WHERE id_boleto = :id_boleto"));
        query.paramByName(QStringLiteral("id_boleto")).setInteger(id);
        query.open();
        // No row for the id ends with status 3, before any JSON is built.
        if (query.eof())
            return fail(3, QStringLiteral("Não há boleto com o número %1").arg(id));
        QVariantMap row;
        // Every column goes into the map under its field name, so boletoJson sees the whole row.
        for (int i = 0; i < query.fieldCount(); ++i)
            row.insert(query.field(i).fieldName(), query.field(i).value());
        QJsonObject documents = boletoJson(row);
        // The agreement's API credentials go to the bank-slip API only, never to the screen.
        QJsonObject convenio = documents.value(QStringLiteral("convenio")).toObject();
        // Only credentials that are not empty are masked, so an empty key still prints as empty.
        for (const char* secret : {"ConvenioApiKey", "ConvenioApiSecret"})
            if (!convenio.value(QLatin1String(secret)).toString().isEmpty())
                convenio.insert(QLatin1String(secret), QStringLiteral("********"));
        // toObject returned a copy, so the masked copy has to replace the original object before
        // printing.
        documents.insert(QStringLiteral("convenio"), convenio);
        if (!cli::print(QStringLiteral("boleto"),
                        QString::fromUtf8(QJsonDocument(documents).toJson(QJsonDocument::Indented))))
            return 1;
    } catch (const zcore::Error& e) {  // the database's, or a row the catalogue cannot map
        // Any zcore::Error raised while connecting, querying or mapping ends here with status 1.
        return fail(1, e.message());
    }
    return 0;
}
