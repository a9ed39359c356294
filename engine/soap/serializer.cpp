/*
 * Turns method calls into SOAP 1.1 request documents and SOAP answers back into values, driven by
 * type descriptions looked up in the shared remotable registry. Writing goes through a Writer
 * that, for one document, caches namespace prefixes, per-type registry info and per-class member
 * plans. It emits RPC/encoded XML (xsi:type on values, SOAP-ENC arrays) or document/literal XML,
 * depending on the interface. Reading first parses the whole answer into a flat node tree with an
 * id index, checks the envelope and raises a Fault as an exception. A Reader then walks the nodes
 * by type description, and on any failure the partly read values are destroyed before the
 * exception propagates.
 */
#include "serializer.h"

#include <QDateTime>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace zsoap {

// The base error's message is the fault text, or the fault code when that text is empty, so a
// fault with only a code still carries a message.
ERemotableException::ERemotableException(const QString &code, const QString &text, const QString &actor,
                                         const QString &detail)
    : ESOAPError(text.isEmpty() ? code : text), m_code(code), m_text(text), m_actor(actor), m_detail(detail)
{
}

// Frees only what a value owns: one remotable object, or every object of a remotable array. The
// pointer is reset to null and the array cleared, so calling this twice on the same value deletes
// nothing twice; other alternatives are left as they are.
void destroyValue(Value &value)
{
    if (auto *o = std::get_if<TRemotable *>(&value)) {
        delete *o;
        *o = nullptr;
    } else if (auto *a = std::get_if<TRemotableArray>(&value)) {
        qDeleteAll(*a);
        a->clear();
    }
}

static QString utf8(const char *s)
{
    return QString::fromUtf8(s);
}

// These are the kinds whose values travel as qint64, both when written and when parsed with
// per-kind ranges.
static bool isIntegerKind(TypeKind k)
{
    return k == TypeKind::Int || k == TypeKind::Long || k == TypeKind::Short || k == TypeKind::UnsignedByte;
}

// ---- writing ------------------------------------------------------------------------------------------------

namespace {

// Writes values into one QXmlStreamWriter. Prefixes are declared on elements already written, so
// an instance serves a single document and must not be reused across documents. Registry lookups
// and class plans are cached here for the same span.
class Writer
{
public:
    Writer(QXmlStreamWriter &w, bool rpc) : m_w(w), m_rpc(rpc), m_reg(RemClassRegistry()) {}

    // Declares every namespace reachable from the given types on the current element, so that deep members do
    // not redeclare theirs on each element.
    void declareNamespaces(const QList<const TypeDesc *> &roots)
    {
        // Iterative walk with a seen set, so a class that refers to itself (directly or through
        // lists) is visited once and the loop ends.
        QSet<const TypeDesc *> seen;
        QList<const TypeDesc *> todo = roots;
        while (!todo.isEmpty()) {
            const TypeDesc *t = todo.takeLast();
            if (!t || seen.contains(t))
                continue;
            seen.insert(t);
            // A list written as repeated items only (no wrapper element) need not be registered.
            if (t->kind == TypeKind::Class || t->kind == TypeKind::Enum ||
                (t->kind == TypeKind::List && m_reg.typeInfo(*t)))
                prefixFor(info(t).ns);
            // List items and every member type of the class and of each base are queued, so the
            // whole reachable type graph gets its prefix on the enclosing element.
            if (t->kind == TypeKind::List) {
                todo.append(static_cast<const ListDesc *>(t)->item);
            } else if (t->kind == TypeKind::Class) {
                for (auto *c = static_cast<const ClassDesc *>(t); c; c = c->base) {
                    prefixFor(info(c).ns);
                    for (int i = 0; i < c->count; ++i)
                        todo.append(c->members[i].type);
                }
            }
        }
    }

    // Empty namespaces get no prefix. A new namespace gets the next numbered prefix, declared on
    // the currently open element and remembered for the rest of the document: the first becomes
    // NS1, the second NS2, and so on. The caller must call this on an element that encloses every
    // later use.
    QString prefixFor(const QString &ns)
    {
        if (ns.isEmpty())
            return {};
        auto it = m_prefixes.constFind(ns);
        if (it != m_prefixes.cend())
            return *it;
        const QString p = QStringLiteral("NS%1").arg(m_prefixes.size() + 1);
        m_w.writeNamespace(ns, p);
        m_prefixes.insert(ns, p);
        return p;
    }

    // Looks up the registry once per type and keeps a copy. Unregistered class, list and enum
    // types throw, while scalar kinds fall back to the XSD namespace and the descriptor's own
    // name.
    const TypeInfo &info(const TypeDesc *t)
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

    // Writes xsi:type as a prefixed name, declaring a local prefix when the type's namespace has
    // none yet.
    void writeXsiType(const TypeDesc *t)
    {
        const TypeInfo &ti = info(t);
        m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("type"), qname(ti.ns, ti.xmlName()));
    }

    // A namespace without a remembered prefix gets a fresh NSL<n> prefix declared on the element
    // whose start tag is still open. The counter is never reset, so two such declarations in one
    // document never share a prefix.
    QString qname(const QString &ns, const QString &local)
    {
        if (!m_prefixes.contains(ns)) {
            // Declared on the current element only, so it must not be remembered.
            const QString p = QStringLiteral("NSL%1").arg(++m_local);
            m_w.writeNamespace(ns, p);
            return p + u':' + local;
        }
        return m_prefixes.value(ns) + u':' + local;
    }

