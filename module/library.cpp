// The library's entry points and lifecycle: what runs when the host loads it,
// the three exports, and what is freed before it is unloaded.

#include "zid050.h"

#include "TDataModule_Library.h"
#include "TDeDadosParaJSON.h"
#include "IntegrationQueries.h"
#include "TF_Erro.h"
#include "DateEdit.h"
#include "TF_RSaldoDisponivelVencimento.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "SessionQueries.h"
#include "Application.h"
#include "bindings.h"
#include "DialogService.h"
#include "hostsupport.h"
#include "SpeedButton.h"
#include "session_handoff.h"
#include "statements.h"
#include "zdb.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>

#include <cstdio>

#include <functional>
#include <stdexcept>
#include <vector>

#define ZID050_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QPointer<zapp::Application> g_application;
// Why the load failed, if it did: the first entry point reports it.
QString g_loadError;

// The module-wide objects, each freed by LibExit in the order of creation,
// its global reference cleared first.
std::vector<std::function<void()>> g_releases;

template <class T>
void createGlobal(T*& reference, T* object)
{
    reference = object;
    g_releases.push_back([&reference] {
        T* object = reference;
        reference = nullptr;
        delete object;
    });
}

zapp::Application& application()
{
    if (!g_loadError.isEmpty())
        throw std::runtime_error(g_loadError.toStdString());
    if (!g_application)
        throw std::logic_error("The ZID050 module has been released");
    return *g_application;
}

// SOAP type and interface registrations (they precede the main block), then
// the lookup dialogs F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5
// and the error dialog F_Erro, each created with createGlobal() and owned by
// the application, in that order.
void registerServicesAndCreateDialogs(zapp::Application& app)
{
    registerAllBindings();
    createGlobal(F_PesquisaGlobal, app.createForm<TF_PesquisaGlobal>());
    createGlobal(F_PesquisaGlobal2, app.createForm<TF_PesquisaGlobal2>());
    createGlobal(F_PesquisaGlobal5, app.createForm<TF_PesquisaGlobal5>());
    createGlobal(F_Erro, app.createForm<TF_Erro>());
    buildCamposBoleto();
}

// The exception event that DBSync binds: the error dialog's Translate once it
// exists, the default display until then.
zapp::Application::ExceptionEvent errorDialogTranslate()
{
    return [](QObject* sender, const std::exception& error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            zapp::Application::showException(error);
    };
}

void loadModule()
{
    // Tests answer the module's dialogs from a script, so nothing blocks.
    if (qEnvironmentVariable("ZID050_DIALOGS") == QLatin1String("scripted"))
        zui::DialogService::install(std::make_unique<zui::ScriptedDialogs>());
    // Connecting by itself to a SQLite host database needs the host's functions.
    hostdb::installOpenHook();
    reports::loadStatements();
    loadIntegrationQueries();

    g_application = new zapp::Application;
    zapp::Application& app = *g_application;
    registerServicesAndCreateDialogs(app);
    auto* dataModule = new TDataModule_Library(&app);
    createGlobal(DataModule_Library, dataModule);
    zapp::handle(dataModule, [dataModule] { dataModule->DataModuleCreate(dataModule); });
    zapp::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void unloadModule()
{
    // Windows shown non-modally and anything LibExit did not free go with the
    // application object, while the library's code is still there. Cached
    // icons go before it, as it may take Qt down with it.
    releaseGlyphs();
    delete g_application.data();
    g_releases.clear();
    releaseCamposBoleto();
    zdb::setOpenHook({});
    zui::DialogService::install(nullptr);
}

// A failure inside an entry point is shown as a window's would be (the error
// dialog once DBSync has bound it) and the call returns: a C caller has no
// way to take a C++ exception.
void reportFailure(const std::exception& error) noexcept
{
    try {
        if (g_application)
            g_application->handleException(nullptr, error);
        else
            zapp::showDefaultException(error);
    } catch (...) {
        std::fprintf(stderr, "ZID050: %s\n", error.what());
    }
}

template <class F>
void entryPoint(F&& body) noexcept
{
    try {
        body();
    } catch (const zapp::SilentAbort&) {
    } catch (const std::exception& error) {
        reportFailure(error);
    } catch (...) {
        reportFailure(std::runtime_error("Unknown exception"));
    }
}

// With scripted dialogs nobody picks the choices or closes a modal window. A
// host that runs without a user names them in the ini file given by
// ZID050_REPORT_SCRIPT, group [Report]: Company, From and To (dd/mm/yyyy),
// Variant (sintetico or analitico), Pdf and Xlsx (files to write). The window
// takes them and exports through the print base instead of showing.
QString reportScript()
{
    const bool scripted = dynamic_cast<zui::ScriptedDialogs*>(&zui::DialogService::instance());
    return scripted ? qEnvironmentVariable("ZID050_REPORT_SCRIPT") : QString();
}

void runReportScript(TF_RSaldoDisponivelVencimento& window, const QString& path)
{
    QSettings script(path, QSettings::IniFormat);
    if (script.status() != QSettings::NoError || !QFileInfo(path).isReadable())
        throw std::runtime_error(("Cannot read the report script " + path).toStdString());
    script.beginGroup(QStringLiteral("Report"));
    // What showing the window does: the server's date and the company list.
    window.FormShow(&window);
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QDate from = QDate::fromString(script.value(QStringLiteral("From")).toString(), format);
    const QDate to = QDate::fromString(script.value(QStringLiteral("To")).toString(), format);
    const QString variant = script.value(QStringLiteral("Variant")).toString();
    if (!from.isValid() || !to.isValid() ||
        (variant != QLatin1String("sintetico") && variant != QLatin1String("analitico")))
        throw std::runtime_error(
            ("The report script " + path + " needs From and To as dd/mm/yyyy and Variant sintetico or analitico")
                .toStdString());
    using W = TF_RSaldoDisponivelVencimento;
    W::Choices choices = window.choices();
    choices.from = from;
    choices.to = to;
    choices.variant = variant == QLatin1String("sintetico") ? W::Variant::Sintetico : W::Variant::Analitico;
    if (script.contains(QStringLiteral("Company")))
        choices.company = script.value(QStringLiteral("Company")).toDouble();
    if (window.choose(choices).outcome == W::Outcome::UnknownCompany)
        throw std::runtime_error(("Company " + script.value(QStringLiteral("Company")).toString() +
                                  " is not in the list of companies of this user")
                                     .toStdString());
    const W::Result result = window.run(W::Output::Files, script.value(QStringLiteral("Pdf")).toString(),
                                        script.value(QStringLiteral("Xlsx")).toString());
    switch (result.outcome) {
    case W::Outcome::Done: break;
    // The user was told why.
    case W::Outcome::UnknownCompany:
    case W::Outcome::InvertedPeriod:
    case W::Outcome::NoData: throw zapp::SilentAbort();
    case W::Outcome::ExportFailed: throw std::runtime_error(result.cause.toStdString());
    }
}

__attribute__((constructor)) void onLoad()
{
    // Nothing may escape into the host's loader.
    try {
        loadModule();
    } catch (const std::exception& error) {
        g_loadError = QStringLiteral("The ZID050 module could not be loaded: ") + QString::fromUtf8(error.what());
    }
}

__attribute__((destructor)) void onUnload()
{
    unloadModule();
}

}  // namespace

