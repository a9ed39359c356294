#pragma once
// The index of a store that keeps each value once and names it by number (the
// texts of a query result, of a report's pages). An open-addressing table of
// 64-bit slots, each a value's number with its whole hash above it: a probe
// reads a stored value only when the hashes agree, and the table grows without
// reading a stored value at all. A long report's table outgrows the processor's
// caches, where every stored value read would be a miss of its own.

#include "Error.h"

#include <QHashFunctions>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace zcore {

class InternIndex {
public:
    static quint32 hashOf(QStringView text)
    {
        const size_t h = qHash(text);
        return quint32(h ^ (quint64(h) >> 32));
    }

    // The number of the stored value of this hash that `matches(number)`
    // accepts; when there is none, `append()` stores the value and gives its
    // number (the count of values so far), which the index then remembers.
    template <class Matches, class Append>
    quint32 findOrAdd(quint32 hash, Matches&& matches, Append&& append)
    {
        // Once the table is large, values that came lately (a day, a name, a
        // label on every line) are found without a probe of it.
        Recent* recent = m_recent.empty() ? nullptr : &m_recent[(hash >> kRecentShift) % kRecent];
        if (recent && recent->number && recent->hash == hash && matches(recent->number - 1))
            return recent->number - 1;
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            grow();
        const size_t mask = m_slots.size() - 1;
        const quint64 tag = quint64(hash) << 32;
        size_t i = hash & mask;
        for (; m_slots[i]; i = (i + 1) & mask)
            if ((m_slots[i] & ~kNumberMask) == tag && matches(quint32(m_slots[i]) - 1)) {
                if (recent)
                    *recent = {hash, quint32(m_slots[i])};
                return quint32(m_slots[i]) - 1;
            }
        if (m_count + 1 >= kNumberMask)
            throw Error(ErrorKind::Limit, QStringLiteral("more different values than an index holds"));
        const quint32 id = append();
        m_slots[i] = tag | (id + 1);
        ++m_count;
        if (recent)
            *recent = {hash, id + 1};
        return id;
    }

    void clear()
    {
        m_slots = {};
        m_recent = {};
        m_count = 0;
    }

    // Forgets every value but keeps the table's size, for a store that
    // dedupes only within a stretch of what it is given.
    void forget()
    {
        std::fill(m_slots.begin(), m_slots.end(), 0);
        std::fill(m_recent.begin(), m_recent.end(), Recent{});
        m_count = 0;
    }

    size_t count() const { return m_count; }

private:
    // Numbers + 1 in the low half, the hash in the high half (0: a free slot).
    static constexpr quint64 kNumberMask = 0xFFFFFFFFu;

    void grow()
    {
        std::vector<quint64> table(std::max<size_t>(64, m_slots.size() * 2), 0);
        const size_t mask = table.size() - 1;
        for (const quint64 s : m_slots) {
            if (!s)
                continue;
            size_t i = size_t(s >> 32) & mask;
            while (table[i])
                i = (i + 1) & mask;
            table[i] = s;
        }
        m_slots.swap(table);
        if (m_recent.empty() && m_slots.size() >= kRecentFrom)
            m_recent.resize(kRecent);
    }

    // A small table of the values found or added last, by a few middle bits
    // of the hash: it stays in the processor's caches when the large one no
    // longer does.
    static constexpr size_t kRecent = 4096;
    static constexpr size_t kRecentFrom = 65536;  // slots of the large table
    static constexpr int kRecentShift = 8;
    struct Recent {
        quint32 hash = 0;
        quint32 number = 0;  // + 1; 0: empty
    };

    std::vector<quint64> m_slots;
    std::vector<Recent> m_recent;
    size_t m_count = 0;
};

}  // namespace zcore
