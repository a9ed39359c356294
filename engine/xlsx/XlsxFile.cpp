/*
 * Writes an xlsx workbook through libxlsxwriter into a staging file, then reads the finished
 * package back before committing the staging file. XlsxFile owns the workbook and its two date
 * formats. Each Sheet it hands out writes cells into one worksheet and reaches those formats
 * through its file. save() closes the workbook, which writes the package, checks it with
 * PackageCheck and only then commits. After save(), addSheet() and save() throw. Each
 * libxlsxwriter error code and staging failure is rethrown as an XlsxError.
 */
#include "XlsxFile.h"

#include "StagingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QtEndian>

#include <xlsxwriter.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include <QScopeGuard>

namespace zxlsx {

// State shared between the file and its sheets; sheets reach the date formats through it.
struct XlsxFile::Private {
    std::unique_ptr<zfs::StagingFile> staging;
    QByteArray stagingName;
    QByteArray tmpdir;
    lxw_workbook* workbook = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    // A deque, so references returned by addSheet() stay valid as more sheets are added.
    std::deque<Sheet> sheets;
    bool saved = false;

    ~Private()
    {
        // An unsaved workbook is dropped: closing would write it.
        if (workbook)
            lxw_workbook_free(workbook);
    }
};

namespace {

// Turns a libxlsxwriter error code into an XlsxError of the form "what: library message".
void check(lxw_error error, const QString& what)
{
    if (error != LXW_NO_ERROR)
        throw XlsxError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(error))));
}

// Cells are many: their context is spelled out only on failure.
void checkCell(lxw_error error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        check(error, QStringLiteral("cell %1,%2").arg(row).arg(column));
}

// The worksheet is held as void*; this restores the library type.
lxw_worksheet* sheetOf(void* p)
{
    return static_cast<lxw_worksheet*>(p);
}

