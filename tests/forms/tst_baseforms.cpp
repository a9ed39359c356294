/*
 * Tests for the TF_Single_Form5 window and its common base TF_Global_Form5. They drive them
 * through Window, a subclass that fills ClientArea with two line edits, a grid and a multi-line
 * box, and overrides the handlers so each one records its name in the file-scope calls list.
 * maybeFail lets one chosen handler throw, either a std::runtime_error or a zapp::SilentAbort, so
 * a test can follow the failure to the application's exception event. Because calls, failIn and
 * failSilently are shared by every Window, init resets them before each test function. The checks
 * cover the strip's geometry and buttons, the glyphs, the border, Enter and Esc handling, and the
 * order of the create, show and destroy handlers.
 */
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "TF_Single_Form5.h"
#include "SpeedButton.h"
#include "Application.h"
#include "DialogService.h"

#include <stdexcept>

namespace {

// Handler names in the order they ran, from every Window alive. Tests compare whole lists, so init
// must clear it first.
QStringList calls;
// The handler that throws, and whether with a silent abort.
QString failIn;
bool failSilently = false;

// Throws only when handler equals failIn. After init clears failIn, no handler name passed here
// matches it, so nothing throws.
void maybeFail(const char* handler)
{
    if (failIn != QLatin1String(handler))
        return;
    if (failSilently)
        throw zapp::SilentAbort();
    // The message is the handler name plus " failed", which handlersReachTheExceptionEvent
    // compares word for word.
    throw std::runtime_error(std::string(handler) + " failed");
}

// A window as a derived form builds it: its own controls, handlers that call
// the base first.
class Window : public TF_Single_Form5 {
public:
    QLineEdit* edit1;
    QLineEdit* edit2;
    QTableView* grid;
    QPlainTextEdit* memo;
    QStandardItemModel model{2, 3};
    bool refuseClose = false;

    explicit Window(QWidget* parent = nullptr)
        : TF_Single_Form5(parent)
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
        for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(edit2), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(memo)})
            layout->addWidget(w);
    }
    // Records and may throw before it decides whether to close. With refuseClose the base is
    // skipped, so the window stays visible, which escAndSairClose relies on.
    void B_SairClick(QObject* sender) override
    {
        calls << "B_SairClick";
        maybeFail("B_SairClick");
        if (!refuseClose)
            TF_Single_Form5::B_SairClick(sender);
    }
    // The base runs first, so a throw from maybeFail comes after the base creation work has
    // already happened.
    void FormCreate(QObject* sender) override
    {
        TF_Single_Form5::FormCreate(sender);
        calls << "FormCreate";
        maybeFail("FormCreate");
    }
    void FormShow(QObject* sender) override
    {
        TF_Single_Form5::FormShow(sender);
        calls << "FormShow";
        maybeFail("FormShow");
    }
    void FormDestroy(QObject* sender) override
    {
        TF_Single_Form5::FormDestroy(sender);
        calls << "FormDestroy";
        maybeFail("FormDestroy");
    }
    // Fails before calling the base, so a throwing row skips the base key handling. It records
    // nothing in calls.
    void FormKeyPress(QObject* sender, QChar& key) override
    {
        maybeFail("FormKeyPress");
        TF_Single_Form5::FormKeyPress(sender, key);
    }
};

// The bounding box of the caption's navy pixels inside a widget's picture
// (the glyph is drawn in greys, the background is white).
QRect captionInk(const QImage& image)
{
    // Grows by union with one 1x1 rect per matching pixel and stays empty when none matches. White
    // and grey pixels have blue equal to red, so they never pass the >40 test.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() - c.red() > 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

}  // namespace