    void writeNil(const QString &ns, const QString &name)
    {
        // Element with xsi:nil="true" and no content, used for absent objects, empty nillable
        // lists and nillable scalars holding no value.
        m_w.writeEmptyElement(ns, name);
        m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("nil"), QStringLiteral("true"));
    }

    // Text form of a scalar. Doubles use the XSD spellings NaN, INF and -INF and otherwise the
    // shortest round-tripping form, so 0.1 is written as "0.1". Enums write the name at the stored
    // ordinal: with three names, ordinal 3 or -1 throws. Other kinds give an empty string.
    static QString scalarText(const TypeDesc *t, const Value &v)
    {
        switch (t->kind) {
        case TypeKind::String: return fromValue<QString>(v);
        case TypeKind::Int: case TypeKind::Long: case TypeKind::Short: case TypeKind::UnsignedByte:
            return QString::number(fromValue<qint64>(v));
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
            const auto *e = static_cast<const EnumDesc *>(t);
            const qint64 ord = fromValue<qint64>(v);
            if (ord < 0 || ord >= e->count)
                throw ESOAPError(QStringLiteral("%1 is not a member of enumeration \"%2\"").arg(ord).arg(utf8(t->name)));
            return utf8(e->names[ord]);
        }
        default: return {};
        }
    }

    // Maps a QVariant's runtime type to an XSD type. UInt goes to long because its values can
    // exceed int, null or invalid variants become nil, and any unlisted type is written as a
    // string through toString.
    void writeVariant(const QString &ns, const QString &name, const QVariant &q)
    {
        if (q.isNull() || !q.isValid()) {
            writeNil(ns, name);
            return;
        }
        QString type, text;
        switch (q.typeId()) {
        case QMetaType::Bool: type = QStringLiteral("boolean"); text = q.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
        case QMetaType::Int: case QMetaType::Short: case QMetaType::SChar: case QMetaType::UShort:
        case QMetaType::UChar: type = QStringLiteral("int"); text = q.toString(); break;
        case QMetaType::UInt: case QMetaType::LongLong: type = QStringLiteral("long"); text = q.toString(); break;
        case QMetaType::ULongLong: type = QStringLiteral("unsignedLong"); text = q.toString(); break;
        case QMetaType::Double: case QMetaType::Float:
            type = QStringLiteral("double");
            text = scalarText(&xsDouble, Value(q.toDouble()));
            break;
        case QMetaType::QDateTime: type = QStringLiteral("dateTime"); text = q.toDateTime().toString(Qt::ISODateWithMs); break;
        case QMetaType::QDate: type = QStringLiteral("date"); text = q.toDate().toString(Qt::ISODate); break;
        case QMetaType::QByteArray: type = QStringLiteral("base64Binary"); text = QString::fromLatin1(q.toByteArray().toBase64()); break;
        // A list becomes a SOAP-ENC array of anyType with its length, e.g. three items give
        // anyType[3]; each item is an unqualified "item" element written recursively, so nested
        // lists nest arrays.
        case QMetaType::QVariantList: {
            m_w.writeStartElement(ns, name);
            m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("type"), qname(QString::fromUtf16(nsSoapEncoding), QStringLiteral("Array")));
            const QVariantList list = q.toList();
            m_w.writeAttribute(QString::fromUtf16(nsSoapEncoding), QStringLiteral("arrayType"),
                               qname(QString::fromUtf16(nsXsd), QStringLiteral("anyType[%1]").arg(list.size())));
            for (const QVariant &item : list)
                writeVariant({}, QStringLiteral("item"), item);
            m_w.writeEndElement();
            return;
        }
        default: type = QStringLiteral("string"); text = q.toString(); break;
        }
        m_w.writeStartElement(ns, name);
        m_w.writeAttribute(QString::fromUtf16(nsXsi), QStringLiteral("type"), qname(QString::fromUtf16(nsXsd), type));
        m_w.writeCharacters(text);
        m_w.writeEndElement();
    }

    // One member, parameter or list item. `itemName` is the registered item element name of a list.
    void writeValue(const QString &ns, const QString &name, const TypeDesc *t, const Value &v, int flags,
                    const QString &itemName = {})
    {
        const bool nillable = flags & mfNillable;
        switch (t->kind) {
        case TypeKind::Variant:
            writeVariant(ns, name, fromValue<QVariant>(v));
            return;
        // Decimal, dateTime and class values are held as remotable object pointers.
        case TypeKind::Decimal: case TypeKind::DateTime: case TypeKind::Class: {
            const TRemotable *o = fromValue<TRemotable *>(v);
            if (!o) {
                if (nillable) {
                    writeNil(ns, name);
                    return;
                }
                // A required decimal or dateTime that holds no object is still written, with the value's default.
                if (t->kind == TypeKind::Class || (flags & mfOptional))
                    return;
                static const TXSDecimal noDecimal;
                static const TXSDateTime noDateTime;
                o = t->kind == TypeKind::Decimal ? static_cast<const TRemotable *>(&noDecimal) : &noDateTime;
            }
            if (t->kind == TypeKind::Decimal || t->kind == TypeKind::DateTime) {
                m_w.writeStartElement(ns, name);
                if (m_rpc)
                    writeXsiType(t);
                m_w.writeCharacters(t->kind == TypeKind::Decimal ? static_cast<const TXSDecimal *>(o)->NativeToXS()
                                                                 : static_cast<const TXSDateTime *>(o)->NativeToXS());
                m_w.writeEndElement();
                return;
            }
            m_w.writeStartElement(ns, name);
            // In RPC every object carries xsi:type. In literal mode only an object whose runtime
            // class differs from the declared type does, so a reader can build the subclass.
            if (m_rpc || &o->remotableClass() != t)
                writeXsiType(&o->remotableClass());
            writeMembers(*o);
            m_w.writeEndElement();
            return;
        }
        case TypeKind::List: {
            const auto *list = static_cast<const ListDesc *>(t);
            // Only a TRemotableArray or a QVariantList yields items; any other alternative counts
            // as an empty list.
            const int count = std::visit([](const auto &x) -> int {
                using X = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<X, TRemotableArray> || std::is_same_v<X, QVariantList>)
                    return int(x.size());
                return 0;
            }, v);
            // An unbounded member is written as repeated sibling elements with the member's own
            // name and no wrapper, so an empty list writes nothing at all.
            if (flags & mfUnbounded) {
                for (int i = 0; i < count; ++i)
                    writeItem(ns, name, list->item, v, i);
                return;
            }
            // An empty nillable list becomes nil; an empty non-nillable one still gets an empty
            // wrapper element.
            if (count == 0 && nillable) {
                writeNil(ns, name);
                return;
            }
            m_w.writeStartElement(ns, name);
            // Item element names: RPC always uses "item". Literal uses the registered item name,
            // else the item's registered XML name for classes and enums, else the scalar
            // descriptor's name.
            QString itemNs = m_rpc ? QString() : info(list).ns;
            QString item = m_rpc ? QStringLiteral("item") : itemName;
            if (item.isEmpty())
                item = list->item->kind == TypeKind::Class || list->item->kind == TypeKind::Enum
                           ? info(list->item).xmlName() : utf8(list->item->name);
            // RPC arrays also carry SOAP-ENC arrayType as the item's qualified name plus the
            // count, e.g. NS1:Foo[3] for three Foo items.
            if (m_rpc) {
                writeXsiType(list);
                m_w.writeAttribute(QString::fromUtf16(nsSoapEncoding), QStringLiteral("arrayType"),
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
            // In literal mode empty text becomes an empty element; RPC still writes start and end
            // tags so that xsi:type can be attached.
            if (text.isEmpty() && !m_rpc) {
                m_w.writeEmptyElement(ns, name);
                return;
            }
            m_w.writeStartElement(ns, name);
            if (m_rpc)
                writeXsiType(t);
            m_w.writeCharacters(text);
            m_w.writeEndElement();
        }
        }
    }

    // Items are always written as nillable, so a null object in an array becomes a nil element and
    // keeps its position. QVariantList items are converted to the item's kind unless the item type
    // is itself a variant.
    void writeItem(const QString &ns, const QString &name, const TypeDesc *item, const Value &list, int i)
    {
        if (const auto *a = std::get_if<TRemotableArray>(&list))
            writeValue(ns, name, item, Value(a->at(i)), mfNillable);
        else if (const auto *q = std::get_if<QVariantList>(&list))
            writeValue(ns, name, item, item->kind == TypeKind::Variant ? Value(q->at(i)) : variantToValue(item, q->at(i)), mfNillable);
    }

    // Anything not a string, double or boolean becomes qint64, which covers the integer kinds and
    // enum ordinals alike.
    static Value variantToValue(const TypeDesc *t, const QVariant &q)
    {
        switch (t->kind) {
        case TypeKind::String: return q.toString();
        case TypeKind::Double: return q.toDouble();
        case TypeKind::Boolean: return q.toBool();
        default: return q.toLongLong();
        }
    }

    // What writing a class's members needs from the registries, looked up once per class and call.
    struct ClassPlan
    {
        // index is the object's overall member index (the declaring class's first index plus
        // position), ns and name give the element, and item is the wrapped list's item name or
        // empty.
        struct Member
        {
            int index;
            const MemberDesc *desc;
            QString ns, name, item;
        };
        QList<Member> members;  // store order: declaration order, inherited members first
    };

    // Builds and caches one plan per class. The base chain is prepended so the root comes first
    // and inherited members are written before the class's own. In literal mode each declaring
    // class uses its own registered namespace.
    const ClassPlan &plan(const ClassDesc &cls)
    {
        auto it = m_plans.find(&cls);
        if (it != m_plans.end())
            return *it;
        QList<const ClassDesc *> chain;
        for (const ClassDesc *c = &cls; c; c = c->base)
            chain.prepend(c);
        ClassPlan p;
        for (const ClassDesc *c : chain) {
            const QString ns = m_rpc ? QString() : info(c).ns;
            for (int i = 0; i < c->count; ++i) {
                const MemberDesc &m = c->members[i];
                QString item;
                // Only wrapped (non-unbounded) lists need a registered item name.
                if (m.type->kind == TypeKind::List && !(m.flags & mfUnbounded))
                    item = m_reg.arrayItemName(*c, m.name);
                // A reference stands for a global element declaration: it takes that element's namespace.
                const QString memberNs = (m.flags & mfUnqualified) || m_rpc ? QString()
                                         : (m.flags & mfReference) ? info(m.type).ns : ns;
                p.members.append({c->first + i, &m, memberNs,
                                  m_reg.memberElementName(*c, m.name), item});
            }
        }
        return *m_plans.insert(&cls, p);
    }

    // Members the object reports as not stored are skipped, so unset optional members produce no
    // element.
    void writeMembers(const TRemotable &o)
    {
        for (const ClassPlan::Member &m : plan(o.remotableClass()).members)
            if (o.memberStored(m.index))
                writeValue(m.ns, m.name, m.desc->type, o.memberValue(m.index), m.desc->flags, m.item);
    }

private:
    QXmlStreamWriter &m_w;
    bool m_rpc;
    TRemotableTypeRegistry &m_reg;
    // Document-wide prefixes by namespace URI, all declared on enclosing elements.
    QHash<QString, QString> m_prefixes;
    QHash<const TypeDesc *, TypeInfo> m_info;
    QHash<const ClassDesc *, ClassPlan> m_plans;
    // Counter for NSL prefixes that are declared on a single element only.
    int m_local = 0;
};

}  // namespace

