/*
 * Implements the two registries, interface bindings and remotable types, each behind its own
 * mutex, plus settings lookup and table-driven registration. registerBinding walks a
 * BindingTable's RegOps, resolves `a` through setting() where flagged, and dispatches each op to
 * the process-wide InvRegistry or RemClassRegistry. Entries live in std::deque, so appending never
 * moves the ones already stored. Types are also indexed by descriptor address and by namespace
 * plus XML name. Refining ops need their interface or class registered first, so a table must
 * order roInterface or roXSClass before them.
 */
#include "registry.h"

#include <QSet>

namespace zsoap {

// Reads the name="value" pairs of "[A="x", B="y"]". Scanned by hand: a regular expression here cost more than
// the rest of registering every binding at load.
QHash<QString, QString> parseAttributes(const QString& attrs)
{
    QHash<QString, QString> out;
    // Anything not wrapped in brackets, such as a plain rename "CardNo", yields an empty hash;
    // RegisterExternalPropName relies on that to tell the two forms apart.
    const QString s = attrs.trimmed();
    if (!s.startsWith(u'[') || !s.endsWith(u']'))
        return out;
    const QStringView inner = QStringView(s).mid(1, s.size() - 2);
    const qsizetype n = inner.size();
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    const auto skipSpaces = [&](qsizetype i) {
        while (i < n && inner[i].isSpace())
            ++i;
        return i;
    };
    qsizetype i = 0;
    // Commas, spaces and stray characters between pairs are skipped one at a time until the next
    // name starts.
    while (i < n) {
        if (!isWord(inner[i])) {
            ++i;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < n && isWord(inner[i]))
            ++i;
        const qsizetype nameEnd = i;
        qsizetype j = skipSpaces(i);
        // A name not followed by '=' and a quote is dropped; `i` is already past it, so scanning
        // resumes after the name.
        if (j >= n || inner[j] != u'=')
            continue;
        j = skipSpaces(j + 1);
        if (j >= n || inner[j] != u'"')
            continue;
        // The value runs to the next double quote. If that quote is missing, no later pair can
        // match, so the rest of the string yields nothing.
        const qsizetype close = inner.indexOf(u'"', j + 1);
        if (close < 0)
            continue;
        // Example: `[ReturnName="Result", Namespace="urn:a"]` gives ReturnName→Result and
        // Namespace→urn:a. A repeated name keeps its last value, because insert replaces.
        out.insert(inner.mid(nameStart, nameEnd - nameStart).toString(), inner.mid(j + 1, close - j - 1).toString());
        i = close + 1;
    }
    return out;
}

static QString paramKey(const QString& operation, const QString& param)
{
    // The separator keeps ("ab","c") and ("a","bc") from sharing a key in InterfaceInfo::params.
    return operation + u'\n' + param;
}

QString InterfaceInfo::soapAction(const QString& operation) const
{
    QString action = defaultSOAPAction;
    // Every occurrence is replaced in a copy. With "urn:svc#%operationName%" and "GetCard" the
    // result is "urn:svc#GetCard". With no registered action the result is empty.
    return action.replace(QStringLiteral("%operationName%"), operation);
}

const ParamInfo* InterfaceInfo::paramInfo(const QString& operation, const QString& param) const
{
    const auto it = params.constFind(paramKey(operation, param));
    // The pointer refers into this InterfaceInfo. For a copy returned by interfaceInfo, it lives
    // as long as that copy.
    return it == params.cend() ? nullptr : &*it;
}

// ---- invokable registry -------------------------------------------------------------------------------------

InterfaceInfo* TInvokableClassRegistry::find(const InterfaceDesc& intf)
{
    // Callers must already hold m_lock. Interfaces are matched by descriptor address, not by name.
    for (InterfaceInfo& e : m_entries)
        if (e.desc == &intf)
            return &e;
    return nullptr;
}

void TInvokableClassRegistry::RegisterInterface(const InterfaceDesc& intf, const QString& ns,
                                                const QString& wsdlEncoding, const QString& doc, const QString& extName)
{
    QMutexLocker lock(&m_lock);
    // Registering the same descriptor again changes nothing, so the first namespace and encoding
    // stay.
    if (find(intf))
        return;
    InterfaceInfo e;
    e.desc = &intf;
    e.ns = ns;
    e.encoding = wsdlEncoding;
    e.documentation = doc;
    e.externalName = extName;
    m_entries.push_back(std::move(e));
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const InterfaceDesc& intf, const QString& action)
{
    QMutexLocker lock(&m_lock);
    // Only the first action registered for an interface is kept.
    if (InterfaceInfo* e = find(intf); e && !e->hasDefaultSOAPAction) {
        e->defaultSOAPAction = action;
        e->hasDefaultSOAPAction = true;
    }
}

void TInvokableClassRegistry::RegisterInvokeOptions(const InterfaceDesc& intf, TIntfInvokeOption option)
{
    QMutexLocker lock(&m_lock);
    // Options accumulate: ioDocument followed by ioLiteral leaves options at 3.
    if (InterfaceInfo* e = find(intf))
        e->options |= option;
}

void TInvokableClassRegistry::RegisterMethodInfo(const InterfaceDesc& intf, const QString& method,
                                                 const QString& extName, const QString& attrs, int flags)
{
    QMutexLocker lock(&m_lock);
    InterfaceInfo* e = find(intf);
    // The first registration for a method name wins, including its attributes.
    if (!e || e->methods.contains(method))
        return;
    MethodInfo m;
    m.externalName = extName;
    m.attributes = attrs;
    m.flags = flags;
    // ReturnName is parsed out once here; without that attribute it stays empty.
    m.returnName = parseAttributes(attrs).value(QStringLiteral("ReturnName"));
    e->methods.insert(method, m);
}

void TInvokableClassRegistry::RegisterParamInfo(const InterfaceDesc& intf, const QString& method, const QString& param,
                                                const QString& extParam, const QString& attrs, int flags)
{
    QMutexLocker lock(&m_lock);
    InterfaceInfo* e = find(intf);
    if (!e || e->params.contains(paramKey(method, param)))
        return;
    const auto a = parseAttributes(attrs);
    ParamInfo p;
    p.externalName = extParam;
    p.attributes = attrs;
    p.flags = flags;
    // Namespace and ArrayItemName are read from the same attribute string; either one is empty
    // when absent.
    p.ns = a.value(QStringLiteral("Namespace"));
    p.itemName = a.value(QStringLiteral("ArrayItemName"));
    e->params.insert(paramKey(method, param), p);
}

std::optional<InterfaceInfo> TInvokableClassRegistry::interfaceInfo(const InterfaceDesc& intf) const
{
    // A copy is returned, so the caller can read it after the lock is released.
    QMutexLocker lock(&m_lock);
    for (const InterfaceInfo& e : m_entries)
        if (e.desc == &intf)
            return e;
    return std::nullopt;
}

int TInvokableClassRegistry::interfaceCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_entries.size());
}