class TestBaseForms : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so rows never see calls or failure settings left by an
    // earlier test.
    void init()
    {
        calls.clear();
        failIn.clear();
        failSilently = false;
    }
    void strip();
    void sairCaptionIsWhole();
    void glyphsDrawTheStylesPictures();
    void border();
    void handlersReachTheExceptionEvent_data();
    void handlersReachTheExceptionEvent();
    void destroyHandler_data();
    void destroyHandler();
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
    QCOMPARE(w.PopupMenu3->actions(), QList<QAction*>{w.Sair1});
    w.show();
    // A 5-pixel top panel, the 30-pixel bar, the bevel line in the last 3 pixels.
    QCOMPARE(w.Panel_TopToolBar->geometry(), QRect(0, 0, w.width(), 5));
    QCOMPARE(w.ToolBar1->geometry(), QRect(0, 5, w.width(), 30));
    // The bar covers rows 5 to 34 and the bevel starts at row 34, so the bevel shares the bar's
    // last row: 34 + 3 = 37, the panel height checked above.
    QCOMPARE(w.Bevel_Panel->geometry(), QRect(0, 34, w.width(), 3));
    QCOMPARE(w.Panel_ToolBar->sizeHint().height(), 37);  // where derived windows place their controls from
    // Maps the button's origin into toolbar coordinates, so the check holds only if the whole
    // button lies on the bar.
    QVERIFY(w.ToolBar1->rect().contains(QRect(w.B_Sair->mapTo(w.ToolBar1, QPoint()), w.B_Sair->size())));
}

void TestBaseForms::sairCaptionIsWhole()
{
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // What the window shows of the button: the strip above the bevel line.
    const QRect button(w.B_Sair->mapTo(&w, QPoint()), w.B_Sair->size());
    // Clips the button down to and including the bevel's top row. Any caption pixels hidden below
    // that line are left out of the measure.
    const QRect visible = button & QRect(0, 0, w.width(), w.Bevel_Panel->y() + 1);
    const QRect ink = captionInk(w.grab(visible).toImage());
    QVERIFY(!ink.isEmpty());
    // A caption cut off by the bevel would measure shorter than the font's tight height for the
    // word. One pixel is allowed for rounding.
    const int textHeight = QFontMetrics(w.B_Sair->font()).tightBoundingRect("Sair").height();
    QVERIFY2(ink.height() >= textHeight - 1,
             qPrintable(QString("caption %1 px high of %2").arg(ink.height()).arg(textHeight)));
}

void TestBaseForms::glyphsDrawTheStylesPictures()
{
    // The strip's glyphs are decoded on first use; what they draw must be the
    // style's own picture in every size and state, and stay so after a release.
    for (int round = 0; round < 2; ++round) {
        for (const QStyle::StandardPixmap which : {QStyle::SP_DialogCloseButton, QStyle::SP_DirOpenIcon}) {
            // Checked twice: first as decoded on first use, then again after releaseGlyphs, to
            // show the glyphs decode the same way again.
            const QIcon glyph = standardGlyph(which);
            const QIcon style = QApplication::style()->standardIcon(which);
            QVERIFY(!glyph.isNull());
            QCOMPARE(glyph.availableSizes(), style.availableSizes());
            for (const int side : {12, 16, 32})
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    QCOMPARE(glyph.actualSize(QSize(side, side), mode), style.actualSize(QSize(side, side), mode));
                    QCOMPARE(glyph.pixmap(side, mode).toImage(), style.pixmap(side, mode).toImage());
                }
        }
        releaseGlyphs();
    }
}

void TestBaseForms::border()
{
    // The common base: fixed single border, whatever the window was given.
    TF_Global_Form5 global;
    global.show();
    QCOMPARE(global.size(), QSize(398, 210));
    QCOMPARE(global.minimumSize(), global.maximumSize());
    // Minimum and maximum size are equal, so the resize has no effect and the size stays 398x210.
    global.resize(600, 400);
    QCOMPARE(global.size(), QSize(398, 210));
    QVERIFY(!global.isSizeGripEnabled());

    // Single-record windows are sizeable.
    Window single;
    single.show();
    single.resize(600, 400);
    QCOMPARE(single.size(), QSize(600, 400));
}

void TestBaseForms::handlersReachTheExceptionEvent_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("silent");
    // Every handler gets two rows: one throwing a plain exception and one throwing a silent abort.
    for (const char* handler : {"FormCreate", "FormShow", "B_SairClick", "FormKeyPress", "FormDestroy"}) {
        QTest::newRow(handler) << QString(handler) << false;
        QTest::newRow(qPrintable(QString(handler) + ", silent abort")) << QString(handler) << true;
    }
}

