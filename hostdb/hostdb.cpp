/*
 * Builds and fills the reference host database through Qt SQL. createSchema runs the dialect's
 * scripts from Qt resources, then stores the error-message rules and, when a password is set, a
 * salted role password, all in one transaction. generateDemo inserts companies, permissions,
 * session rows, pending inconsistencies and the report data in one transaction, drawing company
 * identifiers from a generator seeded by the caller. inTransaction keeps a per-thread depth for
 * each connection name, so nested calls join the outermost transaction. Failures become
 * zdb::DbError, and SQLite scripts go through the raw sqlite3 handle rather than Qt.
 */
#include "hostdb.h"
#include "hostsupport.h"
#include "integration_demo.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace hostdb {

namespace {

// How pkg_erro.mensagem_erro words what the drivers say: Oracle's codes as a
// production host raises them, and the texts of PostgreSQL and SQLite. The
// patterns are written in the regular-expression subset that PostgreSQL and
// Qt read alike; "\1" stands for the first group.
const struct {
    // A pattern may have one group; where a message contains "\1", the text that group matched
    // goes there, while rules without a group, such as the permission and lost-connection ones,
    // have none.
    const char* pattern;
    const char* message;
} kErrorRules[] = {
    {R"re(ORA-00001:[^(]*\(([^)]*)\))re", "Registro duplicado: já existe um registro com estes dados (\\1)."},
    {R"re(duplicate key value violates unique constraint "([^"]*)")re",
     "Registro duplicado: já existe um registro com estes dados (\\1)."},
    {R"re(UNIQUE constraint failed: ([A-Za-z0-9_., ]*[A-Za-z0-9_]))re",
     "Registro duplicado: já existe um registro com estes dados (\\1)."},
    {R"re(ORA-02291:[^(]*\(([^)]*)\))re", "O registro faz referência a um cadastro que não existe (\\1)."},
    {R"re(insert or update on table "[^"]*" violates foreign key constraint "([^"]*)")re",
     "O registro faz referência a um cadastro que não existe (\\1)."},
    {R"re(ORA-02292:[^(]*\(([^)]*)\))re",
     "O registro não pode ser excluído nem alterado: há outros registros que dependem dele (\\1)."},
    {R"re(update or delete on table "[^"]*" violates foreign key constraint "([^"]*)")re",
     "O registro não pode ser excluído nem alterado: há outros registros que dependem dele (\\1)."},
    {R"re(FOREIGN KEY constraint failed)re",
     "O registro faz referência a um cadastro que não existe ou tem outros registros que dependem dele."},
    {R"re(ORA-0140[07]:[^(]*\(([^)]*)\))re", "Campo obrigatório não preenchido (\\1)."},
    {R"re(null value in column "([^"]*)")re", "Campo obrigatório não preenchido (\\1)."},
    {R"re(NOT NULL constraint failed: ([A-Za-z0-9_.]+))re", "Campo obrigatório não preenchido (\\1)."},
    {R"re(ORA-02290:[^(]*\(([^)]*)\))re", "Valor não permitido (\\1)."},
    {R"re(violates check constraint "([^"]*)")re", "Valor não permitido (\\1)."},
    {R"re(CHECK constraint failed: ([A-Za-z0-9_]+))re", "Valor não permitido (\\1)."},
    {R"re(ORA-01031|ORA-01924|ORA-01979|permission denied|must be owner of|not authorized|missing or invalid password for role)re",
     "Você não tem permissão para executar esta operação. Procure o administrador do sistema."},
    {R"re(ORA-03113|ORA-03114|ORA-03135|ORA-02396|ORA-12170|ORA-12541|server closed the connection unexpectedly|terminating connection|no connection to the server|could not receive data from server|could not send data to server)re",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
};

// Uses the driver's database text when there is one, so the message keeps the database's own
// wording; otherwise it falls back to Qt's text.
void exec(QSqlQuery& q)
{
    if (!q.exec())
        throw zdb::DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                  : q.lastError().databaseText());
}

// Picks the schema folder under :/hostdb/schema/; Oracle has no folder, so createSchema on an
// Oracle connection throws here, before any script runs.
QString dialectFolder(const QSqlDatabase& db)
{
    switch (zdb::dialectOf(db)) {
    case zdb::Dialect::SQLite: return QStringLiteral("sqlite");
    case zdb::Dialect::PostgreSQL: return QStringLiteral("postgresql");
    case zdb::Dialect::Oracle: break;
    }
    // Reached for Oracle through the break above, and for any dialect value the switch does not
    // name.
    throw zdb::DbError(QStringLiteral("The reference host database exists for SQLite and PostgreSQL only"));
}

// ------------------------------------------------------------------ demo

// A small bitmap per company, as the suite stores logos.
QByteArray logoBitmap(const QColor& band, const QColor& mark)
{
    QImage image(96, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Rows 0-9 and 38-47 are the two bands; between them, a pixel is marked when its
            // squared distance from (48, 24) is below 100, e.g. (55, 30) gives 49 + 36 = 85 and is
            // marked, while (59, 24) gives 121 and stays white.
            if (y < 10 || y >= 38)
                image.setPixelColor(x, y, band);
            else if ((x - 48) * (x - 48) + (y - 24) * (y - 24) < 100)
                image.setPixelColor(x, y, mark);
        }
    // The buffer writes into bytes, so the BMP encoding ends up in the returned array.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The 8-byte graphic header some clients write before the bitmap: count 1,
// type 0x0100, size of what follows; little-endian.
QByteArray withGraphicHeader(const QByteArray& bitmap)
{
    // Bytes 0-1 hold the count, 2-3 the type and 4-7 the size; e.g. a size of 300 (0x12C) is
    // written as 2C 01 00 00.
    QByteArray out(8, '\0');
    auto put16 = [&](int at, quint16 v) {
        out[at] = char(v & 0xff);
        out[at + 1] = char(v >> 8);
    };
    put16(0, 1);
    put16(2, 0x0100);
    const quint32 size = quint32(bitmap.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((size >> (8 * i)) & 0xff);
    return out + bitmap;
}

// How logotipo is stored: the bitmap behind the 8-byte header, the bare bitmap, or NULL.
enum class Logo { WithHeader, Plain, None };

struct Company {
    int code;
    const char* name;
    const char* tradeName;
    const char* city;
    const char* state;
    Logo logo;
    // When false, only GERENTE gets a permission row for the company; the current user and VARKO
    // get none.
    bool visible;
};

// Company 5 is the only one hidden from the demo user.
const Company kCompanies[] = {
    {1, "Frigorífico São Jorge Ltda", "São Jorge", "Araçatuba", "SP", Logo::WithHeader, true},
    {2, "Indústria de Carnes Paraná S.A.", "Carnes Paraná", "Maringá", "PR", Logo::Plain, true},
    {3, "Agropecuária Três Irmãos Ltda", "Três Irmãos", "Cuiabá", "MT", Logo::None, true},
    {5, "Comércio de Bovinos Ribeirão Ltda", "Bovinos Ribeirão", "Ribeirão Preto", "SP", Logo::Plain, false},
    {101, "Frigorífico Araguaia - Unidade Goiânia", "Araguaia", "Goiânia", "GO", Logo::WithHeader, true},
};

// Returns the PostgreSQL session user, or on SQLite the USER row of varko.host_setting,
// upper-cased; returns an empty string when the query yields no row.
QString currentUser(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(zdb::dialectOf(db) == zdb::Dialect::PostgreSQL
                  ? QStringLiteral("SELECT upper(session_user)")
                  : QStringLiteral("SELECT upper(value) FROM varko.host_setting WHERE name = 'USER'"));
    exec(q);
    return q.next() ? q.value(0).toString() : QString();
}

// Each call consumes three draws: e.g. draws 42, 7 and 350 for code 101 give "52.007.350/0001-01",
// because the first part is 10 plus the draw and the last two digits are the code modulo 100.
QString cnpj(QRandomGenerator& rng, int code)
{
    return QStringLiteral("%1.%2.%3/0001-%4")
        .arg(10 + rng.bounded(89))
        .arg(rng.bounded(1000), 3, 10, QLatin1Char('0'))
        .arg(rng.bounded(1000), 3, 10, QLatin1Char('0'))
        .arg(code % 100, 2, 10, QLatin1Char('0'));
}

// Each company consumes its cnpj draws in insertion order, so changing the order of kCompanies or
// of the large loop changes every later identifier for the same seed.
void insertCompanies(QSqlDatabase& db, DemoSize size, QRandomGenerator& rng)
{
    const QString user = currentUser(db);
    const QString insertCompany = QStringLiteral(
        "INSERT INTO varko_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf, logotipo)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QString insertPermission =
        QStringLiteral("INSERT INTO varko.usuario_empresa (usuario, codigo_empresa) VALUES (?, ?)");
    const QColor palette[] = {QColor(0, 51, 153), QColor(153, 0, 0), QColor(0, 102, 51), QColor(102, 51, 0)};
    auto add = [&](int code, const QString& name, const QString& trade, const QString& city, const QString& uf,
                   Logo logo, bool visible) {
        // A null QByteArray-typed value, so a company without a logo binds NULL in the logo
        // column.
        QVariant logoValue(QMetaType(QMetaType::QByteArray));
        if (logo != Logo::None) {
            // The colours follow the code: code 101 has 101 % 4 = 1, so its band is palette[1]
            // (dark red) and its mark is palette[2] (green).
            const QByteArray bitmap = logoBitmap(palette[code % 4], palette[(code + 1) % 4]);
            logoValue = logo == Logo::WithHeader ? withGraphicHeader(bitmap) : bitmap;
        }
        execWith(db, insertCompany, {code, name, trade, cnpj(rng, code), city, uf, logoValue});
        // A manager sees every company; the demo's own user all but the hidden one.
        QStringList users{QStringLiteral("GERENTE")};
        if (visible)
            users << user << QStringLiteral("VARKO");
        // Removes the empty name that currentUser returns when it finds no row, and removes
        // duplicates when the demo user is GERENTE or VARKO, so no (user, company) pair is
        // inserted twice.
        users.removeAll(QString());
        users.removeDuplicates();
        for (const QString& u : std::as_const(users))
            execWith(db, insertPermission, {u, code});
    };
    for (const Company& c : kCompanies)
        add(c.code, QString::fromUtf8(c.name), QString::fromUtf8(c.tradeName), QString::fromUtf8(c.city),
            QString::fromLatin1(c.state), c.logo, c.visible);
    // Large adds twenty visible companies, codes 10 to 29, whose cities cycle through the eight
    // names; i = 0, 3, ..., 18 gives seven of them without a logo.
    if (size == DemoSize::Large) {
        static const char* const cities[] = {"Campo Grande", "Uberlândia", "Marabá",  "Rondonópolis",
                                             "Barretos",     "Paranavaí",  "Goiânia", "Araguaína"};
        for (int i = 0; i < 20; ++i) {
            const QString city = QString::fromUtf8(cities[i % 8]);
            add(10 + i, QStringLiteral("Frigorífico Unidade %1 - %2").arg(10 + i).arg(city),
                QStringLiteral("Unidade %1").arg(10 + i), city, QStringLiteral("MS"),
                i % 3 == 0 ? Logo::None : Logo::Plain, true);
        }
    }
}

void insertSessionRows(QSqlDatabase& db)
{
    // Rows of another session (id 1 is never a live session): the module of
    // this session must neither see nor delete them, whatever their prefix.
    const QString insert =
        QStringLiteral("INSERT INTO varko.varko_session_data (session_id, name, c_value, n_value) VALUES (1, ?, ?, ?)");
    execWith(db, insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});
    execWith(db, insert, {QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 2});
    // The same setting name as the first row, with the prefix in lower case.
    execWith(db, insert, {QStringLiteral("*bde*LANGUAGE"), QStringLiteral("2"), 3});
    execWith(db, insert, {QStringLiteral("ULTIMA_TELA"), QStringLiteral("ZID050"), 4});
}

// Three rows, all for company 1, so pkg_inconsistencia_contabil_verifica on SQLite returns an
// error for company 1 and NULL for the others; the second row's text is 4 x 80 characters with the
// final space trimmed, 319 characters.
void insertPendingInconsistencies(QSqlDatabase& db)
{
    const QString insert =
        QStringLiteral("INSERT INTO varko_fis.inconsistencia_pendente"
                       " (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (?, ?, ?, ?, ?, ?)");
    const QString longText =
        QStringLiteral("Conta contábil do fornecedor não parametrizada para o evento de compra de gado. ").repeated(4);
    execWith(db, insert,
             {1, QStringLiteral("2026-12-01"), 101, QStringLiteral("NOTA FISCAL ENTRADA"), QStringLiteral("NF 12345/1"),
              QStringLiteral("Centro de custo inexistente: 4.01.003")});
    execWith(db, insert,
             {1, QStringLiteral("2026-12-01"), 102, QStringLiteral("DUPLICATA"), QStringLiteral("DP 778/2"),
              longText.trimmed()});
    execWith(db, insert,
             {1, QStringLiteral("2026-11-28"), 95, QStringLiteral("ADIANTAMENTO"), QStringLiteral("AD 31"),
              QStringLiteral("Histórico padrão não informado")});
}

}  // namespace

// The depth map is per thread and keyed by connection name, so separate connections keep separate
// counts; only the outermost call begins, commits or rolls back.
void inTransaction(QSqlDatabase& db, const std::function<void()>& body)
{
    static thread_local QHash<QString, int> depths;  // per Qt connection
    int& depth = depths[db.connectionName()];
    // For an inner call, an exception from body passes up to the outer call, which rolls back
    // everything, including the work done before this call.
    if (depth > 0) {
        body();
        return;
    }
    if (!db.transaction())
        throw zdb::DbError(db.lastError().text());
    // Raised only after transaction() succeeds, so a failed begin leaves the depth at 0.
    ++depth;
    try {
        body();
    } catch (...) {
        // Depth drops before the rollback so the next call on this connection starts a new
        // transaction; the exception from body is rethrown, not any rollback failure.
        --depth;
        db.rollback();
        throw;
    }
    --depth;
    // A failed commit throws with the depth already back at 0.
    if (!db.commit())
        throw zdb::DbError(db.lastError().text());
}

// Values bind in list order to the "?" markers; a prepare failure throws with Qt's text, and an
// execution failure throws through exec.
void execWith(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw zdb::DbError(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(v);
    exec(q);
}

void useWorkstationLocale()
{
    // Sets the process-wide default, so it affects QLocale objects created afterwards.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

QString rolePasswordSetting()
{
    return qEnvironmentVariable("ZID050_ROLE_PASSWORD");
}

const QStringList& schemaNames()
{
    // A function-local static, built once on the first call and shared afterwards.
    static const QStringList names{QStringLiteral("varko"),     QStringLiteral("varko_pec"),
                                   QStringLiteral("varko_fin"), QStringLiteral("varko_mat"),
                                   QStringLiteral("varko_ven"), QStringLiteral("varko_fis")};
    return names;
}

void createSqliteFiles(const QString& folder)
{
    for (const QString& schema : schemaNames()) {
        QFile file(QDir(folder).filePath(schema + QStringLiteral(".db")));
        // WriteOnly creates the file, or truncates an existing file to zero bytes, so a database
        // already in folder is emptied.
        if (!file.open(QIODevice::WriteOnly))
            throw zdb::DbError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(file.fileName())));
    }
}

ScopedConnection::ScopedConnection(const QString& url, const QString& name)
    : m_name(name)
    , m_db(zdb::openConnection(url, name))
{}

ScopedConnection::~ScopedConnection()
{
    m_db.close();
    m_db = QSqlDatabase();  // no handle may remain when the name is removed
    QSqlDatabase::removeDatabase(m_name);
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    // QSQLITE's handle() is a QVariant typed "sqlite3*"; any other driver, or a connection whose
    // pointer is null, throws.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw zdb::DbError(QStringLiteral("Not an open SQLite connection"));
    // The variant stores the pointer itself, so data() points at a sqlite3* that is read once.
    sqlite3* handle = *static_cast<sqlite3* const*>(v.data());
    if (!handle)
        throw zdb::DbError(QStringLiteral("Not an open SQLite connection"));
    return handle;
}

void execScript(QSqlDatabase& db, const QString& text)
{
    if (zdb::dialectOf(db) == zdb::Dialect::SQLite) {
        // Qt runs one statement per call; the script has many, and triggers.
        sqlite3* handle = sqliteHandle(db);
        char* error = nullptr;
        // sqlite3_exec runs the statements in order and stops at the first failure; the statements
        // before it stay applied unless an enclosing transaction, such as createSchema's, rolls
        // them back.
        if (sqlite3_exec(handle, text.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
            sqlite3_free(error);
            throw zdb::DbError(message);
        }
        return;
    }
    QSqlQuery q(db);
    if (!q.exec(text))  // without parameters the whole text goes to the server at once
        throw zdb::DbError(q.lastError().databaseText());
}

void startHostSession(QSqlDatabase& db, int company)
{
    const bool pg = zdb::dialectOf(db) == zdb::Dialect::PostgreSQL;
    QSqlQuery q(db);
    // On PostgreSQL the functions are called qualified with schema varko; on SQLite they are
    // called by bare name.
    q.prepare(pg ? QStringLiteral("SELECT varko.set_nls_parameters()") : QStringLiteral("SELECT set_nls_parameters()"));
    exec(q);
    // A company of 0 or below leaves the session's company unset.
    if (company > 0)
        execWith(db,
                 pg ? QStringLiteral("SELECT varko.pkg_varko_set_empresa(?)")
                    : QStringLiteral("SELECT pkg_varko_set_empresa(?)"),
                 {company});
}

void installOpenHook()
{
    // Only SQLite connections get the host functions; the hook leaves other dialects alone.
    zdb::setOpenHook([](QSqlDatabase& db, const zdb::ConnectionSpec& spec) {
        if (spec.dialect == zdb::Dialect::SQLite)
            installSqliteFunctions(db);
    });
}

void createSchema(QSqlDatabase& db)
{
    const QDir dir(QStringLiteral(":/hostdb/schema/") + dialectFolder(db));
    // Sorting by name means the numeric prefix sets the order, e.g. 10_x.sql runs before
    // 30_errors.sql.
    const QStringList scripts = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (scripts.isEmpty())
        throw zdb::DbError(QStringLiteral("No schema scripts in %1").arg(dir.path()));
    inTransaction(db, [&] {
        for (const QString& name : scripts) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                throw zdb::DbError(QStringLiteral("Cannot read %1").arg(file.fileName()));
            try {
                execScript(db, QString::fromUtf8(file.readAll()));
            } catch (const zdb::DbError& e) {
                // Adds the file name so the error shows which script failed; the rethrow still
                // passes through inTransaction's rollback.
                throw zdb::DbError(QStringLiteral("%1: %2").arg(name, e.message()));
            }
        }
        // ordem is 10, 20, 30 and so on, in array order.
        int order = 0;
        for (const auto& rule : kErrorRules)
            execWith(db,
                     QStringLiteral("INSERT INTO varko.mensagem_erro_regra (ordem, padrao, mensagem) VALUES (?, ?, ?)"),
                     {++order * 10, QString::fromUtf8(rule.pattern), QString::fromUtf8(rule.message)});
        const QString password = rolePasswordSetting();
        if (!password.isEmpty()) {
            // Each creation draws a fresh 64-bit salt, written in lowercase hex; the hash is
            // SHA-256 of the salt followed by the password, stored as hex, so the same password
            // gives a different row each time.
            const QString salt = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16));
            const QByteArray hash = QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256);
            execWith(db, QStringLiteral("INSERT INTO varko.role_password (role_name, salt, hash) VALUES (?, ?, ?)"),
                     {QStringLiteral("VARKO_USER"), salt, QString::fromLatin1(hash.toHex())});
        }
    });
}

void generateDemo(QSqlDatabase& db, DemoSize size, quint32 seed, int history)
{
    // Seeded once and passed by reference, so the company insertions use its draws in order;
    // generateReportDemo receives the seed, not this generator.
    QRandomGenerator rng(seed);
    // Any failure, including one in the report or integration data, rolls back the whole demo;
    // nested inTransaction calls join this transaction.
    inTransaction(db, [&] {
        insertCompanies(db, size, rng);
        insertSessionRows(db);
        insertPendingInconsistencies(db);
        generateReportDemo(db, size, seed, history);
        // The integration tables exist on PostgreSQL only.
        if (zdb::dialectOf(db) == zdb::Dialect::PostgreSQL)
            generateIntegrationDemo(db);
    });
}

}  // namespace hostdb
