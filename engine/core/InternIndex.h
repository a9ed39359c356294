#pragma once
// The index of a store that keeps each value once and names it by number (the
// texts of a query result, of a report's pages). An open-addressing table whose
// slots hold each value's hash beside its number: a probe compares hashes and
// reads a stored value only when they agree, and growing reads no value at all.
// A long report's table outgrows the processor's caches, where every stored
// value read along a probe would be a miss of its own.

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
    // number, which the index then remembers.
    template <class Matches, class Append>
    quint32 findOrAdd(quint32 hash, Matches&& matches, Append&& append)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            grow();
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        for (; m_slots[i].id; i = (i + 1) & mask)
            if (m_slots[i].hash == hash && matches(m_slots[i].id - 1))
                return m_slots[i].id - 1;
        const quint32 id = append();
        m_slots[i] = {hash, id + 1};
        ++m_count;
        return id;
    }

    void clear()
    {
        m_slots = {};
        m_count = 0;
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 id = 0;  // number + 1 (0: free)
    };

    void grow()
    {
        std::vector<Slot> table(std::max<size_t>(64, m_slots.size() * 2));
        const size_t mask = table.size() - 1;
        for (const Slot& s : m_slots) {
            if (!s.id)
                continue;
            size_t i = s.hash & mask;
            while (table[i].id)
                i = (i + 1) & mask;
            table[i] = s;
        }
        m_slots.swap(table);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

}  // namespace zcore