void TestBaseForms::handlersReachTheExceptionEvent()
{
    QFETCH(QString, handler);
    QFETCH(bool, silent);
    failIn = handler;
    failSilently = silent;
    // Ownership passes to DialogService through the unique_ptr. The raw pointer is kept only to
    // read messages, and install(nullptr) at the end releases it.
    auto* dialogs = new zui::ScriptedDialogs;
    zui::DialogService::install(std::unique_ptr<zui::DialogService>(dialogs));
    zapp::Application app;
    QStringList errors;
    QList<QObject*> senders;
    app.setOnException([&](QObject* sender, const std::exception& e) {
        errors << QString::fromUtf8(e.what());
        senders << sender;
    });

    // A window's whole life, every handler driven the way a user drives it.
    Window* w = app.createForm<Window>();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->edit1->setFocus();
    QTest::keyClick(w->edit1, Qt::Key_Return);
    QTest::mouseClick(w->B_Sair, Qt::LeftButton);
    delete w;

    // A silent abort reaches the exception event not at all; any other failure reaches it exactly
    // once, with its message.
    QCOMPARE(errors, silent ? QStringList() : QStringList{handler + " failed"});
    if (!silent)
        QVERIFY(senders.first() != nullptr);
    QVERIFY(dialogs->messages.isEmpty());  // the exception event decides what is shown
    // FormDestroy still runs when an earlier handler in the same window threw.
    QVERIFY(calls.contains("FormDestroy"));
    zui::DialogService::install(nullptr);
}

void TestBaseForms::destroyHandler_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("plain delete of a created window") << 0;
    QTest::newRow("plain delete of an application window") << 1;
    QTest::newRow("deferred release") << 2;
}

void TestBaseForms::destroyHandler()
{
    QFETCH(int, how);
    zapp::Application app;
    // how 1 creates through the application and the others through TF_Single_Form5::create. Either
    // way FormCreate runs before the pointer is returned.
    Window* w = how == 1 ? app.createForm<Window>() : TF_Single_Form5::create<Window>();
    QCOMPARE(calls, QStringList{"FormCreate"});
    // The QPointer turns null once the window is destroyed, which proves the delete really
    // happened.
    QPointer<Window> alive(w);
    if (how == 2) {
        w->deleteLater();
        // Handles the pending deleteLater right away, so no event loop is needed to finish the
        // deferred release.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        delete w;
    }
    QVERIFY(alive.isNull());
    // Each of the three ways of destroying runs FormDestroy exactly once.
    QCOMPARE(calls, (QStringList{"FormCreate", "FormDestroy"}));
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
    // The model has 3 columns, so Enter on column 2 wraps back to column 0.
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
    // column -1 means the row does not start in the grid. Grid rows start on row 0 at the given
    // column.
    if (column >= 0)
        w.grid->setCurrentIndex(w.model.index(0, column));
    int returns = 0;
    // Only edit1 is watched. It stays at zero in every row, including the one that starts in
    // edit1.
    connect(w.edit1, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(returns, 0);  // the edit never receives the consumed Enter
    if (columnAfter >= 0)
        QCOMPARE(w.grid->currentIndex().column(), columnAfter);
    // Only the multi-line box may receive Enter as a line break; all other controls pass it on as
    // focus movement.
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
    // Esc and the click both go through the same B_SairClick override, each exactly once. So with
    // refuseClose, Esc cannot close the window by going around it.
    QCOMPARE(calls.count("B_SairClick"), 1);
    QCOMPARE(w.isVisible(), refuse);
}

void TestBaseForms::lifecycle()
{
    Window* w = TF_Single_Form5::create<Window>();
    QCOMPARE(calls, QStringList{"FormCreate"});
    w->show();
    w->hide();
    w->show();
    // FormCreate runs once, at create, while FormShow runs again on every show, including a show
    // after a hide.
    QCOMPARE(calls, (QStringList{"FormCreate", "FormShow", "FormShow"}));
    delete w;
    QCOMPARE(calls.count("FormDestroy"), 1);

    // Without create<>() the creation handler runs at the first showing.
    calls.clear();
    // Built without create<>(), so its FormCreate is deferred until show and comes right before
    // FormShow.
    Window shown;
    shown.show();
    QCOMPARE(calls, (QStringList{"FormCreate", "FormShow"}));
}

QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
