/*
 * Generates WSDL 1.1 and XML Schema documents from the registered type and interface descriptors.
 * TypeSet walks out from the root types through list items, base classes, members and element
 * classes, and groups each distinct registered type by namespace. namespacesOf fixes the order of
 * the namespaces, and each namespace's index in that list gives it the prefix "qN" that both
 * prefixed and declarePrefixes use. writeSchema writes one xs:schema per namespace through
 * SchemaWriter, adding operation wrapper elements for a document-style service. buildSchemas
 * writes each schema as its own file with schemaLocation imports, while buildWsdl puts the schemas
 * inline and adds messages, portType, binding and service for SOAP or HTTP GET/POST.
 */
#include "wsdl.h"

#include "TSOAPSerializer.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

#include <optional>

namespace zsoap {

namespace {

// The XML Schema namespace, compared by value to choose the fixed "xs" prefix, to decide when an
// xs:import is needed and to skip writing a schema document for it.
const QString xs = QString::fromUtf16(nsXsd);
const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString wsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString wsdlHttpNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/http/");
const QString wsdlMimeNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/mime/");

// Descriptor names are UTF-8 C strings, and this turns them into QStrings for the writer.
QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// The types a schema set declares, by namespace in registration order, and how each is named.
class TypeSet {
public:
    // m_all is taken before the walk because add scans it for the element classes of each class it
    // visits. The roots are added in order, and the order in which types are first reached becomes
    // the declaration order inside each namespace.
    explicit TypeSet(const QList<const TypeDesc*>& roots)
    {
        m_all = RemClassRegistry().types();
        for (const TypeDesc* t : roots)
            add(t);
    }

    void add(const TypeDesc* t)
    {
        // Null is skipped because root classes have no base. m_seen stops both repeats and cycles,
        // such as a class with a member of its own type.
        if (!t || m_seen.contains(t))
            return;
        m_seen.insert(t);
        // Built-in types have no registry entry, so they are walked but never declared; a
        // registered type is declared under its namespace.
        const auto info = RemClassRegistry().typeInfo(*t);
        // Classes registered under one XML name (a type for each interface that answers with it) are one type
        // of the schema: the first declares it.
        const bool element = t->kind == TypeKind::Class && static_cast<const ClassDesc*>(t)->element;
        // The key pairs the element flag with namespace and name, joined by a newline, so a global
        // element and a complex type of the same name are both declared. For example, a second
        // non-element class registered as "Order" in "urn:a" is not declared again, but its
        // members are still walked.
        if (info && !m_declared.contains({element, info->ns + u'\n' + info->xmlName()})) {
            m_declared.insert({element, info->ns + u'\n' + info->xmlName()});
            m_byNs[info->ns].append(*info);
        }
        // Recursion reaches every type a root depends on, so no reference in a schema names a type
        // that was never declared.
        if (t->kind == TypeKind::List) {
            add(static_cast<const ListDesc*>(t)->item);
        } else if (t->kind == TypeKind::Class) {
            const auto* c = static_cast<const ClassDesc*>(t);
            add(c->base);
            for (int i = 0; i < c->count; ++i)
                add(c->members[i].type);
            // The element classes of a contract stand for its global elements.
            for (const TypeInfo& e : std::as_const(m_all))
                if (e.type->kind == TypeKind::Class && static_cast<const ClassDesc*>(e.type)->base == c &&
                    static_cast<const ClassDesc*>(e.type)->element)
                    add(e.type);
        }
    }

    // Being a QMap, its keys come out sorted, which is the order namespacesOf starts from.
    const QMap<QString, QList<TypeInfo>>& byNamespace() const { return m_byNs; }

    // Namespace and local name of a type as the schemas refer to it.
    static std::pair<QString, QString> qname(const TypeDesc* t)
    {
        // A registered type uses its own namespace and XML name. An unregistered class, list or
        // enum cannot be named in any schema, so it throws. Any other kind is taken as a built-in
        // XML Schema type named by its descriptor name, e.g. "string" becomes {xs, "string"}.
        if (const auto info = RemClassRegistry().typeInfo(*t))
            return {info->ns, info->xmlName()};
        if (t->kind == TypeKind::Class || t->kind == TypeKind::List || t->kind == TypeKind::Enum)
            throw ESOAPError(QStringLiteral("Type \"%1\" is not registered").arg(utf8(t->name)));
        return {xs, utf8(t->name)};
    }

