/*
 * Packs query rows as runs of tagged cells. put encodes each variant into m_row; endRow copies the
 * finished row into the current chunk and records its chunk and offset; value walks a row from its
 * start to decode the cell asked for. Texts pass through intern, so a repeated text costs only its
 * id, and kinds not packed are kept whole in m_others. A row must be built by beginRow, then put
 * for each cell in order, then endRow, which append does.
 */
#include "RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>

namespace zdb {
namespace {

// A row larger than this gets a chunk of exactly its own size.
constexpr size_t kChunkBytes = 64 * 1024;

// What a cell holds; the bytes that follow depend on it.
enum Tag : uchar {
    Invalid,  // QVariant()
    Null,  // a null of a type: the type's id
    False,
    True,
    Int,  // zigzag varint
    UInt,  // varint
    LongLong,  // zigzag varint
    ULongLong,  // varint
    Double,  // 8 bytes as in memory
    Cents,  // a double that is a whole number of hundredths: zigzag varint of the hundredths
    Text,  // varint id of the text
    NullText,  // a QString that is null, in a variant that is not
    Date,  // zigzag varint Julian day
    Time,  // varint milliseconds of the day
    LocalDateTime,  // zigzag varint milliseconds since the epoch
    UtcDateTime,
    Other,  // varint index of the variant kept as it came
};

void putVarint(std::vector<uchar>& out, quint64 v)
{
    // Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
    // is written as 0xAC 0x02.
    while (v >= 0x80) {
        out.push_back(uchar(v | 0x80));
        v >>= 7;
    }
    out.push_back(uchar(v));
}

quint64 zigzag(qint64 v)
{
    // Maps small magnitudes of either sign to small unsigned numbers (0→0, -1→1, 1→2, -2→3), so
    // they take a single varint byte.
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

quint64 getVarint(const uchar*& p)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = *p++;
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}

void skipVarint(const uchar*& p)
{
    while (*p++ & 0x80) {}
}

}  // namespace

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

void RowStore::clear()
{
    m_chunks.clear();
    m_chunkSize = m_used = 0;
    m_row.clear();
    m_rows.clear();
    m_texts.clear();
    m_textIndex.clear();
    m_others.clear();
}

void RowStore::beginRow()
{
    m_row.clear();
}

void RowStore::put(const QVariant& v)
{
    std::vector<uchar>& out = m_row;
    const int type = v.typeId();
    if (!v.isValid()) {
        out.push_back(Invalid);
        return;
    }
    if (v.isNull()) {
        // The type id is kept so that value returns a null variant of the same type.
        out.push_back(Null);
        putVarint(out, quint32(type));
        return;
    }
    switch (type) {
    case QMetaType::Bool: out.push_back(v.toBool() ? True : False); return;
    case QMetaType::Int:
        out.push_back(Int);
        putVarint(out, zigzag(v.toInt()));
        return;
    case QMetaType::UInt:
        out.push_back(UInt);
        putVarint(out, v.toUInt());
        return;
    case QMetaType::LongLong:
        out.push_back(LongLong);
        putVarint(out, zigzag(v.toLongLong()));
        return;
    case QMetaType::ULongLong:
        out.push_back(ULongLong);
        putVarint(out, v.toULongLong());
        return;
    case QMetaType::Double: {
        // Amounts read from two-decimal columns are the nearest double to a
        // number of cents, which that number over 100 gives back exactly.
        const double d = *static_cast<const double*>(v.constData());
        // NaN, infinities and negative zero stay Double, since cents of 0 would come back as +0;
        // the bound keeps the hundredths within qint64.
        if (std::abs(d) < 1e15 && (d != 0 || !std::signbit(d))) {
            const qint64 cents = qint64(std::llround(d * 100));
            // Only an exact round trip is packed. 12.34 gives 1234, and 1234/100 equals 12.34, so
            // it becomes Cents. 0.125 gives 13, and 0.13 is not 0.125, so it stays Double.
            if (double(cents) / 100 == d) {
                out.push_back(Cents);
                putVarint(out, zigzag(cents));
                return;
            }
        }
        out.push_back(Double);
        uchar bytes[sizeof d];
        std::memcpy(bytes, &d, sizeof d);
        out.insert(out.end(), bytes, bytes + sizeof d);
        return;
    }
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // A null QString and an empty one are told apart on read.
        if (s.isNull()) {
            out.push_back(NullText);
        } else {
            out.push_back(Text);
            putVarint(out, intern(s));
        }
        return;
    }
    case QMetaType::QDate:
        // Invalid dates and times, and datetimes in other time specs, fall through to Other and
        // come back as given.
        if (const QDate d = v.toDate(); d.isValid()) {
            out.push_back(Date);
            putVarint(out, zigzag(d.toJulianDay()));
            return;
        }
        break;
    case QMetaType::QTime:
        if (const QTime t = v.toTime(); t.isValid()) {
            out.push_back(Time);
            putVarint(out, quint32(t.msecsSinceStartOfDay()));
            return;
        }
        break;
    case QMetaType::QDateTime:
        if (const QDateTime t = v.toDateTime();
            t.isValid() && (t.timeSpec() == Qt::LocalTime || t.timeSpec() == Qt::UTC)) {
            out.push_back(t.timeSpec() == Qt::UTC ? UtcDateTime : LocalDateTime);
            putVarint(out, zigzag(t.toMSecsSinceEpoch()));
            return;
        }
        break;
    default: break;
    }
    out.push_back(Other);
    // The cell records the variant's index in m_others, which is assigned in order of arrival.
    putVarint(out, m_others.size());
    m_others.push_back(v);
}

