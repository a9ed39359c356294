// The page of zid050 serve in a real browser: headless Chromium driven by
// puppeteer-core (tests/web/browser.js) chooses, views and pages through a
// report, downloads its PDF and spreadsheet, meets the inverted-period
// message, watches a long report's progress and cancels it. The PDF it
// downloads reads as render's for the same choices.

#include "testdb.h"
#include "testtools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A zid050 serve on a free loopback port; its base address, empty when it did not start.
QString startServe(QProcess& p, const QString& url, const QString& dataDir)
{
    p.start(QStringLiteral(ZID050_PROGRAM), {"serve", "--db", url, "--listen", "127.0.0.1:0", "--data-dir", dataDir});
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && p.state() != QProcess::NotRunning && t.elapsed() < 30000)
        p.waitForReadyRead(100);
    static const QRegularExpression address(QStringLiteral("listening on (http://\\S+:\\d+)/"));
    return address.match(QString::fromUtf8(p.readLine())).captured(1);
}

}  // namespace

class TestServeBrowser : public QObject {
    Q_OBJECT

private slots:
    void pageInChromium()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
        ZID_NEED_TOOL(!chromium.isEmpty(), "chromium (Debian package chromium) is not installed");
        ZID_NEED_TOOL(!node.isEmpty() && !npm.isEmpty(), "node and npm are not installed");

        // puppeteer-core as the lock file pins it, installed once into the build folder.
        const QString web = qEnvironmentVariable("ZID_SOURCE_DIR") + QStringLiteral("/tests/web");
        const QDir modules(QStringLiteral(ZID_WEB_NODE_DIR));
        QDir().mkpath(modules.path());
        QFile lock(web + QStringLiteral("/package-lock.json"));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        const QByteArray wanted = lock.readAll();
        QFile installed(modules.filePath("package-lock.json"));
        const bool current = installed.open(QIODevice::ReadOnly) && installed.readAll() == wanted &&
            QFile::exists(modules.filePath("node_modules/puppeteer-core/package.json"));
        installed.close();
        if (!current) {
            for (const char* name : {"package.json", "package-lock.json"}) {
                QFile::remove(modules.filePath(QLatin1String(name)));
                QVERIFY(QFile::copy(web + u'/' + QLatin1String(name), modules.filePath(QLatin1String(name))));
            }
            QProcess ci;
            ci.setWorkingDirectory(modules.path());
            ci.start(npm, {"ci", "--no-audit", "--no-fund"});
            const bool ok = ci.waitForFinished(300000) && ci.exitCode() == 0;
            ZID_NEED_TOOL(
                ok,
                qPrintable(QStringLiteral("npm ci could not install puppeteer-core (registry unreachable?): ") +
                           QString::fromUtf8(ci.readAllStandardError()).simplified().left(300)));
        }

        QTemporaryDir dir;
        const auto db = testdb::TestDatabase::create(testdb::Backend::SQLite, true);
        const QString large = QStringLiteral("sqlite:") + dir.filePath("large");
        QCOMPARE(
            testdb::runProgram(QStringLiteral(ZID050_PROGRAM), {"demo-db", "--db", large, "--size", "large"}).exitCode,
            0);
        QProcess small, big;
        const auto stop = qScopeGuard([&] {
            for (QProcess* p : {&small, &big}) {
                p->terminate();
                p->waitForFinished();
            }
        });
        const QString base = startServe(small, db->url(), dir.filePath("data"));
        const QString largeBase = startServe(big, large, dir.filePath("data-large"));
        QVERIFY(!base.isEmpty() && !largeBase.isEmpty());
        QDir().mkpath(dir.filePath("downloads"));

        QProcess browser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BASE", base);
        env.insert("LARGE_BASE", largeBase);
        env.insert("DOWNLOADS", dir.filePath("downloads"));
        env.insert("SCREENSHOT", QStringLiteral(ZID_WEB_NODE_DIR) + QStringLiteral("/serve.png"));
        env.insert("CHROMIUM", chromium);
        env.insert("NODE_PATH", modules.filePath("node_modules"));
        browser.setProcessEnvironment(env);
        browser.start(node, {web + QStringLiteral("/browser.js")});
        QVERIFY(browser.waitForFinished(540000));
        const QByteArray out = browser.readAllStandardOutput();
        QVERIFY2(browser.exitCode() == 0, browser.readAllStandardError().constData());
        const QJsonObject seen = QJsonDocument::fromJson(out).object();
        qInfo("from Visualizar to the first page: %d ms", seen.value("firstPageMs").toInt());

        QVERIFY(seen.value("pageErrors").isUndefined());
        QVERIFY(seen.value("companies").toArray().contains(QJsonValue("( 01) Frigorífico São Jorge Ltda")));
        QCOMPARE(seen.value("invertedMessage").toString(),
                 QStringLiteral("Atenção! A Data Inicial não pode ser maior que a Data Final"));
        static const QRegularExpression ofPages(QStringLiteral("^Página (\\d) de (\\d+)$"));
        const auto first = ofPages.match(seen.value("label1").toString());
        QVERIFY2(first.hasMatch() && first.captured(1) == "1", qPrintable(seen.value("label1").toString()));
        QCOMPARE(seen.value("label2").toString(), QStringLiteral("Página 2 de %1").arg(first.captured(2)));
        QCOMPARE(seen.value("width1").toInt(), 794);  // A4 at 96 dpi
        QCOMPARE(seen.value("width2At50").toInt(), 397);

        // The downloads read back: the PDF as render writes it, the spreadsheet as a workbook.
        QCOMPARE(testdb::runProgram(QStringLiteral(ZID050_PROGRAM),
                                    {"render", "--db", db->url(), "--company", "1", "--from", "01/11/2026", "--to",
                                     "30/11/2026", "--variant", "analitico", "--pdf", dir.filePath("rendered.pdf")})
                     .exitCode,
                 0);
        const testtools::ToolRun downloaded = testtools::pdfText(seen.value("pdf").toString());
        const testtools::ToolRun rendered = testtools::pdfText(dir.filePath("rendered.pdf"));
        ZID_TOOL_SUCCEEDS(downloaded, "pdftotext");
        ZID_TOOL_SUCCEEDS(rendered, "pdftotext");
        QCOMPARE(testtools::comparablePdfText(QString::fromUtf8(downloaded.out)),
                 testtools::comparablePdfText(QString::fromUtf8(rendered.out)));
        const testtools::ToolRun sheet = testtools::run(
            QStringLiteral("/usr/bin/python3"),
            {"-c", "import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; print(ws.max_row)",
             seen.value("xlsx").toString()});
        ZID_TOOL_SUCCEEDS(sheet, "python3 with openpyxl");
        QVERIFY(sheet.out.trimmed().toInt() > 10);

        // The long report showed its pages done, then went with the cancel.
        QVERIFY2(seen.value("progressText").toString().contains(QRegularExpression("^Páginas prontas: [1-9]")),
                 qPrintable(seen.value("progressText").toString()));
        QCOMPARE(seen.value("cancelMessage").toString(), QStringLiteral("Relatório cancelado."));
        QCOMPARE(seen.value("afterCancelStatus").toInt(), 404);
    }
};

QTEST_GUILESS_MAIN(TestServeBrowser)
#include "tst_serve_browser.moc"
