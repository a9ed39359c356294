#include "render.h"

#include "SessionQueries.h"
#include "TDataModule_Library.h"
#include "TF_RSaldoDisponivelVencimento.h"
#include "application.h"
#include "dialogs.h"
#include "hostsupport.h"
#include "statements.h"
#include "zdb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QRadioButton>
#include <QScopeGuard>

namespace render {
namespace {

const QString kOverwriteQuestion = QStringLiteral("O Arquivo informado já existe.");

// Replaces files only when asked to and never opens the spreadsheet afterwards.
class AnsweringDialogs : public zui::ScriptedDialogs {
public:
    zui::Button message(QWidget* parent, const QString& text, zui::Icon icon, zui::Buttons buttons,
                        const QString& caption) override
    {
        zui::ScriptedDialogs::message(parent, text, icon, buttons, caption);
        if (text.startsWith(kOverwriteQuestion))
            return zui::Button::Yes;
        return buttons & int(zui::Button::No) ? zui::Button::No : zui::Button::Ok;
    }
};

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text.simplified();
}

} // namespace

Outcome run(const Job& job)
{
    for (const QString& path : {job.pdf, job.xlsx})
        if (!path.isEmpty() && QFileInfo::exists(path) && !job.force)
            return {2, QStringLiteral("%1 already exists; --force replaces it").arg(path), {}};

    // The reference host stands for a Brazilian workstation: its regional
    // settings give the report's separators.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto owned = std::make_unique<AnsweringDialogs>();
    AnsweringDialogs* dialogs = owned.get();
    zui::DialogService::install(std::move(owned));
    const auto restoreDialogs = qScopeGuard([] { zui::DialogService::install(nullptr); });

    try {
        reports::loadStatements();
        TDataModule_Library::loadStatements();
        hostdb::installOpenHook();
        zdb::Database host(QStringLiteral("Host"));
        host.setDriverName(job.url);
        QSqlDatabase connection = host.connection();
        hostdb::startHostSession(connection, job.company > 0 ? int(job.company) : 0);

        zapp::Application application;
        TDataModule_Library dataModule(&application);
        DataModule_Library = &dataModule;
        const auto forget = qScopeGuard([] { DataModule_Library = nullptr; });
        dataModule.Database1.attach(host.handle());
        dataModule.siLangDispatcher_Main.setActiveLanguage(job.language);

        TF_RSaldoDisponivelVencimento window;
        window.runFormCreate();
        window.FormShow(&window);
        window.setCompanyKey(job.company);
        if (!window.companyKey().isValid())
            return {2, QStringLiteral("company %1 is not in the list of companies of this user").arg(job.company), {}};
        window.DateEditInicial->setDate(job.from);
        window.DateEditFinal->setDate(job.to);
        (job.sintetico ? window.rbSintetico : window.rbAnalitico)->setChecked(true);

        try {
            window.exportChosen(job.pdf, job.xlsx);
        } catch (const zapp::SilentAbort&) {
            const QString said = dialogs->messages.isEmpty() ? QString() : dialogs->messages.constLast().text;
            const bool noData = said.startsWith(QStringLiteral("Não há dados"));
            return {noData ? 3 : 2, oneLine(said), {}};
        }
        if (!window.lastExportError.isEmpty())
            return {1, oneLine(window.lastExportError), {}};
        QStringList written;
        for (const QString& path : {job.pdf, job.xlsx})
            if (!path.isEmpty())
                written << QFileInfo(path).absoluteFilePath();
        dataModule.Database1.attach(nullptr);
        return {0, {}, written};
    } catch (const zdb::DbError& error) {
        return {1, oneLine(error.message()), {}};
    } catch (const std::exception& error) {
        return {1, oneLine(QString::fromUtf8(error.what())), {}};
    }
}

} // namespace render
