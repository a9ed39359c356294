// zid050 error: what the module's error dialog makes of one error message on a
// host database, without a display: the text the user would read (the host's
// wording), or for an online-accounting refusal the inconsistencies the
// viewer would list; with --copy also the technical text of the clipboard.

#include "TF_Erro.h"
#include "cli.h"
#include "commands.h"
#include "DialogService.h"
#include "render.h"
#include "zdb.h"

#include <limits>

int cmdError(const QStringList& args)
{
    cli::CommandLine cl(QStringLiteral("error"),
                        QStringLiteral("Shows what the error dialog makes of one error message."));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption message(QStringLiteral("message"), QStringLiteral("The raw error message."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption company(QStringLiteral("company"),
                                     QStringLiteral("The session's current company (default 1)."), QStringLiteral("N"),
                                     QStringLiteral("1"));
    const QCommandLineOption copy(QStringLiteral("copy"),
                                  QStringLiteral("Also print the technical text that "
                                                 "\"Copiar informações técnicas\" copies."));
    cl.parser().addOptions({db, message, company, copy});
    if (const auto stop = cl.parse(args, {db, message}))
        return *stop;
    const QCommandLineParser& p = cl.parser();
    // A company the session can be set to: without one the viewer would list
    // every company's inconsistencies.
    bool ok = false;
    const qlonglong code = p.value(company).toLongLong(&ok);
    if (!ok || code < 1 || code > std::numeric_limits<int>::max())
        return cl.usageError(QStringLiteral("invalid company code: %1 (a whole number from 1 to %2)")
                                 .arg(zdb::elided(p.value(company)))
                                 .arg(std::numeric_limits<int>::max()));

    QString shown, technical;
    try {
        render::WindowSession session(p.value(db), double(code), 1);
        TF_Erro dialog;
        // An exception here is what the platform's default display would show.
        dialog.Translate(nullptr, zdb::DbError(p.value(message)));
        for (const zui::MessageRecord& m : session.dialogs().messages)
            shown += m.text + u'\n';
        if (!dialog.sMensagemTecnica.isEmpty())
            technical = dialog.technicalText();
    } catch (const std::exception& e) {
        cli::reportError(cl.command(), QString::fromUtf8(e.what()));
        return cli::kFailure;
    }
    cli::Output out;
    out.stream() << shown;
    if (p.isSet(copy) && !technical.isEmpty())
        out.stream() << technical;
    if (!out.finish(cl.command()))
        return cli::kFailure;
    return shown.isEmpty() ? cli::kNoData : cli::kOk;
}
