/*
 * HTTP transport for SOAP and HTTP form calls, and the invoker that drives it. TInvokable::invoke
 * serializes a method's arguments and sends them through execute() for a SOAP binding or through
 * executeForm() for GET or POST. Both build their request through request(), which adds
 * credentials and headers and turns redirects off. exchange() then blocks in a local event loop,
 * bounded by a timeout and a size cap. It throws on transport failures, truncated bodies and
 * redirects, and returns any other answer with its status, which invoke checks before reading the
 * result.
 */
#include "THTTPReqResp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace zsoap {

// The errors by which Qt reports an HTTP status of 400 or more: content (2xx), protocol (3xx) and server (4xx)
// groups of QNetworkReply::NetworkError.
static bool isStatusError(QNetworkReply::NetworkError e, int status)
{
    // For example, a 404 that Qt reports as ContentNotFoundError is a status error, so exchange()
    // returns the body instead of calling the call a transport failure.
    return status >= 400 &&
        ((e > 200 && e < 300) || e == QNetworkReply::ProtocolInvalidOperationError || (e > 400 && e < 500) ||
         e == QNetworkReply::ProxyAuthenticationRequiredError);
}

THTTPReqResp::THTTPReqResp() = default;
THTTPReqResp::~THTTPReqResp() = default;

void THTTPReqResp::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Names are compared without case, so setting "soapaction" replaces an existing "SOAPAction"
    // instead of sending it twice.
    for (auto& h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    m_headers.append({name, value});
}

void THTTPReqResp::setCredentials(const QString& userName, const QString& password)
{
    // An empty user name clears the credentials; otherwise the value is Basic followed by the
    // Base64 of the UTF-8 "user:password".
    m_authorization = userName.isEmpty() ? QByteArray() : "Basic " + (userName + u':' + password).toUtf8().toBase64();
}

QNetworkRequest THTTPReqResp::request(const QUrl& url) const
{
    // Checks m_url rather than the argument, because executeForm derives its URL from m_url; an
    // unset endpoint throws with status 0 before any network work.
    if (!m_url.isValid() || m_url.isEmpty())
        throw ESOAPHTTPException(0, QStringLiteral("No endpoint address is set for the SOAP call"));
    QNetworkRequest req(url);
    if (!m_authorization.isEmpty())
        req.setRawHeader("Authorization", m_authorization);
    for (const auto& h : m_headers)
        req.setRawHeader(h.first, h.second);
    // With manual redirects a 3xx answer reaches exchange() as it is, and exchange() rejects it.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return req;
}

