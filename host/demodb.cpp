#include "demodb.h"

#include "hostsupport.h"
#include "zdb.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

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
    out << "Host database " << options.url << " (size "
        << (options.size == hostdb::DemoSize::Large ? "large" : "small") << ", seed " << options.seed << ")\n";
    QSqlQuery user = run(db, pg ? QStringLiteral("SELECT upper(session_user)") : QStringLiteral("SELECT user()"));
    out << "Companies (as user " << (user.next() ? user.value(0).toString() : QString()) << " sees them):\n";
    QSqlQuery companies = run(db, QStringLiteral("SELECT codigo_empresa, razao_social, logotipo, %1permissao_empresa(codigo_empresa)"
                                                 " FROM varko_fis.empresa ORDER BY codigo_empresa")
                                      .arg(pg ? QStringLiteral("varko.") : QString()));
    while (companies.next()) {
        const QByteArray logo = companies.value(2).toByteArray();
        const char* logoText = logo.isEmpty()                         ? "no logo"
                               : logo.startsWith(QByteArray("BM"))     ? "logo"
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
        QSqlQuery q = run(db, QStringLiteral("SELECT table_schema || '.' || table_name FROM information_schema.tables"
                                             " WHERE table_type = 'BASE TABLE' AND table_schema IN ('%1')"
                                             " ORDER BY 1")
                                  .arg(hostdb::schemaNames().join(QStringLiteral("', '"))));
        while (q.next())
            tables << q.value(0).toString();
    } else {
        for (const QString& schema : hostdb::schemaNames()) {
            QSqlQuery q = run(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name")
                                      .arg(schema));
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
    hostdb::generateDemo(db, options.size, options.seed);
}

QString buildSqlite(const DemoDbOptions& options, const QDir& target);

QString createSqlite(const DemoDbOptions& options, const QString& folder)
{
    const QDir target(folder);
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        throw zdb::DbError(QStringLiteral("Not a folder: %1").arg(QDir::toNativeSeparators(folder)));
    const QStringList& schemas = hostdb::schemaNames();
    const bool exists = std::any_of(schemas.begin(), schemas.end(),
                                    [&](const QString& s) { return target.exists(s + QStringLiteral(".db")); });
    if (exists && !options.force)
        throw zdb::DbError(QStringLiteral("A host database already exists in %1; use --force to replace it")
                               .arg(QDir::toNativeSeparators(target.absolutePath())));
    const bool newFolder = !target.exists();
    if (!QDir().mkpath(target.absolutePath()))
        throw zdb::DbError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    try {
        return buildSqlite(options, target);
    } catch (...) {
        if (newFolder)
            QDir().rmdir(target.absolutePath()); // only when left empty
        throw;
    }
}

QString buildSqlite(const DemoDbOptions& options, const QDir& target)
{
    const QStringList& schemas = hostdb::schemaNames();

    // Built beside the target and moved in only when complete, so a failure
    // leaves any previous database as it was.
    QTemporaryDir staging(target.absoluteFilePath(QStringLiteral(".demo-db-XXXXXX")));
    if (!staging.isValid())
        throw zdb::DbError(QStringLiteral("Cannot create a folder in %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    hostdb::createSqliteFiles(staging.path());
    QString text;
    {
        ScopedConnection connection(QStringLiteral("sqlite:") + staging.path(), QStringLiteral("zid050-demo-db"));
        fill(connection.db(), options);
        text = summary(connection.db(), options);
    }
    for (const QString& s : schemas) {
        const QString name = s + QStringLiteral(".db");
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(target.absoluteFilePath(name + QLatin1String(suffix)));
        if (!QFile::rename(staging.filePath(name), target.absoluteFilePath(name)))
            throw zdb::DbError(QStringLiteral("Cannot move %1 into %2").arg(name, QDir::toNativeSeparators(target.absolutePath())));
    }
    return text;
}

QString createPostgres(const DemoDbOptions& options)
{
    ScopedConnection connection(options.url, QStringLiteral("zid050-demo-db"));
    QSqlDatabase& db = connection.db();
    QSqlQuery existing = run(db, QStringLiteral("SELECT string_agg(nspname, ', ' ORDER BY nspname) FROM pg_namespace"
                                                " WHERE nspname IN ('%1')")
                                     .arg(hostdb::schemaNames().join(QStringLiteral("', '"))));
    const QString found = existing.next() ? existing.value(0).toString() : QString();
    if (!found.isEmpty() && !options.force)
        throw zdb::DbError(QStringLiteral("The database already has the host schemas (%1); use --force to replace them")
                               .arg(found));
    hostdb::inTransaction(db, [&] {
        run(db, QStringLiteral("SET LOCAL client_min_messages = warning"));
        for (const QString& s : hostdb::schemaNames())
            run(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(s));
        fill(db, options);
    });
    return summary(db, options);
}

} // namespace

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
