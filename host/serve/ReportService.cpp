/*
 * Serves the report over HTTP: a static page, plus a JSON API that validates choices, queues
 * reports on a worker pool, and serves their state, files and rendered page images. LimitedServer
 * caps each request's size before the HTTP layer sees it. handleRequest calls dispatch, which
 * checks the token, matches a route and calls one handler, then writes the Answer unless a file
 * was streamed. Report state lives in a ReportStore on disk that other serves share through its
 * owner field. Page images come from the page records, kept in a small recently-used list, and are
 * cached as PNG files in the store.
 */
#include "ReportService.h"

#include "routes.h"

#include "DocumentFile.h"
#include "TF_RSaldoDisponivelVencimento.h"
#include "render.h"
#include "zdb.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

// The page's files, compiled into this static library.
static void initResources()
{
    // Registers the embedded :/serve/web files, which a static library does not do on its own. The
    // constructor calls this before any request is served.
    Q_INIT_RESOURCE(serve);
}

namespace serve {
namespace {

using Status = QHttpServerResponder::StatusCode;
const QString kDate = QStringLiteral("dd/MM/yyyy");
// Dynamic properties on each socket: the bytes counted for the current request, which
// handleRequest resets after each parsed request, and whether that request was refused.
const char* const kBytesProperty = "zidRequestBytes";
const char* const kRefusedProperty = "zidRefused";
// A live report whose owner has not written its state for this long belongs to a serve that stopped.
constexpr qint64 kOwnerGoneSeconds = 60;
// At most this many decoded page documents stay in memory, and the least recently used is dropped
// first.
constexpr int kDocumentsKept = 2;
// Zoom is a percentage; 100 draws at 96 dpi.
constexpr int kMinZoom = 25, kMaxZoom = 400;
// The formats a report gets when the request names none.
const QStringList kFormats{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("pages")};
// Positions map to the window's 1-based language numbers: pt is 1, es is 2, en is 3.
const QStringList kLanguages{QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("en")};

// Counts what each connection sends: one request (headers and body) of more
// than kMaxRequestBytes is answered 413 and the connection closed before the
// HTTP server buffers the rest.
class LimitedServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The socket is built here so its own readyRead handler is connected before
        // addPendingConnection hands it to the HTTP layer. A socket that rejects the descriptor is
        // dropped.
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setProperty(kBytesProperty, qint64(0));
        // Connected before the HTTP server's own handler, so it runs first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, server = parent()] {
            if (socket->property(kRefusedProperty).toBool()) {
                socket->readAll();  // the rest of a refused request, read so that the answer reaches the client
                return;
            }
            // Counts the bytes waiting before anyone reads them. For example, 60000 already
            // counted plus 8000 arriving makes 68000, and that total is compared with
            // kMaxRequestBytes.
            const qint64 seen = socket->property(kBytesProperty).toLongLong() + socket->bytesAvailable();
            socket->setProperty(kBytesProperty, seen);
            if (seen <= kMaxRequestBytes)
                return;
            // server is the object that bound this listener, so this removes its readyRead handler
            // from the socket. The oversized request is never parsed, and a raw 413 with
            // Connection: close is written instead.
            QObject::disconnect(socket, &QTcpSocket::readyRead, server, nullptr);
            socket->setProperty(kRefusedProperty, true);
            socket->readAll();
            // The same JSON shape as Answer::error, with a null field.
            const QByteArray body = R"({"error":"the request is larger than 65536 bytes","field":null})";
            socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: "
                          "close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closed by the client once it has the answer, or here after a while.
            QTimer::singleShot(5000, socket, [socket] { socket->disconnectFromHost(); });
        });
        addPendingConnection(socket);
    }
};

