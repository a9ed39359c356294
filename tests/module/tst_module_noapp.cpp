// A host process without a Qt application: the module brings its own while
// it is loaded and takes it away when it is unloaded.
#include "zid050.h"

#include <QApplication>
#include <QLibrary>
#include <QtTest>

class TestModuleWithoutApplication : public QObject {
    Q_OBJECT

private slots:
    void moduleCreatesAndRemovesItsApplication()
    {
        QVERIFY(!QCoreApplication::instance());
        qputenv("ZID050_DIALOGS", "scripted");
        QLibrary library(QStringLiteral(ZID050_LIBRARY));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        QVERIFY(qobject_cast<QApplication*>(QCoreApplication::instance()));
        const auto libExit = reinterpret_cast<ZidLibExit>(library.resolve("LibExit"));
        QVERIFY(libExit);
        libExit();
        QVERIFY(library.unload());
        QVERIFY(!QCoreApplication::instance());
    }
};

QTEST_APPLESS_MAIN(TestModuleWithoutApplication)
#include "tst_module_noapp.moc"
