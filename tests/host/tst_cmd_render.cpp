// zid050 render as a user runs it: the files it writes, its exit status for
// bad choices (2), an empty report (3) and failures (1), and the same pages
// from SQLite and PostgreSQL, and through ODBC.

#include "DocumentFile.h"
#include "testdb.h"
#include "zdb.h"
#include "testtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace {

testdb::ProgramRun zid050Render(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("render")} + args);
}

// zid050 render under a file-size limit (ulimit -f); with SIGXFSZ ignored a
// write past the limit fails, otherwise the signal kills the program mid-write.
testdb::ProgramRun renderUnderSizeLimit(const QStringList& args, rlim_t bytes, bool ignoreSignal)
{
    QProcess p;
    p.setChildProcessModifier([bytes, ignoreSignal] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (ignoreSignal)
            ::signal(SIGXFSZ, SIG_IGN);
    });
    p.start(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("render")} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestCmdRender : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testdb::TestDatabase> m_db;
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { m_db = testdb::TestDatabase::create(testdb::Backend::SQLite, true); }

    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("args");  // after --db URL
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");  // a part of the line on standard error
        const QStringList month{"--company", "1", "--from", "01/11/2026", "--to", "30/11/2026"};
        QTest::newRow("inverted period") << QStringList{"--company",  "1",         "--from",    "30/11/2026", "--to",
                                                        "01/11/2026", "--variant", "analitico", "--pdf",      "x.pdf"}
                                         << 2 << "Atenção! A Data Inicial não pode ser maior que a Data Final";
        QTest::newRow("impossible date") << QStringList{"--company",  "1",         "--from",    "31/02/2026", "--to",
                                                        "01/03/2026", "--variant", "analitico", "--pdf",      "x.pdf"}
                                         << 2 << "invalid date";
        QTest::newRow("unknown variant") << month + QStringList{"--variant", "mensal", "--pdf", "x.pdf"} << 2
                                         << "unknown variant";
        QTest::newRow("nothing to write") << month + QStringList{"--variant", "analitico"} << 2 << "nothing to write";
        QTest::newRow("empty pdf name") << month + QStringList{"--variant", "analitico", "--pdf", ""} << 2
                                        << "--pdf needs a file name";
        QTest::newRow("empty xlsx name") << month +
                QStringList{"--variant", "analitico", "--pdf", "x.pdf", "--xlsx", ""}
                                         << 2 << "--xlsx needs a file name";
        QTest::newRow("unknown option") << month + QStringList{"--variant", "analitico", "--pdf", "x.pdf", "--bogus"}
                                        << 2 << "bogus";
        QTest::newRow("company not offered")
            << QStringList{"--company",  "77",        "--from",    "01/11/2026", "--to",
                           "30/11/2026", "--variant", "analitico", "--pdf",      "x.pdf"}
            << 2 << "company 77";
        QTest::newRow("no rows: < Todas >")
            << QStringList{"--company", "0",         "--from", "01/11/2026", "--to",   "30/11/2026",
                           "--variant", "sintetico", "--pdf",  "x.pdf",      "--xlsx", "x.xlsx"}
            << 3 << "Não há dados para a Impressão do Relatório!";
        QTest::newRow("unwritable pdf") << month + QStringList{"--variant", "sintetico", "--pdf", "missing/x.pdf"} << 1
                                        << "missing/x.pdf";
        QTest::newRow("one file for both")
            << month + QStringList{"--variant", "sintetico", "--pdf", "x.pdf", "--xlsx", "x.pdf"} << 2 << "x.pdf";
        QTest::newRow("unwritable xlsx") << month + QStringList{"--variant", "sintetico", "--xlsx", "missing/x.xlsx"}
                                         << 1 << "missing/x.xlsx";
    }
    void exitStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        for (QString& a : args)
            if (a.endsWith(QLatin1String(".pdf")) || a.endsWith(QLatin1String(".xlsx")))
                a = path(a);
        const testdb::ProgramRun r = zid050Render(QStringList{"--db", m_db->url()} + args);
        QCOMPARE(r.exitCode, exitCode);
        // The reason on the first line (a usage follows for bad options).
        QVERIFY2(r.err.section(u'\n', 0, 0).contains(error), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(path("x.pdf")));
        QVERIFY(!QFile::exists(path("x.xlsx")));
        QVERIFY(!QFile::exists(path("missing")));
    }

    // What serve's workers use: the connection string on standard input, a
    // progress line per page, and the page records of the pages written.
    void progressAndPageRecords()
    {
        QProcess p;
        p.start(QStringLiteral(ZID050_PROGRAM),
                {"render", "--db", "-", "--company", "1", "--from", "01/11/2026", "--to", "30/11/2026", "--variant",
                 "analitico", "--pages", path("p.bin"), "--progress"});
        p.write(m_db->url().toUtf8() + "\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 0);
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 1);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], QStringLiteral("progress %1").arg(i + 1));
        QFile records(path("p.bin"));
        QVERIFY(records.open(QIODevice::ReadOnly));
        QCOMPARE(zrep::readDocument(records).pageCount(), lines.size());
    }

    void writesAndNeverOverwritesUnasked()
    {
        const QString pdf = path("a.pdf"), xlsx = path("a.xlsx");
        const QStringList args{"--db",       m_db->url(), "--company", "1",     "--from", "01/11/2026", "--to",
                               "30/11/2026", "--variant", "analitico", "--pdf", pdf,      "--xlsx",     xlsx};
        testdb::ProgramRun r = zid050Render(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, pdf + "\n" + xlsx + "\n");
        QVERIFY(r.err.isEmpty());
        QVERIFY(QFile(pdf).size() > 1000);
        QVERIFY(QFile(xlsx).size() > 1000);

        QFile::resize(xlsx, 10);
        r = zid050Render(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("--force"), qPrintable(r.err));
        QCOMPARE(QFile(xlsx).size(), 10);

        r = zid050Render(args + QStringList{"--force"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFile(xlsx).size() > 1000);
    }

    // One line per page made, counting up to the pages of the file; nothing
    // else on standard error.
    void progressPerPage()
    {
        const QString pdf = path("progress.pdf");
        const testdb::ProgramRun r =
            zid050Render({"--db", m_db->url(), "--company", "1", "--from", "01/11/2026", "--to", "30/11/2026",
                          "--variant", "analitico", "--pdf", pdf, "--progress"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], QStringLiteral("progress %1").arg(i + 1));
        const testtools::ToolRun info = testtools::run("pdfinfo", {pdf});
        QVERIFY2(info.ok(), qPrintable(info.err));
        const QString pages = QString::fromUtf8(info.out);
        QVERIFY2(pages.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(lines.size()))),
                 qPrintable(pages));
    }

    // A spreadsheet that the file system cuts short (a file-size limit) is an
    // error: the export's message, exit 1, the old file as it was, no staging
    // file left. A run killed while writing leaves its staging file, which the
    // next run removes.
    void xlsxCutShortKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
        const QStringList args{"--db",       m_db->url(), "--company", "1",      "--from", "01/11/2026", "--to",
                               "30/11/2026", "--variant", "analitico", "--xlsx", xlsx,     "--force"};
        testdb::ProgramRun r = zid050Render(args);
        QCOMPARE(r.exitCode, 0);
        const QByteArray good = contents(xlsx);
        QVERIFY(good.size() > 16384);

        constexpr rlim_t kLimit = 16384;  // below the spreadsheet, above what the session writes
        r = renderUnderSizeLimit(args, kLimit, true);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Erro ao Gerar Arquivo!")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(contents(xlsx), good);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"a.xlsx"});

        r = renderUnderSizeLimit(args, kLimit, false);
        QCOMPARE(r.exitCode, -1);  // killed by SIGXFSZ
        QCOMPARE(contents(xlsx), good);
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() > 1);
        r = zid050Render(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"a.xlsx"});
    }

    // A staging file left by a run that was killed is removed by the next
    // export to the same target, whichever of the two it is; one still in
    // use (locked) stays.
    void staleStagingFilesRemoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("xlsx") << "xlsx";
    }
    void staleStagingFilesRemoved()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.") + kind);
        const QString stale = dir.filePath(QStringLiteral(".a.") + kind + QStringLiteral(".staging-AbC123"));
        const QString busy = dir.filePath(QStringLiteral(".a.") + kind + QStringLiteral(".staging-XyZ789"));
        for (const QString& name : {stale, busy}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("half") == 4);
        }
        QFile held(busy);
        QVERIFY(held.open(QIODevice::ReadOnly));
        QVERIFY(::flock(held.handle(), LOCK_EX | LOCK_NB) == 0);
        const testdb::ProgramRun r =
            zid050Render({"--db", m_db->url(), "--company", "1", "--from", "01/11/2026", "--to", "30/11/2026",
                          "--variant", "sintetico", QStringLiteral("--") + kind, target});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QFileInfo(busy).fileName(), QStringLiteral("a.") + kind}));
    }

    // demo --pdf DIR writes its database and files in DIR only: the shared
    // build/demo-db stays as it was.
    void demoWritesOnlyWhereTold()
    {
        QTemporaryDir dir;
        const QString shared = QFileInfo(QStringLiteral(ZID050_PROGRAM)).dir().filePath(QStringLiteral("../demo-db"));
        struct stat before {};
        const bool existed = ::stat(QFile::encodeName(shared).constData(), &before) == 0;
        const testdb::ProgramRun r = testdb::runProgram(QStringLiteral(ZID050_PROGRAM),
                                                        {QStringLiteral("demo"), QStringLiteral("--pdf"), dir.path()});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("demo-db"))).isDir());
        for (const char* name :
             {"zid050-sintetico.pdf", "zid050-sintetico.xlsx", "zid050-analitico.pdf", "zid050-analitico.xlsx"})
            QVERIFY2(r.out.contains(dir.filePath(QLatin1String(name))), name);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(shared).constData(), &after) == 0, existed);
        if (existed) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
    }

    // A replaced file keeps its mode. A link at the name, even one to nothing, is a name in use: only --force
    // replaces it, and then the link itself, never the file it points to.
    void replacingKeepsModeAndLinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("xlsx") << "xlsx";
    }
    void replacingKeepsModeAndLinks()
    {
        QFETCH(QString, kind);
        const QStringList base{"--db",       m_db->url(), "--company",  "1",         "--from",
                               "01/11/2026", "--to",      "30/11/2026", "--variant", "sintetico"};
        const QString option = QStringLiteral("--") + kind;
        auto write = [](const QString& name, const QByteArray& data) {
            QFile f(name);
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        auto mode = [](const QString& name) {
            struct stat st {};
            return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };

        const QString file = path(QStringLiteral("private.") + kind);
        QVERIFY(write(file, "old"));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
        testdb::ProgramRun r = zid050Render(base + QStringList{option, file, "--force"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(file).size() > 1000);
        QCOMPARE(mode(file), 0600);

        const QString dangling = path(QStringLiteral("dangling.") + kind),
                      nowhere = path(QStringLiteral("nowhere.") + kind);
        const QString live = path(QStringLiteral("live.") + kind), other = path(QStringLiteral("other.") + kind);
        QVERIFY(QFile::link(nowhere, dangling));
        QVERIFY(write(other, "keep"));
        QVERIFY(QFile::link(other, live));
        for (const QString& link : {dangling, live}) {
            r = zid050Render(base + QStringList{option, link});
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains("--force"), qPrintable(r.err));
            QVERIFY(QFileInfo(link).isSymLink());
            r = zid050Render(base + QStringList{option, link, "--force"});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY(!QFileInfo(link).isSymLink());
            QVERIFY(QFileInfo(link).size() > 1000);
        }
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(QFileInfo(other).size(), 4);
    }

    void help()
    {
        const testdb::ProgramRun r = zid050Render({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("--variant"));
        QVERIFY(r.err.isEmpty());
    }

    // The same pages, line for line, from either backend.
    void sameTextOnBothBackends()
    {
        ZID_REQUIRE_BACKEND(testdb::Backend::PostgreSQL);
        ZID_NEED_TOOL(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                      "pdftotext (Debian package poppler-utils) is not installed");
        auto pg = testdb::TestDatabase::create(testdb::Backend::PostgreSQL, true);
        for (const char* company : {"1", "2"}) {
            for (const char* variant : {"sintetico", "analitico"}) {
                QStringList texts;
                for (const QString& url : {m_db->url(), pg->url()}) {
                    const QString pdf = path(QStringLiteral("same-%1.pdf").arg(texts.size()));
                    const testdb::ProgramRun r =
                        zid050Render({"--db", url, "--company", company, "--from", "01/09/2026", "--to", "15/12/2026",
                                      "--variant", variant, "--pdf", pdf, "--force"});
                    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
                    const testtools::ToolRun text = testtools::pdfText(pdf);
                    ZID_TOOL_SUCCEEDS(text, "pdftotext");
                    texts << testtools::comparablePdfText(QString::fromUtf8(text.out));
                }
                QVERIFY(texts[0].contains(QStringLiteral("TOTAL")));
                if (texts[0] != texts[1]) {
                    const QStringList a = texts[0].split(u'\n'), b = texts[1].split(u'\n');
                    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
                        QCOMPARE(b[i], a[i]);
                    QCOMPARE(b.size(), a.size());
                }
            }
        }
    }

    // A site on another server reaches it through ODBC: unixODBC with the PostgreSQL ODBC driver, on a DSN of
    // the test's own, gives the same pages, lookups and error texts as the native driver.
    void odbcSameAsNative()
    {
        ZID_REQUIRE_BACKEND(testdb::Backend::PostgreSQL);
        const QStringList drivers = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QString driver;
        for (const QString& dir : drivers + QStringList{QString()})
            if (const QString f = QStringLiteral("/usr/lib/%1/odbc/psqlodbcw.so").arg(dir); QFileInfo::exists(f))
                driver = f;
        if (driver.isEmpty())
            QFAIL("the PostgreSQL ODBC driver (odbc-postgresql) is missing");
        auto pg = testdb::TestDatabase::create(testdb::Backend::PostgreSQL, true);
        const zdb::ConnectionSpec spec = zdb::ConnectionSpec::parse(pg->url());
        {
            QFile ini(path(QStringLiteral("odbc.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[zid050test]\nDriver=%1\nServername=%2\nPort=%3\nDatabase=%4\nUsername=%5\n")
                          .arg(driver, spec.host)
                          .arg(spec.port)
                          .arg(spec.database, spec.user)
                          .toUtf8());
        }
        qputenv("ODBCINI", path(QStringLiteral("odbc.ini")).toUtf8());
        qputenv("ODBCSYSINI", m_dir.path().toUtf8());
        const QString odbc = QStringLiteral("odbc:zid050test");

        for (const char* variant : {"sintetico", "analitico"}) {
            QStringList texts;
            for (const QString& url : {pg->url(), odbc}) {
                const QString pdf = path(QStringLiteral("odbc-%1.pdf").arg(texts.size()));
                const testdb::ProgramRun r =
                    zid050Render({"--db", url, "--company", "1", "--from", "01/09/2026", "--to", "15/12/2026",
                                  "--variant", variant, "--pdf", pdf, "--force"});
                QVERIFY2(r.exitCode == 0, qPrintable(url + QStringLiteral(": ") + r.err));
                const testtools::ToolRun text = testtools::pdfText(pdf);
                ZID_TOOL_SUCCEEDS(text, "pdftotext");
                // Two runs may fall on two sides of a minute: the printing time is masked.
                texts << testtools::comparablePdfText(QString::fromUtf8(text.out));
            }
            QVERIFY(texts[0].contains(QStringLiteral("TOTAL")));
            QCOMPARE(texts[1].split(u'\n'), texts[0].split(u'\n'));
        }

        const QString parties = QStringLiteral("select e.id_entidade as codigo, e.nome from varko_ven.entidade e");
        const QList<QStringList> commands{
            {"lookup", "--dialog", "predicate2", "--sql", parties, "--column", "nome", "--value", "A"},
            {"lookup", "--dialog", "word", "--sql", parties + " where upper(e.nome) like :WordSearch", "--value", "A"},
            {"error", "--message", "ORA-00001: unique constraint (VARKO_FIS.PK_EMPRESA) violated", "--copy"},
            {"error", "--message", "ORA-20901: CTB_ONLINE recusou o lançamento"},
        };
        for (const QStringList& command : commands) {
            const auto run = [&](const QString& url) {
                return testdb::runProgram(QStringLiteral(ZID050_PROGRAM),
                                          QStringList{command.first(), "--db", url} + command.mid(1));
            };
            const testdb::ProgramRun native = run(pg->url()), viaOdbc = run(odbc);
            QVERIFY2(native.exitCode == 0 && !native.out.isEmpty(), qPrintable(command.join(u' ') + native.err));
            QCOMPARE(viaOdbc.exitCode, native.exitCode);
            QCOMPARE(viaOdbc.out, native.out);
        }

        // The demo database is made on the server itself; ODBC is refused with a reason.
        const testdb::ProgramRun demo =
            testdb::runProgram(QStringLiteral(ZID050_PROGRAM), {"demo-db", "--db", odbc, "--force"});
        QVERIFY(demo.exitCode != 0);
        QVERIFY2(demo.err.contains(QLatin1String("SQLite and PostgreSQL")), qPrintable(demo.err));
    }
};

QTEST_MAIN(TestCmdRender)
#include "tst_cmd_render.moc"