bool sameToken(const QByteArray& given, const QByteArray& expected)
{
    // Digests of equal length compared in full: the time says nothing of where they differ.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
    // OR-ing every byte's difference visits all 32 bytes of both SHA-256 digests whatever they
    // hold. diff stays zero only when every byte agrees.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString elided(const QString& text)
{
    // Client text echoed in an error message is cut to 200 characters before zdb::elided sees it.
    return zdb::elided(text.left(200));
}

// One path segment against a pattern segment; captures "{name}" with its suffix stripped.
bool matchSegment(QStringView pattern, QStringView segment, QString* captured)
{
    // A literal pattern segment must equal the path segment. With the pattern "{id}.png" the
    // suffix is ".png": "abc.png" captures "abc", while ".png" alone or "abc.pdf" fail.
    if (!pattern.startsWith(u'{'))
        return pattern == segment;
    const QStringView suffix = pattern.mid(pattern.indexOf(u'}') + 1);
    if (!segment.endsWith(suffix) || segment.size() == suffix.size())
        return false;
    *captured = segment.chopped(suffix.size()).toString();
    return true;
}

}  // namespace

// One response for handleRequest to write. Its factories build compact JSON bodies, errors whose
// field member is always present and null when empty, and files read from the resources.
struct ReportService::Answer {
    Status status = Status::Ok;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;

    static Answer json(const QJsonObject& object, Status status = Status::Ok)
    {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json", {}};
    }
    static Answer error(Status status, const QString& message, const QString& field = {})
    {
        QJsonObject e{{"error", message}};
        e.insert("field", field.isEmpty() ? QJsonValue() : QJsonValue(field));
        return json(e, status);
    }
    static Answer resource(const QString& path, const QByteArray& type)
    {
        QFile f(path);
        // An unreadable resource becomes a JSON 404 rather than an empty 200.
        if (!f.open(QIODevice::ReadOnly))
            return error(Status::NotFound, QStringLiteral("not found"));
        return {Status::Ok, f.readAll(), type, {}};
    }
};

ReportService::ReportService(ServiceSettings settings, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_settings(std::move(settings))
    , m_store(m_settings.dataDir)
    , m_pool(m_store, m_settings.workers)
{
    // Sweeps the store every minute with keepSeconds. When the pool reports a report finished, its
    // cached document is dropped, so the next page image reads its page records afresh.
    initResources();
    auto* sweep = new QTimer(this);
    connect(sweep, &QTimer::timeout, this, [this] { m_store.sweep(m_settings.keepSeconds); });
    sweep->start(60 * 1000);
    connect(&m_pool, &WorkerPool::finished, this,
            [this](const QString& id) { m_documents.remove_if([&](const auto& entry) { return entry.first == id; }); });
}

ReportService::~ReportService() = default;

bool ReportService::start(const QHostAddress& address, quint16 port, QString* error)
{
    // Refuses to serve when the data folder cannot be made, and sweeps once before listening.
    if (!m_store.ok()) {
        *error = QStringLiteral("the data folder %1 cannot be made").arg(m_store.root());
        return false;
    }
    m_store.sweep(m_settings.keepSeconds);
    auto* server = new LimitedServer(this);
    if (!server->listen(address, port)) {
        *error =
            QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server->errorString());
        delete server;
        return false;
    }
    // Records the port actually bound, which is the system's choice when port is 0.
    m_port = server->serverPort();
    // From here LimitedServer's pending connections go to the HTTP layer.
    bind(server);
    return true;
}

quint16 ReportService::port() const
{
    return m_port;
}

void ReportService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(Status::NotFound);
}

bool ReportService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Resetting the count makes the size limit apply to each request on a kept-alive connection,
    // not to the connection's total.
    socket->setProperty(kBytesProperty, qint64(0));
    QHttpServerResponder responder = makeResponder(request, socket);
    bool streamed = false;
    Answer a;
    try {
        // Any standard exception from a handler becomes a JSON 500. When file() streamed the
        // answer, it has already been written and nothing more is sent.
        a = dispatch(request, responder, streamed);
    } catch (const std::exception& e) {
        a = Answer::error(Status::InternalServerError, QString::fromUtf8(e.what()));
    }
    if (streamed)
        return true;
    responder.writeStatusLine(a.status);
    responder.writeHeader("Content-Type", a.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(a.body.size()));
    // Every buffered answer gets nosniff and no-store, then any headers of its own.
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Cache-Control", "no-store");
    for (const auto& [name, value] : a.headers)
        responder.writeHeader(name, value);
    responder.writeBody(a.body);
    return true;
}

