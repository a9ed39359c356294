#pragma once
// Contract objects of the SOAP run time: type descriptors, the generic member store, and the XML Schema value
// objects. Generated bindings describe their classes with the constant tables declared here and get typed
// accessors as one-line wrappers around the store, so hundreds of classes cost little to compile.

#include "Error.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zsoap {

class TRemotable;

// ---- errors -------------------------------------------------------------------------------------------------

// Every failure of the SOAP run time. The kind tells a fault (ERemotableException), a failed exchange
// (ESOAPHTTPException), an answer refused by ReadLimits or a request past them (Limit), malformed data
// (ESOAPParseError) and a fault of the binding's use (Engine: an unregistered type, a bad setting) apart.
class ESOAPError : public zcore::Error {
public:
    explicit ESOAPError(const QString& message, zcore::ErrorKind kind = zcore::ErrorKind::Engine)
        : zcore::Error(kind, message)
    {}
};

// Malformed, hostile or unexpected XML, and values that do not fit their type; an answer past ReadLimits is
// of kind Limit.
class ESOAPParseError : public ESOAPError {
public:
    explicit ESOAPParseError(const QString& message, zcore::ErrorKind kind = zcore::ErrorKind::Malformed)
        : ESOAPError(message, kind)
    {}
};

// ---- descriptors --------------------------------------------------------------------------------------------

enum class TypeKind : quint8 {
    String,
    Int,
    Long,
    Short,
    UnsignedByte,
    Double,
    Boolean,
    Decimal,
    DateTime,
    Variant,
    Enum,
    Class,
    List,
    Bytes,  // base64Binary: a byte stream such as an uploaded file
    Xml  // an XML document held as its text, such as a DataSet's inline schema and data
};

// Member, parameter and return flags, as the bindings register them.
enum MemberFlag : quint8 {
    mfOptional = 0x01,
    mfUnbounded = 0x02,
    mfNillable = 0x04,
    mfUnqualified = 0x08,
    mfReference = 0x80,
};

struct TypeDesc {
    TypeKind kind;
    const char* name;  // the type's own name (class name for contracts), UTF-8
};

struct MemberDesc {
    const char* name;  // also the XML element name
    const TypeDesc* type;
    quint8 flags;
};

struct ClassDesc : TypeDesc {
    const ClassDesc* base;  // null when the class derives from TRemotable directly
    const MemberDesc* members;  // the members this class declares
    int count;  // how many it declares
    int first;  // index of its first member in the object's store (= inherited count)
    TRemotable* (*create)();  // makes an object of this class
    // An element class: named after a global element of the schema, with the contents of its type class (base).
    bool element;
};

struct ListDesc : TypeDesc {
    const TypeDesc* item;
};

struct EnumDesc : TypeDesc {
    const char* const* names;  // wire names in ordinal order, UTF-8
    int count;
};

// Plain XML Schema types; a binding's own simple types alias one of these kinds under another name.
extern const TypeDesc xsString, xsInt, xsLong, xsShort, xsUnsignedByte, xsDouble, xsBoolean, xsDecimal, xsDateTime,
    xsAnyType, xsBase64Binary, xsXml;
// The plain type of a kind; null for enumerations, contracts and lists.
const TypeDesc* plainType(TypeKind kind);

bool isSubclassOf(const ClassDesc* cls, const ClassDesc* base);

// ---- values -------------------------------------------------------------------------------------------------

using TRemotableArray = QList<TRemotable*>;

// One member's or parameter's value. Integers and enumeration ordinals are qint64; contracts and the value
// objects are references; lists of contracts hold references, lists of plain values hold QVariants.
// std::monostate is no value: a nillable value member never set, or read as nil (written back as nil).
using Value = std::variant<std::monostate, QString, qint64, double, bool, TRemotable*, TRemotableArray, QVariant,
                           QVariantList, QByteArray>;

// Frees what a value read from a response owns (a contract, a value object, the items of a contract list) and
// leaves it without them.
void destroyValue(Value& value) noexcept;

// The owner of one value: what it refers to (a contract, a value object, the items of a contract list) is freed
// with the holder unless release() hands it on first. Plain values need no owner and pass through unchanged.
class OwnedValue {
public:
    OwnedValue() = default;
    explicit OwnedValue(Value value)
        : m_value(std::move(value))
    {}
    ~OwnedValue() { destroyValue(m_value); }
    OwnedValue(OwnedValue&& other) noexcept
        : m_value(other.release())
    {}
    OwnedValue& operator=(OwnedValue&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;

    const Value& get() const { return m_value; }
    // The value, no longer owned here.
    Value release() noexcept { return std::exchange(m_value, Value()); }
    // Frees what the held value owns and holds `value` instead.
    void reset(Value value = {}) noexcept
    {
        destroyValue(m_value);
        m_value = std::move(value);
    }

private:
    Value m_value;
};

template <class T>
struct ValueTraits;

template <class T>
constexpr bool isRemotablePtr = std::is_pointer_v<T>&& std::is_base_of_v<TRemotable, std::remove_pointer_t<T>>;

template <class T>
T fromValue(const Value& v)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>) {
        const T* s = std::get_if<T>(&v);
        return s ? *s : T();
    } else if constexpr (std::is_same_v<T, bool>) {
        const bool* b = std::get_if<bool>(&v);
        return b && *b;
    } else if constexpr (std::is_floating_point_v<T>) {
        const double* d = std::get_if<double>(&v);
        return d ? T(*d) : T(0);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        const qint64* i = std::get_if<qint64>(&v);
        return i ? T(*i) : T(0);
    } else if constexpr (std::is_same_v<T, QVariant>) {
        const QVariant* q = std::get_if<QVariant>(&v);
        return q ? *q : QVariant();
    } else if constexpr (isRemotablePtr<T>) {
        TRemotable* const* o = std::get_if<TRemotable*>(&v);
        return o ? static_cast<T>(*o) : nullptr;
    } else {
        return ValueTraits<T>::from(v);
    }
}

