// zid050 screenshots DIR: the pictures of the report in docs/. A demo host
// database is made in a temporary folder; the report window is shown with
// the demo company and November 2026, then the preview of each variant on
// its first page at 100 %, and the analytic one as it opens (page width).

#include "cli.h"
#include "commands.h"
#include "demodb.h"
#include "render.h"

#include "TF_RSaldoDisponivelVencimento.h"
#include "TF_Preview.h"
#include "ReportViewer.h"
#include "zdb.h"
#include "Report.h"
#include "Error.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs pending events for up to 20 rounds of at most 20 ms each, so layouts, repaints and queued
// signals finish before a picture is taken.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs the widget as drawn and writes the picture to path. The path is printed only when the save
// worked, and false tells the caller it did not.
bool save(QWidget& widget, const QString& path, QTextStream& out)
{
    if (!widget.grab().save(path))
        return false;
    out << path << "\n";
    return true;
}

}  // namespace

int cmdScreenshots(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("screenshots"),
                        QStringLiteral("Makes the pictures of the report window and its preview in DIR."));
    cl.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("An existing folder."));
    if (const auto stop = cl.parse(args))
        return *stop;
    const QStringList positional = cl.parser().positionalArguments();
    if (positional.size() != 1)
        return cl.usageError(QStringLiteral("give one folder"));
    const QDir dir(positional.first());
    if (!dir.exists())
        return cl.usageError(QStringLiteral("no folder %1").arg(zdb::elided(positional.first())));
    cli::Output output;
    QTextStream& out = output.stream();
    // The demo database lives in a temporary folder that is removed when temp goes out of scope at
    // the end of the command.
    QTemporaryDir temp;
    DemoDbOptions options;
    options.url = QStringLiteral("sqlite:") + temp.filePath(QStringLiteral("demo"));
    try {
        createDemoDatabase(options);
        render::WindowSession session(options.url, 1, 1);
        render::Job job;
        job.from = QDate(2026, 11, 1);
        job.to = QDate(2026, 11, 30);
        TF_RSaldoDisponivelVencimento& window = session.window();
        // Setting a fixed print date and time on both reports keeps the printed timestamp the same
        // on every run.
        for (zrep::Report* r : {window.Relatorio.get(), window.RelatorioAnalitico.get()})
            r->setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        window.show();  // showing sets the dates to the server's: the choices come after
        settle();
        session.choose(job);
        settle();
        if (!save(window, dir.filePath(QStringLiteral("report-window.png")), out))
            throw std::runtime_error("cannot write the pictures");

        // Each variant is picked with its radio button before the preview button is clicked.
        for (const bool sintetico : {true, false}) {
            (sintetico ? window.rbSintetico : window.rbAnalitico)->setChecked(true);
            bool saved = false;
            // The timer polls every 20 ms until the preview is visible and marked Executed. It
            // then stops itself, sizes the preview to 1024 by 768, takes the pictures and closes
            // the preview.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                TF_Preview* preview = window.F_Preview;
                if (!preview || !preview->isVisible() || !preview->Executed)
                    return;
                poll.stop();
                preview->showNormal();
                preview->resize(1024, 768);
                settle();
                // The preview as it opens (page width), on the analytic variant.
                if (!sintetico && !save(*preview, dir.filePath(QStringLiteral("preview.png")), out))
                    return;
                preview->ComboBoxZoom->setCurrentText(QStringLiteral("100%"));
                settle();
                saved = save(*preview,
                             dir.filePath(sintetico ? QStringLiteral("preview-sintetico.png")
                                                    : QStringLiteral("preview-analitico.png")),
                             out);
                preview->close();
            });
            poll.start(20);
            // saved is read as soon as click() returns, so the timer must take the pictures while
            // the click is still being handled; otherwise the command fails.
            window.B_Visualiza->click();
            if (!saved)
                throw std::runtime_error("the preview did not show");
        }
    } catch (const zcore::Error& e) {
        // Errors from the report code and any other exception are reported and end the command
        // with cli::kFailure.
        cli::reportError(cl.command(), e.message());
        return cli::kFailure;
    } catch (const std::exception& e) {
        cli::reportError(cl.command(), QString::fromUtf8(e.what()));
        return cli::kFailure;
    }
    return output.finish(cl.command()) ? cli::kOk : cli::kFailure;
}