// ---- remotable type registry --------------------------------------------------------------------------------

// A name resolves to the first registration that used it, so later ones never replace it.
template <class H, class K, class V>
static void keepFirst(H& hash, const K& key, const V& value)
{
    if (!hash.contains(key))
        hash.insert(key, value);
}

void TRemotableTypeRegistry::add(const TypeDesc& type, const QString& ns, const QString& name, const QString& extName,
                                 bool isScalar, TObjMultiOptions multiRef)
{
    QMutexLocker lock(&m_lock);
    // One entry per descriptor address; a repeat call is ignored entirely.
    if (m_byType.contains(&type))
        return;
    TypeInfo t{&type, ns, name, extName, isScalar, multiRef};
    // The index is taken before push_back, so it equals the new entry's position.
    const int index = int(m_entries.size());
    m_byType.insert(&type, index);
    // The key uses the external name when one is given, else the name. ns "urn:a" with name "Card"
    // gives "urn:a\nCard". A later type with the same key is still stored and reachable by
    // typeInfo, but findType keeps returning the first.
    keepFirst(m_byXmlName, ns + u'\n' + t.xmlName(), index);
    m_entries.push_back(std::move(t));
}

void TRemotableTypeRegistry::RegisterXSClass(const ClassDesc& cls, const QString& ns, const QString& name,
                                             const QString& extName, bool isScalar, TObjMultiOptions multiRef)
{
    add(cls, ns, name, extName, isScalar, multiRef);
}

void TRemotableTypeRegistry::RegisterXSInfo(const TypeDesc& type, const QString& ns, const QString& name,
                                            const QString& extName)
{
    // Non-class types are always registered as non-scalar with default multi-reference handling.
    add(type, ns, name, extName, false, ocDefault);
}

void TRemotableTypeRegistry::RegisterExternalPropName(const ClassDesc& cls, const QString& member,
                                                      const QString& extName)
{
    QMutexLocker lock(&m_lock);
    if (!m_byType.contains(&cls))
        return;
    const QPair<const ClassDesc*, QString> key(&cls, member);
    const auto attrs = parseAttributes(extName);
    // A bracketed string without ArrayItemName is ignored rather than treated as a rename.
    if (!attrs.isEmpty()) {
        if (attrs.contains(QStringLiteral("ArrayItemName")))
            keepFirst(m_itemNames, key, attrs.value(QStringLiteral("ArrayItemName")));
    } else if (!extName.isEmpty()) {
        // An empty plain name registers nothing, so memberElementName keeps the member's own name.
        keepFirst(m_renames, key, extName);
    }
}

const TypeDesc* TRemotableTypeRegistry::findType(const QString& ns, const QString& xmlName) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_byXmlName.constFind(ns + u'\n' + xmlName);
    // The stored index is always valid, because entries are only ever appended.
    return it == m_byXmlName.cend() ? nullptr : m_entries[size_t(*it)].type;
}

std::optional<TypeInfo> TRemotableTypeRegistry::typeInfo(const TypeDesc& type) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_byType.constFind(&type);
    if (it == m_byType.cend())
        return std::nullopt;
    return m_entries[size_t(*it)];
}

