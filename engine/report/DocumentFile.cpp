/*
 * Writes a Document to a QDataStream in a fixed order (header, styles, frames, texts, commands,
 * placements, pages) and reads it back. The reader accepts format 1, where each command carried
 * its own frame and text, as well as format 2, which has tables. Reading rebuilds frames and texts
 * through addFrame and the text pool's add, so the numbers in the file are mapped to the
 * document's own. Each index and range is checked against what has been read, and any mismatch
 * throws ReportError.
 */
#include "DocumentFile.h"

#include <QDataStream>
#include <QIODevice>

namespace zrep {
namespace {

constexpr quint32 kMagic = 0x5A504147;  // "ZPAG"
// 1: a frame and a text per command; 2: frames and texts in tables, each once.
constexpr quint32 kFormat = 2;
// A fixed stream version makes fonts, colours and images encode the same way on both sides,
// whatever the library's default.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

}  // namespace

void writeDocument(QIODevice& out, const Document& doc)
{
    QDataStream s(&out);
    s.setVersion(kStreamVersion);
    // This order must match readDocument field for field; a change needs both sides and a new
    // kFormat.
    s << kMagic << kFormat << qint32(doc.pageWidth) << qint32(doc.pageHeight) << doc.paper << doc.landscape;
    s << quint32(doc.styles.size());
    for (const Style& st : doc.styles)
        s << st.font << st.color << st.fill << st.weight << st.image;
    s << quint32(doc.frames.size());
    for (const QRect& r : doc.frames)
        s << r;
    s << doc.texts.size();
    for (quint32 i = 0; i < doc.texts.size(); ++i)
        s << doc.texts.text(i);
    s << quint32(doc.commands.size());
    // 1 + 1 + 2 + 2 + 4 + 4 + 4 + 4 = 22 bytes per command, the least-bytes figure the reader uses
    // for format 2.
    for (const Command& c : doc.commands)
        s << quint8(c.kind) << c.flags << c.style << c.component << c.x << c.y << c.frame << c.text;
    s << quint32(doc.placements.size());
    for (const Placement& p : doc.placements)
        s << qint32(p.band) << qint32(p.page) << qint32(p.x) << qint32(p.y) << qint32(p.height) << p.first << p.count;
    s << quint32(doc.pages.size());
    for (const PageRecord& p : doc.pages)
        s << p.first << p.count;
    if (s.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("the page records could not be written: %1").arg(out.errorString()));
}

Document readDocument(QIODevice& in)
{
    QDataStream s(&in);
    s.setVersion(kStreamVersion);
    const auto bad = [] { return ReportError(QStringLiteral("not a file of page records, or a damaged one")); };
    // A count is believed only as far as the bytes left can hold it, so that a
    // damaged count cannot make the reader reserve memory it will never fill.
    const auto count = [&](qint64 leastBytesEach) {
        quint32 n = 0;
        s >> n;
        // The check applies only when the device reports a size. For example, 1000 bytes left and
        // a command count of 100 at 22 bytes each gives 2200, which is rejected.
        if (s.status() != QDataStream::Ok || (in.size() > 0 && qint64(n) * leastBytesEach > in.bytesAvailable()))
            throw bad();
        return n;
    };
    quint32 magic = 0, format = 0;
    s >> magic >> format;
    // Only formats 1 and 2 are read; anything else, or a wrong magic number, is rejected.
    if (magic != kMagic || format < 1 || format > kFormat)
        throw bad();
    Document doc;
    qint32 w = 0, h = 0;
    s >> w >> h >> doc.paper >> doc.landscape;
    doc.pageWidth = w;
    doc.pageHeight = h;
    doc.styles.resize(count(8));
    for (Style& st : doc.styles)
        s >> st.font >> st.color >> st.fill >> st.weight >> st.image;
    // Numbers as the file has them, to the document's: equal entries become one.
    std::vector<quint32> frames, texts;
    if (format >= 2) {
        frames.resize(count(16));
        for (quint32& f : frames) {
            QRect r;
            s >> r;
            // frames[i] holds the document index for the file's frame i; repeated rectangles
            // collapse into one.
            f = doc.addFrame(r);
        }
        texts.resize(count(4));
        QString t;
        for (quint32& id : texts) {
            s >> t;
            id = doc.texts.add(t);
        }
    }
    const quint32 commands = count(format >= 2 ? 22 : 30);
    // The loop stops at the first stream failure; the final status check then throws.
    for (quint32 i = 0; i < commands && s.status() == QDataStream::Ok; ++i) {
        Command c;
        quint8 kind = 0;
        s >> kind >> c.flags >> c.style >> c.component >> c.x >> c.y;
        if (format >= 2) {
            s >> c.frame >> c.text;
            // Checked before remapping, so a damaged number cannot index past the tables just
            // read.
            if (c.frame >= frames.size() || c.text >= texts.size())
                throw bad();
            c.frame = frames[c.frame];
            c.text = texts[c.text];
        } else {
            QRect frame;
            QString text;
            s >> frame >> text;
            c.frame = doc.addFrame(frame);
            c.text = doc.texts.add(text);
        }
        // Kind and style are checked after reading, against the styles already loaded.
        if (kind > Command::Image || c.style >= doc.styles.size())
            throw bad();
        c.kind = Command::Kind(kind);
        doc.commands.push_back(c);
    }
    doc.placements.resize(count(28));
    for (Placement& p : doc.placements) {
        qint32 band = 0, page = 0, x = 0, y = 0, height = 0;
        s >> band >> page >> x >> y >> height >> p.first >> p.count;
        // The fields read as qint32, the width they were written with, are then assigned as int.
        p = {band, page, x, y, height, p.first, p.count};
        // The sum is taken in 64 bits: first 4294967290 with count 10 would wrap to 4 in 32 bits
        // and pass.
        if (quint64(p.first) + p.count > doc.commands.size())
            throw bad();
    }
    doc.pages.resize(count(8));
    for (PageRecord& p : doc.pages) {
        s >> p.first >> p.count;
        // Pages are checked against the placements read just above, so every range of a page
        // points inside the document.
        if (quint64(p.first) + p.count > doc.placements.size())
            throw bad();
    }
    if (s.status() != QDataStream::Ok)
        throw bad();
    return doc;
}

}  // namespace zrep
