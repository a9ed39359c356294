#pragma once
// HTTP transport of SOAP requests on QtNetwork, and the base of the generated service proxies. The endpoint,
// time-out, credentials and extra headers are set by whoever calls a service; a binding holds none of them.

#include "TSOAPSerializer.h"

#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

#include <memory>

namespace zsoap {

// The HTTP exchange failed: a status outside 2xx without a SOAP fault (status()), a redirect (3xx, never
// followed), or no whole answer at all (status 0: refused connection, time-out, answer too large, connection lost
// or body not decodable after the headers). Kind Transport, but Limit for an answer past the size limit.
class ESOAPHTTPException : public ESOAPError {
public:
    ESOAPHTTPException(int status, const QString& message, zcore::ErrorKind kind = zcore::ErrorKind::Transport)
        : ESOAPError(message, kind)
        , m_status(status)
    {}
    int status() const { return m_status; }

private:
    int m_status;
};

class THTTPReqResp {
public:
    THTTPReqResp();
    ~THTTPReqResp();

    QUrl URL() const { return m_url; }
    void setURL(const QUrl& url) { m_url = url; }
    int timeout() const { return m_timeout; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }  // 0: wait without limit
    void setHeader(const QByteArray& name, const QByteArray& value);
    // Basic authentication, sent with each request and never written anywhere else.
    void setCredentials(const QString& userName, const QString& password);
    void setMaxResponseBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Posts one SOAP 1.1 request and waits for the answer; status receives the HTTP status. A redirect, which is
    // never followed, and an answer that did not arrive whole throw ESOAPHTTPException.
    QByteArray execute(const QByteArray& request, const QString& soapAction, int* status,
                       const QByteArray& charset = "utf-8");
    // An HTTP port's call: the form at the endpoint's address followed by "/" and the operation, in the query
    // (GET) or as the body (POST).
    QByteArray executeForm(const QString& operation, const QByteArray& form, bool get, int* status);

private:
    QNetworkRequest request(const QUrl& url) const;
    QByteArray exchange(const QNetworkRequest& req, bool get, const QByteArray& body, int* status);

    QUrl m_url;
    int m_timeout = 60000;
    qint64 m_maxBytes = 64 * 1024 * 1024;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_authorization;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// What a generated service proxy derives from: one interface, one transport. The installation's setting
// soap/MaxStreamBytes (environment ZID_SOAP_MAXSTREAMBYTES) replaces the default byte-stream limit; a value
// that is not a positive number of bytes fails the construction with ESOAPError naming it.
class TInvokable {
public:
    explicit TInvokable(const InterfaceDesc& intf);
    virtual ~TInvokable() = default;

    THTTPReqResp& HTTPWebNode() { return m_http; }
    void setURL(const QUrl& url) { m_http.setURL(url); }
    void setLimits(ReadLimits limits) { m_limits = limits; }
    const InterfaceDesc& interfaceDesc() const { return m_intf; }

    // Sends the operation with its arguments (one per parameter) and returns the result, which the caller owns;
    // out and in/out arguments are replaced by what the service answered.
    Value invoke(int method, QList<Value>& args);

private:
    const InterfaceDesc& m_intf;
    THTTPReqResp m_http;
    ReadLimits m_limits;
};

}  // namespace zsoap