QByteArray THTTPReqResp::execute(const QByteArray& request, const QString& soapAction, int* status,
                                 const QByteArray& charset)
{
    QNetworkRequest req = this->request(m_url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=" + charset));
    req.setRawHeader("SOAPAction", '"' + soapAction.toUtf8() + '"');
    return exchange(req, false, request, status);
}

QByteArray THTTPReqResp::executeForm(const QString& operation, const QByteArray& form, bool get, int* status)
{
    QUrl url = m_url;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    // For example, an endpoint path /svc and operation Add give /svc/Add; GET puts the form into
    // the query, POST sends it as the body.
    url.setPath(path + operation);
    if (get)
        url.setQuery(QString::fromLatin1(form));
    QNetworkRequest req = request(url);
    if (!get)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    return exchange(req, get, form, status);
}

QByteArray THTTPReqResp::exchange(const QNetworkRequest& req, bool get, const QByteArray& body, int* status)
{
    // The manager is created on the first exchange and kept for later calls.
    if (!m_nam)
        m_nam = std::make_unique<QNetworkAccessManager>();
    // deleteLater is used so the reply is not destroyed while its own signals may still be
    // delivered; the deleter runs on every throw below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(get ? m_nam->get(req) : m_nam->post(req, body),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Aborting makes the reply finish, which ends the loop; the flag tells this apart from other
    // aborts.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > m_maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A timeout of zero or less starts no timer, so the call waits as long as the reply takes.
    if (m_timeout > 0)
        timer.start(m_timeout);
    // A reply that has already finished will not signal again, so the loop is skipped.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The timeout is checked first, because the abort it caused would otherwise be reported as a
    // plain transport failure.
    if (timedOut)
        throw ESOAPHTTPException(0,
                                 QStringLiteral("The SOAP call to %1 timed out after %2 ms")
                                     .arg(m_url.toDisplayString(QUrl::RemoveUserInfo))
                                     .arg(m_timeout));
    // The bytes held are checked as well as the flag, and an oversized answer throws with the
    // Limit kind.
    if (tooLarge || reply->bytesAvailable() > m_maxBytes)
        throw ESOAPHTTPException(0,
                                 QStringLiteral("The answer of %1 is larger than %2 bytes")
                                     .arg(m_url.toDisplayString(QUrl::RemoveUserInfo))
                                     .arg(m_maxBytes),
                                 zcore::ErrorKind::Limit);
    // No status attribute means no HTTP answer arrived at all, which the next check treats as a
    // transport failure.
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports an HTTP error status as an error of its own; anything else (the connection lost halfway, a body
    // that does not decompress) leaves an answer that is not whole, and the call failed in transport.
    if (!code.isValid() || (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error(), code.toInt())))
        throw ESOAPHTTPException(0,
                                 QStringLiteral("The SOAP call to %1 failed: %2")
                                     .arg(m_url.toDisplayString(QUrl::RemoveUserInfo), reply->errorString()));
    // Qt may finish an answer whose connection closed before the announced length without an error, depending
    // on how the bytes and the close arrive; such an answer is cut short whatever it holds. (A compressed body
    // is announced by its compressed length, so only a plain one can be measured.)
    QByteArray answer = reply->readAll();
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // For example, Content-Length 5000 with a plain body of 3000 bytes throws, while a
    // gzip-encoded body is not measured.
    if (announced && (coding.isEmpty() || coding == "identity") && answer.size() < length)
        throw ESOAPHTTPException(
            0,
            QStringLiteral("The SOAP call to %1 failed: the connection closed after %2 of the %3 bytes announced")
                .arg(m_url.toDisplayString(QUrl::RemoveUserInfo))
                .arg(answer.size())
                .arg(length));
    *status = code.toInt();
    // The status is stored before this check, so the caller sees it even when the redirect throws;
    // the Location shown is cut to 512 bytes without user info.
    if (*status >= 300 && *status < 400)
        throw ESOAPHTTPException(
            *status,
            QStringLiteral("The SOAP call to %1 was redirected (HTTP %2) to \"%3\", which is not followed")
                .arg(m_url.toDisplayString(QUrl::RemoveUserInfo))
                .arg(*status)
                .arg(QUrl::fromEncoded(reply->rawHeader("Location").left(512)).toDisplayString(QUrl::RemoveUserInfo)));
    // Every other status, 4xx and 5xx included, comes back with its body for the caller to judge.
    return answer;
}

TInvokable::TInvokable(const InterfaceDesc& intf)
    : m_intf(intf)
{
    // An empty setting keeps the default limits; anything that is not a positive whole number, "0"
    // or "abc" for example, throws and quotes at most 40 characters of it.
    const QString limit = setting(QStringLiteral("soap/MaxStreamBytes")).trimmed();
    if (limit.isEmpty())
        return;
    bool ok = false;
    const qint64 bytes = limit.toLongLong(&ok);
    if (!ok || bytes <= 0)
        throw ESOAPError(
            QStringLiteral("The setting soap/MaxStreamBytes must be a positive number of bytes, not \"%1\"")
                .arg(limit.left(40)));
    m_limits.maxStreamBytes = bytes;
}

Value TInvokable::invoke(int method, QList<Value>& args)
{
    // The interface is looked up on each call, and an unregistered one throws before anything is
    // sent.
    const auto info = InvRegistry().interfaceInfo(m_intf);
    if (!info)
        throw ESOAPError(QStringLiteral("Interface \"%1\" is not registered").arg(QString::fromUtf8(m_intf.name)));
    TSOAPSerializer s(*info);
    s.setLimits(m_limits);
    const QString op = QString::fromUtf8(m_intf.methods[method].name);
    int status = 0;
    // A binding other than SOAP sends its form, by GET when the binding is ibHttpGet and by POST
    // otherwise.
    if (m_intf.binding != ibSoap) {
        const QByteArray answer =
            m_http.executeForm(op, s.writeForm(method, args), m_intf.binding == ibHttpGet, &status);
        // Form bindings read no fault: any status outside 2xx throws with that status.
        if (status < 200 || status >= 300)
            throw ESOAPHTTPException(status, QStringLiteral("The HTTP call %1 answered HTTP %2").arg(op).arg(status));
        return s.readDocument(method, answer);
    }
    const QByteArray answer =
        m_http.execute(s.writeRequest(method, args), info->soapAction(op), &status, s.requestCharset());
    if (status < 200 || status >= 300) {
        // Outside 2xx only a SOAP fault is read; any other body, a well-formed answer included, is the HTTP error.
        raiseFault(answer, m_limits);
        // This is reached only when raiseFault returns, which leaves the HTTP status as the error.
        throw ESOAPHTTPException(status, QStringLiteral("The SOAP call %1 answered HTTP %2").arg(op).arg(status));
    }
    return s.readResponse(method, answer, args);
}

}  // namespace zsoap