TSOAPSerializer::TSOAPSerializer(InterfaceInfo info) : m_info(std::move(info)) {}

// Priority: the return name registered for the operation, then the descriptor's return name, then
// "return".
QString TSOAPSerializer::returnElementName(int method) const
{
    const MethodDesc &m = m_info.desc->methods[method];
    const QString op = utf8(m.name);
    if (auto it = m_info.methods.constFind(op); it != m_info.methods.cend() && !it->returnName.isEmpty())
        return it->returnName;
    if (m.returnName)
        return utf8(m.returnName);
    return QStringLiteral("return");
}

// Builds the request envelope: the fixed prefixes go on the root, the service namespace's prefix
// on Body, and the operation element holds one element per in or in-out parameter. Arguments
// missing at the end of args are written from an empty Value, and RPC adds the nillable flag so
// those become nil.
QByteArray TSOAPSerializer::writeRequest(int method, const QList<Value> &args) const
{
    const MethodDesc &m = m_info.desc->methods[method];
    const bool rpc = !m_info.isDocument();
    const QString op = utf8(m.name);
    QByteArray out;
    QXmlStreamWriter w(&out);
    Writer wr(w, rpc);
    w.writeStartDocument();
    w.writeNamespace(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("SOAP-ENV"));
    w.writeNamespace(QString::fromUtf16(nsXsd), QStringLiteral("xsd"));
    w.writeNamespace(QString::fromUtf16(nsXsi), QStringLiteral("xsi"));
    if (rpc)
        w.writeNamespace(QString::fromUtf16(nsSoapEncoding), QStringLiteral("SOAP-ENC"));
    w.writeStartElement(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("Envelope"));
    w.writeStartElement(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("Body"));
    if (rpc)
        w.writeAttribute(QString::fromUtf16(nsSoapEnvelope), QStringLiteral("encodingStyle"), QString::fromUtf16(nsSoapEncoding));
    wr.prefixFor(m_info.ns);  // declared ahead so the operation element takes the same prefix
    // The operation element uses the registered external name when there is one, otherwise the
    // method's own name.
    w.writeStartElement(m_info.ns, m_info.methods.value(op).externalName.isEmpty() ? op : m_info.methods.value(op).externalName);
    QList<const TypeDesc *> types;
    for (int i = 0; i < m.count; ++i)
        types.append(m.params[i].type);
    // Declared on the operation element, so every nested member reuses these prefixes instead of
    // declaring local ones.
    wr.declareNamespaces(types);
    for (int i = 0; i < m.count; ++i) {
        const ParamDesc &p = m.params[i];
        if (p.mode == pmOut)
            continue;
        const ParamInfo *pi = m_info.paramInfo(op, utf8(p.name));
        const int flags = pi ? pi->flags : 0;
        const QString name = pi && !pi->externalName.isEmpty() ? pi->externalName : utf8(p.name);
        // Parameters are qualified with the service namespace only in literal mode and only when
        // not flagged unqualified.
        const QString ns = rpc || (flags & mfUnqualified) ? QString() : m_info.ns;
        wr.writeValue(ns, name, p.type, i < args.size() ? args.at(i) : Value(), flags | (rpc ? mfNillable : 0),
                      pi ? pi->itemName : QString());
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The XML is always built in UTF-8 and converted afterwards when the service asks for Latin-1.
    return requestCharset() == "ISO-8859-1" ? toLatin1Document(out) : out;
}

QByteArray TSOAPSerializer::requestCharset() const
{
    // The encoding name is compared case-insensitively, and any value other than ISO-8859-1 gives
    // utf-8.
    return m_info.encoding.compare(QStringLiteral("ISO-8859-1"), Qt::CaseInsensitive) == 0 ? "ISO-8859-1" : "utf-8";
}

// The writer only produces UTF-8; a service registered with ISO-8859-1 gets the same document in that encoding,
// with characters beyond it as character references (names and markup are ASCII).
QByteArray toLatin1Document(const QByteArray &utf8Document)
{
    // Decodes once, then emits each code point below 256 as one byte and any other as a decimal
    // character reference. For example, U+20AC becomes "&#8364;", and a surrogate pair for U+1F600
    // is read as one code point (skipping its low half) and becomes "&#128512;".
    const QString text = QString::fromUtf8(utf8Document);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (c > 0xffff)
            ++i;
        if (c <= 0xff)
            out += char(c);
        else
            out += "&#" + QByteArray::number(uint(c)) + ';';
    }
    // Rewrites the encoding named in the XML declaration, which the writer emits as UTF-8.
    return out.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
}

