// zid_soapgen BINDING OUTDIR SCHEMA...
//
// Turns the schema files of one binding into BINDING.h (contract classes, enumerations, list types, service
// proxies) and BINDING.cpp (constant descriptor tables, proxy bodies and the table of registration calls).
// The schema files are read in the order given; registration calls follow their statements in that order.
//
// Schema statements, one per line ('#' starts a comment; values may be quoted with "" or ''):
//   namespace ALIAS "URI"                  a namespace written into the binding
//   namespace ALIAS setting "KEY"          a namespace the installation sets (read when the binding registers)
//   interface NAME GUID ns=ALIAS [encoding=E] [action=A] [document] [paraminfo=auto] [http=get|post]
//                                          A may hold {ns}, replaced by the namespace URI (a namespace that
//                                          is a setting only at the start of A); paraminfo=auto
//                                          derives every methodinfo and paraminfo of the interface from the
//                                          operations (return element NAMEResult with the namespace of the
//                                          result type; contract, list, enumeration, string and nillable
//                                          parameters with their namespaces and item names; a parameter of
//                                          a simple type with the type's namespace, flags 0 unless nillable);
//                                          http=get|post: the port takes its parameters as an HTML form (in the
//                                          query or the body) at the operation's own address and answers with
//                                          the result element alone, as ASP.NET's HTTP GET and POST ports do
//   operation NAME [returns TYPE] [return=ELEMENT]       of the last interface
//   param NAME TYPE [in|inout|out] [nillable]            of the last operation
//   methodinfo [ext=X] [attrs=A] [flags=N]               RegisterMethodInfo for the last operation
//   paraminfo NAME [ext=X] [attrs=A] [flags=N]           RegisterParamInfo for the last operation
//   class NAME ns=ALIAS [xml=XMLNAME] [base=CLASS]       a type class (RegisterXSClass)
//   member NAME TYPE [flags=N] [item=ITEMNAME]           of the last class; item registers ArrayItemName
//   element NAME of CLASS [xml=XMLNAME]                  an element class (RegisterXSClass, namespace of CLASS)
//   list NAME ITEMTYPE ns=ALIAS [xml=XMLNAME] [unregistered]
//                                                        a list type (RegisterXSInfo, unless the schema does not
//                                                        name it and it only serves as a member's type)
//   result NAME PAYLOAD ns=ALIAS [xml=XMLNAME]           a result wrapper: a type class with the members
//                                                        CodigoMensagem, DataRetorno, Mensagem, Objeto (PAYLOAD,
//                                                        nillable when written as a reference) and Status
//   page NAME LIST ns=ALIAS [xml=XMLNAME]                a page wrapper: a type class with the members Itens (LIST,
//                                                        item element named after its item type) and
//                                                        NumeroTotalDeRegistro; PAYLOAD and LIST declared before
//   enum NAME ns=ALIAS [xml=XMLNAME] WIRENAME...         an enumeration (RegisterXSInfo)
//   simple NAME BASETYPE ns=ALIAS [xml=XMLNAME]          a named plain type (RegisterXSInfo)
//   extern KIND BINDING::NAME [ns=ALIAS] [xml=XMLNAME] [item=ITEMNAME]
//                                                        a class, list, enum or simple type of another binding,
//                                                        usable as a type or base class here (ns, xml and a list's
//                                                        item name serve paraminfo=auto)
// TYPE is one of string int long short unsignedByte double boolean decimal dateTime anyType base64Binary xml, or
// a class, list, enumeration or simple type of the binding, or one declared extern. xml is an XML document held
// as text; with the reference flag (0x80) the member stands for the XML Schema element of its name (a DataSet's
// inline xs:schema) and also holds the elements that follow it and match no member (the DataSet's data).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Line {
    std::string file;
    int number = 0;
    Strings words;  // positional words
    std::map<std::string, std::string> keys;  // key=value words

    [[noreturn]] void fail(const std::string& what) const
    {
        throw Error(file + ":" + std::to_string(number) + ": " + what);
    }
    std::string key(const std::string& k, const std::string& fallback = {}) const
    {
        auto it = keys.find(k);
        return it == keys.end() ? fallback : it->second;
    }
    bool has(const std::string& k) const { return keys.count(k) > 0; }
    const std::string& word(size_t i) const
    {
        if (i >= words.size())
            fail("missing argument " + std::to_string(i) + " of \"" + words[0] + "\"");
        return words[i];
    }
};