// No bounds check here; the caller must pass an offset whose bytes lie inside b.
quint16 u16(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 u64(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint64>(b.constData() + at);
}

// One entry of the zip directory, as read from the directory rather than from the member's local
// header.
struct Member {
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 packedSize = 0, size = 0, offset = 0;
};

// Reads a whole package back: the zip directory where its end record says,
// every member where the directory says, inflated to its recorded size and
// checksum, and every XML part well formed to its end.
class PackageCheck {
public:
    explicit PackageCheck(const QString& path)
        : m_path(path)
        , m_file(path)
    {}

    // Reads the directory, then checks each member's local header signature and its contents. A
    // package without [Content_Types].xml is refused even when every member is sound.
    void run()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw XlsxError(QStringLiteral("cannot read %1 back: %2").arg(m_path, m_file.errorString()));
        m_size = m_file.size();
        const std::vector<Member> members = directory();
        bool contentTypes = false;
        for (const Member& m : members) {
            contentTypes = contentTypes || m.name == QLatin1String("[Content_Types].xml");
            const QByteArray local = readAt(qint64(m.offset), 30);
            if (u32(local, 0) != 0x04034b50)
                throw bad(QStringLiteral("no member %1 where the directory puts it").arg(m.name));
            // Data starts after the 30-byte local header and its name and extra fields, whose
            // lengths sit at offsets 26 and 28. For example, offset 0, a 19-byte name and no extra
            // field put the data at 49.
            checkMember(m, qint64(m.offset) + 30 + u16(local, 26) + u16(local, 28));
        }
        if (!contentTypes)
            throw bad(QStringLiteral("no [Content_Types].xml"));
    }

private:
    // Returns the error rather than throwing it, so callers write throw bad(...).
    XlsxError bad(const QString& why) const
    {
        return XlsxError(QStringLiteral("cannot write %1: the file written is not whole (%2)").arg(m_path, why));
    }

    // Reads exactly count bytes inside the file or throws. A range running past the end is refused
    // before any seek.
    QByteArray readAt(qint64 at, qint64 count)
    {
        QByteArray bytes;
        if (at >= 0 && count >= 0 && at + count <= m_size && m_file.seek(at))
            bytes = m_file.read(count);
        if (bytes.size() != count)
            throw bad(QStringLiteral("%1 bytes, cut short").arg(m_size));
        return bytes;
    }

    std::vector<Member> directory()
    {
        // The end record is 22 bytes, so a shorter file cannot hold one.
        if (m_size < 22)
            throw bad(QStringLiteral("%1 bytes").arg(m_size));
        // The end record lies within the last 22 bytes plus a comment of at most 0xFFFF bytes. A
        // 1,000,000-byte file reads its last 65,557 bytes; a 500-byte file is read whole.
        const qint64 tailSize = std::min<qint64>(m_size, 22 + 0xFFFF);
        const QByteArray tail = readAt(m_size - tailSize, tailSize);
        qint64 end = -1;
        // Searches backwards and accepts a signature only where its comment length ends exactly at
        // the file's end.
        for (qint64 i = tailSize - 22; i >= 0 && end < 0; --i)
            if (u32(tail, i) == 0x06054b50 && i + 22 + u16(tail, i + 20) == tailSize)
                end = i;
        if (end < 0)
            throw bad(QStringLiteral("no zip directory"));
        // Entry count at +10, directory length at +12 and directory offset at +16 of the end
        // record.
        quint64 count = u16(tail, end + 10), length = u32(tail, end + 12), offset = u32(tail, end + 16);
        qint64 directoryEnd = m_size - tailSize + end;
        // A field at its saturated maximum sends the reader to the zip64 record, found through the
        // 20-byte locator just before the end record.
        if (count == 0xFFFF || length == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
            const QByteArray locator = readAt(directoryEnd - 20, 20);
            if (u32(locator, 0) != 0x07064b50)
                throw bad(QStringLiteral("no zip64 directory"));
            // From here on, directoryEnd is where the zip64 record starts, which is where the
            // directory must end.
            directoryEnd = qint64(u64(locator, 8));
            const QByteArray record = readAt(directoryEnd, 56);
            if (u32(record, 0) != 0x06064b50)
                throw bad(QStringLiteral("no zip64 directory"));
            count = u64(record, 32);
            length = u64(record, 40);
            offset = u64(record, 48);
        }
        // The directory must end exactly where the record that describes it begins. A package with
        // no entries is refused.
        if (count == 0 || offset + length != quint64(directoryEnd))
            throw bad(QStringLiteral("zip directory out of place"));
        // Member data must end before this offset; checkMember() relies on it.
        m_directoryStart = qint64(offset);
        const QByteArray cd = readAt(qint64(offset), qint64(length));
        std::vector<Member> members;
        qint64 at = 0;
        // Each entry is 46 fixed bytes followed by its name, extra field and comment; next skips
        // all three.
        for (quint64 i = 0; i < count; ++i) {
            if (at + 46 > cd.size() || u32(cd, at) != 0x02014b50)
                throw bad(QStringLiteral("zip directory entry %1").arg(i));
            Member m;
            m.method = u16(cd, at + 10);
            m.crc = u32(cd, at + 16);
            m.packedSize = u32(cd, at + 20);
            m.size = u32(cd, at + 24);
            m.offset = u32(cd, at + 42);
            const int nameLength = u16(cd, at + 28), extraLength = u16(cd, at + 30);
            const qint64 next = at + 46 + nameLength + extraLength + u16(cd, at + 32);
            if (next > cd.size())
                throw bad(QStringLiteral("zip directory entry %1").arg(i));
            m.name = QString::fromUtf8(cd.mid(at + 46, nameLength));
            // Sizes and offsets past 32 bits live in the zip64 extra field, in this order.
            for (qint64 x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;
                 x += 4 + u16(cd, x + 2)) {
                // Only the zip64 block (id 1) is read; every other block is skipped by its own
                // length.
                if (u16(cd, x) != 0x0001)
                    continue;
                qint64 v = x + 4;
                // Only fields saturated in the fixed part appear in the block, in this order. Each
                // is taken only when it reads 0xFFFFFFFF and eight bytes remain before the next
                // entry.
                for (quint64* field : {&m.size, &m.packedSize, &m.offset})
                    if (*field == 0xFFFFFFFF && v + 8 <= next) {
                        *field = u64(cd, v);
                        v += 8;
                    }
            }
            members.push_back(m);
            at = next;
        }
        // Leftover bytes after count entries mean the entry count and the directory length
        // disagree.
        if (at != cd.size())
            throw bad(QStringLiteral("zip directory length"));
        return members;
    }

    // Streams the member in 64 KiB chunks, taking stored data (method 0) as it is or inflating raw
    // deflate data (method 8). It then checks the size and CRC-32 and, for .xml and .rels parts,
    // that the XML is well formed.
    void checkMember(const Member& m, qint64 dataAt)
    {
        if (m.method != 0 && m.method != 8)
            throw bad(QStringLiteral("member %1 packed by method %2").arg(m.name).arg(m.method));
        // Packed data running into the directory would overlap it, so the member is refused.
        if (dataAt + qint64(m.packedSize) > m_directoryStart || !m_file.seek(dataAt))
            throw bad(QStringLiteral("member %1 out of place").arg(m.name));
        const bool xml = m.name.endsWith(QLatin1String(".xml")) || m.name.endsWith(QLatin1String(".rels"));
        QXmlStreamReader reader;
        // A negative window size selects raw deflate without a zlib header, as zip members store
        // it.
        z_stream z{};
        if (m.method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK)
            throw XlsxError(QStringLiteral("cannot read %1 back: no memory").arg(m_path));
        // inflateEnd runs on every exit, thrown errors included, but only when inflateInit2 ran.
        const auto end = qScopeGuard([&] {
            if (m.method == 8)
                inflateEnd(&z);
        });
        uLong crc = crc32(0, nullptr, 0);
        quint64 size = 0, left = m.packedSize;
        int status = Z_OK;
        QByteArray out(1 << 16, Qt::Uninitialized);
        // Feeds each chunk to the checksum, to the byte count and, for XML parts, to the
        // incremental reader.
        auto take = [&](const char* data, qint64 n) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
            size += quint64(n);
            if (!xml)
                return;
            reader.addData(QByteArray(data, n));
            while (!reader.atEnd())
                reader.readNext();
            // PrematureEndOfDocumentError only means more data is still to come; any other error
            // is final.
            if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw bad(QStringLiteral("%1: %2").arg(m.name, reader.errorString()));
        };
        // Stops once the packed bytes are used up or the deflate stream ends, whichever comes
        // first.
        while (left > 0 && status != Z_STREAM_END) {
            QByteArray in = m_file.read(qint64(std::min<quint64>(left, 1 << 16)));
            if (in.isEmpty())
                throw bad(QStringLiteral("member %1 cut short").arg(m.name));
            left -= quint64(in.size());
            if (m.method == 0) {
                take(in.constData(), in.size());
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(in.size());
            // Repeats while inflate fills the whole output buffer, since more output may be
            // pending for the same input.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR means no progress was possible with the input given, so reading
                // simply continues.
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                    throw bad(QStringLiteral("member %1 does not inflate").arg(m.name));
                take(out.constData(), out.size() - qint64(z.avail_out));
            } while (z.avail_out == 0 && status != Z_STREAM_END);
        }
        // A deflate stream that never reached its end, a wrong size or a wrong CRC each refuse the
        // member.
        if ((m.method == 8 && status != Z_STREAM_END) || size != m.size || crc != m.crc)
            throw bad(QStringLiteral("member %1 cut short or damaged").arg(m.name));
        // An XML part must have reached its end document, not merely have parsed without error so
        // far.
        if (xml && (reader.hasError() || reader.tokenType() != QXmlStreamReader::EndDocument))
            throw bad(QStringLiteral("%1 cut short").arg(m.name));
    }

    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    // Start of the directory; set by directory() before any checkMember() call.
    qint64 m_directoryStart = 0;
};

}  // namespace

