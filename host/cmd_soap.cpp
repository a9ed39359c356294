// zid050 soap: the module's SOAP bindings for people who integrate with the services. Lists and describes
// what the registries hold, writes a binding's WSDL, and calls an operation with arguments read from JSON.
#include "cli.h"
#include "commands.h"

#include "bindings.h"
#include "registry.h"
#include "TSOAPSerializer.h"
#include "THTTPReqResp.h"
#include "wsdl.h"
#include "Error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// The generated table of every binding folder (see zid_soap_bindings).
extern const zsoap::BindingTable* const zid_service_tables_bindings[];

namespace {

using namespace zsoap;

// Implements the "soap" command: cmdSoap hands its first argument to list, describe, wsdl or call,
// and each of them resolves names against the entries that bindings() builds from the generated
// table. describe and call work through the InterfaceInfo the invocation registry holds for an
// interface, and they name operations and parameters by their external names when these are
// registered. call reads a JSON object into Values with ValueReader, which owns every object it
// builds until a parameter takes it. It then invokes the operation through TInvokable and writes
// the result and the out and inout arguments back with toJson. Bad command lines end through
// cl.usageError, while ESOAPError and zcore::Error are reported through cli::reportError with a
// failure code.
const QString kCommand = QStringLiteral("soap");

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// One row of "soap list". intf is null for a folder that registers only types; table and types are
// the same for every entry made from one folder.
struct Binding {
    const BindingTable* table = nullptr;
    const InterfaceDesc* intf = nullptr;
    QList<const TypeDesc*> types;  // what the binding registers with the type registry, in order
};

// One entry per interface (a binding folder may register several ports of one service), or one for a folder
// that registers types only.
QList<Binding> bindings()
{
    // Registration runs before any table is read, and it runs again on every call, so each
    // findBinding and bindingName call repeats it as well.
    registerAllBindings();
    QList<Binding> out;
    // The generated table ends with a null pointer, which stops this walk.
    for (const BindingTable* const* t = zid_service_tables_bindings; *t; ++t) {
        Binding b;
        b.table = *t;
        QList<const InterfaceDesc*> interfaces;
        // Of the registration steps, only interfaces and the two kinds of XML Schema type are
        // kept, in table order; all other kinds of step are skipped.
        for (int i = 0; i < b.table->count; ++i) {
            const RegOp& op = b.table->ops[i];
            if (op.op == roInterface)
                interfaces << static_cast<const InterfaceDesc*>(op.subject);
            else if (op.op == roXSClass || op.op == roXSInfo)
                b.types << static_cast<const TypeDesc*>(op.subject);
        }
        // The placeholder keeps a types-only folder in the output, so list shows it with "-" and
        // describe can still list its types.
        if (interfaces.isEmpty())
            interfaces << nullptr;
        // Each interface gets its own copy of b. For example, a folder with two interfaces and
        // five types gives two entries that each carry all five types.
        for (const InterfaceDesc* intf : interfaces) {
            b.intf = intf;
            out << b;
        }
    }
    return out;
}

// A binding by its folder name (its first interface) or an interface's name.
std::optional<Binding> findBinding(const QString& name)
{
    // This is the first match in table order. Because a folder's entries come out in sequence, a
    // folder name always finds its first interface, or the placeholder for a types-only folder.
    for (const Binding& b : bindings())
        if (name == utf8(b.table->name) || (b.intf && name == utf8(b.intf->name)))
            return b;
    return std::nullopt;
}

// The name "list" shows: the folder's for its first interface, the interface's own for the others.
QString bindingName(const Binding& b)
{
    // The entry found by folder name is the folder's first one. Only a later entry of the same
    // folder is shown by its interface name. A types-only entry compares equal here (both intf are
    // null), so b.intf is never dereferenced for it.
    const auto first = findBinding(utf8(b.table->name));
    return first && first->intf != b.intf ? utf8(b.intf->name) : utf8(b.table->name);
}

// Registered types show their XML name. An unregistered list shows its item's name followed by
// "[]", resolved recursively; anything else shows its class name, and a null type shows
// "(nothing)".
QString typeName(const TypeDesc* t)
{
    if (!t)
        return QStringLiteral("(nothing)");
    if (const auto info = RemClassRegistry().typeInfo(*t))
        return info->xmlName();
    if (t->kind == TypeKind::List)
        return typeName(static_cast<const ListDesc*>(t)->item) + QStringLiteral("[]");
    return utf8(t->name);
}

// The words come out in a fixed order and are joined by spaces; for example, mfOptional|mfNillable
// gives "optional nillable". No flags give an empty string, and callers then leave out the
// parentheses.
QString flagText(int flags)
{
    QStringList f;
    if (flags & mfOptional)
        f << QStringLiteral("optional");
    if (flags & mfUnbounded)
        f << QStringLiteral("unbounded");
    if (flags & mfNillable)
        f << QStringLiteral("nillable");
    if (flags & mfUnqualified)
        f << QStringLiteral("unqualified");
    if (flags & mfReference)
        f << QStringLiteral("reference");
    return f.join(QLatin1Char(' '));
}

// The registered external name wins when it is present and not empty. The result is the name that
// describe prints and that call expects as a JSON key.
QString paramName(const InterfaceInfo& info, const MethodDesc& m, const ParamDesc& p)
{
    const ParamInfo* pi = info.paramInfo(utf8(m.name), utf8(p.name));
    return pi && !pi->externalName.isEmpty() ? pi->externalName : utf8(p.name);
}

// A parameter with no registered ParamInfo has no flags.
int paramFlags(const InterfaceInfo& info, const MethodDesc& m, const ParamDesc& p)
{
    const ParamInfo* pi = info.paramInfo(utf8(m.name), utf8(p.name));
    return pi ? pi->flags : 0;
}

// This uses the same fallback as paramName, but for the operation, through the interface's method
// map.
QString operationName(const InterfaceInfo& info, const MethodDesc& m)
{
    const auto it = info.methods.constFind(utf8(m.name));
    return it != info.methods.cend() && !it->externalName.isEmpty() ? it->externalName : utf8(m.name);
}

// Either the descriptor's name or the external name is accepted. The result is an index into
// desc->methods, or -1 when no method matches.
int findOperation(const InterfaceInfo& info, const QString& name)
{
    for (int i = 0; i < info.desc->count; ++i)
        if (name == utf8(info.desc->methods[i].name) || name == operationName(info, info.desc->methods[i]))
            return i;
    return -1;
}

// Both failures become ESOAPError, which describe catches. The InterfaceInfo is returned by value.
InterfaceInfo interfaceOf(const Binding& b)
{
    if (!b.intf)
        throw ESOAPError(QStringLiteral("Binding \"%1\" declares no interface").arg(utf8(b.table->name)));
    auto info = InvRegistry().interfaceInfo(*b.intf);
    if (!info)
        throw ESOAPError(QStringLiteral("Interface \"%1\" is not registered").arg(utf8(b.intf->name)));
    return *info;
}

// ---- list and describe ------------------------------------------------------------------------------------

int list(const QStringList& args)
{
    // A value from parse means the command ends there with that code.
    cli::CommandLine cl(QStringLiteral("soap list"),
                        QStringLiteral("The registered bindings with their operation and contract counts."));
    if (const auto stop = cl.parse(args))
        return *stop;
    cli::Output out;
    // A negative field width in QString::arg pads on the right, so the text is left-aligned, and a
    // positive width right-aligns. Rows below use the same widths, so the columns line up.
    out.stream() << QStringLiteral("%1 %2 %3 %4\n")
                        .arg(QStringLiteral("BINDING"), -22)
                        .arg(QStringLiteral("INTERFACE"), -30)
                        .arg(QStringLiteral("OPERATIONS"), 10)
                        .arg(QStringLiteral("CONTRACTS"), 10);
    for (const Binding& b : bindings()) {
        // Contracts are the class types that are not element classes. Enums, lists and element
        // classes add nothing; a bool adds 0 or 1.
        int contracts = 0;
        for (const TypeDesc* t : b.types)
            contracts += t->kind == TypeKind::Class && !static_cast<const ClassDesc*>(t)->element;
        out.stream() << QStringLiteral("%1 %2 %3 %4\n")
                            .arg(bindingName(b), -22)
                            .arg(b.intf ? utf8(b.intf->name) : QStringLiteral("-"), -30)
                            .arg(b.intf ? b.intf->count : 0, 10)
                            .arg(contracts, 10);
    }
    // The exit code depends on whether the buffered output could be written.
    return out.finish(kCommand) ? cli::kOk : cli::kFailure;
}

// Builds a one-line signature. For example, an out parameter x of type T, an in parameter y of
// type U and a result of type R give "op(out x: T, y: U) -> R"; in parameters get no prefix.
QString operationLine(const InterfaceInfo& info, const MethodDesc& m)
{
    QStringList params;
    for (int p = 0; p < m.count; ++p) {
        QString s = paramName(info, m, m.params[p]) + QStringLiteral(": ") + typeName(m.params[p].type);
        if (m.params[p].mode == pmInOut)
            s.prepend(QStringLiteral("inout "));
        else if (m.params[p].mode == pmOut)
            s.prepend(QStringLiteral("out "));
        params << s;
    }
    QString line = operationName(info, m) + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (m.result)
        line += QStringLiteral(" -> ") + typeName(m.result);
    return line;
}

// HTTP GET and POST bindings are named first; only the other bindings are called document/literal
// or rpc/encoded, depending on isDocument().
void describeInterface(QTextStream& s, const InterfaceInfo& info)
{
    s << "interface " << (info.externalName.isEmpty() ? utf8(info.desc->name) : info.externalName) << '\n'
      << "  namespace: " << info.ns << '\n'
      << "  style: "
      << (info.desc->binding == ibHttpGet        ? "HTTP GET, parameters as a form in the query"
              : info.desc->binding == ibHttpPost ? "HTTP POST, parameters as a form in the body"
              : info.isDocument()                ? "document/literal"
                                                 : "rpc/encoded")
      << '\n';
    // A default SOAP action is shown only for a SOAP binding.
    if (info.hasDefaultSOAPAction && info.desc->binding == ibSoap)
        s << "  SOAP action: " << info.defaultSOAPAction << '\n';
    s << "  operations: " << info.desc->count << '\n';
    for (int i = 0; i < info.desc->count; ++i)
        s << "    " << operationLine(info, info.desc->methods[i]) << '\n';
}

// index must be a valid method index, such as a non-negative result of findOperation.
void describeOperation(QTextStream& s, const InterfaceInfo& info, int index)
{
    const MethodDesc& m = info.desc->methods[index];
    const QString op = operationName(info, m);
    s << "operation " << op << '\n';
    // A SOAP operation shows its action; other bindings address an operation by appending its
    // external name to the endpoint.
    if (info.desc->binding == ibSoap)
        s << "  SOAP action: " << info.soapAction(op) << '\n';
    else
        s << "  address: the endpoint's followed by /" << op << '\n';
    for (int p = 0; p < m.count; ++p) {
        const ParamDesc& pd = m.params[p];
        const QString flags = flagText(paramFlags(info, m, pd));
        s << "  "
          << (pd.mode == pmIn        ? "in    "
                  : pd.mode == pmOut ? "out   "
                                     : "inout ")
          << paramName(info, m, pd) << ": " << typeName(pd.type)
          << (flags.isEmpty() ? QString() : QStringLiteral(" (") + flags + QLatin1Char(')')) << '\n';
    }
    // The result's name comes from the serializer, which is the same name call uses for the result
    // key in its JSON answer.
    if (m.result)
        s << "  returns " << TSOAPSerializer(info).returnElementName(index) << ": " << typeName(m.result) << '\n';
}

void describeType(QTextStream& s, const TypeDesc* t)
{
    const auto info = RemClassRegistry().typeInfo(*t);
    // The namespace appears in braces only for a type the class registry knows.
    s << "type " << typeName(t) << (info ? QStringLiteral(" {%1}").arg(info->ns) : QString()) << '\n';
    // A class line is added only when the XML name differs from the class name.
    if (utf8(t->name) != typeName(t))
        s << "  class: " << utf8(t->name) << '\n';
    switch (t->kind) {
    case TypeKind::Enum: {
        const auto* e = static_cast<const EnumDesc*>(t);
        s << "  enumeration of " << e->count << '\n';
        for (int i = 0; i < e->count; ++i)
            s << "    " << utf8(e->names[i]) << '\n';
        break;
    }
    case TypeKind::List: s << "  list of " << typeName(static_cast<const ListDesc*>(t)->item) << '\n'; break;
    case TypeKind::Class: {
        const auto* cls = static_cast<const ClassDesc*>(t);
        if (cls->base)
            s << "  derives from " << typeName(cls->base) << '\n';
        // Prepending while walking up the bases puts the root base first, so members print from
        // the root down to cls, and inherited ones are tagged with the class that declares them.
        QList<const ClassDesc*> chain;
        for (const ClassDesc* c = cls; c; c = c->base)
            chain.prepend(c);
        for (const ClassDesc* c : chain)
            for (int i = 0; i < c->count; ++i) {
                const MemberDesc& md = c->members[i];
                const QString flags = flagText(md.flags);
                // When the registered element name differs from the member's own name, the member
                // name is shown in brackets after it.
                const QString element = RemClassRegistry().memberElementName(*c, md.name);
                s << "    " << element << ": " << typeName(md.type)
                  << (flags.isEmpty() ? QString() : QStringLiteral(" (") + flags + QLatin1Char(')'));
                if (element != utf8(md.name))
                    s << " [member " << utf8(md.name) << ']';
                if (c != cls)
                    s << " [from " << typeName(c) << ']';
                s << '\n';
            }
        break;
    }
    // Every kind not handled above lands here, including plain scalar kinds.
    default:
        // A binding's own name for a plain type says which XML Schema type it stands for.
        if (const TypeDesc* plain = plainType(t->kind); plain && plain != t)
            s << "  XML Schema type: " << utf8(plain->name) << '\n';
        break;
    }
}

// Takes a binding and, optionally, one operation or type name.
int describe(const QStringList& args)
{
    cli::CommandLine cl(
        QStringLiteral("soap describe"),
        QStringLiteral("A binding's operations with their parameters, one operation, or one contract's members."));
    cl.addPositionalArgument(QStringLiteral("binding"), QStringLiteral("Binding (folder or interface name)."),
                             QStringLiteral("BINDING"));
    cl.addPositionalArgument(QStringLiteral("name"), QStringLiteral("An operation or a type of the binding."),
                             QStringLiteral("[OPERATION|TYPE]"));
    if (const auto stop = cl.parse(args))
        return *stop;
    const QStringList pos = cl.parser().positionalArguments();
    // Zero positional arguments, or more than two, is a usage error.
    if (pos.isEmpty() || pos.size() > 2)
        return cl.usageError(QStringLiteral("Expected BINDING and at most one OPERATION or TYPE"));
    const auto b = findBinding(pos[0]);
    if (!b)
        return cl.usageError(QStringLiteral("Unknown binding: %1 (see \"zid050 soap list\")").arg(pos[0]));
    cli::Output out;
    try {
        // With only a binding, its interface (if any) is shown, then its type list.
        if (pos.size() == 1) {
            if (b->intf)
                describeInterface(out.stream(), interfaceOf(*b));
            out.stream() << "types: " << b->types.size() << '\n';
            for (const TypeDesc* t : b->types)
                out.stream() << "    " << typeName(t) << '\n';
        } else {
            // Operations are looked up before types, so a name that is both describes the
            // operation. A types-only binding goes straight to the type search.
            const int op = b->intf ? findOperation(interfaceOf(*b), pos[1]) : -1;
            if (op >= 0) {
                describeOperation(out.stream(), interfaceOf(*b), op);
            } else {
                // A class name is unique; an XML name may be used in several namespaces: all of them then.
                QList<const TypeDesc*> found;
                // A match on the class name replaces the list with that one type. Only when no
                // class name matches is every type whose XML name matches collected.
                for (const TypeDesc* t : b->types)
                    if (pos[1] == utf8(t->name))
                        found = {t};
                if (found.isEmpty())
                    for (const TypeDesc* t : b->types)
                        if (pos[1] == typeName(t))
                            found << t;
                if (found.isEmpty())
                    return cl.usageError(
                        QStringLiteral("Binding %1 has no operation or type named %2").arg(pos[0], pos[1]));
                for (const TypeDesc* t : found)
                    describeType(out.stream(), t);
            }
        }
    } catch (const ESOAPError& e) {
        cli::reportError(kCommand, e.message());
        return cli::kFailure;
    }
    return out.finish(kCommand) ? cli::kOk : cli::kFailure;
}

// Writes the WSDL built for the binding's interface. A folder name resolves to its first
// interface.
int wsdl(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("soap wsdl"),
                        QStringLiteral("Write a binding's WSDL 1.1 document, its schema inline."));
    cl.addPositionalArgument(QStringLiteral("binding"), QStringLiteral("Binding (folder or interface name)."),
                             QStringLiteral("BINDING"));
    const QCommandLineOption location(QStringLiteral("location"),
                                      QStringLiteral("Service address written into the WSDL."), QStringLiteral("URL"),
                                      QStringLiteral("http://localhost/"));
    cl.parser().addOption(location);
    if (const auto stop = cl.parse(args))
        return *stop;
    const QStringList pos = cl.parser().positionalArguments();
    if (pos.size() != 1)
        return cl.usageError(QStringLiteral("Expected one BINDING"));
    const auto b = findBinding(pos[0]);
    if (!b)
        return cl.usageError(QStringLiteral("Unknown binding: %1 (see \"zid050 soap list\")").arg(pos[0]));
    try {
        // A types-only binding has nothing to describe in a WSDL, so it is reported as a failure
        // rather than a usage error.
        if (!b->intf)
            throw ESOAPError(QStringLiteral("Binding \"%1\" declares no interface").arg(pos[0]));
        return cli::print(kCommand, QString::fromUtf8(buildWsdl(*b->intf, cl.parser().value(location))))
            ? cli::kOk
            : cli::kFailure;
    } catch (const ESOAPError& e) {
        cli::reportError(kCommand, e.message());
        return cli::kFailure;
    }
}

