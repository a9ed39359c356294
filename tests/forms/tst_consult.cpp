// TF_Consult_Form5: the strip it adds, "&Localizar" completing the pending
// edit, and title clicks that sort the grid's query through the marker lines
// on both backends, keeping a derived window's filter line.

#include "TF_Consult_Form5.h"
#include "ClauseRewriting.h"
#include "QueryModel.h"
#include "Application.h"
#include "DialogService.h"
#include "lookupfixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A consultation window as a derived one builds it.
class Consulta : public TF_Consult_Form5 {
public:
    // Declared before model, because model binds to it in its initializer and members are built in
    // declaration order.
    zdb::Query query;
    QueryModel model{query};
    QLineEdit* edit;
    QTableView* grid;
    QStringList calls;

    Consulta()
    {
        auto* layout = new QVBoxLayout(ClientArea);
        edit = new QLineEdit(ClientArea);
        grid = new QTableView(ClientArea);
        grid->setModel(&model);
        layout->addWidget(edit);
        layout->addWidget(grid);
        // Connects the grid's header clicks to sorting, which titleClicks checks through the
        // query's lines.
        bindTitleClick(grid);
        // Records the edit's completion into the same list as the search, so the test can see
        // which came first.
        connect(edit, &QLineEdit::editingFinished, this, [this] { calls << "editingFinished"; });
    }
    // The base runs first, then "search" is recorded. An editingFinished raised by the base
    // therefore comes earlier in calls.
    void B_LocalizaClick(QObject* sender) override
    {
        TF_Consult_Form5::B_LocalizaClick(sender);
        calls << "search";
    }
};

}  // namespace

class TestConsult : public QObject {
    Q_OBJECT
    std::unique_ptr<zapp::Application> m_app;
    QStringList m_errors;

private slots:
    // Dialogs are installed before the Application is built. Every exception that reaches the
    // event is collected into m_errors.
    void initTestCase()
    {
        zui::DialogService::install(std::make_unique<zui::ScriptedDialogs>());
        m_app = std::make_unique<zapp::Application>();
        m_app->setOnException([this](QObject*, const std::exception& e) { m_errors << QString::fromUtf8(e.what()); });
    }
    void cleanupTestCase()
    {
        // Tears down in the reverse order of setup: fixtures, then the application, then the
        // dialog service.
        dropLookupFixtures();
        m_app.reset();
        zui::DialogService::install(nullptr);
    }
    void init() { m_errors.clear(); }

    void strip()
    {
        Consulta w;
        QStringList names;
        // Keeps only visible actions that carry a widget, so hidden buttons such as b_grafico are
        // missing from the list.
        for (QAction* a : w.ToolBar1->actions())
            if (QWidget* widget = w.ToolBar1->widgetForAction(a); widget && a->isVisible())
                names << widget->objectName();
        QCOMPARE(names,
                 (QStringList{"B_Sair", "ToolButton1", "B_Localiza", "b_detalhe", "b_imprime", "Panel_Separator_1"}));
        QCOMPARE(w.B_Sair->toolTip(), QString("Fechar a janela"));
        QCOMPARE(w.B_Localiza->toolTip(), QString("Localiza um registro"));
        QCOMPARE(w.b_grafico->text(), QString("&Gráfico"));
    }

    void localizaCompletesTheEdit()
    {
        Consulta w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.edit->setFocus();
        QTest::keyClicks(w.edit, "abc");
        w.B_Localiza->click();
        // Pressing Localizar finishes the pending edit before searching, and focus leaves the
        // edit.
        QCOMPARE(w.calls, (QStringList{"editingFinished", "search"}));
        QVERIFY(!w.edit->hasFocus());
    }

    void titleClicks_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void titleClicks()
    {
        ZID_FETCH_BACKEND(backend);
        lookupFixture(backend);
        Consulta w;
        w.query.setSql({"select id_entidade, nome", "from varko_ven.parte"});
        w.model.open();
        // Emits the header's signal directly instead of clicking with the mouse, so no window
        // needs to be shown.
        auto click = [&](int column) { w.grid->horizontalHeader()->sectionClicked(column); };

        click(1);
        // The first click appends both marker lines and an ORDER BY on the clicked column's quoted
        // name.
        QCOMPARE(w.query.sql(),
                 (QStringList{"select id_entidade, nome", "from varko_ven.parte", clauses::kWhereMarker,
                              clauses::kOrderByMarker, "ORDER BY \"nome\""}));
        QCOMPARE(columnTexts(w.grid, 1).first(), QString("ANA"));

        // A filter placed by the derived window stays through later clicks.
        QStringList lines = w.query.sql();
        // Index 3 falls right after kWhereMarker, which is where a derived window puts its filter.
        // The later clicks replace only the ORDER BY line.
        lines.insert(3, "where id_entidade > 2");
        w.query.setSql(lines);
        click(0);
        click(1);
        QCOMPARE(w.query.sql(),
                 (QStringList{"select id_entidade, nome", "from varko_ven.parte", clauses::kWhereMarker,
                              "where id_entidade > 2", clauses::kOrderByMarker, "ORDER BY \"nome\""}));
        // The filter id_entidade > 2 leaves three rows, sorted by name.
        QCOMPARE(columnTexts(w.grid, 1), (QStringList{"ANA", "João Pereira", "Souza Silva"}));
        QCOMPARE(m_errors, QStringList());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // The hourglass shows while the sorted query runs.
        if (backend == testdb::Backend::SQLite) {
            // The probe column reports the override cursor's shape while the query runs. The plain
            // open expects -1 and the sorted reopen expects Qt::WaitCursor in all 5 rows.
            w.query.setSql({"select id_entidade, nome, cursor_probe() as cursor_shape from varko_ven.parte"});
            w.model.open();
            QCOMPARE(columnTexts(w.grid, 2).first(), QString::number(-1));
            click(1);
            QCOMPARE(columnTexts(w.grid, 2), QStringList(5, QString::number(Qt::WaitCursor)));
            QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        }

        // A text that already ends with its own ORDER BY gets a second one:
        // the database's refusal reaches the exception event, the query stays closed.
        w.query.setSql({"select id_entidade, nome from varko_ven.parte order by id_entidade"});
        w.model.open();
        click(1);
        // The failed sort reaches the exception event once, leaves the query closed and the model
        // empty, and still restores the cursor.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!w.query.isActive());
        QCOMPARE(w.model.rowCount(), 0);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(TestConsult)
#include "tst_consult.moc"
