#pragma once
// The pages a report is made into: drawing commands in placed bands, page by
// page, with the styles, frames and texts they share kept once. The screen,
// the printer, the PDF writer and the page-record file all read this.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QRect>

#include <map>
#include <tuple>
#include <vector>

#include "ChunkedArray.h"
#include "Error.h"
#include "Layout.h"
#include "TextPool.h"

namespace zrep {

// A report that cannot be produced: its layout does not fit its data (Layout), a file or a printer failed (IO),
// a page outgrew what the engine holds (Limit), or it was asked for what the engine does not do (Engine).
class ReportError : public zcore::Error {
public:
    explicit ReportError(const QString& message, zcore::ErrorKind kind = zcore::ErrorKind::Engine)
        : zcore::Error(kind, message)
    {}
};

// Drawing attributes shared by many commands.
struct Style {
    QFont font;
    QColor color;
    QColor fill;  // invalid: no fill
    double weight = 0;  // pen width in points; 0: no outline
    QImage image;
};

// One drawing command, in thousandths of a millimetre relative to its
// placement. Texts are drawn at their baseline origin (x, y); the frame is the
// component's rectangle, the clip when the text does not fit. Frame and text
// are numbers in the document's tables: a long report holds millions of
// commands, and its frames and many of its texts repeat.
struct Command {
    enum Kind : quint8 { Text, Box, Line, Image };
    enum Flag : quint8 { Clip = 1, Suppressed = 2, Repeated = 4 };
    Kind kind = Text;
    quint8 flags = 0;
    quint16 style = 0;
    quint16 component = 0;  // index in its band's components: which component drew it
    qint32 x = 0, y = 0;
    quint32 frame = 0;  // index in Document::frames
    quint32 text = 0;  // number in Document::texts; 0 is the empty text
};

// A band instance placed on a page.
struct Placement {
    int band = 0;  // index into Layout::bands
    int page = 0;  // 0-based
    int x = 0, y = 0;  // page position of the band's top-left corner
    int height = 0;
    quint32 first = 0, count = 0;  // range in Document::commands
};

struct PageRecord {
    quint32 first = 0, count = 0;  // range in Document::placements
};

struct Document {
    int pageWidth = 0, pageHeight = 0;
    QString paper;
    bool landscape = false;
    std::vector<Style> styles;
    std::vector<QRect> frames;  // each one once
    TextPool texts;
    zcore::ChunkedArray<Command> commands;  // grows without moving: long reports stay cheap to build
    zcore::ChunkedArray<Placement> placements;  // as commands: no copy of the whole when it grows
    std::vector<PageRecord> pages;

    int pageCount() const { return int(pages.size()); }
    // Calls f(placement, command) for every command of a page, in drawing order.
    template <class F>
    void forEachCommand(int page, F&& f) const
    {
        if (page < 0 || page >= pageCount())
            return;
        const PageRecord& rec = pages[size_t(page)];
        for (quint32 i = rec.first; i < rec.first + rec.count; ++i) {
            const Placement& pl = placements[i];
            for (quint32 k = pl.first; k < pl.first + pl.count; ++k)
                f(pl, commands[k]);
        }
    }
    QString text(const Command& command) const { return texts.text(command.text); }
    const QRect& frame(const Command& command) const { return frames[command.frame]; }
    // The index of an equal frame, the frame added when it is new.
    quint32 addFrame(const QRect& frame);
    // Texts of a page in drawing order, suppressed values left out (tests, search).
    QStringList pageTexts(int page) const;
    // The component that drew a command of a placement.
    const Component& componentOf(const Layout& layout, const Placement& placement, const Command& command) const
    {
        return layout.bands[size_t(placement.band)].components[command.component];
    }

private:
    std::map<std::tuple<int, int, int, int>, quint32> m_frameIndex;  // for addFrame
};

// The sheet of a paper name and size (thousandths of a millimetre, either orientation), as the paged devices
// take it.
QPageSize pageSizeOf(const QString& paper, int width, int height);

}  // namespace zrep