// ---- JSON to values and back ------------------------------------------------------------------------------

// Bad input, with the path of the member it was found at.
struct JsonError {
    // path is built by ValueReader from the parameter name, adding ".member" and "[index]" as it
    // goes down, for example "order.lines[2].qty". call prints it as "path: message".
    QString path, message;
};

// Gives the wording for the "found" part of an error; a value of undefined type reads as
// "nothing".
QString jsonKind(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    default: return QStringLiteral("nothing");
    }
}

// Never returns. The message has the form "expected an integer, found a string".
[[noreturn]] void expected(const QString& path, const QString& what, const QJsonValue& v)
{
    throw JsonError{path, QStringLiteral("expected %1, found %2").arg(what, jsonKind(v))};
}

qint64 jsonInteger(const QString& path, const TypeDesc* t, const QJsonValue& v)
{
    qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    if (t->kind == TypeKind::Short)
        lo = -32768, hi = 32767;
    else if (t->kind == TypeKind::UnsignedByte)
        lo = 0, hi = 255;
    else if (t->kind == TypeKind::Long)
        lo = -(qint64(1) << 53), hi = qint64(1) << 53;  // what a JSON number carries exactly
    bool ok = false;
    qint64 n = 0;
    if (v.isDouble()) {
        // The range first: converting a double outside it is undefined.
        const double d = v.toDouble();
        ok = d >= double(lo) && d <= double(hi) && d == std::trunc(d);
        if (ok)
            n = qint64(d);
    } else if (v.isString() && t->kind == TypeKind::Long) {
        // The string form is only taken for Long, and toLongLong accepts the full 64-bit range.
        n = v.toString().toLongLong(&ok);  // longs past 2^53 travel as strings
    } else {
        expected(path, QStringLiteral("an integer"), v);
    }
    // The message shows at most 64 characters of a string, or the number with 17 significant
    // digits.
    if (!ok)
        throw JsonError{
            path,
            QStringLiteral("%1 is not a whole number of type %2")
                .arg(v.isString() ? v.toString().left(64) : QString::number(v.toDouble(), 'g', 17), utf8(t->name))};
    return n;
}

