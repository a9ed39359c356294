// zid050 query as a user runs it: the rows as tab-separated text, and the
// exit status of bad input (2) and of database errors (1).

#include "reportfixture.h"

#include <QTest>

namespace {

testdb::ProgramRun zid050Query(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("query")} + args);
}

} // namespace

class TestCmdQuery : public QObject {
    Q_OBJECT

private slots:
    void rows_data() { testdb::addBackendColumn(); testdb::addBackendRows(); }
    void rows()
    {
        ZID_FETCH_BACKEND(backend);
        ReportFixture f(backend);
        const QDate day(2026, 3, 10);
        f.insert(QStringLiteral("varko_pec.alcada_compra_diaria"),
                 {"id_alcada_compra_diaria", "codigo_empresa", "data", "caixa_previsto", "valor_comprado",
                  "valor_faturado", "realizado", "caixa_disponivel"},
                 {1, 1, day, 12345.6, 0, 0, QVariant(), -0.5});
        f.commit();
        const QStringList base{"--db", f.url(), "--company", "1", "--from", "10/03/2026", "--to", "10/03/2026", "--query"};

        testdb::ProgramRun r = zid050Query(base + QStringList{"sintetico"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("id_alcada_compra_diaria\tcodigo_empresa\tdata_alcada\tcaixa_previsto\t"
                                       "valor_comprado\tvalor_faturado\tcaixa_disponivel\ttotal_pagar\trealizado\n"
                                       "1\t1\t10/03/2026       TER\t12345.6\t0\t0\t-0.5\t0\t0\n"));
        // A day without movement: no order, the day as installment date, NULL texts empty.
        r = zid050Query(base + QStringList{"analitico"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], QStringLiteral("1\t1\t10/03/2026       TER\t12345.6\t0\t0\t0\t-0.5\t0\t\t10/03/2026\t0\t0\t0\t\t"));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString missing = QDir::tempPath() + QLatin1String("/zid050-no-such-database");
        auto args = [&](const char* from, const char* to, const char* query) {
            return QStringList{"--db", "sqlite:" + missing, "--company", "1", "--from", from, "--to", to, "--query", query};
        };
        QTest::newRow("no such day") << args("31/02/2026", "01/03/2026", "sintetico") << 2 << "Invalid date";
        QTest::newRow("not a date") << args("2026-03-01", "01/03/2026", "sintetico") << 2 << "Invalid date";
        QTest::newRow("first after last") << args("02/03/2026", "01/03/2026", "analitico") << 2 << "after the last day";
        QTest::newRow("unknown query") << args("01/03/2026", "01/03/2026", "mensal") << 2 << "Unknown query";
        QTest::newRow("missing option") << QStringList{"--db", "sqlite:" + missing} << 2 << "Missing --company";
        QTest::newRow("database error") << args("01/03/2026", "01/03/2026", "totalgeral") << 1 << "does not exist";
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const testdb::ProgramRun r = zid050Query(args);
        QCOMPARE(r.exitCode, status);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCmdQuery)
#include "tst_cmd_query.moc"
