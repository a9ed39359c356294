// TF_PesquisaGlobal over a caller's query with the parameter WordSearch: the
// pattern of each mode, the results kept of the accepted row, title clicks
// that toggle the direction and keep the parameter, and a sort the database
// rejects.

#include "TF_PesquisaGlobal.h"
#include "Application.h"
#include "DialogService.h"
#include "lookupfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using testdb::Backend;

namespace {

const QString kSql = QStringLiteral(
    "select id_entidade, nome from varko_ven.parte where upper(nome) like :WordSearch order by id_entidade");

}  // namespace

class TestWordLookup : public QObject {
    Q_OBJECT
    std::unique_ptr<LookupTestEnvironment> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<LookupTestEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    void init()
    {
        m_env->errors.clear();
        m_env->dialogs->messages.clear();
    }

    void patterns_data()
    {
        testdb::addBackendColumn();
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // the pattern when the dialog shows
        QTest::addColumn<QString>("pattern");  // after the search
        QTest::addColumn<QStringList>("ids");
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
            testdb::newBackendRow(b, "content") << "RadioButton1"
                                                << " silva "
                                                << "%%"
                                                << "%SILVA%" << QStringList{"1", "3"};
            testdb::newBackendRow(b, "starts") << "RadioButton2"
                                               << " so "
                                               << "%"
                                               << "SO%" << QStringList{"3"};
            testdb::newBackendRow(b, "ends") << "RadioButton3"
                                             << "ria"
                                             << "%"
                                             << "%RIA" << QStringList{"2"};
            testdb::newBackendRow(b, "quote") << "RadioButton2"
                                              << "d'a"
                                              << "%"
                                              << "D'A%" << QStringList{"2"};
        }
    }
    void patterns()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, radio);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, pattern);
        QFETCH(QStringList, ids);
        lookupFixture(backend);
        TF_PesquisaGlobal dialog;
        dialog.findChild<QRadioButton*>(radio)->setChecked(true);
        dialog.Query.setText(kSql);
        dialog.WordSearch = true;
        dialog.ResultField = 2;
        const QString text = dialog.Query.text();
        whenShown(&dialog, [&] {
            QCOMPARE(dialog.Query.paramByName("WordSearch").value.toString(), shown);
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 5);  // every row matches the empty search
            QVERIFY(dialog.Word_Search->text().isEmpty());
            dialog.Word_Search->setText(typed);
            dialog.B_Pesquisa->click();
            QCOMPARE(dialog.Query.paramByName("WordSearch").value.toString(), pattern);
            QCOMPARE(columnTexts(dialog.DBGrid1, 0), ids);
            QCOMPARE(dialog.Query.text(), text);  // a search never changes the text
            dialog.B_OK->click();
        });
        const QVariant result = dialog.Open();
        QCOMPARE(result, dialog.GetResults(2));
        QCOMPARE(dialog.GetResults(1).toString(), ids.first());
        QCOMPARE(m_env->errors, QStringList());
    }

    void resultsAndSorting_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void resultsAndSorting()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        TF_PesquisaGlobal dialog;
        dialog.Query.setText(kSql);
        dialog.WordSearch = true;
        dialog.ResultField = 2;
        const QStringList ascending{"ANA", "D'AVILA MARIA", "João Pereira", "SILVA JOSE", "Souza Silva"};
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        // Three clicks: ascending, descending, ascending; the search pattern
        // set before the clicks stays.
        whenShown(&dialog, [&] {
            dialog.Word_Search->setText("a");
            dialog.B_Pesquisa->click();
            for (const QStringList& order : {ascending, descending, ascending}) {
                dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
                QCOMPARE(m_env->errors, QStringList());
                QCOMPARE(columnTexts(dialog.DBGrid1, 1), order);
                QCOMPARE(dialog.Query.paramByName("WordSearch").value.toString(), QString("%A%"));
            }
            QVERIFY(dialog.Query.text().endsWith("order by \"nome\" ASC /* ORDER ASC */"));
            dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(1, 1));
            dialog.B_OK->click();
        });
        QCOMPARE(dialog.Open(), QVariant("D'AVILA MARIA"));
        QCOMPARE(dialog.GetResults(1).toInt(), 2);
        QVERIFY(!dialog.GetResults(3).isValid());

        // Cancel: Null, and the results of the accepted row stay.
        whenShown(&dialog, [&] {
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 5);
            dialog.B_Cancela->click();
        });
        QVERIFY(!dialog.Open().isValid());
        QCOMPARE(dialog.GetResults(2), QVariant("D'AVILA MARIA"));

        // Without the search line: no parameter is set, the panel is hidden.
        dialog.Query.setText("select id_entidade, nome from varko_ven.parte");
        dialog.WordSearch = false;
        dialog.ResultField = 1;
        whenShown(&dialog, [&] {
            QVERIFY(!dialog.Panel1->isVisible());
            QVERIFY(!dialog.Pesquisar1->isEnabled());
            dialog.DBGrid1->doubleClicked(dialog.DBGrid1->model()->index(0, 1));
        });
        QVERIFY(dialog.Open().isValid());
        QCOMPARE(m_env->errors, QStringList());
    }

    // The hourglass shows while a title click's query runs (SQLite's probe
    // reads the cursor from inside the statement).
    void hourglassWhileSorting()
    {
        lookupFixture(Backend::SQLite);
        TF_PesquisaGlobal dialog;
        dialog.Query.setText("select id_entidade, nome, cursor_probe() as cursor_shape from varko_ven.parte "
                             "where upper(nome) like :WordSearch");
        dialog.WordSearch = true;
        QStringList before, during;
        whenShown(&dialog, [&] {
            before = columnTexts(dialog.DBGrid1, 2);
            dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
            during = columnTexts(dialog.DBGrid1, 2);
        });
        dialog.Open();
        QCOMPARE(before, QStringList(5, "-1"));
        QCOMPARE(during, QStringList(5, QString::number(Qt::WaitCursor)));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Keys by focus: Enter in the search line or on a mode searches and moves
    // to the grid; in the grid Enter accepts, Esc cancels, F3 searches (with
    // the search line only); Esc and F3 do nothing in the search line. The
    // query is closed when the dialog has ended.
    void keys_data()
    {
        QTest::addColumn<bool>("wordSearch");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");  // searched, ok, cancel, nothing
        QTest::addColumn<bool>("gridFocus");  // after the key, when the dialog stays
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape, f3 = Qt::Key_F3;
        QTest::newRow("Enter in the search line") << true << "Word_Search" << enter << "searched" << true;
        QTest::newRow("Enter on a mode") << true << "RadioButton2" << enter << "searched" << true;
        QTest::newRow("Enter in the grid") << true << "DBGrid1" << enter << "ok" << false;
        QTest::newRow("Esc in the grid") << true << "DBGrid1" << esc << "cancel" << false;
        QTest::newRow("F3 in the grid") << true << "DBGrid1" << f3 << "searched" << true;
        QTest::newRow("Esc in the search line") << true << "Word_Search" << esc << "nothing" << false;
        QTest::newRow("F3 in the search line") << true << "Word_Search" << f3 << "nothing" << false;
        QTest::newRow("F3 without the search line") << false << "DBGrid1" << f3 << "nothing" << true;
    }
    void keys()
    {
        QFETCH(bool, wordSearch);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        QFETCH(bool, gridFocus);
        lookupFixture(Backend::SQLite);
        TF_PesquisaGlobal dialog;
        dialog.Query.setText(wordSearch ? kSql : QString("select id_entidade, nome from varko_ven.parte"));
        dialog.WordSearch = wordSearch;
        bool searched = false, stayed = false, grid = false;
        whenShown(&dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(dialog.Query.isActive());
            dialog.Word_Search->setText("silva");
            auto* target = dialog.findChild<QWidget*>(focus);
            target->setFocus();
            QCOMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(target, Qt::Key(key));
            searched = wordSearch && dialog.Query.paramByName("WordSearch").value.toString().contains("SILVA");
            stayed = dialog.isVisible();
            grid = dialog.DBGrid1->hasFocus();
        });
        const QVariant result = dialog.Open();
        QCOMPARE(m_env->errors, QStringList());
        QCOMPARE(searched, outcome == "searched");
        QCOMPARE(stayed, outcome == "searched" || outcome == "nothing");
        if (stayed)
            QCOMPARE(grid, gridFocus);
        QCOMPARE(result.isValid(), outcome == "ok");
        QVERIFY(!dialog.Query.isActive());
    }

    // A title click that the database rejects says "Erro no filtro!", puts
    // the old text back and reopens it; nothing reaches the exception event.
    void rejectedSort_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void rejectedSort()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        TF_PesquisaGlobal dialog;
        // The cut at the first "where" falls inside a column name.
        const QString sql =
            "select id_entidade as nowhere_id, nome from varko_ven.parte where upper(nome) like :WordSearch";
        dialog.Query.setText(sql);
        dialog.WordSearch = true;
        whenShown(&dialog, [&] {
            dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
            QCOMPARE(m_env->dialogs->messages.size(), 1);
            QCOMPARE(m_env->dialogs->messages[0].text, QString("Erro no filtro!"));
            QCOMPARE(m_env->dialogs->messages[0].icon, zui::Icon::Error);
            QCOMPARE(dialog.Query.text(), sql);
            QCOMPARE(dialog.DBGrid1->model()->rowCount(), 5);
            QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        });
        QVERIFY(!dialog.Open().isValid());
        QCOMPARE(m_env->errors, QStringList());
    }
};

QTEST_MAIN(TestWordLookup)
#include "tst_wordlookup.moc"
