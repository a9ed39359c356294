// TF_PesquisaGlobal2 and TF_PesquisaGlobal5 over a caller's query on the
// reference host database: filters for every operator and case choice, the
// typed value bound rather than written into the text, sorting that survives
// a filter, the results of OK and Cancel, the differences between the two
// dialogs, the keyboard, and a rejected statement that leaves the dialog usable.

#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "Application.h"
#include "DialogService.h"
#include "lookupfixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

using testdb::Backend;

namespace {

// Reads the parte view, which rejected() drops and then rebuilds during a search.
const QString kSql = QStringLiteral("select id_entidade, nome from varko_ven.parte");

// Sorted as strings so the result does not depend on the grid's order; the ids here are all single
// digits, so string order equals numeric order.
QStringList sortedIds(const QTableView* grid)
{
    QStringList ids = columnTexts(grid, 0);
    ids.sort();
    return ids;
}

// One search of the search line per row, on both backends: the column, the
// operator, what was typed, the case choice and the ids found.
struct SearchCase {
    const char* tag;
    const char* column;
    const char* op;
    const char* typed;
    // Object name of the radio button that sets the case choice.
    const char* radio;
    // Expected ids, sorted as texts; empty when nothing should match.
    QStringList ids;
};

// Each case is added once per backend, all SQLite rows first, so lookupFixture rebuilds the data
// only when the backend changes.
void addSearchRows(std::initializer_list<SearchCase> cases)
{
    testdb::addBackendColumn();
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("ids");
    for (Backend b : {Backend::SQLite, Backend::PostgreSQL})
        for (const SearchCase& c : cases)
            testdb::newBackendRow(b, QLatin1String(c.tag))
                << QString(c.column) << QString(c.op) << QString(c.typed) << QString(c.radio) << c.ids;
}

}  // namespace

class TestPredicateLookup : public QObject {
    Q_OBJECT
    std::unique_ptr<LookupTestEnvironment> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<LookupTestEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    void init() { m_env->errors.clear(); }

