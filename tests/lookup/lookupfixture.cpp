/*
 * Builds the data and helpers the lookup tests share. A LookupFixture creates a test database for
 * one backend, opens the "Data_Base" connection on it, registers cursor_probe on SQLite, and fills
 * varko_ven.entidade, the parte view and varko_ven.pesquisa_valores. lookupFixture keeps fixtures
 * in a function-static map, destroying any other backend's fixture before it reuses or builds the
 * requested one; dropLookupFixtures empties the map. LookupTestEnvironment installs the scripted
 * dialogs before it creates the application, and its destructor tears down fixtures, application
 * and dialog service in that order. whenShown and columnTexts let a test act inside a dialog's
 * modal loop and read its grid.
 */
#include "lookupfixture.h"

#include "hostsupport.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QTableView>
#include <QTimer>

#include <map>

#include <sqlite3.h>

// Kept as a member so a test can drop the view and then rebuild it with the same statement.
const QString LookupFixture::kViewSql =
    QStringLiteral("CREATE VIEW varko_ven.parte AS SELECT id_entidade, nome FROM varko_ven.entidade");

namespace {

// SQL function with no arguments: returns the shape of the application's override cursor when
// SQLite evaluates the call, or -1 without one.
void cursorProbe(sqlite3_context* context, int, sqlite3_value**)
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    sqlite3_result_int(context, cursor ? int(cursor->shape()) : -1);
}

}  // namespace

LookupFixture::LookupFixture(testdb::Backend backend)
    : m_db(testdb::TestDatabase::create(backend))
{
    hostdb::installOpenHook();
    m_database = std::make_unique<zdb::Database>(QStringLiteral("Data_Base"));
    m_database->setDriverName(m_db->url());
    if (backend == testdb::Backend::SQLite) {
        // On SQLite the driver handle is a QVariant holding the sqlite3 pointer, which data()
        // exposes.
        const QVariant handle = m_database->connection().driver()->handle();
        sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
        sqlite3_create_function(db, "cursor_probe", 0, SQLITE_UTF8, nullptr, cursorProbe, nullptr, nullptr);
    }
    // Ids follow list order, starting at 1: "SILVA JOSE" is 1 with document "1000", and "ANA" is 5
    // with "1004".
    const QStringList names{"SILVA JOSE", "D'AVILA MARIA", "Souza Silva", "João Pereira", "ANA"};
    for (int i = 0; i < names.size(); ++i) {
        zdb::Query q;
        q.setText(
            QStringLiteral("INSERT INTO varko_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (:id, :nome, :doc)"));
        q.paramByName(QStringLiteral("id")).setInteger(i + 1);
        q.paramByName(QStringLiteral("nome")).setString(names[i]);
        q.paramByName(QStringLiteral("doc")).setString(QString::number(1000 + i));
        q.execSql();
    }
    exec(kViewSql);
    // Values that LIKE, dates, decimals and quoting could get wrong.
    exec(QStringLiteral("CREATE TABLE varko_ven.pesquisa_valores (id integer, caminho varchar(40), dia date, "
                        "valor numeric(15,2), \"a\"\"b\" varchar(10))"));
    // PostgreSQL gets the date as text, so it is cast to date in the statement; SQLite stores the
    // text as given.
    const bool pg = backend == testdb::Backend::PostgreSQL;
    const QString dates[] = {"2026-11-28", "2026-11-02", "2026-10-28", "2026-12-01"};
    const QString paths[] = {"C:\\dados", "C:/dados", "50%_off", "D:\\"};
    const QString amounts[] = {"48606.03", "0", "1234.5", "7"};
    const QString quoted[] = {"ab", "cd", "xy", "zz"};
    // Row i takes the i-th entry of each array, so row 1 is C:\dados, 2026-11-28, 48606.03, "ab".
    for (int i = 0; i < 4; ++i) {
        zdb::Query q;
        q.setText(QStringLiteral(
                      "INSERT INTO varko_ven.pesquisa_valores VALUES (:id, :caminho, %1, CAST(:valor AS numeric), :ab)")
                      .arg(pg ? QStringLiteral("CAST(:dia AS date)") : QStringLiteral(":dia")));
        q.paramByName(QStringLiteral("id")).setInteger(i + 1);
        q.paramByName(QStringLiteral("caminho")).setString(paths[i]);
        q.paramByName(QStringLiteral("dia")).setString(dates[i]);
        q.paramByName(QStringLiteral("valor")).setString(amounts[i]);
        q.paramByName(QStringLiteral("ab")).setString(quoted[i]);
        q.execSql();
    }
}

LookupFixture::~LookupFixture() = default;

// Each call uses a new Query, so it shares no state with the dialogs' own queries.
void LookupFixture::exec(const QString& sql)
{
    zdb::Query q;
    q.setText(sql);
    q.execSql();
}

namespace {
std::map<testdb::Backend, std::unique_ptr<LookupFixture>>& fixtures()
{
    static std::map<testdb::Backend, std::unique_ptr<LookupFixture>> all;
    return all;
}
}  // namespace

LookupFixture& lookupFixture(testdb::Backend backend)
{
    auto& all = fixtures();
    // One "Data_Base" at a time: the other backend's goes first.
    for (auto it = all.begin(); it != all.end();)
        it = it->first == backend ? std::next(it) : all.erase(it);
    // operator[] inserts an empty pointer for a new backend; it is filled just below.
    auto& f = all[backend];
    if (!f)
        f = std::make_unique<LookupFixture>(backend);
    return *f;
}

void dropLookupFixtures()
{
    fixtures().clear();
}

// The timer takes the dialog as context, so the script never runs if the dialog is destroyed
// first. A zero timeout fires once an event loop runs, here the dialog's modal loop. A failing
// check inside the script only leaves the lambda, and the dialog is still closed.
void whenShown(QDialog* dialog, std::function<void()> script)
{
    QTimer::singleShot(0, dialog, [dialog, script] {
        script();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

// Reads only the rows the model has loaded so far; a model that fetches in pages may hold fewer
// rows than the query returns.
QStringList columnTexts(const QTableView* grid, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

LookupTestEnvironment::LookupTestEnvironment()
{
    // The service takes ownership; dialogs is a plain pointer to it, valid until the service is
    // uninstalled.
    auto scripted = std::make_unique<zui::ScriptedDialogs>();
    dialogs = scripted.get();
    zui::DialogService::install(std::move(scripted));
    app = std::make_unique<zapp::Application>();
    // The handler captures this; the destructor resets app before the other members go away.
    app->setOnException([this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
}

LookupTestEnvironment::~LookupTestEnvironment()
{
    // Fixtures go first, while the application still exists, and the dialog service is uninstalled
    // last, which also leaves dialogs dangling.
    dropLookupFixtures();
    app.reset();
    zui::DialogService::install(nullptr);
}
