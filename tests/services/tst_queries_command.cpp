// zid050 queries: the list, a text as held, rows as tab-separated text, and the exit codes of its failures.

#include "IntegrationQueries.h"
#include "testdb.h"

#include <QtTest>

using testdb::Backend;
using testdb::TestDatabase;

class TstQueriesCommand : public QObject
{
    Q_OBJECT

    static testdb::ProgramRun zid050(const QStringList &args)
    {
        return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("queries")} + args);
    }

private slots:
    void listAndShow()
    {
        const auto list = zid050({"list"});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out.trimmed().split(u'\n'), integrationQueryNames());
        for (const char *dialect : {"oracle", "postgresql"}) {
            const auto show = zid050({"show", "SafeTraceCaixas", "--dialect", dialect});
            QCOMPARE(show.exitCode, 0);
            QCOMPARE(show.out.trimmed(), integrationQueryText("SafeTraceCaixas", QLatin1String(dialect) == "oracle"
                                                                                       ? zdb::Dialect::Oracle
                                                                                       : zdb::Dialect::PostgreSQL).trimmed());
        }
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
        const auto missing = zid050(base);
        QCOMPARE(missing.exitCode, 2);
        QVERIFY2(missing.err.contains("Missing --param SEQUENCIAL_PEDIDO"), qPrintable(missing.err));
        QCOMPARE(zid050(base + QStringList{"--param", "SEQUENCIAL_PEDIDO=0", "--param", "OUTRO=1"}).exitCode, 2);
        const auto r = zid050(base + QStringList{"--param", "SEQUENCIAL_PEDIDO=7005"});
        if (backend == Backend::SQLite) {
            // The integration tables exist on PostgreSQL only: the driver's text, exit 1.
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("no such table", Qt::CaseInsensitive), qPrintable(r.err));
            return;
        }
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("SEQUENCIAL_PEDIDO\tDESTINATARIO_SAFE_TRACE\tSIF\tQTDE_REG\n7005\tSAFETRACE\t1234\t1\n"));
    }
};

QTEST_GUILESS_MAIN(TstQueriesCommand)
#include "tst_queries_command.moc"
