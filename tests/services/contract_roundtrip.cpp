/*
 * Test helpers for a SOAP binding round trip: they build object graphs with boundary values, print
 * them as comparable text, cut SOAP envelopes apart and wrap results in them, and check generated
 * schemas with xmllint. valueFor and fill recurse into each other, and each class level uses one
 * unit of depth, so graphs stay finite even for recursive types. describe and bodyContent turn
 * objects and XML into text that tests can compare after a round trip. lint writes schemas and
 * documents into one temporary directory that exists only for that call.
 */
#include "contract_roundtrip.h"

#include "loopserver.h"
#include "wsdl.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace zsoap;

namespace roundtrip {

// Returns each class registered by a roXSClass operation that has no element set, once each, in
// table order; classes with an element are left out.
QList<const ClassDesc*> typeClasses(const BindingTable& table)
{
    QList<const ClassDesc*> out;
    for (int i = 0; i < table.count; ++i) {
        const RegOp& op = table.ops[i];
        if (op.op != roXSClass)
            continue;
        const auto* cls = static_cast<const ClassDesc*>(op.subject);
        if (!cls->element && !out.contains(cls))
            out << cls;
    }
    return out;
}

namespace {

// Walks up the base chain past every class that has an element set and returns the first one
// without; returns null if the chain runs out.
const ClassDesc* creatable(const ClassDesc* cls)
{
    while (cls && cls->element)
        cls = cls->base;
    return cls;
}

// Values for list items, simpler than valueFor's: an odd seed picks the enum's last entry and an
// even one its first, and kinds not listed fall back to seed + 7, e.g. seed 3 gives 10.
QVariant plainItem(const TypeDesc* t, int seed)
{
    switch (t->kind) {
    case TypeKind::String: return QStringLiteral("item %1 <ção & \"x\">").arg(seed);
    case TypeKind::Enum: return qint64(seed % 2 ? static_cast<const EnumDesc*>(t)->count - 1 : 0);
    case TypeKind::Boolean: return seed % 2 == 1;
    case TypeKind::Double: return 0.1 * (seed + 1);
    case TypeKind::Variant: return QStringLiteral("v%1").arg(seed);
    default: return qint64(seed + 7);
    }
}

}  // namespace

// Builds a value for type t whose odd and even seeds give opposite ends of each range, so
// neighbouring members or items cover both. depth limits nesting: at zero a class yields an empty
// Value and a class list an empty array.
Value valueFor(const TypeDesc* t, int depth, int seed)
{
    switch (t->kind) {
    case TypeKind::String: return QStringLiteral("texto %1 ção <&> \"aspas\" ").arg(seed);
    case TypeKind::Int: return qint64(seed % 2 ? 2147483647 : -2147483647 - 1);
    case TypeKind::Long: return qint64(seed % 2 ? 9223372036854775807LL : -9223372036854775807LL - 1);
    case TypeKind::Short: return qint64(seed % 2 ? 32767 : -32768);
    case TypeKind::UnsignedByte: return qint64(seed % 2 ? 255 : 0);
    case TypeKind::Double: return seed % 2 ? 1.0e-300 : -12345.678901234567;
    case TypeKind::Boolean: return seed % 2 == 0;
    case TypeKind::Decimal:
        // 18 digits, beyond a double's precision: the most every XML Schema processor must hold.
        return static_cast<TRemotable*>(
            new TXSDecimal(seed % 2 ? QStringLiteral("-1234567890.12345678") : QStringLiteral("0.5")));
    case TypeKind::DateTime:
        return static_cast<TRemotable*>(new TXSDateTime(seed % 2 ? QStringLiteral("2026-12-31T23:59:59.999-03:00")
                                                                 : QStringLiteral("2000-02-29T00:00:00")));
    case TypeKind::Variant: return QVariant(QStringLiteral("variante %1").arg(seed));
    case TypeKind::Xml:
        return QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' id='D%1'/><d:diffgram "
                              "xmlns:d='urn:d'><D xmlns=''><T d:id='%1'>ção &amp; &lt;</T></D></d:diffgram>")
            .arg(seed);
    case TypeKind::Bytes: return seed % 2 ? QByteArray("\0\xff<&>", 5) : QByteArray();
    case TypeKind::Enum: return plainItem(t, seed).toLongLong();
    case TypeKind::Class: {
        if (depth <= 0)
            return {};
        // A class with an element is not created itself; an instance of its first base without one
        // is built and filled instead, with seed + 1.
        TRemotable* o = creatable(static_cast<const ClassDesc*>(t))->create();
        fill(*o, depth - 1, seed + 1);
        return o;
    }
    case TypeKind::List: {
        const TypeDesc* item = static_cast<const ListDesc*>(t)->item;
        if (item->kind == TypeKind::Class) {
            TRemotableArray a;
            if (depth > 0)
                for (int i = 0; i < 2; ++i) {
                    TRemotable* o = creatable(static_cast<const ClassDesc*>(item))->create();
                    fill(*o, depth - 1, seed + i);
                    a << o;
                }
            return a;
        }
        // Plain lists always hold two items from consecutive seeds, e.g. seed 4 for a boolean list
        // gives false then true.
        return QVariantList{plainItem(item, seed), plainItem(item, seed + 1)};
    }
    }
    return {};
}

