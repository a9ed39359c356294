#pragma once
// XlsxFile: writes one xlsx workbook with libxlsxwriter.
//
// Usage:
//
//     zxlsx::XlsxFile file(path);                  // nothing is written yet
//     zxlsx::Sheet& sheet = file.addSheet("Relatório");
//     sheet.writeText(0, 0, "Data");
//     sheet.writeNumber(1, 0, 12.5);
//     sheet.writeDate(2, 0, QDate(2026, 11, 2));
//     sheet.setColumnWidth(0, 14);
//     file.addSheet("Sheet2");                    // an empty sheet after it
//     file.save();                                // the file appears whole, or not at all
//
// Rows are written in order, each row's cells left to right (the writer keeps
// one row in memory, so large exports stay small). The file is assembled
// beside its target as ".NAME.staging-XXXXXX", read back whole (its zip
// directory, every member's size and checksum, every XML part well formed:
// the writer does not notice its own failed writes, e.g. under a file-size
// limit) and only then renamed over the target; on failure, or when the
// object is destroyed unsaved, the target is left as it was. A staging file
// stays locked while its writer lives, so one left by a killed run is
// recognised and removed by the next export to the same folder. Failures
// throw zxlsx::XlsxError with libxlsxwriter's text or what the check found.

#include "Error.h"

#include <QDate>
#include <QTime>
#include <QString>

#include <memory>
#include <stdexcept>

namespace zxlsx {

// A spreadsheet that could not be written, or that did not read back whole.
class XlsxError : public zcore::Error {
public:
    explicit XlsxError(const QString& message)
        : zcore::Error(zcore::ErrorKind::IO, message)
    {}
};

class XlsxFile;

class Sheet {
public:
    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    // Shown with the picture "dd/mm/yyyy", or "dd/mm/yyyy hh:mm" when there is
    // a time of day. A null date writes day zero of the date system.
    void writeDate(int row, int column, const QDate& day);
    void writeDateTime(int row, int column, const QDate& day, const QTime& time);
    // Width in characters of the default font, as spreadsheets count it.
    void setColumnWidth(int column, double width);

private:
    friend class XlsxFile;
    Sheet(XlsxFile& file, void* worksheet)
        : m_file(file)
        , m_worksheet(worksheet)
    {}
    XlsxFile& m_file;
    void* m_worksheet;
};

class XlsxFile {
public:
    explicit XlsxFile(const QString& path);
    ~XlsxFile();
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    QString path() const { return m_path; }
    // Sheets appear in the order they are added; the returned sheet lives as
    // long as the file object.
    Sheet& addSheet(const QString& name);
    void save();

    // Throws XlsxError when the file at path is not a whole xlsx package.
    static void verify(const QString& path);

private:
    friend class Sheet;
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
};

}  // namespace zxlsx