// Writes one object as a standalone literal document whose root element has the given name and
// namespace, with the namespaces of all reachable types declared on the root.
QByteArray serializeObject(const TRemotable &obj, const QString &ns, const QString &name)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    Writer wr(w, false);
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

// The answer as a compact tree: RPC answers may point at their values with href, so a pure stream will not do.
struct XNode
{
    // Element namespace and local name. text holds only the element's own character data,
    // concatenated across chunks, without its children's text.
    QString ns, name, text;
    // Indexes into Tree::nodes, or -1 when absent; siblings form a singly linked list in document
    // order.
    int firstChild = -1, nextSibling = -1;
    int extra = -1;  // index of the rarely present attributes
    // Set by xsi:nil of "true" or "1".
    bool nil = false;
    bool hasChildren = false;
};

struct XExtra
{
    // The xsi:type resolved to namespace and local name, and the raw href value.
    QString typeNs, typeName, href;
};

// Nodes are linked by index rather than pointer because the vector grows while parsing. ids maps
// each id attribute to its node, and a repeated id replaces the earlier entry.
class Tree
{
public:
    std::vector<XNode> nodes;
    std::vector<XExtra> extras;
    QHash<QString, int> ids;

    const XExtra &extraOf(const XNode &n) const
    {
        static const XExtra none;
        // Nodes without xsi:type or href share one empty record.
        return n.extra < 0 ? none : extras[size_t(n.extra)];
    }

