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
// beside its target and renamed over it on save(); on failure, or when the
// object is destroyed unsaved, the target is left as it was. Failures throw
// zxlsx::XlsxError with libxlsxwriter's text.

#include <QDate>
#include <QTime>
#include <QString>

#include <memory>
#include <stdexcept>

namespace zxlsx {

class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString& message) : std::runtime_error(message.toStdString()) {}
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
    Sheet(XlsxFile& file, void* worksheet) : m_file(file), m_worksheet(worksheet) {}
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

private:
    friend class Sheet;
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
};

} // namespace zxlsx
