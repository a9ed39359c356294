/*
 * Serializes calls of a described SOAP 1.1 interface into request documents (RPC-encoded, document
 * style, or an HTML form body) and reads the answers back into Values; it also saves and loads a
 * single remotable object as XML. Writing streams straight through a per-call Writer, which caches
 * namespace prefixes, type infos and member plans. Reading first builds a compact Tree of the
 * whole answer, because RPC answers may point at their parts with href, and then a Reader decodes
 * typed values from that tree. A Budget shared by the Tree and the Reader caps the memory one
 * answer may take, and ReadLimits cap size, depth, namespaces in scope and byte streams. Values
 * that hold objects own them, so whatever the reader built and does not hand out is freed.
 */
#include "TSOAPSerializer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

namespace zsoap {

// The exception's message is the fault string, or the fault code when the service sent no string;
// all four parts are kept separately for the caller.
ERemotableException::ERemotableException(const QString& code, const QString& text, const QString& actor,
                                         const QString& detail)
    : ESOAPError(text.isEmpty() ? code : text, zcore::ErrorKind::SoapFault)
    , m_code(code)
    , m_text(text)
    , m_actor(actor)
    , m_detail(detail)
{}

// Frees the objects a Value owns, either a single object or every object of an array. The pointer
// is nulled and the array emptied, so a second call on the same Value frees nothing twice. Other
// alternatives are left untouched.
void destroyValue(Value& value) noexcept
{
    if (auto* o = std::get_if<TRemotable*>(&value)) {
        delete *o;
        *o = nullptr;
    } else if (auto* a = std::get_if<TRemotableArray>(&value)) {
        qDeleteAll(*a);
        a->clear();
    }
}

// Descriptor names are UTF-8 C strings; every name taken from a descriptor goes through here.
static QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// ---- writing ------------------------------------------------------------------------------------------------

namespace {

// Copies the reader's current token. Elements keep their namespaces by URI, but a default namespace is never
// declared (the writer cannot undeclare one with xmlns=""): elements of no namespace stay so, the others take a
// prefix, their own where it is declared. `declarations`: the prefixes a start element declares, normally its own.
void copyToken(QXmlStreamWriter& w, const QXmlStreamReader& r, QList<std::pair<QString, QString>> declarations = {},
               bool own = true)
{
    // End tags, text, comments and processing instructions are copied as they are; only start
    // elements need their namespaces handled.
    if (r.tokenType() != QXmlStreamReader::StartElement) {
        w.writeCurrentToken(r);
        return;
    }
    // With own false, the caller passes every prefix in scope instead, and that list already
    // contains the element's own declarations.
    if (own)
        for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
            declarations.append({d.prefix().toString(), d.namespaceUri().toString()});
    // Declared before the element so that it takes them; the parent's start tag is closed first, or they would
    // land on the parent.
    w.writeCharacters(QString());
    for (const auto& [prefix, uri] : declarations)
        if (!prefix.isEmpty() && !uri.isEmpty())
            w.writeNamespace(uri, prefix);
    w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
    w.writeAttributes(r.attributes());
}

// Writes the values of one message. Prefixes registered through prefixFor stay in use for the rest
// of the document, so they must be declared on an element that encloses everything written
// afterwards, such as the operation or root element. The caches of type infos and class plans live
// as long as the Writer, which is one call.
class Writer {
public:
    Writer(QXmlStreamWriter& w, bool rpc, qint64 maxStreamBytes)
        : m_w(w)
        , m_rpc(rpc)
        , m_maxStream(maxStreamBytes)
        , m_reg(RemClassRegistry())
    {}

    // Declares every namespace reachable from the given types on the current element, so that deep members do
    // not redeclare theirs on each element.
    void declareNamespaces(const QList<const TypeDesc*>& roots)
    {
        // seen stops the walk on recursive types, for example a class holding a list of itself,
        // which would otherwise loop forever.
        QSet<const TypeDesc*> seen;
        QList<const TypeDesc*> todo = roots;
        while (!todo.isEmpty()) {
            const TypeDesc* t = todo.takeLast();
            if (!t || seen.contains(t))
                continue;
            seen.insert(t);
            // A list written as repeated items only (no wrapper element) need not be registered.
            if (t->kind == TypeKind::Class || t->kind == TypeKind::Enum ||
                (t->kind == TypeKind::List && m_reg.typeInfo(*t)))
                prefixFor(info(t).ns);
            // Both a list's item type and the member types of a class and of every base class are
            // walked, so a type reachable only through a base is declared too.
            if (t->kind == TypeKind::List) {
                todo.append(static_cast<const ListDesc*>(t)->item);
            } else if (t->kind == TypeKind::Class) {
                for (auto* c = static_cast<const ClassDesc*>(t); c; c = c->base) {
                    prefixFor(info(c).ns);
                    for (int i = 0; i < c->count; ++i)
                        todo.append(c->members[i].type);
                }
            }
        }
    }

    // Gives each namespace one prefix for the whole document, declared at its first use: the first
    // namespace gets NS1, the next NS2, and so on. An empty namespace gets no prefix, so elements
    // of no namespace are written unprefixed.
    QString prefixFor(const QString& ns)
    {
        if (ns.isEmpty())
            return {};
        auto it = m_prefixes.constFind(ns);
        if (it != m_prefixes.cend())
            return *it;
        QString p = QStringLiteral("NS%1").arg(m_prefixes.size() + 1);
        m_w.writeNamespace(ns, p);
        m_prefixes.insert(ns, p);
        return p;
    }

    // Looks up a type's registration once per Writer and keeps a copy. Classes, lists and
    // enumerations must be registered. Any other unregistered type falls back to the XML Schema
    // namespace under its own descriptor name.
    const TypeInfo& info(const TypeDesc* t)
    {
        auto it = m_info.find(t);
        if (it == m_info.end()) {
            auto ti = m_reg.typeInfo(*t);
            if (!ti) {
                if (t->kind == TypeKind::Class || t->kind == TypeKind::List || t->kind == TypeKind::Enum)
                    throw ESOAPError(QStringLiteral("Type \"%1\" is not registered").arg(utf8(t->name)));
                ti = TypeInfo{t, QString::fromUtf16(nsXsd), utf8(t->name), {}, true, ocDefault};
            }
            it = m_info.insert(t, *ti);
        }
        return *it;
    }

    // Writes xsi:type as a qualified name. It is used throughout RPC encoding, and in document
    // style where an object's class differs from the declared one.
    void writeXsiType(const TypeDesc* t)
    {
        const TypeInfo& ti = info(t);
        m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("type"), qname(ti.ns, ti.xmlName()));
    }

    // Builds prefix:local. A namespace not registered through prefixFor gets a throwaway prefix
    // NSL1, NSL2 and so on, declared on the element being written. m_local only grows, so two such
    // prefixes never clash within one message.
    QString qname(const QString& ns, const QString& local)
    {
        if (!m_prefixes.contains(ns)) {
            // Declared on the current element only, so it must not be remembered.
            const QString p = QStringLiteral("NSL%1").arg(++m_local);
            m_w.writeNamespace(ns, p);
            return p + u':' + local;
        }
        return m_prefixes.value(ns) + u':' + local;
    }