    // Rejects answers over the byte limit, DTDs, entity references and nesting beyond the depth
    // limit. Otherwise it builds nodes in document order, so the first node is always the root.
    void parse(const QByteArray &xml, const ReadLimits &limits)
    {
        if (xml.size() > limits.maxBytes)
            throw ESOAPParseError(QStringLiteral("The answer is larger than %1 bytes").arg(limits.maxBytes));
        QXmlStreamReader r(xml);
        // stack holds the open elements; last holds, per open element, its most recent child so
        // the next sibling can be linked in constant time.
        std::vector<int> stack, last;
        QList<QXmlStreamNamespaceDeclarations> scopes;
        std::vector<bool> declares;  // per open element: whether it pushed a scope
        // An initial reservation proportional to the input size; more nodes still fit because the
        // vector grows.
        nodes.reserve(size_t(xml.size() / 48));
        // Consecutive elements in the same namespace share one QString instead of copying it each
        // time.
        QString lastNs;
        QList<QString> names;  // element names seen so far, shared instead of copied for every element
        // Interns element names by linear search. Only the first 64 distinct names are kept, so
        // later ones are copied per element without unbounded list growth.
        const auto intern = [&names](QStringView v) {
            for (const QString &n : names)
                if (n == v)
                    return n;
            QString n = v.toString();
            if (names.size() < 64)
                names.append(n);
            return n;
        };
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::DTD:
                throw ESOAPParseError(QStringLiteral("The answer carries a document type declaration, which is refused"));
            case QXmlStreamReader::EntityReference:
                throw ESOAPParseError(QStringLiteral("The answer refers to an entity, which is refused"));
            case QXmlStreamReader::StartElement: {
                if (int(stack.size()) >= limits.maxDepth)
                    throw ESOAPParseError(QStringLiteral("The answer nests elements deeper than %1 levels").arg(limits.maxDepth));
                const int index = int(nodes.size());
                nodes.emplace_back();
                // This reference stays valid for the rest of the element because nodes is not
                // grown again until the next start element.
                XNode &n = nodes.back();
                if (r.namespaceUri() != lastNs)
                    lastNs = r.namespaceUri().toString();
                n.ns = lastNs;
                n.name = intern(r.name());
                // The element's own declarations are pushed before its attributes are read, so an
                // xsi:type prefix declared on the same element resolves.
                const QXmlStreamNamespaceDeclarations decls = r.namespaceDeclarations();
                declares.push_back(!decls.isEmpty());
                if (!decls.isEmpty())
                    scopes.append(decls);
                const auto extra = [&]() -> XExtra & {
                    if (n.extra < 0) {
                        n.extra = int(extras.size());
                        extras.emplace_back();
                    }
                    // The record just created or looked up is the last one, since records are only
                    // appended for the element being read.
                    return extras.back();
                };
                for (const QXmlStreamAttribute &a : r.attributes()) {
                    if (a.namespaceUri() == QStringView(nsXsi)) {
                        if (a.name() == u"nil") {
                            n.nil = a.value() == u"true" || a.value() == u"1";
                        } else if (a.name() == u"type") {
                            XExtra &x = extra();
                            resolveQName(a.value(), scopes, x.typeNs, x.typeName);
                        }
                    } else if (a.namespaceUri().isEmpty() && a.name() == u"href") {
                        extra().href = a.value().toString();
                    } else if (a.namespaceUri().isEmpty() && a.name() == u"id") {
                        ids.insert(a.value().toString(), index);
                    }
                }
                // Links the new node as first child or next sibling of the innermost open element.
                if (!stack.empty()) {
                    XNode &parent = nodes[size_t(stack.back())];
                    if (last.back() < 0)
                        parent.firstChild = index;
                    else
                        nodes[size_t(last.back())].nextSibling = index;
                    parent.hasChildren = true;
                    last.back() = index;
                }
                stack.push_back(index);
                last.push_back(-1);
                break;
            }
            case QXmlStreamReader::EndElement:
                stack.pop_back();
                last.pop_back();
                // A scope is popped only if this element pushed one; declares keeps the two stacks
                // in step.
                if (declares.back())
                    scopes.removeLast();
                declares.pop_back();
                break;
            case QXmlStreamReader::Characters:
                // Character data outside the root element is dropped.
                if (!stack.empty())
                    nodes[size_t(stack.back())].text += r.text();
                break;
            default:
                break;
            }
        }
        // Checked after the loop, since readNext stops at the first malformed point.
        if (r.hasError())
            throw ESOAPParseError(QStringLiteral("Malformed XML in the answer at line %1, column %2: %3")
                                      .arg(r.lineNumber()).arg(r.columnNumber()).arg(r.errorString()));
        if (nodes.empty())
            throw ESOAPParseError(QStringLiteral("The answer holds no XML element"));
    }

    // Splits at the first colon, so "xsd:int" gives prefix "xsd" and local "int", and a name
    // without a colon looks for the default namespace. The innermost declaring scope wins, and
    // when no scope declares the prefix, ns keeps the value it came with.
    static void resolveQName(QStringView qname, const QList<QXmlStreamNamespaceDeclarations> &scopes, QString &ns,
                             QString &local)
    {
        const qsizetype colon = qname.indexOf(u':');
        const QStringView prefix = colon < 0 ? QStringView() : qname.left(colon);
        local = qname.mid(colon + 1).toString();
        for (qsizetype s = scopes.size() - 1; s >= 0; --s)
            for (const auto &d : scopes[s])
                if (d.prefix() == prefix) {
                    ns = d.namespaceUri().toString();
                    return;
                }
    }

    // Follows an RPC reference to the element that holds the value.
    const XNode &target(const XNode &n, int hops = 0) const
    {
        const QString &href = extraOf(n).href;
        if (href.isEmpty())
            return n;
        if (hops > 32 || !href.startsWith(u'#') || !ids.contains(href.mid(1)))
            throw ESOAPParseError(QStringLiteral("Unresolved reference \"%1\" in the answer").arg(href.left(64)));
        return target(nodes[size_t(ids.value(href.mid(1)))], hops + 1);
    }

    template<class F>
    void forChildren(const XNode &n, F f) const
    {
        // Visits direct children in document order.
        for (int c = n.firstChild; c >= 0; c = nodes[size_t(c)].nextSibling)
            f(nodes[size_t(c)]);
    }
};

