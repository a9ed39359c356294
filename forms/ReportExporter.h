#pragma once
// ReportExporter: a report's exports to files, apart from any window. The PDF
// goes through the report engine; the spreadsheets are written directly (the
// xlsx writer stages the file and reads it back before it replaces the
// target). The print base and the export dialog each own one; its questions
// and messages open over the window that owns it.

#include <QString>

class QWidget;

namespace zdb {
class Query;
}
namespace zrep {
class Report;
}

class ReportExporter {
public:
    explicit ReportExporter(QWidget* window);

    // The spreadsheet file writer: it keeps the sheets that earlier exports of
    // this exporter added; each export clears only the first.
    struct Spreadsheet {
        QString FileName;
        int addedSheets = 0;
    };

    // The report to `path` after the overwrite question. False: the user kept
    // the existing file. Failures of the engine propagate.
    bool exportPdf(zrep::Report& report, const QString& path);
    // The rows, typed by field, to `path`, then the question whether to open
    // it. False: not written; the user saw the fixed message and the cause is
    // kept in lastExportError().
    bool exportSheet(zdb::Query& rows, const QString& path);
    // The first `columns` fields (0: all), widened to their texts, to `path`
    // after the overwrite question. False: the user kept the existing file.
    bool exportSheetWithWidths(zdb::Query& rows, const QString& path, int columns);
    // Hands the file to "excel", else to LibreOffice/OpenOffice, else warns.
    void openSpreadsheet(const QString& path);

    // Each throws when the program is missing or does not start.
    static void openInExcel(const QString& path);
    static void openInOpenOffice(const QString& path);
    // The address a spreadsheet application opens a file by: "file:///" and
    // the path with every "\" turned into "/".
    static QString openOfficeUrl(const QString& path);

    const Spreadsheet& spreadsheet() const { return m_sheet; }
    // The text of the last spreadsheet export failure (shown only as the
    // fixed message); empty after a success.
    const QString& lastExportError() const { return m_lastError; }
    // The fixed message of a failed spreadsheet export.
    static QString sheetFailureMessage();

private:
    QWidget* m_window;
    Spreadsheet m_sheet;
    QString m_lastError;
};
