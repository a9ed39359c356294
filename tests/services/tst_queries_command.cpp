// zid050 queries: the list, a text as held, rows as tab-separated text, and the exit codes of its failures; and
// zid050 boleto, the demo bank slip as JSON.

#include "IntegrationQueries.h"
#include "testdb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using testdb::Backend;
using testdb::TestDatabase;

// Each test runs zid050 as its own process and checks only its exit code and captured stdout or
// stderr; run and boleto repeat once per database backend row, and on SQLite they expect exit 1
// because the tables are absent there.
class TstQueriesCommand : public QObject {
    Q_OBJECT

    static testdb::ProgramRun zid050(const QStringList& args)
    {
        // Puts the "queries" subcommand in front, so callers pass only the words after it. The
        // program path comes from the ZID050_PROGRAM macro.
        return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("queries")} + args);
    }

private slots:
    void listAndShow()
    {
        const auto list = zid050({"list"});
        QCOMPARE(list.exitCode, 0);
        // The listing must equal integrationQueryNames exactly, one name per line and in the same
        // order. Trimming drops the final newline, so split yields no empty last entry.
        QCOMPARE(list.out.trimmed().split(u'\n'), integrationQueryNames());
        // Only these two names are tried. The ternary below maps any name other than "oracle" to
        // PostgreSQL, which holds just for this pair.
        for (const char* dialect : {"oracle", "postgresql"}) {
            const auto show = zid050({"show", "SafeTraceCaixas", "--dialect", dialect});
            QCOMPARE(show.exitCode, 0);
            QCOMPARE(show.out.trimmed(),
                     integrationQueryText("SafeTraceCaixas",
                                          QLatin1String(dialect) == "oracle" ? zdb::Dialect::Oracle
                                                                             : zdb::Dialect::PostgreSQL)
                         .trimmed());
        }
        // An unknown query name and an unsupported dialect both end in exit 2. This keeps usage
        // errors apart from the exit 1 that run expects for a database error.
        QCOMPARE(zid050({"show", "Nenhuma"}).exitCode, 2);
        QCOMPARE(zid050({"show", "RavexItens", "--dialect", "sqlite"}).exitCode, 2);
    }

    void run_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }

    void run()
    {
        ZID_FETCH_BACKEND(backend);
        auto db = TestDatabase::create(backend, true);
        const QStringList base{"run", "SafeTracePedidos", "--db", db->url(), "--param", "SEQUENCIAL_ROMANEIO=1001"};
        // base gives only SEQUENCIAL_ROMANEIO, so the run must stop with exit 2 and name the
        // missing SEQUENCIAL_PEDIDO on stderr.
        const auto missing = zid050(base);
        QCOMPARE(missing.exitCode, 2);
        QVERIFY2(missing.err.contains("Missing --param SEQUENCIAL_PEDIDO"), qPrintable(missing.err));
        // Even with SEQUENCIAL_PEDIDO supplied, adding OUTRO, a parameter not in the query, still
        // ends in exit 2.
        QCOMPARE(zid050(base + QStringList{"--param", "SEQUENCIAL_PEDIDO=0", "--param", "OUTRO=1"}).exitCode, 2);
        const auto r = zid050(base + QStringList{"--param", "SEQUENCIAL_PEDIDO=7005"});
        if (backend == Backend::SQLite) {
            // The integration tables exist on PostgreSQL only: the driver's text, exit 1.
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("no such table", Qt::CaseInsensitive), qPrintable(r.err));
            return;
        }
        QCOMPARE(r.exitCode, 0);
        // The output is a header line of column names followed by one line per row. Fields are
        // tab-separated and every line ends in a newline, so order 7005 gives exactly two lines.
        QCOMPARE(
            r.out,
            QStringLiteral("SEQUENCIAL_PEDIDO\tDESTINATARIO_SAFE_TRACE\tSIF\tQTDE_REG\n7005\tSAFETRACE\t1234\t1\n"));
        const auto settings = zid050({"run", "SafeTraceParametros", "--db", db->url(), "--param", "CODIGO_EMPRESA=1"});
        QCOMPARE(settings.exitCode, 0);
        // The password column prints as eight asterisks, and its stored text must not appear
        // anywhere in the output.
        QVERIFY2(settings.out.contains("\tsjorge\t********\tSAFETRACE\t") && !settings.out.contains("senha-de"),
                 qPrintable(settings.out));
    }

    void boleto_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }

    void boleto()
    {
        ZID_FETCH_BACKEND(backend);
        auto db = TestDatabase::create(backend, true);
        const auto run = [&](const char* id) {
            // boleto is a top-level subcommand, so this call goes around zid050(), which would
            // prefix "queries".
            return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), {"boleto", "--db", db->url(), "--id", id});
        };
        const auto r = run("1");
        if (backend == Backend::SQLite) {
            QCOMPARE(r.exitCode, 1);  // no bank-slip table there
            return;
        }
        QCOMPARE(r.exitCode, 0);
        // If the output is not valid JSON, fromJson returns a null document whose object() is
        // empty. A parse failure therefore shows up in the member checks below.
        const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject titulo = doc.value("titulo").toObject();
        // The exact member count of titulo makes any added or dropped field fail the test.
        QCOMPARE(titulo.size(), 59);
        // The amount and the due date come back as formatted strings, with a decimal comma and
        // day/month/year order, not as JSON numbers or dates.
        QCOMPARE(titulo.value("TituloValor").toString(), QStringLiteral("25400,00"));
        QCOMPARE(titulo.value("TituloDataVencimento").toString(), QStringLiteral("31/12/2026"));
        QCOMPARE(titulo.value("SacadoEnderecoComplemento").toString(), QString());
        QCOMPARE(titulo.value("hibrido").toBool(), true);
        QCOMPARE(doc.value("impressao").toObject().value("TipoImpressao").toInt(), 1);
        QCOMPARE(doc.value("convenio").toObject().value("ConvenioNossoNumeroBanco").toBool(), true);
        QCOMPARE(doc.value("convenio").toObject().value("Conta").toInt(), 7);
        // The API secret is masked the same way as the password in run, while the API id prints as
        // stored.
        QCOMPARE(doc.value("convenio").toObject().value("ConvenioApiSecret").toString(), QStringLiteral("********"));
        QCOMPARE(doc.value("convenio").toObject().value("ConvenioApiId").toString(), QStringLiteral("api-id-demo"));
        // An id with no slip ends in exit 3, and an id that is not a number ends in exit 2, a
        // usage error.
        QCOMPARE(run("2").exitCode, 3);
        QCOMPARE(run("x").exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TstQueriesCommand)
#include "tst_queries_command.moc"