ReportService::Answer ReportService::dispatch(const QHttpServerRequest& request, QHttpServerResponder& responder,
                                              bool& streamed)
{
    // FullyEncoded keeps percent escapes, so an encoded slash stays inside its segment when the
    // path is split below.
    const QString path = request.url().path(QUrl::FullyEncoded);
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    if (!path.startsWith(QLatin1String("/api/"))) {
        // The page: no data in it, so no token either; its script asks for one when the API wants it.
        static const QHash<QString, std::pair<QString, QByteArray>> page{
            {"/", {":/serve/web/index.html", "text/html; charset=utf-8"}},
            {"/app.js", {":/serve/web/app.js", "text/javascript; charset=utf-8"}},
            {"/style.css", {":/serve/web/style.css", "text/css; charset=utf-8"}},
        };
        const auto it = page.find(path);
        if (it == page.end())
            return Answer::error(Status::NotFound, QStringLiteral("no such page"));
        if (!get)
            return Answer::error(Status::MethodNotAllowed, QStringLiteral("only GET"));
        Answer a = Answer::resource(it->first, it->second);
        a.headers << std::pair<QByteArray, QByteArray>(
            "Content-Security-Policy",
            "default-src 'self'; img-src 'self' blob:; object-src 'none'; frame-ancestors 'none'");
        return a;
    }

    // An empty configured token leaves the API open. Otherwise the header must start with exactly
    // "Bearer ", and the rest, trimmed, is compared by digest.
    if (!m_settings.token.isEmpty()) {
        const QByteArray given = request.value("authorization");
        if (!given.startsWith("Bearer ") || !sameToken(given.mid(7).trimmed(), m_settings.token)) {
            Answer a = Answer::error(Status::Unauthorized, QStringLiteral("a valid bearer token is required"));
            a.headers << std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Bearer");
            return a;
        }
    }

    // "/api/reports/abc" splits into "", "api", "reports" and "abc". A route is tried only when it
    // has as many segments, and each {name} capture is appended to params in path order.
    const QList<QStringView> segments = QStringView(path).split(u'/');
    QStringList allowed;
    for (const Route& route : kApiRoutes) {
        const QString pattern = QString::fromLatin1(route.path);
        const QList<QStringView> parts = QStringView(pattern).split(u'/');
        if (parts.size() != segments.size())
            continue;
        QStringList params;
        bool match = true;
        for (qsizetype i = 0; i < parts.size() && match; ++i) {
            QString captured;
            match = matchSegment(parts[i], segments[i], &captured);
            if (match && parts[i].startsWith(u'{'))
                params << captured;
        }
        if (!match)
            continue;
        const QByteArray method = QByteArray(route.method);
        const bool methodMatches = (method == "GET" && get) ||
            (method == "POST" && request.method() == QHttpServerRequest::Method::Post) ||
            (method == "DELETE" && request.method() == QHttpServerRequest::Method::Delete);
        // A route whose path matches but whose method does not adds its method to allowed. If no
        // route matches both, the answer is 405 with those methods in Allow; if no path matched at
        // all, it is 404.
        if (!methodMatches) {
            allowed << QString::fromLatin1(route.method);
            continue;
        }
        const QUrlQuery query(request.url());
        switch (route.id) {
        case RouteId::Companies: return companies();
        case RouteId::CreateReport: return createReport(request.body());
        case RouteId::ReportState: return reportState(params[0]);
        case RouteId::DeleteReport: return deleteReport(params[0]);
        case RouteId::Pdf: return file(params[0], QStringLiteral("pdf"), responder, streamed);
        case RouteId::Xlsx: return file(params[0], QStringLiteral("xlsx"), responder, streamed);
        case RouteId::PageImage: return pageImage(params[0], params[1], query.queryItemValue(QStringLiteral("zoom")));
        case RouteId::OpenApi: return Answer::resource(QStringLiteral(":/serve/web/openapi.json"), "application/json");
        }
    }
    if (!allowed.isEmpty()) {
        Answer a = Answer::error(Status::MethodNotAllowed, QStringLiteral("method not allowed"));
        a.headers << std::pair<QByteArray, QByteArray>("Allow", allowed.join(QStringLiteral(", ")).toLatin1());
        return a;
    }
    return Answer::error(Status::NotFound, QStringLiteral("no such route"));
}

