#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "C_Form5.h"

namespace {

QStringList calls;

// A window as a derived form builds it: its own controls, handlers that call
// the base first.
class Window : public TF_Single_Form5 {
public:
    QLineEdit* edit1;
    QLineEdit* edit2;
    QTableView* grid;
    QPlainTextEdit* memo;
    QStandardItemModel model {2, 3};
    bool refuseClose = false;

    Window()
    {
        auto* layout = new QVBoxLayout(ClientArea);
        edit1 = new QLineEdit(ClientArea);
        edit1->setObjectName("edit1");
        edit2 = new QLineEdit(ClientArea);
        edit2->setObjectName("edit2");
        grid = new QTableView(ClientArea);
        grid->setObjectName("grid");
        grid->setModel(&model);
        memo = new QPlainTextEdit(ClientArea);
        memo->setObjectName("memo");
        for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(edit2),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(memo)})
            layout->addWidget(w);
    }
    void B_SairClick(QObject* sender) override
    {
        calls << "B_SairClick";
        if (!refuseClose)
            TF_Single_Form5::B_SairClick(sender);
    }
    void FormCreate(QObject* sender) override
    {
        TF_Single_Form5::FormCreate(sender);
        calls << "FormCreate";
    }
    void FormShow(QObject* sender) override
    {
        TF_Single_Form5::FormShow(sender);
        calls << "FormShow";
    }
    void FormDestroy(QObject* sender) override
    {
        TF_Single_Form5::FormDestroy(sender);
        calls << "FormDestroy";
    }
};

} // namespace

class TestBaseForms : public QObject {
    Q_OBJECT
private slots:
    void init() { calls.clear(); }
    void strip();
    void enter_data();
    void enter();
    void escAndSairClose_data();
    void escAndSairClose();
    void lifecycle();
};

void TestBaseForms::strip()
{
    Window w;
    QCOMPARE(w.windowTitle(), QString("<Inserir um Título>"));
    QCOMPARE(w.Panel_ToolBar->height(), 37);
    QCOMPARE(w.B_Sair->text(), QString("&Sair"));
    QCOMPARE(w.B_Sair->toolTip(), QString("Fechar a tela"));
    QCOMPARE(w.B_Sair->size(), QSize(65, 26));
    QCOMPARE(w.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(w.PopupMenu3->actions(), QList<QAction*> {w.Sair1});
}

void TestBaseForms::enter_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<int>("columnAfter");
    QTest::addColumn<bool>("newLine");
    QTest::newRow("single-line edit moves on") << "edit1" << -1 << "edit2" << -1 << false;
    QTest::newRow("grid steps right") << "grid" << 1 << "grid" << 2 << false;
    QTest::newRow("grid wraps on its last column") << "grid" << 2 << "grid" << 0 << false;
    QTest::newRow("multi-line box keeps Enter") << "memo" << -1 << "memo" << -1 << true;
}

void TestBaseForms::enter()
{
    QFETCH(QString, start);
    QFETCH(int, column);
    QFETCH(QString, focusAfter);
    QFETCH(int, columnAfter);
    QFETCH(bool, newLine);

    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* from = w.findChild<QWidget*>(start);
    from->setFocus();
    if (column >= 0)
        w.grid->setCurrentIndex(w.model.index(0, column));
    int returns = 0;
    connect(w.edit1, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(returns, 0); // the edit never receives the consumed Enter
    if (columnAfter >= 0)
        QCOMPARE(w.grid->currentIndex().column(), columnAfter);
    QCOMPARE(w.memo->toPlainText().contains('\n'), newLine);
    QVERIFY(w.isVisible());
}

void TestBaseForms::escAndSairClose_data()
{
    QTest::addColumn<bool>("esc");
    QTest::addColumn<bool>("refuse");
    QTest::newRow("Esc") << true << false;
    QTest::newRow("click on Sair") << false << false;
    QTest::newRow("Esc follows an overridden Sair") << true << true;
}

void TestBaseForms::escAndSairClose()
{
    QFETCH(bool, esc);
    QFETCH(bool, refuse);
    Window w;
    w.refuseClose = refuse;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.edit2->setFocus();
    if (esc)
        QTest::keyClick(w.edit2, Qt::Key_Escape);
    else
        QTest::mouseClick(w.B_Sair, Qt::LeftButton);
    QCOMPARE(calls.count("B_SairClick"), 1);
    QCOMPARE(w.isVisible(), refuse);
}

void TestBaseForms::lifecycle()
{
    Window* w = TF_Single_Form5::create<Window>();
    QCOMPARE(calls, QStringList {"FormCreate"});
    w->show();
    w->hide();
    w->show();
    QCOMPARE(calls, (QStringList {"FormCreate", "FormShow", "FormShow"}));
    QPointer<Window> alive(w);
    w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
    QCOMPARE(calls.last(), QString("FormDestroy"));

    // Without create<>() the creation handler runs at the first showing.
    calls.clear();
    Window shown;
    shown.show();
    QCOMPARE(calls, (QStringList {"FormCreate", "FormShow"}));
}

QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