// Turns the JSON arguments of one call into Values. Every object it creates is recorded in m_loose
// until it is handed over: into a member, into a list, or to the caller through take. When a
// JsonError leaves a call midway, the destructor deletes whatever was built but not handed over.
class ValueReader {
public:
    // What was built for a value the reader did not hand over (a refused later item, a refused member).
    ~ValueReader() { qDeleteAll(m_loose); }

    // A parameter's value, handed to the caller whole.
    OwnedValue take(const QString& path, const TypeDesc* t, const QJsonValue& v)
    {
        // If read throws, nothing is adopted, and the partial objects are freed when the reader
        // goes away. On success, adopt takes the object out of m_loose before OwnedValue takes it
        // on, so the object has exactly one owner.
        Value value = read(path, t, v);
        adopt(value);
        return OwnedValue(std::move(value));
    }

private:
    Value read(const QString& path, const TypeDesc* t, const QJsonValue& v)
    {
        // JSON null, or a missing value, gives an empty Value for any type, so the parameter or
        // member stays unset.
        if (v.isNull() || v.isUndefined())
            return {};
        switch (t->kind) {
        case TypeKind::String:
            if (!v.isString())
                expected(path, QStringLiteral("a string"), v);
            return v.toString();
        case TypeKind::Xml:
            if (!v.isString())
                expected(path, QStringLiteral("XML as a string"), v);
            return v.toString();
        case TypeKind::Int:
        case TypeKind::Long:
        case TypeKind::Short:
        // All four integer kinds share jsonInteger, which applies each kind's range.
        case TypeKind::UnsignedByte: return jsonInteger(path, t, v);
        case TypeKind::Double:
            if (v.isDouble())
                return v.toDouble();
            // Only the exact strings "NaN", "INF" and "-INF" are accepted, which are the forms
            // toJson writes back.
            if (v.isString()) {
                const QString s = v.toString();
                if (s == QLatin1String("NaN"))
                    return std::numeric_limits<double>::quiet_NaN();
                if (s == QLatin1String("INF") || s == QLatin1String("-INF"))
                    return s.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                          : std::numeric_limits<double>::infinity();
            }
            // expected throws, so control never falls through into the Boolean case.
            expected(path, QStringLiteral("a number (or \"NaN\", \"INF\", \"-INF\")"), v);
        case TypeKind::Boolean:
            if (!v.isBool())
                expected(path, QStringLiteral("true or false"), v);
            return v.toBool();
        // Any JSON value is taken as it is, with no check.
        case TypeKind::Variant: return v.toVariant();
        case TypeKind::Enum: {
            const auto* e = static_cast<const EnumDesc*>(t);
            if (!v.isString())
                expected(path, QStringLiteral("a name of enumeration %1").arg(typeName(t)), v);
            // The name is matched case-sensitively and stored as its position. For example, names
            // {"a", "b"} read "b" as 1.
            for (int i = 0; i < e->count; ++i)
                if (v.toString() == utf8(e->names[i]))
                    return qint64(i);
            throw JsonError{
                path,
                QStringLiteral("\"%1\" is not a member of enumeration %2").arg(v.toString().left(64), typeName(t))};
        }
        case TypeKind::Decimal: {
            // Strings keep every digit; a JSON number is taken in its shortest exact form.
            QString text;
            if (v.isString())
                text = v.toString().trimmed();
            else if (v.isDouble())
                text = QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
            else
                expected(path, QStringLiteral("a decimal (string or number)"), v);
            // The text is checked before construction, and the new object is kept, so a later
            // error in the same call still frees it.
            if (!TXSDecimal::isValid(text))
                throw JsonError{path, QStringLiteral("\"%1\" is not a decimal").arg(text.left(64))};
            return keep(new TXSDecimal(text));
        }
        case TypeKind::DateTime: {
            if (!v.isString())
                expected(path, QStringLiteral("a dateTime string"), v);
            try {
                // The constructor reports bad text with ESOAPError, which is turned into a
                // JsonError that carries the path.
                return keep(new TXSDateTime(v.toString()));
            } catch (const ESOAPError&) {
                throw JsonError{path,
                                QStringLiteral("\"%1\" is not an XML Schema dateTime").arg(v.toString().left(64))};
            }
        }
        case TypeKind::Class: return readObject(path, static_cast<const ClassDesc*>(t), v);
        case TypeKind::List: return readList(path, static_cast<const ListDesc*>(t), v);
        case TypeKind::Bytes: {  // a byte stream travels in JSON as its base64 text
            if (!v.isString())
                expected(path, QStringLiteral("a byte stream as base64 text"), v);
            // With AbortOnBase64DecodingErrors, any character outside base64 makes the result
            // false instead of being skipped.
            auto bytes =
                QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes)
                throw JsonError{path, QStringLiteral("the text is not base64")};
            return *bytes;
        }
        }
        // A kind not handled above gives an empty Value.
        return {};
    }

    // Records o as built but not yet handed over.
    TRemotable* keep(TRemotable* o)
    {
        m_loose.insert(o);
        return o;
    }
    // o now belongs to the object or list that holds it.
    TRemotable* adopt(const Value& v)
    {
        // A Value that holds no object passes through; the return value is then null.
        TRemotable* const* o = std::get_if<TRemotable*>(&v);
        if (o && *o)
            m_loose.remove(*o);
        return o ? *o : nullptr;
    }

    Value readObject(const QString& path, const ClassDesc* cls, const QJsonValue& v)
    {
        if (!v.isObject())
            expected(path, QStringLiteral("an object of type %1").arg(typeName(cls)), v);
        // The JSON is checked first, and an element class with no buildable base is refused before
        // anything is built.
        const ClassDesc* make = cls;
        while (make && make->element)
            make = make->base;  // element classes are written as their type class
        if (!make)
            throw JsonError{path, QStringLiteral("type %1 cannot be built").arg(typeName(cls))};
        // The object is kept before its members are read, so a refused member frees it, together
        // with everything read into it so far.
        TRemotable* obj = keep(make->create());
        QHash<QString, int> byName;  // element name -> store index
        // The map goes over every level of the created object's actual class. Each member's store
        // index is c->first + i, counted across the whole chain.
        for (const ClassDesc* c = &obj->remotableClass(); c; c = c->base)
            for (int i = 0; i < c->count; ++i)
                byName.insert(RemClassRegistry().memberElementName(*c, c->members[i].name), c->first + i);
        const QJsonObject o = v.toObject();
        // An unknown key is refused; members with no key stay unset.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString at = path + QLatin1Char('.') + it.key();
            const auto m = byName.constFind(it.key());
            if (m == byName.cend())
                throw JsonError{at, QStringLiteral("type %1 has no member of that name").arg(typeName(cls))};
            Value value = read(at, obj->memberDesc(*m).type, it.value());
            // The member value is taken out of m_loose before the object stores it, so it is freed
            // with its parent and not a second time by the reader.
            adopt(value);
            obj->setMemberValue(*m, std::move(value));
        }
        return obj;
    }

    // Lists of classes become a TRemotableArray of objects. Lists of plain kinds become a
    // QVariantList, with enum items stored as their index.
    Value readList(const QString& path, const ListDesc* t, const QJsonValue& v)
    {
        if (!v.isArray())
            expected(path, QStringLiteral("an array of %1").arg(typeName(t->item)), v);
        const QJsonArray a = v.toArray();
        if (t->item->kind == TypeKind::Class) {
            // The items stay the reader's until the whole list is read, so that
            // a refused later item frees the earlier ones too.
            QList<Value> items;
            for (qsizetype i = 0; i < a.size(); ++i)
                items.append(read(path + QStringLiteral("[%1]").arg(i), t->item, a.at(i)));
            TRemotableArray out;
            for (const Value& item : items)
                out.append(adopt(item));
            return out;
        }
        // These two kinds are read as objects, which a QVariantList does not take, so the whole
        // list is refused before any item is read.
        if (t->item->kind == TypeKind::Decimal || t->item->kind == TypeKind::DateTime)
            throw JsonError{path, QStringLiteral("lists of %1 are not supported").arg(typeName(t->item))};
        QVariantList out;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const Value item = read(path + QStringLiteral("[%1]").arg(i), t->item, a.at(i));
            out.append(std::visit(
                [](const auto& x) -> QVariant {
                    using X = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<X, QString> || std::is_same_v<X, qint64> ||
                                  std::is_same_v<X, double> || std::is_same_v<X, bool>)
                        return QVariant(x);
                    else if constexpr (std::is_same_v<X, QVariant>)
                        return x;
                    // Any other alternative becomes an empty QVariant.
                    return QVariant();
                },
                item));
        }
        return out;
    }

    // The objects built and not yet handed over; the destructor deletes them.
    QSet<TRemotable*> m_loose;
};

