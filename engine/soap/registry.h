#pragma once
// The invokable and remotable type registries: what a binding registers when the module loads, and the lookups
// the serializer makes. Each registry locks itself on every call; entries are never removed, and registering
// something that is already registered changes nothing.

#include "TRemotable.h"

#include <QHash>
#include <QMutex>

#include <deque>
#include <functional>
#include <optional>

namespace zsoap {

// ---- interface descriptors ----------------------------------------------------------------------------------

enum ParamMode : quint8 { pmIn = 0, pmInOut = 1, pmOut = 2 };

struct ParamDesc {
    const char* name;
    const TypeDesc* type;
    quint8 mode;
};

struct MethodDesc {
    const char* name;
    const ParamDesc* params;
    int count;
    const TypeDesc* result;  // null: the operation returns nothing
    const char* returnName;  // the return element when no ReturnName is registered; null: the style's default
};

// How a port takes its calls: SOAP envelopes, or (ASP.NET's HTTP ports) the parameters as an HTML form at the
// operation's own address, in the query (GET) or the body (POST), answered by the result element alone.
enum InterfaceBinding : quint8 { ibSoap = 0, ibHttpGet = 1, ibHttpPost = 2 };

struct InterfaceDesc {
    const char* name;
    const char* guid;
    const MethodDesc* methods;
    int count;
    InterfaceBinding binding;
};

enum TIntfInvokeOption { ioDefault = 0, ioDocument = 1, ioLiteral = 2, ioSOAP12 = 4 };
enum TObjMultiOptions { ocDefault = 0, ocMultiRef = 1, ocNoMultiRef = 2 };

// "[Key="value", Other="value"]" into its pairs; anything else gives no pairs.
QHash<QString, QString> parseAttributes(const QString& attrs);

// ---- invokable registry -------------------------------------------------------------------------------------

struct ParamInfo {
    QString externalName;
    QString attributes;
    int flags = 0;
    QString ns;  // Namespace attribute
    QString itemName;  // ArrayItemName attribute
};

struct MethodInfo {
    QString externalName;
    QString attributes;
    int flags = 0;
    QString returnName;  // ReturnName attribute
};

struct InterfaceInfo {
    const InterfaceDesc* desc = nullptr;
    QString ns, encoding, documentation, externalName;
    QString defaultSOAPAction;
    bool hasDefaultSOAPAction = false;
    int options = ioDefault;
    QHash<QString, MethodInfo> methods;
    QHash<QString, ParamInfo> params;  // key: operation + '\n' + parameter

    bool isDocument() const { return options & ioDocument; }
    // The registered action with the operation's name in place of "%operationName%".
    QString soapAction(const QString& operation) const;
    const ParamInfo* paramInfo(const QString& operation, const QString& param) const;
};

class TInvokableClassRegistry {
public:
    void RegisterInterface(const InterfaceDesc& intf, const QString& ns, const QString& wsdlEncoding = {},
                           const QString& doc = {}, const QString& extName = {});
    // The calls below have no effect for an interface that is not registered yet.
    void RegisterDefaultSOAPAction(const InterfaceDesc& intf, const QString& action);
    void RegisterInvokeOptions(const InterfaceDesc& intf, TIntfInvokeOption option);
    void RegisterMethodInfo(const InterfaceDesc& intf, const QString& method, const QString& extName,
                            const QString& attrs, int flags);
    void RegisterParamInfo(const InterfaceDesc& intf, const QString& method, const QString& param,
                           const QString& extParam, const QString& attrs, int flags);

    std::optional<InterfaceInfo> interfaceInfo(const InterfaceDesc& intf) const;
    int interfaceCount() const;

private:
    InterfaceInfo* find(const InterfaceDesc& intf);
    mutable QMutex m_lock;
    std::deque<InterfaceInfo> m_entries;
};

// ---- remotable type registry --------------------------------------------------------------------------------

struct TypeInfo {
    const TypeDesc* type = nullptr;
    QString ns, name, externalName;
    bool isScalar = false;
    TObjMultiOptions multiRef = ocDefault;
    QString xmlName() const { return externalName.isEmpty() ? name : externalName; }
};

class TRemotableTypeRegistry {
public:
    void RegisterXSClass(const ClassDesc& cls, const QString& ns, const QString& name, const QString& extName = {},
                         bool isScalar = false, TObjMultiOptions multiRef = ocDefault);
    void RegisterXSInfo(const TypeDesc& type, const QString& ns, const QString& name, const QString& extName = {});
    // Ignored while the class is not registered. An attribute string ("[ArrayItemName="x"]") sets the member's
    // list item name; a plain name renames the member's element.
    void RegisterExternalPropName(const ClassDesc& cls, const QString& member, const QString& extName);

    // First registered type with this namespace and XML name, null when there is none.
    const TypeDesc* findType(const QString& ns, const QString& xmlName) const;
    std::optional<TypeInfo> typeInfo(const TypeDesc& type) const;
    // Item element name registered for a list member of the class or of a class it derives from; empty if none.
    QString arrayItemName(const ClassDesc& cls, const char* member) const;
    // Element name registered for a member (its own name when not renamed).
    QString memberElementName(const ClassDesc& cls, const char* member) const;
    int typeCount() const;
    // Every registration in order, for tools that describe what the bindings hold.
    QList<TypeInfo> types() const;

private:
    void add(const TypeDesc& type, const QString& ns, const QString& name, const QString& extName, bool isScalar,
             TObjMultiOptions multiRef);
    mutable QMutex m_lock;
    std::deque<TypeInfo> m_entries;
    QHash<const TypeDesc*, int> m_byType;
    QHash<QString, int> m_byXmlName;  // namespace + '\n' + XML name -> first entry
    QHash<QPair<const ClassDesc*, QString>, QString> m_itemNames, m_renames;
};

TInvokableClassRegistry& InvRegistry();
TRemotableTypeRegistry& RemClassRegistry();

// ---- table-driven registration of a binding -----------------------------------------------------------------

enum RegOpKind : quint8 {
    roInterface,
    roDefaultSOAPAction,
    roInvokeOptions,
    roMethodInfo,
    roParamInfo,
    roXSClass,
    roXSInfo,
    roExternalPropName
};

// One registration call. The arguments follow the call's own order after its subject; `a` holds a setting key
// instead of a literal when `aIsSetting` is set (namespaces that belong to the installation, not the binding).
// A default SOAP action is `a` followed by `b` (an action that starts with a namespace that is a setting).
struct RegOp {
    RegOpKind op;
    const void* subject;  // InterfaceDesc, ClassDesc or TypeDesc
    const char *a, *b, *c, *d;
    int flags;
    bool aIsSetting;
};

struct BindingTable {
    const char* name;
    const RegOp* ops;
    int count;
};

// Runs the calls of one binding once per process; later calls for the same table do nothing.
void registerBinding(const BindingTable& table);
// The same for each table of a generated list ending in nullptr (TARGET_bindings of zid_soap_bindings).
void registerBindings(const BindingTable* const* tables);

// Settings come from the installation. The default reader takes the environment variable named "ZID_" followed
// by the key in upper case with '/' turned into '_' ("soap/PamCardNamespace" -> ZID_SOAP_PAMCARDNAMESPACE).
using SettingsReader = std::function<QString(const QString& key)>;
void setSettingsReader(SettingsReader reader);
QString setting(const QString& key);

}  // namespace zsoap