void RowStore::endRow()
{
    const size_t n = m_row.size();
    // A row never spans chunks. With 100 bytes left in the last chunk and a 150-byte row, a fresh
    // 64 KiB chunk starts.
    if (m_chunks.empty() || m_used + n > m_chunkSize) {
        // The tail of the last chunk stays unused: at most one row's worth.
        m_chunkSize = std::max(kChunkBytes, n);
        m_chunks.push_back(std::make_unique<uchar[]>(m_chunkSize));
        m_used = 0;
    }
    if (n)
        std::memcpy(m_chunks.back().get() + m_used, m_row.data(), n);
    m_rows.push_back(quint64(m_chunks.size() - 1) << 32 | m_used);
    m_used += n;
}

quint32 RowStore::intern(const QString& text)
{
    // Ids count from 0 in order of first appearance; the index confirms each match against
    // m_texts.
    return m_textIndex.findOrAdd(
        zcore::InternIndex::hashOf(text), [&](quint32 id) { return m_texts[id] == text; },
        [&] {
            m_texts.push_back(text);
            return quint32(m_texts.size() - 1);
        });
}

QVariant RowStore::value(qsizetype row, int column) const
{
    const quint64 at = m_rows[size_t(row)];
    const uchar* p = m_chunks[size_t(at >> 32)].get() + (at & 0xFFFFFFFF);
    // Rows keep no table of cell lengths, so reaching column k skips k cells by their tags: tags
    // without a payload take no further bytes, Double takes eight, and every other tag, Null
    // included, takes one varint.
    for (int i = 0; i < column; ++i) {
        switch (*p++) {
        case Invalid:
        case False:
        case True:
        case NullText: break;
        case Double: p += sizeof(double); break;
        default: skipVarint(p);
        }
    }
    switch (Tag(*p++)) {
    case Invalid: return {};
    case Null: return QVariant(QMetaType(int(getVarint(p))));
    case False: return QVariant(false);
    case True: return QVariant(true);
    case Int: return QVariant(int(unzigzag(getVarint(p))));
    case UInt: return QVariant(uint(getVarint(p)));
    case LongLong: return QVariant(qlonglong(unzigzag(getVarint(p))));
    case ULongLong: return QVariant(qulonglong(getVarint(p)));
    case Double: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return QVariant(d);
    }
    case Cents: return QVariant(double(unzigzag(getVarint(p))) / 100);
    case Text: return QVariant(m_texts[size_t(getVarint(p))]);
    case NullText: return QVariant(QString());
    case Date: return QVariant(QDate::fromJulianDay(unzigzag(getVarint(p))));
    case Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(getVarint(p))));
    case LocalDateTime: return QVariant(QDateTime::fromMSecsSinceEpoch(unzigzag(getVarint(p)), Qt::LocalTime));
    case UtcDateTime: return QVariant(QDateTime::fromMSecsSinceEpoch(unzigzag(getVarint(p)), Qt::UTC));
    case Other: return m_others[size_t(getVarint(p))];
    }
    return {};
}

}  // namespace zdb
