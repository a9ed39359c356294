/*
 * Defines the plain XML Schema type descriptors, the generic member store that every contract is
 * built on, and the decimal and dateTime value objects. A TRemotable sizes its store from its most
 * derived ClassDesc. Slot indices run across all class levels, and each level's first gives its
 * offset. memberDesc walks the base chain to find the level that declares an index. The
 * constructor fills each slot with a default that fits its kind, and the destructor frees the
 * references the slots hold, level by level. The value objects use ClassDescs with no members, so
 * their store is empty and they keep their state in their own fields.
 */
#include "TRemotable.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>

namespace zsoap {

const TypeDesc xsString{TypeKind::String, "string"};
const TypeDesc xsInt{TypeKind::Int, "int"};
const TypeDesc xsLong{TypeKind::Long, "long"};
const TypeDesc xsShort{TypeKind::Short, "short"};
const TypeDesc xsUnsignedByte{TypeKind::UnsignedByte, "unsignedByte"};
const TypeDesc xsDouble{TypeKind::Double, "double"};
const TypeDesc xsBoolean{TypeKind::Boolean, "boolean"};
const TypeDesc xsDecimal{TypeKind::Decimal, "decimal"};
const TypeDesc xsDateTime{TypeKind::DateTime, "dateTime"};
const TypeDesc xsAnyType{TypeKind::Variant, "anyType"};
const TypeDesc xsBase64Binary{TypeKind::Bytes, "base64Binary"};
const TypeDesc xsXml{TypeKind::Xml, "xml"};

// A linear search over the twelve plain descriptors, which are matched by kind only. Variant
// yields anyType, and Enum, Class and List yield null because none of the listed descriptors has
// those kinds.
const TypeDesc* plainType(TypeKind kind)
{
    static const TypeDesc* const plain[] = {&xsString,  &xsInt,     &xsLong,     &xsShort,   &xsUnsignedByte, &xsDouble,
                                            &xsBoolean, &xsDecimal, &xsDateTime, &xsAnyType, &xsBase64Binary, &xsXml};
    for (const TypeDesc* p : plain)
        if (p->kind == kind)
            return p;
    return nullptr;
}

// A class counts as a subclass of itself. A null cls gives false, and so does a null base, because
// the loop stops before comparing against null.
bool isSubclassOf(const ClassDesc* cls, const ClassDesc* base)
{
    for (; cls; cls = cls->base)
        if (cls == base)
            return true;
    return false;
}

// ---- TRemotable ---------------------------------------------------------------------------------------------

static std::atomic<qint64> liveCount{0};

qint64 TRemotable::liveInstances()
{
    // Relaxed ordering is enough here, because the counter is only read as a tally and orders no
    // other memory.
    return liveCount.load(std::memory_order_relaxed);
}

// Slot count is inherited plus own members. For example, a base with 2 members and a class
// declaring 3 (first = 2) gives 5 slots.
TRemotable::TRemotable(const ClassDesc& desc)
    : m_desc(&desc)
    , m_slots(size_t(desc.first + desc.count))
{
    liveCount.fetch_add(1, std::memory_order_relaxed);
    // memberCount reads m_slots.size(), so it is already valid here. Present-marks all start
    // false, so optional members are not stored until they are set.
    for (int i = 0; i < memberCount(); ++i) {
        const MemberDesc& m = memberDesc(i);
        // A nillable value member starts with no value (written as nil); the accessors read it as zero.
        const TypeKind k = m.type->kind;
        // Skipping these kinds leaves the slot as std::monostate, which memberIsNil reports as
        // nil.
        if ((m.flags & mfNillable) &&
            (k == TypeKind::Int || k == TypeKind::Long || k == TypeKind::Short || k == TypeKind::UnsignedByte ||
             k == TypeKind::Enum || k == TypeKind::Double || k == TypeKind::Boolean))
            continue;
        switch (m.type->kind) {
        case TypeKind::String:
        case TypeKind::Xml: m_slots[size_t(i)].value = QString(); break;
        case TypeKind::Int:
        case TypeKind::Long:
        case TypeKind::Short:
        case TypeKind::UnsignedByte:
        case TypeKind::Enum: m_slots[size_t(i)].value = qint64(0); break;
        case TypeKind::Double: m_slots[size_t(i)].value = 0.0; break;
        case TypeKind::Boolean: m_slots[size_t(i)].value = false; break;
        case TypeKind::Variant: m_slots[size_t(i)].value = QVariant(); break;
        case TypeKind::Bytes: m_slots[size_t(i)].value = QByteArray(); break;
        case TypeKind::Decimal:
        case TypeKind::DateTime:
        // Decimal, dateTime and contract members start as null references, and no object is
        // allocated for them.
        case TypeKind::Class: m_slots[size_t(i)].value = static_cast<TRemotable*>(nullptr); break;
        case TypeKind::List:
            // A list of contracts needs TRemotableArray so the destructor can find and free its
            // items. Lists of any other item type hold QVariants.
            if (static_cast<const ListDesc*>(m.type)->item->kind == TypeKind::Class)
                m_slots[size_t(i)].value = TRemotableArray();
            else
                m_slots[size_t(i)].value = QVariantList();
            break;
        }
    }
}

// Each class level, most derived first, frees its list items and then its referenced objects, both in member
// order, before the level it derives from.
TRemotable::~TRemotable()
{
    liveCount.fetch_sub(1, std::memory_order_relaxed);
    // Walks the same chain as memberDesc, so every slot from the most derived level down to index
    // 0 is visited exactly once.
    for (const ClassDesc* c = m_desc; c; c = c->base) {
        for (int i = c->first; i < c->first + c->count; ++i) {
            if (auto* a = std::get_if<TRemotableArray>(&m_slots[size_t(i)].value)) {
                for (TRemotable*& item : *a) {
                    delete item;
                    item = nullptr;
                }
                a->clear();
            }
        }
        for (int i = c->first; i < c->first + c->count; ++i) {
            if (auto* o = std::get_if<TRemotable*>(&m_slots[size_t(i)].value)) {
                delete *o;
                *o = nullptr;
            }
        }
    }
}

// The index must lie in 0..memberCount()-1. For example, with a base at first 0 and a derived
// class at first 2, index 1 moves to the base and returns base->members[1].
const MemberDesc& TRemotable::memberDesc(int index) const
{
    const ClassDesc* c = m_desc;
    while (index < c->first)
        c = c->base;
    return c->members[index - c->first];
}

// With 5 members and from = 3, the search checks 3, 4, 0, 1, 2. With no members the loop never
// runs, so no modulo by zero happens and the result is -1.
int TRemotable::memberIndex(QStringView name, int from) const
{
    const int count = memberCount();
    for (int k = 0; k < count; ++k) {
        const int i = (from + k) % count;
        if (name == QLatin1StringView(memberDesc(i).name))
            return i;
    }
    return -1;
}

bool TRemotable::memberStored(int index) const
{
    // Required members report true without looking at the mark.
    return !(memberDesc(index).flags & mfOptional) || m_slots.at(size_t(index)).marked;
}

void TRemotable::setMemberValue(int index, Value value)
{
    // at() throws std::out_of_range for an index outside the store. The mark is set even when the
    // stored value is std::monostate.
    Slot& s = m_slots.at(size_t(index));
    s.value = std::move(value);
    s.marked = true;
}

// ---- TXSDecimal ---------------------------------------------------------------------------------------------

const ClassDesc TXSDecimal::classDesc{{TypeKind::Decimal, "TXSDecimal"}, nullptr, nullptr, 0, 0,
                                      &makeRemotable<TXSDecimal>,        false};

TXSDecimal::TXSDecimal()
    : TRemotable(classDesc)
{}

TXSDecimal::TXSDecimal(const QString& lexical)
    : TRemotable(classDesc)
{
    setDecimalString(lexical);
}

// Accepts an optional sign, then digits with at most one dot, and needs at least one digit. ".5"
// and "5." pass, while ".", "+", "1e3" and inner spaces fail. Only surrounding whitespace is
// trimmed.
bool TXSDecimal::isValid(QStringView s)
{
    s = s.trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= u'0' && s[i] <= u'9')
            ++digits;
        else if (s[i] == u'.' && !dot)
            dot = true;
        else
            return false;
    }
    return digits > 0;
}

