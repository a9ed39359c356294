#include "ReportViewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

#include "handlers.h"
#include "Report.h"

namespace zrep {

ReportViewer::ReportViewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    updateScrollBars();
}

void ReportViewer::setReport(Report* report)
{
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    // Printing the report to its "Screen" device shows the pages here.
    if (report)
        connect(report, &Report::pagesReady, this, &ReportViewer::showFirstPage);
    stopPaginating();
    m_rendered = false;
    m_page = 1;
    updateScrollBars();
    viewport()->update();
}

namespace {
// Rows per pagination step, and how long a slice may keep the event loop.
constexpr int kStepRows = 256;
constexpr int kSliceMs = 40;
}  // namespace

void ReportViewer::renderReport()
{
    if (!m_report)
        return;
    stopPaginating();
    setStatus(tr("Gerando páginas..."));
    try {
        m_report->start();
        // The first page, however many steps it takes; the rest later.
        bool done = false;
        while (!done && m_report->document().pageCount() == 0)
            done = m_report->step(kStepRows);
        m_paginating = !done;
    } catch (...) {
        pageFailed();
        throw;
    }
    showFirstPage();
    scheduleSlice();
}

void ReportViewer::scheduleSlice()
{
    if (!m_paginating)
        return;
    const int pass = m_pass;
    QTimer::singleShot(0, this, zapp::guard(this, [this, pass] {
                           if (pass == m_pass)
                               paginateSlice();
                       }));
}

void ReportViewer::paginateSlice()
{
    // A rendering elsewhere may have finished or restarted the report's
    // pagination: what it left is the document.
    if (!m_report || !m_report->paginating()) {
        m_paginating = false;
        gotoPage(m_page);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    bool done = false;
    try {
        while (!done && slice.elapsed() < kSliceMs)
            done = m_report->step(kStepRows);
    } catch (...) {
        m_paginating = false;
        pageFailed();
        throw;
    }
    m_paginating = !done;
    gotoPage(m_page);  // the count in the status, the page as it was
    scheduleSlice();
}

void ReportViewer::stopPaginating()
{
    m_paginating = false;
    ++m_pass;
}

void ReportViewer::pageFailed()
{
    // The before-print event or the layout failed: nothing to show, and
    // the caller's handler reports why.
    m_rendered = false;
    gotoPage(1);
    setStatus(QString());
}

void ReportViewer::showFirstPage()
{
    m_rendered = true;
    gotoPage(1);
}

bool ReportViewer::print()
{
    if (!m_report)
        return false;
    // Printing paginates the whole report again.
    stopPaginating();
    setStatus(tr("Imprimindo..."));
    bool done = false;
    try {
        done = m_report->printToPrinter(this);
    } catch (...) {
        // Pages a failed run left behind are not shown as the report's.
        m_rendered = false;
        gotoPage(1);
        setStatus(tr("Impressão cancelada"));
        throw;
    }
    setStatus(done ? tr("Impressão concluída") : tr("Impressão cancelada"));
    // Printing regenerated the pages; keep showing the same page number.
    gotoPage(m_page);
    return done;
}

int ReportViewer::pageCount() const
{
    return m_report && m_rendered ? m_report->document().pageCount() : 0;
}

void ReportViewer::gotoPage(int page)
{
    const int count = pageCount();
    const int previous = m_page;
    m_page = count == 0 ? 1 : std::clamp(page, 1, count);
    updateScrollBars();
    // Another page shows from its top; the same page stays where it is.
    if (m_page != previous)
        verticalScrollBar()->setValue(0);
    viewport()->update();
    if (count > 0)
        setStatus(m_paginating ? tr("Página %1 de %2...").arg(m_page).arg(count)
                               : tr("Página %1 de %2").arg(m_page).arg(count));
    emit pageChanged(m_page);
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    m_percent = std::max(1, percent);
    setZoomSetting(ZoomSetting::Percentage);
}

QSizeF ReportViewer::pageSizeAt100() const
{
    int w = 210000, h = 297000;
    if (m_report && m_rendered) {
        w = m_report->document().pageWidth;
        h = m_report->document().pageHeight;
    } else if (m_report) {
        w = m_report->layout().page.width;
        h = m_report->layout().page.height;
    }
    return QSizeF(w * logicalDpiX() / 25400.0, h * logicalDpiY() / 25400.0);
}

double ReportViewer::zoom() const
{
    const QSizeF page = pageSizeAt100();
    const double availW = std::max(1, viewport()->width() - 2 * kDeadSpace);
    const double availH = std::max(1, viewport()->height() - 2 * kDeadSpace);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth: return availW / page.width();
    case ZoomSetting::WholePage: return std::min(availW / page.width(), availH / page.height());
    case ZoomSetting::Percentage: break;
    }
    return m_percent / 100.0;
}

int ReportViewer::zoomPercentage() const
{
    return int(std::lround(zoom() * 100));
}

void ReportViewer::updateScrollBars()
{
    const QSizeF page = pageSizeAt100() * zoom();
    const int w = int(std::ceil(page.width())) + 2 * kDeadSpace;
    const int h = int(std::ceil(page.height())) + 2 * kDeadSpace;
    // A fitted page is as wide as the view by definition; rounding must not
    // bring up a scroll bar for a fraction of a pixel.
    const bool fitted = m_zoomSetting != ZoomSetting::Percentage;
    horizontalScrollBar()->setRange(0, fitted ? 0 : std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

bool ReportViewer::event(QEvent* event)
{
    return zapp::handleEvent(this, [&] { return QAbstractScrollArea::event(event); });
}

bool ReportViewer::viewportEvent(QEvent* event)
{
    return zapp::handleEvent(this, [&] { return QAbstractScrollArea::viewportEvent(event); });
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const double z = zoom();
    const QSizeF size = pageSizeAt100() * z;
    double x = kDeadSpace - horizontalScrollBar()->value();
    // A page narrower than the view stands in the middle.
    if (size.width() + 2 * kDeadSpace < viewport()->width())
        x = (viewport()->width() - size.width()) / 2;
    const QPointF origin(x, kDeadSpace - verticalScrollBar()->value());
    painter.fillRect(QRectF(origin, size), palette().color(QPalette::Base));
    if (!m_report || !m_rendered)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(origin);
    painter.scale(z, z);
    renderPage(painter, m_report->document(), m_page - 1);
}

void ReportViewer::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(text);
}

}  // namespace zrep