// Declared ahead of use because variantJson and scalarJson call toJson, and toJson calls them
// back.
QJsonValue toJson(const TypeDesc* t, const Value& v);

// A variant as JSON: bytes as base64 text, integers exactly (written from the integer, never through a double).
QJsonValue variantJson(const QVariant& q)
{
    switch (q.typeId()) {
    // Bytes are written as base64 text, the same form ValueReader reads.
    case QMetaType::QByteArray: return QString::fromLatin1(q.toByteArray().toBase64());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QJsonValue(q.toLongLong());
    case QMetaType::Double:
    // Passing through toJson with the double descriptor writes NaN and infinities as the strings
    // "NaN", "INF" and "-INF".
    case QMetaType::Float: return toJson(&xsDouble, Value(q.toDouble()));
    // Nested lists are converted item by item, recursively.
    case QMetaType::QVariantList: {
        QJsonArray out;
        for (const QVariant& item : q.toList())
            out.append(variantJson(item));
        return out;
    }
    default: return QJsonValue::fromVariant(q);
    }
}

// Converts a list item whose item type is known. A null or invalid item becomes JSON null, an enum
// index becomes its name, and a double gets the NaN and INF handling.
QJsonValue scalarJson(const TypeDesc* t, const QVariant& q)
{
    if (q.isNull() || !q.isValid())
        return QJsonValue::Null;
    switch (t->kind) {
    case TypeKind::Enum: return toJson(t, Value(q.toLongLong()));
    case TypeKind::Double: return toJson(t, Value(q.toDouble()));
    default: return variantJson(q);
    }
}

