#pragma once
// SOAP 1.1 envelopes for document/literal and RPC style bindings, written from the registries' names and read
// back into typed objects.
//
// Writing refuses a string that XML 1.0 cannot carry (control characters, U+FFFE, U+FFFF, lone surrogates)
// before anything is produced, and escapes carriage returns so that they survive the receiver's line-end
// normalisation.
//
// Reading is lenient about names: member, return and parameter elements are matched by local name alone,
// whatever namespace the answer gives them (third-party stacks qualify them in different ways); only xsi:type
// and the envelope itself are matched with their namespaces. It is strict about everything that costs: DTDs and
// entity references are refused, and an answer stops at ReadLimits: its size, its depth, the namespace
// declarations in scope, and a memory budget.
// The XML parser is fed a slice at a time, and the elements of the answer and every object, list entry and
// value object built from it are charged against maxMemory, so reading an answer holds at most the answer itself
// plus about maxMemory (256 MiB by default, four times the 64 MiB size limit) whatever the answer holds; an
// answer that needs more is refused. References (href/id) are followed only in RPC-encoded
// answers; a reference cycle is refused, and a part used more than once is decoded again at each use and
// charged its size at each use after the first (what a consumer pays for the copies, a JSON text included), and
// decoding never visits more than eight times as many elements as the answer holds.

#include "registry.h"

#include <QByteArray>

namespace zsoap {

inline constexpr char16_t nsSoapEnvelope[] = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char16_t nsSoapEncoding[] = u"http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char16_t nsXsd[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr char16_t nsXsi[] = u"http://www.w3.org/2001/XMLSchema-instance";

// A SOAP fault answered by the service.
class ERemotableException : public ESOAPError {
public:
    ERemotableException(const QString& code, const QString& text, const QString& actor, const QString& detail);
    QString faultCode() const { return m_code; }
    QString faultString() const { return m_text; }
    QString faultActor() const { return m_actor; }
    QString faultDetail() const { return m_detail; }

private:
    QString m_code, m_text, m_actor, m_detail;
};

struct ReadLimits {
    qint64 maxBytes = 64 * 1024 * 1024;
    int maxDepth = 256;
    qint64 maxMemory = 256 * 1024 * 1024;  // what the answer's elements and the objects read from them may take
    // Namespace declarations in scope at once. Qt's XML reader resolves every prefix by scanning them all, so an
    // answer that declares thousands would make each element cost thousands of comparisons.
    int maxNamespaces = 256;
    // One byte-stream value (base64Binary, such as an uploaded file), in bytes, both in a request and in an answer;
    // its base64 form in the XML is a third larger. A request past it is refused before anything is sent.
    qint64 maxStreamBytes = 32 * 1024 * 1024;
};

class TSOAPSerializer {
public:
    // Works from a snapshot of the interface's registration.
    explicit TSOAPSerializer(InterfaceInfo info);

    const InterfaceInfo& interfaceInfo() const { return m_info; }
    void setLimits(ReadLimits limits) { m_limits = limits; }

    // The request envelope; args holds one value per parameter (out parameters are not written).
    QByteArray writeRequest(int method, const QList<Value>& args) const;
    // The result, owned by the caller; out and in/out parameters are replaced in args. A SOAP fault throws
    // ERemotableException, malformed or hostile XML ESOAPParseError.
    Value readResponse(int method, const QByteArray& xml, QList<Value>& args) const;

    // For an HTTP port: the parameters as an HTML form (application/x-www-form-urlencoded, UTF-8), and the
    // answer, a document whose root element is the result (nothing for an operation that returns nothing).
    // Contracts, lists and variants cannot travel in a form and throw ESOAPError naming the parameter.
    QByteArray writeForm(int method, const QList<Value>& args) const;
    Value readDocument(int method, const QByteArray& xml) const;

    QString returnElementName(int method) const;
    // "ISO-8859-1" when the interface registered that encoding, else "utf-8".
    QByteArray requestCharset() const;

private:
    InterfaceInfo m_info;
    ReadLimits m_limits;
};

// A contract alone, as the element `name` in namespace `ns` (document/literal rules).
QByteArray serializeObject(const TRemotable& obj, const QString& ns, const QString& name, ReadLimits limits = {});
// The reverse: the document's root element read as `cls` (or a registered subclass named by xsi:type).
TRemotable* deserializeObject(const QByteArray& xml, const ClassDesc& cls, ReadLimits limits = {});

// Throws ERemotableException when the answer is a SOAP fault; returns for anything else, malformed XML included.
void raiseFault(const QByteArray& xml, ReadLimits limits = {});

QByteArray toLatin1Document(const QByteArray& utf8Document);

}  // namespace zsoap