    // XML 1.0 carries neither most control characters, nor U+FFFE and U+FFFF, nor half of a surrogate pair; such
    // a value would leave a request the service cannot read, or silently lose characters, so it is refused.
    static void checkText(const QString& text, const QString& name)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            bool ok;
            // A high surrogate is valid only with a low one right after it, and the pair is then
            // stepped over as one character. A lone low surrogate falls in the gap between 0xD7FF
            // and 0xE000 below and is refused.
            if (QChar::isHighSurrogate(c)) {
                ok = i + 1 < text.size() && text[i + 1].isLowSurrogate();
                ++i;
            } else {
                ok = (c >= 0x20 && c <= 0xd7ff) || c == 0x9 || c == 0xa || c == 0xd || (c >= 0xe000 && c <= 0xfffd);
            }
            // The message shows the offending code unit as four upper-case hex digits.
            if (!ok)
                throw ESOAPError(
                    QStringLiteral("Member \"%1\": the value holds the character U+%2, which XML 1.0 cannot carry")
                        .arg(name, QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper()));
        }
    }

    // Readers turn a literal CR (and CR LF) into LF, so a CR goes as a character reference to arrive as sent.
    void writeText(const QString& text, const QString& name)
    {
        checkText(text, name);
        qsizetype from = 0;
        // Example: for a, CR, b the loop writes a, then the reference #13, and leaves from at 2;
        // the tail b is written after the loop. from stays 0 only when there is no CR at all, and
        // the text then goes out in one call. A text ending in CR leaves from equal to its size,
        // so nothing follows.
        for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
            if (cr > from)
                m_w.writeCharacters(text.mid(from, cr - from));
            m_w.writeEntityReference(QStringLiteral("#13"));
            from = cr + 1;
        }
        if (from == 0)
            m_w.writeCharacters(text);
        else if (from < text.size())
            m_w.writeCharacters(text.mid(from));
    }

    // An empty element carrying xsi:nil="true". This is how a null object, a missing nillable
    // value or an empty nillable list is sent.
    void writeNil(const QString& ns, const QString& name)
    {
        m_w.writeEmptyElement(ns, name);
        m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("nil"), QStringLiteral("true"));
    }

    // Produces the lexical form of a scalar. Doubles use XML Schema's NaN, INF and -INF, and
    // otherwise the shortest text that reads back to the same number. An enumeration's stored
    // ordinal indexes its names: with three names, ordinal 3 or -1 throws. Kinds not handled here
    // give an empty text.
    static QString scalarText(const TypeDesc* t, const Value& v)
    {
        switch (t->kind) {
        case TypeKind::String: return fromValue<QString>(v);
        case TypeKind::Int:
        case TypeKind::Long:
        case TypeKind::Short:
        case TypeKind::UnsignedByte: return QString::number(fromValue<qint64>(v));
        case TypeKind::Double: {
            const double d = fromValue<double>(v);
            if (std::isnan(d))
                return QStringLiteral("NaN");
            if (std::isinf(d))
                return d < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
            return QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        case TypeKind::Boolean: return fromValue<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
        case TypeKind::Enum: {
            const auto* e = static_cast<const EnumDesc*>(t);
            const qint64 ord = fromValue<qint64>(v);
            if (ord < 0 || ord >= e->count)
                throw ESOAPError(
                    QStringLiteral("%1 is not a member of enumeration \"%2\"").arg(ord).arg(utf8(t->name)));
            return utf8(e->names[ord]);
        }
        default: return {};
        }
    }

    // Sends a QVariant with its own xsi:type, since the declared type says nothing about its
    // content. Small integer types go as int, while unsigned int and 64-bit values go as long,
    // because an unsigned int may exceed int's range. Floats go as double, and unlisted types fall
    // back to their text as string.
    void writeVariant(const QString& ns, const QString& name, const QVariant& q)
    {
        if (q.isNull() || !q.isValid()) {
            writeNil(ns, name);
            return;
        }
        QString type, text;
        switch (q.typeId()) {
        case QMetaType::Bool:
            type = QStringLiteral("boolean");
            text = q.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::UShort:
        case QMetaType::UChar:
            type = QStringLiteral("int");
            text = q.toString();
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            type = QStringLiteral("long");
            text = q.toString();
            break;
        case QMetaType::ULongLong:
            type = QStringLiteral("unsignedLong");
            text = q.toString();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            type = QStringLiteral("double");
            text = scalarText(&xsDouble, Value(q.toDouble()));
            break;
        case QMetaType::QDateTime:
            type = QStringLiteral("dateTime");
            text = q.toDateTime().toString(Qt::ISODateWithMs);
            break;
        case QMetaType::QDate:
            type = QStringLiteral("date");
            text = q.toDate().toString(Qt::ISODate);
            break;
        case QMetaType::QByteArray:
            type = QStringLiteral("base64Binary");
            text = QString::fromLatin1(q.toByteArray().toBase64());
            break;
        // A list becomes a SOAP-encoded array of anyType; for example, three entries give
        // arrayType anyType[3]. Each entry is written recursively as an item element with its own
        // type.
        case QMetaType::QVariantList: {
            m_w.writeStartElement(ns, name);
            m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("type"),
                               qname(QString::fromUtf16(nsSoapEncoding), QStringLiteral("Array")));
            const QVariantList list = q.toList();
            m_w.writeAttribute(QString::fromUtf16(nsSoapEncoding), QStringLiteral("arrayType"),
                               qname(QString::fromUtf16(nsXsd), QStringLiteral("anyType[%1]").arg(list.size())));
            for (const QVariant& item : list)
                writeVariant({}, QStringLiteral("item"), item);
            m_w.writeEndElement();
            return;
        }
        default:
            type = QStringLiteral("string");
            text = q.toString();
            break;
        }
        m_w.writeStartElement(ns, name);
        m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("type"), qname(QString::fromUtf16(nsXsd), type));
        writeText(text, name);
        m_w.writeEndElement();
    }

    // One member, parameter or list item. `itemName` is the registered item element name of a list.
    void writeValue(const QString& ns, const QString& name, const TypeDesc* t, const Value& v, int flags,
                    const QString& itemName = {})
    {
        const bool nillable = flags & mfNillable;
        switch (t->kind) {
        case TypeKind::Variant: writeVariant(ns, name, fromValue<QVariant>(v)); return;
        case TypeKind::Decimal:
        case TypeKind::DateTime:
        // Decimal and dateTime values are held as objects, like classes; for each of them a null
        // pointer means no value.
        case TypeKind::Class: {
            const TRemotable* o = fromValue<TRemotable*>(v);
            if (!o) {
                if (nillable) {
                    writeNil(ns, name);
                    return;
                }
                // A required decimal or dateTime that holds no object is still written, with the value's default.
                if (t->kind == TypeKind::Class || (flags & mfOptional))
                    return;
                // The default objects are built once and only read, serving as the source of a
                // fresh value's text.
                static const TXSDecimal noDecimal;
                static const TXSDateTime noDateTime;
                o = t->kind == TypeKind::Decimal ? static_cast<const TRemotable*>(&noDecimal) : &noDateTime;
            }
            if (t->kind == TypeKind::Decimal || t->kind == TypeKind::DateTime) {
                m_w.writeStartElement(ns, name);
                if (m_rpc)
                    writeXsiType(t);
                m_w.writeCharacters(t->kind == TypeKind::Decimal ? static_cast<const TXSDecimal*>(o)->NativeToXS()
                                                                 : static_cast<const TXSDateTime*>(o)->NativeToXS());
                m_w.writeEndElement();
                return;
            }
            m_w.writeStartElement(ns, name);
            // A subclass instance needs xsi:type even in document style, so that the service
            // builds the right class instead of the declared one.
            if (m_rpc || &o->remotableClass() != t)
                writeXsiType(&o->remotableClass());
            writeMembers(*o);
            m_w.writeEndElement();
            return;
        }
        // An empty or whitespace-only XML member becomes an empty element. Otherwise the content
        // stands in for the element entirely: copyXml writes its top-level elements in place and
        // uses name only in error messages.
        case TypeKind::Xml: {
            const QString xml = fromValue<QString>(v);
            if (xml.trimmed().isEmpty())
                m_w.writeEmptyElement(ns, name);
            else
                copyXml(xml, name);
            return;
        }
        case TypeKind::Bytes: {
            // Only a nillable stream holding no value at all goes as nil; an empty QByteArray is
            // sent as an empty element.
            if (nillable && std::holds_alternative<std::monostate>(v)) {
                writeNil(ns, name);
                return;
            }
            const QByteArray bytes = fromValue<QByteArray>(v);
            // The limit applies to the raw bytes, before base64 enlarges them by a third.
            if (bytes.size() > m_maxStream)
                throw ESOAPError(
                    QStringLiteral("\"%1\": the byte stream holds %2 bytes, more than the limit of %3 bytes")
                        .arg(name)
                        .arg(bytes.size())
                        .arg(m_maxStream),
                    zcore::ErrorKind::Limit);
            m_w.writeStartElement(ns, name);
            if (m_rpc)
                writeXsiType(t);
            // In slices of whole base64 quanta, so that no second copy of a large stream is made as text.
            constexpr qsizetype slice = 48 * 1024;
            // 48 KiB is a multiple of three, so every slice but the last encodes without padding,
            // and the pieces join into the same text as one encoding. For example, 100000 bytes go
            // as slices of 49152, 49152 and 1696 bytes.
            for (qsizetype at = 0; at < bytes.size(); at += slice)
                m_w.writeCharacters(
                    QString::fromLatin1(bytes.sliced(at, std::min(slice, bytes.size() - at)).toBase64()));
            m_w.writeEndElement();
            return;
        }
        case TypeKind::List: {
            const auto* list = static_cast<const ListDesc*>(t);
            // Only an object array or a QVariantList holds items; any other stored alternative
            // counts as an empty list.
            const int count = std::visit(
                [](const auto& x) -> int {
                    using X = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<X, TRemotableArray> || std::is_same_v<X, QVariantList>)
                        return int(x.size());
                    return 0;
                },
                v);
            // An unbounded member has no wrapper element: each item is an element carrying the
            // member's own name and namespace.
            if (flags & mfUnbounded) {
                for (int i = 0; i < count; ++i)
                    writeItem(ns, name, list->item, v, i);
                return;
            }
            if (count == 0 && nillable) {
                writeNil(ns, name);
                return;
            }
            m_w.writeStartElement(ns, name);
            // In RPC encoding, items are unqualified and named item. In document style they take
            // the list's registered namespace and its item name, or failing that the item type's
            // XML name (for a class or enumeration) or its descriptor name.
            QString itemNs = m_rpc ? QString() : info(list).ns;
            QString item = m_rpc ? QStringLiteral("item") : itemName;
            if (item.isEmpty())
                item = list->item->kind == TypeKind::Class || list->item->kind == TypeKind::Enum
                    ? info(list->item).xmlName()
                    : utf8(list->item->name);
            if (m_rpc) {
                writeXsiType(list);
                // arrayType is a prefixed name: the item type's XML name followed by the count in
                // brackets, for example name[3] for three items.
                m_w.writeAttribute(
                    QString::fromUtf16(nsSoapEncoding), QStringLiteral("arrayType"),
                    qname(info(list->item).ns, info(list->item).xmlName() + QStringLiteral("[%1]").arg(count)));
            }
            for (int i = 0; i < count; ++i)
                writeItem(itemNs, item, list->item, v, i);
            m_w.writeEndElement();
            return;
        }
        default: {
            // A nillable int, boolean, double or enumeration that holds no value.
            if (nillable && std::holds_alternative<std::monostate>(v)) {
                writeNil(ns, name);
                return;
            }
            const QString text = scalarText(t, v);
            // In document style an empty text becomes an empty element. In RPC the element still
            // carries xsi:type, so the service knows the type.
            if (text.isEmpty() && !m_rpc) {
                m_w.writeEmptyElement(ns, name);
                return;
            }
            m_w.writeStartElement(ns, name);
            if (m_rpc)
                writeXsiType(t);
            writeText(text, name);
            m_w.writeEndElement();
        }
        }
    }

    // An XML document member: its elements go into the message as they are (they name themselves), after a
    // check that the text is well-formed XML without a document type or entity references.
    void copyXml(QString xml, const QString& name)
    {
        // A leading XML declaration is dropped, because it may not appear inside the wrapper.
        if (xml.trimmed().startsWith(u"<?xml"))
            xml.remove(0, xml.indexOf(u"?>") + 2);
        // The wrapper lets a value hold several top-level elements or plain text. Depth 1 means
        // directly inside the wrapper, whose own tags are never copied.
        QXmlStreamReader r(QStringLiteral("<w>") + xml + QStringLiteral("</w>"));
        int depth = 0;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::StartElement:
                if (depth++ > 0)
                    copyToken(m_w, r);
                break;
            case QXmlStreamReader::EndElement:
                if (--depth > 0)
                    copyToken(m_w, r);
                break;
            case QXmlStreamReader::Characters:
                // Whitespace between top-level elements is dropped, while text anywhere deeper,
                // and non-blank text at the top, is kept.
                if (depth > 1 || !r.isWhitespace())
                    copyToken(m_w, r);
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction: copyToken(m_w, r); break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                // raiseError ends reading, so the loop stops and the error is thrown below with
                // the member's name.
                r.raiseError(QStringLiteral("document types and entity references are refused"));
                break;
            default: break;
            }
        }
        if (r.hasError())
            throw ESOAPError(
                QStringLiteral("Member \"%1\": the value is not well-formed XML: %2").arg(name, r.errorString()));
    }

    // Writes item i of either list form. Items are always nillable, so a null object in an array
    // goes as an xsi:nil element instead of vanishing and shifting the items after it.
    void writeItem(const QString& ns, const QString& name, const TypeDesc* item, const Value& list, int i)
    {
        if (const auto* a = std::get_if<TRemotableArray>(&list))
            writeValue(ns, name, item, Value(a->at(i)), mfNillable);
        else if (const auto* q = std::get_if<QVariantList>(&list))
            writeValue(ns, name, item,
                       item->kind == TypeKind::Variant ? Value(q->at(i)) : variantToValue(item, q->at(i)), mfNillable);
    }

    // Turns a QVariantList item of a typed list into the alternative that scalarText reads for its
    // kind; integers, enumerations and any other kind go as qint64.
    static Value variantToValue(const TypeDesc* t, const QVariant& q)
    {
        switch (t->kind) {
        case TypeKind::String: return q.toString();
        case TypeKind::Double: return q.toDouble();
        case TypeKind::Boolean: return q.toBool();
        default: return q.toLongLong();
        }
    }

    // What writing a class's members needs from the registries, looked up once per class and call.
    struct ClassPlan {
        struct Member {
            int index;
            const MemberDesc* desc;
            QString ns, name, item;
        };
        QList<Member> members;  // store order: declaration order, inherited members first
    };

    // Builds the member order for a class once per Writer, base members before derived ones. Each
    // entry holds its store index (the class's first index plus its position), its element name
    // from the registry, its namespace and its list item name.
    const ClassPlan& plan(const ClassDesc& cls)
    {
        auto it = m_plans.find(&cls);
        if (it != m_plans.end())
            return *it;
        QList<const ClassDesc*> chain;
        for (const ClassDesc* c = &cls; c; c = c->base)
            chain.prepend(c);
        ClassPlan p;
        for (const ClassDesc* c : chain) {
            const QString ns = m_rpc ? QString() : info(c).ns;
            for (int i = 0; i < c->count; ++i) {
                const MemberDesc& m = c->members[i];
                QString item;
                // Only wrapped lists need an item name, because an unbounded one repeats the
                // member element itself.
                if (m.type->kind == TypeKind::List && !(m.flags & mfUnbounded))
                    item = m_reg.arrayItemName(*c, m.name);
                // A reference stands for a global element declaration: it takes that element's namespace.
                const QString memberNs = (m.flags & mfUnqualified) || m_rpc ? QString()
                    : (m.flags & mfReference)                               ? info(m.type).ns
                                                                            : ns;
                p.members.append({c->first + i, &m, memberNs, m_reg.memberElementName(*c, m.name), item});
            }
        }
        return *m_plans.insert(&cls, p);
    }

    // Members for which memberStored is false are not written at all.
    void writeMembers(const TRemotable& o)
    {
        for (const ClassPlan::Member& m : plan(o.remotableClass()).members)
            if (o.memberStored(m.index))
                writeValue(m.ns, m.name, m.desc->type, o.memberValue(m.index), m.desc->flags, m.item);
    }