// Sets every member from valueFor with seed + i, so members 0 and 1 get opposite extremes. A
// member whose value comes back empty (a nested class once depth is used up) is left untouched
// rather than set.
void fill(TRemotable& obj, int depth, int seed)
{
    for (int i = 0; i < obj.memberCount(); ++i) {
        Value v = valueFor(obj.memberDesc(i).type, depth, seed + i);
        if (!std::holds_alternative<std::monostate>(v))
            obj.setMemberValue(i, std::move(v));
    }
}

namespace {

// Renders a value as text for comparing two object graphs: each stored member of a class goes on
// its own line as name=value under the given indent, and nested levels sit two spaces deeper.
// Members not stored are skipped.
QString text(const TypeDesc* t, const Value& v, const QString& indent)
{
    switch (t->kind) {
    case TypeKind::Decimal:
    case TypeKind::DateTime:
    case TypeKind::Class: {
        const TRemotable* o = fromValue<TRemotable*>(v);
        if (!o)
            return QStringLiteral("nil");
        if (t->kind == TypeKind::Decimal)
            return static_cast<const TXSDecimal*>(o)->NativeToXS();
        if (t->kind == TypeKind::DateTime)
            return static_cast<const TXSDateTime*>(o)->NativeToXS();
        QString out = QString::fromUtf8(o->remotableClass().name) + u'\n';
        for (int i = 0; i < o->memberCount(); ++i)
            if (o->memberStored(i))
                out += indent + QString::fromUtf8(o->memberDesc(i).name) + u'=' +
                    text(o->memberDesc(i).type, o->memberValue(i), indent + QStringLiteral("  ")) + u'\n';
        // Drops the last newline; for a class with no stored members this is the one after the
        // name.
        out.chop(1);
        return out;
    }
    case TypeKind::List: {
        const TypeDesc* item = static_cast<const ListDesc*>(t)->item;
        QStringList parts;
        if (const auto* a = std::get_if<TRemotableArray>(&v))
            for (TRemotable* o : *a)
                parts << text(item, Value(o), indent + QStringLiteral("  "));
        else if (const auto* q = std::get_if<QVariantList>(&v))
            for (const QVariant& x : *q)
                parts << x.toString();
        return QStringLiteral("[") + parts.join(QStringLiteral("; ")) + QStringLiteral("]");
    }
    case TypeKind::String: return u'"' + fromValue<QString>(v) + u'"';
    // 17 significant digits keep every double distinct, so a value that changed in its last bit
    // shows up in the text.
    case TypeKind::Double: return QString::number(fromValue<double>(v), 'g', 17);
    case TypeKind::Boolean: return fromValue<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
    case TypeKind::Variant: return fromValue<QVariant>(v).toString();
    case TypeKind::Bytes: return QString::fromLatin1(fromValue<QByteArray>(v).toBase64());
    // The <w> wrapper lets content with several top-level elements, like the two in valueFor's
    // sample, parse as one document for canonicalXml.
    case TypeKind::Xml: return canonicalXml("<w>" + fromValue<QString>(v).toUtf8() + "</w>");
    default: return QString::number(fromValue<qint64>(v));
    }
}

}  // namespace

QString describe(const TRemotable& obj)
{
    // Top-level members start with two spaces of indent; the const_cast only lets the object be
    // wrapped in a Value for text.
    return text(&obj.remotableClass(), Value(const_cast<TRemotable*>(&obj)), QStringLiteral("  "));
}

