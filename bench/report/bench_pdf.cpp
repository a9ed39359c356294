// PDF writing alone, from a file of page records (`zid050 render ... --pages FILE`): the engine's writer, and
// with --painter the same pages drawn through Qt's PDF device as the printer path draws them. Each is timed by
// the processor time of the process over --runs runs (min and median), with the size of the file written.
//
//   build/bin/bench_pdf PAGES OUT.pdf [--painter OUT2.pdf] [--runs N]

#include "DocumentFile.h"
#include "PdfWriter.h"
#include "Report.h"

#include <QGuiApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void measure(const char* what, int runs, const QString& path, const std::function<void(QFile&)>& write)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        const double start = processorSeconds();
        write(out);
        out.close();
        times.push_back(processorSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s processor %.3f (min), median %.3f s over %d runs; %lld bytes\n", what, times.front(),
                times[times.size() / 2], runs, static_cast<long long>(QFileInfo(path).size()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addPositionalArgument("pages", "File of page records.");
    cli.addPositionalArgument("out", "PDF file to write.");
    cli.addOption({"painter", "Also write the pages through Qt's PDF device to <file>.", "file"});
    cli.addOption({"runs", "Runs of each writer (default 1).", "n", "1"});
    cli.process(app);
    if (cli.positionalArguments().size() != 2)
        cli.showHelp(2);
    QFile in(cli.positionalArguments()[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(in.fileName()));
        return 1;
    }
    const zrep::Document doc = zrep::readDocument(in);
    const int runs = std::max(1, cli.value("runs").toInt());
    std::printf("%d pages, %zu drawing commands, %u texts\n", doc.pageCount(), doc.commands.size(), doc.texts.size());

    measure("pdf-writing", runs, cli.positionalArguments()[1], [&](QFile& out) {
        if (!zrep::writePdf(out, doc, {QStringLiteral("bench"), QStringLiteral("zreport"), {}}))
            std::fprintf(stderr, "a font could not be embedded\n");
    });
    if (cli.isSet("painter")) {
        measure("painter", runs, cli.value("painter"), [&](QFile& out) {
            QPdfWriter writer(&out);
            writer.setResolution(1200);
            writer.setPageSize(zrep::pageSizeOf(doc.paper, doc.pageWidth, doc.pageHeight));
            writer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            for (int page = 0; page < doc.pageCount(); ++page) {
                if (page > 0)
                    writer.newPage();
                zrep::renderPage(painter, doc, page);
            }
        });
    }
    return 0;
}