private:
    QXmlStreamWriter& m_w;
    bool m_rpc;
    qint64 m_maxStream;
    TRemotableTypeRegistry& m_reg;
    // Maps a namespace URI to the prefix declared by prefixFor, valid for the rest of the
    // document.
    QHash<QString, QString> m_prefixes;
    QHash<const TypeDesc*, TypeInfo> m_info;
    QHash<const ClassDesc*, ClassPlan> m_plans;
    // Counter for the per-element NSL prefixes that qname creates.
    int m_local = 0;
};

}  // namespace

TSOAPSerializer::TSOAPSerializer(InterfaceInfo info)
    : m_info(std::move(info))
{}

// Gives the element name the result comes back in: the method's registered return name, else the
// descriptor's, else return. readResponse matches the answer's children against this name.
QString TSOAPSerializer::returnElementName(int method) const
{
    const MethodDesc& m = m_info.desc->methods[method];
    const QString op = utf8(m.name);
    if (auto it = m_info.methods.constFind(op); it != m_info.methods.cend() && !it->returnName.isEmpty())
        return it->returnName;
    if (m.returnName)
        return utf8(m.returnName);
    return QStringLiteral("return");
}

// Writes the whole envelope for one call. The namespaces the parameter types reach are declared on
// the operation element, before any parameter is written, so that every parameter reuses them.
QByteArray TSOAPSerializer::writeRequest(int method, const QList<Value>& args) const
{
    const MethodDesc& m = m_info.desc->methods[method];
    // RPC encoding applies whenever the interface is not registered as document style. It adds the
    // SOAP-ENC namespace, encodingStyle and xsi:type attributes.
    const bool rpc = !m_info.isDocument();
    const QString op = utf8(m.name);
    QByteArray out;
    QXmlStreamWriter w(&out);
    Writer wr(w, rpc, m_limits.maxStreamBytes);
    w.writeStartDocument();
    w.writeNamespace(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("SOAP-ENV"));
    w.writeNamespace(QString::fromUtf16(nsXsd), QStringLiteral("xsd"));
    w.writeNamespace(QString::fromUtf16(nsXsi), QStringLiteral("xsi"));
    if (rpc)
        w.writeNamespace(QString::fromUtf16(nsSoapEncoding), QStringLiteral("SOAP-ENC"));
    w.writeStartElement(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("Envelope"));
    w.writeStartElement(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("Body"));
    if (rpc)
        w.writeAttribute(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("encodingStyle"),
                         QString::fromUtf16(nsSoapEncoding));
    wr.prefixFor(m_info.ns);  // declared ahead so the operation element takes the same prefix
    w.writeStartElement(m_info.ns,
                        m_info.methods.value(op).externalName.isEmpty() ? op : m_info.methods.value(op).externalName);
    QList<const TypeDesc*> types;
    for (int i = 0; i < m.count; ++i)
        types.append(m.params[i].type);
    wr.declareNamespaces(types);
    for (int i = 0; i < m.count; ++i) {
        const ParamDesc& p = m.params[i];
        // Out parameters only come back, so their slots in args are ignored here.
        if (p.mode == pmOut)
            continue;
        // The parameter's registration may rename it, change its flags or give a list's item name.
        // Without a registration it takes its descriptor name, no flags, and the interface
        // namespace in document style.
        const ParamInfo* pi = m_info.paramInfo(op, utf8(p.name));
        const int flags = pi ? pi->flags : 0;
        const QString name = pi && !pi->externalName.isEmpty() ? pi->externalName : utf8(p.name);
        const QString ns = rpc || (flags & mfUnqualified) ? QString() : m_info.ns;
        // When args is shorter than the parameter count, the remaining parameters are sent as
        // empty Values. In RPC every parameter is nillable, so an empty object goes as xsi:nil.
        wr.writeValue(ns, name, p.type, i < args.size() ? args.at(i) : Value(), flags | (rpc ? mfNillable : 0),
                      pi ? pi->itemName : QString());
    }
    // Closes the operation, Body and Envelope, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return requestCharset() == "ISO-8859-1" ? toLatin1Document(out) : out;
}