Line tokenize(const std::string& file, int number, const std::string& text)
{
    Line line{file, number, {}, {}};
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i >= text.size() || text[i] == '#')
            break;
        std::string word, key;
        bool quoted = false;
        while (i < text.size() && !isspace(static_cast<unsigned char>(text[i]))) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                const size_t end = text.find(c, i + 1);
                if (end == std::string::npos)
                    line.fail("unterminated quote");
                word += text.substr(i + 1, end - i - 1);
                quoted = true;
                i = end + 1;
            } else if (c == '=' && key.empty() && !quoted) {
                key = word;
                word.clear();
                ++i;
            } else {
                word += c;
                ++i;
            }
        }
        if (!key.empty())
            line.keys[key] = word;
        else
            line.words.push_back(word);
    }
    return line;
}

int parseFlags(const Line& l)
{
    const std::string s = l.key("flags", "0");
    try {
        return std::stoi(s, nullptr, 0);
    } catch (...) {
        l.fail("bad flags \"" + s + "\"");
    }
}

// ---- model --------------------------------------------------------------------------------------------------

struct Namespace {
    std::string value;
    bool setting = false;
};

struct Member {
    std::string name, type, item;
    int flags = 0;
};

struct Class {
    std::string name, ns, xml, base;
    bool element = false;
    std::vector<Member> members;
    Line where;
};

struct Param {
    std::string name, type;
    int mode = 0;
    bool nillable = false;
};

struct Operation {
    std::string name, returns, returnName;
    std::vector<Param> params;
};

struct Interface {
    std::string name, guid, ns;
    std::vector<Operation> ops;
    size_t autoInfoAt = std::string::npos;  // paraminfo=auto: where its registrations go
    std::string http{};  // "get" or "post" for an HTTP port
};

struct Simple {
    std::string kind;  // list, enum, simple
    std::string name, ns, xml, base;  // base: item type of a list, plain type of a simple type
    Strings wire;
};

// A registration call, kept in statement order.
struct Reg {
    std::string op, subject;
    std::string a, b, c, d;
    int flags = 0;
    bool aSetting = false;
};

const std::map<std::string, std::pair<std::string, std::string>> plainTypes = {
    {"string", {"QString", "zsoap::xsString"}},
    {"int", {"qint32", "zsoap::xsInt"}},
    {"long", {"qint64", "zsoap::xsLong"}},
    {"short", {"qint16", "zsoap::xsShort"}},
    {"unsignedByte", {"quint8", "zsoap::xsUnsignedByte"}},
    {"double", {"double", "zsoap::xsDouble"}},
    {"boolean", {"bool", "zsoap::xsBoolean"}},
    {"decimal", {"zsoap::TXSDecimal *", "zsoap::xsDecimal"}},
    {"dateTime", {"zsoap::TXSDateTime *", "zsoap::xsDateTime"}},
    {"anyType", {"QVariant", "zsoap::xsAnyType"}},
    {"base64Binary", {"QByteArray", "zsoap::xsBase64Binary"}},
    {"xml", {"QString", "zsoap::xsXml"}},
};

const std::map<std::string, std::string> plainKinds = {{"string", "zsoap::TypeKind::String"},
                                                       {"int", "zsoap::TypeKind::Int"},
                                                       {"long", "zsoap::TypeKind::Long"},
                                                       {"short", "zsoap::TypeKind::Short"},
                                                       {"unsignedByte", "zsoap::TypeKind::UnsignedByte"},
                                                       {"double", "zsoap::TypeKind::Double"},
                                                       {"boolean", "zsoap::TypeKind::Boolean"},
                                                       {"decimal", "zsoap::TypeKind::Decimal"},
                                                       {"dateTime", "zsoap::TypeKind::DateTime"},
                                                       {"anyType", "zsoap::TypeKind::Variant"},
                                                       {"base64Binary", "zsoap::TypeKind::Bytes"},
                                                       {"xml", "zsoap::TypeKind::Xml"}};

const std::set<std::string> keywords = {
    "alignas",     "alignof",   "and",        "and_eq",    "asm",      "auto",         "bitand",
    "bitor",       "bool",      "break",      "case",      "catch",    "char",         "char8_t",
    "char16_t",    "char32_t",  "class",      "compl",     "concept",  "const",        "consteval",
    "constexpr",   "constinit", "const_cast", "continue",  "co_await", "co_return",    "co_yield",
    "decltype",    "default",   "delete",     "do",        "double",   "dynamic_cast", "else",
    "enum",        "explicit",  "export",     "extern",    "false",    "float",        "for",
    "friend",      "goto",      "if",         "inline",    "int",      "long",         "mutable",
    "namespace",   "new",       "noexcept",   "not",       "not_eq",   "nullptr",      "operator",
    "or",          "or_eq",     "private",    "protected", "public",   "register",     "reinterpret_cast",
    "requires",    "return",    "short",      "signed",    "sizeof",   "static",       "static_assert",
    "static_cast", "struct",    "switch",     "template",  "this",     "thread_local", "throw",
    "true",        "try",       "typedef",    "typeid",    "typename", "union",        "unsigned",
    "using",       "virtual",   "void",       "volatile",  "wchar_t",  "while",        "xor",
    "xor_eq",      "emit",      "signals",    "slots",     "foreach",  "forever"};

