// zid050 serve as a client meets it: the API's answers to good and bad
// requests, reports rendered by workers (the same PDF as render's), the queue
// limit, a worker killed mid-report, the token, the database down and back,
// and the OpenAPI document against the routes the server has.

#include "routes.h"

#include "testdb.h"
#include "testtools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Runs the event loop until expr holds or the time is up.
#define WAIT_UNTIL(expr, timeout)                                                                                      \
    do {                                                                                                               \
        QElapsedTimer waited;                                                                                          \
        waited.start();                                                                                                \
        while (!(expr) && waited.elapsed() < (timeout))                                                                \
            QTest::qWait(10);                                                                                          \
    } while (0)

// One HTTP reply cut down to what the tests check. The status stays 0 when the reply carries no
// HTTP status, for example when nothing answered. Headers are keyed by lower-cased name, so
// lookups such as "location" match whatever case the server sends. json() gives an empty object
// for a body that is not a JSON object, so value() on it yields undefined instead of failing.
struct Answer {
    int status = 0;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// A zid050 serve on a free loopback port, stopped with the test.
class Server {
public:
    // Port 0 lets the system choose a free port. The address actually used is only known from the
    // first line the program prints, so everything below depends on reading that line.
    explicit Server(const QStringList& args)
    {
        m_process.start(
            QStringLiteral(ZID050_PROGRAM),
            QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + args);
        QElapsedTimer t;
        t.start();
        // Waits in 100 ms slices for a whole first line, for at most 30 s. It stops early if the
        // process has already exited, so a server that cannot start does not cost the full wait.
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && t.elapsed() < 30000)
            m_process.waitForReadyRead(100);
        const QString line = QString::fromUtf8(m_process.readLine());
        static const QRegularExpression address(QStringLiteral("listening on (http://\\S+:\\d+)/"));
        m_base = address.match(line).captured(1);
        // An empty base is how up() reports failure. The printed line and stderr are kept so that
        // QVERIFY2 can show why the start failed.
        if (m_base.isEmpty())
            m_startError = line + QString::fromUtf8(m_process.readAllStandardError());
    }
    // Asks the server to stop first and gives it 10 s. Only after that is it killed, and the last
    // wait reaps it either way.
    ~Server()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    // Only tells whether an address was read at start. It does not tell whether the process is
    // still running.
    bool up() const { return !m_base.isEmpty(); }
    QString startError() const { return m_startError; }
    qint64 pid() const { return m_process.processId(); }
    QString base() const { return m_base; }

    Answer request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                   const QByteArray& token = {})
    {
        QNetworkRequest r(QUrl(m_base + path));
        // The JSON content type is sent on every request, including GETs and DELETEs with no body.
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty token sends no Authorization header at all. The token test uses this to check
        // the case where the header is missing.
        if (!token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + token);
        // A custom request allows any verb. The 405 row relies on this to send PUT.
        QNetworkReply* reply = m_network.sendCustomRequest(r, method, body);
        // The event loop keeps running while waiting so the reply can progress. After 60 s the
        // reply is read as it stands, and an unfinished one gives status 0.
        WAIT_UNTIL(reply->isFinished(), 60000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            a.headers.insert(name.toLower(), value);
        // The manager created the reply, so it is freed with deleteLater once control returns to
        // the event loop, not deleted here.
        reply->deleteLater();
        return a;
    }
    // Sends the choices as the JSON body of a new report. The tests expect 202 and an "id" member
    // when it is accepted.
    Answer post(const QJsonObject& choices) { return request("POST", "/api/reports", QJsonDocument(choices).toJson()); }

    // The report's state once it is no longer queued or running.
    QJsonObject finished(const QString& id, int timeoutMs = 120000)
    {
        QElapsedTimer t;
        t.start();
        // Polls every 100 ms. Any answer whose state is neither queued nor running ends the wait,
        // and that includes "failed" and an error answer with no state at all. On timeout it
        // returns an empty object, so the caller's state comparison fails instead of hanging.
        while (t.elapsed() < timeoutMs) {
            const QJsonObject s = request("GET", "/api/reports/" + id).json();
            if (s.value("state") != "queued" && s.value("state") != "running")
                return s;
            QTest::qWait(100);
        }
        return {};
    }

private:
    // The process and the network manager live as long as the Server. Replies come from m_network,
    // so they must not outlive it.
    QProcess m_process;
    QNetworkAccessManager m_network;
    QString m_base, m_startError;
};

