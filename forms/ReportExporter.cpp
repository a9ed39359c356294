/*
 * Writes report output to PDF and query rows to xlsx files, then offers to open the spreadsheet.
 * Before replacing an existing name, PDF export and width-sized export ask the user through
 * DialogService. exportSheet records the target name and a running count of exports in m_sheet and
 * keeps the last failure text in m_lastError. Opening a sheet tries a program named excel and then
 * the usual OpenOffice/LibreOffice names, and warns only when both fail to start.
 */
#include "ReportExporter.h"

#include "Application.h"
#include "DialogService.h"
#include "XlsxFile.h"
#include "zdb.h"
#include "Report.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// Shows only an Ok button, so the answer is ignored.
void ask(QWidget* parent, const QString& text, zui::Icon icon, const QString& caption = {})
{
    zui::DialogService::instance().message(parent, text, icon, int(zui::Button::Ok), caption);
}

const QString kOverwrite =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");

// Returns true only when the name is in use and the user answers No; a name that is not in use
// never asks.
bool overwriteRefused(QWidget* parent, const QString& caminho)
{
    // A link to nothing is still a name in use: the export would replace it.
    if (const QFileInfo f(caminho); !f.exists() && !f.isSymLink())
        return false;
    return zui::DialogService::instance().message(parent, kOverwrite, zui::Icon::Warning,
                                                  int(zui::Button::Yes) | int(zui::Button::No)) == zui::Button::No;
}

// The first of the usual names of a spreadsheet program found on the PATH.
QString findProgram(const QStringList& names)
{
    for (const QString& name : names)
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    return {};
}

// Throws when no program was found or it could not be started, so openSpreadsheet can move on to
// the next program.
void launch(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty() || !QProcess::startDetached(program, arguments))
        throw std::runtime_error("the spreadsheet program could not be started");
}

// A date-time field's cell. Stored texts are read as they stand: a trip
// through the local time zone for every cell would cost more than the file.
void writeDateTime(zxlsx::Sheet& sheet, int row, int column, const zdb::Field& f)
{
    const QVariant v = f.value();
    // Text of at least 19 characters, in the form "YYYY-MM-DD HH:MM:SS", takes its date from
    // asDate and its time from characters 11 to 18. Otherwise a valid QDateTime is used, and
    // failing that, an empty date cell is written.
    if (v.metaType().id() == QMetaType::QString && v.toString().size() >= 19)
        sheet.writeDateTime(row, column, f.asDate(), QTime::fromString(v.toString().mid(11, 8), u"HH:mm:ss"));
    else if (const QDateTime at = f.asDateTime(); at.isValid())
        sheet.writeDateTime(row, column, at.date(), at.time());
    else
        sheet.writeDate(row, column, {});
}

}  // namespace

ReportExporter::ReportExporter(QWidget* window)
    : m_window(window)
{}

