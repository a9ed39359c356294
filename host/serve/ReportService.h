#pragma once
// zid050 serve: the report over HTTP. A page at / (Qt resources under web/),
// a JSON API under /api/ (routes.h, described by web/openapi.json), reports
// rendered by child processes (WorkerPool) into the data folder (ReportStore),
// page images drawn from the page records on demand and kept beside them.
//
// Requests are refused before they cost anything: a request of more than
// kMaxRequestBytes is cut off with 413, values are checked against fixed
// patterns before they reach a path or a child's arguments, and with a token
// every /api/ request needs "Authorization: Bearer TOKEN".

#include "ReportStore.h"
#include "WorkerPool.h"

#include <QAbstractHttpServer>
#include <QHostAddress>

#include <list>
#include <memory>

class QHttpServerResponder;

namespace render {
class HostSession;
}
namespace zrep {
struct Document;
}

namespace serve {

inline constexpr qint64 kMaxRequestBytes = 64 * 1024;

struct ServiceSettings {
    QString dataDir;
    QByteArray token;  // empty: no token asked (loopback only)
    qint64 keepSeconds = 24 * 3600;  // finished reports are removed after this
    WorkerSettings workers;
};

class ReportService : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit ReportService(ServiceSettings settings, QObject* parent = nullptr);
    ~ReportService() override;

    // False, with the reason, when the address cannot be taken or the data folder made.
    bool start(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Answer;
    Answer dispatch(const QHttpServerRequest& request, QHttpServerResponder& responder, bool& streamed);
    Answer companies();
    Answer createReport(const QByteArray& body);
    Answer reportState(const QString& id);
    Answer deleteReport(const QString& id);
    Answer file(const QString& id, const QString& format, QHttpServerResponder& responder, bool& streamed);
    Answer pageImage(const QString& id, const QString& page, const QString& zoom);
    std::optional<ReportState> current(const QString& id);
    // Why a report cannot give the output asked for (unknown, failed, not finished, not asked for), if it cannot.
    std::optional<Answer> unavailable(const std::optional<ReportState>& state, const QString& format) const;
    std::shared_ptr<const zrep::Document> document(const QString& id);

    ServiceSettings m_settings;
    ReportStore m_store;
    WorkerPool m_pool;
    std::unique_ptr<render::HostSession> m_session;  // for the company list; dropped after a failure
    std::list<std::pair<QString, std::shared_ptr<const zrep::Document>>> m_documents;  // newest first
    quint16 m_port = 0;
};

}  // namespace serve