template <class T>
Value toValue(const T& x)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, QVariant> ||
                  std::is_same_v<T, QByteArray>)
        return Value(x);
    else if constexpr (std::is_floating_point_v<T>)
        return Value(double(x));
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return Value(qint64(x));
    else if constexpr (isRemotablePtr<T>)
        return Value(static_cast<TRemotable*>(x));
    else
        return ValueTraits<T>::to(x);
}

// Lists: contracts keep their references, plain values travel as QVariants.
template <class T>
struct ValueTraits<QList<T>> {
    static QList<T> from(const Value& v)
    {
        QList<T> out;
        if constexpr (isRemotablePtr<T>) {
            if (const auto* a = std::get_if<TRemotableArray>(&v)) {
                out.reserve(a->size());
                for (TRemotable* o : *a)
                    out.append(static_cast<T>(o));
            }
        } else if (const auto* a = std::get_if<QVariantList>(&v)) {
            out.reserve(a->size());
            for (const QVariant& q : *a) {
                if constexpr (std::is_same_v<T, QVariant>)
                    out.append(q);
                else if constexpr (std::is_enum_v<T>)
                    out.append(T(q.toLongLong()));
                else
                    out.append(q.value<T>());
            }
        }
        return out;
    }
    static Value to(const QList<T>& list)
    {
        if constexpr (isRemotablePtr<T>) {
            TRemotableArray a;
            a.reserve(list.size());
            for (T o : list)
                a.append(o);
            return Value(std::move(a));
        } else {
            QVariantList a;
            a.reserve(list.size());
            for (const T& x : list) {
                if constexpr (std::is_enum_v<T>)
                    a.append(QVariant(qint64(x)));
                else
                    a.append(QVariant::fromValue(x));
            }
            return Value(std::move(a));
        }
    }
};

// ---- contracts ----------------------------------------------------------------------------------------------

// The base of every data contract. Members live in a generic store indexed by declaration order (inherited
// members first); each slot carries its present-mark. The object owns the contracts, value objects and contract
// list items its members hold when it is destroyed; replacing a member's reference leaves the old object alone.
class TRemotable {
public:
    explicit TRemotable(const ClassDesc& desc);
    virtual ~TRemotable();
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    // Contracts and value objects alive in the process: what leak checks count.
    static qint64 liveInstances();

    const ClassDesc& remotableClass() const { return *m_desc; }
    int memberCount() const { return int(m_slots.size()); }
    const MemberDesc& memberDesc(int index) const;
    // -1 when the class has no member of that name. The search starts at `from` and wraps around.
    int memberIndex(QStringView name, int from = 0) const;

    const Value& memberValue(int index) const { return m_slots.at(size_t(index)).value; }
    // A nillable value member holds no value until set; setMemberValue(index, {}) makes it nil again.
    bool memberIsNil(int index) const { return std::holds_alternative<std::monostate>(memberValue(index)); }
    // Optional members: the present-mark; required members are always stored.
    bool memberStored(int index) const;
    // Stores the value and sets the present-mark (also for empty or zero values).
    void setMemberValue(int index, Value value);

protected:
    template <class T>
    T getM(int index) const
    {
        return fromValue<T>(memberValue(index));
    }
    template <class T>
    void setM(int index, const T& v)
    {
        setMemberValue(index, toValue(v));
    }

private:
    struct Slot {
        Value value;
        bool marked = false;
    };
    const ClassDesc* m_desc;
    std::vector<Slot> m_slots;
};

template <class T>
TRemotable* makeRemotable()
{
    return new T;
}

// An exact decimal in its XML Schema lexical form; never goes through a binary floating point value.
class TXSDecimal : public TRemotable {
public:
    TXSDecimal();
    explicit TXSDecimal(const QString& lexical);  // throws ESOAPParseError when not a decimal

    QString DecimalString() const { return m_text; }
    void setDecimalString(const QString& lexical);
    QString NativeToXS() const { return m_text; }
    void XSToNative(const QString& lexical) { setDecimalString(lexical); }

    static bool isValid(QStringView lexical);
    // Canonical form: no plus sign, no superfluous zeros, "0" for zero.
    static QString normalized(QStringView lexical);

    static const ClassDesc classDesc;

private:
    QString m_text = QStringLiteral("0");
};

// An XML Schema dateTime: date, time, and an optional zone offset. Fraction digits past the millisecond are kept
// as read and written back unchanged, so a value from a service that counts finer goes back to it intact.
class TXSDateTime : public TRemotable {
public:
    TXSDateTime();
    explicit TXSDateTime(const QString& lexical);  // throws ESOAPParseError when not a dateTime

    QString NativeToXS() const;
    void XSToNative(const QString& lexical);

    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    bool hasOffset() const { return m_hasOffset; }
    int offsetMinutes() const { return m_offset; }
    void set(QDate date, QTime time);
    void set(QDate date, QTime time, int offsetMinutes);
    QDateTime AsDateTime() const;  // local time when no offset was given; to the millisecond
    // The fraction digits after the millisecond ("4567" for ".1234567"), without trailing zeros.
    QString subMillisecondDigits() const { return m_subMillis; }

    static const ClassDesc classDesc;

private:
    QDate m_date{1899, 12, 30};
    QTime m_time{0, 0};
    bool m_hasOffset = false;
    int m_offset = 0;
    QString m_subMillis;
};

}  // namespace zsoap