QString ReportExporter::sheetFailureMessage()
{
    return QStringLiteral(
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
}

// Returns false only when the user refuses to overwrite; the device, file name and no-dialog
// setting stay on the report after the call.
bool ReportExporter::exportPdf(zrep::Report& report, const QString& path)
{
    if (overwriteRefused(m_window, path))
        return false;
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setFileName(path);
    report.setShowPrintDialog(false);
    report.print(m_window);
    ask(m_window, kExported, zui::Icon::Information);
    return true;
}

bool ReportExporter::exportSheet(zdb::Query& rows, const QString& path)
{
    try {
        m_sheet.FileName = path;
        // The count rises on each call, even one that later fails. On the third call, sheets
        // "Sheet2" to "Sheet4" follow "Relatório".
        ++m_sheet.addedSheets;
        zxlsx::XlsxFile file(path);
        zxlsx::Sheet& sheet = file.addSheet(QStringLiteral("Relatório"));
        // Rewinds the query before reading; after the export it is left at eof.
        rows.first();
        const int fields = rows.fieldCount();
        for (int c = 0; c < fields; ++c)
            sheet.writeText(0, c, rows.field(c).displayName());
        for (int row = 1; !rows.eof(); ++row, rows.next()) {
            for (int c = 0; c < fields; ++c) {
                zdb::Field& f = rows.field(c);
                switch (f.dataType()) {
                // The value as it is: a whole-number reading would drop the cents
                // of a value that the column's type does not expect.
                case zdb::FieldType::Float:
                case zdb::FieldType::Integer: sheet.writeNumber(row, c, f.asFloat()); break;
                case zdb::FieldType::Date: sheet.writeDate(row, c, f.asDate()); break;
                case zdb::FieldType::DateTime: writeDateTime(sheet, row, c, f); break;
                default: sheet.writeText(row, c, f.displayText()); break;
                }
            }
        }
        // The sheets earlier exports added stay behind the first.
        for (int i = 1; i <= m_sheet.addedSheets; ++i)
            file.addSheet(QStringLiteral("Sheet%1").arg(i + 1));
        file.save();
        // An empty m_lastError marks the last export as successful; on failure it holds the
        // exception text, and the user sees only the fixed message.
        m_lastError.clear();
    } catch (const std::exception& error) {
        m_lastError = QString::fromUtf8(error.what());
        ask(m_window, sheetFailureMessage(), zui::Icon::Information);
        return false;
    }
    if (zui::DialogService::instance().message(
            m_window, QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"), zui::Icon::Question,
            int(zui::Button::Yes) | int(zui::Button::No),
            QStringLiteral(".:: Processo Concluído ::.")) == zui::Button::Yes)
        openSpreadsheet(m_sheet.FileName);
    return true;
}

// Column widths are measured in characters. A header longer than the current width gets its length
// plus 3, so "Documento" gives 12; a non-null value longer than that gets its length plus 10, so
// 15 characters give 25.
bool ReportExporter::exportSheetWithWidths(zdb::Query& rows, const QString& path, int columns)
{
    if (overwriteRefused(m_window, path))
        return false;
    if (columns == 0)
        columns = rows.fieldCount();
    zxlsx::XlsxFile file(path);
    zxlsx::Sheet& sheet = file.addSheet(QStringLiteral("Sheet1"));
    constexpr double kDefaultWidth = 8.43;  // a new sheet's column width
    QVector<double> widths(columns, kDefaultWidth);
    const QLocale locale;
    rows.first();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every exit, including an exception thrown by the writer.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    for (int r = 1; !rows.eof(); ++r, rows.next()) {
        // Titles with the first row (the writer takes the rows in order).
        for (int c = 0; r == 1 && c < columns; ++c) {
            const QString title = rows.field(c).displayName();
            if (widths[c] < title.size())
                widths[c] = title.size() + 3;
            sheet.writeText(0, c, title);
        }
        for (int c = 0; c < columns; ++c) {
            zdb::Field& f = rows.field(c);
            const QString text = f.displayText();
            if (!f.isNull() && widths[c] < text.size())
                widths[c] = text.size() + 10;
            bool number = f.dataType() == zdb::FieldType::Float || f.dataType() == zdb::FieldType::Integer;
            // Text that the default locale reads as a number is written as a number; text in the
            // short date format is written as a date.
            const double value = number ? f.asFloat() : locale.toDouble(text, &number);
            if (number && !f.isNull()) {
                sheet.writeNumber(r, c, value);
            } else if (f.dataType() == zdb::FieldType::Date) {
                sheet.writeDate(r, c, f.asDate());
            } else if (f.dataType() == zdb::FieldType::DateTime) {
                writeDateTime(sheet, r, c, f);
            } else if (const QDate day = QDate::fromString(text, zapp::shortDateFormat()); day.isValid()) {
                sheet.writeDate(r, c, day);
            } else {
                sheet.writeText(r, c, text);
            }
        }
    }
    // Only widths that differ from 8.43 are written, so untouched columns keep the sheet's
    // default.
    for (int c = 0; c < columns; ++c)
        if (widths[c] != kDefaultWidth)
            sheet.setColumnWidth(c, widths[c]);
    file.save();
    ask(m_window, kExported, zui::Icon::Information);
    return true;
}

QString ReportExporter::openOfficeUrl(const QString& path)
{
    QString url = path;
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path of this platform already starts with the separator.
    if (url.startsWith(QLatin1Char('/')))
        url.remove(0, 1);
    return QStringLiteral("file:///") + url;
}

void ReportExporter::openInExcel(const QString& path)
{
    launch(findProgram({QStringLiteral("excel")}), {path});
}

void ReportExporter::openInOpenOffice(const QString& path)
{
    launch(findProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice"), QStringLiteral("ooffice")}),
           {QStringLiteral("--calc"), openOfficeUrl(path)});
}

// A start failure in either program is caught here; the warning appears only after both attempts
// fail.
void ReportExporter::openSpreadsheet(const QString& path)
{
    try {
        openInExcel(path);
        return;
    } catch (const std::exception&) {}
    try {
        openInOpenOffice(path);
        return;
    } catch (const std::exception&) {}
    ask(m_window,
        QStringLiteral(
            "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!"),
        zui::Icon::Warning, QStringLiteral(".:: Advertência ::."));
}
