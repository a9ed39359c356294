#pragma once
// PDF output of a document's page records.
//
// Texts go out as runs of glyphs in embedded TrueType subsets (one TJ per text, a number only where kerning
// moves a glyph off its advance), frames and lines as paths, images as compressed image objects used once per
// document. Glyph positions are those Qt's painter gives the same text on a 1200 dpi PDF device, so the pages
// match what the printer path draws. Pages are compressed and written as they are made: memory is one page's
// content plus the list of glyphs each font used.

#include <QDateTime>
#include <QString>

class QIODevice;

namespace zrep {

struct Document;

struct PdfInfo {
    QString title;
    QString creator;
    QDateTime created;  // null: no date written
};

// Writes every page of doc to out, on the document's sheet (the records' origin is its top-left corner). Returns false, having written part of a file, when a text needs a font whose
// outlines are not TrueType's: the caller then writes the document through the painter. Throws ReportError (IO)
// when out fails.
bool writePdf(QIODevice& out, const Document& doc, const PdfInfo& info);

}  // namespace zrep
