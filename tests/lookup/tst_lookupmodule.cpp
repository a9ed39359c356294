// The module creates the three lookup dialogs when it loads, hidden and owned
// by its application window, and frees them at LibExit.

#include "zid050_host.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QtTest>

namespace {

// QPointer entries become null when their dialog is deleted, which is how the test sees LibExit
// free them. Dialogs that have a parent are still windows, so topLevelWidgets lists them.
QList<QPointer<QWidget>> lookupDialogs()
{
    QList<QPointer<QWidget>> found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName().startsWith(QLatin1String("F_PesquisaGlobal")))
            found << top;
    return found;
}

}  // namespace

class TestLookupModule : public QObject {
    Q_OBJECT
private slots:
    void createdAtLoadFreedAtLibExit()
    {
        // Set before the library loads, so the module reads it at load time.
        qputenv("ZID050_DIALOGS", "scripted");
        zidhost::Library library(QStringLiteral(ZID050_LIBRARY));
        const QList<QPointer<QWidget>> dialogs = lookupDialogs();
        QStringList names;
        for (const auto& d : dialogs) {
            names << d->objectName();
            QVERIFY(!d->isVisible());
            QCOMPARE(d->parentWidget()->objectName(), QStringLiteral("zid050.ApplicationWindow"));
        }
        names.sort();
        QCOMPARE(names, (QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"}));
        // After libExit every dialog found at load must have been deleted; the library is unloaded
        // only afterwards.
        library.libExit();
        for (const auto& d : dialogs)
            QVERIFY(d.isNull());
        library.unload();
    }
};

QTEST_MAIN(TestLookupModule)
#include "tst_lookupmodule.moc"