// Dispatches on the alternative the Value holds; t may be null, for example for list items of
// unknown type. An empty Value, or a null object pointer, ends as JSON null.
QJsonValue toJson(const TypeDesc* t, const Value& v)
{
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* n = std::get_if<qint64>(&v)) {
        if (t && t->kind == TypeKind::Enum) {
            const auto* e = static_cast<const EnumDesc*>(t);
            // An index outside the enumeration is written as the bare number. For example, with 3
            // names, the value 5 gives 5.
            return *n >= 0 && *n < e->count ? QJsonValue(utf8(e->names[*n])) : QJsonValue(*n);
        }
        return QJsonValue(*n);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (std::isnan(*d))
            return QStringLiteral("NaN");
        if (std::isinf(*d))
            return *d < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        return *d;
    }
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* q = std::get_if<QVariant>(&v))
        return q->isNull() || !q->isValid() ? QJsonValue(QJsonValue::Null) : variantJson(*q);
    if (const auto* b = std::get_if<QByteArray>(&v))
        return QString::fromLatin1(b->toBase64());
    // The item type is null unless t is a list, and list items then fall back to variantJson.
    const TypeDesc* item = t && t->kind == TypeKind::List ? static_cast<const ListDesc*>(t)->item : nullptr;
    if (const auto* a = std::get_if<TRemotableArray>(&v)) {
        QJsonArray out;
        for (TRemotable* o : *a)
            out.append(toJson(item, Value(o)));
        return out;
    }
    if (const auto* a = std::get_if<QVariantList>(&v)) {
        QJsonArray out;
        for (const QVariant& q : *a)
            out.append(item ? scalarJson(item, q) : variantJson(q));
        return out;
    }
    if (const auto* p = std::get_if<TRemotable*>(&v); p && *p) {
        const TRemotable* o = *p;
        // Decimals and dateTimes are written as their XML Schema text, not as objects.
        if (&o->remotableClass() == &TXSDecimal::classDesc)
            return static_cast<const TXSDecimal*>(o)->NativeToXS();
        if (&o->remotableClass() == &TXSDateTime::classDesc)
            return static_cast<const TXSDateTime*>(o)->NativeToXS();
        // Only the members the object has stored are written, under their element names, walking
        // from the object's own class up through its bases.
        QJsonObject out;
        for (const ClassDesc* c = &o->remotableClass(); c; c = c->base)
            for (int i = 0; i < c->count; ++i) {
                const int index = c->first + i;
                if (!o->memberStored(index))
                    continue;
                out.insert(RemClassRegistry().memberElementName(*c, c->members[i].name),
                           toJson(c->members[i].type, o->memberValue(index)));
            }
        return out;
    }
    return QJsonValue::Null;
}