ReportService::Answer ReportService::companies()
{
    try {
        // One HostSession on the workers' database is kept across requests, made on first use with
        // company 0 and language 1. The code and name of each Q_empresa row are returned in query
        // order.
        if (!m_session)
            m_session = std::make_unique<render::HostSession>(m_settings.workers.url, 0, 1);
        zdb::Query q;
        q.setStatement(QStringLiteral("Q_empresa"));
        q.open();
        QJsonArray list;
        for (q.first(); !q.eof(); q.next())
            list.append(QJsonObject{{"code", q.fieldByName(QStringLiteral("Código")).value().toDouble()},
                                    {"name", q.fieldByName(QStringLiteral("Descrição")).asString()}});
        return {Status::Ok, QJsonDocument(list).toJson(QJsonDocument::Compact), "application/json", {}};
    } catch (const zdb::DbError& e) {
        // The next request connects anew: a server that comes back is used again.
        m_session.reset();
        return Answer::error(Status::InternalServerError, e.message().simplified());
    } catch (const std::exception& e) {
        m_session.reset();
        return Answer::error(Status::InternalServerError, QString::fromUtf8(e.what()).simplified());
    }
}

ReportService::Answer ReportService::createReport(const QByteArray& body)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return Answer::error(Status::BadRequest, QStringLiteral("the body is not a JSON object"));
    const QJsonObject in = doc.object();
    static const QStringList members{"company", "from", "to", "variant", "language", "formats"};
    // Checks run in a fixed order, and the first failure is answered: unknown members, missing
    // ones, company, dates, period order, variant, language, then formats. Each error names the
    // offending member in field.
    for (auto it = in.begin(); it != in.end(); ++it)
        if (!members.contains(it.key()))
            return Answer::error(Status::BadRequest, QStringLiteral("unknown member: %1").arg(elided(it.key())),
                                 it.key().left(64));
    for (const char* required : {"company", "from", "to", "variant"})
        if (!in.contains(QLatin1String(required)))
            return Answer::error(Status::BadRequest, QStringLiteral("missing member: %1").arg(QLatin1String(required)),
                                 QLatin1String(required));
    // Renders any JSON value for an error message: strings as they are, and other values compactly
    // by wrapping them in an array and stripping the brackets, so 12.5 gives 12.5 and true gives
    // true.
    const auto text = [](const QJsonValue& v) {
        return v.isString()
            ? v.toString()
            : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };

    Choices c;
    const QJsonValue company = in.value("company");
    const double code = company.toDouble(-1);
    if (!company.isDouble() || code < 0 || code > 999999 || code != std::floor(code))
        return Answer::error(Status::BadRequest, QStringLiteral("invalid company code: %1").arg(elided(text(company))),
                             QStringLiteral("company"));
    c.company = int(code);
    for (const auto& [name, date] : {std::pair{"from", &c.from}, std::pair{"to", &c.to}}) {
        const QJsonValue v = in.value(QLatin1String(name));
        // The pattern needs two, two and four digits. QDate::fromString then rejects impossible
        // days such as the 31st of the second month. A value that is not a matching string leaves
        // the date default-constructed and so invalid.
        static const QRegularExpression shape(QStringLiteral("\\A\\d\\d/\\d\\d/\\d{4}\\z"));
        if (v.isString() && shape.match(v.toString()).hasMatch())
            *date = QDate::fromString(v.toString(), kDate);
        if (!date->isValid())
            return Answer::error(Status::BadRequest,
                                 QStringLiteral("invalid date (DD/MM/YYYY): %1").arg(elided(text(v))),
                                 QLatin1String(name));
    }
    // Answered with the same message the window gives for an inverted period.
    if (c.from > c.to)
        return Answer::error(Status::BadRequest, TF_RSaldoDisponivelVencimento::invertedPeriodMessage(),
                             QStringLiteral("from"));
    const QJsonValue variant = in.value("variant");
    if (variant != QJsonValue("sintetico") && variant != QJsonValue("analitico"))
        return Answer::error(Status::BadRequest,
                             QStringLiteral("unknown variant: %1 (sintetico or analitico)").arg(elided(text(variant))),
                             QStringLiteral("variant"));
    c.sintetico = variant == QJsonValue("sintetico");
    const QJsonValue language = in.value("language");
    // Absent means 1. An unknown string gives indexOf -1 plus 1, which is 0, and a non-string is
    // refused even if its empty toString() would match nothing.
    c.language = language.isUndefined() ? 1 : int(kLanguages.indexOf(language.toString())) + 1;
    if (c.language < 1 || (!language.isUndefined() && !language.isString()))
        return Answer::error(Status::BadRequest,
                             QStringLiteral("invalid language: %1 (pt, es or en)").arg(elided(text(language))),
                             QStringLiteral("language"));
    const QJsonValue formats = in.value("formats");
    // Given formats must be a non-empty array of at most three distinct known names. They are kept
    // in the order sent.
    if (formats.isUndefined()) {
        c.formats = kFormats;
    } else {
        const QJsonArray list = formats.toArray();
        if (!formats.isArray() || list.isEmpty() || list.size() > kFormats.size())
            return Answer::error(Status::BadRequest,
                                 QStringLiteral("formats: a list of pdf, xlsx and pages, at least one"),
                                 QStringLiteral("formats"));
        for (const QJsonValue& f : list) {
            if (!kFormats.contains(f.toString()) || c.formats.contains(f.toString()))
                return Answer::error(
                    Status::BadRequest,
                    QStringLiteral("unknown or repeated format: %1 (pdf, xlsx or pages)").arg(elided(text(f))),
                    QStringLiteral("formats"));
            c.formats << f.toString();
        }
    }

    ReportState state;
    state.id = ReportStore::newId();
    state.choices = c;
    state.owner = m_pool.owner();
    state.created = state.updated = QDateTime::currentDateTimeUtc();
    // The state is in the store before the pool sees its id. If the pool refuses it, the state is
    // removed again and the answer is 503 with Retry-After 5.
    if (!m_store.create(state))
        return Answer::error(Status::InternalServerError, QStringLiteral("the data folder cannot be written"));
    if (!m_pool.submit(state.id)) {
        m_store.remove(state.id);
        Answer a = Answer::error(Status::ServiceUnavailable,
                                 QStringLiteral("every worker is busy and the queue is full; try again later"));
        a.headers << std::pair<QByteArray, QByteArray>("Retry-After", "5");
        return a;
    }
    // Answers 202 with the state as stored now, which a worker may already have advanced, or with
    // the local copy if that read fails.
    Answer a = Answer::json(m_store.read(state.id).value_or(state).toApi(), Status::Accepted);
    a.headers << std::pair<QByteArray, QByteArray>("Location", "/api/reports/" + state.id.toLatin1());
    return a;
}

