/*
 * Writes an xlsx workbook through libxlsxwriter into a staging file beside the target, and moves
 * it over the target only when save succeeds. The constructor reserves the staging name with
 * QTemporaryFile, opens a constant-memory workbook on that path and registers the two date formats
 * that every Sheet shares through its file's Private. addSheet hands out Sheet objects that write
 * cells straight into their worksheet. save closes the workbook, gives the staging file its mode
 * and renames it; until then the QTemporaryFile deletes the staging file when the object is
 * destroyed.
 */
#include "xlsxfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

namespace zxlsx {

// Destruction order matters: the destructor body frees an unsaved workbook first, and only then
// does staging, the first member, get destroyed and delete the staging file.
struct XlsxFile::Private {
    QTemporaryFile staging;
    QByteArray stagingName;
    QByteArray tmpdir;
    // Non-null only from construction until save; addSheet and save treat null as already saved.
    lxw_workbook* workbook = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    // A deque, because push_back keeps references to earlier elements valid, and addSheet returns
    // such references.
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

// Turns any libxlsxwriter error code into an XlsxError that names what failed, followed by the
// library's own text for the code.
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

lxw_worksheet* sheetOf(void* p)
{
    return static_cast<lxw_worksheet*>(p);
}

} // namespace

XlsxFile::XlsxFile(const QString& path) : d(std::make_unique<Private>()), m_path(path)
{
    const QFileInfo target(path);
    // For "/out/report.xlsx" the template is "/out/report.xlsx.XXXXXX", and QTemporaryFile fills
    // the Xs with a unique suffix in the target's own folder.
    d->staging.setFileTemplate(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    // Opening creates the file and so reserves the name. It is closed again at once so that
    // libxlsxwriter can write to it by path.
    if (!d->staging.open())
        throw XlsxError(QStringLiteral("cannot write %1: %2").arg(path, d->staging.errorString()));
    d->staging.close();
    d->stagingName = QFile::encodeName(d->staging.fileName());
    d->tmpdir = QFile::encodeName(target.absolutePath());

    lxw_workbook_options options{};
    // In constant-memory mode rows must be written in ascending order, because each finished row
    // is flushed out of memory.
    options.constant_memory = 1;
    // tmpdir points into d->tmpdir, which lives in Private as long as the workbook does;
    // libxlsxwriter's own temporary files then land in the target's folder.
    options.tmpdir = d->tmpdir.data();
    options.use_zip64 = 1;
    d->workbook = workbook_new_opt(d->stagingName.constData(), &options);
    if (!d->workbook)
        throw XlsxError(QStringLiteral("cannot write %1").arg(path));
    // Both formats belong to the workbook and are created once; each Sheet reaches them through
    // m_file.d.
    d->date = workbook_add_format(d->workbook);
    format_set_num_format(d->date, "dd/mm/yyyy");
    d->dateTime = workbook_add_format(d->workbook);
    format_set_num_format(d->dateTime, "dd/mm/yyyy hh:mm");
}

XlsxFile::~XlsxFile() = default;

Sheet& XlsxFile::addSheet(const QString& name)
{
    if (!d->workbook)
        throw XlsxError(QStringLiteral("%1 is already saved").arg(m_path));
    const QByteArray utf8 = name.toUtf8();
    // The name is checked first so that a rejected name gets a specific error text, since
    // workbook_add_worksheet only returns null.
    check(workbook_validate_sheet_name(d->workbook, utf8.constData()), QStringLiteral("sheet \"%1\"").arg(name));
    lxw_worksheet* worksheet = workbook_add_worksheet(d->workbook, utf8.constData());
    if (!worksheet)
        throw XlsxError(QStringLiteral("cannot add the sheet \"%1\"").arg(name));
    d->sheets.push_back(Sheet(*this, worksheet));
    return d->sheets.back();
}

void XlsxFile::save()
{
    if (!d->workbook)
        throw XlsxError(QStringLiteral("%1 is already saved").arg(m_path));
    // The workbook is taken out of d before closing, so that neither the Private destructor nor a
    // second save touches it afterwards.
    lxw_workbook* workbook = d->workbook;
    d->workbook = nullptr; // closing frees it, whatever the outcome
    // If closing fails, the exception leaves the target untouched, and the staging file is deleted
    // when the object goes.
    check(workbook_close(workbook), QStringLiteral("cannot write %1").arg(m_path));
    // The staging file was made private; the result keeps the mode of the
    // file it replaces, or gets a new file's.
    const QByteArray target = QFile::encodeName(m_path);
    struct stat old;
    mode_t mode = 0;
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once. With a
        // umask of 022 the new file gets 0666 & ~022 = 0644.
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    ::chmod(d->stagingName.constData(), mode);
    // The staging file sits in the target's folder, so rename replaces the target in a single step
    // on the same filesystem.
    if (std::rename(d->stagingName.constData(), target.constData()) != 0)
        throw XlsxError(QStringLiteral("cannot write %1: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno))));
    // After the rename the staging name no longer refers to this file, so automatic deletion is
    // switched off.
    d->staging.setAutoRemove(false);
}

void Sheet::writeText(int row, int column, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    checkCell(worksheet_write_string(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                     nullptr),
              row, column);
}

void Sheet::writeNumber(int row, int column, double value)
{
    checkCell(worksheet_write_number(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), value, nullptr), row,
              column);
}

void Sheet::writeDateTime(int row, int column, const QDate& day, const QTime& time)
{
    // A time of exactly midnight counts as no time, so 2 Nov 2026 00:00 is shown as "02/11/2026".
    if (!day.isValid() || !time.isValid() || time == QTime(0, 0)) {
        writeDate(row, column, day);
        return;
    }
    // Milliseconds become a fraction of a second, so 14:30:05.250 gives a seconds value of 5.25.
    lxw_datetime at{day.year(), day.month(), day.day(), time.hour(), time.minute(),
                    time.second() + time.msec() / 1000.0};
    checkCell(worksheet_write_datetime(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), &at,
                                       m_file.d->dateTime),
              row, column);
}

void Sheet::writeDate(int row, int column, const QDate& day)
{
    if (!day.isValid()) {
        // An invalid date is written as the number 0 with the date format.
        checkCell(worksheet_write_number(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), 0, m_file.d->date),
                  row, column);
        return;
    }
    lxw_datetime at{day.year(), day.month(), day.day(), 0, 0, 0};
    checkCell(worksheet_write_datetime(sheetOf(m_worksheet), lxw_row_t(row), lxw_col_t(column), &at,
                                       m_file.d->date),
              row, column);
}

void Sheet::setColumnWidth(int column, double width)
{
    // The first and last column are the same, so the width applies to that one column only.
    check(worksheet_set_column(sheetOf(m_worksheet), lxw_col_t(column), lxw_col_t(column), width, nullptr),
          QStringLiteral("column %1").arg(column));
}

} // namespace zxlsx
