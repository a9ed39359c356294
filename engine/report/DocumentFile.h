#pragma once
// Page records in a file: a process that did not paginate a report draws its
// pages from them (renderPage) exactly as the one that did.
//
//     QSaveFile f(path); f.open(QIODevice::WriteOnly); zrep::writeDocument(f, report.document()); f.commit();
//     QFile in(path); in.open(QIODevice::ReadOnly); const zrep::Document doc = zrep::readDocument(in);
//
// The format is QDataStream's (Qt 6.4 version) behind a magic and a format number; styles carry their fonts,
// colours and images, so nothing of the layout is needed to draw.

#include "Report.h"

class QIODevice;

namespace zrep {

// Throws ReportError when the device does not take the data.
void writeDocument(QIODevice& out, const Document& doc);
// Throws ReportError for anything but a whole, consistent document: every
// index in range, so that drawing a page read back cannot leave its records.
Document readDocument(QIODevice& in);

}  // namespace zrep