std::optional<ReportState> ReportService::current(const QString& id)
{
    // For example, a running report owned by another serve and last updated 90 seconds ago exceeds
    // the 60-second limit and is answered as failed with status 500. Only the returned copy
    // changes; the store is not written.
    auto state = m_store.read(id);
    if (state && state->live() && state->owner != m_pool.owner() &&
        state->updated.secsTo(QDateTime::currentDateTimeUtc()) > kOwnerGoneSeconds) {
        state->phase = ReportState::Failed;
        state->errorStatus = 500;
        state->error = QStringLiteral("the server that took the report stopped before it was finished");
    }
    return state;
}

ReportService::Answer ReportService::reportState(const QString& id)
{
    if (!ReportStore::validId(id))
        return Answer::error(Status::BadRequest, QStringLiteral("invalid report id"), QStringLiteral("id"));
    const auto state = current(id);
    if (!state)
        return Answer::error(Status::NotFound, QStringLiteral("no report with this id"), QStringLiteral("id"));
    return Answer::json(state->toApi());
}

ReportService::Answer ReportService::deleteReport(const QString& id)
{
    if (!ReportStore::validId(id))
        return Answer::error(Status::BadRequest, QStringLiteral("invalid report id"), QStringLiteral("id"));
    // The cached document goes first. A report this serve's pool cancels answers 204 at once.
    // Otherwise the stored state decides: a live report elsewhere gets a cancel request and 202,
    // and a finished one is removed now.
    m_documents.remove_if([&](const auto& entry) { return entry.first == id; });
    if (m_pool.cancel(id))
        return {Status::NoContent, {}, "application/json", {}};
    const auto state = current(id);
    if (!state)
        return Answer::error(Status::NotFound, QStringLiteral("no report with this id"), QStringLiteral("id"));
    if (state->live()) {
        // Another serve runs it: it stops and removes it at its next look.
        m_store.requestCancel(id);
        return Answer::json(QJsonObject{{"id", id}, {"state", "cancelling"}}, Status::Accepted);
    }
    m_store.remove(id);
    return {Status::NoContent, {}, "application/json", {}};
}