// Builds values from nodes according to type descriptions. Its own depth counter is checked
// separately from the parse depth, because href can lead from a shallow element to any node.
class Reader
{
public:
    Reader(const Tree &t, const ReadLimits &limits) : m_t(t), m_limits(limits), m_reg(RemClassRegistry()) {}

    [[noreturn]] static void bad(const XNode &n, const QString &what)
    {
        // Element names and offending text are cut to 64 characters in messages.
        throw ESOAPParseError(QStringLiteral("Element \"%1\": %2").arg(n.name.left(64), what));
    }

    // Parses trimmed text and checks the kind's range: Long uses the full qint64 range, Int
    // 32-bit, Short 16-bit and UnsignedByte 0 to 255. For example " 42 " gives 42, while "300" or
    // "-5" as UnsignedByte is rejected.
    static qint64 parseInteger(const XNode &n, TypeKind k)
    {
        bool ok = false;
        const qint64 v = n.text.trimmed().toLongLong(&ok);
        qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
        if (k == TypeKind::Int) { lo = std::numeric_limits<qint32>::min(); hi = std::numeric_limits<qint32>::max(); }
        if (k == TypeKind::Short) { lo = std::numeric_limits<qint16>::min(); hi = std::numeric_limits<qint16>::max(); }
        if (k == TypeKind::UnsignedByte) { lo = 0; hi = 255; }
        if (!ok || v < lo || v > hi)
            bad(n, QStringLiteral("\"%1\" is not a valid %2").arg(n.text.left(64), k == TypeKind::UnsignedByte ? QStringLiteral("unsignedByte") : QStringLiteral("integer")));
        return v;
    }

    // Accepts the XSD spellings INF, -INF and NaN before the ordinary number parse.
    static double parseDouble(const XNode &n)
    {
        const QString s = n.text.trimmed();
        if (s == u"INF") return std::numeric_limits<double>::infinity();
        if (s == u"-INF") return -std::numeric_limits<double>::infinity();
        if (s == u"NaN") return std::numeric_limits<double>::quiet_NaN();
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            bad(n, QStringLiteral("\"%1\" is not a valid double").arg(s.left(64)));
        return d;
    }

    // Accepts exactly the XSD lexical forms true, false, 1 and 0 after trimming.
    static bool parseBool(const XNode &n)
    {
        const QString s = n.text.trimmed();
        if (s == u"true" || s == u"1") return true;
        if (s == u"false" || s == u"0") return false;
        bad(n, QStringLiteral("\"%1\" is not a valid boolean").arg(s.left(64)));
    }

    // Types a value by its xsi:type when that is in the XSD namespace. Every integer spelling is
    // read as qint64 within that type's full range, and decimals stay text so no digits are lost.
    // An untyped element with children becomes a list of its children's values, read recursively
    // through references, which drops the child names.
    QVariant readVariant(const XNode &n, int depth)
    {
        if (n.nil)
            return QVariant();
        const QString &type = m_t.extraOf(n).typeName;
        if (m_t.extraOf(n).typeNs == QStringView(nsXsd)) {
            if (type == u"int" || type == u"long" || type == u"short" || type == u"byte" || type == u"integer"
                || type == u"unsignedByte" || type == u"unsignedShort" || type == u"unsignedInt")
                return QVariant(parseInteger(n, TypeKind::Long));
            if (type == u"double" || type == u"float")
                return QVariant(parseDouble(n));
            if (type == u"boolean")
                return QVariant(parseBool(n));
            if (type == u"dateTime")
                return QVariant(TXSDateTime(n.text.trimmed()).AsDateTime());
            if (type == u"base64Binary")
                return QVariant(QByteArray::fromBase64(n.text.trimmed().toLatin1()));
            return QVariant(n.text);  // strings, decimals (kept exact as text) and anything else
        }
        if (n.hasChildren) {
            if (depth > m_limits.maxDepth)
                bad(n, QStringLiteral("nested too deeply"));
            QVariantList list;
            m_t.forChildren(n, [&](const XNode &c) { list.append(readVariant(m_t.target(c), depth + 1)); });
            return list;
        }
        return QVariant(n.text);
    }

