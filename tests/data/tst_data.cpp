// The data module and the session queries: the design-time parameters, the
// default company, the localizer file beside the executable and the five
// session queries on SQLite and PostgreSQL (the language dispatcher: tst_languages).
#include "SessionQueries.h"
#include "TDataModule_Library.h"
#include "hostsupport.h"
#include "testdb.h"
#include "zdb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray bitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray withGraphicHeader(const QByteArray& bmp, quint32 size)
{
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(0x0100, header.data() + 2);
    qToLittleEndian<quint32>(size, header.data() + 4);
    return header + bmp;
}

QString translationFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
}

// A host database with companies, and the data module's Database1 on it.
class Fixture {
public:
    explicit Fixture(testdb::Backend backend)
        : db(testdb::TestDatabase::create(backend))
        , host(QStringLiteral("Host"))
    {
        host.setDriverName(db->url());
        const QByteArray bmp = bitmap(4, 3);
        addCompany(7, QStringLiteral("Frigorífico São João ltda"), withGraphicHeader(bmp, quint32(bmp.size())));
        addCompany(8, QStringLiteral("Abc"), bmp);
        addCompany(9, QStringLiteral("Sem imagem"), QByteArray("not a bitmap at all"));
        addCompany(10, QStringLiteral("Sem logotipo"), QVariant());
    }
    void addCompany(int code, const QString& name, const QVariant& logo)
    {
        zdb::Query q(QStringLiteral("Host"));
        q.setText(QStringLiteral("insert into varko_fis.empresa (codigo_empresa, razao_social, logotipo) "
                                 "values (:c, :n, :l)"));
        q.paramByName(QStringLiteral("c")).setInteger(code);
        q.paramByName(QStringLiteral("n")).setString(name);
        q.paramByName(QStringLiteral("l")).value = logo;
        q.execSql();
    }

    std::unique_ptr<testdb::TestDatabase> db;
    zdb::Database host;
    TDataModule_Library dataModule;
};

}  // namespace