std::optional<ReportService::Answer> ReportService::unavailable(const std::optional<ReportState>& state,
                                                                const QString& format) const
{
    // Checked in order: unknown id gives 404, a failed report gives its stored status, message and
    // field, an unfinished one gives 409 with its phase, and a format not requested gives 404.
    // nullopt means the file can be served.
    if (!state)
        return Answer::error(Status::NotFound, QStringLiteral("no report with this id"), QStringLiteral("id"));
    if (state->phase == ReportState::Failed)
        return Answer::error(Status(state->errorStatus), state->error, state->errorField);
    if (state->live()) {
        QJsonObject e{{"error", "the report is not finished yet"}, {"field", QJsonValue()}};
        e.insert("state", ReportState::phaseName(state->phase));
        return Answer::json(e, Status(409));
    }
    if (!state->choices.formats.contains(format))
        return Answer::error(Status::NotFound, QStringLiteral("the report was not asked for as %1").arg(format),
                             QStringLiteral("formats"));
    return std::nullopt;
}

ReportService::Answer ReportService::file(const QString& id, const QString& format, QHttpServerResponder& responder,
                                          bool& streamed)
{
    if (!ReportStore::validId(id))
        return Answer::error(Status::BadRequest, QStringLiteral("invalid report id"), QStringLiteral("id"));
    const auto state = current(id);
    if (auto why = unavailable(state, format))
        return std::move(*why);
    // Allocated on the heap because it is handed to responder.write for streaming. If it cannot be
    // opened it is deleted here.
    auto* f = new QFile(m_store.file(id, QStringLiteral("report.") + format));
    if (!f->open(QIODevice::ReadOnly)) {
        delete f;
        return Answer::error(Status::NotFound, QStringLiteral("the report's %1 file is gone").arg(format));
    }
    const Choices& c = state->choices;
    // For company 7 and a sintetico PDF this gives "ZID050-7-<from>-<to>-sintetico.pdf", with both
    // dates written as yyyyMMdd.
    const QByteArray name =
        QStringLiteral("ZID050-%1-%2-%3-%4.%5")
            .arg(c.company)
            .arg(c.from.toString(QStringLiteral("yyyyMMdd")), c.to.toString(QStringLiteral("yyyyMMdd")),
                 c.sintetico ? QStringLiteral("sintetico") : QStringLiteral("analitico"), format)
            .toLatin1();
    // Only the pdf and xlsx routes reach here, so anything other than pdf gets the spreadsheet
    // type.
    const QByteArray type = format == QLatin1String("pdf")
        ? QByteArray("application/pdf")
        : QByteArray("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // Read as the connection takes it; a client that leaves mid-way only ends its own transfer.
    responder.write(f,
                    {{"Content-Type", type},
                     {"Content-Disposition", "attachment; filename=\"" + name + "\""},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"}},
                    Status::Ok);
    streamed = true;
    return {};
}

std::shared_ptr<const zrep::Document> ReportService::document(const QString& id)
{
    // A hit moves its entry to the front. A miss reads pages.bin, inserts the document at the
    // front and drops the back entry beyond two, so reading a third id evicts the least recently
    // used. Being shared, an evicted document stays alive while a caller still draws from it.
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it)
        if (it->first == id) {
            m_documents.splice(m_documents.begin(), m_documents, it);
            return it->second;
        }
    QFile f(m_store.file(id, QStringLiteral("pages.bin")));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    auto doc = std::make_shared<const zrep::Document>(zrep::readDocument(f));
    m_documents.emplace_front(id, doc);
    if (m_documents.size() > size_t(kDocumentsKept))
        m_documents.pop_back();
    return doc;
}

ReportService::Answer ReportService::pageImage(const QString& id, const QString& page, const QString& zoomText)
{
    if (!ReportStore::validId(id))
        return Answer::error(Status::BadRequest, QStringLiteral("invalid report id"), QStringLiteral("id"));
    // Accepts 1 to 999999 without leading zeros. Reused for zoom, so "050" or "0" gives zoom 0 and
    // is refused.
    static const QRegularExpression number(QStringLiteral("\\A[1-9][0-9]{0,5}\\z"));
    if (!number.match(page).hasMatch())
        return Answer::error(Status::BadRequest, QStringLiteral("invalid page number: %1").arg(elided(page)),
                             QStringLiteral("page"));
    // An absent zoom keeps 100.
    int zoom = 100;
    if (!zoomText.isNull()) {
        zoom = number.match(zoomText).hasMatch() ? zoomText.toInt() : 0;
        if (zoom < kMinZoom || zoom > kMaxZoom)
            return Answer::error(
                Status::BadRequest,
                QStringLiteral("invalid zoom: %1 (%2 to %3)").arg(elided(zoomText)).arg(kMinZoom).arg(kMaxZoom),
                QStringLiteral("zoom"));
    }
    const auto state = current(id);
    if (auto why = unavailable(state, QStringLiteral("pages")))
        return std::move(*why);
    const int n = page.toInt();
    // The stored page count refuses a page past the end before any file is touched.
    if (n > state->pageCount)
        return Answer::error(Status::NotFound,
                             QStringLiteral("no page %1: the report has %2").arg(n).arg(state->pageCount),
                             QStringLiteral("page"));

    // Page 3 at zoom 150 is cached as "page-3-150.png" in the report's folder, where any serve
    // sharing the store finds it.
    const QString cached = m_store.file(id, QStringLiteral("page-%1-%2.png").arg(n).arg(zoom));
    Answer a;
    a.contentType = "image/png";
    if (QFile f(cached); f.open(QIODevice::ReadOnly)) {
        a.body = f.readAll();
        return a;
    }
    const auto doc = document(id);
    // The page count is checked again against the document itself, and a missing pages.bin is a
    // 404.
    if (!doc || n > doc->pageCount())
        return Answer::error(Status::NotFound, QStringLiteral("the report's pages are gone"), QStringLiteral("page"));
    // Dividing by 25400 turns page units into inches. At zoom 150, dpi is 144, so a width of
    // 210000 gives qRound(210000 / 25400 * 144) = 1191 pixels, and the dots-per-metre value is
    // qRound(144 / 0.0254) = 5669.
    const double dpi = 96.0 * zoom / 100.0;
    QImage image(qMax(1, qRound(doc->pageWidth / 25400.0 * dpi)), qMax(1, qRound(doc->pageHeight / 25400.0 * dpi)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The painter's scope closes it before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        zrep::renderPage(painter, *doc, n - 1);
    }
    // The PNG bytes go into the answer body first, and the cache copy is written from those same
    // bytes.
    QBuffer buffer(&a.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Kept for the next asker, this serve or another; a failed write only costs the next one a drawing.
    QSaveFile out(cached);
    // An uncommitted QSaveFile discards its temporary file, so a short write never puts a partial
    // PNG under the cached name.
    if (out.open(QIODevice::WriteOnly) && out.write(a.body) == a.body.size())
        out.commit();
    return a;
}

}  // namespace serve