ZID050_EXPORT void ZID050_CALL DBSync(std::uint32_t, const zdb::Handle* handle, std::uint32_t)
{
    entryPoint([handle] {
        zapp::Application& app = application();
        if (!DataModule_Library)
            throw std::logic_error("The ZID050 module has been released");
        if (!handle)
            throw zdb::DbError(QStringLiteral("Invalid database handle"));
        zdb::Database& database = DataModule_Library->Database1;

        app.applicationWindow();
        app.setOnException(errorDialogTranslate());
        // Queries keep their rows, so closing the database closes what is open on it.
        database.close();
        database.attach(handle);
        const QString params = readHostSessionParams();
        database.attach(nullptr);
        database.setParamsText(params);
        database.attach(handle);
        bool ok = false;
        int language = database.param(QStringLiteral("LANGUAGE")).toInt(&ok);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(ok ? language : 1);
    });
}

ZID050_EXPORT void ZID050_CALL Ex_F_RSaldoDisponivelVencimento(std::uint32_t, std::uint32_t modal)
{
    entryPoint([modal] {
        zapp::Application& app = application();
        F_RSaldoDisponivelVencimento = app.createForm<TF_RSaldoDisponivelVencimento>();
        QPointer<TF_RSaldoDisponivelVencimento> window = F_RSaldoDisponivelVencimento;
        // Freed on every way out, unless shown non-modally.
        auto release = qScopeGuard([&window] { delete window.data(); });
        // The creation handler handles waiting events: it runs before the window
        // shows, never from inside its first showing.
        window->runFormCreate();
        const QDateTime server = DataHoraServidor();
        const QDateTime local = QDateTime::currentDateTime();
        const QString script = reportScript();
        if ((modal & 0xFF) == 0 && script.isEmpty()) {
            // Freed when closed; the reference clears itself.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            release.dismiss();
            return;
        }
        if ((modal & 0xFF) != 0 && zapp::clocksDisagree(server, local))
            zui::DialogService::instance().message(
                nullptr, QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                zui::Icon::Warning, int(zui::Button::Ok));
        else if (!script.isEmpty())
            runReportScript(*window, script);
        else
            zapp::Application::showModal(window);
    });
}

ZID050_EXPORT void ZID050_CALL LibExit()
{
    entryPoint([] {
        // A stray late exception must not reach the freed error dialog.
        if (g_application)
            g_application->setOnException({});
        for (const auto& release : g_releases)
            release();
        g_releases.clear();
    });
}