// Encodes the in parameters as name=value pairs joined by &, each part percent-encoded as UTF-8.
// For example, an int 5 named a and a string x y named s give a=5&s=x%20y. Structured types cannot
// be flattened and throw; a scalar with no value gives an empty value, as in a=.
QByteArray TSOAPSerializer::writeForm(int method, const QList<Value>& args) const
{
    const MethodDesc& m = m_info.desc->methods[method];
    QByteArray form;
    for (int i = 0; i < m.count; ++i) {
        const ParamDesc& p = m.params[i];
        if (p.mode == pmOut)
            continue;
        const Value v = i < args.size() ? args.at(i) : Value();
        QString text;
        switch (p.type->kind) {
        case TypeKind::Decimal:
        case TypeKind::DateTime: {
            const TRemotable* o = fromValue<TRemotable*>(v);
            if (o)
                text = p.type->kind == TypeKind::Decimal ? static_cast<const TXSDecimal*>(o)->NativeToXS()
                                                         : static_cast<const TXSDateTime*>(o)->NativeToXS();
            break;
        }
        case TypeKind::Bytes: text = QString::fromLatin1(fromValue<QByteArray>(v).toBase64()); break;
        case TypeKind::Class:
        case TypeKind::List:
        case TypeKind::Variant:
            throw ESOAPError(QStringLiteral("Parameter \"%1\": a %2 cannot travel in an HTML form")
                                 .arg(utf8(p.name), utf8(p.type->name)));
        default:
            if (!std::holds_alternative<std::monostate>(v))
                text = Writer::scalarText(p.type, v);
        }
        // Form values are held to the same character rule as SOAP text.
        Writer::checkText(text, utf8(p.name));
        form += (form.isEmpty() ? "" : "&") + QByteArray(p.name).toPercentEncoding() + '=' +
            text.toUtf8().toPercentEncoding();
    }
    return form;
}

// Only ISO-8859-1, in any letter case, is honored; every other registered encoding sends UTF-8.
QByteArray TSOAPSerializer::requestCharset() const
{
    return m_info.encoding.compare(QStringLiteral("ISO-8859-1"), Qt::CaseInsensitive) == 0 ? "ISO-8859-1" : "utf-8";
}

// The writer only produces UTF-8; a service registered with ISO-8859-1 gets the same document in that encoding,
// with characters beyond it as character references (names and markup are ASCII).
QByteArray toLatin1Document(const QByteArray& utf8Document)
{
    const QString text = QString::fromUtf8(utf8Document);
    QByteArray out;
    out.reserve(text.size());
    // Works on code points: a surrogate pair is combined and its second half skipped. Example:
    // U+00E9 becomes the single byte 0xE9, U+20AC becomes &#8364; and U+1F600 becomes &#128512;.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text[i], text[i + 1])
            : text[i].unicode();
        if (c > 0xffff)
            ++i;
        if (c <= 0xff)
            out += char(c);
        else
            out += "&#" + QByteArray::number(uint(c)) + ';';
    }
    // The declaration written by QXmlStreamWriter is relabelled to match the bytes.
    return out.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
}

// Writes one object as a standalone document-style document. The root element in ns holds the
// object's members, and every namespace its types reach is declared on that root.
// deserializeObject reads a root element of this shape back.
QByteArray serializeObject(const TRemotable& obj, const QString& ns, const QString& name, ReadLimits limits)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Writer wr(w, false, limits.maxStreamBytes);
    w.writeStartDocument();
    w.writeNamespace(QString::fromUtf16(nsXsi), QStringLiteral("xsi"));
    wr.prefixFor(ns);
    w.writeStartElement(ns, name);
    wr.declareNamespaces({&obj.remotableClass()});
    wr.writeMembers(obj);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---- reading ------------------------------------------------------------------------------------------------

namespace {

// What reading one answer may still spend, in bytes as the heap counts them (roughly): the tree and everything
// built from it draw on the same account, so neither a flat mass of elements nor a small answer that expands
// through references can take more.
class Budget {
public:
    explicit Budget(qint64 bytes)
        : m_left(bytes)
        , m_total(bytes)
    {}
    // Every allocation is charged before it is made, so the limit trips before the memory is
    // taken. The message reports the total in whole MiB, rounded down by integer division.
    void charge(qint64 bytes)
    {
        m_left -= bytes;
        if (m_left < 0)
            throw ESOAPParseError(
                QStringLiteral("Reading the answer would take more than %1 MiB of memory, which is refused")
                    .arg(m_total / (1024 * 1024)),
                zcore::ErrorKind::Limit);
    }

private:
    qint64 m_left, m_total;
};

// The answer as a compact tree: RPC answers may point at their values with href, so a pure stream will not do.
// Names and namespaces are kept once in a table and referred to by index.
struct XNode {
    // The element's character data, with all its text chunks joined, or the kept XML when xml is
    // set.
    QString text;
    // Indexes into the Tree's string table, where 0 is the empty namespace.
    int ns = 0, name = 0;
    // Indexes into nodes, -1 meaning none. Children form a singly linked list in document order.
    int firstChild = -1, nextSibling = -1;
    int extra = -1;  // index of the rarely present attributes
    bool nil = false;
    bool hasChildren = false;
    bool xml = false;  // text holds the element as XML (an XML document member), its content not in the tree
};

// Holds the attributes most elements lack: the xsi:type resolved to namespace and local name, and
// an RPC href.
struct XExtra {
    QString typeNs, typeName, href;
};

// Rough heap cost of one entry of a hash or a chunked container, beyond the payload.
constexpr qint64 entryOverhead = 32;

// Nodes are appended in document order, so index 0 is always the root element. ids maps the values
// of RPC id attributes to node indexes.
class Tree {
public:
    std::deque<XNode> nodes;  // chunked: growing never copies the whole tree
    std::vector<XExtra> extras;
    QHash<QString, int> ids;

    const XExtra& extraOf(const XNode& n) const
    {
        static const XExtra none;
        // A node without extras shares one static empty record, so callers can read typeName or
        // href without checking first.
        return n.extra < 0 ? none : extras[size_t(n.extra)];
    }
    const QString& name(const XNode& n) const { return m_strings[size_t(n.name)]; }
    const QString& ns(const XNode& n) const { return m_strings[size_t(n.ns)]; }

