// zid050 render as a user runs it: the files it writes, its exit status for
// bad choices (2), an empty report (3) and failures (1), and the same pages
// from SQLite and PostgreSQL.

#include "testdb.h"
#include "testtools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

testdb::ProgramRun zid050Render(const QStringList& args)
{
    return testdb::runProgram(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("render")} + args);
}

// A PDF's text, line by line, without the moment of printing and the user.
QString comparable(QString text)
{
    static const QRegularExpression printedAt(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    text.replace(printedAt, QStringLiteral("<printed>"));
    // The database account differs between the two servers.
    static const QRegularExpression user(QStringLiteral("Usuário: \\S+"));
    text.replace(user, QStringLiteral("<user>"));
    // Columns as the text shows them, not the spaces a layout guesses.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.simplified();
    return lines.join(u'\n');
}

} // namespace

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
        QTest::addColumn<QStringList>("args"); // after --db URL
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");    // a part of the line on standard error
        const QStringList month{"--company", "1", "--from", "01/11/2026", "--to", "30/11/2026"};
        QTest::newRow("inverted period")
            << QStringList{"--company", "1", "--from", "30/11/2026", "--to", "01/11/2026", "--variant", "analitico",
                           "--pdf", "x.pdf"}
            << 2 << "Atenção! A Data Inicial não pode ser maior que a Data Final";
        QTest::newRow("impossible date")
            << QStringList{"--company", "1", "--from", "31/02/2026", "--to", "01/03/2026", "--variant", "analitico",
                           "--pdf", "x.pdf"}
            << 2 << "invalid date";
        QTest::newRow("unknown variant") << month + QStringList{"--variant", "mensal", "--pdf", "x.pdf"} << 2
                                         << "unknown variant";
        QTest::newRow("nothing to write") << month + QStringList{"--variant", "analitico"} << 2 << "nothing to write";
        QTest::newRow("empty pdf name") << month + QStringList{"--variant", "analitico", "--pdf", ""} << 2
                                        << "--pdf needs a file name";
        QTest::newRow("empty xlsx name") << month + QStringList{"--variant", "analitico", "--pdf", "x.pdf", "--xlsx", ""}
                                         << 2 << "--xlsx needs a file name";
        QTest::newRow("unknown option") << month + QStringList{"--variant", "analitico", "--pdf", "x.pdf", "--bogus"}
                                        << 2 << "bogus";
        QTest::newRow("company not offered") << QStringList{"--company", "77", "--from", "01/11/2026", "--to",
                                                            "30/11/2026", "--variant", "analitico", "--pdf", "x.pdf"}
                                             << 2 << "company 77";
        QTest::newRow("no rows: < Todas >")
            << QStringList{"--company", "0", "--from", "01/11/2026", "--to", "30/11/2026", "--variant", "sintetico",
                           "--pdf", "x.pdf", "--xlsx", "x.xlsx"}
            << 3 << "Não há dados para a Impressão do Relatório!";
        QTest::newRow("unwritable pdf") << month + QStringList{"--variant", "sintetico", "--pdf", "missing/x.pdf"}
                                        << 1 << "missing/x.pdf";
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

    void writesAndNeverOverwritesUnasked()
    {
        const QString pdf = path("a.pdf"), xlsx = path("a.xlsx");
        const QStringList args{"--db", m_db->url(), "--company", "1", "--from", "01/11/2026", "--to", "30/11/2026",
                               "--variant", "analitico", "--pdf", pdf, "--xlsx", xlsx};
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
        const QStringList base{"--db", m_db->url(), "--company", "1", "--from", "01/11/2026", "--to", "30/11/2026",
                               "--variant", "sintetico"};
        const QString option = QStringLiteral("--") + kind;
        auto write = [](const QString& name, const QByteArray& data) {
            QFile f(name);
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        auto mode = [](const QString& name) {
            struct stat st{};
            return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };

        const QString file = path(QStringLiteral("private.") + kind);
        QVERIFY(write(file, "old"));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
        testdb::ProgramRun r = zid050Render(base + QStringList{option, file, "--force"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(file).size() > 1000);
        QCOMPARE(mode(file), 0600);

        const QString dangling = path(QStringLiteral("dangling.") + kind), nowhere = path(QStringLiteral("nowhere.") + kind);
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
        const QString why = testdb::TestDatabase::unavailable(testdb::Backend::PostgreSQL);
        if (!why.isEmpty()) {
            if (qEnvironmentVariableIntValue("ZID_TEST_PG_REQUIRED"))
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        ZID_NEED_TOOL(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                      "pdftotext (Debian package poppler-utils) is not installed");
        auto pg = testdb::TestDatabase::create(testdb::Backend::PostgreSQL, true);
        for (const char* company : {"1", "2"}) {
            for (const char* variant : {"sintetico", "analitico"}) {
                QStringList texts;
                for (const QString& url : {m_db->url(), pg->url()}) {
                    const QString pdf = path(QStringLiteral("same-%1.pdf").arg(texts.size()));
                    const testdb::ProgramRun r = zid050Render({"--db", url, "--company", company, "--from", "01/09/2026",
                                                              "--to", "15/12/2026", "--variant", variant, "--pdf", pdf,
                                                              "--force"});
                    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
                    const testtools::ToolRun text = testtools::pdfText(pdf);
                    ZID_TOOL_SUCCEEDS(text, "pdftotext");
                    texts << comparable(QString::fromUtf8(text.out));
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
};

QTEST_MAIN(TestCmdRender)
#include "tst_cmd_render.moc"