// Expects input that isValid accepts. "+007.2500" gives "7.25", "-.5" gives "-0.5", and "-0.000"
// gives "0", because a negative zero drops its sign.
QString TXSDecimal::normalized(QStringView s)
{
    s = s.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    qsizetype dot = s.indexOf(u'.');
    QStringView intPart = dot < 0 ? s : s.left(dot);
    QStringView frac = dot < 0 ? QStringView() : s.mid(dot + 1);
    while (intPart.size() > 1 && intPart[0] == u'0')
        intPart = intPart.mid(1);
    if (intPart.isEmpty())
        intPart = u"0";
    while (!frac.isEmpty() && frac.back() == u'0')
        frac.chop(1);
    QString out;
    if (negative && !(intPart == u"0" && frac.isEmpty()))
        out += u'-';
    out += intPart;
    if (!frac.isEmpty())
        out += u'.' + frac.toString();
    return out;
}

void TXSDecimal::setDecimalString(const QString& lexical)
{
    // Validation comes before assignment, so a rejected value leaves the previous text in place.
    // The message quotes at most 64 characters.
    if (!isValid(lexical))
        throw ESOAPParseError(QStringLiteral("\"%1\" is not a valid decimal value").arg(lexical.left(64)));
    m_text = normalized(lexical);
}

