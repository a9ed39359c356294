// A minimal host of libzid050: opens its database from a connection string,
// loads the module, hands the database over (DBSync), opens the report modally,
// releases the module (LibExit) and unloads it.
//
//   zid050_example_host URL [COMPANY]
//
// Without a display the module answers its dialogs from a script and takes the
// report's choices from the ini file named by ZID050_REPORT_SCRIPT:
//   [Report]
//   Company=1
//   From=01/11/2026
//   To=30/11/2026
//   Variant=sintetico        (or analitico)
//   Pdf=/tmp/zid050.pdf
// Failures inside the module are shown by the module (or recorded, when
// scripted); the entry points always return.

#include <zid050.h>
#include <zid050_db.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#ifndef ZID050_MODULE
#define ZID050_MODULE "libzid050.so.1"
#endif

namespace {

bool haveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

template <class F>
F entry(void* module, const char* name)
{
    if (void* f = dlsym(module, name))
        return reinterpret_cast<F>(f);
    throw std::runtime_error(std::string("missing entry point ") + name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s URL [COMPANY]\n", argv[0]);
        return 2;
    }
    const std::string url = argv[1];
    const std::string company = argc > 2 ? argv[2] : "1";

    // The module reads these when it loads.
    if (!haveDisplay()) {
        if (!std::getenv("ZID050_REPORT_SCRIPT")) {
            std::fprintf(stderr, "without a display, name the report's choices in ZID050_REPORT_SCRIPT\n");
            return 2;
        }
        setenv("ZID050_DIALOGS", "scripted", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }

    void* module = dlopen(ZID050_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    int status = 0;
    try {
        auto dbSync = entry<ZidDBSync>(module, "DBSync");
        auto report = entry<ZidReport>(module, "Ex_F_RSaldoDisponivelVencimento");
        auto libExit = entry<ZidLibExit>(module, "LibExit");
        std::unique_ptr<zid050::HostDatabase> database;
        try {
            // After loading: the module provides the application object Qt's database drivers need.
            database = std::make_unique<zid050::HostDatabase>(url);
            database->startSession(std::stoi(company));
            // Parameters for the module; the password never travels in them.
            database->writeSessionRows(
                {{"SERVER NAME", database->displayUrl()}, {"LANGUAGE", "1"}, {"DEFAULT COMPANY", company}});
            dbSync(0, database->handle(), 0);
            report(0, 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        libExit();
        database.reset();  // the module has let go of the connection
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    dlclose(module);
    return status;
}