// Creates the staging file first, then the workbook that writes into it.
XlsxFile::XlsxFile(const QString& path)
    : d(std::make_unique<Private>())
    , m_path(path)
{
    const QFileInfo target(path);
    try {
        d->staging = std::make_unique<zfs::StagingFile>(path);
    } catch (const zfs::StagingError& error) {
        throw XlsxError(error.message());
    }
    // Held in Private so the encoded buffers live as long as the workbook that is given their
    // pointers.
    d->stagingName = QFile::encodeName(d->staging->fileName());
    d->tmpdir = QFile::encodeName(target.absolutePath());

    lxw_workbook_options options{};
    // In constant_memory mode libxlsxwriter writes rows out as it goes, so cells must be written
    // row by row in increasing order. Its temporary files go to the target's folder, and use_zip64
    // lets the package grow past 32-bit sizes.
    options.constant_memory = 1;
    options.tmpdir = d->tmpdir.data();
    options.use_zip64 = 1;
    d->workbook = workbook_new_opt(d->stagingName.constData(), &options);
    if (!d->workbook)
        throw XlsxError(QStringLiteral("cannot write %1").arg(path));
    // Two formats shared by every sheet; both write the day first.
    d->date = workbook_add_format(d->workbook);
    format_set_num_format(d->date, "dd/mm/yyyy");
    d->dateTime = workbook_add_format(d->workbook);
    format_set_num_format(d->dateTime, "dd/mm/yyyy hh:mm");
}

