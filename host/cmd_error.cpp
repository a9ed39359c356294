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

#include <QCommandLineParser>
#include <QTextStream>

#include <cmath>

namespace {

int fail(int code, const QString& message)
{
    QTextStream(stderr) << "zid050 error: " << message << "\n";
    return code;
}

} // namespace

int cmdError(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows what the error dialog makes of one error message."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption message(QStringLiteral("message"), QStringLiteral("The raw error message."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("The session's current company."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption copy(QStringLiteral("copy"), QStringLiteral("Also print the technical text that "
                                                                         "\"Copiar informações técnicas\" copies."));
    parser.addOptions({db, message, company, copy});
    if (!parser.parse(QStringList{QStringLiteral("zid050 error")} + args))
        return fail(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        return cli::print(QStringLiteral("error"), parser.helpText()) ? 0 : 1;
    if (!parser.positionalArguments().isEmpty())
        return fail(2, QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst().left(80)));
    for (const QCommandLineOption* required : {&db, &message})
        if (!parser.isSet(*required))
            return fail(2, QStringLiteral("--%1 is required").arg(required->names().constFirst()));
    bool ok = false;
    const double code = parser.value(company).toDouble(&ok);
    if (!ok || !std::isfinite(code))
        return fail(2, QStringLiteral("invalid company code: %1").arg(parser.value(company).left(80)));

    QString shown, technical;
    try {
        render::WindowSession session(parser.value(db), code, 1);
        TF_Erro dialog;
        // An exception here is what the platform's default display would show.
        dialog.Translate(nullptr, zdb::DbError(parser.value(message)));
        for (const zui::MessageRecord& m : session.dialogs().messages)
            shown += m.text + u'\n';
        if (!dialog.sMensagemTecnica.isEmpty())
            technical = dialog.technicalText();
    } catch (const std::exception& e) {
        return fail(1, QString::fromUtf8(e.what()));
    }
    QTextStream out(stdout);
    out << shown;
    if (parser.isSet(copy) && !technical.isEmpty())
        out << technical;
    out.flush();
    if (out.status() != QTextStream::Ok)
        return fail(1, QStringLiteral("cannot write to standard output"));
    return shown.isEmpty() ? 3 : 0;
}