// ---- call ---------------------------------------------------------------------------------------------------

// Whether two values refer to the same objects (plain values refer to none).
bool sameObjects(const Value& a, const Value& b)
{
    if (const auto* x = std::get_if<TRemotable*>(&a)) {
        const auto* y = std::get_if<TRemotable*>(&b);
        return y && *x == *y;
    }
    if (const auto* x = std::get_if<TRemotableArray>(&a)) {
        const auto* y = std::get_if<TRemotableArray>(&b);
        return y && *x == *y;
    }
    return true;
}

// What the user reads of a failed call: a fault with its code, an HTTP error with its status, anything else (a
// failed exchange, an answer past the limits or malformed, a binding's setting) as its text.
QString callFailure(const zcore::Error& e)
{
    switch (e.kind()) {
    case zcore::ErrorKind::SoapFault:
        if (const auto* fault = dynamic_cast<const ERemotableException*>(&e))
            return QStringLiteral("SOAP fault %1: %2").arg(fault->faultCode(), fault->faultString());
        break;
    case zcore::ErrorKind::Transport:
        if (const auto* http = dynamic_cast<const ESOAPHTTPException*>(&e); http && http->status())
            return QStringLiteral("HTTP %1: %2").arg(http->status()).arg(e.message());
        break;
    default: break;
    }
    return e.message();
}

