// The host's time limits for its database connections, from the settings file.

#include "hostsupport.h"
#include "zdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace hostdb {

QString settingsFilePath()
{
    const QString path = qEnvironmentVariable("ZID050_SETTINGS");
    if (!path.isEmpty())
        return path;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zid050.ini");
}

void applyConnectionSettings()
{
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    zdb::Timeouts limits;
    for (const auto& [key, target] : {std::pair{"Database/ConnectTimeoutSeconds", &limits.connectSeconds},
                                      std::pair{"Database/StatementTimeoutSeconds", &limits.statementSeconds}}) {
        const QVariant value = file.value(QLatin1String(key));
        if (!value.isValid())
            continue;
        bool ok = false;
        const int seconds = value.toString().trimmed().toInt(&ok);
        if (!ok || seconds < 0)
            throw zdb::DbError(QStringLiteral("Invalid setting %1 in %2: %3 (whole seconds, 0 for no limit)")
                                   .arg(QLatin1String(key), QDir::toNativeSeparators(settingsFilePath()),
                                        zdb::elided(value.toString())));
        *target = seconds;
    }
    zdb::setTimeouts(limits);
}

}  // namespace hostdb
