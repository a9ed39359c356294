/*
 * Writes a Document as a PDF 1.4 file straight to a QIODevice. Writer turns each page's commands
 * into a content stream, embedding TrueType subsets through EmbeddedFont and images as XObjects
 * when first met. PdfFile numbers objects, buffers output, compresses streams with Deflater and
 * records each object's byte offset for the cross-reference table. Fonts are written only after
 * every page, as a subset is complete only then; the catalog, page tree and resource objects are
 * reserved first and written last. writePdf returns false when a face lacks TrueType outlines and
 * lets ReportError through for write and compression failures.
 */
#include "PdfWriter.h"

#include "Document.h"

#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QPageLayout>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrep {
namespace {

// Fonts resolved for this resolution give pixel sizes that kPointsPerPixel (0.06) turns back into
// points.
constexpr double kDeviceDpi = 1200;  // the resolution Qt's PDF device is given on the painter path
constexpr double kPointsPerUnit = 72.0 / 25400.0;  // page records are in thousandths of a millimetre
constexpr double kPointsPerPixel = 72.0 / kDeviceDpi;
// The buffer goes to the device once it holds 256 KiB.
constexpr int kFlushBytes = 1 << 18;

// A device that is only a resolution: a font resolved for it has the pixel size it has on the PDF device, so its
// glyph positions are the painter path's.
class ResolutionDevice final : public QPaintDevice {
public:
    // Nothing is ever painted on this device; it exists only so that QFont(font, &device) resolves
    // metrics at 1200 dpi.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    // At 1200 dpi a 10-point font resolves to about 166.7 pixels, which kPointsPerPixel turns back
    // into 10 points.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return int(kDeviceDpi);
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 1;
        }
    }
};

// A font the writer cannot embed (outlines other than TrueType's): the caller writes the document another way.
struct UnsupportedFont {};

// --- numbers and strings -------------------------------------------------------------------------------------