int call(const QStringList& args)
{
    cli::CommandLine cl(
        QStringLiteral("soap call"),
        QStringLiteral("Call an operation with the arguments of a JSON object (parameters and members by their "
                       "XML names) and print the answer as JSON."));
    cl.addPositionalArgument(QStringLiteral("binding"), QStringLiteral("Binding (folder or interface name)."),
                             QStringLiteral("BINDING"));
    cl.addPositionalArgument(QStringLiteral("operation"), QStringLiteral("Operation to call."),
                             QStringLiteral("OPERATION"));
    const QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("Service address."),
                                      QStringLiteral("URL"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("File with the arguments, \"-\" for standard input."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds to wait for the answer (0: no limit)."),
                                     QStringLiteral("SECONDS"), QStringLiteral("60"));
    cl.parser().addOptions({endpoint, json, timeout});
    if (const auto stop = cl.parse(args, {endpoint, json}))
        return *stop;
    const QStringList pos = cl.parser().positionalArguments();
    if (pos.size() != 2)
        return cl.usageError(QStringLiteral("Expected BINDING and OPERATION"));
    const auto b = findBinding(pos[0]);
    if (!b || !b->intf)
        return cl.usageError(QStringLiteral("Unknown binding: %1 (see \"zid050 soap list\")").arg(pos[0]));
    const QUrl url(cl.parser().value(endpoint), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return cl.usageError(
            QStringLiteral("Invalid endpoint: %1 (an http or https URL)").arg(cl.parser().value(endpoint)));
    bool ok = false;
    // Accepts 0 to 86400 seconds. Times 1000 this stays well within int (86,400,000 ms); the
    // default of 60 becomes 60000.
    const int seconds = cl.parser().value(timeout).toInt(&ok);
    if (!ok || seconds < 0 || seconds > 24 * 3600)
        return cl.usageError(QStringLiteral("Invalid time-out: %1").arg(cl.parser().value(timeout)));

    try {
        const InterfaceInfo info = interfaceOf(*b);
        const int op = findOperation(info, pos[1]);
        if (op < 0)
            return cl.usageError(QStringLiteral("Binding %1 has no operation %2").arg(pos[0], pos[1]));
        const MethodDesc& m = info.desc->methods[op];

        QFile file;
        const QString fileName = cl.parser().value(json);
        // "-" opens standard input. Otherwise, the comma expression sets the file name before
        // opening it.
        const bool opened = fileName == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(fileName), file.open(QIODevice::ReadOnly));
        if (!opened) {
            cli::reportError(kCommand, QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
            return cli::kUsage;
        }
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &perr);
        // A document that is not JSON, or whose top level is not an object, is a usage error. The
        // message gives the parser's error and byte offset when there is one.
        if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
            cli::reportError(
                kCommand,
                QStringLiteral("%1: %2").arg(
                    fileName,
                    perr.error != QJsonParseError::NoError
                        ? QStringLiteral("not JSON (%1 at offset %2)").arg(perr.errorString()).arg(perr.offset)
                        : QStringLiteral("expected an object with the operation's parameters")));
            return cli::kUsage;
        }

        // What was sent, and what the service put in place of the in/out and out arguments, are owned apart:
        // an argument the answer leaves out is the one that was sent.
        std::vector<OwnedValue> sent(size_t(m.count));
        {
            // The reader lives only in this block. Leaving it, normally or through the JsonError
            // return, frees whatever the reader did not hand over.
            ValueReader reader;
            QHash<QString, int> byName;
            // Out-only parameters are not in the map, so giving one in the JSON is refused like an
            // unknown name.
            for (int p = 0; p < m.count; ++p)
                if (m.params[p].mode != pmOut)
                    byName.insert(paramName(info, m, m.params[p]), p);
            const QJsonObject o = doc.object();
            try {
                for (auto it = o.begin(); it != o.end(); ++it) {
                    const auto p = byName.constFind(it.key());
                    if (p == byName.cend())
                        throw JsonError{
                            it.key(),
                            QStringLiteral("operation %1 has no parameter of that name").arg(operationName(info, m))};
                    // A QJsonObject holds each key once, so no parameter can be read twice. The
                    // parameter's name starts the error path.
                    sent[size_t(*p)] = reader.take(it.key(), m.params[*p].type, it.value());
                }
            } catch (const JsonError& e) {
                cli::reportError(kCommand, QStringLiteral("%1: %2").arg(e.path, e.message));
                return cli::kUsage;
            }
        }
        // args holds the same pointers that sent owns, so invoke can replace in/out and out
        // entries while sent still owns the originals.
        QList<Value> args;
        for (const OwnedValue& v : sent)
            args.append(v.get());

        TInvokable proxy(*b->intf);
        proxy.setURL(url);
        // The time-out is given in milliseconds, so the seconds are multiplied by 1000.
        proxy.HTTPWebNode().setTimeout(seconds * 1000);
        // The result is owned here from the moment invoke returns.
        const OwnedValue result(proxy.invoke(op, args));
        std::vector<OwnedValue> answered;
        answered.reserve(size_t(m.count));  // so that taking each one on cannot fail halfway
        // Only an argument that now refers to objects other than those sent is taken on. An
        // unchanged one stays owned by sent alone, so nothing is freed twice.
        for (int p = 0; p < m.count; ++p)
            if (!sameObjects(args[p], sent[size_t(p)].get()))
                answered.emplace_back(args[p]);

        QJsonObject answer;
        // The answer holds the result under the serializer's return element name, then every out
        // and inout parameter under its name; in parameters are left out.
        if (m.result)
            answer.insert(TSOAPSerializer(info).returnElementName(op), toJson(m.result, result.get()));
        for (int p = 0; p < m.count; ++p)
            if (m.params[p].mode != pmIn)
                answer.insert(paramName(info, m, m.params[p]), toJson(m.params[p].type, args[p]));
        return cli::print(kCommand, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)))
            ? cli::kOk
            : cli::kFailure;
    } catch (const zcore::Error& e) {
        cli::reportError(kCommand, callFailure(e));
    }
    return cli::kFailure;
}

}  // namespace

