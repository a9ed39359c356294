// Times the module's boundary as a host meets it: from loading the library to
// the end of DBSync (four session rows handed over), and LibExit plus
// unloading. Without --db it creates a SQLite host database in a temporary
// folder.
#include "hostdb.h"
#include "zdb.h"
#include "zid050_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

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

struct Stats {
    double first = 0, min = 0, median = 0, max = 0;
};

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString url;
    int runs = 50;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            url = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(2, args[i + 1].toInt());
    }
    try {
        hostdb::installOpenHook();
        QTemporaryDir dir;
        if (url.isEmpty())
            url = createSqliteHost(dir);
        zdb::Database host(QStringLiteral("Host"));
        host.setDriverName(url);
        const zdb::Handle* handle = host.handle();
        QSqlDatabase connection = host.connection();

        std::vector<double> load, loadSync, exitUnload;
        for (int run = 0; run < runs; ++run) {
            zidhost::writeSessionRows(connection, {{QStringLiteral("SERVER NAME"), QStringLiteral("bench")},
                                                   {QStringLiteral("USER NAME"), QStringLiteral("VARKO")},
                                                   {QStringLiteral("LANGUAGE"), QStringLiteral("2")},
                                                   {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
            QElapsedTimer timer;
            timer.start();
            zidhost::Library module(QStringLiteral(ZID050_LIBRARY));
            load.push_back(timer.nsecsElapsed() / 1e6);
            module.dbSync(0, handle, 0);
            loadSync.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            module.libExit();
            module.unload();
            exitUnload.push_back(timer.nsecsElapsed() / 1e6);
        }
        QTextStream out(stdout);
        out << "backend " << url.section(QLatin1Char(':'), 0, 0) << ", " << runs << " runs (ms)\n";
        for (const auto& [name, values] : {std::pair{"load alone", load}, {"load + DBSync", loadSync},
                                   {"LibExit + unload", exitUnload}}) {
            const Stats s = summarise(values);
            out << QStringLiteral("%1  first %2  min %3  median %4  max %5\n")
                       .arg(QLatin1String(name), -18)
                       .arg(s.first, 7, 'f', 2)
                       .arg(s.min, 7, 'f', 2)
                       .arg(s.median, 7, 'f', 2)
                       .arg(s.max, 7, 'f', 2);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_module: %s\n", e.what());
        return 1;
    }
    return 0;
}