void appendInt(std::string& out, long long v)
{
    // Twenty-four characters hold any long long with its sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Three decimals: a thousandth of a point is far below what any device shows.
void appendNum(std::string& out, double v)
{
    // Examples: 12.5 writes "12.5", 3 writes "3", and -0.0004 rounds to 0 and writes "0" with no
    // sign.
    long long m = std::llround(v * 1000);
    if (m < 0) {
        out += '-';
        m = -m;
    }
    appendInt(out, m / 1000);
    if (const int frac = int(m % 1000)) {
        char d[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int n = 4;
        // Trailing zeros are dropped, so a fraction of 500 writes ".5". frac is non-zero here, so
        // the loop stops at a digit.
        while (d[n - 1] == '0')
            --n;
        out.append(d, size_t(n));
    }
}

void appendHex4(std::string& out, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    // Only the low 16 bits are written, as four uppercase digits: 0x41 gives "0041".
    const char d[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(d, 4);
}

// A text string of the document information: UTF-16BE with its byte order mark, which every reader takes.
void appendTextString(std::string& out, const QString& text)
{
    out += "<FEFF";
    // Each UTF-16 unit goes out in turn, so a character outside the Basic Multilingual Plane goes
    // out as its surrogate pair.
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
}

// An object reference, "N 0 R".
struct Ref {
    int object;
};

// PDF tokens appended to a buffer: whole numbers as they are, others with three decimals.
class Tokens {
public:
    // Tokens appends to a buffer it does not own, which must outlive it.
    explicit Tokens(std::string& out)
        : m_out(out)
    {}
    Tokens& operator<<(std::string_view s)
    {
        m_out += s;
        return *this;
    }
    Tokens& operator<<(const char* s) { return *this << std::string_view(s); }
    Tokens& operator<<(char c)
    {
        m_out += c;
        return *this;
    }
    Tokens& operator<<(int v)
    {
        appendInt(m_out, v);
        return *this;
    }
    Tokens& operator<<(qsizetype v)
    {
        appendInt(m_out, v);
        return *this;
    }
    // Every double goes through appendNum, so a double 3.0 still writes "3". Integers use the int
    // and qsizetype overloads.
    Tokens& operator<<(double v)
    {
        appendNum(m_out, v);
        return *this;
    }
    Tokens& operator<<(Ref r)
    {
        appendInt(m_out, r.object);
        m_out += " 0 R";
        return *this;
    }

private:
    std::string& m_out;
};

// --- big-endian font tables ----------------------------------------------------------------------------------

quint16 u16(const QByteArray& t, qsizetype at)
{
    // A read past either end gives 0, so a short or missing table reads as zeros instead of beyond
    // its data; u32 inherits this.
    return at >= 0 && at + 2 <= t.size() ? quint16(uchar(t[at]) << 8 | uchar(t[at + 1])) : 0;
}

quint32 u32(const QByteArray& t, qsizetype at)
{
    return quint32(u16(t, at)) << 16 | u16(t, at + 2);
}

void put16(QByteArray& t, qsizetype at, quint16 v)
{
    // No bounds check: callers write only inside bytes they have already sized.
    t[at] = char(v >> 8);
    t[at + 1] = char(v);
}

void put32(QByteArray& t, qsizetype at, quint32 v)
{
    put16(t, at, quint16(v >> 16));
    put16(t, at + 2, quint16(v));
}

quint32 tableChecksum(const QByteArray& t)
{
    // The font format's table checksum: the sum of big-endian 32-bit words, with the last word
    // padded with zeros, wrapping modulo 2^32.
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < t.size() ? uchar(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The PostScript name of a font from its naming table, or its family name without spaces.
QByteArray postScriptName(const QRawFont& raw)
{
    // In the naming table the record count is at 2 and the string storage offset at 4. The 12-byte
    // records start at 6, with platform, name ID, length and offset at 0, 6, 8 and 10.
    const QByteArray name = raw.fontTable("name");
    const int count = u16(name, 2), strings = u16(name, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + 12 * i;
        const quint16 platform = u16(name, rec), id = u16(name, rec + 6);
        const quint16 length = u16(name, rec + 8), offset = u16(name, rec + 10);
        // Only records with name ID 6, the PostScript name, and whose string lies inside the table
        // are used.
        if (id != 6 || strings + offset + length > name.size())
            continue;
        QByteArray out;
        const QByteArray s = name.mid(strings + offset, length);
        // Platform 1 strings are single bytes. Others are read as UTF-16BE, keeping the low byte
        // of each unit.
        if (platform == 1) {
            out = s;
        } else {
            for (qsizetype k = 1; k < s.size(); k += 2)
                out += s[k];
        }
        out.replace(' ', "");
        if (!out.isEmpty())
            return out;
    }
    // Fallback example: family "DejaVu Sans" and style "Bold" give "DejaVuSans-Bold".
    QByteArray family = (raw.familyName() + QLatin1Char('-') + raw.styleName()).toLatin1();
    family.replace(' ', "");
    return family;
}

// --- embedded fonts ------------------------------------------------------------------------------------------

// A face embedded in the file. Its glyphs get numbers of their own in the order they are first used, so that the
// embedded font holds only those (and the glyphs they are built of) and its tables stay small.
class EmbeddedFont {
public:
    QRawFont raw;  // the face; its tables are read from it
    QByteArray resource;  // "F1", "F2", ...

    EmbeddedFont(const QRawFont& face, int number)
        : raw(face)
        , resource("F" + QByteArray::number(number))
        , m_head(raw.fontTable("head"))
        , m_hhea(raw.fontTable("hhea"))
        , m_hmtx(raw.fontTable("hmtx"))
        , m_maxp(raw.fontTable("maxp"))
    {
        // head must reach indexToLocFormat at 50, hhea must reach numberOfHMetrics at 34, and maxp
        // must reach numGlyphs at 4; glyf and loca must exist. A face with other outlines throws
        // UnsupportedFont, which writePdf turns into false.
        if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 || raw.fontTable("glyf").isEmpty() ||
            raw.fontTable("loca").isEmpty())
            throw UnsupportedFont{};
        // unitsPerEm is at least 16, so widths never divide by zero. m_metrics is at least 1, so
        // advance() always has a last entry.
        m_unitsPerEm = std::max<int>(16, u16(m_head, 18));
        m_glyphCount = u16(m_maxp, 4);
        m_metrics = std::max(1, int(u16(m_hhea, 34)));
        if (m_glyphCount == 0)
            throw UnsupportedFont{};
        m_numberOf.assign(size_t(m_glyphCount), 0);
        m_glyphs.push_back(0);  // .notdef keeps number 0, as every font has it
        m_unicode.push_back(0);
    }

    int unitsPerEm() const { return m_unitsPerEm; }
    const QByteArray& head() const { return m_head; }
    const QByteArray& hhea() const { return m_hhea; }

    // The number of a glyph of the face in the embedded font; the character it shows, when known, goes into
    // the map that text extraction reads.
    quint32 use(quint32 glyph, char32_t character)
    {
        // A glyph outside the face becomes .notdef.
        if (glyph >= quint32(m_glyphCount))
            glyph = 0;
        quint16& number = m_numberOf[glyph];
        // The first use of a glyph takes the next number: if face glyph 68 is used first it
        // becomes 1, and m_glyphs reads [0, 68].
        if (number == 0 && glyph != 0) {
            number = quint16(m_glyphs.size());
            m_glyphs.push_back(glyph);
            m_unicode.push_back(0);
        }
        // A number keeps the first non-zero character given for it, so a glyph shown for two
        // characters maps back to the first.
        if (character && number && !m_unicode[number])
            m_unicode[number] = character;
        return number;
    }

    // Width of an embedded glyph in thousandths of the font size.
    double width(quint32 number) const { return advance(m_glyphs[number]) * 1000.0 / m_unitsPerEm; }
    size_t glyphsUsed() const { return m_glyphs.size(); }
    char32_t unicode(quint32 number) const { return m_unicode[number]; }

    // The embedded font: a TrueType font of the used glyphs, numbered as in the page contents.
    QByteArray subset()
    {
        const QByteArray glyf = raw.fontTable("glyf"), loca = raw.fontTable("loca");
        // head's indexToLocFormat says whether loca holds 32-bit or 16-bit offsets.
        const bool longOffsets = u16(m_head, 50) != 0;
        const auto glyphData = [&](quint32 g) {
            // Short loca entries store offsets halved, hence the doubling.
            const quint32 from = longOffsets ? u32(loca, 4 * g) : quint32(u16(loca, 2 * g)) * 2;
            const quint32 to = longOffsets ? u32(loca, 4 * (g + 1)) : quint32(u16(loca, 2 * (g + 1))) * 2;
            // An empty glyph (from equal to to, as for a space) or a range past glyf gives no
            // data.
            if (from >= to || to > quint32(glyf.size()))
                return QByteArray();
            return glyf.mid(from, to - from);
        };

        // Glyphs and their composites' parts, each numbered as it comes; the parts' numbers written into them.
        QByteArray newGlyf, newLoca, newHmtx;
        // The loop goes by index and re-reads the size because use() below appends composite parts
        // to m_glyphs; they are processed later in the same loop. Iterators would not survive the
        // push_back.
        for (size_t n = 0; n < m_glyphs.size(); ++n) {
            QByteArray data = glyphData(m_glyphs[n]);
            // A negative numberOfContours marks a composite glyph, whose component records start
            // after the 10-byte glyph header.
            if (data.size() >= 10 && qint16(u16(data, 0)) < 0) {
                qsizetype at = 10;
                for (;;) {
                    if (at + 4 > data.size())
                        break;
                    const quint16 flags = u16(data, at);
                    // Each component's glyph index is replaced by its embedded number; parts are
                    // recorded with no character.
                    put16(data, at + 2, quint16(use(u16(data, at + 2), 0)));
                    // Flag 0x0001 says the two arguments are words; without it they are bytes.
                    at += 4 + ((flags & 0x0001) ? 4 : 2);  // arguments as words or bytes
                    if (flags & 0x0008)
                        at += 2;  // a scale
                    else if (flags & 0x0040)
                        at += 4;  // x and y scales
                    else if (flags & 0x0080)
                        at += 8;  // a 2 by 2 matrix
                    // Flag 0x0020 says another component follows. Bytes after the last component
                    // are left as they are.
                    if (!(flags & 0x0020))
                        break;  // no more components
                }
            }
            // Long loca entries hold each glyph's start. Padding glyf to four bytes keeps every
            // start aligned.
            newLoca.append(4, '\0');
            put32(newLoca, newLoca.size() - 4, quint32(newGlyf.size()));
            newGlyf.append(data);
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
            // One full advance and bearing per glyph, which is why numberOfHMetrics is set to the
            // glyph count below.
            newHmtx.append(4, '\0');
            put16(newHmtx, newHmtx.size() - 4, advance(m_glyphs[n]));
            put16(newHmtx, newHmtx.size() - 2, quint16(leftBearing(m_glyphs[n])));
        }
        // The final loca entry marks the end of the last glyph.
        newLoca.append(4, '\0');
        put32(newLoca, newLoca.size() - 4, quint32(newGlyf.size()));

        QByteArray head = m_head, hhea = m_hhea, maxp = m_maxp;
        put32(head, 8, 0);  // checksum adjustment, set below
        put16(head, 50, 1);  // long offsets
        // numberOfHMetrics equals the glyph count, as hmtx was written with a full entry per
        // glyph.
        put16(hhea, 34, quint16(m_glyphs.size()));
        put16(maxp, 4, quint16(m_glyphs.size()));

        struct Table {
            const char* tag;
            QByteArray data;
        };
        // In the order of their tags, as the directory needs; the hinting programs kept as the glyphs use them.
        const Table tables[] = {{"cvt ", raw.fontTable("cvt ")},
                                {"fpgm", raw.fontTable("fpgm")},
                                {"glyf", newGlyf},
                                {"head", head},
                                {"hhea", hhea},
                                {"hmtx", newHmtx},
                                {"loca", newLoca},
                                {"maxp", maxp},
                                {"prep", raw.fontTable("prep")}};
        // Empty tables, such as an absent cvt, fpgm or prep, are counted out and skipped below.
        int n = 0;
        for (const Table& t : tables)
            n += !t.data.isEmpty();
        // The directory's search fields: for 9 tables, power is 8 and log2 is 3, giving
        // searchRange 128 and rangeShift 16.
        int power = 1, log2 = 0;
        while (power * 2 <= n) {
            power *= 2;
            ++log2;
        }
        // The directory is sized up front (12 + 16 bytes per table), so each table's offset is the
        // output's size when it is appended.
        QByteArray out(12 + 16 * n, '\0');
        put32(out, 0, 0x00010000);
        put16(out, 4, quint16(n));
        put16(out, 6, quint16(16 * power));
        put16(out, 8, quint16(log2));
        put16(out, 10, quint16(16 * n - 16 * power));
        qsizetype entry = 12, headAt = 0;
        for (const Table& t : tables) {
            if (t.data.isEmpty())
                continue;
            for (int k = 0; k < 4; ++k)
                out[entry + k] = t.tag[k];
            put32(out, entry + 4, tableChecksum(t.data));
            put32(out, entry + 8, quint32(out.size()));
            put32(out, entry + 12, quint32(t.data.size()));
            entry += 16;
            if (std::string_view(t.tag) == "head")
                headAt = out.size();
            out.append(t.data);
            while (out.size() % 4)
                out.append('\0');
        }
        // checkSumAdjustment is 0xB1B0AFBA minus the checksum of the whole font, taken while the
        // field is still 0, as its directory checksum was.
        put32(out, headAt + 8, 0xB1B0AFBA - tableChecksum(out));
        return out;
    }

private:
    // Glyphs past numberOfHMetrics reuse the last advance.
    quint16 advance(quint32 glyph) const { return u16(m_hmtx, 4 * std::min(int(glyph), m_metrics - 1)); }
    // Bearings of glyphs past numberOfHMetrics come from the array of bare bearings after the full
    // metrics.
    qint16 leftBearing(quint32 glyph) const
    {
        return qint16(int(glyph) < m_metrics ? u16(m_hmtx, 4 * glyph + 2)
                                             : u16(m_hmtx, 4 * m_metrics + 2 * (glyph - m_metrics)));
    }

    QByteArray m_head, m_hhea, m_hmtx, m_maxp;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    int m_metrics = 1;
    std::vector<quint16> m_numberOf;  // per glyph of the face: its number in the embedded font, 0 when unused
    std::vector<quint32> m_glyphs;  // per embedded number: the glyph of the face
    std::vector<char32_t> m_unicode;  // per embedded number: the character shown, 0 when not known
};

// --- the file ------------------------------------------------------------------------------------------------

class Deflater {
public:
    // Level 3 writes a year's report in under two thirds of the default level's time (6), for a file about a
    // sixth larger; levels 1 and 2 save little more time and give a larger file still.
    static constexpr int kLevel = 3;

    Deflater() { deflateInit(&m_z, kLevel); }
    ~Deflater() { deflateEnd(&m_z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // One z_stream is reused and reset per stream. deflateBound is the worst-case size, so a
    // single Z_FINISH must finish, or ReportError is thrown. The returned view points into m_out
    // and is valid only until the next call.
    std::string_view operator()(std::string_view in)
    {
        deflateReset(&m_z);
        m_out.resize(deflateBound(&m_z, uLong(in.size())));
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        m_z.avail_in = uInt(in.size());
        m_z.next_out = reinterpret_cast<Bytef*>(m_out.data());
        m_z.avail_out = uInt(m_out.size());
        if (deflate(&m_z, Z_FINISH) != Z_STREAM_END)
            throw ReportError(QStringLiteral("the PDF could not be compressed"));
        return std::string_view(m_out.data(), m_z.total_out);
    }

private:
    z_stream m_z{};
    std::string m_out;
};

// Object numbers come from reserve(), begin() records an object's byte offset, end() closes it and
// may flush, and finish() writes the cross-reference table and trailer. Objects may be begun in
// any order after they are reserved.
class PdfFile {
public:
    explicit PdfFile(QIODevice& device)
        : m_device(device)
    {
        m_buffer.reserve(kFlushBytes + 4096);
    }

    // Numbers start at 1; the offset stays -1 until begin() is called.
    int reserve()
    {
        m_offsets.push_back(-1);
        return int(m_offsets.size());
    }

    Tokens begin(int object)
    {
        // The byte offset of an object is what the device has already taken plus what is still
        // buffered.
        m_offsets[size_t(object) - 1] = m_written + qint64(m_buffer.size());
        return Tokens(m_buffer) << object << " 0 obj\n";
    }

    void end()
    {
        m_buffer += "\nendobj\n";
        // Flushes happen only between objects, so the buffer may grow past kFlushBytes by one
        // object.
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }

    std::string& buffer() { return m_buffer; }

    // A compressed stream object; extra entries of its dictionary may be given.
    void stream(int object, std::string_view data, std::string_view entries = {})
    {
        const std::string_view packed = m_deflate(data);
        // /Length is the compressed size.
        begin(object) << "<< /Filter /FlateDecode /Length " << qsizetype(packed.size()) << entries << " >>\nstream\n"
                      << packed << "\nendstream";
        end();
    }

    void finish(int root, int info)
    {
        const qint64 at = m_written + qint64(m_buffer.size());
        // The count includes the free object 0.
        const int objects = int(m_offsets.size()) + 1;
        Tokens(m_buffer) << "xref\n0 " << objects << "\n0000000000 65535 f \n";
        for (const qint64 offset : m_offsets) {
            char line[32];
            // Each entry is exactly 20 bytes. An object reserved but never begun is listed at
            // offset 0.
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(std::max<qint64>(offset, 0)));
            m_buffer.append(line, 20);
        }
        Tokens(m_buffer) << "trailer\n<< /Size " << objects << " /Root " << Ref{root} << " /Info " << Ref{info}
                         << " >>\nstartxref\n"
                         << qsizetype(at) << "\n%%EOF\n";
        flush();
    }

    void flush()
    {
        // A short write becomes an IO ReportError.
        if (m_device.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            throw ReportError(QStringLiteral("the PDF could not be written: %1").arg(m_device.errorString()),
                              zcore::ErrorKind::IO);
        m_written += qint64(m_buffer.size());
        m_buffer.clear();
    }

private:
    QIODevice& m_device;
    std::string m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;  // per object, from 1
    Deflater m_deflate;
};

// Code points that the font's own character map and kerning place exactly as the shaper does: Latin letters,
// digits, punctuation, no combining marks.
bool plainText(QStringView text)
{
    // These code points keep the fast path in showText, where the font's own character map and
    // kerning place glyphs; any other text goes to shaping.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Printable ASCII, U+00A0 to U+02FF (stopping where combining marks start at U+0300),
        // U+2010 to U+205F and the euro sign. Tabs, newlines and surrogates fail.
        if (!((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x300) || (u >= 0x2010 && u < 0x2060) || u == 0x20AC))
            return false;
    }
    return true;
}

class Writer {
public:
    // m_pageSize is computed from the doc parameter; m_pageHeight keeps its height for flipping y
    // in py().
    Writer(QIODevice& device, const Document& doc)
        : m_file(device)
        , m_doc(doc)
        , m_pageSize(sheet(doc))
        , m_pageHeight(m_pageSize.height())
    {}

    // The sheet in whole points, as Qt's paged devices give it and place the page's origin by.
    static QSize sheet(const Document& doc)
    {
        const QPageLayout layout(pageSizeOf(doc.paper, doc.pageWidth, doc.pageHeight),
                                 doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        // fullRectPoints is an integer rectangle, so the sheet is in whole points, with landscape
        // already turned.
        return layout.fullRectPoints().size();
    }

    void write(const PdfInfo& info)
    {
        // The second line is a comment of bytes above 127, the usual mark that the file holds
        // binary data.
        m_file.buffer() += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        // Objects 1 to 3 are reserved before any page, so each page object can refer to the page
        // tree and shared resources written later.
        const int catalog = m_file.reserve(), pages = m_file.reserve(), resources = m_file.reserve();
        std::vector<int> kids;
        // A document without pages still gets one blank sheet, as a printer would give.
        const int pageCount = std::max(1, m_doc.pageCount());
        kids.reserve(size_t(pageCount));
        for (int page = 0; page < pageCount; ++page) {
            // drawPage fills m_content and may write image objects and create embedded fonts on
            // the way.
            drawPage(page);
            const int contents = m_file.reserve(), object = m_file.reserve();
            m_file.stream(contents, m_content);
            m_file.begin(object) << "<< /Type /Page /Parent " << Ref{pages} << " /Resources " << Ref{resources}
                                 << " /Contents " << Ref{contents} << " >>";
            m_file.end();
            kids.push_back(object);
        }
        // After all pages, when every subset's glyph set is complete.
        writeFonts();

        // One resource dictionary shared by all pages, listing every font and image in the
        // document.
        Tokens res = m_file.begin(resources);
        res << "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
        for (size_t i = 0; i < m_fonts.size(); ++i)
            res << " /" << m_fonts[i]->resource.constData() << ' ' << Ref{m_fontObjects[i]};
        res << " >> /XObject <<";
        for (const auto& [key, image] : m_images)
            res << " /Im" << image.number << ' ' << Ref{image.object};
        res << " >> >>";
        m_file.end();

        Tokens tree = m_file.begin(pages);
        // One MediaBox in whole points from sheet(), inherited by every page.
        tree << "<< /Type /Pages /MediaBox [0 0 " << m_pageSize.width() << ' ' << m_pageSize.height() << "] /Count "
             << qsizetype(kids.size()) << " /Kids [";
        for (const int kid : kids)
            tree << Ref{kid} << ' ';
        tree << "] >>";
        m_file.end();

        m_file.begin(catalog) << "<< /Type /Catalog /Pages " << Ref{pages} << " >>";
        m_file.end();

        const int infoObject = m_file.reserve();
        std::string meta = "<< /Title ";
        appendTextString(meta, info.title);
        meta += " /Creator ";
        appendTextString(meta, info.creator);
        meta += " /Producer (zreport)";
        if (info.created.isValid()) {
            // The UTC offset in minutes: +90 writes "+01'30'" and -330 writes "-05'30'".
            const int offset = info.created.offsetFromUtc() / 60;
            meta += QStringLiteral(" /CreationDate (D:%1%2%3'%4')")
                        .arg(info.created.toString(QStringLiteral("yyyyMMddHHmmss")), offset < 0 ? "-" : "+")
                        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
                        .toStdString();
        }
        m_file.begin(infoObject) << meta << " >>";
        m_file.end();
        m_file.finish(catalog, infoObject);
    }

private:
    // What the content stream has set, so that it is said again only when it changes.
    struct State {
        // selectFont stores the embedded font's index here.
        int font = -1;  // style whose font is selected
        QRgb fill = 0x1000000;  // an impossible colour: none set yet
        QRgb stroke = 0x1000000;
        // 1 is PDF's default line width, the state each content stream starts in.
        double lineWidth = 1;
    };

    // Cached per style index, so each style's font is resolved and embedded once.
    struct StyleFont {
        bool ready = false;
        QFont font;  // resolved for the PDF device
        QRawFont raw;
        int embedded = -1;
        double size = 0;  // points
    };

    struct ImageObject {
        int number = 0, object = 0;
    };

    // Page records run down from the top and PDF runs up from the bottom: y = 0 maps to the page
    // height.
    double px(int x) const { return x * kPointsPerUnit; }
    double py(int y) const { return m_pageHeight - y * kPointsPerUnit; }

    void beginText()
    {
        // BT resets the text matrix, so the Td offsets of showGlyphs start again from the origin.
        if (!m_inText) {
            m_content += "BT\n";
            m_inText = true;
            m_lineX = m_lineY = 0;
        }
    }

    void endText()
    {
        if (m_inText) {
            m_content += "ET\n";
            m_inText = false;
        }
    }

    int embeddedFont(const QRawFont& raw)
    {
        // The key holds the names, weight, style and head table bytes, so faces that share names
        // but differ in data stay apart. Faces get resources F1, F2 and so on in the order first
        // met. Constructing a new EmbeddedFont may throw UnsupportedFont.
        QByteArray key = raw.familyName().toUtf8() + '\0' + raw.styleName().toUtf8() + '\0' +
            QByteArray::number(raw.weight()) + '\0' + QByteArray::number(int(raw.style())) + '\0' +
            raw.fontTable("head");
        const auto it = m_fontIndex.constFind(key);
        if (it != m_fontIndex.cend())
            return *it;
        m_fonts.push_back(std::make_unique<EmbeddedFont>(raw, int(m_fonts.size()) + 1));
        m_fontIndex.insert(key, int(m_fonts.size()) - 1);
        return int(m_fonts.size()) - 1;
    }

    StyleFont& styleFont(int style)
    {
        // Grown on demand to the highest style index used.
        if (size_t(style) >= m_styleFonts.size())
            m_styleFonts.resize(size_t(style) + 1);
        StyleFont& sf = m_styleFonts[size_t(style)];
        if (!sf.ready) {
            // Resolving for m_device gives the sizes and metrics of the 1200-dpi painter path.
            sf.font = QFont(m_doc.styles[size_t(style)].font, &m_device);
            sf.raw = QRawFont::fromFont(sf.font);
            // A face QRawFont cannot open gets -1, which sends all its text to showShaped.
            sf.embedded = sf.raw.isValid() ? embeddedFont(sf.raw) : -1;
            sf.size = sf.raw.pixelSize() * kPointsPerPixel;
            sf.ready = true;
        }
        return sf;
    }

    void selectFont(int embedded, double size)
    {
        // Tf is written only when the font or size changes.
        if (m_state.font == embedded && m_stateSize == size)
            return;
        Tokens(m_content) << '/' << m_fonts[size_t(embedded)]->resource.constData() << ' ' << size << " Tf\n";
        m_state.font = embedded;
        m_stateSize = size;
    }

    void setFill(const QColor& color)
    {
        // Alpha is dropped: colours go out opaque, and the cache compares RGB only.
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        if (m_state.fill != rgb) {
            Tokens(m_content) << color.redF() << ' ' << color.greenF() << ' ' << color.blueF() << " rg\n";
            m_state.fill = rgb;
        }
    }

    void setStroke(const QColor& color, double width)
    {
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        if (m_state.stroke != rgb) {
            Tokens(m_content) << color.redF() << ' ' << color.greenF() << ' ' << color.blueF() << " RG\n";
            m_state.stroke = rgb;
        }
        if (m_state.lineWidth != width) {
            Tokens(m_content) << width << " w\n";
            m_state.lineWidth = width;
        }
    }

    // Glyphs of one font on one baseline, at offsets (points) from (x, y): one TJ, with a number wherever a
    // glyph does not sit where its predecessor's width puts it.
    void showGlyphs(int embedded, double size, double x, double y, const quint32* glyphs, const double* offsets,
                    int count)
    {
        if (count == 0)
            return;
        EmbeddedFont& font = *m_fonts[size_t(embedded)];
        selectFont(embedded, size);
        // Moved from the last text's origin: shorter than a whole matrix. The origin kept is the rounded one
        // written, so that rounding never adds up along a page.
        const double dx = std::round((x - m_lineX) * 1000) / 1000, dy = std::round((y - m_lineY) * 1000) / 1000;
        Tokens(m_content) << dx << ' ' << dy << " Td\n[<";
        m_lineX += dx;
        m_lineY += dy;
        double pen = 0;
        for (int i = 0; i < count; ++i) {
            // A TJ number moves the pen back by that many thousandths of the size. Example: at
            // size 10 a glyph 500 wide puts the pen at 5; if the next offset is 4.8, the drift is
            // 0.2, the adjustment 20, and the pen ends at 4.8.
            const double drift = pen - offsets[i];
            if (std::abs(drift) > 0.01) {
                const double adjust = std::round(drift * 1000.0 / size * 1000) / 1000;
                Tokens(m_content) << '>' << adjust << '<';
                pen -= adjust * size / 1000.0;
            }
            // The two-byte code is the embedded number, which Identity-H and the Identity
            // CIDToGIDMap take as the subset's glyph.
            appendHex4(m_content, glyphs[i]);
            pen += font.width(glyphs[i]) * size / 1000.0;
        }
        m_content += ">] TJ\n";
    }

    // A text drawn with its baseline origin at (x, y) points.
    void showText(int style, QStringView text, double x, double y)
    {
        StyleFont& sf = styleFont(style);
        const int n = int(text.size());
        // The fast path needs an embeddable font and only plain code points.
        if (sf.embedded >= 0 && plainText(text)) {
            m_glyphs.resize(size_t(n));
            m_advances.resize(size_t(n));
            m_offsets.resize(size_t(n));
            int count = n;
            // count equal to n means one glyph per UTF-16 unit. A glyph 0 marks a character the
            // face lacks, which sends the text to shaping with fallback fonts.
            if (sf.raw.glyphIndexesForChars(text.data(), n, m_glyphs.data(), &count) && count == n &&
                std::find(m_glyphs.begin(), m_glyphs.end(), 0u) == m_glyphs.end()) {
                // Kerned advances are in 1200-dpi pixels; the offsets in points are their running
                // sums.
                sf.raw.advancesForGlyphIndexes(m_glyphs.data(), m_advances.data(), n, QRawFont::KernedAdvances);
                EmbeddedFont& font = *m_fonts[size_t(sf.embedded)];
                double at = 0;
                for (int i = 0; i < n; ++i) {
                    m_offsets[size_t(i)] = at * kPointsPerPixel;
                    at += m_advances[size_t(i)].x();
                    // Renumbering happens after measuring, because advancesForGlyphIndexes needs
                    // the face's own glyph indexes.
                    m_glyphs[size_t(i)] = font.use(m_glyphs[size_t(i)], text[i].unicode());
                }
                showGlyphs(sf.embedded, sf.size, x, y, m_glyphs.data(), m_offsets.data(), n);
                return;
            }
        }
        showShaped(sf, text, x, y);
    }

    // Any other text: shaped as the painter shapes it, in as many fonts as its characters need. Glyphs go out
    // character by character (grapheme clusters, the base glyph first), whatever font they come from, so that text
    // extraction reads a mark after the letter it sits on.
    void showShaped(const StyleFont& sf, QStringView text, double x, double y)
    {
        const QString string = text.toString();
        // No line width is set, so the whole text lays out on one unbroken line. A line that is
        // not valid draws nothing.
        QTextLayout layout(string, sf.font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        // Run positions measure y from the top of the line. Subtracting the ascent gives the
        // offset from the baseline, flipped for PDF.
        const double ascent = line.ascent();
        struct Placed {
            int font;
            double size, x, y;
            quint32 glyph;  // of the face
            char32_t character;  // the character it shows, 0 when not known
        };
        std::vector<Placed> placed;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, string);
        // One grapheme cluster at a time, so each cluster's glyphs stay together in the output
        // order.
        for (qsizetype from = 0, to = clusters.toNextBoundary(); to > from; from = to, to = clusters.toNextBoundary()) {
            const QList<uint> characters = string.mid(from, to - from).toUcs4();
            const size_t first = placed.size();
            // A cluster may span runs in several fallback faces. Each face is embedded as met,
            // which may throw UnsupportedFont.
            for (const QGlyphRun& run : layout.glyphRuns(int(from), int(to - from))) {
                const QRawFont raw = run.rawFont();
                const int embedded = embeddedFont(raw);
                const double size = raw.pixelSize() * kPointsPerPixel;
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    const double gx = x + positions[i].x() * kPointsPerPixel;
                    const double gy = y - (positions[i].y() - ascent) * kPointsPerPixel;
                    // A ligature belongs to each character it joins: it is drawn once.
                    const auto same = [&](const Placed& p) {
                        return p.font == embedded && p.glyph == glyphs[i] && p.x == gx && p.y == gy;
                    };
                    // Checks up to eight glyphs before this cluster plus the cluster's own, so a
                    // ligature returned again for a later cluster of its range is drawn once.
                    if (std::any_of(placed.begin() + qsizetype(std::max<size_t>(first, 8) - 8), placed.end(), same))
                        continue;
                    char32_t shown = 0;
                    // The character whose own glyph in this face is the glyph. Marks, ligatures
                    // and substituted forms keep 0 and get no ToUnicode entry.
                    for (const uint c : characters) {
                        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
                        quint32 g = 0;
                        int count = 1;
                        if (raw.glyphIndexesForChars(one.constData(), int(one.size()), &g, &count) && count == 1 &&
                            g == glyphs[i]) {
                            shown = c;
                            break;
                        }
                    }
                    placed.push_back({embedded, size, gx, gy, glyphs[i], shown});
                }
            }
            // The glyph of the cluster's first character leads.
            const auto lead = std::find_if(placed.begin() + qsizetype(first), placed.end(), [&](const Placed& p) {
                return !characters.isEmpty() && p.character == characters.front();
            });
            if (lead != placed.end())
                std::rotate(placed.begin() + qsizetype(first), lead, lead + 1);
        }
        // Runs of glyphs of one font on one baseline.
        for (size_t from = 0; from < placed.size();) {
            size_t to = from + 1;
            while (to < placed.size() && placed[to].font == placed[from].font && placed[to].size == placed[from].size &&
                   placed[to].y == placed[from].y)
                ++to;
            m_glyphs.resize(to - from);
            m_offsets.resize(to - from);
            EmbeddedFont& font = *m_fonts[size_t(placed[from].font)];
            for (size_t i = from; i < to; ++i) {
                m_glyphs[i - from] = font.use(placed[i].glyph, placed[i].character);
                // Offsets are relative to the run's first glyph and may be negative after the
                // rotation; showGlyphs' TJ numbers move the pen either way.
                m_offsets[i - from] = placed[i].x - placed[from].x;
            }
            showGlyphs(placed[from].font, placed[from].size, placed[from].x, placed[from].y, m_glyphs.data(),
                       m_offsets.data(), int(to - from));
            from = to;
        }
    }

    void drawImage(const Style& style, double x, double y, double w, double h)
    {
        if (style.image.isNull())
            return;
        // Keyed by cacheKey, so the same image is written once and reused on every page.
        const qint64 key = style.image.cacheKey();
        auto it = m_images.find(key);
        if (it == m_images.end())
            it = m_images.emplace(key, writeImage(style.image)).first;
        // Transformations and XObjects are not allowed inside a text object.
        endText();
        // cm maps the unit square onto w by h with its lower-left corner at (x, y - h), y being
        // the top edge. q and Q keep the transformation to this image.
        Tokens(m_content) << "q " << w << " 0 0 " << h << ' ' << x << ' ' << y - h << " cm /Im" << it->second.number
                          << " Do Q\n";
    }

    ImageObject writeImage(const QImage& source)
    {
        // The number is the count of images so far plus one, taken before the caller inserts this
        // one. The image object is reserved before any mask, so the mask gets the higher number.
        const ImageObject image{int(m_images.size()) + 1, m_file.reserve()};
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        std::string pixels;
        pixels.reserve(size_t(rgb.width()) * size_t(rgb.height()) * 3);
        // Rows are copied at width * 3 bytes, leaving out any padding at the end of each scan
        // line.
        for (int row = 0; row < rgb.height(); ++row)
            pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(row)), size_t(rgb.width()) * 3);
        std::string entries = " /Type /XObject /Subtype /Image /Width " + std::to_string(rgb.width()) + " /Height " +
            std::to_string(rgb.height()) + " /BitsPerComponent 8 /ColorSpace /DeviceRGB";
        // Alpha goes into a separate DeviceGray soft mask, written at once and referred to by
        // /SMask.
        if (source.hasAlphaChannel()) {
            const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
            std::string mask;
            mask.reserve(size_t(alpha.width()) * size_t(alpha.height()));
            for (int row = 0; row < alpha.height(); ++row)
                mask.append(reinterpret_cast<const char*>(alpha.constScanLine(row)), size_t(alpha.width()));
            const int maskObject = m_file.reserve();
            m_file.stream(maskObject, mask,
                          " /Type /XObject /Subtype /Image /Width " + std::to_string(alpha.width()) + " /Height " +
                              std::to_string(alpha.height()) + " /BitsPerComponent 8 /ColorSpace /DeviceGray");
            entries += " /SMask " + std::to_string(maskObject) + " 0 R";
        }
        m_file.stream(image.object, pixels, entries);
        return image;
    }

    void drawPage(int page)
    {
        // Each content stream starts in PDF's default graphics state, so every cache is reset with
        // it.
        m_content.clear();
        m_state = State{};
        m_stateSize = 0;
        m_inText = false;
        m_doc.forEachCommand(page, [&](const Placement& pl, const Command& c) {
            const Style& s = m_doc.styles[c.style];
            switch (c.kind) {
            case Command::Text: {
                // Suppressed commands and a text index of 0 draw nothing.
                if ((c.flags & Command::Suppressed) || c.text == 0)
                    return;
                const QStringView text = m_doc.texts.view(c.text);
                if (c.flags & Command::Clip) {
                    // A clip is graphics state: it needs its own q ... Q outside the text object, which also
                    // takes back the font and colour set inside.
                    endText();
                    const QRect& r = m_doc.frame(c);
                    const State saved = m_state;
                    const double savedSize = m_stateSize;
                    // A PDF rectangle starts at its lower-left corner, hence py() of the frame's
                    // bottom edge.
                    Tokens(m_content) << "q " << px(pl.x + r.x()) << ' ' << py(pl.y + r.y() + r.height()) << ' '
                                      << r.width() * kPointsPerUnit << ' ' << r.height() * kPointsPerUnit
                                      << " re W n\n";
                    beginText();
                    setFill(s.color);
                    showText(c.style, text, px(pl.x + c.x), py(pl.y + c.y));
                    endText();
                    m_content += "Q\n";
                    // After Q the reader's font and colour return to what they were before q, so
                    // the caches return with them.
                    m_state = saved;
                    m_stateSize = savedSize;
                } else {
                    // Unclipped text stays in the open text object, so consecutive texts share one
                    // BT ... ET.
                    beginText();
                    setFill(s.color);
                    showText(c.style, text, px(pl.x + c.x), py(pl.y + c.y));
                }
                break;
            }
            case Command::Box:
            case Command::Line: {
                const QRect& r = m_doc.frame(c);
                const bool stroke = s.weight > 0;
                // A weight of 0 means no outline. Only boxes fill, and only with a valid, not
                // fully transparent colour.
                const bool fill = c.kind == Command::Box && s.fill.isValid() && s.fill.alpha() > 0;
                if (!stroke && !fill)
                    return;
                endText();
                if (stroke)
                    setStroke(s.color, s.weight);
                if (c.kind == Command::Line) {
                    // A line runs from the frame's top-left corner to its bottom-right corner, so
                    // a frame of zero height gives a horizontal line. It is drawn in the style's
                    // colour.
                    Tokens(m_content) << px(pl.x + r.x()) << ' ' << py(pl.y + r.y()) << " m "
                                      << px(pl.x + r.x() + r.width()) << ' ' << py(pl.y + r.y() + r.height())
                                      << " l S\n";
                    return;
                }
                if (fill)
                    setFill(s.fill);
                // The outline lies inside the frame.
                const double inset = stroke ? s.weight / 2 : 0;
                const double x = px(pl.x + r.x()) + inset, w = r.width() * kPointsPerUnit - 2 * inset;
                const double h = r.height() * kPointsPerUnit - 2 * inset;
                // y is the bottom edge of the inset rectangle.
                const double y = py(pl.y + r.y()) - inset - h;
                // B fills and strokes, f only fills, S only strokes.
                Tokens(m_content) << x << ' ' << y << ' ' << w << ' ' << h
                                  << (fill && stroke ? " re B\n"
                                          : fill     ? " re f\n"
                                                     : " re S\n");
                break;
            }
            case Command::Image: {
                const QRect& r = m_doc.frame(c);
                drawImage(s, px(pl.x + r.x()), py(pl.y + r.y()), r.width() * kPointsPerUnit,
                          r.height() * kPointsPerUnit);
                break;
            }
            }
        });
        // Closes a text object still open at the end of the page.
        endText();
    }

    void writeFonts()
    {
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            EmbeddedFont& font = *m_fonts[i];
            // Five objects per font: the Type0 font, its CID font, the descriptor, the font
            // program and the ToUnicode map.
            const int type0 = m_file.reserve(), cid = m_file.reserve(), descriptor = m_file.reserve();
            const int file = m_file.reserve(), toUnicode = m_file.reserve();
            m_fontObjects.push_back(type0);

            // The subset is built before the widths and ToUnicode map, because it can add
            // composite parts to the glyph set that /W must cover.
            const QByteArray program = font.subset();
            // /Length1 is the uncompressed length of the font program.
            m_file.stream(file, std::string_view(program.constData(), size_t(program.size())),
                          " /Length1 " + std::to_string(program.size()));

            // A subset's name starts with a tag of six capitals of its own.
            std::string name;
            // The font's index in base 26, least significant letter first: 0 gives AAAAAA, 1 gives
            // BAAAAA and 27 gives BBAAAA, so each font in the file has its own tag.
            for (size_t k = 0, n = i; k < 6; ++k, n /= 26)
                name += char('A' + n % 26);
            name += '+';
            name += postScriptName(font.raw).toStdString();

            const QByteArray& head = font.head();
            const QByteArray& hhea = font.hhea();
            const QByteArray os2 = font.raw.fontTable("OS/2"), post = font.raw.fontTable("post");
            const double scale = 1000.0 / font.unitsPerEm();
            // hhea's ascender and descender sit at 4 and 6; they are scaled to units of 1000 per
            // em.
            const double ascent = qint16(u16(hhea, 4)) * scale, descent = qint16(u16(hhea, 6)) * scale;
            // OS/2's sCapHeight at 88 exists only from version 2 on; otherwise the ascent stands
            // in for it.
            const double capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? qint16(u16(os2, 88)) * scale : ascent;
            // post's italicAngle is a 16.16 fixed-point number at 4.
            const double italicAngle = qint32(u32(post, 4)) / 65536.0;
            // Flag 32 marks a nonsymbolic font and 64 is added for italics. FontBBox is head's
            // xMin, yMin, xMax and yMax from 36 to 42, scaled like the other metrics.
            m_file.begin(descriptor) << "<< /Type /FontDescriptor /FontName /" << name << " /Flags "
                                     << (32 + (italicAngle != 0 ? 64 : 0)) << " /FontBBox ["
                                     << qint16(u16(head, 36)) * scale << ' ' << qint16(u16(head, 38)) * scale << ' '
                                     << qint16(u16(head, 40)) * scale << ' ' << qint16(u16(head, 42)) * scale
                                     << "] /ItalicAngle " << italicAngle << " /Ascent " << ascent << " /Descent "
                                     << descent << " /CapHeight " << capHeight << " /StemV 80 /FontFile2 " << Ref{file}
                                     << " >>";
            m_file.end();

            // Widths of every glyph by its number, in one run from 0.
            Tokens f = m_file.begin(cid);
            // With the Identity CIDToGIDMap, a CID is the subset's glyph number, which is also the
            // code written in TJ.
            f << "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" << name
              << " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
              << Ref{descriptor} << " /CIDToGIDMap /Identity /W [0 [";
            for (size_t g = 0; g < font.glyphsUsed(); ++g)
                f << font.width(quint32(g)) << ' ';
            f << "]] >>";
            m_file.end();

            m_file.begin(type0) << "<< /Type /Font /Subtype /Type0 /BaseFont /" << name
                                << " /Encoding /Identity-H /DescendantFonts [" << Ref{cid} << "] /ToUnicode "
                                << Ref{toUnicode} << " >>";
            m_file.end();

            m_file.stream(toUnicode, toUnicodeMap(font));
        }
    }

    static std::string toUnicodeMap(const EmbeddedFont& font)
    {
        // The codespace is every two-byte code, matching Identity-H.
        std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<int> mapped;
        // Glyphs with no known character are left out, including .notdef and composite parts.
        for (size_t g = 0; g < font.glyphsUsed(); ++g)
            if (font.unicode(quint32(g)))
                mapped.push_back(int(g));
        // At most 100 entries per beginbfchar block, the limit of the CMap format.
        for (size_t from = 0; from < mapped.size(); from += 100) {
            const size_t to = std::min(mapped.size(), from + 100);
            appendInt(map, qint64(to - from));
            map += " beginbfchar\n";
            for (size_t k = from; k < to; ++k) {
                map += '<';
                appendHex4(map, unsigned(mapped[k]));
                map += "> <";
                const char32_t c = font.unicode(quint32(mapped[k]));
                // A character outside the Basic Multilingual Plane maps to its surrogate pair:
                // U+1F600 gives <D83DDE00>.
                if (c > 0xFFFF) {
                    appendHex4(map, 0xD800 + ((c - 0x10000) >> 10));
                    appendHex4(map, 0xDC00 + ((c - 0x10000) & 0x3FF));
                } else {
                    appendHex4(map, unsigned(c));
                }
                map += ">\n";
            }
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return map;
    }

    PdfFile m_file;
    const Document& m_doc;
    const QSize m_pageSize;
    const double m_pageHeight;
    ResolutionDevice m_device;
    std::vector<StyleFont> m_styleFonts;
    // Held through unique_ptr, so each EmbeddedFont keeps its address while the vector grows.
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
    QHash<QByteArray, int> m_fontIndex;
    std::vector<int> m_fontObjects;
    std::map<qint64, ImageObject> m_images;
    std::string m_content;
    State m_state;
    double m_stateSize = 0;
    bool m_inText = false;
    double m_lineX = 0, m_lineY = 0;  // origin of the last text shown in the text object
    // Scratch buffers shared by showText and showShaped, so a text does not allocate new ones each
    // time.
    std::vector<quint32> m_glyphs;
    std::vector<QPointF> m_advances;
    std::vector<double> m_offsets;
};

}  // namespace

// Returns true once the whole file has gone to the device, and false when a face cannot be
// embedded. ReportError from writing or compressing passes through.
bool writePdf(QIODevice& out, const Document& doc, const PdfInfo& info)
{
    try {
        Writer(out, doc).write(info);
        return true;
    } catch (const UnsupportedFont&) {
        return false;
    }
}

}  // namespace zrep
