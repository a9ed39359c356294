/*
 * Runs the report window without a user against a host database and turns its result into an exit
 * status, a one-line message and the list of files written. HostSession sets up shared state in a
 * fixed order: the locale, an optional scripted dialog service, the statements, the open hook, the
 * connection, the application, and the data module published through the DataModule_Library
 * global. Its destructor takes this state down in reverse. WindowSession builds a HostSession
 * first and then creates the report window on it. run() checks the output paths before opening any
 * database, then drives one WindowSession through choose(), the window's file export and an
 * optional page-records file.
 */
#include "render.h"

#include "TDataModule_Library.h"
#include "TF_RSaldoDisponivelVencimento.h"
#include "Application.h"
#include "DialogService.h"
#include "DocumentFile.h"
#include "Report.h"
#include "hostsupport.h"
#include "statements.h"
#include "zdb.h"
#include "Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cstdio>

namespace render {
namespace {

const QString kOverwriteQuestion = QStringLiteral("O Arquivo informado já existe.");

// Replaces files only when asked to and never opens the spreadsheet afterwards.
class AnsweringDialogs : public zui::ScriptedDialogs {
public:
    // Passes the call to the base class first and then answers it. The overwrite question,
    // recognised by its opening text, gets Yes. Any other dialog gets No if it offers No, and Ok
    // if it does not.
    zui::Button message(QWidget* parent, const QString& text, zui::Icon icon, zui::Buttons buttons,
                        const QString& caption) override
    {
        zui::ScriptedDialogs::message(parent, text, icon, buttons, caption);
        if (text.startsWith(kOverwriteQuestion))
            return zui::Button::Yes;
        // buttons is a flag set, so testing the No bit picks No for any question that offers it,
        // whatever other buttons come with it.
        return buttons & int(zui::Button::No) ? zui::Button::No : zui::Button::Ok;
    }
};

// CRLF pairs become a space first, then simplified() turns every remaining run of whitespace, lone
// newlines included, into one space and trims the ends. For example, "a\r\nb\n c" becomes "a b\n
// c" and then "a b c".
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text.simplified();
}

}  // namespace

struct HostSession::Private {
    // Non-owning: after install() the dialog service holds the object. This stays null when the
    // session is not scripted, which the destructor and dialogs() both test. The other three
    // members own the connection, the application and the data module.
    AnsweringDialogs* dialogs = nullptr;
    std::unique_ptr<zdb::Database> host;
    std::unique_ptr<zapp::Application> application;
    std::unique_ptr<TDataModule_Library> dataModule;
};

HostSession::HostSession(const QString& url, double company, int language, bool scripted)
    : d(std::make_unique<Private>())
{
    // Each step before the connection depends on the previous one. The statements and the open
    // hook are in place before the database object exists, and the host session is started on the
    // connection before the data module attaches to its handle.
    hostdb::useWorkstationLocale();
    if (scripted) {
        auto dialogs = std::make_unique<AnsweringDialogs>();
        d->dialogs = dialogs.get();
        zui::DialogService::install(std::move(dialogs));
    }

    reports::loadStatements();
    TDataModule_Library::loadStatements();
    hostdb::installOpenHook();
    d->host = std::make_unique<zdb::Database>(QStringLiteral("Host"));
    d->host->setDriverName(url);
    QSqlDatabase connection = d->host->connection();
    // A company of zero or less starts the session with 0, and positive values are truncated, so
    // 0.5 gives 0 and 12.9 gives 12.
    hostdb::startHostSession(connection, company > 0 ? int(company) : 0);

    d->application = std::make_unique<zapp::Application>();
    d->dataModule = std::make_unique<TDataModule_Library>(d->application.get());
    // The global points into d->dataModule, so the destructor clears it before the module is
    // deleted.
    DataModule_Library = d->dataModule.get();
    d->dataModule->Database1.attach(d->host->handle());
    d->dataModule->siLangDispatcher_Main.setActiveLanguage(language);
}

HostSession::~HostSession()
{
    // Detaches the data module from the connection handle and clears the global before the module,
    // application and database are destroyed in that order. The dialog service is emptied only if
    // this session filled it.
    if (d->dataModule)
        d->dataModule->Database1.attach(nullptr);
    DataModule_Library = nullptr;
    d->dataModule.reset();
    d->application.reset();
    d->host.reset();
    if (d->dialogs)
        zui::DialogService::install(nullptr);
}

zui::ScriptedDialogs& HostSession::dialogs()
{
    // Valid only for a scripted session; otherwise d->dialogs is null.
    Q_ASSERT(d->dialogs);
    return *d->dialogs;
}

struct WindowSession::Private {
    Private(const QString& url, double company, int language)
        : session(url, company, language)
    {}
    // Declared before window, so the host session is fully built before the window is made in
    // WindowSession's constructor.
    HostSession session;
    std::unique_ptr<TF_RSaldoDisponivelVencimento> window;
};

WindowSession::WindowSession(const QString& url, double company, int language)
    : d(std::make_unique<Private>(url, company, language))
{
    // runFormCreate and then FormShow are called on the new window, so choose() and run() find it
    // set up once the constructor returns.
    d->window = std::make_unique<TF_RSaldoDisponivelVencimento>();
    d->window->runFormCreate();
    d->window->FormShow(d->window.get());
}

