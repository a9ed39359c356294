/*
 * Gives each non-empty text a number: equal texts found through the hash index share a number, and
 * a new text is appended to the last chunk, or to a new one, and gets the next span number.
 */
#include "TextPool.h"

#include "Error.h"

namespace zrep {

TextPool::TextPool()
{
    m_chunks.emplace_back().reserve(kChunkChars);
    m_spans.push_back({0, 0});
}

quint32 TextPool::add(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Once the index holds kStretch texts it is emptied, so a text seen before then gets a new
    // number if it comes again.
    if (m_index.count() >= kStretch)
        m_index.forget();
    return m_index.findOrAdd(
        zcore::InternIndex::hashOf(text), [&](quint32 id) { return view(id) == text; },
        [&] {
            const size_t n = size_t(text.size());
            // A text starts below kChunkChars in its chunk; a longer one opens a chunk of its own.
            if (m_chunks.empty() || m_chunks.back().size() + n > kChunkChars) {
                // Reaching 1 << (32 - kChunkBits) chunks throws, because the chunk number must fit
                // the top bits of Span::at.
                if (m_chunks.size() >= (size_t(1) << (32 - kChunkBits)) || n > 0xFFFFFFFFu)
                    throw zcore::Error(zcore::ErrorKind::Limit,
                                       QStringLiteral("a document holds more text than it can"));
                m_chunks.emplace_back().reserve(std::max<size_t>(kChunkChars, n));
            }
            std::vector<char16_t>& chunk = m_chunks.back();
            // For example, offset 100 in chunk 2 gives at = 2 << 16 | 100 = 131172, which view()
            // splits again with the shift and kOffsetMask.
            const Span span{quint32(m_chunks.size() - 1) << kChunkBits | quint32(chunk.size()), quint32(n)};
            chunk.insert(chunk.end(), text.utf16(), text.utf16() + n);
            m_spans.push_back(span);
            return quint32(m_spans.size() - 1);
        });
}

}  // namespace zrep