    // A subclass named by xsi:type is accepted only if it is registered and derives from the
    // expected class; otherwise the expected class is used.
    const ClassDesc *classOf(const XNode &n, const ClassDesc *expected)
    {
        if (const XExtra &x = m_t.extraOf(n); !x.typeName.isEmpty()) {
            const TypeDesc *t = m_reg.findType(x.typeNs, x.typeName);
            if (t && t->kind == TypeKind::Class && isSubclassOf(static_cast<const ClassDesc *>(t), expected))
                return static_cast<const ClassDesc *>(t);
        }
        return expected;
    }

    // The object stays owned by unique_ptr until every child is read, so a failure on any member
    // frees it. Release hands ownership to the caller.
    TRemotable *readObject(const XNode &n, const ClassDesc *expected, int depth)
    {
        if (depth > m_limits.maxDepth)
            bad(n, QStringLiteral("nested too deeply"));
        const ClassDesc *cls = classOf(n, expected);
        while (!cls->create)
            cls = cls->base;  // an element class is read as its type class
        std::unique_ptr<TRemotable> obj(cls->create());
        int hint = 0;
        m_t.forChildren(n, [&](const XNode &c) {
            // Elements normally come in member order, so the search starts where the last one matched.
            const int index = obj->memberIndex(c.name, hint);
            if (index < 0)
                return;  // unknown elements are ignored
            hint = index;
            const MemberDesc &m = obj->memberDesc(index);
            // Each repeated element of an unbounded list appends one item rather than replacing
            // the member.
            if (m.type->kind == TypeKind::List && (m.flags & mfUnbounded)) {
                appendItem(obj.get(), index, static_cast<const ListDesc *>(m.type)->item, m_t.target(c), depth + 1);
                return;
            }
            // Every other known member is set from its element, resolved through any reference.
            obj->setMemberValue(index, readValue(m_t.target(c), m.type, depth + 1));
        });
        return obj.release();
    }

    // Reads one item and appends it to the list stored in the member: objects go into a
    // TRemotableArray and other values into a QVariantList.
    void appendItem(TRemotable *obj, int index, const TypeDesc *item, const XNode &c, int depth)
    {
        Value v = readValue(c, item, depth);
        // Take the list out of the store before appending, so the shared copy does not detach on every item.
        Value list = obj->memberValue(index);
        obj->setMemberValue(index, Value());
        if (auto *a = std::get_if<TRemotableArray>(&list))
            a->append(fromValue<TRemotable *>(v));
        else if (auto *q = std::get_if<QVariantList>(&list))
            q->append(valueToVariant(v));
        obj->setMemberValue(index, std::move(list));
    }

    // Converts scalars and variants; any other alternative, such as an object pointer, becomes a
    // null QVariant.
    static QVariant valueToVariant(const Value &v)
    {
        return std::visit([](const auto &x) -> QVariant {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, QString> || std::is_same_v<X, qint64> || std::is_same_v<X, double>
                          || std::is_same_v<X, bool>)
                return QVariant(x);
            else if constexpr (std::is_same_v<X, QVariant>)
                return x;
            return QVariant();
        }, v);
    }

    Value readValue(const XNode &n, const TypeDesc *t, int depth)
    {
        switch (t->kind) {
        // Strings keep their raw, untrimmed text, and a nil string reads as its text, normally
        // empty.
        case TypeKind::String: return n.text;
        // A nil value member reads as no value (0 or false through its accessor), so it is written back as nil.
        case TypeKind::Int: case TypeKind::Long: case TypeKind::Short: case TypeKind::UnsignedByte:
            return n.nil ? Value() : parseInteger(n, t->kind);
        case TypeKind::Double: return n.nil ? Value() : parseDouble(n);
        case TypeKind::Boolean: return n.nil ? Value() : parseBool(n);
        case TypeKind::Variant: return readVariant(n, depth);
        // Trimmed text must equal a name exactly; the result is that name's ordinal.
        case TypeKind::Enum: {
            if (n.nil)
                return Value();
            const auto *e = static_cast<const EnumDesc *>(t);
            const QString s = n.text.trimmed();
            for (int i = 0; i < e->count; ++i)
                if (s == utf8(e->names[i]))
                    return qint64(i);
            bad(n, QStringLiteral("\"%1\" is not a member of enumeration \"%2\"").arg(s.left(64), utf8(t->name)));
        }
        // Decimal, dateTime and class values are new objects owned by the caller, or a null
        // pointer when nil.
        case TypeKind::Decimal:
            if (n.nil) return static_cast<TRemotable *>(nullptr);
            return static_cast<TRemotable *>(new TXSDecimal(n.text));
        case TypeKind::DateTime:
            if (n.nil) return static_cast<TRemotable *>(nullptr);
            return static_cast<TRemotable *>(new TXSDateTime(n.text));
        case TypeKind::Class:
            if (n.nil) return static_cast<TRemotable *>(nullptr);
            return readObject(n, static_cast<const ClassDesc *>(t), depth);
        case TypeKind::List: {
            const TypeDesc *item = static_cast<const ListDesc *>(t)->item;
            // Class items are held in unique_ptrs until all are read, so a failure part way frees
            // the earlier ones. Nil items are kept as null entries, so positions match the answer.
            if (item->kind == TypeKind::Class) {
                std::vector<std::unique_ptr<TRemotable>> hold;
                if (!n.nil)
                    m_t.forChildren(n, [&](const XNode &c) {
                        const XNode &x = m_t.target(c);
                        hold.emplace_back(x.nil ? nullptr : readObject(x, static_cast<const ClassDesc *>(item), depth + 1));
                    });
                TRemotableArray a;
                a.reserve(qsizetype(hold.size()));
                for (auto &p : hold)
                    a.append(p.release());
                return a;
            }
            QVariantList q;
            // A nil list reads as empty, and other item kinds are collected as variants.
            if (!n.nil)
                m_t.forChildren(n, [&](const XNode &c) { q.append(valueToVariant(readValue(m_t.target(c), item, depth + 1))); });
            return q;
        }
        }
        // Kinds not handled above read as no value.
        return {};
    }

    const Tree &m_t;
    ReadLimits m_limits;
    TRemotableTypeRegistry &m_reg;
};