    // The item element of a list type: its item type's XML name.
    static QString itemName(const ListDesc* list) { return qname(list->item).second; }

private:
    // A snapshot of every registered type, searched for element classes.
    QList<TypeInfo> m_all;
    QSet<const TypeDesc*> m_seen;
    // Pairs of the element flag with namespace, a newline and XML name.
    QSet<QPair<bool, QString>> m_declared;  // element or type, namespace and XML name
    // The declared types of each namespace, in the order they were first reached.
    QMap<QString, QList<TypeInfo>> m_byNs;
};

// Every namespace of a document gets its prefix on the root, so references can be written before the types
// they name: "xs" for XML Schema, "q" and the namespace's index for the others.
QString prefixed(const QStringList& namespaces, const TypeDesc* t)
{
    // The type's namespace must appear in `namespaces`, because its index there is the prefix
    // number. For example, with ["urn:a", "urn:b", xs], a type in "urn:b" becomes "q1:Name" and a
    // built-in becomes "xs:string".
    const auto [ns, local] = TypeSet::qname(t);
    return (ns == xs ? QStringLiteral("xs") : QStringLiteral("q%1").arg(namespaces.indexOf(ns))) + u':' + local;
}

void declarePrefixes(QXmlStreamWriter& w, const QStringList& namespaces)
{
    // The XML Schema namespace is left out because the roots declare it as "xs", and the empty
    // namespace is left out because it cannot be bound to a prefix. The index i is the same one
    // prefixed uses.
    for (int i = 0; i < namespaces.size(); ++i)
        if (namespaces[i] != xs && !namespaces[i].isEmpty())
            w.writeNamespace(namespaces[i], QStringLiteral("q%1").arg(i));
}

// Writes schema declarations at the writer's current position. It holds the namespace list by
// reference, so that list must outlive it.
class SchemaWriter {
public:
    SchemaWriter(QXmlStreamWriter& w, const QStringList& namespaces)
        : m_w(w)
        , m_namespaces(namespaces)
    {}

    QString ref(const TypeDesc* t) { return prefixed(m_namespaces, t); }

    // Writes one xs:element for a member or parameter. `optional` adds minOccurs="0", and the
    // member flags choose reference, flattened-list, nillable and unqualified forms.
    void element(const QString& name, const TypeDesc* t, int flags, bool optional)
    {
        if (flags & mfReference) {
            // The global element of that name in the type's namespace; an XML document member also holds what
            // follows it (a DataSet's data after its inline xs:schema).
            m_w.writeEmptyElement(xs, QStringLiteral("element"));
            // Keeps only the prefix of the type's QName and pairs it with the element name. For
            // example, a member named "schema" of an unregistered XML type gives ref="xs:schema",
            // which is why writeSchema may import the XML Schema namespace.
            m_w.writeAttribute(QStringLiteral("ref"), ref(t).section(u':', 0, 0) + u':' + name);
            if (optional)
                m_w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
            // The lax xs:any placed after the reference accepts the data that follows the
            // referenced element in the same member.
            if (t->kind == TypeKind::Xml) {
                m_w.writeEmptyElement(xs, QStringLiteral("any"));
                m_w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
                m_w.writeAttribute(QStringLiteral("processContents"), QStringLiteral("lax"));
            }
            return;
        }
        // A plain XML member accepts any content, so it is typed as xs:anyType.
        if (t->kind == TypeKind::Xml)
            t = &xsAnyType;
        m_w.writeEmptyElement(xs, QStringLiteral("element"));
        m_w.writeAttribute(QStringLiteral("name"), name);
        // An unbounded list is flattened: its items repeat directly in the parent's sequence with
        // no wrapper element, and minOccurs="0" lets an empty list write nothing. The optional
        // argument is not used in this branch.
        if ((flags & mfUnbounded) && t->kind == TypeKind::List) {
            m_w.writeAttribute(QStringLiteral("type"), ref(static_cast<const ListDesc*>(t)->item));
            m_w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
            m_w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        } else {
            m_w.writeAttribute(QStringLiteral("type"), ref(t));
            if (optional)
                m_w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        }
        if (flags & mfNillable)
            m_w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        if (flags & mfUnqualified)
            m_w.writeAttribute(QStringLiteral("form"), QStringLiteral("unqualified"));
    }

