/*
 * Finds the module's ini file, from ZID050_SETTINGS or else beside the executable, and reads its
 * four [Database] values with QSettings. read() calls filePath() on each call, so nothing is
 * cached between reads.
 */
#include "LibrarySettings.h"

#include <QCoreApplication>
#include <QSettings>

QString LibrarySettings::filePath()
{
    const QString path = qEnvironmentVariable("ZID050_SETTINGS");
    if (!path.isEmpty())
        return path;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zid050.ini");
}

LibrarySettings LibrarySettings::read()
{
    // A missing file or key yields an empty QString from toString(), which is how every setting
    // comes out empty without an error.
    QSettings file(filePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Database"));
    LibrarySettings s;
    s.serverName = file.value(QStringLiteral("ServerName")).toString();
    s.userName = file.value(QStringLiteral("UserName")).toString();
    s.password = file.value(QStringLiteral("Password")).toString();
    s.rolePassword = file.value(QStringLiteral("RolePassword")).toString();
    return s;
}
