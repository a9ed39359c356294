#pragma once
// A loopback HTTP server for SOAP tests: records each request and answers with the canned reply of the moment.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

struct RecordedRequest {
    QByteArray method, path, body;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
};

class LoopServer : public QObject {
public:
    LoopServer();
    QUrl url() const;

    // The reply to every following request; a status of 0 means never answer (for time-outs).
    void reply(int status, const QByteArray& body, const QByteArray& contentType = "text/xml; charset=utf-8");
    // The exact bytes to send back (status line, headers and body), for answers that break the protocol.
    void replyRaw(const QByteArray& response);
    const QList<RecordedRequest>& requests() const { return m_requests; }
    RecordedRequest last() const { return m_requests.isEmpty() ? RecordedRequest() : m_requests.last(); }

private:
    void serve(QTcpSocket* socket);
    QTcpServer m_server;
    int m_status = 200;
    QByteArray m_body, m_contentType, m_raw;
    QList<RecordedRequest> m_requests;
};

// XML as one line per element, attribute and text, with namespace URIs in place of prefixes (also inside
// xsi:type values), attributes sorted and whitespace-only text dropped: two documents that mean the same compare
// equal whatever their prefixes and layout.
QString canonicalXml(const QByteArray& xml);

// A SOAP 1.1 envelope around the given body content (prefix "soap" for the envelope namespace).
QByteArray envelope(const QByteArray& bodyContent, const QByteArray& extraNamespaces = {});

// Multi-reference parts (ids "l0" to "lN") in which each level refers twice to the next, so that decoding every
// use doubles the work per level; the answer's value refers to "#l0".
QByteArray referenceChainParts(int levels);
