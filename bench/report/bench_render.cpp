// End-to-end benchmark of report ZID050 through its window, on a host
// database (the large demo data: `zid050 demo-db --db URL --size large`).
// One variant and period, broken into what the time goes to:
//
//   queries     the window's run without output: its checks, Q_TotalGeral
//               and the variant's rows opened and fetched
//   pagination  the engine laying out the pages (generate)
//   pdf         the engine painting the pages into the PDF file
//   window      everything else the window's run and export add
//
// each by the wall clock and by the processor time of the process;
// the first page on screen: the preview's viewer paginating in slices until
// page 1 is painted, against paginating the whole report before painting it;
//
// and, for the spreadsheet, the window's export against libxlsxwriter alone
// writing the same cells. Peak memory is the process's at the end of the
// window's work, before the comparison copies every cell out of the query.
//
//   build/bin/bench_render --db URL [--company N] [--from DD/MM/YYYY] [--to DD/MM/YYYY] [--variant V]
//                          [--pagination-only]
//
// --pagination-only stops after the queries and the pagination, for profiling
// those two without the PDF's share in the samples.

#include "TF_RSaldoDisponivelVencimento.h"
#include "render.h"
#include "zdb.h"
#include "Report.h"
#include "ReportViewer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <ctime>

#include <cstdio>

namespace {

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The kernel's share of the processor time, and the pages it handed out
// fresh: a growing document's memory costs both.
struct KernelUsage {
    double system = 0;
    long faults = 0;
};

KernelUsage kernelUsage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_stime.tv_sec) + u.ru_stime.tv_usec / 1e6, u.ru_minflt};
}

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Wall clock, and the processor time of the process: on a shared machine the
// wall clock counts the other programs' turns too.
struct Timed {
    double wall = 0, processor = 0;
};

template <class F>
Timed timed(F&& f)
{
    QElapsedTimer t;
    const double before = processorSeconds();
    t.start();
    f();
    return {t.nsecsElapsed() / 1e9, processorSeconds() - before};
}

template <class F>
double seconds(F&& f)
{
    return timed(std::forward<F>(f)).wall;
}

