#include "demodb.h"

#include "hostsupport.h"
#include "zdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

#include <fcntl.h>
#include <stdio.h>

namespace {

using hostdb::ScopedConnection;

QSqlQuery run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw zdb::DbError(q.lastError().databaseText());
    return q;
}

QString summary(QSqlDatabase& db, const DemoDbOptions& options)
{
    const bool pg = zdb::dialectOf(db) == zdb::Dialect::PostgreSQL;
    QString text;
    QTextStream out(&text);
    out << "Host database " << zdb::ConnectionSpec::parse(options.url).displayUrl() << " (size "
        << (options.size == hostdb::DemoSize::Large ? "large" : "small") << ", seed " << options.seed;
    if (options.history != 1)
        out << ", history x" << options.history;
    out << ")\n";
    QSqlQuery user = run(db, pg ? QStringLiteral("SELECT upper(session_user)") : QStringLiteral("SELECT user()"));
    out << "Companies (as user " << (user.next() ? user.value(0).toString() : QString()) << " sees them):\n";
    QSqlQuery companies =
        run(db,
            QStringLiteral("SELECT codigo_empresa, razao_social, logotipo, %1permissao_empresa(codigo_empresa)"
                           " FROM varko_fis.empresa ORDER BY codigo_empresa")
                .arg(pg ? QStringLiteral("varko.") : QString()));
    while (companies.next()) {
        const QByteArray logo = companies.value(2).toByteArray();
        const char* logoText = logo.isEmpty()   ? "no logo"
            : logo.startsWith(QByteArray("BM")) ? "logo"
                                                : "logo with graphic header";
        out << QStringLiteral("  %1  %2  %3%4\n")
                   .arg(companies.value(0).toInt(), 4)
                   .arg(companies.value(1).toString(), -42)
                   .arg(QLatin1String(logoText))
                   .arg(companies.value(3).toInt() == 1 ? QString() : QStringLiteral(", hidden"));
    }
    QSqlQuery role = run(db, QStringLiteral("SELECT count(*) FROM varko.role_password"));
    out << (role.next() && role.value(0).toInt() > 0
                ? "Role VARKO_USER: password taken from the setting ZID050_ROLE_PASSWORD\n"
                : "Role VARKO_USER: no password stored (setting ZID050_ROLE_PASSWORD unset), cannot be enabled\n");
    out << "Rows per table:\n";
    QStringList tables;
    if (pg) {
        QSqlQuery q = run(db,
                          QStringLiteral("SELECT table_schema || '.' || table_name FROM information_schema.tables"
                                         " WHERE table_type = 'BASE TABLE' AND table_schema IN ('%1')"
                                         " ORDER BY 1")
                              .arg(hostdb::schemaNames().join(QStringLiteral("', '"))));
        while (q.next())
            tables << q.value(0).toString();
    } else {
        for (const QString& schema : hostdb::schemaNames()) {
            QSqlQuery q = run(
                db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name").arg(schema));
            while (q.next())
                tables << schema + u'.' + q.value(0).toString();
        }
    }
    for (const QString& table : std::as_const(tables)) {
        QSqlQuery q = run(db, QStringLiteral("SELECT count(*) FROM ") + table);
        out << QStringLiteral("  %1 %2\n").arg(table, -52).arg(q.next() ? q.value(0).toLongLong() : 0, 7);
    }
    return text;
}

void fill(QSqlDatabase& db, const DemoDbOptions& options)
{
    hostdb::createSchema(db);
    hostdb::generateDemo(db, options.size, options.seed, options.history);
}

// Files of a SQLite host database in its folder: the schema files and what
// SQLite keeps beside them.
bool isDatabaseFile(const QString& name)
{
    for (const QString& s : hostdb::schemaNames())
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            if (name == s + QStringLiteral(".db") + QLatin1String(suffix))
                return true;
    return false;
}

// A folder or file of the database that could not be made, moved or removed.
[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw zdb::DbError(what.arg(QDir::toNativeSeparators(path)), zcore::ErrorKind::IO);
}

void removeFolder(const QString& path)
{
    if (QFileInfo::exists(path) && !QDir(path).removeRecursively())
        fail(QStringLiteral("Cannot remove %1"), path);
}

// Exchanges two folders in one step, so that the path names the old or the
// new database at every moment.
bool exchange(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

// The new database is built in a folder beside the target and swapped in
// whole: a kill at any moment leaves the old or the new database, never a
// mix, and the next run removes what a killed run left beside it.
QString createSqlite(const DemoDbOptions& options, const QString& folder)
{
    const QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    const QString target = info.absoluteFilePath();
    if (info.exists() && !info.isDir())
        fail(QStringLiteral("Not a folder: %1"), target);
    const QDir parent = info.absoluteDir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        fail(QStringLiteral("Cannot create %1"), parent.absolutePath());
    const QString staging = parent.absoluteFilePath(u'.' + info.fileName() + QStringLiteral(".demo-db-new"));
    const QString aside = parent.absoluteFilePath(u'.' + info.fileName() + QStringLiteral(".demo-db-old"));

    // One run at a time per folder; a lock left by a killed run is taken over.
    QLockFile lock(parent.absoluteFilePath(u'.' + info.fileName() + QStringLiteral(".demo-db-lock")));
    if (!lock.tryLock(0))
        fail(QStringLiteral("Another demo-db run is creating %1"), target);

    // A run killed between the two renames of the fallback below left the
    // old database aside and none in place.
    if (!QFileInfo::exists(target) && QFileInfo::exists(aside) && !QDir().rename(aside, target))
        fail(QStringLiteral("Cannot restore the database of an interrupted run into %1"), target);
    removeFolder(aside);
    removeFolder(staging);
    const bool targetExists = QFileInfo::exists(target);

    // Staging folders that older versions kept inside the database folder.
    for (const QString& old : QDir(target).entryList({QStringLiteral(".demo-db-*")}, QDir::Dirs | QDir::Hidden))
        removeFolder(target + u'/' + old);
    const QStringList present = QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const bool hasDatabase = std::any_of(present.begin(), present.end(), isDatabaseFile);
    const bool hasOtherFiles = !std::all_of(present.begin(), present.end(), isDatabaseFile);
    if (hasDatabase && !options.force)
        throw zdb::DbError(QStringLiteral("A host database already exists in %1; use --force to replace it")
                               .arg(QDir::toNativeSeparators(target)));
    if (hasDatabase && hasOtherFiles)
        fail(QStringLiteral("%1 holds other files beside the host database; replace it in a folder of its own"),
             target);

    if (!QDir().mkdir(staging))
        fail(QStringLiteral("Cannot create %1"), staging);
    QString text;
    try {
        hostdb::createSqliteFiles(staging);
        ScopedConnection connection(QStringLiteral("sqlite:") + staging, QStringLiteral("zid050-demo-db"));
        fill(connection.db(), options);
        text = summary(connection.db(), options);
    } catch (...) {
        QDir(staging).removeRecursively();
        throw;
    }

    if (!targetExists) {
        if (!QDir().rename(staging, target))
            fail(QStringLiteral("Cannot move the new database into %1"), target);
    } else if (hasOtherFiles) {
        // Files of someone else's and no database: the new files move in one
        // by one; there is nothing old to lose.
        for (const QString& name : QDir(staging).entryList(QDir::Files))
            if (!QFile::rename(staging + u'/' + name, target + u'/' + name))
                fail(QStringLiteral("Cannot move the new database into %1"), target);
        removeFolder(staging);
    } else if (exchange(staging, target)) {
        removeFolder(staging);  // now the old database
    } else {
        // A file system without an exchange: the old folder steps aside for
        // a moment; the next run puts it back if this one dies in between.
        if (!QDir().rename(target, aside))
            fail(QStringLiteral("Cannot replace the database in %1"), target);
        if (!QDir().rename(staging, target)) {
            QDir().rename(aside, target);
            fail(QStringLiteral("Cannot replace the database in %1"), target);
        }
        removeFolder(aside);
    }
    return text;
}

QString createPostgres(const DemoDbOptions& options)
{
    ScopedConnection connection(options.url, QStringLiteral("zid050-demo-db"));
    QSqlDatabase& db = connection.db();
    QSqlQuery existing = run(db,
                             QStringLiteral("SELECT string_agg(nspname, ', ' ORDER BY nspname) FROM pg_namespace"
                                            " WHERE nspname IN ('%1')")
                                 .arg(hostdb::schemaNames().join(QStringLiteral("', '"))));
    const QString found = existing.next() ? existing.value(0).toString() : QString();
    if (!found.isEmpty() && !options.force)
        throw zdb::DbError(
            QStringLiteral("The database already has the host schemas (%1); use --force to replace them").arg(found));
    hostdb::inTransaction(db, [&] {
        run(db, QStringLiteral("SET LOCAL client_min_messages = warning"));
        for (const QString& s : hostdb::schemaNames())
            run(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(s));
        fill(db, options);
    });
    return summary(db, options);
}

}  // namespace

QString createDemoDatabase(const DemoDbOptions& options)
{
    hostdb::installOpenHook();
    const zdb::ConnectionSpec spec = zdb::ConnectionSpec::parse(options.url);
    switch (spec.dialect) {
    case zdb::Dialect::SQLite: return createSqlite(options, spec.path);
    case zdb::Dialect::PostgreSQL: return createPostgres(options);
    case zdb::Dialect::Oracle: break;
    }
    throw zdb::DbError(QStringLiteral("demo-db creates SQLite and PostgreSQL databases only"));
}