    // `references`: whether href and id attributes mean anything (RPC encoding) or are plain attributes.
    void parse(const QByteArray& xml, const ReadLimits& limits, bool references, Budget& budget)
    {
        if (xml.size() > limits.maxBytes)
            throw ESOAPParseError(QStringLiteral("The answer is larger than %1 bytes").arg(limits.maxBytes),
                                  zcore::ErrorKind::Limit);
        // Fed in slices, so that the XML reader decodes a slice at a time instead of a copy of the whole answer.
        constexpr qsizetype slice = 16 * 1024;
        QXmlStreamReader r;
        qsizetype fed = 0;
        // Each call hands the reader the next 16 KiB. fed may run past the end, which simply stops
        // further feeding.
        const auto feed = [&] {
            r.addData(xml.mid(fed, slice));
            fed += slice;
        };
        feed();
        std::vector<int> stack, last;
        std::vector<qsizetype> declared;  // per open element: how many prefixes it bound
        std::vector<QString> boundPrefixes;
        // An element of the XML Schema namespace (a DataSet's inline schema) and the elements after it in the same
        // parent (its data) are kept as XML text, each with the namespaces in scope declared on it, for the XML
        // document member that holds them. `siblingsXml`: per open element, whether its next children are kept so.
        std::vector<char> siblingsXml;
        std::unique_ptr<QXmlStreamWriter> capture;
        QString captured;
        int captureDepth = 0;
        qsizetype capturedCharged = 0;
        const auto chargeCaptured = [&] {
            budget.charge(2 * (captured.size() - capturedCharged));
            capturedCharged = captured.size();
        };
        m_strings.push_back(QString());  // index 0: no namespace
        m_stringIndex.insert(QString(), 0);
        for (;;) {
            const QXmlStreamReader::TokenType token = r.readNext();
            // PrematureEndOfDocument only means the data fed so far has run out; if more remains,
            // the next slice is added and reading resumes. Once everything is fed, it marks a real
            // truncation and ends the loop as an error.
            if (token == QXmlStreamReader::Invalid && r.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                fed < xml.size()) {
                feed();
                continue;
            }
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
                break;
            switch (token) {
            case QXmlStreamReader::DTD:
                throw ESOAPParseError(
                    QStringLiteral("The answer carries a document type declaration, which is refused"));
            case QXmlStreamReader::EntityReference:
                throw ESOAPParseError(QStringLiteral("The answer refers to an entity, which is refused"));
            case QXmlStreamReader::StartElement: {
                if (int(stack.size()) >= limits.maxDepth)
                    throw ESOAPParseError(
                        QStringLiteral("The answer nests elements deeper than %1 levels").arg(limits.maxDepth),
                        zcore::ErrorKind::Limit);
                const QXmlStreamNamespaceDeclarations decls = r.namespaceDeclarations();
                for (const QXmlStreamNamespaceDeclaration& d : decls) {
                    const QString prefix = d.prefix().toString();
                    budget.charge(2 * (d.prefix().size() + d.namespaceUri().size()) + 2 * entryOverhead);
                    // m_bound keeps a stack per prefix, so an inner redeclaration hides the outer
                    // one and is popped at the element's end. boundPrefixes records the order, so
                    // the pops undo exactly what this element pushed.
                    m_bound[prefix].push_back(d.namespaceUri().toString());
                    boundPrefixes.push_back(prefix);
                }
                declared.push_back(decls.size());
                // boundPrefixes holds every declaration on the open element path, so this limits
                // the declarations in scope at one time, not those across the whole answer.
                if (qsizetype(boundPrefixes.size()) > limits.maxNamespaces)
                    throw ESOAPParseError(
                        QStringLiteral("The answer declares more than %1 namespaces in one scope, which is refused")
                            .arg(limits.maxNamespaces),
                        zcore::ErrorKind::Limit);
                // Inside a kept element nothing enters the tree. Placeholders of -1 keep stack,
                // last and siblingsXml aligned with the depth, so the end-element code pops them
                // the same way.
                if (captureDepth > 0) {
                    copyToken(*capture, r);
                    chargeCaptured();
                    ++captureDepth;
                    stack.push_back(-1);
                    last.push_back(-1);
                    siblingsXml.push_back(0);
                    break;
                }
                budget.charge(qint64(sizeof(XNode)));
                const int index = int(nodes.size());
                nodes.emplace_back();
                XNode& n = nodes.back();
                n.ns = intern(r.namespaceUri(), budget);
                n.name = intern(r.name(), budget);
                // Capturing starts at an element below the root that is in the XML Schema
                // namespace or follows such an element in the same parent. The node itself stays
                // in the tree with its name, so the reader can match it, and its attributes are
                // still read below.
                if (!stack.empty() && (siblingsXml.back() || r.namespaceUri() == QStringView(nsXsd))) {
                    n.xml = true;
                    captured.clear();
                    capturedCharged = 0;
                    capture = std::make_unique<QXmlStreamWriter>(&captured);
                    // Every prefix in scope (its own among them), for names in attribute values (xs:string).
                    QList<std::pair<QString, QString>> inScope;
                    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it)
                        inScope.append({it.key(), it->back()});
                    copyToken(*capture, r, inScope, false);
                    chargeCaptured();
                    captureDepth = 1;
                }
                const auto extra = [&]() -> XExtra& {
                    if (n.extra < 0) {
                        budget.charge(qint64(sizeof(XExtra)));
                        n.extra = int(extras.size());
                        extras.emplace_back();
                    }
                    return extras.back();
                };
                // xsi:nil accepts true or 1. xsi:type is resolved now, while the prefixes in scope
                // are those of this element. href and id are plain attributes unless the answer
                // uses references.
                for (const QXmlStreamAttribute& a : r.attributes()) {
                    if (a.namespaceUri() == QStringView(nsXsi)) {
                        if (a.name() == u"nil") {
                            n.nil = a.value() == u"true" || a.value() == u"1";
                        } else if (a.name() == u"type") {
                            XExtra& x = extra();
                            resolveQName(a.value(), x.typeNs, x.typeName);
                            budget.charge(2 * a.value().size());
                        }
                    } else if (references && a.namespaceUri().isEmpty() && a.name() == u"href") {
                        extra().href = a.value().toString();
                        budget.charge(2 * a.value().size());
                    } else if (references && a.namespaceUri().isEmpty() && a.name() == u"id") {
                        budget.charge(2 * a.value().size() + entryOverhead);
                        // A repeated id replaces the earlier entry, so references reach the later
                        // element.
                        ids.insert(a.value().toString(), index);
                    }
                }
                // Links the node as the last child of the open parent. last holds each open
                // element's most recent child, so appending takes constant time.
                if (!stack.empty()) {
                    XNode& parent = nodes[size_t(stack.back())];
                    if (last.back() < 0)
                        parent.firstChild = index;
                    else
                        nodes[size_t(last.back())].nextSibling = index;
                    parent.hasChildren = true;
                    last.back() = index;
                }
                stack.push_back(index);
                last.push_back(-1);
                siblingsXml.push_back(0);
                break;
            }
            case QXmlStreamReader::EndElement:
                if (captureDepth > 0) {
                    copyToken(*capture, r);
                    chargeCaptured();
                    // When the kept element closes, its text moves into its node, and the parent's
                    // flag is set so that every later sibling is kept as XML too.
                    if (--captureDepth == 0) {
                        capture.reset();
                        nodes[size_t(stack.back())].text = std::move(captured);
                        captured = QString();
                        siblingsXml[siblingsXml.size() - 2] = 1;
                    }
                }
                stack.pop_back();
                last.pop_back();
                siblingsXml.pop_back();
                // Undoes the declarations this element made, and removes a prefix's entry once no
                // outer declaration remains.
                for (qsizetype i = declared.back(); i > 0; --i) {
                    auto it = m_bound.find(boundPrefixes.back());
                    it->pop_back();
                    if (it->empty())
                        m_bound.erase(it);
                    boundPrefixes.pop_back();
                }
                declared.pop_back();
                break;
            case QXmlStreamReader::Characters:
                if (captureDepth > 0) {
                    copyToken(*capture, r);
                    chargeCaptured();
                } else if (!stack.empty()) {
                    QString& text = nodes[size_t(stack.back())].text;
                    // Text is appended in chunks as the reader delivers it, including whitespace
                    // between child elements; only the first chunk pays for the string's overhead.
                    budget.charge(2 * r.text().size() + (text.isEmpty() ? entryOverhead : 0));
                    text += r.text();
                }
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                if (captureDepth > 0)
                    copyToken(*capture, r);
                break;
            default: break;
            }
        }
        if (r.hasError())
            throw ESOAPParseError(QStringLiteral("Malformed XML in the answer at line %1, column %2: %3")
                                      .arg(r.lineNumber())
                                      .arg(r.columnNumber())
                                      .arg(r.errorString()));
        // The readers take nodes.front() as the root, so an empty tree is refused here.
        if (nodes.empty())
            throw ESOAPParseError(QStringLiteral("The answer holds no XML element"));
    }