// ---- TXSDateTime --------------------------------------------------------------------------------------------

const ClassDesc TXSDateTime::classDesc{{TypeKind::DateTime, "TXSDateTime"}, nullptr, nullptr, 0, 0,
                                       &makeRemotable<TXSDateTime>,         false};

TXSDateTime::TXSDateTime()
    : TRemotable(classDesc)
{}

TXSDateTime::TXSDateTime(const QString& lexical)
    : TRemotable(classDesc)
{
    XSToNative(lexical);
}

void TXSDateTime::set(QDate date, QTime time)
{
    m_date = date;
    m_time = time;
    m_hasOffset = false;
    m_offset = 0;
    // Clears the sub-millisecond digits, which is why XSToNative stores them only after calling
    // set.
    m_subMillis.clear();
}

void TXSDateTime::set(QDate date, QTime time, int offsetMinutes)
{
    m_date = date;
    m_time = time;
    m_hasOffset = true;
    m_offset = offsetMinutes;
    m_subMillis.clear();
}

void TXSDateTime::XSToNative(const QString& lexical)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?(Z|[+-]\\d{2}:\\d{2})?$"));
    const auto m = re.match(lexical.trimmed());
    const auto fail = [&] {
        throw ESOAPParseError(QStringLiteral("\"%1\" is not a valid dateTime value").arg(lexical.left(64)));
    };
    if (!m.hasMatch())
        fail();
    const QDate d(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    int hour = m.capturedView(4).toInt();
    const QStringView fraction = m.capturedView(7);
    // Only the first three fraction digits become milliseconds, padded on the right. ".5" gives
    // 500, and ".1234567" gives 123.
    const int msec = fraction.isEmpty() ? 0 : fraction.left(3).toString().leftJustified(3, u'0').toInt();
    QTime t(hour == 24 ? 0 : hour, m.capturedView(5).toInt(), m.capturedView(6).toInt(), msec);
    // Hour 24 is built as hour 0, so this comparison requires 24:00:00 with a zero fraction. It
    // then becomes midnight of the following day.
    if (!d.isValid() || !t.isValid() || (hour == 24 && t != QTime(0, 0)))
        fail();
    const QDate date = hour == 24 ? d.addDays(1) : d;
    const QStringView zone = m.capturedView(8);
    if (zone.isEmpty()) {
        set(date, t);
    } else if (zone == u"Z") {
        set(date, t, 0);
    } else {
        const int hours = zone.mid(1, 2).toInt(), minutes = zone.mid(4, 2).toInt();
        // The offset magnitude may not exceed 14:00. "+14:30" fails, and so does a minutes field
        // above 59.
        if (minutes > 59 || hours * 60 + minutes > 14 * 60)
            fail();
        set(date, t, zone[0] == u'-' ? -(hours * 60 + minutes) : hours * 60 + minutes);
    }
    // Digits past the third are kept without trailing zeros. ".1234500" keeps "45".
    QStringView rest = fraction.size() > 3 ? fraction.mid(3) : QStringView();
    while (!rest.isEmpty() && rest.back() == u'0')
        rest.chop(1);
    if (hour == 24 && !rest.isEmpty())
        fail();
    // Must follow set(), which clears m_subMillis.
    m_subMillis = rest.toString();
}

QString TXSDateTime::NativeToXS() const
{
    QString s = m_date.toString(QStringLiteral("yyyy-MM-dd")) + u'T' + m_time.toString(QStringLiteral("HH:mm:ss"));
    // The fraction is written when either the milliseconds or the kept digits are non-zero. A
    // whole second gets no fraction.
    if (m_time.msec() || !m_subMillis.isEmpty())
        s += u'.' + QString::number(m_time.msec()).rightJustified(3, u'0') + m_subMillis;
    if (m_hasOffset) {
        if (m_offset == 0)
            return s + u'Z';
        // An offset of -330 minutes is written as "-05:30", and an offset of 0 as "Z".
        const int a = qAbs(m_offset);
        s += (m_offset < 0 ? u'-' : u'+') + QString::number(a / 60).rightJustified(2, u'0') + u':' +
            QString::number(a % 60).rightJustified(2, u'0');
    }
    return s;
}

QDateTime TXSDateTime::AsDateTime() const
{
    if (!m_hasOffset)
        return QDateTime(m_date, m_time);
    // QTimeZone takes seconds, so the minutes are scaled by 60 to get a fixed offset. The
    // sub-millisecond digits are not carried into the QDateTime.
    return QDateTime(m_date, m_time, QTimeZone(m_offset * 60));
}

}  // namespace zsoap
