#pragma once
// A host database with a few named parties for the lookup tests, the
// module's "Data_Base" on it, and a way to act inside a modal dialog.

#include "Application.h"
#include "DialogService.h"
#include "testdb.h"
#include "zdb.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <memory>

// varko_ven.entidade: 1 SILVA JOSE, 2 D'AVILA MARIA, 3 Souza Silva,
// 4 João Pereira, 5 ANA; view varko_ven.parte over it. varko_ven.pesquisa_valores
// (id, caminho, dia, valor, "a""b"): 1 C:\dados 28/11/2026 48606,03 ab;
// 2 C:/dados 02/11/2026 0 cd; 3 50%_off 28/10/2026 1234,5 xy; 4 D:\ 01/12/2026 7 zz.
// On SQLite the statements can call cursor_probe(): the shape of the
// application's override cursor while the statement runs, -1 without one.
class LookupFixture {
public:
    explicit LookupFixture(testdb::Backend backend);
    ~LookupFixture();
    testdb::Backend backend() const { return m_db->backend(); }
    void exec(const QString& sql);  // on "Data_Base"
    QString url() const { return m_db->url(); }

    static const QString kViewSql;

private:
    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<zdb::Database> m_database;
};

// What each lookup test program runs in: scripted dialogs and an application
// whose exception event collects the messages in errors. Made in
// initTestCase; its end drops the fixtures and the dialog service.
struct LookupTestEnvironment {
    LookupTestEnvironment();
    ~LookupTestEnvironment();
    zui::ScriptedDialogs* dialogs = nullptr;
    QStringList errors;
    std::unique_ptr<zapp::Application> app;
};

// The fixture of a backend, made once per test program.
LookupFixture& lookupFixture(testdb::Backend backend);
void dropLookupFixtures();

// Runs script once the dialog's modal loop runs; a dialog the script left
// open is cancelled afterwards so that the test never blocks.
void whenShown(QDialog* dialog, std::function<void()> script);

// The column of the query model behind a grid, as texts.
class QTableView;
QStringList columnTexts(const QTableView* grid, int column);