    void search_data()
    {
        // For example, " silva " with capitals and Contendo matches "SILVA JOSE" and "Souza
        // Silva", ids 1 and 3, so the blanks are trimmed and case is ignored.
        addSearchRows({
            {"contendo, blanks around, capitals", "nome", "Contendo", " silva ", "RadioMaiuscula", {"1", "3"}},
            {"iniciado", "nome", "Iniciado", "so", "RadioMaiuscula", {"3"}},
            {"finalizado, small letters", "nome", "Finalizado", "SILVA", "RadioMinuscula", {"3"}},
            {"quote in the value", "nome", "=", "d'avila maria", "RadioMaiuscula", {"2"}},
            {"quote, identical", "nome", "Iniciado", "D'AV", "RadioIdentico", {"2"}},
            {"identical is case-sensitive", "nome", "=", "ana", "RadioIdentico", {}},
            {"identical", "nome", "=", "ANA", "RadioIdentico", {"5"}},
            {"greater, a number column", "id_entidade", ">", " 3 ", "RadioIdentico", {"4", "5"}},
            {"less or equal", "id_entidade", "<=", "2", "RadioIdentico", {"1", "2"}},
            {"different", "id_entidade", "<>", "2", "RadioIdentico", {"1", "3", "4", "5"}},
            {"greater or equal", "id_entidade", ">=", "5", "RadioIdentico", {"5"}},
            {"less", "id_entidade", "<", "2", "RadioIdentico", {"1"}},
            {"a number column in capitals", "id_entidade", "=", "4", "RadioMaiuscula", {"4"}},
            {"a number column, small letters, contendo", "id_entidade", "Contendo", "3", "RadioMinuscula", {"3"}},
            {"a number column, identical, iniciado", "id_entidade", "Iniciado", "5", "RadioIdentico", {"5"}},
            {"a statement in the value",
             "nome",
             "Contendo",
             "x'; DELETE FROM varko_ven.entidade; --",
             "RadioMaiuscula",
             {}},
        });
    }
    // Each row opens the first page of kSql, applies one filter through the search line, and then
    // checks that no typed text reached the database as SQL.
    void search()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, column);
        QFETCH(QString, operador);
        QFETCH(QString, typed);
        QFETCH(QString, radio);
        QFETCH(QStringList, ids);
        // Makes sure this backend's data and "Data_Base" exist before the dialog queries them.
        lookupFixture(backend);
        TF_PesquisaGlobal2 dialog;
        whenShown(&dialog, [&] {
            dialog.ComboBox1->setCurrentText(column);
            dialog.ComboBox2->setCurrentText(operador);
            dialog.Word_Search->setText(typed);
            dialog.findChild<QRadioButton*>(radio)->setChecked(true);
            dialog.B_Pesquisa->click();
            QCOMPARE(m_env->errors, QStringList());
            QCOMPARE(sortedIds(dialog.DBGrid1), ids);
            // The typed text is no part of the statement.
            const QString text = dialog.Query.text();
            // The statement must carry the named parameter and must not contain the typed text.
            // Trimming follows the search, so " silva " is checked as "silva", and the check
            // ignores case so a copy in other letters is caught too.
            QVERIFY2(text.contains(":ValorPesquisa") && !text.contains(typed.trimmed(), Qt::CaseInsensitive),
                     qPrintable(text));
            QVERIFY(dialog.isVisible());  // this dialog stays open after a search
        });
        // Open runs the modal loop in which the scheduled script fires, and it returns once the
        // script's checks end and whenShown cancels the dialog.
        dialog.Open(kSql, 2, 2, 1, pgWordSearch);
        // Nothing was deleted.
        zdb::Query count;
        count.setText("select count(*) from varko_ven.entidade");
        count.open();
        // The fixture inserted five rows; five still there shows the DELETE in the last row's
        // value never ran.
        QCOMPARE(count.field(0).asInteger(), 5);
    }

    // What the user types is matched as the grid shows it, literally: LIKE's
    // own characters and the backslash are plain characters, dates in the
    // session's format and decimals with the decimal comma are understood,
    // and a column whose name holds a double quote is that column.
    void typedAsShown_data()
    {
        // Worked examples on the fixture: ":\" with identical case matches "C:\dados" and "D:\"
        // (1, 4); "1.234,50" with >= means 1234.50, so 48606.03 and 1234.5 pass (1, 3);
        // "02/11/2026" with > leaves 28/11/2026 and 01/12/2026 (1, 4); "28/" with Iniciado matches
        // the dates as shown, 28/11 and 28/10 (1, 3).
        addSearchRows({
            {"backslash, contendo", "caminho", "Contendo", "\\d", "RadioMaiuscula", {"1"}},
            {"backslash, identical", "caminho", "Contendo", ":\\", "RadioIdentico", {"1", "4"}},
            {"backslash at the end", "caminho", "Finalizado", "\\", "RadioMinuscula", {"4"}},
            {"percent sign", "caminho", "Contendo", "%", "RadioMaiuscula", {"3"}},
            {"underscore", "caminho", "Contendo", "_", "RadioIdentico", {"3"}},
            {"the escape character", "caminho", "Contendo", "!", "RadioMaiuscula", {}},
            {"date, equal", "dia", "=", "28/11/2026", "RadioMaiuscula", {"1"}},
            {"date, equal, identical", "dia", "=", " 28/11/2026 ", "RadioIdentico", {"1"}},
            {"date, greater", "dia", ">", "02/11/2026", "RadioIdentico", {"1", "4"}},
            {"date, different", "dia", "<>", "02/11/2026", "RadioMinuscula", {"1", "3", "4"}},
            {"date, ISO still works", "dia", "=", "2026-11-28", "RadioIdentico", {"1"}},
            {"date, contendo", "dia", "Contendo", "11/2026", "RadioMaiuscula", {"1", "2"}},
            {"date, iniciado", "dia", "Iniciado", "28/", "RadioIdentico", {"1", "3"}},
            {"decimal comma, equal", "valor", "=", "48606,03", "RadioMaiuscula", {"1"}},
            {"decimal comma, less", "valor", "<", "1234,5", "RadioIdentico", {"2", "4"}},
            {"decimal with a group separator", "valor", ">=", "1.234,50", "RadioIdentico", {"1", "3"}},
            {"decimal comma, contendo", "valor", "Contendo", "606,03", "RadioMaiuscula", {"1"}},
            {"whole number", "valor", "=", "7", "RadioMaiuscula", {"4"}},
            {"quote in the column name", "a\"b", "=", "ab", "RadioIdentico", {"1"}},
            {"quote in the column name, capitals", "a\"b", "Iniciado", "x", "RadioMaiuscula", {"3"}},
        });
    }
    void typedAsShown()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, column);
        QFETCH(QString, operador);
        QFETCH(QString, typed);
        QFETCH(QString, radio);
        QFETCH(QStringList, ids);
        lookupFixture(backend);
        // The reference host's session: dates dd/mm/yyyy, decimal comma.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        TF_PesquisaGlobal2 dialog;
        QStringList shown;
        whenShown(&dialog, [&] {
            // The column must be offered by the dialog, including the one whose name holds a
            // double quote.
            QVERIFY(dialog.ComboBox1->findText(column) >= 0);
            dialog.ComboBox1->setCurrentText(column);
            dialog.ComboBox2->setCurrentText(operador);
            dialog.Word_Search->setText(typed);
            dialog.findChild<QRadioButton*>(radio)->setChecked(true);
            dialog.B_Pesquisa->click();
            // The ids are only collected here and compared after Open returns.
            shown = sortedIds(dialog.DBGrid1);
        });
        // Reads every column of pesquisa_valores, so the column list offers caminho, dia, valor
        // and a"b.
        dialog.Open("select * from varko_ven.pesquisa_valores", 1, 1, 1, pgWordSearch);
        QCOMPARE(m_env->errors, QStringList());
        QCOMPARE(shown, ids);
    }

    // A statement that closes the wrapper early to run more commands is
    // refused before anything runs.
    void severalCommands_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void severalCommands()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        TF_PesquisaGlobal5 dialog;
        // Closes a wrapping subquery early so that a DELETE and another SELECT would follow.
        const QString attack = "select 1 as a) x; delete from varko_ven.entidade; select * from (select 1 as a";
        QString refused;
        try {
            dialog.Open(attack, 1, 1, 1, pgWordSearch);
        } catch (const zdb::DbError& e) {
            // If Open does not throw, refused stays empty and the check below fails, printing the
            // empty message.
            refused = e.message();
        }
        QVERIFY2(refused.contains("several commands"), qPrintable(refused));
        zdb::Query count;
        count.setText("select count(*) from varko_ven.entidade");
        count.open();
        // Five rows left means the DELETE inside the statement never ran.
        QCOMPARE(count.field(0).asInteger(), 5);
    }

    // The hourglass shows while the filtered query runs.
    void hourglassWhileSearching()
    {
        // SQLite only, since cursor_probe is registered only on the SQLite connection.
        lookupFixture(Backend::SQLite);
        TF_PesquisaGlobal2 dialog;
        QStringList during;
        whenShown(&dialog, [&] {
            // The opening load reports -1 in the first row, so no override cursor was set while it
            // ran.
            QCOMPARE(columnTexts(dialog.DBGrid1, 2).value(0), QString("-1"));
            dialog.ComboBox1->setCurrentText("nome");
            dialog.Word_Search->setText("silva");
            dialog.B_Pesquisa->click();
            during = columnTexts(dialog.DBGrid1, 2);
        });
        dialog.Open("select id_entidade, nome, cursor_probe() as cursor_shape from varko_ven.parte", 1, 2, 1,
                    pgWordSearch);
        QCOMPARE(m_env->errors, QStringList());
        // "silva" matches two rows, and both report the wait cursor's shape, read while the
        // filtered statement ran.
        QCOMPARE(during, QStringList(2, QString::number(Qt::WaitCursor)));
        // The override cursor is removed again after the search.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // No column selected: the search is refused on every backend (SQLite
    // would otherwise read the empty name as a text constant) and the
    // dialog stays usable.
    void noColumnSelected_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void noColumnSelected()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        TF_PesquisaGlobal2 dialog;
        whenShown(&dialog, [&] {
            // With this Open call no column is current when the dialog shows.
            QCOMPARE(dialog.ComboBox1->currentIndex(), -1);
            dialog.ComboBox2->setCurrentText("=");
            dialog.Word_Search->setText("");
            dialog.B_Pesquisa->click();
            // The refusal reaches the exception event exactly once and leaves the grid empty.
            QCOMPARE(m_env->errors.size(), 1);
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 0);
            dialog.ComboBox1->setCurrentText("nome");
            // With nome chosen, "ana" under "=" and the default case choice finds one row, ANA, so
            // the dialog still works after the refusal.
            dialog.Word_Search->setText("ana");
            dialog.B_Pesquisa->click();
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 1);
        });
        dialog.Open(kSql, 2, 0, 1, pgWordSearch);
        // Closing the dialog adds no second error.
        QCOMPARE(m_env->errors.size(), 1);
    }

    void results_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void results()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        TF_PesquisaGlobal2 dialog;

        // Title click sorts; the sort survives a filter; OK returns the
        // chosen row's result column with its own type.
        whenShown(&dialog, [&] {
            // The signal is emitted directly, as a header click would emit it, so the grid sorts
            // by the name column.
            dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
            QCOMPARE(columnTexts(dialog.DBGrid1, 1),
                     (QStringList{"ANA", "D'AVILA MARIA", "João Pereira", "SILVA JOSE", "Souza Silva"}));
            dialog.ComboBox2->setCurrentText("Contendo");
            // Every name contains an "a" in some case, so all five rows stay, still in the sorted
            // order.
            dialog.Word_Search->setText("a");
            dialog.B_Pesquisa->click();
            QCOMPARE(columnTexts(dialog.DBGrid1, 1),
                     (QStringList{"ANA", "D'AVILA MARIA", "João Pereira", "SILVA JOSE", "Souza Silva"}));
            dialog.Word_Search->setText("silva");
            dialog.B_Pesquisa->click();
            QCOMPARE(columnTexts(dialog.DBGrid1, 1), (QStringList{"SILVA JOSE", "Souza Silva"}));
            // Row 1 of the filtered and sorted grid is "Souza Silva", id 3.
            dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(1, 1));
            dialog.B_OK->click();
        });
        QVariant result = dialog.Open(kSql, 1, 2, 1, pgWordSearch);
        QCOMPARE(result.toInt(), 3);
        // The id comes back with its column's own type, not converted to text.
        QVERIFY(result.metaType().id() != QMetaType::QString);
        // The dialog's query is closed once Open returns.
        QVERIFY(!dialog.Query.isActive());

        // Cancel gives Null.
        whenShown(&dialog, [&] { dialog.B_Cancela->click(); });
        result = dialog.Open(kSql, 2, 2, 1, pgWordSearch);
        QVERIFY(!result.isValid());

        // OK on an empty grid gives Null too; the search line kept its text.
        whenShown(&dialog, [&] {
            // The same dialog object is reused, and the search line keeps "silva" from the first
            // Open.
            QCOMPARE(dialog.Word_Search->text(), QString("silva"));
            dialog.Word_Search->setText("nobody");
            dialog.B_Pesquisa->click();
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 0);
            dialog.B_OK->click();
        });
        result = dialog.Open(kSql, 2, 2, 1, pgWordSearch);
        QVERIFY(!result.isValid());
        QCOMPARE(m_env->errors, QStringList());

        // The single style offers no search line.
        whenShown(&dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(!dialog.Panel1->isVisible());
            QVERIFY(!dialog.Pesquisar1->isEnabled());
            QVERIFY(dialog.DBGrid1->hasFocus());
            dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(0, 0));
            dialog.B_OK->click();
        });
        // The where clause leaves only id 4, and with these arguments the result is the name,
        // "João Pereira".
        QVERIFY(dialog.Open(kSql + " where id_entidade = 4", 2, 1, 1, pgSingle) == QVariant("João Pereira"));
    }

    void predicate5_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void predicate5()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        TF_PesquisaGlobal5 dialog;
        // The id is aliased to ROWID, which this dialog hides and leaves out of the column list
        // while still returning it.
        const QString sql = QStringLiteral("select id_entidade as \"ROWID\", nome from varko_ven.parte");

        // ROWID neither in the grid nor in the column list, but still the
        // result; the opening sort; one hit accepts at once.
        whenShown(&dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(dialog.DBGrid1->isColumnHidden(0));
            QVERIFY(!dialog.DBGrid1->isColumnHidden(1));
            QCOMPARE(dialog.ComboBox1->count(), 1);
            QCOMPARE(dialog.ComboBox1->currentText(), QString("nome"));
            QCOMPARE(dialog.ComboBox2->currentText(), QString("Iniciado"));
            // The sixth argument to Open gives the opening order, so "ANA" comes first even though
            // its id is the highest.
            QCOMPARE(columnTexts(dialog.DBGrid1, 1).first(), QString("ANA"));
            QVERIFY(dialog.Word_Search->hasFocus());
            QVERIFY(!dialog.B_Localiza->isEnabled());
            // Under Iniciado, "s" matches "SILVA JOSE" and "Souza Silva", two hits.
            dialog.Word_Search->setText("s");
            QVERIFY(dialog.B_Localiza->isEnabled());
            // Two hits: the grid stays, on its first row, and nothing is said.
            dialog.B_Localiza->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 2);
            QCOMPARE(dialog.DBGrid1->currentIndex().row(), 0);
            // No message went through the scripted dialog service.
            QCOMPARE(m_env->dialogs->messages.size(), 0);
            // "jo" matches only "João Pereira", so a single hit accepts at once and Open returns
            // its id, 4.
            dialog.Word_Search->setText("jo");
            dialog.B_Localiza->click();
        });
        QVariant result = dialog.Open(sql, 1, 2, 1, pgWordSearch, " nome ");
        QCOMPARE(result.toInt(), 4);

        // Empty result: nothing happens; OK then gives Null.
        whenShown(&dialog, [&] {
            dialog.Word_Search->setText("xyz");
            // "xyz" matches nothing, so the dialog stays open on an empty grid.
            dialog.B_Localiza->click();
            QVERIFY(dialog.isVisible());
            dialog.B_OK->click();
        });
        QVERIFY(!dialog.Open(sql, 1, 2, 1, pgWordSearch).isValid());

        // The single style: the grid has the focus, no search.
        whenShown(&dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(dialog.DBGrid1->hasFocus());
            QVERIFY(!dialog.Panel1->isVisible());
            dialog.B_OK->click();
        });
        // Without a search line, OK takes the current first row, which is "ANA" in name order.
        QCOMPARE(dialog.Open(sql, 2, 2, 1, pgSingle, "nome"), QVariant("ANA"));
        QCOMPARE(m_env->errors, QStringList());
    }

    // Which key does what, by dialog and focus.
    void keys_data()
    {
        QTest::addColumn<int>("dialogKind");  // 2 or 5
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");  // searched, ok, cancel, nothing
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape, f3 = Qt::Key_F3;
        QTest::newRow("2: Enter in the value") << 2 << int(pgWordSearch) << "Word_Search" << enter << "searched";
        QTest::newRow("2: Enter in the column list") << 2 << int(pgWordSearch) << "ComboBox1" << enter << "searched";
        QTest::newRow("2: Enter on a radio button")
            << 2 << int(pgWordSearch) << "RadioMinuscula" << enter << "searched";
        QTest::newRow("2: Enter in the grid") << 2 << int(pgWordSearch) << "DBGrid1" << enter << "ok";
        QTest::newRow("2: F3 in the value") << 2 << int(pgWordSearch) << "Word_Search" << f3 << "searched";
        QTest::newRow("2: F3 without a search line") << 2 << int(pgSingle) << "DBGrid1" << f3 << "nothing";
        QTest::newRow("2: Esc in the value") << 2 << int(pgWordSearch) << "Word_Search" << esc << "cancel";
        QTest::newRow("5: Enter in the value") << 5 << int(pgWordSearch) << "Word_Search" << enter << "searched";
        QTest::newRow("5: Enter in the operator list") << 5 << int(pgWordSearch) << "ComboBox2" << enter << "ok";
        QTest::newRow("5: Enter on a radio button") << 5 << int(pgWordSearch) << "RadioIdentico" << enter << "ok";
        QTest::newRow("5: F3 in the grid") << 5 << int(pgWordSearch) << "DBGrid1" << f3 << "searched";
        QTest::newRow("5: Esc in the grid") << 5 << int(pgWordSearch) << "DBGrid1" << esc << "cancel";
    }
    void keys()
    {
        QFETCH(int, dialogKind);
        QFETCH(int, style);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        lookupFixture(Backend::SQLite);
        // Both dialogs share the PredicateLookupDialog base, so the script can use the same
        // members on either type.
        std::unique_ptr<PredicateLookupDialog> dialog;
        if (dialogKind == 2)
            dialog = std::make_unique<TF_PesquisaGlobal2>();
        else
            dialog = std::make_unique<TF_PesquisaGlobal5>();
        bool searched = false;
        bool gridFocusAfter = false;
        whenShown(dialog.get(), [&] {
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            dialog->ComboBox2->setCurrentText("Contendo");
            // "a" matches several rows, so a search in dialog 5 does not accept by itself and the
            // dialog stays open.
            dialog->Word_Search->setText("a");  // several rows: the search stays open
            auto* target = dialog->findChild<QWidget*>(focus);
            target->setFocus();
            // Confirms focus landed on the target before the key is sent; otherwise the key would
            // test another widget.
            QCOMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(target, Qt::Key(key));
            // The opening statement has no parameter, so ":ValorPesquisa" in the query text shows
            // that a search ran.
            searched = dialog->Query.text().contains(":ValorPesquisa");
            gridFocusAfter = dialog->DBGrid1->hasFocus();
        });
        // Open is called on the concrete type chosen above.
        const QVariant result = dialogKind == 2
            ? static_cast<TF_PesquisaGlobal2*>(dialog.get())->Open(kSql, 2, 2, 1, pgStyle(style))
            : static_cast<TF_PesquisaGlobal5*>(dialog.get())->Open(kSql, 2, 2, 1, pgStyle(style));
        QCOMPARE(m_env->errors, QStringList());
        if (outcome == "searched") {
            QVERIFY(searched);
            // Enter moves on to the grid, except in 5 after a search that
            // found several rows; F3 leaves the focus where it was.
            QCOMPARE(gridFocusAfter, (key == Qt::Key_Return && dialogKind == 2) || focus == "DBGrid1");
        } else {
            QVERIFY(!searched);
        }
        // Only an accepted row yields a valid result; Cancel, Escape and a key that does nothing
        // all give an invalid QVariant.
        QCOMPARE(result.isValid(), outcome == "ok");
    }

    // More rows than a page: the grid holds the first page, scrolling to its
    // end brings the next ones, and OK gives the chosen row of a later page.
    // A failure in a later page reaches the exception event; the rows so far stay.
    void longResults_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        testdb::newBackendRow(Backend::SQLite, QStringLiteral("rows"))
            << "with recursive c(n) as (select 1 union all select n + 1 from c where n < 1200) select n from c"
            << QString();
        testdb::newBackendRow(Backend::PostgreSQL, QStringLiteral("rows"))
            << "select n from generate_series(1, 1200) n" << QString();
        // At n = 800 the comparison adds 1, the subtraction reaches the smallest 64-bit integer,
        // and SQLite's abs of that value fails with an integer overflow error, so rows from 800 on
        // never arrive.
        testdb::newBackendRow(Backend::SQLite, QStringLiteral("failure in a later page"))
            << "with recursive c(n) as (select 1 union all select n + 1 from c where n < 1200) "
               "select n, abs(-9223372036854775807 - (n = 800)) v from c"
            << "integer overflow";
    }
    void longResults()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, sql);
        QFETCH(QString, error);
        lookupFixture(backend);
        TF_PesquisaGlobal2 dialog;
        const int page = LookupDialog::kPageRows;
        // 1200 rows are more than two pages, so at least three fetches are needed.
        QVERIFY(1200 > 2 * page);
        whenShown(&dialog, [&] {
            QAbstractItemModel* model = dialog.DBGrid1->model();
            QCOMPARE(model->rowCount(), page);
            // Each scroll to the bottom lets the view ask the model for the next page. The cap of
            // ten stops the loop should fetching never end.
            for (int pages = 1; model->canFetchMore({}) && pages < 10; ++pages) {
                dialog.DBGrid1->scrollToBottom();
                QApplication::processEvents();
            }
            if (!error.isEmpty()) {
                QCOMPARE(m_env->errors.size(), 1);
                QVERIFY2(m_env->errors[0].contains(error), qPrintable(m_env->errors[0]));
                // The failing page keeps the 799 rows read before row 800, and the error is
                // reported once.
                QCOMPARE(model->rowCount(), 799);
                return;
            }
            QCOMPARE(model->rowCount(), 1200);
            QCOMPARE(model->index(1199, 0).data().toString(), QString("1200"));
            // Row 1100 holds n = 1101, which is the value Open must return.
            dialog.DBGrid1->setCurrentIndex(model->index(1100, 0));
            dialog.B_OK->click();
        });
        const QVariant result = dialog.Open(sql, 1, 1, 1, pgSingle);
        if (error.isEmpty()) {
            QCOMPARE(result.toInt(), 1101);
            QCOMPARE(m_env->errors, QStringList());
        }
    }

    // A statement the database rejects after a filter was placed reaches the
    // exception event with the driver's text; the dialog stays usable.
    void rejected_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void rejected()
    {
        ZID_FETCH_BACKEND(backend);
        LookupFixture& f = lookupFixture(backend);
        TF_PesquisaGlobal2 dialog;
        whenShown(&dialog, [&] {
            // Dropping the view makes the next search fail in the database itself.
            f.exec("DROP VIEW varko_ven.parte");
            dialog.Word_Search->setText("silva");
            dialog.B_Pesquisa->click();
            // The view is rebuilt at once so the second search, and the tests that follow, see it
            // again.
            f.exec(LookupFixture::kViewSql);
            QCOMPARE(m_env->errors.size(), 1);
            QVERIFY2(m_env->errors[0].contains("parte"), qPrintable(m_env->errors[0]));
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 0);
            QVERIFY(dialog.isVisible());
            dialog.B_Pesquisa->click();
            // The same "silva" filter now finds its two rows.
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 2);
            dialog.B_OK->click();
        });
        // OK takes the current row, "SILVA JOSE", and no further error was added.
        QCOMPARE(dialog.Open(kSql, 2, 2, 1, pgWordSearch), QVariant("SILVA JOSE"));
        QCOMPARE(m_env->errors.size(), 1);
    }
};

QTEST_MAIN(TestPredicateLookup)
#include "tst_predicatelookup.moc"