    // The innermost declaration of the prefix, found in constant time however many are in scope.
    void resolveQName(QStringView qname, QString& ns, QString& local) const
    {
        // Example: xsd:int gives prefix xsd and local name int. A name without a colon takes the
        // default namespace if one is bound. An unbound prefix leaves ns as it was, so a fresh
        // typeNs stays empty.
        const qsizetype colon = qname.indexOf(u':');
        const QStringView prefix = colon < 0 ? QStringView() : qname.left(colon);
        local = qname.mid(colon + 1).toString();
        const auto it = m_bound.constFind(prefix.toString());
        if (it != m_bound.cend())
            ns = it->back();
    }

    // The element that holds the value: `n` itself, or what its reference points to.
    const XNode& target(const XNode& n) const
    {
        const QString& href = extraOf(n).href;
        if (href.isEmpty())
            return n;
        // Only local references of the form #id resolve; #r1, for example, looks up r1. Anything
        // else, or an id not present, throws. A target that is itself a reference is refused, so
        // one lookup always reaches the value.
        const auto it = href.startsWith(u'#') ? ids.constFind(href.mid(1)) : ids.cend();
        if (it == ids.cend())
            throw ESOAPParseError(QStringLiteral("Unresolved reference \"%1\" in the answer").arg(href.left(64)));
        const XNode& t = nodes[size_t(*it)];
        if (!extraOf(t).href.isEmpty())
            throw ESOAPParseError(
                QStringLiteral("The reference \"%1\" points at another reference").arg(href.left(64)));
        return t;
    }

    // Calls f on each direct child in document order.
    template <class F>
    void forChildren(const XNode& n, F f) const
    {
        for (int c = n.firstChild; c >= 0; c = nodes[size_t(c)].nextSibling)
            f(nodes[size_t(c)]);
    }

private:
    int intern(QStringView s, Budget& budget)
    {
        // An answer mostly repeats a few dozen names: a short scan finds them without building a key.
        for (size_t i = 0, n = std::min<size_t>(m_strings.size(), 64); i < n; ++i)
            if (m_strings[i] == s)
                return int(i);
        const QString key = s.toString();
        auto it = m_stringIndex.constFind(key);
        if (it != m_stringIndex.cend())
            return *it;
        // Charged four bytes per character, for the table entry and its hash key, plus the
        // overhead of two entries.
        budget.charge(4 * s.size() + 2 * entryOverhead);
        const int index = int(m_strings.size());
        m_strings.push_back(key);
        m_stringIndex.insert(key, index);
        return index;
    }

    // A deque, so references to stored names stay valid as the table grows.
    std::deque<QString> m_strings;
    QHash<QString, int> m_stringIndex;
    QHash<QString, std::vector<QString>> m_bound;  // prefix -> namespaces in scope, innermost last
};

// Decodes typed values from a parsed Tree, following references through at(). One Reader serves
// one answer: m_visitsLeft, m_used and m_costs track the whole answer, and charges go to the same
// Budget the Tree drew on.
class Reader {
public:
    Reader(const Tree& t, const ReadLimits& limits, Budget& budget)
        : m_t(t)
        , m_limits(limits)
        , m_reg(RemClassRegistry())
        , m_budget(budget)
        , m_visitsLeft(8 * qint64(t.nodes.size()) + 1024)
    {}

    // Throws a parse error naming the element. Its name is cut to 64 characters, as is any answer
    // text quoted in messages.
    [[noreturn]] void bad(const XNode& n, const QString& what,
                          zcore::ErrorKind kind = zcore::ErrorKind::Malformed) const
    {
        throw ESOAPParseError(QStringLiteral("Element \"%1\": %2").arg(m_t.name(n).left(64), what), kind);
    }

    // Decodes the value that child `c` holds or refers to. A part that refers to itself, directly or through
    // others, would never end; a part used many times is charged at each use.
    template <class F>
    auto at(const XNode& c, F decode)
    {
        if (--m_visitsLeft < 0)
            throw ESOAPParseError(
                QStringLiteral("The answer's references repeat its parts more than eight times over, which is refused"),
                zcore::ErrorKind::Limit);
        const XNode& t = m_t.target(c);
        if (&t == &c)
            return decode(t);
        // The tree shares a part's text among its uses, but whoever consumes the answer (a copy, a JSON text)
        // pays for every use: each use after the first is charged the part's size.
        if (m_used.contains(&t))
            m_budget.charge(partCost(t));
        else
            m_used.insert(&t);
        // m_open holds the referenced parts now being decoded. Meeting one of them again means a
        // part reaches back to itself.
        if (std::find(m_open.begin(), m_open.end(), &t) != m_open.end())
            bad(c, QStringLiteral("the reference \"%1\" forms a cycle").arg(m_t.extraOf(c).href.left(64)));
        m_open.push_back(&t);
        // Pops the part on every exit, a throwing decode included, so m_open always matches the
        // parts being decoded.
        struct Pop {
            std::vector<const XNode*>& v;
            ~Pop() { v.pop_back(); }
        } pop{m_open};
        return decode(t);
    }

    // What a part's elements and texts take, references inside it not followed (they are charged at their use).
    qint64 partCost(const XNode& part)
    {
        if (const auto it = m_costs.constFind(&part); it != m_costs.cend())
            return *it;
        // Walks the subtree through child links only. A child carrying href counts as its own
        // small node, and its target is not added. Results are memoized per part, since a part
        // used often is priced at each use.
        qint64 cost = 0;
        std::vector<const XNode*> todo{&part};
        while (!todo.empty()) {
            const XNode* n = todo.back();
            todo.pop_back();
            cost += qint64(sizeof(XNode)) + 2 * n->text.size();
            m_t.forChildren(*n, [&](const XNode& c) { todo.push_back(&c); });
        }
        m_costs.insert(&part, cost);
        return cost;
    }

    // Surrounding whitespace is trimmed first. Example: 300 as unsignedByte, or 70000 as short, is
    // refused. Long accepts the whole qint64 range, and text that is not an integer at all is
    // refused for every kind.
    qint64 parseInteger(const XNode& n, TypeKind k) const
    {
        bool ok = false;
        const qint64 v = n.text.trimmed().toLongLong(&ok);
        qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
        if (k == TypeKind::Int) {
            lo = std::numeric_limits<qint32>::min();
            hi = std::numeric_limits<qint32>::max();
        }
        if (k == TypeKind::Short) {
            lo = std::numeric_limits<qint16>::min();
            hi = std::numeric_limits<qint16>::max();
        }
        if (k == TypeKind::UnsignedByte) {
            lo = 0;
            hi = 255;
        }
        if (!ok || v < lo || v > hi)
            bad(n,
                QStringLiteral("\"%1\" is not a valid %2")
                    .arg(n.text.left(64),
                         k == TypeKind::UnsignedByte ? QStringLiteral("unsignedByte") : QStringLiteral("integer")));
        return v;
    }