    // Writes the declaration of one type, chosen by its kind. The caller passes the types in the
    // order TypeSet collected them.
    void type(const TypeInfo& info)
    {
        const TypeDesc* t = info.type;
        switch (t->kind) {
        case TypeKind::Class: {
            const auto* c = static_cast<const ClassDesc*>(t);
            // An element class declares no type of its own. It becomes a nillable global element,
            // named by its XML name and typed by its base class.
            if (c->element) {  // the global element of its type class
                m_w.writeEmptyElement(xs, QStringLiteral("element"));
                m_w.writeAttribute(QStringLiteral("name"), info.xmlName());
                m_w.writeAttribute(QStringLiteral("type"), ref(c->base));
                m_w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
                return;
            }
            m_w.writeStartElement(xs, QStringLiteral("complexType"));
            m_w.writeAttribute(QStringLiteral("name"), info.xmlName());
            // A derived class extends its base through complexContent. The two extra start
            // elements are closed after the sequence, in the same condition.
            if (c->base) {
                m_w.writeStartElement(xs, QStringLiteral("complexContent"));
                m_w.writeStartElement(xs, QStringLiteral("extension"));
                m_w.writeAttribute(QStringLiteral("base"), ref(c->base));
            }
            m_w.writeStartElement(xs, QStringLiteral("sequence"));
            for (int i = 0; i < c->count; ++i) {
                const MemberDesc& m = c->members[i];
                // The element name comes from the registry's member naming, and mfOptional alone
                // decides minOccurs="0".
                element(RemClassRegistry().memberElementName(*c, m.name), m.type, m.flags, m.flags & mfOptional);
            }
            m_w.writeEndElement();
            if (c->base) {
                m_w.writeEndElement();
                m_w.writeEndElement();
            }
            m_w.writeEndElement();
            return;
        }
        // A list is a wrapper complexType whose repeated items are named after the item type. For
        // example, a list of "Order" holds <element name="Order" type="qN:Order"> elements, zero
        // or more of them, each nillable.
        case TypeKind::List: {
            const auto* l = static_cast<const ListDesc*>(t);
            m_w.writeStartElement(xs, QStringLiteral("complexType"));
            m_w.writeAttribute(QStringLiteral("name"), info.xmlName());
            m_w.writeStartElement(xs, QStringLiteral("sequence"));
            m_w.writeEmptyElement(xs, QStringLiteral("element"));
            m_w.writeAttribute(QStringLiteral("name"), TypeSet::itemName(l));
            m_w.writeAttribute(QStringLiteral("type"), ref(l->item));
            m_w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
            m_w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
            m_w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
            m_w.writeEndElement();
            m_w.writeEndElement();
            return;
        }
        // An enum is a string restriction with one enumeration per descriptor name, in descriptor
        // order.
        case TypeKind::Enum: {
            const auto* e = static_cast<const EnumDesc*>(t);
            m_w.writeStartElement(xs, QStringLiteral("simpleType"));
            m_w.writeAttribute(QStringLiteral("name"), info.xmlName());
            m_w.writeStartElement(xs, QStringLiteral("restriction"));
            m_w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
            for (int i = 0; i < e->count; ++i) {
                m_w.writeEmptyElement(xs, QStringLiteral("enumeration"));
                m_w.writeAttribute(QStringLiteral("value"), utf8(e->names[i]));
            }
            m_w.writeEndElement();
            m_w.writeEndElement();
            return;
        }
        // A registered plain type becomes a named restriction of its XML Schema base type, which
        // is omitted when plainType finds none. The restriction is written empty, so the
        // writeEndElement call closes the simpleType.
        default: {  // a named plain type
            m_w.writeStartElement(xs, QStringLiteral("simpleType"));
            m_w.writeAttribute(QStringLiteral("name"), info.xmlName());
            m_w.writeEmptyElement(xs, QStringLiteral("restriction"));
            if (const TypeDesc* p = plainType(t->kind))
                m_w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:") + utf8(p->name));
            m_w.writeEndElement();
        }
        }
    }

private:
    QXmlStreamWriter& m_w;
    const QStringList& m_namespaces;
};

// Collects every parameter type, including out parameters, and every result type. Repeats are
// harmless because TypeSet removes duplicates.
QList<const TypeDesc*> interfaceTypes(const InterfaceDesc& intf)
{
    QList<const TypeDesc*> out;
    for (int i = 0; i < intf.count; ++i) {
        for (int p = 0; p < intf.methods[i].count; ++p)
            out.append(intf.methods[i].params[p].type);
        if (intf.methods[i].result)
            out.append(intf.methods[i].result);
    }
    return out;
}

// Both builders start here, so an interface that is not registered fails before any output is
// written.
InterfaceInfo registered(const InterfaceDesc& intf)
{
    auto info = InvRegistry().interfaceInfo(intf);
    if (!info)
        throw ESOAPError(QStringLiteral("Interface \"%1\" is not registered").arg(utf8(intf.name)));
    return *info;
}

// One xs:schema element: the types of its namespace and, for the service namespace of a document-style
// interface, the request and response elements of each operation.
void writeSchema(QXmlStreamWriter& w, const QString& ns, const QList<TypeInfo>& types, const QStringList& namespaces,
                 const InterfaceInfo* service, bool locations)
{
    // Each schema declares every qN prefix itself, so it is valid both as its own file and inline
    // in the WSDL.
    w.writeStartElement(xs, QStringLiteral("schema"));
    declarePrefixes(w, namespaces);
    // An empty namespace gives a schema with no targetNamespace.
    if (!ns.isEmpty())
        w.writeAttribute(QStringLiteral("targetNamespace"), ns);
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    // A reference to an element of XML Schema itself (xs:schema) needs its namespace imported.
    bool refersToXs = false;
    // A member that references an element whose type is in the XML Schema namespace is the only
    // thing that causes XML Schema to be imported.
    for (const TypeInfo& t : types)
        if (t.type->kind == TypeKind::Class)
            for (int i = 0; i < static_cast<const ClassDesc*>(t.type)->count; ++i) {
                const MemberDesc& m = static_cast<const ClassDesc*>(t.type)->members[i];
                refersToXs |= (m.flags & mfReference) && TypeSet::qname(m.type).first == xs;
            }
    // Every other namespace in the list is imported, whether or not this schema refers to it.
    for (const QString& other : namespaces) {
        if (other == ns || (other == xs && !refersToXs))
            continue;
        w.writeEmptyElement(xs, QStringLiteral("import"));
        w.writeAttribute(QStringLiteral("namespace"), other);
        // schemaLocation is written only for separate files (buildSchemas). Its value is the same
        // name under which buildSchemas' caller is expected to store that namespace's document.
        if (locations && other != xs)
            w.writeAttribute(QStringLiteral("schemaLocation"), schemaFileName(other));
    }
    SchemaWriter sw(w, namespaces);
    for (const TypeInfo& t : types)
        sw.type(t);
    // An HTTP port answers with the result element alone: a list answers as a global element of its own name.
    if (service && service->desc->binding != ibSoap) {
        QSet<QString> declared;
        for (int i = 0; i < service->desc->count; ++i) {
            const TypeDesc* r = service->desc->methods[i].result;
            if (!r || r->kind != TypeKind::List || TypeSet::qname(r).first != ns ||
                declared.contains(TypeSet::qname(r).second))
                continue;
            declared.insert(TypeSet::qname(r).second);
            w.writeEmptyElement(xs, QStringLiteral("element"));
            w.writeAttribute(QStringLiteral("name"), TypeSet::qname(r).second);
            w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
            w.writeAttribute(QStringLiteral("type"), sw.ref(r));
        }
    }
    // The request and response wrapper elements of document style go only into the service's own
    // namespace.
    if (service && service->ns == ns && service->isDocument()) {
        const TSOAPSerializer ser(*service);
        for (int i = 0; i < service->desc->count; ++i) {
            const MethodDesc& m = service->desc->methods[i];
            const QString op = utf8(m.name);
            w.writeStartElement(xs, QStringLiteral("element"));
            w.writeAttribute(QStringLiteral("name"), op);
            w.writeStartElement(xs, QStringLiteral("complexType"));
            w.writeStartElement(xs, QStringLiteral("sequence"));
            for (int p = 0; p < m.count; ++p) {
                // Out parameters do not travel in the request, so they get no element.
                if (m.params[p].mode == pmOut)
                    continue;
                const ParamInfo* pi = service->paramInfo(op, utf8(m.params[p].name));
                // Registered parameter info can rename the element and supply flags. Without it,
                // the descriptor's name and no flags are used. Every request element is optional.
                sw.element(pi && !pi->externalName.isEmpty() ? pi->externalName : utf8(m.params[p].name),
                           m.params[p].type, pi ? pi->flags : 0, true);
            }
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeStartElement(xs, QStringLiteral("element"));
            w.writeAttribute(QStringLiteral("name"), op + QStringLiteral("Response"));
            w.writeStartElement(xs, QStringLiteral("complexType"));
            w.writeStartElement(xs, QStringLiteral("sequence"));
            if (m.result) {
                // The serializer supplies the result's element name, so the schema matches what it
                // writes. With no parameter info, the result is nillable. A method without a
                // result gets an empty response sequence.
                const QString result = ser.returnElementName(i);
                const ParamInfo* pi = service->paramInfo(op, result);
                sw.element(result, m.result, pi ? pi->flags : mfNillable, true);
            }
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        }
    }
    w.writeEndElement();
}

// Namespaces of the types come first, in sorted order, then the service namespace if it is not
// already listed, then XML Schema last. For example, types in "urn:b" and "urn:a" with service
// "urn:svc" give ["urn:a", "urn:b", "urn:svc", xs], which are prefixed q0, q1 and q2.
QStringList namespacesOf(const TypeSet& set, const InterfaceInfo* service)
{
    QStringList out = set.byNamespace().keys();
    if (service && !out.contains(service->ns))
        out.append(service->ns);
    if (!out.contains(xs))
        out.append(xs);
    return out;
}

}  // namespace

// Strips a leading lowercase scheme and its slashes, then turns each run of characters outside
// letters, digits, "_", "." and "-" into "_". For example, "urn:shop:orders" becomes
// "shop_orders.xsd".
QString schemaFileName(const QString& ns)
{
    QString name = ns;
    name.replace(QRegularExpression(QStringLiteral("^[a-z]+:/*")), QString());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return name + QStringLiteral(".xsd");
}

// Returns one document for each namespace except XML Schema. The service namespace gets a document
// even when it has no types, so its wrapper elements have somewhere to go.
QMap<QString, QByteArray> buildSchemas(const QList<const TypeDesc*>& roots, const InterfaceDesc* intf)
{
    std::optional<InterfaceInfo> service;
    QList<const TypeDesc*> all = roots;
    if (intf) {
        service = registered(*intf);
        all += interfaceTypes(*intf);
    }
    const TypeSet set(all);
    const QStringList namespaces = namespacesOf(set, service ? &*service : nullptr);
    QMap<QString, QByteArray> out;
    for (const QString& ns : namespaces) {
        if (ns == xs)
            continue;
        QByteArray doc;
        QXmlStreamWriter w(&doc);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeNamespace(xs, QStringLiteral("xs"));
        // value() gives an empty list for a namespace with no types, such as the service
        // namespace.
        writeSchema(w, ns, set.byNamespace().value(ns), namespaces, service ? &*service : nullptr, true);
        w.writeEndDocument();
        out.insert(ns, doc);
    }
    return out;
}

// Writes the definitions in order: schemas, messages, portType, binding, service. Messages,
// portType and binding refer to one another only through names built the same way from the
// interface and operation names.
QByteArray buildWsdl(const InterfaceDesc& intf, const QString& location)
{
    const InterfaceInfo service = registered(intf);
    const TypeSet set(interfaceTypes(intf));
    const QStringList namespaces = namespacesOf(set, &service);
    // There are three modes: HTTP GET/POST, SOAP rpc/encoded, and SOAP document/literal.
    const bool http = intf.binding != ibSoap;
    const bool rpc = !service.isDocument() && !http;
    const QString name = utf8(intf.name);
    const TSOAPSerializer ser(service);

    QByteArray doc;
    QXmlStreamWriter w(&doc);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(wsdlNs, QStringLiteral("wsdl"));
    if (http) {
        w.writeNamespace(wsdlHttpNs, QStringLiteral("http"));
        w.writeNamespace(wsdlMimeNs, QStringLiteral("mime"));
    } else {
        w.writeNamespace(wsdlSoapNs, QStringLiteral("soap"));
    }
    w.writeNamespace(xs, QStringLiteral("xs"));
    // The service namespace becomes "tns" and every "tns:" reference below depends on it, so an
    // empty namespace throws.
    if (service.ns.isEmpty())
        throw ESOAPError(QStringLiteral("Interface \"%1\" has no namespace").arg(name));
    w.writeNamespace(service.ns, QStringLiteral("tns"));
    w.writeStartElement(wsdlNs, QStringLiteral("definitions"));
    declarePrefixes(w, namespaces);
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeAttribute(QStringLiteral("targetNamespace"), service.ns);

    w.writeStartElement(wsdlNs, QStringLiteral("types"));
    // Only namespaces that have types, plus the service namespace in document style, get an inline
    // schema, with no schemaLocation.
    for (const QString& ns : namespaces)
        if (ns != xs && (set.byNamespace().contains(ns) || (ns == service.ns && service.isDocument())))
            writeSchema(w, ns, set.byNamespace().value(ns), namespaces, &service, false);
    w.writeEndElement();

    for (int i = 0; i < intf.count; ++i) {
        const MethodDesc& m = intf.methods[i];
        const QString op = utf8(m.name);
        // Each operation gets an input message and an output message, named
        // interface_operation_InputMessage or _OutputMessage. The portType refers to these same
        // names.
        for (bool input : {true, false}) {
            w.writeStartElement(wsdlNs, QStringLiteral("message"));
            w.writeAttribute(QStringLiteral("name"),
                             name + u'_' + op +
                                 (input ? QStringLiteral("_InputMessage") : QStringLiteral("_OutputMessage")));
            // An HTTP answer is a single "Body" part given by the result's element. A method
            // without a result has an empty output message.
            if (http && !input) {
                if (m.result) {
                    w.writeEmptyElement(wsdlNs, QStringLiteral("part"));
                    w.writeAttribute(QStringLiteral("name"), QStringLiteral("Body"));
                    w.writeAttribute(QStringLiteral("element"), prefixed(namespaces, m.result));
                }
            } else if (!rpc && !http) {
                w.writeEmptyElement(wsdlNs, QStringLiteral("part"));
                w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
                w.writeAttribute(QStringLiteral("element"),
                                 QStringLiteral("tns:") + op + (input ? QString() : QStringLiteral("Response")));
            } else if (input) {
                for (int p = 0; p < m.count; ++p) {
                    if (m.params[p].mode == pmOut)
                        continue;
                    w.writeEmptyElement(wsdlNs, QStringLiteral("part"));
                    w.writeAttribute(QStringLiteral("name"), utf8(m.params[p].name));
                    w.writeAttribute(QStringLiteral("type"), prefixed(namespaces, m.params[p].type));
                }
            } else if (m.result) {
                w.writeEmptyElement(wsdlNs, QStringLiteral("part"));
                w.writeAttribute(QStringLiteral("name"), ser.returnElementName(i));
                w.writeAttribute(QStringLiteral("type"), prefixed(namespaces, m.result));
            }
            w.writeEndElement();
        }
    }

    w.writeStartElement(wsdlNs, QStringLiteral("portType"));
    w.writeAttribute(QStringLiteral("name"), name);
    for (int i = 0; i < intf.count; ++i) {
        const QString op = utf8(intf.methods[i].name);
        w.writeStartElement(wsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op);
        w.writeEmptyElement(wsdlNs, QStringLiteral("input"));
        w.writeAttribute(QStringLiteral("message"),
                         QStringLiteral("tns:") + name + u'_' + op + QStringLiteral("_InputMessage"));
        w.writeEmptyElement(wsdlNs, QStringLiteral("output"));
        w.writeAttribute(QStringLiteral("message"),
                         QStringLiteral("tns:") + name + u'_' + op + QStringLiteral("_OutputMessage"));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(wsdlNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Binding"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + name);
    if (http) {
        w.writeEmptyElement(wsdlHttpNs, QStringLiteral("binding"));
        w.writeAttribute(QStringLiteral("verb"),
                         intf.binding == ibHttpGet ? QStringLiteral("GET") : QStringLiteral("POST"));
    } else {
        w.writeEmptyElement(wsdlSoapNs, QStringLiteral("binding"));
        w.writeAttribute(QStringLiteral("transport"), QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
        w.writeAttribute(QStringLiteral("style"), rpc ? QStringLiteral("rpc") : QStringLiteral("document"));
    }
    // The loop condition also tests the mode, so only one of the two operation loops writes
    // anything.
    for (int i = 0; i < intf.count && http; ++i) {
        const QString op = utf8(intf.methods[i].name);
        w.writeStartElement(wsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op);
        w.writeEmptyElement(wsdlHttpNs, QStringLiteral("operation"));
        // Each HTTP operation is addressed at "/" followed by its name, relative to the port
        // address.
        w.writeAttribute(QStringLiteral("location"), u'/' + op);
        w.writeStartElement(wsdlNs, QStringLiteral("input"));
        // GET sends the parameters URL-encoded. POST sends them as a form body.
        if (intf.binding == ibHttpGet) {
            w.writeEmptyElement(wsdlHttpNs, QStringLiteral("urlEncoded"));
        } else {
            w.writeEmptyElement(wsdlMimeNs, QStringLiteral("content"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("application/x-www-form-urlencoded"));
        }
        w.writeEndElement();
        w.writeStartElement(wsdlNs, QStringLiteral("output"));
        // mimeXml is written only when the output message has its Body part.
        if (intf.methods[i].result) {
            w.writeEmptyElement(wsdlMimeNs, QStringLiteral("mimeXml"));
            w.writeAttribute(QStringLiteral("part"), QStringLiteral("Body"));
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    for (int i = 0; i < intf.count && !http; ++i) {
        const QString op = utf8(intf.methods[i].name);
        w.writeStartElement(wsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op);
        w.writeEmptyElement(wsdlSoapNs, QStringLiteral("operation"));
        // The SOAPAction value comes from the registered interface, for each operation.
        w.writeAttribute(QStringLiteral("soapAction"), service.soapAction(op));
        for (const char* dir : {"input", "output"}) {
            w.writeStartElement(wsdlNs, QString::fromLatin1(dir));
            w.writeEmptyElement(wsdlSoapNs, QStringLiteral("body"));
            // rpc bodies are encoded in the SOAP encoding and carry the service namespace.
            // Document bodies are literal.
            if (rpc) {
                w.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
                w.writeAttribute(QStringLiteral("encodingStyle"), QString::fromUtf16(nsSoapEncoding));
                w.writeAttribute(QStringLiteral("namespace"), service.ns);
            } else {
                w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(wsdlNs, QStringLiteral("service"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Service"));
    w.writeStartElement(wsdlNs, QStringLiteral("port"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Port"));
    w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + name + QStringLiteral("Binding"));
    // The address element matches the binding's namespace, HTTP or SOAP.
    w.writeEmptyElement(http ? wsdlHttpNs : wsdlSoapNs, QStringLiteral("address"));
    w.writeAttribute(QStringLiteral("location"), location);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return doc;
}

}  // namespace zsoap