// November 2026 for one company and variant, with dates in DD/MM/YYYY. It has no "formats" member,
// so the server's default applies. The tests fetch both the pdf and the xlsx of such a report, so
// they rely on that default including both.
QJsonObject month(int company = 1, const char* variant = "analitico")
{
    return {{"company", company}, {"from", "01/11/2026"}, {"to", "30/11/2026"}, {"variant", variant}};
}

// A whole year, PDF only. Against the large database it keeps a worker busy long enough to be
// observed, killed or cancelled.
QJsonObject longReport()
{
    return {{"company", 1},
            {"from", "01/01/2026"},
            {"to", "31/12/2026"},
            {"variant", "analitico"},
            {"formats", QJsonArray{"pdf"}}};
}

// Children of a process (the workers of a serve).
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    // Linux lists the children of a thread in this file. The main thread's task id equals the pid,
    // so %1 fills both places.
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    // If the file cannot be opened, the list comes back empty, as it does when the process is
    // gone. The tests treat an empty list as "no workers".
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& p : f.readAll().split(' '))
            if (!p.trimmed().isEmpty())
                out << p.trimmed().toLongLong();
    return out;
}

}  // namespace

class TestCmdServe : public QObject {
    Q_OBJECT

private:
    // The shared database, data folder and server used by tests that don't start their own. The
    // shared server has two workers and stores its reports under m_dir's "data".
    std::unique_ptr<testdb::TestDatabase> m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Server> m_server;
    // The big demo data: a year of it takes the workers long enough to be watched, killed and cancelled.
    QString m_large;

private slots:
    void initTestCase()
    {
        // The shared server is started before the large database is built. Only the servers that
        // tests start themselves use m_large.
        m_db = testdb::TestDatabase::create(testdb::Backend::SQLite, true);
        m_server = std::make_unique<Server>(
            QStringList{"--db", m_db->url(), "--workers", "2", "--data-dir", m_dir.filePath("data")});
        QVERIFY2(m_server->up(), qPrintable(m_server->startError()));
        // An sqlite: URL to a path inside the temporary folder. demo-db fills it with --size
        // large, and a non-zero exit stops the whole test case.
        m_large = QStringLiteral("sqlite:") + m_dir.filePath("large");
        const testdb::ProgramRun made =
            testdb::runProgram(QStringLiteral(ZID050_PROGRAM), {"demo-db", "--db", m_large, "--size", "large"});
        QCOMPARE(made.exitCode, 0);
    }