    double parseDouble(const XNode& n) const
    {
        // The XML Schema lexical form only: no "inf", "nan" or hexadecimal that a general number parser takes.
        static const QRegularExpression lexical(
            QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
        const QString s = n.text.trimmed();
        // The special values must match exactly, so inf, +INF and nan are refused. The pattern
        // accepts forms such as 1., .5, -2e3 and +7.
        if (s == u"INF")
            return std::numeric_limits<double>::infinity();
        if (s == u"-INF")
            return -std::numeric_limits<double>::infinity();
        if (s == u"NaN")
            return std::numeric_limits<double>::quiet_NaN();
        bool ok = false;
        const double d = lexical.match(s).hasMatch() ? s.toDouble(&ok) : 0.0;
        if (!ok)
            bad(n, QStringLiteral("\"%1\" is not a valid double").arg(s.left(64)));
        return d;
    }

    // The stream's size is checked before anything is decoded, and the Latin-1 copy is decoded in place, so a
    // stream costs its text in the tree plus its bytes once.
    QByteArray parseBase64(const XNode& n)
    {
        qsizetype blanks = 0, padding = 0;
        for (QChar c : n.text) {
            blanks += c.isSpace();
            padding += c == u'=';
        }
        // Each four non-blank characters make three bytes, less one per padding character,
        // counting at most two. Example: 8 characters ending in two = give 8/4*3-2 = 4 bytes.
        const qint64 size = (n.text.size() - blanks) / 4 * 3 - std::min<qsizetype>(padding, 2);
        if (size > m_limits.maxStreamBytes)
            bad(n,
                QStringLiteral("the byte stream holds %1 bytes, more than the limit of %2 bytes")
                    .arg(size)
                    .arg(m_limits.maxStreamBytes),
                zcore::ErrorKind::Limit);
        m_budget.charge(objectCost + n.text.size());
        QByteArray text = n.text.toLatin1();
        if (blanks)
            text.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        auto decoded = QByteArray::fromBase64Encoding(std::move(text), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            bad(n, QStringLiteral("the value is not base64Binary"));
        // Unpadded text decodes to up to two bytes more than the size checked above.
        if (decoded.decoded.size() > m_limits.maxStreamBytes)
            bad(n,
                QStringLiteral("the byte stream holds %1 bytes, more than the limit of %2 bytes")
                    .arg(decoded.decoded.size())
                    .arg(m_limits.maxStreamBytes),
                zcore::ErrorKind::Limit);
        return std::move(decoded.decoded);
    }

    // Accepts true, false, 1 and 0 after trimming; anything else throws.
    bool parseBool(const XNode& n) const
    {
        const QString s = n.text.trimmed();
        if (s == u"true" || s == u"1")
            return true;
        if (s == u"false" || s == u"0")
            return false;
        bad(n, QStringLiteral("\"%1\" is not a valid boolean").arg(s.left(64)));
    }

    // A value object from its lexical form; an invalid form names the element that carried it.
    template <class T>
    T* valueObject(const XNode& n) const
    {
        try {
            return new T(n.text);
        } catch (const ESOAPParseError& e) {
            bad(n, e.message());
        }
    }

    // Decodes an untyped value from its xsi:type. XML Schema scalars become the matching QVariant,
    // with all listed integer types read within qint64; a decimal or any other xsd type stays
    // text. An element of another type that has children becomes a list of its children's values,
    // each of which may be a reference. Anything else is its text, and a nil element is an invalid
    // QVariant.
    QVariant readVariant(const XNode& n, int depth)
    {
        if (n.nil)
            return QVariant();
        const QString& type = m_t.extraOf(n).typeName;
        if (m_t.extraOf(n).typeNs == QStringView(nsXsd)) {
            if (type == u"int" || type == u"long" || type == u"short" || type == u"byte" || type == u"integer" ||
                type == u"unsignedByte" || type == u"unsignedShort" || type == u"unsignedInt")
                return QVariant(parseInteger(n, TypeKind::Long));
            if (type == u"double" || type == u"float")
                return QVariant(parseDouble(n));
            if (type == u"boolean")
                return QVariant(parseBool(n));
            if (type == u"dateTime") {
                // The object is needed only for its QDateTime; the unique_ptr frees it afterwards.
                std::unique_ptr<TXSDateTime> d(valueObject<TXSDateTime>(n));
                return QVariant(d->AsDateTime());
            }
            if (type == u"base64Binary")
                return QVariant(parseBase64(n));
            return QVariant(n.text);  // strings, decimals (kept exact as text) and anything else
        }
        if (n.hasChildren) {
            if (depth > m_limits.maxDepth)
                bad(n, QStringLiteral("nested too deeply"), zcore::ErrorKind::Limit);
            QVariantList list;
            m_t.forChildren(n, [&](const XNode& c) {
                m_budget.charge(qint64(sizeof(QVariant)));
                list.append(at(c, [&](const XNode& x) { return readVariant(x, depth + 1); }));
            });
            return list;
        }
        return QVariant(n.text);
    }

    // The answer's xsi:type picks the class only when it names a registered class for which
    // isSubclassOf(t, expected) holds. An unknown or unrelated type is ignored, and expected is
    // used.
    const ClassDesc* classOf(const XNode& n, const ClassDesc* expected)
    {
        if (const XExtra& x = m_t.extraOf(n); !x.typeName.isEmpty()) {
            const TypeDesc* t = m_reg.findType(x.typeNs, x.typeName);
            if (t && t->kind == TypeKind::Class && isSubclassOf(static_cast<const ClassDesc*>(t), expected))
                return static_cast<const ClassDesc*>(t);
        }
        return expected;
    }

    TRemotable* readObject(const XNode& n, const ClassDesc* expected, int depth)
    {
        if (depth > m_limits.maxDepth)
            bad(n, QStringLiteral("nested too deeply"), zcore::ErrorKind::Limit);
        // The class the caller declared (an element class too: an answer of an HTTP port is one), or the
        // subclass the answer names.
        const ClassDesc* cls = classOf(n, expected);
        // Charged for the object plus a slot per member; cls->first + cls->count is the store size
        // including inherited members.
        m_budget.charge(objectCost + qint64(sizeof(Value) + 8) * (cls->first + cls->count));
        // The unique_ptr frees the object if reading any member throws; release hands it to the
        // caller only once it is complete.
        std::unique_ptr<TRemotable> obj(cls->create());
        int hint = 0;
        int xmlIndex = -1;  // an XML document member just read: it takes the kept elements no member matches
        m_t.forChildren(n, [&](const XNode& c) {
            // Elements normally come in member order, so the search starts where the last one matched.
            const int index = obj->memberIndex(m_t.name(c), hint);
            if (index < 0) {
                // Elements kept as XML after an XML document member have no member of their own.
                // Their text is appended to that member, so a schema and the data after it end up
                // in one value.
                if (xmlIndex >= 0 && c.xml) {
                    m_budget.charge(2 * c.text.size());
                    obj->setMemberValue(xmlIndex, fromValue<QString>(obj->memberValue(xmlIndex)) + c.text);
                }
                return;  // unknown elements are ignored
            }
            hint = index;
            const MemberDesc& m = obj->memberDesc(index);
            // Any matched member that is not an XML document member ends the run of kept siblings.
            xmlIndex = m.type->kind == TypeKind::Xml ? index : -1;
            // Each occurrence of an unbounded member adds one item, with the member's element
            // serving as the item.
            if (m.type->kind == TypeKind::List && (m.flags & mfUnbounded)) {
                at(c, [&](const XNode& x) {
                    appendItem(obj.get(), index, static_cast<const ListDesc*>(m.type)->item, x, depth + 1);
                });
                return;
            }
            OwnedValue v(at(c, [&](const XNode& x) { return readValue(x, m.type, depth + 1); }));
            // A member that occurs again replaces what the reader built for it before, which is freed here.
            OwnedValue old(obj->memberValue(index));
            obj->setMemberValue(index, v.release());
        });
        return obj.release();
    }

    // Reads one item and appends it to the list stored in member index. An object item passes from
    // v into the array; a scalar is copied into the QVariantList, and v frees its own copy.
    void appendItem(TRemotable* obj, int index, const TypeDesc* item, const XNode& c, int depth)
    {
        OwnedValue v(readValue(c, item, depth));
        m_budget.charge(qint64(sizeof(QVariant)));
        // Take the list out of the store before appending, so the shared copy does not detach on every item; it
        // goes back whatever happens, so the object keeps owning its items.
        Value list = obj->memberValue(index);
        obj->setMemberValue(index, Value());
        const auto putBack = qScopeGuard([&] { obj->setMemberValue(index, std::move(list)); });
        if (auto* a = std::get_if<TRemotableArray>(&list)) {
            a->append(fromValue<TRemotable*>(v.get()));
            v.release();
        } else if (auto* q = std::get_if<QVariantList>(&list)) {
            q->append(valueToVariant(v.get()));
        }
    }

    // Scalars and variants become QVariants for a QVariantList; objects and arrays have no such
    // form and give an invalid QVariant.
    static QVariant valueToVariant(const Value& v)
    {
        return std::visit(
            [](const auto& x) -> QVariant {
                using X = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<X, QString> || std::is_same_v<X, qint64> || std::is_same_v<X, double> ||
                              std::is_same_v<X, bool> || std::is_same_v<X, QByteArray>)
                    return QVariant(x);
                else if constexpr (std::is_same_v<X, QVariant>)
                    return x;
                return QVariant();
            },
            v);
    }

    // Decodes n as type t. A nil element gives the type's empty value: no value for scalars, null
    // for objects and an empty list for lists. Strings and XML read the text as it is, which is
    // empty for nil.
    Value readValue(const XNode& n, const TypeDesc* t, int depth)
    {
        switch (t->kind) {
        case TypeKind::String:
        case TypeKind::Xml: return n.text;
        // A nil value member reads as no value (0 or false through its accessor), so it is written back as nil.
        case TypeKind::Int:
        case TypeKind::Long:
        case TypeKind::Short:
        case TypeKind::UnsignedByte: return n.nil ? Value() : parseInteger(n, t->kind);
        case TypeKind::Double: return n.nil ? Value() : parseDouble(n);
        case TypeKind::Boolean: return n.nil ? Value() : parseBool(n);
        case TypeKind::Variant: return readVariant(n, depth);
        case TypeKind::Enum: {
            if (n.nil)
                return Value();
            const auto* e = static_cast<const EnumDesc*>(t);
            const QString s = n.text.trimmed();
            // The text must equal a declared name exactly, and that name's position is the stored
            // ordinal: with names red and green, the text green reads as 1.
            for (int i = 0; i < e->count; ++i)
                if (s == utf8(e->names[i]))
                    return qint64(i);
            bad(n, QStringLiteral("\"%1\" is not a member of enumeration \"%2\"").arg(s.left(64), utf8(t->name)));
        }
        case TypeKind::Decimal:
            if (n.nil)
                return static_cast<TRemotable*>(nullptr);
            m_budget.charge(objectCost + 2 * n.text.size());
            return static_cast<TRemotable*>(valueObject<TXSDecimal>(n));
        case TypeKind::DateTime:
            if (n.nil)
                return static_cast<TRemotable*>(nullptr);
            m_budget.charge(objectCost);
            return static_cast<TRemotable*>(valueObject<TXSDateTime>(n));
        case TypeKind::Class:
            if (n.nil)
                return static_cast<TRemotable*>(nullptr);
            return readObject(n, static_cast<const ClassDesc*>(t), depth);
        case TypeKind::Bytes: return n.nil ? Value() : Value(parseBase64(n));
        case TypeKind::List: {
            const TypeDesc* item = static_cast<const ListDesc*>(t)->item;
            if (item->kind == TypeKind::Class) {
                // The objects stay in unique_ptrs until the whole list is read, so a failing item
                // frees the ones read before it. Nil items keep their place as null pointers.
                std::vector<std::unique_ptr<TRemotable>> hold;
                if (!n.nil)
                    m_t.forChildren(n, [&](const XNode& c) {
                        m_budget.charge(2 * qint64(sizeof(void*)));
                        hold.emplace_back(at(c, [&](const XNode& x) {
                            return x.nil ? nullptr : readObject(x, static_cast<const ClassDesc*>(item), depth + 1);
                        }));
                    });
                TRemotableArray a;
                a.reserve(qsizetype(hold.size()));
                for (auto& p : hold)
                    a.append(p.release());
                return a;
            }
            QVariantList q;
            if (!n.nil)
                m_t.forChildren(n, [&](const XNode& c) {
                    m_budget.charge(qint64(sizeof(QVariant)));
                    const OwnedValue v(at(c, [&](const XNode& x) { return readValue(x, item, depth + 1); }));
                    q.append(valueToVariant(v.get()));
                });
            return q;
        }
        }
        // Kinds not listed above give an empty Value.
        return {};
    }

private:
    static constexpr qint64 objectCost = 96;  // an object's own size and its allocation

    const Tree& m_t;
    ReadLimits m_limits;
    TRemotableTypeRegistry& m_reg;
    Budget& m_budget;
    qint64 m_visitsLeft;
    std::vector<const XNode*> m_open;  // referenced parts being decoded, to refuse cycles
    QSet<const XNode*> m_used;  // referenced parts used at least once
    // Memoized partCost results, one per referenced part.
    QHash<const XNode*, qint64> m_costs;
};

// Returns the first direct child with that local name; the namespace is not compared.
const XNode* child(const Tree& t, const XNode& n, QStringView name)
{
    for (int c = n.firstChild; c >= 0; c = t.nodes[size_t(c)].nextSibling)
        if (t.name(t.nodes[size_t(c)]) == name)
            return &t.nodes[size_t(c)];
    return nullptr;
}

// The envelope's Body content, or the fault it carries thrown as ERemotableException.
const XNode& bodyContent(const Tree& t)
{
    const XNode& env = t.nodes.front();
    // The first node is the document element, so it must be Envelope in the SOAP 1.1 namespace.
    if (t.name(env) != u"Envelope" || t.ns(env) != QStringView(nsSoapEnvelope))
        throw ESOAPParseError(QStringLiteral("The answer is not a SOAP 1.1 envelope"));
    const XNode* body = child(t, env, u"Body");
    if (!body || body->firstChild < 0)
        throw ESOAPParseError(QStringLiteral("The answer has an empty SOAP body"));
    // Only Body's first element counts: the operation's response wrapper, or a Fault.
    const XNode& content = t.nodes[size_t(body->firstChild)];
    if (t.name(content) == u"Fault" && t.ns(content) == QStringView(nsSoapEnvelope)) {
        const auto text = [&](QStringView name) {
            const XNode* c = child(t, content, name);
            return c ? c->text.trimmed() : QString();
        };
        QString detail;
        // The detail is its own text plus the trimmed text of each direct child, joined without
        // separators; deeper elements contribute nothing.
        if (const XNode* d = child(t, content, u"detail")) {
            detail = d->text.trimmed();
            t.forChildren(*d, [&](const XNode& c) { detail += c.text.trimmed(); });
        }
        throw ERemotableException(text(u"faultcode"), text(u"faultstring"), text(u"faultactor"), detail);
    }
    return content;
}

}  // namespace