// First direct child with the given local name, in any namespace.
const XNode *child(const Tree &t, const XNode &n, QStringView name)
{
    for (int c = n.firstChild; c >= 0; c = t.nodes[size_t(c)].nextSibling)
        if (t.nodes[size_t(c)].name == name)
            return &t.nodes[size_t(c)];
    return nullptr;
}

// Requires a SOAP 1.1 Envelope root and a non-empty Body, whose first child is the content. A
// Fault is thrown as ERemotableException, with its detail built from the detail element's own text
// followed by each child's text.
const XNode &bodyContent(const Tree &t)
{
    const XNode &env = t.nodes.front();
    if (env.name != u"Envelope" || env.ns != QStringView(nsSoapEnvelope))
        throw ESOAPParseError(QStringLiteral("The answer is not a SOAP 1.1 envelope"));
    const XNode *body = child(t, env, u"Body");
    if (!body || body->firstChild < 0)
        throw ESOAPParseError(QStringLiteral("The answer has an empty SOAP body"));
    const XNode &content = t.nodes[size_t(body->firstChild)];
    if (content.name == u"Fault" && content.ns == QStringView(nsSoapEnvelope)) {
        const auto text = [&](QStringView name) {
            const XNode *c = child(t, content, name);
            return c ? c->text.trimmed() : QString();
        };
        QString detail;
        if (const XNode *d = child(t, content, u"detail")) {
            detail = d->text.trimmed();
            t.forChildren(*d, [&](const XNode &c) { detail += c.text.trimmed(); });
        }
        throw ERemotableException(text(u"faultcode"), text(u"faultstring"), text(u"faultactor"), detail);
    }
    return content;
}

}  // namespace

// Parses the answer, then matches each child of the operation element by local name. The first
// element named like the return becomes the result, and any other child fills each out or in-out
// parameter whose descriptor name matches. A failure part way destroys everything read so far
// before rethrowing.
Value TSOAPSerializer::readResponse(int method, const QByteArray &xml, QList<Value> &args) const
{
    Tree t;
    t.parse(xml, m_limits);
    const XNode &wrapper = bodyContent(t);
    const MethodDesc &m = m_info.desc->methods[method];
    Reader r(t, m_limits);
    const QString op = utf8(m.name);
    const QString ret = returnElementName(method);
    Value result;
    QList<Value> outs(m.count);
    try {
        t.forChildren(wrapper, [&](const XNode &c) {
            // The monostate test means only the first matching element sets the result; later ones
            // fall through to parameter matching.
            if (m.result && c.name == ret && std::holds_alternative<std::monostate>(result)) {
                result = r.readValue(t.target(c), m.result, 1);
                return;
            }
            for (int i = 0; i < m.count; ++i) {
                const ParamDesc &p = m.params[i];
                if (p.mode == pmIn || c.name != QLatin1StringView(p.name))
                    continue;
                // A repeated element for the same parameter frees the earlier value before reading
                // again.
                destroyValue(outs[i]);
                outs[i] = r.readValue(t.target(c), p.type, 1);
            }
        });
    } catch (...) {
        destroyValue(result);
        for (Value &v : outs)
            destroyValue(v);
        throw;
    }
    // args grows to the parameter count, and only parameters that received a value are
    // overwritten; the rest keep what the caller passed.
    if (args.size() < m.count)
        args.resize(m.count);
    for (int i = 0; i < m.count; ++i)
        if (m.params[i].mode != pmIn && !std::holds_alternative<std::monostate>(outs[i]))
            args[i] = std::move(outs[i]);
    if (m.result && std::holds_alternative<std::monostate>(result))
    {
        // With no return element, a synthetic nil node gives the type's empty value: no value for
        // scalars, a null pointer for objects, an empty list for lists.
        XNode absent;  // no return element: the type's empty value
        absent.nil = true;
        result = r.readValue(absent, m.result, 1);
    }
    return result;
}

// Reads the root element as the given class whatever its name, with xsi:type able to select a
// registered subclass; the returned object is owned by the caller.
TRemotable *deserializeObject(const QByteArray &xml, const ClassDesc &cls, ReadLimits limits)
{
    Tree t;
    t.parse(xml, limits);
    Reader r(t, limits);
    return r.readObject(t.nodes.front(), &cls, 1);
}

}  // namespace zsoap