    void api_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");  // a part of the error's text
        QTest::addColumn<QString>("field");  // "-": null
        // Edits a copy of the base choices and returns the JSON bytes. An undefined value removes
        // the key, and any other value replaces it. For example, body(month(), "company", "1")
        // gives the November choices with company as the text "1" instead of the number 1.
        const auto body = [](QJsonObject o, const char* key, const QJsonValue& value) {
            if (value.isUndefined())
                o.remove(QLatin1String(key));
            else
                o.insert(QLatin1String(key), value);
            return QJsonDocument(o).toJson();
        };
        const QString reports = QStringLiteral("/api/reports");
        // Thirty-two hex digits is the shape of a real id. Rows using it therefore pass the id
        // check and reach the lookup, which answers 404.
        const QString unknown = QStringLiteral("/api/reports/0123456789abcdef0123456789abcdef");
        QTest::newRow("not JSON") << QByteArray("POST") << reports << QByteArray("{company") << 400
                                  << "not a JSON object"
                                  << "-";
        QTest::newRow("array") << QByteArray("POST") << reports << QByteArray("[]") << 400 << "not a JSON object"
                               << "-";
        QTest::newRow("unknown member") << QByteArray("POST") << reports << body(month(), "pdf", true) << 400
                                        << "unknown member: pdf"
                                        << "pdf";
        QTest::newRow("missing company") << QByteArray("POST") << reports
                                         << body(month(), "company", QJsonValue::Undefined) << 400
                                         << "missing member: company"
                                         << "company";
        QTest::newRow("company as text") << QByteArray("POST") << reports << body(month(), "company", "1") << 400
                                         << "invalid company code: 1"
                                         << "company";
        QTest::newRow("company fraction")
            << QByteArray("POST") << reports << body(month(), "company", 1.5) << 400 << "invalid company code"
            << "company";
        QTest::newRow("negative company")
            << QByteArray("POST") << reports << body(month(), "company", -1) << 400 << "invalid company code"
            << "company";
        QTest::newRow("impossible date") << QByteArray("POST") << reports << body(month(), "from", "31/02/2026") << 400
                                         << "invalid date (DD/MM/YYYY): 31/02/2026"
                                         << "from";
        QTest::newRow("ISO date") << QByteArray("POST") << reports << body(month(), "to", "2026-11-30") << 400
                                  << "invalid date"
                                  << "to";
        QTest::newRow("inverted period") << QByteArray("POST") << reports << body(month(), "from", "01/12/2026") << 400
                                         << "Atenção! A Data Inicial não pode ser maior que a Data Final"
                                         << "from";
        QTest::newRow("variant") << QByteArray("POST") << reports << body(month(), "variant", "mensal") << 400
                                 << "unknown variant: mensal"
                                 << "variant";
        QTest::newRow("language") << QByteArray("POST") << reports << body(month(), "language", "de") << 400
                                  << "invalid language: de"
                                  << "language";
        QTest::newRow("no formats") << QByteArray("POST") << reports << body(month(), "formats", QJsonArray{}) << 400
                                    << "formats"
                                    << "formats";
        QTest::newRow("repeated format") << QByteArray("POST") << reports
                                         << body(month(), "formats", QJsonArray{"pdf", "pdf"}) << 400
                                         << "repeated format: pdf"
                                         << "formats";
        QTest::newRow("unknown format") << QByteArray("POST") << reports << body(month(), "formats", QJsonArray{"doc"})
                                        << 400 << "format: doc"
                                        << "formats";
        // Percent-encoded slashes keep this a single path segment. The expected 400 with field
        // "id" shows the request gets as far as the id check and fails it.
        QTest::newRow("id not hex") << QByteArray("GET") << QStringLiteral("/api/reports/..%2F..%2Fetc") << QByteArray()
                                    << 400 << "invalid report id"
                                    << "id";
        QTest::newRow("id too short") << QByteArray("DELETE") << QStringLiteral("/api/reports/0123") << QByteArray()
                                      << 400 << "invalid report id"
                                      << "id";
        QTest::newRow("unknown id") << QByteArray("GET") << unknown << QByteArray() << 404 << "no report with this id"
                                    << "id";
        QTest::newRow("unknown id, pdf") << QByteArray("GET") << unknown + "/pdf" << QByteArray() << 404 << "no report"
                                         << "id";
        QTest::newRow("unknown id, delete") << QByteArray("DELETE") << unknown << QByteArray() << 404 << "no report"
                                            << "id";
        // Both this row and the next answer 400 although the id is unknown. So the page number and
        // zoom are checked before the report is looked up.
        QTest::newRow("page zero") << QByteArray("GET") << unknown + "/pages/0.png" << QByteArray() << 400
                                   << "invalid page number: 0"
                                   << "page";
        QTest::newRow("zoom too big") << QByteArray("GET") << unknown + "/pages/1.png?zoom=5000" << QByteArray() << 400
                                      << "invalid zoom: 5000"
                                      << "zoom";
        // An unknown route answers 404, while a known route with the wrong verb (the next row)
        // answers 405.
        QTest::newRow("no such route") << QByteArray("GET") << QStringLiteral("/api/nothing") << QByteArray() << 404
                                       << "no such route"
                                       << "-";
        QTest::newRow("wrong method") << QByteArray("PUT") << reports << QByteArray() << 405 << "method not allowed"
                                      << "-";
    }
    // Every row is sent without a token. A failed substring check prints the whole body.
    void api()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, field);
        const Answer a = m_server->request(method, path, body);
        QCOMPARE(a.status, status);
        const QJsonObject e = a.json();
        QVERIFY2(e.value("error").toString().contains(error), a.body.constData());
        // A missing member would be undefined, which is not equal to null. So this requires the
        // server to send "field": null explicitly when no field applies.
        QCOMPARE(e.value("field"), field == "-" ? QJsonValue(QJsonValue::Null) : QJsonValue(field));
    }

    void oversizedRequestIsCutOff()
    {
        // 200 × 1024 = 204800 spaces followed by "{}" is still a valid JSON object. The 413
        // therefore comes from the size alone, not from parsing.
        const Answer big = m_server->request("POST", "/api/reports", QByteArray(200 * 1024, ' ') + "{}");
        QCOMPARE(big.status, 413);
        // The server goes on serving.
        QCOMPARE(m_server->request("GET", "/api/openapi.json").status, 200);
    }

    void companies()
    {
        // Index 1 is expected to hold company code 1, so at least one entry comes before it.
        const Answer a = m_server->request("GET", "/api/companies");
        QCOMPARE(a.status, 200);
        const QJsonArray list = QJsonDocument::fromJson(a.body).array();
        QVERIFY(list.size() >= 2);
        QCOMPARE(list.at(1).toObject().value("code").toInt(), 1);
        QVERIFY(list.at(1).toObject().value("name").toString().contains("Frigorífico São Jorge"));
    }

    void reportAsRenderWritesIt()
    {
        const Answer created = m_server->post(month());
        // 202 means the report is accepted and not yet made. The id and the Location header point
        // to where its state can be polled.
        QCOMPARE(created.status, 202);
        const QString id = created.json().value("id").toString();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());
        QCOMPARE(created.headers.value("location"), "/api/reports/" + id.toLatin1());
        const QJsonObject done = m_server->finished(id);
        QCOMPARE(done.value("state"), "done");
        // When the report is done, pagesDone equals pageCount, and a month of company 1 gives more
        // than one page.
        const int pages = done.value("pageCount").toInt();
        QVERIFY(pages > 1);
        QCOMPARE(done.value("pagesDone").toInt(), pages);

        const Answer pdf = m_server->request("GET", "/api/reports/" + id + "/pdf");
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.headers.value("content-type"), "application/pdf");
        // The download name is built from the choices. Company 1, 01/11/2026 and 30/11/2026 become
        // 1, 20261101 and 20261130, followed by the variant.
        QVERIFY(pdf.headers.value("content-disposition").contains("ZID050-1-20261101-20261130-analitico.pdf"));
        QFile served(m_dir.filePath("served.pdf"));
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(pdf.body);
        served.close();
        // The same choices are rendered through the render command, so the two PDFs can be
        // compared.
        const testdb::ProgramRun rendered =
            testdb::runProgram(QStringLiteral(ZID050_PROGRAM),
                               {"render", "--db", m_db->url(), "--company", "1", "--from", "01/11/2026", "--to",
                                "30/11/2026", "--variant", "analitico", "--pdf", m_dir.filePath("rendered.pdf")});
        QCOMPARE(rendered.exitCode, 0);
        const testtools::ToolRun a = testtools::pdfText(served.fileName());
        const testtools::ToolRun b = testtools::pdfText(m_dir.filePath("rendered.pdf"));
        ZID_TOOL_SUCCEEDS(a, "pdftotext");
        ZID_TOOL_SUCCEEDS(b, "pdftotext");
        // Both PDFs go through pdftotext and are compared as normalised text, not as bytes.
        QCOMPARE(testtools::comparablePdfText(QString::fromUtf8(a.out)),
                 testtools::comparablePdfText(QString::fromUtf8(b.out)));

        const Answer xlsx = m_server->request("GET", "/api/reports/" + id + "/xlsx");
        QCOMPARE(xlsx.status, 200);
        // An xlsx file is a zip archive, and zip data starts with "PK".
        QVERIFY(xlsx.body.startsWith("PK"));

        // Pages: drawn at the zoom asked, the same bytes the second time (kept), none past the last.
        const Answer page = m_server->request("GET", "/api/reports/" + id + "/pages/2.png?zoom=50");
        QCOMPARE(page.status, 200);
        QImage image;
        QVERIFY(image.loadFromData(page.body, "PNG"));
        // A4 is 210 mm wide, about 8.27 in. At 48 dpi that is 8.27 × 48 ≈ 397 pixels.
        QCOMPARE(image.width(), 397);  // A4 at 48 dpi
        // The second request for the same page and zoom must return exactly the same bytes.
        QCOMPARE(m_server->request("GET", "/api/reports/" + id + "/pages/2.png?zoom=50").body, page.body);
        // A page past the last answers 404 with field "page", while page 0 answers 400.
        const Answer past =
            m_server->request("GET", QStringLiteral("/api/reports/%1/pages/%2.png").arg(id).arg(pages + 1));
        QCOMPARE(past.status, 404);
        QCOMPARE(past.json().value("field"), "page");

        QCOMPARE(m_server->request("DELETE", "/api/reports/" + id).status, 204);
        QCOMPARE(m_server->request("GET", "/api/reports/" + id).status, 404);
        // Deleting also removes the report's folder under the data directory's "reports".
        QVERIFY(!QFile::exists(m_dir.filePath("data/reports/" + id)));
    }

    void failedReportsAnswerWithTheirClass_data()
    {
        QTest::addColumn<QJsonObject>("choices");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("field");
        // Company 0 with sintetico yields no rows. The field column is an empty QString here,
        // which the test maps to null.
        QJsonObject noRows = month(0, "sintetico");
        QTest::newRow("no data") << noRows << 422 << "Não há dados para a Impressão do Relatório!" << QString();
        // Company 77 is accepted when posted, since the id comes from the post. The 400 only
        // appears when the report's xlsx is fetched.
        QTest::newRow("company not offered") << month(77) << 400 << "company 77"
                                             << "company";
        // This report succeeds. Its xlsx answers 404 only because it was not among the requested
        // formats.
        QJsonObject pdfOnly = month();
        pdfOnly.insert("formats", QJsonArray{"pdf"});
        QTest::newRow("xlsx not asked") << pdfOnly << 404 << "not asked for as xlsx"
                                        << "formats";
    }
    void failedReportsAnswerWithTheirClass()
    {
        QFETCH(QJsonObject, choices);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, field);
        const QString id = m_server->post(choices).json().value("id").toString();
        // The state returned is not checked. The class of the failure shows up as the status of
        // the xlsx request.
        m_server->finished(id);
        const Answer a = m_server->request("GET", "/api/reports/" + id + "/xlsx");
        QCOMPARE(a.status, status);
        QVERIFY2(a.json().value("error").toString().contains(error), a.body.constData());
        QCOMPARE(a.json().value("field"), field.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(field));
    }

    void fullQueueIsRefusedAndAKilledWorkerFreesItsSlot()
    {
        QTemporaryDir data;
        // One worker and a queue of one: the first report runs, the second waits and the third is
        // refused.
        Server one({"--db", m_large, "--workers", "1", "--queue", "1", "--data-dir", data.path()});
        QVERIFY2(one.up(), qPrintable(one.startError()));
        const QString running = one.post(longReport()).json().value("id").toString();
        const QString waiting = one.post(longReport()).json().value("id").toString();
        QVERIFY(!running.isEmpty() && !waiting.isEmpty());
        const Answer refused = one.post(longReport());
        QCOMPARE(refused.status, 503);
        // The refusal tells the client to retry after 5 seconds.
        QCOMPARE(refused.headers.value("retry-after"), "5");
        QVERIFY(refused.json().value("error").toString().contains("queue is full"));

        // The worker of the running report dies: that report fails, the waiting one takes the slot.
        QList<qint64> workers;
        // childrenOf is evaluated again on each retry until exactly one worker process is found.
        QTRY_VERIFY_WITH_TIMEOUT((workers = childrenOf(one.pid())).size() == 1, 10000);
        // SIGKILL cannot be caught, so the worker stops without cleaning up. kill returns 0 when
        // the signal was sent.
        QCOMPARE(::kill(pid_t(workers.first()), SIGKILL), 0);
        const QJsonObject failed = one.finished(running);
        QCOMPARE(failed.value("state"), "failed");
        // A worker lost mid-report becomes a failed report with status 500. Its pdf then answers
        // with that same 500.
        QCOMPARE(failed.value("error").toObject().value("status").toInt(), 500);
        QVERIFY(failed.value("error").toObject().value("error").toString().contains("process stopped"));
        QCOMPARE(one.request("GET", "/api/reports/" + running + "/pdf").status, 500);
        // The waiting report must start running within 10 s, which shows the dead worker's slot
        // was released.
        QTRY_COMPARE_WITH_TIMEOUT(one.request("GET", "/api/reports/" + waiting).json().value("state"), "running",
                                  10000);

        // Cancelled mid-way: the worker goes, the report with it.
        QCOMPARE(one.request("DELETE", "/api/reports/" + waiting).status, 204);
        // Deleting a running report must also end its worker. No children of the server remain,
        // and the report is gone.
        QTRY_VERIFY_WITH_TIMEOUT(childrenOf(one.pid()).isEmpty(), 10000);
        QCOMPARE(one.request("GET", "/api/reports/" + waiting).status, 404);
        // A new post is accepted afterwards, so both the slot and the queue were freed.
        QCOMPARE(one.post(month()).status, 202);
    }

    void progressIsReported()
    {
        QTemporaryDir data;
        Server one({"--db", m_large, "--workers", "1", "--data-dir", data.path()});
        QVERIFY2(one.up(), qPrintable(one.startError()));
        // With the exports after the pages the report stays running past its pagination, which alone is over
        // too soon for a client polling it to be sure of seeing it.
        QJsonObject choices = longReport();
        choices.insert("formats", QJsonArray{"pages", "pdf", "xlsx"});
        const QString id = one.post(choices).json().value("id").toString();
        // Starting at -1 means a run that is never seen in progress fails the check below.
        int seenRunning = -1;
        QJsonObject state;
        QElapsedTimer t;
        t.start();
        // Polls every 50 ms for up to 5 minutes. It records the largest pagesDone observed while
        // the state is running.
        while ((state = one.request("GET", "/api/reports/" + id).json()).value("state") != "done" &&
               t.elapsed() < 300000) {
            if (state.value("state") == "running" && state.value("pagesDone").toInt() > 0)
                seenRunning = qMax(seenRunning, state.value("pagesDone").toInt());
            QTest::qWait(50);
        }
        QCOMPARE(state.value("state"), "done");
        // The progress seen must lie between 1 and the final page count.
        QVERIFY2(seenRunning > 0 && seenRunning <= state.value("pageCount").toInt(),
                 qPrintable(QString::number(seenRunning)));
    }

    void token()
    {
        QTemporaryDir data;
        QFile tokenFile(data.filePath("token"));
        QVERIFY(tokenFile.open(QIODevice::WriteOnly));
        // The file ends with a newline, yet the token sent without it is accepted below. So the
        // server does not count the newline as part of the token.
        tokenFile.write("s3cret-token-for-the-test\n");
        tokenFile.close();
        Server guarded({"--db", m_db->url(), "--token-file", tokenFile.fileName(), "--data-dir", data.filePath("d")});
        QVERIFY2(guarded.up(), qPrintable(guarded.startError()));
        // The three wrong cases are no header, a prefix of the token and the token with one extra
        // character. Together they show only an exact match passes.
        for (const QByteArray& wrong : {QByteArray(), QByteArray("s3cret"), QByteArray("s3cret-token-for-the-test2")}) {
            const Answer a = guarded.request("GET", "/api/companies", {}, wrong);
            QCOMPARE(a.status, 401);
            QCOMPARE(a.headers.value("www-authenticate"), "Bearer");
        }
        QCOMPARE(guarded.request("GET", "/api/companies", {}, "s3cret-token-for-the-test").status, 200);
        // The page itself holds no data: served without the token.
        QCOMPARE(guarded.request("GET", "/").status, 200);

        // Beyond loopback only with a token.
        const testdb::ProgramRun open =
            testdb::runProgram(QStringLiteral(ZID050_PROGRAM), {"serve", "--db", m_db->url(), "--listen", "0.0.0.0:0"});
        QCOMPARE(open.exitCode, 2);
        QVERIFY2(open.err.contains("needs --token-file"), qPrintable(open.err));
    }

    void databaseDownThenBack()
    {
        QTemporaryDir data;
        const QString folder = data.filePath("db");
        // The sqlite: URL points to a folder that does not exist yet. The server must still start.
        Server one({"--db", "sqlite:" + folder, "--data-dir", data.filePath("d")});
        QVERIFY2(one.up(), qPrintable(one.startError()));
        const Answer down = one.request("GET", "/api/companies");
        QCOMPARE(down.status, 500);
        QVERIFY(!down.json().value("error").toString().isEmpty());
        const QString id = one.post(month()).json().value("id").toString();
        const QJsonObject failed = one.finished(id);
        // A report made while the database is missing fails with status 500.
        QCOMPARE(failed.value("error").toObject().value("status").toInt(), 500);

        const testdb::ProgramRun made =
            testdb::runProgram(QStringLiteral(ZID050_PROGRAM), {"demo-db", "--db", "sqlite:" + folder});
        QCOMPARE(made.exitCode, 0);
        // After demo-db creates the database, the same server process answers and completes
        // reports without being restarted.
        QCOMPARE(one.request("GET", "/api/companies").status, 200);
        QCOMPARE(one.finished(one.post(month()).json().value("id").toString()).value("state"), "done");
    }

    // A second serve on the same data folder answers for a report the first made.
    void sharedDataFolder()
    {
        const QString id = m_server->post(month(1, "sintetico")).json().value("id").toString();
        QCOMPARE(m_server->finished(id).value("state"), "done");
        // A second server on the same data folder sees, draws and deletes the first server's
        // report. The first then answers 404, so report state is read from the data folder.
        Server other({"--db", m_db->url(), "--data-dir", m_dir.filePath("data")});
        QVERIFY2(other.up(), qPrintable(other.startError()));
        QCOMPARE(other.request("GET", "/api/reports/" + id).json().value("state"), "done");
        QCOMPARE(other.request("GET", "/api/reports/" + id + "/pages/1.png").status, 200);
        QCOMPARE(other.request("DELETE", "/api/reports/" + id).status, 204);
        QCOMPARE(m_server->request("GET", "/api/reports/" + id).status, 404);
    }

    void openApiDescribesEveryRoute()
    {
        // The source tree is found through the ZID_SOURCE_DIR environment variable.
        QFile file(qEnvironmentVariable("ZID_SOURCE_DIR") + QStringLiteral("/host/serve/web/openapi.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject paths = QJsonDocument::fromJson(file.readAll()).object().value("paths").toObject();
        QSet<QString> documented, routed;
        // Each operation of each path becomes "METHOD path". "parameters" is skipped because it is
        // OpenAPI's key for parameters shared by a path, not a method.
        for (auto p = paths.begin(); p != paths.end(); ++p)
            for (const QString& method : p.value().toObject().keys())
                if (method != QLatin1String("parameters"))
                    documented << method.toUpper() + u' ' + p.key();
        for (const serve::Route& r : serve::kApiRoutes)
            routed << QLatin1String(r.method) + u' ' + QLatin1String(r.path);
        // Set equality requires every documented operation to be routed and every route to be
        // documented.
        QCOMPARE(documented, routed);
        // And the server serves what it describes: every route answers, none with "no such route".
        QFile again(file.fileName());
        QVERIFY(again.open(QIODevice::ReadOnly));
        // The served document must be byte for byte the file in the source tree.
        QCOMPARE(m_server->request("GET", "/api/openapi.json").body, again.readAll());
        for (const serve::Route& r : serve::kApiRoutes) {
            QString path = QString::fromLatin1(r.path);
            // Placeholders are filled with a well-formed unknown id and page 1. The expected
            // answers are errors such as 404 or 400, which are still valid answers from a route.
            path.replace("{id}", "0123456789abcdef0123456789abcdef").replace("{n}", "1");
            // POST gets "{}" so that the body parses as an object. A 400 for missing members still
            // counts as an answer.
            const Answer a =
                m_server->request(r.method, path, r.method == QByteArray("POST") ? QByteArray("{}") : QByteArray());
            QVERIFY2(a.status != 405 && a.json().value("error") != "no such route", qPrintable(path));
        }
    }
};

// The tests need no GUI: requests, processes and QImage decoding all work under a core
// application.
QTEST_GUILESS_MAIN(TestCmdServe)
#include "tst_cmd_serve.moc"