// Reads an RPC or document answer. It parses with references only in RPC, unwraps Body, and then
// matches the wrapper's children by name to the result and to the out and in-out parameters. The
// result comes from the first element named by returnElementName; a later element of that name is
// tried as an out parameter. args is grown to the parameter count, found values replace its
// entries, and entries with no element keep what they held.
Value TSOAPSerializer::readResponse(int method, const QByteArray& xml, QList<Value>& args) const
{
    Budget budget(m_limits.maxMemory);
    Tree t;
    t.parse(xml, m_limits, !m_info.isDocument(), budget);
    const XNode& wrapper = bodyContent(t);
    const MethodDesc& m = m_info.desc->methods[method];
    Reader r(t, m_limits, budget);
    const QString ret = returnElementName(method);
    OwnedValue result;
    // The OwnedValue holders free everything read if a later child throws; release hands the
    // values out only at the end.
    std::vector<OwnedValue> outs(size_t(m.count));
    t.forChildren(wrapper, [&](const XNode& c) {
        const QString& name = t.name(c);
        if (m.result && name == ret && std::holds_alternative<std::monostate>(result.get())) {
            result.reset(r.at(c, [&](const XNode& x) { return r.readValue(x, m.result, 1); }));
            return;
        }
        for (int i = 0; i < m.count; ++i) {
            const ParamDesc& p = m.params[i];
            // Out and in-out parameters are matched by descriptor name, and a repeated element
            // replaces the earlier value.
            if (p.mode == pmIn || name != QLatin1StringView(p.name))
                continue;
            outs[size_t(i)].reset(r.at(c, [&](const XNode& x) { return r.readValue(x, p.type, 1); }));
        }
    });
    if (m.result && std::holds_alternative<std::monostate>(result.get())) {
        // Reading a synthetic nil node gives the type's empty value, so a missing return reads as
        // empty instead of failing: an empty string, no value, null or an empty list.
        XNode absent;  // no return element: the type's empty value
        absent.nil = true;
        result.reset(r.readValue(absent, m.result, 1));
    }
    if (args.size() < m.count)
        args.resize(m.count);
    for (int i = 0; i < m.count; ++i)
        if (m.params[i].mode != pmIn && !std::holds_alternative<std::monostate>(outs[size_t(i)].get()))
            args[i] = outs[size_t(i)].release();
    return result.release();
}

// Reads a plain XML document, not an envelope, whose root element is the result; references are
// off. A method without a result returns an empty Value without parsing anything.
Value TSOAPSerializer::readDocument(int method, const QByteArray& xml) const
{
    const MethodDesc& m = m_info.desc->methods[method];
    if (!m.result)
        return {};
    Budget budget(m_limits.maxMemory);
    Tree t;
    t.parse(xml, m_limits, false, budget);
    Reader r(t, m_limits, budget);
    return r.readValue(t.nodes.front(), m.result, 1);
}

// Throws the ERemotableException of a fault envelope and otherwise returns. Parse errors, limit
// errors and an answer that is not an envelope or has an empty body are all ESOAPParseError, and
// are dropped here.
void raiseFault(const QByteArray& xml, ReadLimits limits)
{
    Budget budget(limits.maxMemory);
    Tree t;
    try {
        t.parse(xml, limits, false, budget);
        bodyContent(t);
    } catch (const ESOAPParseError&) {}
}

// Reads the root element of a standalone document as an object of cls, or of the subclass its
// xsi:type names. The caller owns the result.
TRemotable* deserializeObject(const QByteArray& xml, const ClassDesc& cls, ReadLimits limits)
{
    Budget budget(limits.maxMemory);
    Tree t;
    t.parse(xml, limits, false, budget);
    Reader r(t, limits, budget);
    return r.readObject(t.nodes.front(), &cls, 1);
}

}  // namespace zsoap
