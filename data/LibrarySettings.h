#pragma once
// What the module needs when it connects without the host: the server (a
// connection string), the database account and its password, and the
// password of the role that grants the module's rights. They come from an ini
// file, never from the code, and are never logged or shown.
//
//   [Database]
//   ServerName=sqlite:/path/to/host or postgresql://user@host:5432/db
//   UserName=...
//   Password=...
//   RolePassword=...
//
// The file is the one named by ZID050_SETTINGS, else "zid050.ini" beside the
// host executable. A missing file leaves every setting empty.

#include <QString>

struct LibrarySettings {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;

    static QString filePath();
    static LibrarySettings read();
};