// What was registered for a member on the class or, failing that, on its nearest base class that has it.
static const QString* memberEntry(const QHash<QPair<const ClassDesc*, QString>, QString>& hash, const ClassDesc& cls,
                                  const QString& member)
{
    // The walk goes from the class up its base chain, so an entry on a derived class shadows one
    // on a base. The empty check avoids the walk when nothing was registered.
    if (!hash.isEmpty())
        for (const ClassDesc* c = &cls; c; c = c->base)
            if (auto it = hash.constFind({c, member}); it != hash.cend())
                return &*it;
    return nullptr;
}

QString TRemotableTypeRegistry::arrayItemName(const ClassDesc& cls, const char* member) const
{
    QMutexLocker lock(&m_lock);
    const QString* item = memberEntry(m_itemNames, cls, QString::fromUtf8(member));
    return item ? *item : QString();
}

QString TRemotableTypeRegistry::memberElementName(const ClassDesc& cls, const char* member) const
{
    // The conversion is done before locking, so the locked section is just the lookup.
    const QString name = QString::fromUtf8(member);
    QMutexLocker lock(&m_lock);
    const QString* renamed = memberEntry(m_renames, cls, name);
    return renamed ? *renamed : name;
}

int TRemotableTypeRegistry::typeCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_entries.size());
}

QList<TypeInfo> TRemotableTypeRegistry::types() const
{
    QMutexLocker lock(&m_lock);
    return QList<TypeInfo>(m_entries.begin(), m_entries.end());
}

TInvokableClassRegistry& InvRegistry()
{
    // A function-local static is built on first use, under C++ thread-safe initialization. The
    // registry therefore exists even when registration runs from other static initializers.
    static TInvokableClassRegistry registry;
    return registry;
}

TRemotableTypeRegistry& RemClassRegistry()
{
    static TRemotableTypeRegistry registry;
    return registry;
}

// ---- settings and table-driven registration -----------------------------------------------------------------

static QMutex settingsLock;

static SettingsReader& settingsReader()
{
    // Access goes through settingsLock in setSettingsReader and setting.
    static SettingsReader reader;
    return reader;
}

void setSettingsReader(SettingsReader reader)
{
    QMutexLocker lock(&settingsLock);
    settingsReader() = std::move(reader);
}

QString setting(const QString& key)
{
    QMutexLocker lock(&settingsLock);
    // An installed reader fully replaces the environment lookup, even when it returns an empty
    // string.
    if (settingsReader())
        return settingsReader()(key);
    QString env = QStringLiteral("ZID_") + key.toUpper();
    // Key "soap/ns" becomes ZID_SOAP/NS and then ZID_SOAP_NS. An unset variable gives an empty
    // string.
    env.replace(u'/', u'_');
    return qEnvironmentVariable(env.toLocal8Bit().constData());
}

void registerBinding(const BindingTable& table)
{
    // Held for the whole run, so that a second caller returns only once the binding is complete.
    static QMutex lock;
    static QSet<const BindingTable*> done;
    QMutexLocker guard(&lock);
    if (done.contains(&table))
        return;
    // The table is marked before its ops run. Because the lock is held throughout, no other caller
    // can see the mark while registration is still incomplete.
    done.insert(&table);
    // A null field becomes an empty QString, so absent optional arguments act like the defaults.
    const auto str = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    TInvokableClassRegistry& inv = InvRegistry();
    TRemotableTypeRegistry& rem = RemClassRegistry();
    for (int i = 0; i < table.count; ++i) {
        const RegOp& r = table.ops[i];
        // While the binding lock is held, this also takes settingsLock, always in that order.
        const QString a = r.aIsSetting ? setting(str(r.a)) : str(r.a);
        const auto* intf = static_cast<const InterfaceDesc*>(r.subject);
        // Both casts are formed up front; each case uses only the one matching its op kind.
        const auto* cls = static_cast<const ClassDesc*>(r.subject);
        switch (r.op) {
        case roInterface: inv.RegisterInterface(*intf, a, str(r.b), str(r.c), str(r.d)); break;
        case roDefaultSOAPAction: inv.RegisterDefaultSOAPAction(*intf, a + str(r.b)); break;  // b: after a setting
        case roInvokeOptions: inv.RegisterInvokeOptions(*intf, TIntfInvokeOption(r.flags)); break;
        case roMethodInfo: inv.RegisterMethodInfo(*intf, a, str(r.b), str(r.c), r.flags); break;
        case roParamInfo: inv.RegisterParamInfo(*intf, a, str(r.b), str(r.c), str(r.d), r.flags); break;
        // Class registrations from tables always use the non-scalar, default multi-reference
        // settings.
        case roXSClass: rem.RegisterXSClass(*cls, a, str(r.b), str(r.c)); break;
        case roXSInfo: rem.RegisterXSInfo(*static_cast<const TypeDesc*>(r.subject), a, str(r.b), str(r.c)); break;
        case roExternalPropName: rem.RegisterExternalPropName(*cls, a, str(r.b)); break;
        }
    }
}

void registerBindings(const BindingTable* const* tables)
{
    // The list ends at the first null pointer, and each table is still registered only once.
    for (; *tables; ++tables)
        registerBinding(**tables);
}

}  // namespace zsoap
