/*
 * Interns a document's frames by their four coordinates, lists a page's visible texts, and maps a
 * paper name and size to a QPageSize.
 */
#include "Document.h"

#include <algorithm>

namespace zrep {

quint32 Document::addFrame(const QRect& frame)
{
    // The key is a coordinate tuple; an equal rectangle finds its earlier index, and a new one
    // gets frames.size() before the push.
    const auto [it, added] =
        m_frameIndex.try_emplace({frame.x(), frame.y(), frame.width(), frame.height()}, quint32(frames.size()));
    if (added)
        frames.push_back(frame);
    return it->second;
}

QStringList Document::pageTexts(int page) const
{
    QStringList out;
    forEachCommand(page, [&](const Placement&, const Command& c) {
        if (c.kind == Command::Text && !(c.flags & Command::Suppressed))
            out << text(c);
    });
    return out;
}

QPageSize pageSizeOf(const QString& paper, int width, int height)
{
    if (paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A4);
    // Page sizes are given portrait; the orientation turns them.
    const int w = std::min(width, height);
    // For example, 297000 by 210000 gives a 210 by 297 mm sheet.
    const int h = std::max(width, height);
    return QPageSize(QSizeF(w / 1000.0, h / 1000.0), QPageSize::Millimeter, paper);
}

}  // namespace zrep
