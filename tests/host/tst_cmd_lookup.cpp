// zid050 lookup without a display: the row each dialog lands on after its
// search, as TSV; exit 2 for bad options, 3 when nothing is found, 1 with the
// driver's text for a statement the database refuses; typed values that try
// to end or widen the statement stay values. On SQLite and PostgreSQL.

#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <map>

namespace {

const QString kParties = QStringLiteral("select e.id_entidade as codigo, e.nome from varko_ven.entidade e");

testdb::ProgramRun zid050Lookup(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("lookup")} + args);
}

}  // namespace

class TestCmdLookup : public QObject {
    Q_OBJECT

private:
    std::map<testdb::Backend, std::unique_ptr<testdb::TestDatabase>> m_dbs;

    // The demo database of a backend with a party named D'AVILA MARIA.
    testdb::TestDatabase* database(testdb::Backend backend)
    {
        auto& db = m_dbs[backend];
        if (db)
            return db.get();
        db = testdb::TestDatabase::create(backend, true);
        QSqlDatabase c = db->open(QStringLiteral("lookup-%1").arg(int(backend)));
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("insert into varko_ven.entidade (id_entidade, nome, cpf_cnpj) "
                                   "values (99001, 'D''AVILA MARIA', '99001')")))
            qFatal("%s", qPrintable(q.lastError().text()));
        return db.get();
    }

    int partyCount(testdb::TestDatabase* db)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("lookup-%1").arg(int(db->backend()))));
        q.exec(QStringLiteral("select count(*) from varko_ven.entidade"));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void run_data()
    {
        QTest::addColumn<testdb::Backend>("backend");
        QTest::addColumn<QStringList>("args");  // after --db URL
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // all of standard output
        QTest::addColumn<QString>("error");  // a part of the first line on standard error
        testdb::Backend backend = testdb::Backend::SQLite;
        QByteArray prefix;
        auto row = [&](const char* tag) -> QTestData& { return QTest::newRow((prefix + tag).constData()) << backend; };
        for (const auto& [b, name] :
             {std::pair{testdb::Backend::SQLite, "sqlite: "}, std::pair{testdb::Backend::PostgreSQL, "postgresql: "}}) {
            backend = b;
            prefix = name;
            const QStringList p2{"--dialog", "predicate2", "--sql", kParties};
            const QStringList p5{"--dialog", "predicate5", "--sql", kParties};
            const QStringList word{"--dialog", "word", "--sql", kParties + " where upper(e.nome) like :WordSearch"};
            const QString davila = "codigo\tnome\n99001\tD'AVILA MARIA\n";

            row("predicate2, quote in the value")
                << p2 + QStringList{"--column", "nome", "--value", "D'AV"} << 0 << davila << "";
            row("predicate2, lower case") << p2 +
                    QStringList{"--column", "NOME", "--operator", "Iniciado", "--case", "lower", "--value", "d'avila"}
                                          << 0 << davila << "";
            row("predicate5, one row closes it")
                << p5 + QStringList{"--column", "codigo", "--operator", "=", "--case", "exact", "--value", "99001"} << 0
                << davila << "";
            row("predicate5, finalizado")
                << p5 + QStringList{"--column", "nome", "--operator", "Finalizado", "--value", "a maria"} << 0 << davila
                << "";
            row("word, iniciado") << word + QStringList{"--operator", "Iniciado", "--value", "d'a"} << 0 << davila
                                  << "";
            row("predicate5, nothing found") << p5 + QStringList{"--column", "nome", "--value", "zzzz"} << 3 << ""
                                             << "nothing found";
            row("word, nothing found") << word + QStringList{"--value", "zzzz"} << 3 << ""
                                       << "nothing found";

            // Values that would widen or end the statement if they were spliced in.
            row("always-true text") << p2 + QStringList{"--column", "nome", "--value", "x' or '1'='1"} << 3 << ""
                                    << "nothing found";
            row("second statement") << p2 + QStringList{"--column",   "nome",
                                                        "--operator", "=",
                                                        "--value",    "x'); delete from varko_ven.entidade; --"}
                                    << 3 << ""
                                    << "nothing found";
            row("word, second statement")
                << word + QStringList{"--value", "%'; delete from varko_ven.entidade; --"} << 3 << ""
                << "nothing found";

            // A statement that closes the dialog's wrapper early to run more commands.
            const QString attack = "select 1 as a) x; delete from varko_ven.entidade; select * from (select 1 as a";
            for (const char* d : {"predicate2", "predicate5"})
                row((QByteArray("several commands, ") + d).constData())
                    << QStringList{"--dialog", d, "--sql", attack} << 1 << ""
                    << "several commands";
            row("several commands, word")
                << QStringList{"--dialog", "word",  "--mode",
                               "single",   "--sql", "select 1 as a; delete from varko_ven.entidade"}
                << 1 << ""
                << "several commands";
            row("several commands, word with its parameter")
                << QStringList{"--dialog", "word", "--sql",
                               "select :WordSearch as a; delete from varko_ven.entidade; select 1"}
                << 1 << ""
                << "several commands";

            row("unknown dialog") << QStringList{"--dialog", "grid", "--sql", kParties} << 2 << ""
                                  << "unknown dialog";
            row("missing sql") << QStringList{"--dialog", "word"} << 2 << ""
                               << "sql";
            row("unknown mode") << p2 + QStringList{"--mode", "multi"} << 2 << ""
                                << "unknown mode";
            row("unknown case") << p2 + QStringList{"--case", "title"} << 2 << ""
                                << "unknown case";
            row("result field 0") << p2 + QStringList{"--result-field", "0"} << 2 << ""
                                  << "result field";
            row("result field past the columns") << p2 + QStringList{"--result-field", "3"} << 2 << ""
                                                 << "result field 3 outside the query's 2 columns";
            row("value without search line") << p2 + QStringList{"--mode", "single", "--value", "a"} << 2 << ""
                                             << "--value needs the search line";
            row("column on word") << word + QStringList{"--column", "nome"} << 2 << ""
                                  << "--column is for the predicate dialogs";
            row("unknown column") << p2 + QStringList{"--column", "nome; drop", "--value", "a"} << 2 << ""
                                  << "unknown column";
            row("unknown operator") << p5 + QStringList{"--operator", "like", "--value", "a"} << 2 << ""
                                    << "unknown operator: like (one of: Iniciado, Finalizado, Contendo";
            row("word operator") << word + QStringList{"--operator", "=", "--value", "a"} << 2 << ""
                                 << "unknown operator";

            row("table refused") << QStringList{"--dialog", "predicate5", "--sql", "select * from nada"} << 1 << ""
                                 << "nada";
            row("word without its parameter") << QStringList{"--dialog", "word", "--sql", kParties} << 1 << ""
                                              << "WordSearch";
            // A statement that fails after its first rows, as when the server goes away while it sends them:
            // the grid never offers the rows that came.
            const bool sqlite = b == testdb::Backend::SQLite;
            const QString cutShort = sqlite
                ? "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                  "SELECT n, abs(-9223372036854775807 - (n = 3000)) AS v FROM c"
                : "SELECT n, CASE WHEN n = 3000 THEN pg_terminate_backend(pg_backend_pid()) END AS v "
                  "FROM generate_series(1, 5000) n";
            row("rows cut short") << QStringList{"--dialog", "predicate5", "--sql", cutShort} << 1 << ""
                                  << (sqlite ? "integer overflow" : "terminating connection");
        }
    }
    void run()
    {
        QFETCH(testdb::Backend, backend);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, error);
        ZID_REQUIRE_BACKEND(backend);
        testdb::TestDatabase* db = database(backend);
        const int parties = partyCount(db);
        const testdb::ProgramRun r = zid050Lookup(QStringList{"--db", db->url()} + args);
        QVERIFY2(r.err.section(u'\n', 0, 0).contains(error), qPrintable(r.err));
        QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + ": " + r.err));
        QCOMPARE(r.out, out);
        if (exitCode == 0)
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(partyCount(db), parties);
    }

    // No search line: OK takes the first row the statement gives.
    void singleModeTakesTheFirstRow()
    {
        const testdb::ProgramRun r =
            zid050Lookup({"--db", database(testdb::Backend::SQLite)->url(), "--dialog", "word", "--mode", "single",
                          "--sql", kParties + " where e.id_entidade >= 99001 order by e.id_entidade"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("codigo\tnome\n99001\tD'AVILA MARIA\n"));
    }
};

QTEST_MAIN(TestCmdLookup)
#include "tst_cmd_lookup.moc"