// Copies the first element inside the SOAP Body out as a standalone document. Namespace
// declarations seen on elements before the Body are gathered and declared again on the copy so its
// prefixes still resolve. Trace for Envelope/Body/Op/Arg: Body sets depth 0, Op and Arg are
// written and raise it to 2, Arg's end brings it to 1 and Op's end to 0, which then becomes -2.
QByteArray operationDocument(const QByteArray& envelope)
{
    QXmlStreamReader r(envelope);
    QByteArray out;
    QXmlStreamWriter w(&out);
    QXmlStreamNamespaceDeclarations outer;
    int depth = -1;  // below the Body: 0 is the operation element
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth < 0) {
                outer += r.namespaceDeclarations();
                if (r.name() == u"Body")
                    depth = 0;
                break;
            }
            w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
            // Only the top copied element gets the gathered outer declarations; deeper ones keep
            // just their own.
            for (const auto& d : depth == 0 ? outer + r.namespaceDeclarations() : r.namespaceDeclarations())
                w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
            w.writeAttributes(r.attributes());
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth > 0 && --depth >= 0)
                w.writeEndElement();
            if (depth == 0)
                depth = -2;  // past the operation
            break;
        case QXmlStreamReader::Characters:
            // Text directly under the Body, such as whitespace around the operation, is not
            // copied.
            if (depth > 0)
                w.writeCharacters(r.text().toString());
            break;
        default: break;
        }
    }
    return out;
}

// Wraps result in an <operation>Response holding an <operation>Result that declares prefixes a and
// i, so result markup can use them without declaring them itself.
QByteArray answer(const char* operation, const QByteArray& result)
{
    return envelope(QByteArray("<") + operation + "Response xmlns='http://tempuri.org/'><" + operation +
                    "Result xmlns:a='http://schemas.datacontract.org/2004/07/RUV.WebService' "
                    "xmlns:i='http://www.w3.org/2001/XMLSchema-instance'>" +
                    result + "</" + operation + "Result></" + operation + "Response>");
}

// Keeps only lines of the canonical form that start with four spaces, strips those four and turns
// each pair of spaces into one, including pairs inside text; lines with less indent are dropped.
QString bodyContent(const QByteArray& xml)
{
    const QStringList lines = canonicalXml(xml).split(u'\n');
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("    ")))
            out << QString(l).mid(4).replace(QStringLiteral("  "), QStringLiteral(" "));
    return out.join(u'\n');
}

// Counts only operation elements in the WSDL SOAP binding namespace, so operation elements in the
// plain wsdl namespace are not counted; returns -1 if the XML does not parse.
int wsdlOperations(const QByteArray& wsdl)
{
    QXmlStreamReader r(wsdl);
    int operations = 0;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"operation" &&
            r.namespaceUri() == u"http://schemas.xmlsoap.org/wsdl/soap/")
            ++operations;
    return r.hasError() ? -1 : operations;
}

// Validates documents against the schemas built for roots and intf using xmllint. With no xmllint
// on the path it returns with ran unset; a failed write or a run longer than two minutes returns
// with ran set but no output read.
LintResult lint(const InterfaceDesc& intf, const QList<const TypeDesc*>& roots,
                const QList<QPair<QString, QByteArray>>& documents)
{
    LintResult out;
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return out;
    out.ran = true;
    QTemporaryDir dir;
    const QMap<QString, QByteArray> schemas = buildSchemas(roots, &intf);
    // all.xsd imports every namespace's schema file by relative location, which resolves because
    // xmllint runs with the temporary directory as its working directory.
    QByteArray driver = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n";
    for (auto it = schemas.cbegin(); it != schemas.cend(); ++it) {
        QFile f(dir.filePath(schemaFileName(it.key())));
        if (!f.open(QIODevice::WriteOnly) || f.write(*it) != it->size())
            return out;
        driver += "<xs:import namespace='" + it.key().toUtf8() + "' schemaLocation='" +
            schemaFileName(it.key()).toUtf8() + "'/>\n";
    }
    QFile d(dir.filePath(QStringLiteral("all.xsd")));
    if (!d.open(QIODevice::WriteOnly) || d.write(driver + "</xs:schema>\n") <= 0)
        return out;
    // Closing flushes all.xsd to disk before xmllint reads it; the other files close as their
    // QFile goes out of scope.
    d.close();
    QStringList files;
    for (const auto& [name, xml] : documents) {
        QFile f(dir.filePath(name + QStringLiteral(".xml")));
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return out;
        files << f.fileName();
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // With no document of its own, the driver validates itself, which still makes xmllint compile the schemas.
    p.start(xmllint,
            QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), d.fileName()}
                << (files.isEmpty() ? QStringList{d.fileName()} : files));
    if (!p.waitForFinished(120000))
        return out;
    out.errors = QString::fromUtf8(p.readAllStandardError());
    // Results come from the standard error text: compiled is false once xmllint reports a schema
    // that failed to compile, and validated counts files reported as validating.
    out.compiled = !out.errors.contains(QStringLiteral("failed to compile"));
    out.exitCode = p.exitCode();
    out.validated = int(out.errors.count(QStringLiteral(" validates\n")));
    return out;
}

}  // namespace roundtrip