std::string ident(const std::string& name)
{
    return keywords.count(name) ? name + "_" : name;
}

// A C++ string literal; non-ASCII bytes as octal escapes so the source is plain ASCII.
std::string lit(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string litOrNull(const std::string& s)
{
    return s.empty() ? "nullptr" : lit(s);
}

// An enumerator name from a wire name: accents dropped, anything else not allowed in a name becomes '_'.
std::string enumerator(const std::string& wire)
{
    static const std::map<std::string, char> fold = {
        {"\xc3\xa1", 'a'}, {"\xc3\xa0", 'a'}, {"\xc3\xa2", 'a'}, {"\xc3\xa3", 'a'}, {"\xc3\xa4", 'a'},
        {"\xc3\xa9", 'e'}, {"\xc3\xaa", 'e'}, {"\xc3\xa8", 'e'}, {"\xc3\xad", 'i'}, {"\xc3\xb3", 'o'},
        {"\xc3\xb4", 'o'}, {"\xc3\xb5", 'o'}, {"\xc3\xba", 'u'}, {"\xc3\xbc", 'u'}, {"\xc3\xa7", 'c'},
        {"\xc3\x81", 'A'}, {"\xc3\x80", 'A'}, {"\xc3\x82", 'A'}, {"\xc3\x83", 'A'}, {"\xc3\x89", 'E'},
        {"\xc3\x8a", 'E'}, {"\xc3\x8d", 'I'}, {"\xc3\x93", 'O'}, {"\xc3\x94", 'O'}, {"\xc3\x95", 'O'},
        {"\xc3\x9a", 'U'}, {"\xc3\x87", 'C'}};
    std::string out;
    for (size_t i = 0; i < wire.size();) {
        const unsigned char c = wire[i];
        if (c >= 0x80 && i + 1 < wire.size()) {
            auto it = fold.find(wire.substr(i, 2));
            out += it == fold.end() ? '_' : it->second;
            i += (c >= 0xf0) ? 4 : (c >= 0xe0) ? 3 : 2;
        } else {
            out += isalnum(c) ? char(c) : '_';
            ++i;
        }
    }
    if (out.empty() || isdigit(static_cast<unsigned char>(out[0])))
        out = "_" + out;
    return ident(out);
}

class Binding {
public:
    std::string name;
    std::map<std::string, Namespace> namespaces;
    std::vector<Interface> interfaces;
    std::vector<Class> classes;
    std::vector<Simple> simples;
    std::vector<Reg> regs;
    std::map<std::string, std::string> externs;  // qualified name -> kind
    std::map<std::string, Line> externLines;
    std::set<std::string> includes;

    void read(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            throw Error("cannot read " + path);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            const Line l = tokenize(path, number, text);
            if (!l.words.empty())
                statement(l);
        }
    }

    void statement(const Line& l)
    {
        const std::string& kw = l.words[0];
        if (kw == "namespace") {
            if (l.words.size() == 4 && l.words[2] == "setting")
                namespaces[l.word(1)] = {l.word(3), true};
            else
                namespaces[l.word(1)] = {l.word(2), false};
        } else if (kw == "interface") {
            Interface i{l.word(1), l.word(2), ns(l), {}};
            i.http = l.key("http");
            if (!i.http.empty() && i.http != "get" && i.http != "post")
                l.fail("http can only be get or post");
            const Namespace& n = namespaces[i.ns];
            regs.push_back({"roInterface", i.name, n.value, l.key("encoding"), "", "", 0, n.setting});
            if (l.has("action")) {
                std::string action = l.key("action");
                const size_t p = action.find("{ns}");
                if (p != std::string::npos && n.setting) {
                    // Known only when the binding registers: the setting's value, then the rest of the action.
                    if (p != 0)
                        l.fail("a namespace that is a setting can only start an action");
                    regs.push_back({"roDefaultSOAPAction", i.name, n.value, action.substr(4), "", "", 0, true});
                } else {
                    if (p != std::string::npos)
                        action.replace(p, 4, n.value);
                    regs.push_back({"roDefaultSOAPAction", i.name, action, "", "", "", 0, false});
                }
            }
            if (std::find(l.words.begin(), l.words.end(), "document") != l.words.end())
                regs.push_back({"roInvokeOptions", i.name, "", "", "", "", 1, false});
            if (l.key("paraminfo") == "auto")
                i.autoInfoAt = regs.size();
            else if (l.has("paraminfo"))
                l.fail("paraminfo can only be auto");
            interfaces.push_back(i);
        } else if (kw == "operation") {
            if (interfaces.empty())
                l.fail("operation outside an interface");
            Operation op{l.word(1), "", l.key("return"), {}};
            if (l.words.size() > 3 && l.words[2] == "returns")
                op.returns = l.words[3];
            interfaces.back().ops.push_back(op);
        } else if (kw == "param") {
            Operation& op = lastOp(l);
            Param p{l.word(1), l.word(2), 0, false};
            for (size_t w = 3; w < l.words.size(); ++w) {
                const std::string& word = l.words[w];
                if (word == "nillable")
                    p.nillable = true;
                else if (word == "in" || word == "inout" || word == "out")
                    p.mode = word == "in" ? 0 : word == "inout" ? 1 : 2;
                else
                    l.fail("bad parameter mode \"" + word + "\"");
            }
            op.params.push_back(p);
        } else if (kw == "methodinfo") {
            Operation& op = lastOp(l);
            regs.push_back({"roMethodInfo", interfaces.back().name, op.name, l.key("ext"), l.key("attrs"), "",
                            parseFlags(l), false});
        } else if (kw == "paraminfo") {
            Operation& op = lastOp(l);
            regs.push_back({"roParamInfo", interfaces.back().name, op.name, l.word(1), l.key("ext"), l.key("attrs"),
                            parseFlags(l), false});
        } else if (kw == "class" || kw == "element") {
            Class c;
            c.name = l.word(1);
            c.where = l;
            c.element = kw == "element";
            if (c.element) {
                if (l.word(2) != "of")
                    l.fail("expected: element NAME of CLASS");
                c.base = l.word(3);
                const Class* base = findClass(c.base);
                if (!base && !isExtern(c.base, "class"))
                    l.fail("unknown class \"" + c.base + "\"");
                c.ns = base ? base->ns : ns(l);
            } else {
                c.ns = ns(l);
                c.base = l.key("base");
            }
            c.xml = l.key("xml");
            const Namespace& n = namespaces[c.ns];
            regs.push_back({"roXSClass", c.name, n.value, c.name, c.xml == c.name ? "" : c.xml, "", 0, n.setting});
            classes.push_back(c);
        } else if (kw == "member") {
            if (classes.empty() || classes.back().element)
                l.fail("member outside a type class");
            addMember({l.word(1), l.word(2), l.key("item"), parseFlags(l)});
        } else if (kw == "result" || kw == "page") {
            // The wrappers every answer of a service comes in: a result around one payload, a page around a list.
            statement(tokenize(l.file, l.number,
                               "class " + l.word(1) + " ns=" + l.key("ns") +
                                   (l.has("xml") ? " xml=" + l.key("xml") : std::string())));
            classes.back().where = l;
            const std::string& payload = l.word(2);
            if (kw == "result") {
                addMember({"CodigoMensagem", "int", "", 1});
                addMember({"DataRetorno", "string", "", 5});
                addMember({"Mensagem", "string", "", 5});
                addMember({"Objeto", payload, isList(payload) ? itemXmlName(payload, l) : "",
                           isReference(payload, l) ? 5 : 1});
                addMember({"Status", "boolean", "", 1});
            } else {
                if (!isList(payload))
                    l.fail("a page holds a list type");
                addMember({"Itens", payload, itemXmlName(payload, l), 5});
                addMember({"NumeroTotalDeRegistro", "int", "", 1});
            }
        } else if (kw == "extern") {
            const std::string &kind = l.word(1), &type = l.word(2);
            const size_t sep = type.find("::");
            if ((kind != "class" && kind != "list" && kind != "enum" && kind != "simple") || sep == std::string::npos)
                l.fail("expected: extern class|list|enum|simple BINDING::NAME");
            externs[type] = kind;
            externLines[type] = l;
            if (l.has("ns"))
                ns(l);
            includes.insert(type.substr(0, sep));
        } else if (kw == "list" || kw == "enum" || kw == "simple") {
            Simple s{kw, l.word(1), ns(l), l.key("xml"), "", {}};
            bool registered = true;
            if (kw == "enum") {
                s.wire.assign(l.words.begin() + 2, l.words.end());
            } else {
                s.base = l.word(2);
                // A list the service's schema does not name (only a member's type) gets no registration.
                if (kw == "list" && l.words.size() > 3) {
                    if (l.words[3] != "unregistered")
                        l.fail("expected: list NAME ITEMTYPE ns=ALIAS [xml=XMLNAME] [unregistered]");
                    registered = false;
                }
            }
            const Namespace& n = namespaces[s.ns];
            if (registered)
                regs.push_back({"roXSInfo", s.name, n.value, s.name, s.xml == s.name ? "" : s.xml, "", 0, n.setting});
            simples.push_back(s);
        } else {
            l.fail("unknown statement \"" + kw + "\"");
        }
    }

    std::string ns(const Line& l)
    {
        std::string alias = l.key("ns");
        if (!namespaces.count(alias))
            l.fail("unknown namespace \"" + alias + "\"");
        return alias;
    }

    void addMember(const Member& m)
    {
        classes.back().members.push_back(m);
        if (!m.item.empty())
            regs.push_back({"roExternalPropName", classes.back().name, m.name, "[ArrayItemName=\"" + m.item + "\"]", "",
                            "", 0, false});
    }

    // Whether a type declared so far is written as a reference (string, anyType, contract, list): such a payload
    // is nillable.
    bool isReference(const std::string& type, const Line& l) const
    {
        check(type, l);
        if (plainTypes.count(type))
            return type == "string" || type == "anyType";
        return findClass(type) || isExtern(type, "class") || isList(type);
    }

    // The item element name of a list type: its item type's XML name.
    std::string itemXmlName(const std::string& list, const Line& l) const
    {
        if (isExtern(list, "list")) {
            std::string item = externLines.at(list).key("item");
            if (item.empty())
                l.fail("extern list \"" + list + "\" needs item=ITEMNAME here");
            return item;
        }
        return xmlOf(findSimple(list)->base).second;
    }

    Operation& lastOp(const Line& l)
    {
        if (interfaces.empty() || interfaces.back().ops.empty())
            l.fail("statement outside an operation");
        return interfaces.back().ops.back();
    }

    const Class* findClass(const std::string& n) const
    {
        for (const Class& c : classes)
            if (c.name == n)
                return &c;
        return nullptr;
    }

    const Simple* findSimple(const std::string& n) const
    {
        for (const Simple& s : simples)
            if (s.name == n)
                return &s;
        return nullptr;
    }

    bool isExtern(const std::string& type, const char* kind) const
    {
        auto it = externs.find(type);
        return it != externs.end() && it->second == kind;
    }

    bool isList(const std::string& type) const
    {
        const Simple* s = findSimple(type);
        return (s && s->kind == "list") || isExtern(type, "list");
    }

    void check(const std::string& type, const Line& where) const
    {
        if (!plainTypes.count(type) && !findClass(type) && !findSimple(type) && !externs.count(type))
            where.fail("unknown type \"" + type + "\"");
    }

    // Types are written fully qualified: a member may bear the name of its own type, and a class the name of its
    // binding, and either would hide the type inside the class.
    std::string qualified(const std::string& type) const
    {
        return "::" + (type.find("::") == std::string::npos ? name + "::" : std::string()) + type;
    }

    std::string cppType(const std::string& type) const
    {
        if (auto it = plainTypes.find(type); it != plainTypes.end())
            return it->second.first;
        if (findClass(type) || isExtern(type, "class"))
            return qualified(type) + " *";
        return qualified(type);
    }

    std::string descRef(const std::string& type) const
    {
        if (auto it = plainTypes.find(type); it != plainTypes.end())
            return "&" + it->second.second;
        if (findClass(type) || isExtern(type, "class"))
            return "&" + type + "::classDesc";
        if (const size_t sep = type.rfind("::"); sep != std::string::npos)
            return "&" + type.substr(0, sep + 2) + "desc_" + type.substr(sep + 2);
        return "&desc_" + type;
    }

    // Type classes before the classes that derive from them.
    std::vector<const Class*> ordered() const
    {
        std::vector<const Class*> out;
        std::set<std::string> done;
        std::function<void(const Class&)> visit = [&](const Class& c) {
            if (done.count(c.name))
                return;
            done.insert(c.name);
            if (!c.base.empty() && !isExtern(c.base, "class")) {
                const Class* b = findClass(c.base);
                if (!b)
                    c.where.fail("unknown base class \"" + c.base + "\"");
                visit(*b);
            }
            out.push_back(&c);
        };
        for (const Class& c : classes)
            visit(c);
        return out;
    }

    // Namespace URI and XML name of a type of this binding.
    std::pair<std::string, std::string> xmlOf(const std::string& type) const
    {
        if (const Class* c = findClass(type))
            return {namespaces.at(c->ns).value, c->xml.empty() ? c->name : c->xml};
        if (const Simple* t = findSimple(type))
            return {namespaces.at(t->ns).value, t->xml.empty() ? t->name : t->xml};
        if (auto it = externLines.find(type); it != externLines.end()) {
            const Line& l = it->second;
            const std::string alias = l.key("ns");
            return {alias.empty() ? "" : namespaces.at(alias).value, l.key("xml", type.substr(type.rfind("::") + 2))};
        }
        return {"", type};
    }

    // The registrations an interface with paraminfo=auto gets, inserted after its interface-level calls.
    void deriveParamInfo()
    {
        for (auto i = interfaces.rbegin(); i != interfaces.rend(); ++i) {
            if (i->autoInfoAt == std::string::npos)
                continue;
            size_t at = i->autoInfoAt;
            while (at < regs.size() && regs[at].subject == i->name &&
                   (regs[at].op == "roDefaultSOAPAction" || regs[at].op == "roInvokeOptions"))
                ++at;
            std::vector<Reg> derived;
            for (const Operation& op : i->ops) {
                const std::string result = op.returnName.empty() ? op.name + "Result" : op.returnName;
                derived.push_back(
                    {"roMethodInfo", i->name, op.name, "", "[ReturnName=\"" + result + "\"]", "", 5, false});
                for (const Param& p : op.params) {
                    const Simple* t = findSimple(p.type);
                    const auto [ns, xml] = xmlOf(p.type);
                    std::string attrs;
                    int flags = 4;
                    if (findClass(p.type) || isExtern(p.type, "class")) {
                        attrs = "[Namespace=\"" + ns + "\"]";
                    } else if (t && t->kind == "list") {
                        attrs = "[Namespace=\"" + ns + "\", ArrayItemName=\"" + xmlOf(t->base).second + "\"]";
                    } else if (isExtern(p.type, "list")) {
                        attrs =
                            "[Namespace=\"" + ns + "\", ArrayItemName=\"" + externLines.at(p.type).key("item") + "\"]";
                    } else if ((t && t->kind == "enum") || isExtern(p.type, "enum")) {
                        attrs = "[Namespace=\"" + ns + "\"]";
                        flags = 0;
                    } else if ((t && t->kind == "simple") || isExtern(p.type, "simple")) {
                        // A named plain type lives in its own namespace (a byte stream in the message namespace).
                        attrs = "[Namespace=\"" + ns + "\"]";
                        flags = p.nillable ? 4 : 0;
                    } else if (!(p.type == "string" || p.nillable)) {
                        continue;  // int, decimal and other plain values need no registration
                    }
                    derived.push_back({"roParamInfo", i->name, op.name, p.name, "", attrs, flags, false});
                }
                if (!op.returns.empty())
                    derived.push_back({"roParamInfo", i->name, op.name, result, "",
                                       "[Namespace=\"" + xmlOf(op.returns).first + "\"]", 4, false});
            }
            regs.insert(regs.begin() + long(at), derived.begin(), derived.end());
        }
    }

    void writeHeader(std::ostream& h) const
    {
        h << "// Generated by zid_soapgen from the schema files of services/" << name << "; do not edit.\n"
          << "#pragma once\n#include \"THTTPReqResp.h\"\n";
        for (const std::string& inc : includes)
            h << "#include \"" << inc << ".h\"\n";
        h << "\nnamespace " << name << " {\n\n";
        for (const Class& c : classes)
            h << "class " << c.name << ";\n";
        h << "\n";
        for (const Simple& s : simples) {
            if (s.kind == "enum") {
                h << "enum class " << s.name << " : int {";
                std::set<std::string> used;
                for (size_t i = 0; i < s.wire.size(); ++i) {
                    std::string e = enumerator(s.wire[i]);
                    while (used.count(e))
                        e += "_";
                    used.insert(e);
                    h << (i ? ", " : " ") << e;
                }
                h << " };\n";
            } else if (s.kind == "list") {
                h << "using " << s.name << " = QList<" << cppType(s.base) << ">;\n";
            } else {
                h << "using " << s.name << " = " << cppType(s.base) << ";\n";
            }
            h << "extern const zsoap::"
              << (s.kind == "list"       ? "ListDesc"
                      : s.kind == "enum" ? "EnumDesc"
                                         : "TypeDesc")
              << " desc_" << s.name << ";\n";
        }
        h << "\n";
        for (const Class* c : ordered()) {
            const std::string base = c->base.empty() ? "zsoap::TRemotable" : c->base;
            h << "class " << c->name << " : public " << base << "\n{\npublic:\n"
              << "    " << c->name << "() : " << base << "(classDesc) {}\n"
              << "    static const zsoap::ClassDesc classDesc;\n"
              << "    static constexpr int kFirst = " << (c->base.empty() ? "0" : c->base + "::kCount") << ";\n"
              << "    static constexpr int kCount = kFirst + " << c->members.size() << ";\n";
            std::set<std::string> names;
            for (size_t i = 0; i < c->members.size(); ++i) {
                const Member& m = c->members[i];
                check(m.type, c->where);
                std::string get = ident(m.name);
                if (get == c->name)
                    get += "_";
                std::string set = "set" + get;
                set[3] = char(toupper(static_cast<unsigned char>(set[3])));
                if (names.count(set) || names.count(get))
                    set = "set_" + get;
                names.insert(get);
                names.insert(set);
                const std::string t = cppType(m.type);
                const std::string arg = byReference(m.type) ? "const " + t + " &" : t + " ";
                const std::string idx = "kFirst + " + std::to_string(i);
                h << "    " << t << (t.back() == '*' ? "" : " ") << get << "() const { return getM<" << t << ">(" << idx
                  << "); }\n"
                  << "    void " << set << "(" << arg << "v) { setM(" << idx << ", v); }\n";
                if (m.flags & 1)
                    h << "    bool " << m.name << "_Specified() const { return memberStored(" << idx << "); }\n";
            }
            h << "\nprotected:\n    explicit " << c->name << "(const zsoap::ClassDesc &d) : " << base
              << "(d) {}\n};\n\n";
        }
        for (const Interface& i : interfaces) {
            h << "class " << i.name << " : public zsoap::TInvokable\n{\npublic:\n"
              << "    " << i.name << "() : zsoap::TInvokable(interfaceDesc) {}\n"
              << "    static const zsoap::InterfaceDesc interfaceDesc;\n"
              << "    // Results and the objects they hold belong to the caller.\n";
            for (const Operation& op : i.ops)
                h << "    " << signature(op, "") << ";\n";
            h << "};\n\n";
        }
        h << "extern const zsoap::BindingTable bindingTable;\n\n}  // namespace " << name << "\n";
    }

    // Strings, variants, byte arrays, lists and the simple types that alias one of them are passed as const&.
    bool byReference(const std::string& type) const
    {
        const std::string t = cppType(type);
        if (t == "QString" || t == "QVariant" || t == "QByteArray" || t.rfind("QList", 0) == 0 || isList(type))
            return true;
        const Simple* s = findSimple(type);
        return (s && s->kind == "simple" && byReference(s->base)) || isExtern(type, "simple");
    }

    std::string signature(const Operation& op, const std::string& scope) const
    {
        std::string s = (op.returns.empty() ? "void" : cppType(op.returns));
        if (s.back() != '*')
            s += " ";
        s += scope + ident(op.name) + "(";
        for (size_t k = 0; k < op.params.size(); ++k) {
            const Param& p = op.params[k];
            const std::string t = cppType(p.type);
            if (k)
                s += ", ";
            if (p.mode != 0)
                s += t + (t.back() == '*' ? "&" : " &");
            else if (byReference(p.type))
                s += "const " + t + " &";
            else
                s += t + (t.back() == '*' ? "" : " ");
            s += ident(p.name);
        }
        return s + ")";
    }

    void writeSource(std::ostream& o) const
    {
        o << "// Generated by zid_soapgen from the schema files of services/" << name << "; do not edit.\n"
          << "#include \"" << name << ".h\"\n\n#include <iterator>\n\nnamespace " << name << " {\n\n";
        for (const Simple& s : simples) {
            if (s.kind == "enum") {
                o << "static const char *const wire_" << s.name << "[] = {";
                for (size_t i = 0; i < s.wire.size(); ++i)
                    o << (i ? ", " : "") << lit(s.wire[i]);
                o << "};\nconst zsoap::EnumDesc desc_" << s.name << "{{zsoap::TypeKind::Enum, " << lit(s.name)
                  << "}, wire_" << s.name << ", " << s.wire.size() << "};\n";
            } else if (s.kind == "list") {
                check(s.base, Line{});
                o << "const zsoap::ListDesc desc_" << s.name << "{{zsoap::TypeKind::List, " << lit(s.name) << "}, "
                  << descRef(s.base) << "};\n";
            } else {
                if (!plainTypes.count(s.base))
                    throw Error("simple type " + s.name + " must name a plain type");
                o << "const zsoap::TypeDesc desc_" << s.name << "{" << plainKinds.at(s.base) << ", " << lit(s.name)
                  << "};\n";
            }
        }
        for (const Class* c : ordered()) {
            if (!c->members.empty()) {
                o << "static const zsoap::MemberDesc members_" << c->name << "[] = {\n";
                for (const Member& m : c->members)
                    o << "    {" << lit(m.name) << ", " << descRef(m.type) << ", " << m.flags << "},\n";
                o << "};\n";
            }
            o << "const zsoap::ClassDesc " << c->name << "::classDesc{{zsoap::TypeKind::Class, " << lit(c->name)
              << "}, " << (c->base.empty() ? "nullptr" : "&" + c->base + "::classDesc") << ", "
              << (c->members.empty() ? "nullptr" : "members_" + c->name) << ", " << c->members.size() << ", " << c->name
              << "::kFirst, &zsoap::makeRemotable<" << c->name << ">, " << (c->element ? "true" : "false") << "};\n";
        }
        for (const Interface& i : interfaces) {
            for (const Operation& op : i.ops) {
                if (op.params.empty())
                    continue;
                o << "static const zsoap::ParamDesc params_" << i.name << "_" << op.name << "[] = {";
                for (const Param& p : op.params) {
                    check(p.type, Line{});
                    o << "{" << lit(p.name) << ", " << descRef(p.type) << ", " << p.mode << "}, ";
                }
                o << "};\n";
            }
            o << "static const zsoap::MethodDesc methods_" << i.name << "[] = {\n";
            for (const Operation& op : i.ops)
                o << "    {" << lit(op.name) << ", "
                  << (op.params.empty() ? "nullptr" : "params_" + i.name + "_" + op.name) << ", " << op.params.size()
                  << ", " << (op.returns.empty() ? "nullptr" : descRef(op.returns)) << ", " << litOrNull(op.returnName)
                  << "},\n";
            o << "};\nconst zsoap::InterfaceDesc " << i.name << "::interfaceDesc{" << lit(i.name) << ", " << lit(i.guid)
              << ", methods_" << i.name << ", " << i.ops.size() << ", "
              << (i.http == "get"        ? "zsoap::ibHttpGet"
                      : i.http == "post" ? "zsoap::ibHttpPost"
                                         : "zsoap::ibSoap")
              << "};\n\n";
        }
        o << "static const zsoap::RegOp registrations[] = {\n";
        for (const Reg& r : regs) {
            std::string subject;
            if (r.op == "roInterface" || r.op == "roDefaultSOAPAction" || r.op == "roInvokeOptions" ||
                r.op == "roMethodInfo" || r.op == "roParamInfo")
                subject = "&" + r.subject + "::interfaceDesc";
            else if (findClass(r.subject))
                subject = "&" + r.subject + "::classDesc";
            else
                subject = "&desc_" + r.subject;
            o << "    {zsoap::" << r.op << ", " << subject << ", " << lit(r.a) << ", " << lit(r.b) << ", " << lit(r.c)
              << ", " << lit(r.d) << ", " << r.flags << ", " << (r.aSetting ? "true" : "false") << "},\n";
        }
        o << "};\nconst zsoap::BindingTable bindingTable{" << lit(name)
          << ", registrations, int(std::size(registrations))};\n\n"
          << "}  // namespace " << name << "\n";
    }

    // The service proxies: each operation packs its arguments and calls the transport. They are a file of their
    // own so that a program which only registers the bindings does not carry the HTTP stack.
    void writeProxies(std::ostream& o) const
    {
        o << "// Generated by zid_soapgen from the schema files of services/" << name << "; do not edit.\n"
          << "#include \"" << name << ".h\"\n\nnamespace " << name << " {\n\n";
        for (const Interface& i : interfaces) {
            for (size_t k = 0; k < i.ops.size(); ++k) {
                const Operation& op = i.ops[k];
                o << signature(op, i.name + "::") << "\n{\n    QList<zsoap::Value> a{";
                for (size_t p = 0; p < op.params.size(); ++p)
                    o << (p ? ", " : "")
                      << (op.params[p].mode == 2 ? "zsoap::Value()"
                                                 : "zsoap::toValue(" + ident(op.params[p].name) + ")");
                o << "};\n    " << (op.returns.empty() ? "" : "zsoap::Value r = ") << "invoke(" << k << ", a);\n";
                for (size_t p = 0; p < op.params.size(); ++p)
                    if (op.params[p].mode != 0)
                        o << "    " << ident(op.params[p].name) << " = zsoap::fromValue<" << cppType(op.params[p].type)
                          << ">(a[" << p << "]);\n";
                if (!op.returns.empty())
                    o << "    return zsoap::fromValue<" << cppType(op.returns) << ">(r);\n";
                o << "}\n\n";
            }
        }
        o << "}  // namespace " << name << "\n";
    }
};

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw Error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: zid_soapgen BINDING OUTDIR SCHEMA...\n";
        return 2;
    }
    try {
        Binding b;
        b.name = argv[1];
        for (int i = 3; i < argc; ++i)
            b.read(argv[i]);
        b.deriveParamInfo();
        std::ostringstream h, s, proxies;
        b.writeHeader(h);
        b.writeSource(s);
        b.writeProxies(proxies);
        const std::string dir = argv[2];
        std::filesystem::create_directories(dir);
        writeFile(dir + "/" + b.name + ".h", h.str());
        writeFile(dir + "/" + b.name + ".cpp", s.str());
        writeFile(dir + "/" + b.name + "_proxies.cpp", proxies.str());
    } catch (const Error& e) {
        std::cerr << "zid_soapgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