WindowSession::~WindowSession()
{
    // The window goes before the session it reads from.
    d->window.reset();
}

TF_RSaldoDisponivelVencimento& WindowSession::window()
{
    return *d->window;
}

zui::ScriptedDialogs& WindowSession::dialogs()
{
    return d->session.dialogs();
}

QString WindowSession::choose(const Job& job)
{
    using W = TF_RSaldoDisponivelVencimento;
    // Hands over company, period and the variant taken from the sintetico flag. Only
    // UnknownCompany becomes a refusal here; every other outcome, an inverted period included,
    // surfaces later from the window's run().
    const W::Result chosen =
        window().choose({job.company, job.from, job.to, job.sintetico ? W::Variant::Sintetico : W::Variant::Analitico});
    if (chosen.outcome == W::Outcome::UnknownCompany)
        return QStringLiteral("company %1 is not in the list of companies of this user").arg(job.company);
    return {};
}

namespace {

// One file on disk, whichever way the two paths name it.
bool sameFile(const QString& a, const QString& b)
{
    // When both paths exist, canonical paths resolve links and relative parts, so a link and its
    // target count as one file. Otherwise cleaned absolute paths are compared, so "out/../a.pdf"
    // and "a.pdf" are the same.
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

}  // namespace

Outcome run(const Job& job)
{
    // All path checks happen before any connection is opened, and each refusal gives exit code 2.
    if (!job.pdf.isEmpty() && !job.xlsx.isEmpty() && sameFile(job.pdf, job.xlsx))
        return {2, QStringLiteral("%1: the PDF and the spreadsheet cannot share one file").arg(job.pdf), {}};
    // A link, even one to nothing, is an existing name: only --force replaces it.
    auto taken = [](const QString& path) {
        const QFileInfo f(path);
        return f.exists() || f.isSymLink();
    };
    const auto sharedWithPages = [&](const QString& other) {
        return !job.pages.isEmpty() && !other.isEmpty() && sameFile(job.pages, other);
    };
    if (sharedWithPages(job.pdf) || sharedWithPages(job.xlsx))
        return {2, QStringLiteral("%1: the page records need a file of their own").arg(job.pages), {}};
    for (const QString& path : {job.pdf, job.xlsx, job.pages})
        if (!path.isEmpty() && taken(path) && !job.force)
            return {2, QStringLiteral("%1 already exists; --force replaces it").arg(path), {}};
    try {
        // The session lives only inside the try, so stack unwinding has already destroyed the
        // window and connection when a catch block builds its answer.
        WindowSession session(job.url, job.company, job.language);
        if (const QString refused = session.choose(job); !refused.isEmpty())
            return {2, refused, {}};
        using W = TF_RSaldoDisponivelVencimento;
        // The report object follows the variant chosen above, and both the progress hook and the
        // page records below use it.
        zrep::Report& report = job.sintetico ? *session.window().Relatorio : *session.window().RelatorioAnalitico;
        if (job.progress)
            report.onPage = [](int done) {
                // Unbuffered and one write a line, so a reader sees each page as it is done.
                std::fprintf(stderr, "progress %d\n", done);
                std::fflush(stderr);
                return true;
            };
        // Any dialog the window raises while exporting is answered by the scripted service the
        // session installed.
        const W::Result result = session.window().run(W::Output::Files, job.pdf, job.xlsx);
        switch (result.outcome) {
        case W::Outcome::Done: break;
        // No data gives 3, choices the window refuses give 2, a failed export gives 1, and Done
        // goes on to the page records.
        case W::Outcome::NoData: return {3, oneLine(result.message), {}};
        case W::Outcome::UnknownCompany:
        case W::Outcome::InvertedPeriod: return {2, oneLine(result.message), {}};
        // The window's own message, then the cause it keeps.
        case W::Outcome::ExportFailed:
            return {1, oneLine(result.message + QStringLiteral(" (") + result.cause + u')'), {}};
        }
        if (!job.pages.isEmpty()) {
            // The PDF export paginated already; without it the same report paginates here.
            if (job.pdf.isEmpty())
                report.generate();
            // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
            // failed open, write or commit never leaves partial page records under that name.
            QSaveFile file(job.pages);
            if (!file.open(QIODevice::WriteOnly))
                return {1, QStringLiteral("%1: %2").arg(job.pages, file.errorString()), {}};
            zrep::writeDocument(file, report.document());
            if (!file.commit())
                return {1, QStringLiteral("%1: %2").arg(job.pages, file.errorString()), {}};
        }
        QStringList written;
        // Absolute paths of every requested file, in PDF, spreadsheet, page-records order.
        for (const QString& path : {job.pdf, job.xlsx, job.pages})
            if (!path.isEmpty())
                written << QFileInfo(path).absoluteFilePath();
        return {0, {}, written};
    } catch (const zcore::Error& error) {
        // Whatever its kind (database, I/O, layout, limit), an engine failure is a failed run.
        return {1, oneLine(error.message()), {}};
    } catch (const std::exception& error) {
        // Any other standard exception is also exit 1, with its UTF-8 text put on one line.
        return {1, oneLine(QString::fromUtf8(error.what())), {}};
    }
}

}  // namespace render
