// Times the module's boundary as a host meets it: from loading the library to
// the end of DBSync (four session rows handed over), and LibExit plus
// unloading. Without --db it creates a SQLite host database in a temporary
// folder. A host application has its own window up before it loads the
// module, so Qt's style and font database are ready by then; the benchmark
// shows such a window first, unless --bare asks for a process with no
// window at all.
#include "hostdb.h"
#include "zdb.h"
#include "zid050_host.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Creates one empty file per schema name in dir; opening for writing creates it and the temporary
// QFile closes it. It then builds the schema through a connection named bench_setup. It returns a
// URL such as "sqlite:/tmp/abc" for /tmp/abc, so dir must outlive every use of that URL.
QString createSqliteHost(const QTemporaryDir& dir)
{
    for (const QString& schema : hostdb::schemaNames())
        QFile(dir.filePath(schema + QStringLiteral(".db"))).open(QIODevice::WriteOnly);
    const QString url = QStringLiteral("sqlite:") + dir.path();
    {
        QSqlDatabase db = zdb::openConnection(url, QStringLiteral("bench_setup"));
        hostdb::createSchema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_setup"));
    return url;
}

// Resident memory of this process in KiB.
long residentKiB()
{
    // Reads the process status file; when it cannot be opened, 0 is returned.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line "VmRSS:    52340 kB" loses its six-character prefix and the spaces around the rest,
    // and the first word, 52340, is returned. If no such line exists, the result is 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// first holds the first run alone, while min, median and max describe the other runs.
struct Stats {
    double first = 0, min = 0, median = 0, max = 0;
};

// Reports the first run apart and takes min, median and max over the rest. With a single value,
// rest keeps that value. ms must not be empty. With 50 runs, rest holds 49 sorted values and the
// median is rest[24].
Stats summarise(std::vector<double> ms)
{
    Stats s;
    s.first = ms.front();
    std::vector<double> rest(ms.begin() + (ms.size() > 1 ? 1 : 0), ms.end());
    std::sort(rest.begin(), rest.end());
    s.min = rest.front();
    s.median = rest[rest.size() / 2];
    s.max = rest.back();
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication exists, so a run with no platform chosen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString url;
    int runs = 50;
    bool bare = false;
    const QStringList args = app.arguments();
    // Fewer than two runs, or a non-number (toInt gives 0), becomes 2, so summarise always has
    // values beyond the first. A --db or --runs with nothing after it is ignored.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--bare"))
            bare = true;
        else if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            url = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(2, args[++i].toInt());
    }
    // The host's main window: menus, a tool bar with icons, a grid, a status line.
    QMainWindow hostWindow;
    // Without --bare, the window is built, shown and given a round of events before any timing
    // starts.
    if (!bare) {
        hostWindow.menuBar()->addMenu(QStringLiteral("&Arquivo"))->addAction(QStringLiteral("&Sair"));
        hostWindow.addToolBar(QStringLiteral("Ferramentas"))
            ->addAction(app.style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Abrir"));
        auto* grid = new QTableWidget(20, 5, &hostWindow);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Empresa")));
        hostWindow.setCentralWidget(grid);
        hostWindow.statusBar()->addWidget(new QLabel(QStringLiteral("Pronto")));
        hostWindow.resize(800, 600);
        hostWindow.show();
        app.processEvents();
    }
    try {
        hostdb::installOpenHook();
        // Created even when --db is given but used only for the SQLite host. Its folder is removed
        // when it goes out of scope at the end of the try block.
        QTemporaryDir dir;
        if (url.isEmpty())
            url = createSqliteHost(dir);
        zdb::Database host(QStringLiteral("Host"));
        host.setDriverName(url);
        // The handle and connection are taken once and shared by every run.
        const zdb::Handle* handle = host.handle();
        QSqlDatabase connection = host.connection();

        std::vector<double> load, loadSync, exitUnload;
        long residentBefore = 0, residentLoaded = 0;
        for (int run = 0; run < runs; ++run) {
            // Written before each load so every DBSync finds the same four session rows.
            zidhost::writeSessionRows(connection,
                                      {{QStringLiteral("SERVER NAME"), QStringLiteral("bench")},
                                       {QStringLiteral("USER NAME"), QStringLiteral("VARKO")},
                                       {QStringLiteral("LANGUAGE"), QStringLiteral("2")},
                                       {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
            if (run == 0)
                residentBefore = residentKiB();
            QElapsedTimer timer;
            timer.start();
            // Constructing the Library object is all that the "load alone" figure covers.
            zidhost::Library module(QStringLiteral(ZID050_LIBRARY));
            load.push_back(timer.nsecsElapsed() / 1e6);
            if (run == 0)
                residentLoaded = residentKiB();
            module.dbSync(0, handle, 0);
            // The timer is not restarted, so this figure includes the load.
            loadSync.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            // LibExit runs before unload. The restart above keeps DBSync out of this figure.
            module.libExit();
            module.unload();
            exitUnload.push_back(timer.nsecsElapsed() / 1e6);
        }
        QTextStream out(stdout);
        // The text before the first colon is the scheme, e.g. "sqlite" from "sqlite:/tmp/abc".
        out << "backend " << url.section(QLatin1Char(':'), 0, 0) << ", " << runs << " runs (ms), "
            << (bare ? "no host window" : "host window shown") << "\n";
        for (const auto& [name, values] :
             {std::pair{"load alone", load}, {"load + DBSync", loadSync}, {"LibExit + unload", exitUnload}}) {
            const Stats s = summarise(values);
            // Width -18 pads the name on the right so the numeric columns line up.
            out << QStringLiteral("%1  first %2  min %3  median %4  max %5\n")
                       .arg(QLatin1String(name), -18)
                       .arg(s.first, 7, 'f', 2)
                       .arg(s.min, 7, 'f', 2)
                       .arg(s.median, 7, 'f', 2)
                       .arg(s.max, 7, 'f', 2);
        }
        // Both readings come from run 0 only: just before and just after the first load.
        out << QStringLiteral("resident memory added by the first load: %1 KiB (%2 -> %3)\n")
                   .arg(residentLoaded - residentBefore)
                   .arg(residentBefore)
                   .arg(residentLoaded);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_module: %s\n", e.what());
        return 1;
    }
    return 0;
}
