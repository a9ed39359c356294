#include "TextPool.h"

#include "Error.h"

#include <QHash>

namespace zrep {

TextPool::TextPool()
{
    add(QStringView());
}

quint32 TextPool::add(QStringView text)
{
    if ((m_spans.size() + 1) * 4 > m_slots.size() * 3)
        grow();
    const size_t mask = m_slots.size() - 1;
    size_t i = qHash(text) & mask;
    for (; m_slots[i]; i = (i + 1) & mask)
        if (view(m_slots[i] - 1) == text)
            return m_slots[i] - 1;
    const size_t n = size_t(text.size());
    // A text starts below kChunkChars in its chunk; a longer one opens a chunk of its own.
    if (m_chunks.empty() || m_chunks.back().size() + n > kChunkChars) {
        if (m_chunks.size() >= (size_t(1) << (32 - kChunkBits)) || n > 0xFFFFFFFFu)
            throw zcore::Error(zcore::ErrorKind::Limit, QStringLiteral("a document holds more text than it can"));
        m_chunks.emplace_back().reserve(std::max<size_t>(kChunkChars, n));
    }
    std::vector<char16_t>& chunk = m_chunks.back();
    const Span span{quint32(m_chunks.size() - 1) << kChunkBits | quint32(chunk.size()), quint32(n)};
    chunk.insert(chunk.end(), text.utf16(), text.utf16() + n);
    m_spans.push_back(span);
    m_slots[i] = quint32(m_spans.size());
    return quint32(m_spans.size() - 1);
}

void TextPool::grow()
{
    std::vector<quint32> table(std::max<size_t>(64, m_slots.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (quint32 id = 0; id < m_spans.size(); ++id) {
        size_t i = qHash(view(id)) & mask;
        while (table[i])
            i = (i + 1) & mask;
        table[i] = id + 1;
    }
    m_slots.swap(table);
}

}  // namespace zrep
