// The module-side application object: exception routing, window ownership,
// modal showing, and the clock rule of the report entry point.
#include "Application.h"
#include "DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QTimeZone>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <stdexcept>

using namespace zapp;

// Each slot runs against a freshly installed ScriptedDialogs, so any message counted here was
// shown by that slot alone and never by an earlier one.
class TestApplication : public QObject {
    Q_OBJECT

private:
    // A non-owning pointer into the dialogs that init hands over to DialogService; the slots use
    // it to read what the default display recorded.
    zui::ScriptedDialogs* m_dialogs = nullptr;

private slots:
    // QtTest calls init before every test function, so each slot starts with an empty message
    // list.
    void init()
    {
        auto dialogs = std::make_unique<zui::ScriptedDialogs>();
        // The pointer is taken before the move, because after std::move the unique_ptr no longer
        // holds the object.
        m_dialogs = dialogs.get();
        zui::DialogService::install(std::move(dialogs));
    }

    void clocksDisagree_data()
    {
        QTest::addColumn<qint64>("offsetMs");  // server minus local
        QTest::addColumn<bool>("disagree");
        // The limit is 3 × 3600 × 1000 = 10,800,000 ms. Offsets of exactly ±10,800,000 must not
        // disagree and ±10,800,001 must, so the boundary counts as agreement on both sides.
        const qint64 limit = 3 * 3600 * 1000;
        QTest::newRow("same") << qint64(0) << false;
        QTest::newRow("server exactly 3 h ahead") << limit << false;
        QTest::newRow("server exactly 3 h behind") << -limit << false;
        QTest::newRow("server a moment more ahead") << limit + 1 << true;
        QTest::newRow("server a moment more behind") << -limit - 1 << true;
        QTest::newRow("a day apart") << qint64(24) * 3600 * 1000 << true;
    }
    void clocksDisagree()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(bool, disagree);
        // Across midnight, so that the date takes part as well as the time.
        const QDateTime local(QDate(2026, 3, 1), QTime(23, 30), Qt::LocalTime);
        // The server time goes first and the local time second. With +10,800,000 ms, 23:30 on 1
        // March becomes 02:30 on 2 March, and the row still expects agreement.
        QCOMPARE(zapp::clocksDisagree(local.addMSecs(offsetMs), local), disagree);
    }

    void clocksCompareWallClockValues()
    {
        // The server's wall clock is compared as it reads, whatever the zone. Both clocks carry explicit
        // zones nine hours apart, so that a comparison of instants disagrees wherever the test runs.
        const QDateTime local(QDate(2026, 3, 1), QTime(12, 0), QTimeZone(3 * 3600));
        // As instants these are 09:00 UTC and 20:59:59 UTC, almost 12 h apart. As wall clocks they
        // are 12:00 and 14:59:59, 2 h 59 min 59 s apart, which is inside the limit.
        const QDateTime server(QDate(2026, 3, 1), QTime(14, 59, 59), QTimeZone(-6 * 3600));
        QVERIFY(!zapp::clocksDisagree(server, local));
        // Two more seconds make the wall-clock gap 3 h 0 min 1 s, past the inclusive 3 h limit.
        QVERIFY(zapp::clocksDisagree(server.addSecs(2), local));
    }

    void exceptionsReachTheExceptionEvent()
    {
        Application app;
        QObject sender;
        QObject* seenSender = nullptr;
        QString seen;
        app.setOnException([&](QObject* s, const std::exception& e) {
            seenSender = s;
            seen = QString::fromUtf8(e.what());
        });
        // handle runs the callable and passes the caught std::exception, with the sender given, to
        // the exception event.
        handle(&sender, [] { throw std::runtime_error("ORA-00001: unique constraint"); });
        QCOMPARE(seen, QStringLiteral("ORA-00001: unique constraint"));
        QCOMPARE(seenSender, &sender);

        // An exception of a type other than std::exception still reaches the event, with the text
        // "Unknown exception".
        handle(&sender, [] { throw 42; });
        QCOMPARE(seen, QStringLiteral("Unknown exception"));

        // The text is cleared so that the next check can show that SilentAbort reached neither the
        // event nor the default display.
        seen.clear();
        handle(&sender, [] { throw SilentAbort(); });
        QVERIFY(seen.isEmpty());
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void defaultDisplayWithoutEventOrWhenTheEventFails()
    {
        Application app;
        // No event is set yet, so this error goes to the default display and is recorded with the
        // error icon.
        handle(nullptr, [] { throw std::runtime_error("first"); });
        app.setOnException([](QObject*, const std::exception&) { throw std::runtime_error("translation failed"); });
        // The event itself throws here, so the text shown is the event's own failure, not
        // "second".
        handle(nullptr, [] { throw std::runtime_error("second"); });
        QCOMPARE(m_dialogs->messages.size(), 2);
        QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("first"));
        QCOMPARE(m_dialogs->messages[0].icon, zui::Icon::Error);
        QCOMPARE(m_dialogs->messages[1].text, QStringLiteral("translation failed"));
        // The same two messages are readable through the application's scriptedMessages, the
        // property that tst_module reads through Qt.
        QCOMPARE(app.scriptedMessages().size(), 2);

        // The throwing handler is removed before app goes out of scope.
        app.setOnException({});
    }

    void exceptionEventEndsWithTheApplication()
    {
        // seen outlives the Application, so the check below reads a live string. The expected
        // result is that the handler is no longer called once its object is gone.
        QString seen;
        {
            Application app;
            app.setOnException([&](QObject*, const std::exception& e) { seen = QString::fromUtf8(e.what()); });
        }
        // Gone with its object: the default display takes over, nothing dangles.
        handle(nullptr, [] { throw std::runtime_error("late"); });
        QVERIFY(seen.isEmpty());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("late"));
    }

    void guardPassesSignalArguments()
    {
        Application app;
        QString seen;
        app.setOnException([&](QObject*, const std::exception& e) { seen = QString::fromUtf8(e.what()); });
        QObject source;
        QString name;
        // guard wraps a handler that takes the signal's argument. The exception thrown after name
        // is set goes to the exception event instead of escaping into Qt's signal emission.
        connect(&source, &QObject::objectNameChanged, &source, guard(&source, [&](const QString& n) {
            name = n;
            throw std::runtime_error("handler failed");
        }));
        source.setObjectName(QStringLiteral("x"));
        QCOMPARE(name, QStringLiteral("x"));
        QCOMPARE(seen, QStringLiteral("handler failed"));
    }

    void windowsBelongToTheApplication()
    {
        // The QPointers become null when their objects are destroyed. This lets the checks after
        // the scope show that the forms went with the Application.
        QPointer<QWidget> window;
        QPointer<QDialog> dialog;
        {
            Application app;
            QCOMPARE(Application::instance(), &app);
            // The Application hangs under the existing qApp and creates no QApplication of its
            // own.
            QCOMPARE(app.parent(), qApp);  // the host's application, none created
            window = app.createForm<QWidget>();
            dialog = app.createForm<QDialog>();
            // The static_cast gives the initializer list a single element type, QWidget*.
            for (QWidget* w : {window.data(), static_cast<QWidget*>(dialog.data())}) {
                QVERIFY(w->isWindow());
                QCOMPARE(w->parentWidget(), app.applicationWindow());
                // Qt::WA_QuitOnClose is off, so closing one of these forms cannot end the host's
                // application.
                QVERIFY(!w->testAttribute(Qt::WA_QuitOnClose));
            }
            // Repeated calls give the same window, so every form shares one parent.
            QCOMPARE(app.applicationWindow(), app.applicationWindow());
        }
        QVERIFY(!window);
        QVERIFY(!dialog);
        QCOMPARE(Application::instance(), nullptr);
    }

    void showModalReturnsWhenTheWindowCloses_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("destroy");
        QTest::newRow("window closed") << false << false;
        QTest::newRow("window destroyed") << false << true;
        QTest::newRow("dialog closed") << true << false;
    }
    void showModalReturnsWhenTheWindowCloses()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, destroy);
        Application app;
        // A QPointer is used because the "window destroyed" row deletes the form inside showModal.
        QPointer<QWidget> w = dialog ? app.createForm<QDialog>() : app.createForm<QWidget>();
        bool wasModal = false;
        // The timer fires with zero delay once showModal's event loop runs, so the lambda sees the
        // window while it is shown. Using w as the context drops the call if w is already gone.
        QTimer::singleShot(0, w, [&] {
            wasModal = w->isVisible() && w->isModal();
            if (destroy)
                Application::release(w);
            else
                w->close();
        });
        // showModal must block until the window closes or is released. The checks below are only
        // reached if it returns in both cases.
        Application::showModal(w);
        QVERIFY(wasModal);
        // After release, w is null, so visibility is checked only for the rows that close the
        // window.
        if (!destroy) {
            QVERIFY(w);
            QVERIFY(!w->isVisible());
        }
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
