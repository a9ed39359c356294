#pragma once
// zreport: a small banded report engine.
//
// Usage (a report window):
//
//     zrep::Report report(zrep::loadLayout(":/layouts/Relatorio.json")); // or a file path
//     zrep::QueryCursor rows(Q_Sintetico), totals(Q_TotalGeral);         // queries opened by the window
//     report.setPipeline("ppDBPipeline1", &rows);
//     report.setPipeline("ppDBPipelineTotalGeral", &totals);
//     report.beforePrint = [&](zrep::Report& r) {                        // runs before every rendering
//         r.component("ppLblEmpresa").text = company;
//         r.component("ppImage1").image = logo;
//     };
//     report.setDeviceType("Screen");   TF_Preview preview; preview.Execute(&report);  // on screen
//     report.setDeviceType("Printer");  report.print(window);   // QPrinter, print dialog if asked
//     report.setDeviceType("PDFFile");  report.setFileName(path); report.setShowPrintDialog(false);
//     report.print();
//
// print() runs the before-print event, paginates (pure code, see generate()) and sends the pages to
// the device. Pages are kept as vector drawing commands (document()), so long reports stay small.
// Page variables (page number, page count) belong in header and footer bands; the page count is
// the total of the rendering on every page. Failures throw zrep::ReportError / zrep::LayoutError.

#include <QDateTime>
#include <QPageSize>
#include <QLocale>
#include <QObject>
#include <QRect>

#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <tuple>

#include "Cursor.h"
#include "Document.h"
#include "Layout.h"

class QIODevice;
class QPainter;
class QPrinter;
class QWidget;

namespace zrep {

// Pagination stopped by onPage.
class Cancelled : public ReportError {
public:
    Cancelled()
        : ReportError(QStringLiteral("cancelled"))
    {}
};

// Paints one page; coordinates follow the painter's device resolution, so a
// caller may scale the painter for zoom.
void renderPage(QPainter& painter, const Document& doc, int page);

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(Layout layout, QObject* parent = nullptr);
    ~Report() override;

    Layout& layout() { return m_layout; }
    const Layout& layout() const { return m_layout; }
    Component& component(const QString& name) { return m_layout.component(name); }

    // The cursor stays owned by the caller and must outlive the rendering.
    void setPipeline(const QString& name, Cursor* cursor);

    std::function<void(Report&)> beforePrint;
    // Called by generate() after each finished page with the number of pages done so far; returning false
    // stops the pagination, and generate() then throws Cancelled.
    std::function<bool(int pagesDone)> onPage;

    QString deviceType() const { return m_layout.output.device; }
    void setDeviceType(const QString& device);  // "Screen", "Printer", "PDFFile"
    QString fileName() const { return m_layout.output.fileName; }
    void setFileName(const QString& path) { m_layout.output.fileName = path; }
    bool showPrintDialog() const { return m_layout.output.showPrintDialog; }
    void setShowPrintDialog(bool on) { m_layout.output.showPrintDialog = on; }
    bool allowPrintToFile() const { return m_layout.output.allowPrintToFile; }
    // The file a print dialog offers for printing to a file: the file name in
    // the user's documents folder unless it is absolute.
    QString printToFileDefault() const;
    void setAllowPrintToFile(bool on) { m_layout.output.allowPrintToFile = on; }

    // Fixed for reproducible output; a null value means "now" at each run.
    void setPrintDateTime(const QDateTime& at) { m_fixedNow = at; }
    // Separators of amounts; the default locale unless set.
    void setLocale(const QLocale& locale) { m_locale = locale; }
    QLocale locale() const { return m_locale; }

    // Runs the before-print event and paginates into document().
    const Document& generate();
    const Document& document() const { return m_doc; }

    // Pagination in steps, for a caller that shows pages while the rest are made: start() runs the
    // before-print event and begins; each step() lays out at most `rows` rows of the main pipeline and
    // returns true once the document is complete. document() holds the pages finished so far; texts
    // that depend on the page count (a footer's "of N") settle when the last step ends. A failing step
    // ends the pagination and throws. generate() is start() and steps until done.
    void start();
    bool step(int rows);
    bool paginating() const { return m_run != nullptr; }

    // Produces the report on its device. Returns false when the user cancelled
    // the print dialog. Screen: generates and announces pagesReady().
    bool print(QWidget* parent = nullptr);
    // The printer, with the dialog when the layout asks for it.
    bool printToPrinter(QWidget* parent = nullptr);
    // Pages already generated onto a set-up printer; honours its page range.
    void paint(QPrinter& printer) const;
    void writePdf(const QString& path);
    // Pages already generated into a PDF file.
    void paintPdf(const QString& path) const;
    // The same pages drawn by Qt's PDF device, as the printer path draws them.
    void paintPdfThroughPainter(QIODevice& out, const QString& path) const;

signals:
    void pagesReady();

private:
    class Paginator;
    Layout m_layout;
    std::map<QString, Cursor*> m_pipelines;
    QDateTime m_fixedNow;
    QLocale m_locale;
    Document m_doc;
    std::unique_ptr<Paginator> m_run;  // a pagination begun by start()
};

}  // namespace zrep
