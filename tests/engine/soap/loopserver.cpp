/*
 * Runs a loopback HTTP server for the SOAP tests, plus helpers that build SOAP XML or compare it.
 * Each accepted socket is parented to the server, and its readyRead signal drives serve. serve
 * gathers bytes until the headers and the announced body have arrived, records the request, then
 * answers from the reply state that reply or replyRaw set last. canonicalXml flattens a document
 * into comparable lines, envelope wraps body content in a SOAP 1.1 envelope, and
 * referenceChainParts builds the parts for reference-cost tests.
 */
#include "loopserver.h"

#include <QStringList>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <algorithm>

LoopServer::LoopServer()
{
    // Port 0 lets the system choose a free port, so several servers can run at once; url() reads
    // the chosen port back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several pending sockets, so the loop drains them
        // all. The server becomes each socket's parent, so sockets live no longer than the server.
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            s->setParent(this);
            // serve runs again on every readyRead for this socket, so it must cope with a request
            // that arrives in pieces.
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        }
    });
}

QUrl LoopServer::url() const
{
    // serve never checks the path, so any path would reach the same canned reply.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/soap").arg(m_server.serverPort()));
}

void LoopServer::reply(int status, const QByteArray& body, const QByteArray& contentType)
{
    // Status 0 makes serve record requests without answering; any positive status builds a normal
    // response from the body and content type. Clearing m_raw drops the bytes of an earlier
    // replyRaw.
    m_status = status;
    m_body = body;
    m_contentType = contentType;
    m_raw.clear();
}

void LoopServer::replyRaw(const QByteArray& response)
{
    // The negative status picks the raw branch in serve, which writes these bytes unchanged and
    // closes.
    m_status = -1;
    m_raw = response;
}

void LoopServer::serve(QTcpSocket* s)
{
    // Bytes received so far are kept in a dynamic property of the socket between readyRead calls,
    // because a request may be split across reads.
    QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
    s->setProperty("buffer", buffer);
    // Nothing is parsed until the blank line that ends the headers has arrived; serve returns and
    // waits for more data.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    RecordedRequest r;
    // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes. A request
    // line of "POST /soap HTTP/1.1" gives the method POST and the path /soap.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A colon at position 0 or no colon means there is no header name, so the line is skipped.
        if (colon > 0)
            r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unparsable Content-Length reads as 0, so the body is taken as empty.
    const qsizetype length = r.headers.value("content-length").toLongLong();
    // For example, headers that end at offset 100 with a length of 50 need 154 bytes; with fewer,
    // serve waits for the next read.
    if (buffer.size() < end + 4 + length)
        return;
    r.body = buffer.mid(end + 4, length);
    // The buffer is emptied so that a later request on the same socket starts fresh.
    s->setProperty("buffer", QByteArray());
    m_requests.append(r);
    // With status 0 the request is recorded but the socket stays open with no answer, so the
    // client runs into its time-out.
    if (m_status == 0)
        return;
    if (m_status < 0) {
        s->write(m_raw);
        s->disconnectFromHost();
        return;
    }
    // The reason phrase is "OK" only for 200. Connection: close, followed by disconnecting, gives
    // each request its own connection.
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Error") + "\r\n";
    answer += "Content-Type: " + m_contentType + "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
        "\r\nConnection: close\r\n\r\n" + m_body;
    s->write(answer);
    s->disconnectFromHost();
}

QString canonicalXml(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    QStringList out;
    QList<QXmlStreamNamespaceDeclarations> scopes;
    QString indent;
    // Maps a QName such as "xsd:int" to "{uri}int", searching the innermost scope first. A name
    // with no colon looks up the empty prefix, which is the default namespace. An unknown prefix
    // leaves the value as written.
    const auto resolve = [&](QStringView qname) {
        const qsizetype colon = qname.indexOf(u':');
        const QStringView prefix = colon < 0 ? QStringView() : qname.left(colon);
        for (qsizetype s = scopes.size() - 1; s >= 0; --s)
            for (const auto& d : scopes[s])
                if (d.prefix() == prefix)
                    return u'{' + d.namespaceUri().toString() + u'}' + qname.mid(colon + 1).toString();
        return qname.toString();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // A declaration list is pushed for every element, even an empty one, so the removeLast
            // at each end tag always pops the list that matches.
            scopes.append(r.namespaceDeclarations());
            out << indent + u'{' + r.namespaceUri().toString() + u'}' + r.name().toString();
            QStringList attrs;
            for (const auto& a : r.attributes()) {
                QString value = a.value().toString();
                // Only type and arrayType values are resolved; every other attribute value is
                // compared literally.
                if (a.name() == u"type" || a.name() == u"arrayType")
                    value = resolve(value);
                attrs << indent + QStringLiteral("  @{") + a.namespaceUri().toString() + u'}' + a.name().toString() +
                        u'=' + value;
            }
            // All attribute lines of an element share the same indent, so sorting orders them by
            // namespace and name, and source order stops mattering.
            std::sort(attrs.begin(), attrs.end());
            out << attrs;
            indent += u"  ";
            break;
        }
        case QXmlStreamReader::EndElement:
            indent.chop(2);
            scopes.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace-only text is skipped, so indentation and line breaks do not change the
            // result.
            if (!r.isWhitespace())
                out << indent + u'"' + r.text().toString() + u'"';
            break;
        default: break;
        }
    }
    // On a parse error the result carries the message and the raw input, so a comparison fails and
    // shows the document.
    if (r.hasError())
        return QStringLiteral("malformed: ") + r.errorString() + u'\n' + QString::fromUtf8(xml);
    return out.join(u'\n');
}

QByteArray envelope(const QByteArray& bodyContent, const QByteArray& extraNamespaces)
{
    // The envelope declares the soap, xsi and xsd prefixes. extraNamespaces is pasted in as raw
    // attribute text after them.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" " +
        extraNamespaces + "><soap:Body>" + bodyContent + "</soap:Body></soap:Envelope>";
}

QByteArray referenceChainParts(int levels)
{
    QByteArray parts;
    // For levels = 2 this gives l0 referring twice to l1, l1 referring twice to l2, and l2 holding
    // "x": levels + 1 parts in all.
    for (int i = 0; i < levels; ++i)
        parts += "<m id='l" + QByteArray::number(i) + "'><a href='#l" + QByteArray::number(i + 1) + "'/><b href='#l" +
            QByteArray::number(i + 1) + "'/></m>";
    return parts + "<m id='l" + QByteArray::number(levels) + "'>x</m>";
}
