#pragma once
// The texts of a document's drawing commands, kept once and named by a
// number: a report repeats its dates, names and labels on many pages, and a
// string of its own per command would cost more than the command itself.
// Equal texts share a number within a stretch of kStretch new texts; the next
// stretch keeps a text again when it comes again. What repeats in a report
// repeats close together, and an index over all of a long report's texts
// would outgrow the processor's caches, a miss for every text it is asked.
// Characters lie in chunks that are filled and never moved, so a growing pool
// never copies what it holds.

#include "ChunkedArray.h"
#include "InternIndex.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zrep {

class TextPool {
public:
    TextPool();  // holds the empty text as 0

    // The number of the text: the same for equal texts within a stretch.
    quint32 add(QStringView text);
    // The text of a number below size().
    QStringView view(quint32 id) const
    {
        const Span& s = m_spans[id];
        return QStringView(m_chunks[s.at >> kChunkBits].data() + (s.at & kOffsetMask), qsizetype(s.length));
    }
    QString text(quint32 id) const { return view(id).toString(); }
    quint32 size() const { return quint32(m_spans.size()); }

    static constexpr size_t kStretch = size_t(1) << 16;

private:
    static constexpr int kChunkBits = 16;
    static constexpr quint32 kChunkChars = 1u << kChunkBits;
    static constexpr quint32 kOffsetMask = kChunkChars - 1;
    struct Span {
        quint32 at;  // chunk << kChunkBits | offset
        quint32 length;
    };

    // A chunk holds up to kChunkChars, or one longer text alone; its storage
    // is reserved once, so filling it never moves it.
    std::vector<std::vector<char16_t>> m_chunks;
    zcore::ChunkedArray<Span> m_spans;  // grows without copying what it holds
    zcore::InternIndex m_index;
};

}  // namespace zrep
