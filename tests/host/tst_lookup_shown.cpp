// zid050 lookup with a display, the dialog driven as a user drives it (on the
// offscreen platform): OK on an empty grid chooses nothing and exits 3, as
// the headless run does; OK on a row prints it.

#include "commands.h"
#include "testdb.h"

#include "LookupDialog.h"

#include <QApplication>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// This program stands for a workstation with a display.
bool headless()
{
    return false;
}

namespace {

// Runs the command while a user clicks OK once the dialog has searched; what
// it printed on standard output comes back in out.
int lookupClickingOk(const QStringList& args, QString& out)
{
    QTimer user;
    user.setInterval(20);
    int seen = 0;  // the command searches as soon as the dialog shows; the user looks a moment later
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<LookupDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && ++seen == 3) {
            user.stop();
            dialog->B_OK->click();
        }
    });
    user.start();

    QTemporaryFile capture;
    if (!capture.open())
        qFatal("no temporary file");
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(capture.handle(), 1);
    const int code = cmdLookup(args);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    capture.seek(0);
    out = QString::fromUtf8(capture.readAll());
    return code;
}

}  // namespace

class TestLookupShown : public QObject {
    Q_OBJECT

private slots:
    void okOnTheGrid_data()
    {
        testdb::addBackendColumn();
        QTest::addColumn<QStringList>("args");  // after --db URL
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");
        const QString parties = "select e.id_entidade as codigo, e.nome from varko_ven.entidade e";
        const QString word = parties + " where upper(e.nome) like :WordSearch";
        for (testdb::Backend b : {testdb::Backend::SQLite, testdb::Backend::PostgreSQL}) {
            for (const char* dialog : {"predicate2", "predicate5"})
                testdb::newBackendRow(b, QString("%1, nothing found").arg(dialog))
                    << QStringList{"--dialog", dialog, "--sql", parties, "--column", "nome", "--value", "zzzz"} << 3
                    << QString();
            testdb::newBackendRow(b, "word, nothing found")
                << QStringList{"--dialog", "word", "--sql", word, "--value", "zzzz"} << 3 << QString();
            testdb::newBackendRow(b, "a row")
                << QStringList{"--dialog", "predicate2", "--sql", parties} << 0 << QString("codigo\tnome");
        }
    }
    void okOnTheGrid()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        auto db = testdb::TestDatabase::create(backend, true);
        QString out;
        const int code = lookupClickingOk(QStringList{"--db", db->url()} + args, out);
        QCOMPARE(code, exitCode);
        QCOMPARE(out.section(u'\n', 0, 0), firstLine);
    }
};

QTEST_MAIN(TestLookupShown)
#include "tst_lookup_shown.moc"
