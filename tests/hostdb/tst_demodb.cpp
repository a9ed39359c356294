// zid050 demo-db as a user runs it: creates, refuses to overwrite, replaces
// with --force, and leaves files the plain sqlite3 shell can read.

#include "hostsupport.h"
#include "testdb.h"
#include "testtools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>

using testdb::Backend;
using testdb::TestDatabase;

namespace {

using Run = testdb::ProgramRun;

Run demoDb(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("demo-db")} + args);
}

// What a database holds, as one text: the companies and the session rows.
QString contents(const QString& url)
{
    QString text;
    hostdb::ScopedConnection connection(url, QStringLiteral("demodb_contents"));
    for (const char* sql : {"SELECT codigo_empresa, razao_social, cnpj, logotipo FROM varko_fis.empresa ORDER BY 1",
                            "SELECT session_id, name, c_value FROM varko.varko_session_data ORDER BY id"}) {
        QSqlQuery q(connection.db());
        if (!q.exec(QString::fromLatin1(sql)))
            text += q.lastError().databaseText();
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + u'|';
    }
    return text;
}

}  // namespace

class TestDemoDb : public QObject {
    Q_OBJECT

private slots:
    void refuseThenForce_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void refuseThenForce()
    {
        ZID_FETCH_BACKEND(backend);
        const auto target = TestDatabase::createEmpty(backend);
        QString url = target->url();
        if (backend == Backend::SQLite)
            url += QStringLiteral("/demo");  // a folder that does not exist yet

        Run first = demoDb({QStringLiteral("--db"), url});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY(first.out.contains(QStringLiteral("Frigorífico São Jorge Ltda")));
        if (backend == Backend::SQLite) {
            const QStringList files = QDir(url.mid(7)).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
            QCOMPARE(files,
                     (QStringList{"varko.db", "varko_fin.db", "varko_fis.db", "varko_mat.db", "varko_pec.db",
                                  "varko_ven.db"}));
        }
        const QString before = contents(url);
        QVERIFY(before.contains(QStringLiteral("101|Frigorífico Araguaia")));

        // Without --force nothing changes, whatever the seed asked for.
        Run again = demoDb({QStringLiteral("--db"), url, QStringLiteral("--seed"), QStringLiteral("9")});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QLatin1String("--force")), qPrintable(again.err));
        QCOMPARE(contents(url), before);

        Run forced = demoDb(
            {QStringLiteral("--db"), url, QStringLiteral("--seed"), QStringLiteral("9"), QStringLiteral("--force")});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.err));
        const QString reseeded = contents(url);
        QVERIFY(reseeded != before);

        // The same seed gives the same data.
        QVERIFY(demoDb({QStringLiteral("--db"), url, QStringLiteral("--force")}).exitCode == 0);
        QCOMPARE(contents(url), before);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no db") << QStringList{};
        QTest::newRow("size") << QStringList{"--db", "sqlite:/nonexistent/x", "--size", "huge"};
        QTest::newRow("seed") << QStringList{"--db", "sqlite:/nonexistent/x", "--seed", "-1"};
        QTest::newRow("history 0") << QStringList{"--db", "sqlite:/nonexistent/x", "--history", "0"};
        QTest::newRow("history text") << QStringList{"--db", "sqlite:/nonexistent/x", "--history", "x"};
        QTest::newRow("unknown") << QStringList{"--db", "sqlite:/nonexistent/x", "--fast"};
        QTest::newRow("malformed db") << QStringList{"--db", "postgresql://me:s3cr3t@nowhere"};
        QTest::newRow("empty db") << QStringList{"--db", ""};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run r = demoDb(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("Usage: zid050 demo-db")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QLatin1String("s3cr3t")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent/x")));
    }

    // --force swaps the whole folder: what a killed run left beside it goes,
    // the old database stays whole until the new one takes its place.
    void forceSwapsTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("plant"));
        const QString url = QStringLiteral("sqlite:") + folder;
        QCOMPARE(demoDb({QStringLiteral("--db"), url}).exitCode, 0);
        const QString before = contents(url);

        // A run killed while building leaves the old database as it was.
        QProcess killed;
        killed.start(QStringLiteral(ZID050_PROGRAM),
                     {QStringLiteral("demo-db"), QStringLiteral("--db"), url, QStringLiteral("--size"),
                      QStringLiteral("large"), QStringLiteral("--seed"), QStringLiteral("9"),
                      QStringLiteral("--force")});
        QVERIFY(killed.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath(QStringLiteral(".plant.demo-db-new/varko_pec.db"))),
                                 60000);
        killed.kill();
        QVERIFY(killed.waitForFinished());
        QCOMPARE(contents(url), before);

        // The next run clears the leftovers and swaps the new database in.
        const Run forced = demoDb(
            {QStringLiteral("--db"), url, QStringLiteral("--seed"), QStringLiteral("9"), QStringLiteral("--force")});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.err));
        const QString reseeded = contents(url);
        QVERIFY(reseeded != before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("plant")});
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"varko.db", "varko_fin.db", "varko_fis.db", "varko_mat.db", "varko_pec.db", "varko_ven.db"}));

        // A run killed between the two renames of the fallback swap left the
        // old database aside: the next run puts it back before anything else.
        QVERIFY(QDir().rename(folder, dir.filePath(QStringLiteral(".plant.demo-db-old"))));
        const Run refused = demoDb({QStringLiteral("--db"), url});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QLatin1String("--force")), qPrintable(refused.err));
        QCOMPARE(contents(url), reseeded);

        // Someone else's files beside the database are not swapped away.
        QFile notes(folder + QStringLiteral("/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const Run mixed = demoDb({QStringLiteral("--db"), url, QStringLiteral("--force")});
        QCOMPARE(mixed.exitCode, 1);
        QVERIFY2(mixed.err.contains(QLatin1String("other files")), qPrintable(mixed.err));
        QVERIFY(notes.exists());
        QCOMPARE(contents(url), reseeded);
    }

    // A summary lost on a full disk is an error, not a success.
    void fullDisk()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QTemporaryDir dir;
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(ZID050_PROGRAM),
                {QStringLiteral("demo-db"), QStringLiteral("--db"), QStringLiteral("sqlite:") + dir.path()});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("cannot write to standard output")));
    }

    void readableWithSqliteShell()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        ZID_NEED_TOOL(!shell.isEmpty(), "the sqlite3 shell (Debian package sqlite3) is not installed");
        QTemporaryDir dir;
        QVERIFY(demoDb({QStringLiteral("--db"), QStringLiteral("sqlite:") + dir.path(), QStringLiteral("--size"),
                        QStringLiteral("large")})
                    .exitCode == 0);
        QProcess p;
        p.start(shell,
                {QStringLiteral(":memory:"),
                 QStringLiteral("ATTACH '%1' AS varko_fis").arg(dir.filePath(QStringLiteral("varko_fis.db"))),
                 QStringLiteral(
                     "SELECT codigo_empresa, razao_social FROM varko_fis.empresa WHERE codigo_empresa IN (1, 101)")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("1|Frigorífico São Jorge Ltda\n101|Frigorífico Araguaia - Unidade Goiânia\n"));
    }
};

QTEST_GUILESS_MAIN(TestDemoDb)
#include "tst_demodb.moc"
