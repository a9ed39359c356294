#pragma once
// The on-screen device: shows one page of a report at a time inside a scroll
// area, with zoom and paging. Page numbers are 1-based. A long report shows
// its first page while the rest is paginated in slices on the event loop; the
// status counts the pages made ("Página 1 de 40...") until the count settles. A rendering or a
// printing whose report fails (its before-print event included) leaves the
// viewer empty and passes the exception on to the caller's handler; the
// viewer's own events run through the exception wrapper.

#include <QAbstractScrollArea>
#include <QPointer>

namespace zrep {

class Report;

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);

    void setReport(Report* report);  // not owned
    Report* report() const { return m_report; }

    // Starts the report's pagination and shows the first page as soon as it is
    // made; the rest follows on the event loop.
    void renderReport();
    // True while pages are still being made.
    bool paginating() const { return m_paginating; }
    // Prints through the report's printer device (print dialog as it asks).
    bool print();

    int absolutePageNo() const { return m_page; }
    int pageCount() const;
    void gotoPage(int page);  // clamped to the report's pages
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const;  // the effective zoom
    void setZoomPercentage(int percent);

    QString status() const { return m_status; }
    static constexpr int kDeadSpace = 30;

signals:
    void pageChanged(int page);
    void statusChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFirstPage();  // once the report's pages are generated
    void scheduleSlice();
    void paginateSlice();
    void stopPaginating();
    void pageFailed();
    QSizeF pageSizeAt100() const;  // pixels
    double zoom() const;
    void updateScrollBars();
    void setStatus(const QString& text);

    QPointer<Report> m_report;
    int m_page = 1;
    bool m_rendered = false;
    bool m_paginating = false;
    int m_pass = 0;  // a slice of an earlier pagination finds it changed
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percent = 100;
    QString m_status;
};

}  // namespace zrep
