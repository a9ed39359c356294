// What every command of zid050 keeps, whatever it does: output lost on a full
// disk is an error (exit 1), and a --db value that is no connection string is
// bad usage (exit 2) whose message never shows a password.

#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

testdb::ProgramRun zid050(const QStringList& args, const QString& outFile = {})
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), args, outFile);
}

}  // namespace

class TestCli : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testdb::TestDatabase> m_sqlite, m_pg;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        m_sqlite = testdb::TestDatabase::create(testdb::Backend::SQLite, true);
        if (testdb::TestDatabase::unavailable(testdb::Backend::PostgreSQL).isEmpty())
            m_pg = testdb::TestDatabase::create(testdb::Backend::PostgreSQL, true);
    }

    void fullDisk_data()
    {
        QTest::addColumn<QStringList>("args");  // @SQLITE and @PG stand for the demo databases
        QTest::newRow("queries list") << QStringList{"queries", "list"};
        QTest::newRow("queries show") << QStringList{"queries", "show", "SafeTraceCaixas"};
        QTest::newRow("queries --help") << QStringList{"queries", "--help"};
        QTest::newRow("queries --version") << QStringList{"queries", "--version"};
        QTest::newRow("queries run") << QStringList{"queries", "run",     "SafeTraceParametros", "--db",
                                                    "@PG",     "--param", "CODIGO_EMPRESA=1"};
        QTest::newRow("boleto --help") << QStringList{"boleto", "--help"};
        QTest::newRow("boleto") << QStringList{"boleto", "--db", "@PG", "--id", "1"};
        QTest::newRow("error --help") << QStringList{"error", "--help"};
        QTest::newRow("error") << QStringList{"error", "--db", "@SQLITE", "--message",
                                              "ORA-00001: unique constraint (VARKO_FIS.PK_EMPRESA) violated"};
        QTest::newRow("render --help") << QStringList{"render", "--help"};
    }
    void fullDisk()
    {
        QFETCH(QStringList, args);
        if (args.contains(QLatin1String("@PG")) && !m_pg)
            ZID_REQUIRE_BACKEND(testdb::Backend::PostgreSQL);
        args.replaceInStrings(QStringLiteral("@SQLITE"), m_sqlite->url());
        if (m_pg)
            args.replaceInStrings(QStringLiteral("@PG"), m_pg->url());
        const testdb::ProgramRun written = zid050(args);
        QVERIFY2(written.exitCode == 0 && !written.out.isEmpty(), qPrintable(written.err));
        const testdb::ProgramRun lost = zid050(args, QStringLiteral("/dev/full"));
        QCOMPARE(lost.exitCode, 1);
        QVERIFY2(lost.err.contains(QLatin1String("standard output")), qPrintable(lost.err));
    }

    void malformedConnectionString_data()
    {
        QTest::addColumn<QStringList>("args");  // @URL stands for the connection string
        const QStringList period{"--company", "1", "--from", "01/11/2026", "--to", "30/11/2026"};
        QTest::newRow("render") << QStringList{"render", "--db", "@URL"} + period +
                QStringList{"--variant", "sintetico", "--pdf", m_dir.filePath(QStringLiteral("x.pdf"))};
        QTest::newRow("query") << QStringList{"query", "--db", "@URL"} + period + QStringList{"--query", "sintetico"};
        QTest::newRow("lookup") << QStringList{"lookup", "--db", "@URL", "--dialog", "word", "--sql", "select 1 a"};
        QTest::newRow("window") << QStringList{"window", "--db", "@URL", "--non-modal"};
        QTest::newRow("queries run") << QStringList{"queries", "run",     "SafeTraceParametros", "--db",
                                                    "@URL",    "--param", "CODIGO_EMPRESA=1"};
        QTest::newRow("boleto") << QStringList{"boleto", "--db", "@URL", "--id", "1"};
    }
    void malformedConnectionString()
    {
        QFETCH(QStringList, args);
        for (const QString url :
             {"POSTGRESQL://u:S3cret@localhost:5432/db", "Postgresql://u:S3cret@localhost:5432/db",
              "postgresql+libpq://u:S3cret@localhost:5432/db", " postgresql://u:S3cret@localhost:5432/db",
              "postgresql:/u:S3cret@localhost:5432/db"}) {
            QStringList withUrl = args;
            withUrl.replaceInStrings(QStringLiteral("@URL"), url);
            const testdb::ProgramRun r = zid050(withUrl);
            QVERIFY2(r.exitCode == 2, qPrintable(QStringLiteral("%1: %2 %3").arg(url).arg(r.exitCode).arg(r.err)));
            QVERIFY2(r.err.contains(QLatin1String("u:***@")) && !r.err.contains(QLatin1String("S3cret")),
                     qPrintable(r.err));
            QVERIFY(r.out.isEmpty());
        }
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
