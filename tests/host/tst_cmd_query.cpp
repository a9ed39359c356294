// zid050 as a user runs it: the program's and the commands' options, query's
// rows as tab-separated text, and the exit status of bad input (2), of
// database and output errors (1).

#include "reportfixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

testdb::ProgramRun zid050Query(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("query")} + args);
}

}  // namespace

class TestCmdQuery : public QObject {
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "demo-db"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "zid050 1."
                                 << "";
        QTest::newRow("command help") << QStringList{"query", "--help"} << 0 << "Usage: zid050 query [options]"
                                      << "";
        QTest::newRow("command help wins") << QStringList{"demo-db", "--bogus", "-h"} << 0 << "--force"
                                           << "";
        QTest::newRow("command version") << QStringList{"window", "--version"} << 0 << "zid050 1."
                                         << "";
        QTest::newRow("no command") << QStringList{} << 2 << ""
                                    << "Missing command";
        QTest::newRow("unknown command") << QStringList{"report"} << 2 << ""
                                         << "Unknown command: report";
        QTest::newRow("unknown option") << QStringList{"query", "--bogus"} << 2 << ""
                                        << "Unknown option 'bogus'";
        // Qt's own options are not taken out of the command's arguments.
        QTest::newRow("qt's option") << QStringList{"query", "--style", "fusion"} << 2 << ""
                                     << "Unknown option 'style'";
        QTest::newRow("stray argument") << QStringList{"demo-db", "--db", "sqlite:/nonexistent/x", "now"} << 2 << ""
                                        << "Unexpected argument: now";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const testdb::ProgramRun r = testdb::runProgram(QStringLiteral(ZID050_PROGRAM), args);
        QCOMPARE(r.exitCode, status);
        if (status == 0) {
            QVERIFY2(r.out.contains(out), qPrintable(r.out));
            QCOMPARE(r.err, QString());
        } else {
            QCOMPARE(r.out, QString());
            QVERIFY2(r.err.contains(err), qPrintable(r.err));
            QVERIFY2(r.err.contains(QLatin1String("Usage: zid050")), qPrintable(r.err));
        }
    }

    void rows_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void rows()
    {
        ZID_FETCH_BACKEND(backend);
        // Qt's warning about a missing runtime folder is noise on a normal run.
        const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            if (!runtimeDir.isEmpty())
                qputenv("XDG_RUNTIME_DIR", runtimeDir);
        });
        ReportFixture f(backend);
        const QDate day(2026, 3, 10);
        f.insert(QStringLiteral("varko_pec.alcada_compra_diaria"),
                 {"id_alcada_compra_diaria", "codigo_empresa", "data", "caixa_previsto", "valor_comprado",
                  "valor_faturado", "realizado", "caixa_disponivel"},
                 {1, 1, day, 12345.6, 0, 0, QVariant(), -0.5});
        f.commit();
        const QStringList base{"--db",       f.url(), "--company",  "1",      "--from",
                               "10/03/2026", "--to",  "10/03/2026", "--query"};

        testdb::ProgramRun r = zid050Query(base + QStringList{"sintetico"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out,
                 QStringLiteral("id_alcada_compra_diaria\tcodigo_empresa\tdata_alcada\tcaixa_previsto\t"
                                "valor_comprado\tvalor_faturado\tcaixa_disponivel\ttotal_pagar\trealizado\n"
                                "1\t1\t10/03/2026       TER\t12345.6\t0\t0\t-0.5\t0\t0\n"));
        // A day without movement: no order, the day as installment date, NULL texts empty.
        r = zid050Query(base + QStringList{"analitico"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1],
                 QStringLiteral("1\t1\t10/03/2026       TER\t12345.6\t0\t0\t0\t-0.5\t0\t\t10/03/2026\t0\t0\t0\t\t"));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString missing = QDir::tempPath() + QLatin1String("/zid050-no-such-database");
        auto args = [&](const char* from, const char* to, const char* query) {
            return QStringList{"--db", "sqlite:" + missing, "--company", "1", "--from", from, "--to",
                               to,     "--query",           query};
        };
        QTest::newRow("no such day") << args("31/02/2026", "01/03/2026", "sintetico") << 2 << "Invalid date";
        QTest::newRow("not a date") << args("2026-03-01", "01/03/2026", "sintetico") << 2 << "Invalid date";
        QTest::newRow("first after last") << args("02/03/2026", "01/03/2026", "analitico") << 2 << "after the last day";
        QTest::newRow("unknown query") << args("01/03/2026", "01/03/2026", "mensal") << 2 << "Unknown query";
        QTest::newRow("missing option") << QStringList{"--db", "sqlite:" + missing} << 2 << "Missing option --company";
        QTest::newRow("database error") << args("01/03/2026", "01/03/2026", "totalgeral") << 1 << "does not exist";
        auto withDb = [&](const QString& db) {
            return QStringList{"--db",       db,     "--company",  "1",       "--from",
                               "01/03/2026", "--to", "01/03/2026", "--query", "sintetico"};
        };
        QTest::newRow("empty db") << withDb(QString()) << 2 << "--db needs a connection string";
        QTest::newRow("malformed db") << withDb(QStringLiteral("mysql://me@host/db")) << 2
                                      << "Unrecognised connection string";
        QTest::newRow("malformed db with password")
            << withDb(QStringLiteral("postgresql://me:s3cr3t@host")) << 2 << "postgresql://me:***@host";
        // Port 1 refuses the connection; the password is not in the message.
        QTest::newRow("password") << withDb(QStringLiteral("postgresql://me:s3cr3t@127.0.0.1:1/db")) << 1
                                  << "127.0.0.1";
        QTest::newRow("long value") << QStringList{"--db",      "sqlite:" + missing,
                                                   "--company", QString(100000, u'9') + u'x',
                                                   "--from",    "01/03/2026",
                                                   "--to",      "01/03/2026",
                                                   "--query",   "sintetico"}
                                    << 2 << "Invalid company code: 999";
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const testdb::ProgramRun r = zid050Query(args);
        QCOMPARE(r.exitCode, status);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(message), qPrintable(r.err.left(2000)));
        // Messages never show a password or the module's internal names, nor
        // echo a long value back whole.
        QVERIFY2(!r.err.contains(QLatin1String("s3cr3t")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("Data_Base")), qPrintable(r.err));
        QVERIFY2(r.err.size() < 4000, qPrintable(r.err.left(200)));
    }

    // Rows lost on a full disk are an error, not a success.
    void fullDisk_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void fullDisk()
    {
        ZID_FETCH_BACKEND(backend);
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        ReportFixture f(backend);
        f.insert(QStringLiteral("varko_pec.alcada_compra_diaria"),
                 {"id_alcada_compra_diaria", "codigo_empresa", "data", "caixa_previsto"},
                 {1, 1, QDate(2026, 3, 10), 1});
        f.commit();
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(ZID050_PROGRAM),
                {"query", "--db", f.url(), "--company", "1", "--from", "10/03/2026", "--to", "10/03/2026", "--query",
                 "sintetico"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QLatin1String("cannot write to standard output")), qPrintable(err));
    }

    // A server that accepts connections and never answers: the connect limit
    // of the settings file ends the wait.
    void frozenServer()
    {
        QTcpServer frozen;
        QVERIFY(frozen.listen(QHostAddress::LocalHost));
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("zid050.ini"));
        auto settings = [&](const char* seconds) {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Database/ConnectTimeoutSeconds"), QLatin1String(seconds));
        };
        qputenv("ZID050_SETTINGS", ini.toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("ZID050_SETTINGS"); });
        const QStringList args{"--db",      QStringLiteral("postgresql://me@127.0.0.1:%1/db").arg(frozen.serverPort()),
                               "--company", "1",
                               "--from",    "01/03/2026",
                               "--to",      "01/03/2026",
                               "--query",   "sintetico"};
        settings("2");
        testdb::ProgramRun r = zid050Query(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("timeout")), qPrintable(r.err));

        settings("soon");
        r = zid050Query(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("Database/ConnectTimeoutSeconds")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCmdQuery)
#include "tst_cmd_query.moc"
