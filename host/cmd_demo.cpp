#include "commands.h"
#include "demodb.h"

#include "zdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Until the report window is part of the host, the demo builds the demo host
// database beside the programs (build/demo-db) and shows what it holds.
int cmdDemo(const QStringList&)
{
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../demo-db"));
    DemoDbOptions options;
    options.url = QStringLiteral("sqlite:") + folder;
    options.force = true;
    QTextStream out(stdout);
    try {
        out << createDemoDatabase(options);
    } catch (const zdb::DbError& e) {
        QTextStream(stderr) << "demo: " << e.message() << "\n";
        return 1;
    }
    out << "\nRead it with the sqlite3 shell, for example:\n"
        << "  sqlite3 -cmd \"ATTACH '" << folder << "/varko_fis.db' AS varko_fis\" :memory: "
        << "\"SELECT codigo_empresa, razao_social FROM varko_fis.empresa\"\n";
    return 0;
}
