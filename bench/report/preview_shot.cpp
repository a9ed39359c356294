// Takes a screenshot of the preview window: the analytic layout of the
// benchmark over 400 synthetic rows, shown on its second page (the pictures of
// the report itself in docs/ come from "zid050 screenshots docs").
//
//   build/bin/preview_shot /tmp/preview-bench.png

#include <QApplication>
#include <QLocale>
#include <QToolButton>

#include <cstdio>

#include "TF_Preview.h"
#include "analytic_data.h"
#include "ReportViewer.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_shot OUTPUT.png\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    zrep::RowsCursor rows = bench::analyticRows(400);
    zrep::RowsCursor totals = bench::analyticTotals();
    zrep::Report report(zrep::loadLayout(QStringLiteral(ZID_BENCH_DIR "/analytic.json")));
    report.setPipeline(QStringLiteral("ppDBPipeline2"), &rows);
    report.setPipeline(QStringLiteral("ppDBPipelineTotalGeral"), &totals);
    report.setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    report.beforePrint = [](zrep::Report& r) { bench::fillHeader(r); };

    TF_Preview preview;
    preview.attach(&report);
    preview.resize(1024, 768);
    preview.show();
    preview.activateWindow();
    for (int i = 0; i < 100 && !preview.Executed; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!preview.Executed) {
        std::fprintf(stderr, "the preview did not render\n");
        return 1;
    }
    preview.SpeedButton5->click();
    QCoreApplication::processEvents();
    if (!preview.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: page %d of %d\n", argv[1], preview.ppViewer1->absolutePageNo(), preview.ppViewer1->pageCount());
    return 0;
}