class TestData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { hostdb::installOpenHook(); }
    void cleanup()
    {
        QDir().rmdir(translationFile());
        QFile::remove(translationFile());
    }

    void designParameters()
    {
        const QStringList p = TDataModule_Library::designParams(QStringLiteral("sqlite:/x"), QStringLiteral("u"),
                                                                QStringLiteral("secret"));
        QCOMPARE(p.size(), 21);
        QCOMPARE(p.first(), QStringLiteral("SERVER NAME=sqlite:/x"));
        QCOMPARE(p.mid(18),
                 (QStringList{QStringLiteral("USER NAME=u"), QStringLiteral("PASSWORD=secret"),
                              QStringLiteral("DEFAULT COMPANY=1")}));
        TDataModule_Library dm;
        dm.Database1.setParams(p);
        // Never shown, not even through the module's properties.
        QVERIFY(dm.databaseParams().contains(QStringLiteral("PASSWORD=*****")));
        QVERIFY(!dm.databaseParams().join(QLatin1Char('\n')).contains(QLatin1String("secret")));
    }

    void defaultCompany_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<double>("company");
        QTest::newRow("seven") << QStringList{QStringLiteral("DEFAULT COMPANY=7")} << 7.0;
        QTest::newRow("blanks around") << QStringList{QStringLiteral("DEFAULT COMPANY= 12 ")} << 12.0;
        QTest::newRow("absent") << QStringList{QStringLiteral("LANGUAGE=2")} << 1.0;
        QTest::newRow("empty") << QStringList{QStringLiteral("DEFAULT COMPANY=")} << 1.0;
        QTest::newRow("not a number") << QStringList{QStringLiteral("DEFAULT COMPANY=x")} << 1.0;
        QTest::newRow("first of two") << QStringList{QStringLiteral("DEFAULT COMPANY=3"),
                                                     QStringLiteral("DEFAULT COMPANY=4")}
                                      << 3.0;
    }
    void defaultCompany()
    {
        QFETCH(QStringList, params);
        QFETCH(double, company);
        zdb::Session session(QStringLiteral("T"));
        zdb::Database db(QStringLiteral("Data_Base"), session);
        db.setParams(params);
        QCOMPARE(TDataModule_Library::defaultCompany(db), company);
    }

    void logo_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("size");
        const QByteArray bmp = bitmap(5, 2);
        QTest::newRow("bitmap") << bmp << QSize(5, 2);
        QTest::newRow("graphic header") << withGraphicHeader(bmp, quint32(bmp.size())) << QSize(5, 2);
        QTest::newRow("header with a wrong size") << withGraphicHeader(bmp, 3) << QSize();
        QTest::newRow("not a bitmap") << QByteArray("GIF89a........") << QSize();
        QTest::newRow("shorter than a header") << QByteArray("BM") << QSize();
    }
    void logo()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, size);
        const QImage image = decodeLogo(stored);
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(image.size(), size);
    }

    void asciiUpperLeavesAccentsAlone()
    {
        QCOMPARE(asciiUpper(QStringLiteral("Frigorífico São João ltda 1º")),
                 QStringLiteral("FRIGORíFICO SãO JOãO LTDA 1º"));
    }

    void localizerLanguages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("cancel");
        const QString two = QStringLiteral("; localizer\n[English]\nCancel=Cancel\n"
                                           "[Portuguese]\nCancel=\"Cancelar\"\n&Undo=&Desfazer\n");
        QTest::newRow("second language") << two << 1 << QStringLiteral("Cancelar");
        QTest::newRow("first language") << two << 0 << QStringLiteral("Cancel");
        QTest::newRow("index past the last") << two << 7 << QStringLiteral("Cancelar");
        QTest::newRow("one language only")
            << QStringLiteral("[Portuguese]\nCancel=Cancelar\n") << 1 << QStringLiteral("Cancelar");
    }
    void localizerLanguages()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, cancel);
        TcxLocalizer localizer;
        localizer.loadFromText(text);
        localizer.setLanguageIndex(index);
        localizer.setActive(true);
        QCOMPARE(QCoreApplication::translate("QDialogButtonBox", "Cancel"), cancel);
        localizer.setActive(false);
        QCOMPARE(QCoreApplication::translate("QDialogButtonBox", "Cancel"), QStringLiteral("Cancel"));
    }

    void translationFileBesideTheExecutable()
    {
        {
            TDataModule_Library dm;
            dm.DataModuleCreate(&dm);  // absent: nothing happens
            QVERIFY(!dm.cxLocalizer.active());
        }
        QFile file(translationFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[English]\n&Undo=&Undo\n[Portuguese]\n&Undo=&Desfazer\n");
        file.close();
        {
            TDataModule_Library dm;
            dm.DataModuleCreate(&dm);
            QVERIFY(dm.cxLocalizer.active());
            QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Desfazer"));
        }
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
        QFile::remove(translationFile());
        // Present but unreadable: the failure reaches the caller, the localizer stays off.
        QVERIFY(QDir().mkdir(translationFile()));
        TDataModule_Library dm;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dm.DataModuleCreate(&dm));
        QVERIFY(!dm.cxLocalizer.active());
    }

    void sessionQueries_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void sessionQueries()
    {
        ZID_FETCH_BACKEND(backend);
        Fixture f(backend);
        f.dataModule.Database1.attach(f.host.handle());

        QCOMPARE(EmpresaAtual(), QVariant(0));  // no current company yet
        QVERIFY(LogotipoEmpresa().isNull());
        f.dataModule.SetEmpresa(7);
        QCOMPARE(EmpresaAtual(), QVariant(7));
        QCOMPARE(LogotipoEmpresa().size(), QSize(4, 3));  // stored with the graphic header
        f.dataModule.SetEmpresa(8);
        QCOMPARE(LogotipoEmpresa().size(), QSize(4, 3));
        for (double company : {9.0, 10.0, 99.0}) {
            f.dataModule.SetEmpresa(company);
            QVERIFY(LogotipoEmpresa().isNull());
        }

        QCOMPARE(NomeEmpresa(7), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
        QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(-3), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(99), QString());

        QVERIFY(!UsuarioBanco().isEmpty());
        // The server's time of day, not only its date.
        const QDateTime server = DataHoraServidor();
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void afterConnect_data()
    {
        QTest::addColumn<testdb::Backend>("backend");
        QTest::addColumn<QString>("company");  // the DEFAULT COMPANY line, if any
        QTest::addColumn<int>("current");
        for (testdb::Backend b : {testdb::Backend::SQLite, testdb::Backend::PostgreSQL}) {
            const char* name = b == testdb::Backend::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: seven", name) << b << QStringLiteral("DEFAULT COMPANY=7") << 7;
            QTest::addRow("%s: absent", name) << b << QString() << 1;
            QTest::addRow("%s: not a number", name) << b << QStringLiteral("DEFAULT COMPANY=x") << 1;
        }
    }
    void afterConnect()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, company);
        QFETCH(int, current);
        Fixture f(backend);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("zid050.ini"));
        QSettings(settings, QSettings::IniFormat)
            .setValue(QStringLiteral("Database/RolePassword"), testdb::TestDatabase::rolePassword());
        qputenv("ZID050_SETTINGS", settings.toUtf8());
        auto restore = qScopeGuard([] { qunsetenv("ZID050_SETTINGS"); });
        zdb::Database& db = f.dataModule.Database1;
        db.setDriverName(f.db->url());
        db.setParams(company.isEmpty() ? QStringList() : QStringList{company});
        QCOMPARE(EmpresaAtual(), QVariant(current));  // the first query logs in
        QVERIFY(db.connected() && !db.attached());
        db.close();

        // Borrowing the host's connection runs none of it.
        db.setParams({QStringLiteral("DEFAULT COMPANY=7")});
        db.attach(f.host.handle());
        QCOMPARE(EmpresaAtual(), QVariant(0));
    }

    void logoNeverFails()
    {
        // No database at all behind "Data_Base": no image, no exception.
        TDataModule_Library dm;
        dm.Database1.setDriverName(QStringLiteral("sqlite:/nonexistent/zid050"));
        QVERIFY(LogotipoEmpresa().isNull());
        QVERIFY_THROWS_EXCEPTION(zdb::DbError, EmpresaAtual());
    }
};

QTEST_MAIN(TestData)
#include "tst_data.moc"
