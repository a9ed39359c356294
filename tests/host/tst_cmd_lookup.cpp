// zid050 lookup without a display: the row each dialog lands on after its
// search, as TSV; exit 2 for bad options, 3 when nothing is found, 1 with the
// driver's text for a statement the database refuses; typed values that try
// to end or widen the statement stay values.

#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString kParties = QStringLiteral("select e.id_entidade as codigo, e.nome from varko_ven.entidade e");

testdb::ProgramRun zid050Lookup(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("lookup")} + args);
}

} // namespace

class TestCmdLookup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testdb::TestDatabase> m_db;

    int partyCount()
    {
        QSqlDatabase c = m_db->open(QStringLiteral("count"));
        QSqlQuery q(c);
        q.exec(QStringLiteral("select count(*) from varko_ven.entidade"));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        m_db = testdb::TestDatabase::create(testdb::Backend::SQLite, true);
        QSqlDatabase c = m_db->open(QStringLiteral("setup"));
        QSqlQuery q(c);
        QVERIFY2(q.exec(QStringLiteral("insert into varko_ven.entidade (id_entidade, nome, cpf_cnpj) "
                                       "values (99001, 'D''AVILA MARIA', '99001')")),
                 qPrintable(q.lastError().text()));
    }

    void run_data()
    {
        QTest::addColumn<QStringList>("args"); // after --db URL
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");      // all of standard output
        QTest::addColumn<QString>("error");    // a part of the first line on standard error
        const QStringList p2{"--dialog", "predicate2", "--sql", kParties};
        const QStringList p5{"--dialog", "predicate5", "--sql", kParties};
        const QStringList word{"--dialog", "word", "--sql", kParties + " where upper(e.nome) like :WordSearch"};
        const QString davila = "codigo\tnome\n99001\tD'AVILA MARIA\n";

        QTest::newRow("predicate2, quote in the value") << p2 + QStringList{"--column", "nome", "--value", "D'AV"} << 0
                                                        << davila << "";
        QTest::newRow("predicate2, lower case") << p2 + QStringList{"--column", "NOME", "--operator", "Iniciado",
                                                                    "--case", "lower", "--value", "d'avila"}
                                                << 0 << davila << "";
        QTest::newRow("predicate5, one row closes it")
            << p5 + QStringList{"--column", "codigo", "--operator", "=", "--value", "99001"} << 0 << davila << "";
        QTest::newRow("predicate5, finalizado")
            << p5 + QStringList{"--column", "nome", "--operator", "Finalizado", "--value", "a maria"} << 0 << davila
            << "";
        QTest::newRow("word, iniciado") << word + QStringList{"--operator", "Iniciado", "--value", "d'a"} << 0
                                        << davila << "";
        QTest::newRow("predicate5, nothing found") << p5 + QStringList{"--column", "nome", "--value", "zzzz"} << 3
                                                   << "" << "nothing found";
        QTest::newRow("word, nothing found") << word + QStringList{"--value", "zzzz"} << 3 << "" << "nothing found";

        // Values that would widen or end the statement if they were spliced in.
        QTest::newRow("always-true text") << p2 + QStringList{"--column", "nome", "--value", "x' or '1'='1"} << 3
                                          << "" << "nothing found";
        QTest::newRow("second statement")
            << p2 + QStringList{"--column", "nome", "--operator", "=", "--value",
                                "x'); delete from varko_ven.entidade; --"}
            << 3 << "" << "nothing found";
        QTest::newRow("word, second statement")
            << word + QStringList{"--value", "%'; delete from varko_ven.entidade; --"} << 3 << "" << "nothing found";

        QTest::newRow("unknown dialog") << QStringList{"--dialog", "grid", "--sql", kParties} << 2 << ""
                                        << "unknown dialog";
        QTest::newRow("missing sql") << QStringList{"--dialog", "word"} << 2 << "" << "sql";
        QTest::newRow("unknown mode") << p2 + QStringList{"--mode", "multi"} << 2 << "" << "unknown mode";
        QTest::newRow("unknown case") << p2 + QStringList{"--case", "title"} << 2 << "" << "unknown case";
        QTest::newRow("result field 0") << p2 + QStringList{"--result-field", "0"} << 2 << "" << "result field";
        QTest::newRow("result field past the columns") << p2 + QStringList{"--result-field", "3"} << 2 << ""
                                                       << "result field 3 outside the query's 2 columns";
        QTest::newRow("value without search line") << p2 + QStringList{"--mode", "single", "--value", "a"} << 2
                                                   << "" << "--value needs the search line";
        QTest::newRow("column on word") << word + QStringList{"--column", "nome"} << 2 << ""
                                        << "--column is for the predicate dialogs";
        QTest::newRow("unknown column") << p2 + QStringList{"--column", "nome; drop", "--value", "a"} << 2 << ""
                                        << "unknown column";
        QTest::newRow("unknown operator") << p5 + QStringList{"--operator", "like", "--value", "a"} << 2 << ""
                                          << "unknown operator: like (one of: Iniciado, Finalizado, Contendo";
        QTest::newRow("word operator") << word + QStringList{"--operator", "=", "--value", "a"} << 2 << ""
                                       << "unknown operator";

        QTest::newRow("table refused") << QStringList{"--dialog", "predicate5", "--sql", "select * from nada"} << 1
                                       << "" << "no such table";
        QTest::newRow("word without its parameter") << QStringList{"--dialog", "word", "--sql", kParties} << 1 << ""
                                                    << "WordSearch";
    }
    void run()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, error);
        const int parties = partyCount();
        const testdb::ProgramRun r = zid050Lookup(QStringList{"--db", m_db->url()} + args);
        QVERIFY2(r.err.section(u'\n', 0, 0).contains(error), qPrintable(r.err));
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
        if (exitCode == 0)
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(partyCount(), parties);
    }

    // No search line: OK takes the first row the statement gives.
    void singleModeTakesTheFirstRow()
    {
        const testdb::ProgramRun r =
            zid050Lookup({"--db", m_db->url(), "--dialog", "word", "--mode", "single", "--sql",
                          kParties + " where e.id_entidade >= 99001 order by e.id_entidade"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("codigo\tnome\n99001\tD'AVILA MARIA\n"));
    }
};

QTEST_MAIN(TestCmdLookup)
#include "tst_cmd_lookup.moc"