// The same cells the window writes, straight through libxlsxwriter: values
// taken out of the query first, so only the writing is timed.
double libxlsxwriterSeconds(zdb::Query& q, const QString& path)
{
    struct Cell {
        int kind;
        double number;
        QByteArray text;
        lxw_datetime at;
    };
    std::vector<std::vector<Cell>> rows;
    std::vector<QByteArray> header;
    for (int c = 0; c < q.fieldCount(); ++c)
        header.push_back(q.field(c).displayName().toUtf8());
    for (q.first(); !q.eof(); q.next()) {
        std::vector<Cell> row;
        for (int c = 0; c < q.fieldCount(); ++c) {
            zdb::Field& f = q.field(c);
            switch (f.dataType()) {
            case zdb::FieldType::Float:
            case zdb::FieldType::Integer: row.push_back({0, f.asFloat(), {}, {}}); break;
            case zdb::FieldType::Date:
            case zdb::FieldType::DateTime: {
                const QDate d = f.asDate();
                row.push_back({1, 0, {}, {d.year(), d.month(), d.day(), 0, 0, 0}});
                break;
            }
            default: row.push_back({2, 0, f.displayText().toUtf8(), {}});
            }
        }
        rows.push_back(std::move(row));
    }
    const QByteArray file = QFile::encodeName(path);
    return seconds([&] {
        lxw_workbook_options options{};
        options.constant_memory = 1;
        lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatório");
        for (size_t c = 0; c < header.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c].constData(), nullptr);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                Cell& cell = rows[r][c];
                if (cell.kind == 0)
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.number, nullptr);
                else if (cell.kind == 1)
                    worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &cell.at, date);
                else
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.text.constData(), nullptr);
            }
        workbook_add_worksheet(wb, "Sheet2");
        workbook_close(wb);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company."), QStringLiteral("N"),
                                     QStringLiteral("1"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day."), QStringLiteral("D"),
                                  QStringLiteral("01/01/2026"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day."), QStringLiteral("D"),
                                QStringLiteral("31/12/2026"));
    const QCommandLineOption variant(QStringLiteral("variant"), QStringLiteral("sintetico or analitico."),
                                     QStringLiteral("V"), QStringLiteral("analitico"));
    const QCommandLineOption paginationOnly(QStringLiteral("pagination-only"),
                                            QStringLiteral("Stop after the queries and the pagination."));
    parser.addHelpOption();
    parser.addOptions({db, company, from, to, variant, paginationOnly});
    parser.process(app);
    if (!parser.isSet(db)) {
        std::fprintf(stderr, "usage: bench_render --db URL [--company N] [--from D] [--to D] [--variant V]\n");
        return 2;
    }
    render::Job job;
    job.url = parser.value(db);
    job.company = parser.value(company).toDouble();
    job.from = QDate::fromString(parser.value(from), QStringLiteral("dd/MM/yyyy"));
    job.to = QDate::fromString(parser.value(to), QStringLiteral("dd/MM/yyyy"));
    job.sintetico = parser.value(variant) == QLatin1String("sintetico");
    QTemporaryDir dir;

    try {
        render::WindowSession session(job.url, job.company, 1);
        session.choose(job);
        TF_RSaldoDisponivelVencimento& w = session.window();
        zdb::Query& rows = job.sintetico ? w.Q_Sintetico : w.Q_Analitico;
        zrep::Report& report = job.sintetico ? *w.Relatorio : *w.RelatorioAnalitico;

        // The parts on their own: the window's run without output is its
        // checks and queries; then the engine's work on the same rows.
        const Timed queries = timed([&] { w.run(TF_RSaldoDisponivelVencimento::Output::Files); });
        // Alone, the pagination goes in the steps of generate(), each timed:
        // a cost that grows with the document shows as later steps slower.
        std::vector<double> steps;
        const KernelUsage kernelBefore = kernelUsage();
        const Timed pagination = timed([&] {
            if (!parser.isSet(paginationOnly)) {
                report.generate();
                return;
            }
            // For a profiler that attaches to the pagination alone.
            std::fprintf(stderr, "paginating\n");
            report.start();
            for (bool done = false; !done;) {
                const double before = processorSeconds();
                done = report.step(4096);
                steps.push_back(processorSeconds() - before);
            }
        });
        const auto phase = [](const char* name, const Timed& t) {
            std::printf("%-19s %7.3f s (processor %.3f s)\n", name, t.wall, t.processor);
        };
        const auto heading = [&] {
            std::printf("%s, %s %s..%s: %d rows, %d pages\n", qPrintable(job.url), qPrintable(parser.value(variant)),
                        qPrintable(parser.value(from)), qPrintable(parser.value(to)), rows.recordCount(),
                        report.document().pageCount());
        };
        if (parser.isSet(paginationOnly)) {
            heading();
            phase("    queries", queries);
            phase("    pagination", pagination);
            const KernelUsage kernelAfter = kernelUsage();
            std::printf("      of it in the kernel %.3f s, %ld pages handed out\n",
                        kernelAfter.system - kernelBefore.system, kernelAfter.faults - kernelBefore.faults);
            const size_t tenth = std::max<size_t>(1, steps.size() / 10);
            const auto share = [&](size_t from) {
                double sum = 0;
                for (size_t i = from; i < std::min(steps.size(), from + tenth); ++i)
                    sum += steps[i];
                return 1e3 * sum / double(tenth);
            };
            std::printf("  per step of 4096 rows, processor ms, each tenth of the steps:");
            for (size_t i = 0; i < steps.size(); i += tenth)
                std::printf(" %.1f", share(i));
            std::printf("\n");
            const zrep::Document& doc = report.document();
            std::printf("  document          %zu commands, %u texts, %zu frames\n", doc.commands.size(),
                        doc.texts.size(), doc.frames.size());
            std::printf("  peak memory       %7ld MB\n", peakMb());
            return 0;
        }
        const Timed pdf = timed([&] { report.paintPdf(dir.filePath(QStringLiteral("parts.pdf"))); });

        // The window's run, as render does it.
        const Timed windowPdf = timed(
            [&] { w.run(TF_RSaldoDisponivelVencimento::Output::Files, dir.filePath(QStringLiteral("window.pdf"))); });
        const double xlsxExport =
            seconds([&] { w.exportar_excel2(rows, dir.filePath(QStringLiteral("window.xlsx"))); });

        // Page 1 on screen, the rows already fetched: the viewer's way, and
        // the whole pagination first as the viewer did before.
        zrep::ReportViewer viewer;
        viewer.resize(1000, 800);
        viewer.setReport(&report);
        const double firstPage = seconds([&] {
            viewer.renderReport();
            viewer.grab();
        });
        const double allPages = seconds([&] {
            while (viewer.paginating())
                QCoreApplication::processEvents();
        });
        const double wholeFirst = seconds([&] {
            report.generate();
            viewer.grab();
        });

        const long windowPeak = peakMb();
        const double xlsxAlone = libxlsxwriterSeconds(rows, dir.filePath(QStringLiteral("alone.xlsx")));

        const double overhead = windowPdf.wall - queries.wall - pagination.wall - pdf.wall;
        heading();
        phase("  PDF end to end", windowPdf);
        phase("    queries", queries);
        phase("    pagination", pagination);
        phase("    PDF writing", pdf);
        std::printf("    window overhead %7.3f s (%.1f %%)\n", overhead, 100 * overhead / windowPdf.wall);
        std::printf("  first page on screen %7.3f s (then %.3f s to the last page; whole pagination first: %.3f s)\n",
                    firstPage, allPages, wholeFirst);
        std::printf("  xlsx export       %7.3f s (the rows already fetched)\n", xlsxExport);
        std::printf("    libxlsxwriter alone, same cells %7.3f s (ratio %.2f)\n", xlsxAlone, xlsxExport / xlsxAlone);
        std::printf("  peak memory       %7ld MB (the window's run; %ld MB with the comparison's copy of the cells)\n",
                    windowPeak, peakMb());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_render: %s\n", e.what());
        return 1;
    }
    return 0;
}