XlsxFile::~XlsxFile() = default;

// Validates the name first, so an invalid name is reported with the library's reason.
Sheet& XlsxFile::addSheet(const QString& name)
{
    if (!d->workbook)
        throw XlsxError(QStringLiteral("%1 is already saved").arg(m_path));
    const QByteArray utf8 = name.toUtf8();
    check(workbook_validate_sheet_name(d->workbook, utf8.constData()), QStringLiteral("sheet \"%1\"").arg(name));
    lxw_worksheet* worksheet = workbook_add_worksheet(d->workbook, utf8.constData());
    if (!worksheet)
        throw XlsxError(QStringLiteral("cannot add the sheet \"%1\"").arg(name));
    // The reference returned stays valid as long as the XlsxFile does.
    d->sheets.push_back(Sheet(*this, worksheet));
    return d->sheets.back();
}

void XlsxFile::save()
{
    if (!d->workbook)
        throw XlsxError(QStringLiteral("%1 is already saved").arg(m_path));
    lxw_workbook* workbook = d->workbook;
    d->workbook = nullptr;  // closing frees it, whatever the outcome
    // A failed close throws before the staging file is read back or committed.
    check(workbook_close(workbook), QStringLiteral("cannot write %1").arg(m_path));
    try {
        // Reads back the staging file, before anything replaces the target.
        verify(QFile::decodeName(d->stagingName));
    } catch (const XlsxError& error) {
        // The cause names the staging file; the user knows the target.
        throw XlsxError(error.message().replace(QFile::decodeName(d->stagingName), m_path));
    }
    try {
        // Only a package that read back whole reaches commit.
        d->staging->commit();
    } catch (const zfs::StagingError& error) {
        throw XlsxError(error.message());
    }
}

void XlsxFile::verify(const QString& path)
{
    PackageCheck(path).run();
}

void Sheet::writeText(int row, int column, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    checkCell(
        worksheet_write_string(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr), row,
        column);
}

void Sheet::writeNumber(int row, int column, double value)
{
    checkCell(worksheet_write_number(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), value, nullptr), row,
              column);
}

void Sheet::writeDateTime(int row, int column, const QDate& day, const QTime& time)
{
    // An invalid day or time, or a time of exactly 00:00, writes the day alone with the date
    // format.
    if (!day.isValid() || !time.isValid() || time == QTime(0, 0)) {
        writeDate(row, column, day);
        return;
    }
    // Milliseconds become the fraction of the seconds field; for example, 12 s and 345 ms give
    // 12.345.
    lxw_datetime at{day.year(),  day.month(),   day.day(),
                    time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    checkCell(
        worksheet_write_datetime(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), &at, m_file.d->dateTime), row,
        column);
}

void Sheet::writeDate(int row, int column, const QDate& day)
{
    // An invalid day writes the number 0 with the date format.
    if (!day.isValid()) {
        checkCell(worksheet_write_number(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), 0, m_file.d->date),
                  row, column);
        return;
    }
    lxw_datetime at{day.year(), day.month(), day.day(), 0, 0, 0};
    checkCell(worksheet_write_datetime(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), &at, m_file.d->date),
              row, column);
}

// Sets the width of this one column, with no format.
void Sheet::setColumnWidth(int column, double width)
{
    check(worksheet_set_column(sheetOf(m_worksheet), lxw_col_t(column), lxw_col_t(column), width, nullptr),
          QStringLiteral("column %1").arg(column));
}

}  // namespace zxlsx