// The first argument must equal a sub-command name exactly, and that sub-command receives the
// remaining arguments. Anything else is parsed only to show help, or to report the sub-command as
// missing or unknown, so it always ends in a usage error unless parse stops first.
int cmdSoap(const QStringList& args)
{
    struct Sub {
        const char* name;
        int (*run)(const QStringList&);
    };
    static const Sub subs[] = {{"list", list}, {"describe", describe}, {"wsdl", wsdl}, {"call", call}};
    for (const Sub& s : subs)
        if (!args.isEmpty() && args.first() == QLatin1String(s.name))
            return s.run(args.mid(1));
    cli::CommandLine cl(
        kCommand,
        QStringLiteral("The module's SOAP bindings.\n\n"
                       "  list                                  bindings with their operation and contract counts\n"
                       "  describe BINDING [OPERATION|TYPE]     operations with parameters, or a type's members\n"
                       "  wsdl BINDING                          the WSDL 1.1 document with its schema\n"
                       "  call BINDING OPERATION --endpoint URL --json FILE\n"
                       "                                        call an operation, print the answer as JSON"));
    cl.addPositionalArgument(QStringLiteral("what"), QStringLiteral("list, describe, wsdl or call"),
                             QStringLiteral("list|describe|wsdl|call"));
    if (const auto stop = cl.parse(args))
        return *stop;
    const QStringList pos = cl.parser().positionalArguments();
    return cl.usageError(pos.isEmpty() ? QStringLiteral("Missing sub-command")
                                       : QStringLiteral("Unknown sub-command: %1").arg(pos.first()));
}
