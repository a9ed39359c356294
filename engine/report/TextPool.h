#pragma once
// The texts of a document's drawing commands, each kept once and named by a
// number: a long report repeats its dates, names and labels on many pages, and
// a string of its own per command would cost more than the command itself.
// Characters lie in chunks that are filled and never moved, so a growing pool
// never copies what it holds.

#include "InternIndex.h"

#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

namespace zrep {

class TextPool {
public:
    TextPool();  // holds the empty text as 0

    // The number of the text: the same for equal texts.
    quint32 add(QStringView text);
    // The text of a number below size().
    QStringView view(quint32 id) const
    {
        const Span& s = m_spans[id];
        return QStringView(m_chunks[s.at >> kChunkBits].data() + (s.at & kOffsetMask), qsizetype(s.length));
    }
    QString text(quint32 id) const { return view(id).toString(); }
    quint32 size() const { return quint32(m_spans.size()); }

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
    std::deque<Span> m_spans;  // grows without copying what it holds
    zcore::InternIndex m_index;
};

}  // namespace zrep
