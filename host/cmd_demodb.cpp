#include "commands.h"
#include "demodb.h"

#include "zdb.h"

#include <QTextStream>

#include <cstdio>

int cmdDemoDb(const QStringList& args)
{
    QTextStream err(stderr);
    DemoDbOptions options;
    bool sizeOk = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--force")) {
            options.force = true;
        } else if (a == QLatin1String("--db") && hasValue) {
            options.url = args[++i];
        } else if (a == QLatin1String("--size") && hasValue) {
            const QString size = args[++i];
            sizeOk = size == QLatin1String("small") || size == QLatin1String("large");
            options.size = size == QLatin1String("large") ? hostdb::DemoSize::Large : hostdb::DemoSize::Small;
        } else if (a == QLatin1String("--seed") && hasValue) {
            bool ok = false;
            options.seed = args[++i].toUInt(&ok);
            if (!ok) {
                err << "demo-db: --seed takes a number from 0 to 4294967295\n";
                return 2;
            }
        } else {
            err << "demo-db: unexpected argument " << a << "\n";
            err << "usage: zid050 demo-db --db URL [--size small|large] [--seed N] [--force]\n";
            return 2;
        }
    }
    if (options.url.isEmpty() || !sizeOk) {
        err << "usage: zid050 demo-db --db URL [--size small|large] [--seed N] [--force]\n";
        return 2;
    }
    try {
        QTextStream(stdout) << createDemoDatabase(options);
    } catch (const zdb::DbError& e) {
        err << "demo-db: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
