/*
 * Owns the connection named "Data_Base". The constructor loads the statement catalog, reads the
 * ini settings, configures the connection and installs an after-connect handler. On each connect
 * the handler runs three catalog statements in order: it enables the role, sets the NLS parameters
 * and selects the default company. SetEmpresa later selects another company through the same
 * statement. databaseParams returns the connection parameters with password values masked. The
 * destructor clears the global DataModule_Library only while it still points to the object being
 * destroyed.
 */
#include "TDataModule_Library.h"

#include "LibrarySettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

void runSetEmpresa(zdb::Query& query, double company)
{
    // Shared by the after-connect handler and SetEmpresa, so both select a company the same way,
    // with the code bound as a float parameter.
    query.setStatement(QStringLiteral("SetEmpresa"));
    query.paramByName(QStringLiteral("empresa")).setFloat(company);
    query.execSql();
}

// Enables the module's role. Where the host offers a function the password is
// bound as a parameter; Oracle's SET ROLE cannot take one, so there the
// password is appended and must be a plain word.
void setRoleStatement(zdb::Query& query, const QString& rolePassword)
{
    query.setStatement(QStringLiteral("SetRole"));
    // The choice is made by whether the catalog's SetRole statement declares a "password"
    // parameter.
    if (query.paramNames().contains(QStringLiteral("password"))) {
        query.paramByName(QStringLiteral("password")).setString(rolePassword);
        return;
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_#$]+$"));
    // An empty password also fails, because the pattern needs at least one character. The error is
    // thrown before any SQL is run.
    if (!plain.match(rolePassword).hasMatch())
        throw zdb::DbError(QStringLiteral("The role password setting is missing or holds characters that are "
                                          "not allowed (letters, digits, _, # and $ only)"));
    // Trailing spaces are trimmed before the password is appended after one space. For example, a
    // last line "X  " with "abc" becomes "X abc".
    QStringList lines = query.sql();
    QString last = lines.takeLast();
    while (last.endsWith(QLatin1Char(' ')))
        last.chop(1);
    lines << last + QLatin1Char(' ') + rolePassword;
    query.setSql(lines);
}

}  // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
    , Database1(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    // Statements must be loaded before any query runs, because the after-connect handler opens
    // them by id.
    loadStatements();
    const LibrarySettings settings = LibrarySettings::read();
    Database1.setDriverName(settings.serverName);
    Database1.setLoginPrompt(false);
    // The DEFAULT COMPANY=1 written by designParams is what defaultCompany reads back at connect
    // time.
    Database1.setParams(designParams(settings.serverName, settings.userName, settings.password));
    Database1.afterConnect = [this](zdb::Database& sender) { Database1AfterConnect(sender); };
}

TDataModule_Library::~TDataModule_Library()
{
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

QStringList TDataModule_Library::designParams(const QString& serverName, const QString& userName,
                                              const QString& password)
{
    return {
        QStringLiteral("SERVER NAME=") + serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + userName,
        QStringLiteral("PASSWORD=") + password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

double TDataModule_Library::defaultCompany(const zdb::Database& database)
{
    // The C locale is tried first and the default locale second, so "1.5" parses in either. Under
    // a comma-decimal default locale, "1,5" parses as well. Empty, non-numeric or non-finite text
    // gives 1.0.
    const QString text = database.param(QStringLiteral("DEFAULT COMPANY")).trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        value = QLocale().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 1.0;
}

void TDataModule_Library::loadStatements()
{
    zdb::loadStatements(QStringLiteral(":/data/sql"));
}

QStringList TDataModule_Library::databaseParams() const
{
    QStringList lines = Database1.params();
    for (QString& line : lines) {
        // Any key containing PASSWORD, in any case, is masked. For example, "PASSWORD=x" becomes
        // "PASSWORD=*****". A line that starts with '=' has eq 0 and is left unchanged.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive))
            line = line.left(eq + 1) + QStringLiteral("*****");
    }
    return lines;
}

void TDataModule_Library::Database1AfterConnect(zdb::Database& Sender)
{
    zdb::Query query(QStringLiteral("Data_Base"));
    // The ini file is read again on every connect, so a changed role password applies at the next
    // connect. If setRoleStatement throws, the NLS and company steps do not run.
    setRoleStatement(query, LibrarySettings::read().rolePassword);
    query.execSql();
    query.setStatement(QStringLiteral("SetNlsParameters"));
    query.execSql();
    // The company code comes from the connecting database's own DEFAULT COMPANY parameter, not
    // from the settings file.
    runSetEmpresa(query, defaultCompany(Sender));
}

void TDataModule_Library::DataModuleCreate(QObject*)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
    // Without the translation file the localizer is left untouched.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // Each call makes a new query on "Data_Base" rather than reusing one.
    zdb::Query query(QStringLiteral("Data_Base"));
    runSetEmpresa(query, codigo_empresa);
}
