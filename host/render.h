#pragma once
// Report ZID050 without a user: the report window is created on the host
// database, the choices go through the window's run interface, and every
// dialog is answered from a script. run() maps the window's typed outcome to
// an exit status; WindowSession serves the screenshots and the benchmarks.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TF_RSaldoDisponivelVencimento;
namespace zui {
class ScriptedDialogs;
}

namespace render {

struct Job {
    QString url;  // host database
    double company = 1;
    QDate from, to;
    bool sintetico = false;  // else the analytic variant
    QString pdf, xlsx;  // empty: not written
    int language = 1;
    bool force = false;  // replace existing files
    std::function<void(int pagesDone)> progress;  // after each page made, when set
};

struct Outcome {
    int exitCode = 0;  // 0 written, 1 database/engine/I-O error, 2 bad choice, 3 no data
    QString message;  // one line for the user when exitCode != 0
    QStringList written;  // paths of the files written
};

Outcome run(const Job& job);

// The host's session on the database with the module's data module attached
// to it, as the suite's application sets it up. Scripted, every dialog is
// answered from a script (files replaced, the spreadsheet never opened);
// otherwise the user answers them. Throws what the database throws.
class HostSession {
public:
    HostSession(const QString& url, double company, int language, bool scripted = true);
    ~HostSession();
    // Only when scripted.
    zui::ScriptedDialogs& dialogs();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A scripted host session and the report window (not shown) with the job's
// choices. choose() returns why the choices cannot be set, if they cannot.
class WindowSession {
public:
    WindowSession(const QString& url, double company, int language);
    ~WindowSession();
    TF_RSaldoDisponivelVencimento& window();
    zui::ScriptedDialogs& dialogs();
    QString choose(const Job& job);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace render
