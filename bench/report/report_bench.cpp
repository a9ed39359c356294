// Report engine benchmark: pagination time, PDF time and peak memory of the
// analytic layout over 1,000, 10,000 and 100,000 synthetic rows, against the
// floor: QPainter drawing the same texts at the same places into a QPdfWriter.
//
//   build/bin/report_bench            all sizes, each in a fresh process
//   build/bin/report_bench ROWS       one size
//   build/bin/report_bench ROWS FILE  one size, keeping the engine's PDF as FILE

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

#include "analytic_data.h"

namespace {

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QString layoutPath()
{
    return QStringLiteral(ZID_BENCH_DIR "/analytic.json");
}

struct TextItem {
    int page;
    quint16 style;
    QPointF at;
    QString text;
};

// The floor: the same texts at the same places, drawn by a plain loop.
double floorSeconds(const zrep::Document& doc, const QString& path)
{
    std::vector<TextItem> items;
    const double f = 1200 / 25400.0;
    for (int pg = 0; pg < doc.pageCount(); ++pg) {
        const zrep::PageRecord& rec = doc.pages[size_t(pg)];
        for (quint32 i = rec.first; i < rec.first + rec.count; ++i) {
            const zrep::Placement& pl = doc.placements[i];
            for (quint32 k = pl.first; k < pl.first + pl.count; ++k) {
                const zrep::Command& c = doc.commands[k];
                if (c.kind == zrep::Command::Text && !(c.flags & zrep::Command::Suppressed))
                    items.push_back({pg, c.style, QPointF((pl.x + c.x) * f, (pl.y + c.y) * f), doc.text(c)});
            }
        }
    }
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    int page = 0, style = -1;
    for (const TextItem& it : items) {
        if (it.page != page) {
            writer.newPage();
            page = it.page;
        }
        if (it.style != style) {
            p.setFont(doc.styles[it.style].font);
            p.setPen(doc.styles[it.style].color);
            style = it.style;
        }
        p.drawText(it.at, it.text);
    }
    p.end();
    return t.nsecsElapsed() / 1e9;
}

int runOne(int rows, const QString& keep)
{
    QTemporaryDir dir;
    const long before = peakKb();
    zrep::RowsCursor data = bench::analyticRows(rows);
    zrep::RowsCursor totals = bench::analyticTotals();
    const long dataKb = peakKb() - before;

    zrep::Report report(zrep::loadLayout(layoutPath()));
    report.setPipeline(QStringLiteral("ppDBPipeline2"), &data);
    report.setPipeline(QStringLiteral("ppDBPipelineTotalGeral"), &totals);
    report.beforePrint = [](zrep::Report& r) { bench::fillHeader(r); };

    // The machine is shared: each figure is the best of a few runs.
    constexpr int kRuns = 3;
    double paginate = 1e9, pdf = 1e9, floor = 1e9, full = 1e9;
    long enginePeak = 0;
    const zrep::Document& doc = report.document();
    QElapsedTimer t;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        report.generate();
        paginate = std::min(paginate, t.nsecsElapsed() / 1e9);

        // Writing the PDF from the generated pages (what the floor compares with).
        t.restart();
        report.paintPdf(dir.filePath("engine.pdf"));
        pdf = std::min(pdf, t.nsecsElapsed() / 1e9);
        if (run == 0)
            enginePeak = peakKb();

        floor = std::min(floor, floorSeconds(doc, dir.filePath("floor.pdf")));

        // The whole device path as a report window uses it: before-print,
        // pagination and writing.
        t.restart();
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setShowPrintDialog(false);
        report.setFileName(dir.filePath("full.pdf"));
        report.print();
        full = std::min(full, t.nsecsElapsed() / 1e9);
    }
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(dir.filePath("full.pdf"), keep);
    }

    std::printf(
        "%7d rows %5d pages  paginate %7.3f s  pdf %7.3f s  floor %7.3f s  pdf/floor %5.2f  "
        "paginate+pdf %7.3f s (%5.2f x floor)  peak %6.1f MB (rows %5.1f MB; %6.1f MB with the floor's own text list)\n",
        rows, doc.pageCount(), paginate, pdf, floor, pdf / floor, full, full / floor, enginePeak / 1024.0,
        dataKb / 1024.0, peakKb() / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Headless by default: fonts and PDF need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        QGuiApplication app(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return runOne(QString::fromLocal8Bit(argv[1]).toInt(), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    QCoreApplication app(argc, argv);
    for (int rows : {1000, 10000, 100000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::number(rows)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            return child.exitCode();
    }
    return 0;
}
