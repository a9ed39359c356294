// The binding generator: clear errors for faulty schema files, and the names it gives what C++ cannot spell.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstSoapGen : public QObject
{
    Q_OBJECT

    // Runs the generator on one schema file; returns its exit code, with its error text or the header it wrote.
    static int generate(const QByteArray &schema, QString &output)
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("b.soap")));
        if (!f.open(QIODevice::WriteOnly) || f.write(schema) != schema.size())
            return -1;
        f.close();
        QProcess p;
        p.start(QStringLiteral(ZID_SOAPGEN), {QStringLiteral("Bind"), dir.filePath(QStringLiteral("out")), f.fileName()});
        if (!p.waitForFinished(60000))
            return -1;
        output = QString::fromUtf8(p.readAllStandardError());
        QFile h(dir.filePath(QStringLiteral("out/Bind.h")));
        if (p.exitCode() == 0 && h.open(QIODevice::ReadOnly))
            output = QString::fromUtf8(h.readAll());
        return p.exitCode();
    }

private slots:
    void rejectsFaultySchemas_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QString>("error");
        const QByteArray ns = "namespace a \"urn:a\"\n";
        QTest::newRow("unknown type") << ns + "class A ns=a\nmember X Nada\n" << "b.soap:2: unknown type \"Nada\"";
        QTest::newRow("unknown namespace") << ns + "class A ns=b\n" << "b.soap:2: unknown namespace \"b\"";
        QTest::newRow("member outside a class") << ns + "member X string\n" << "b.soap:2: member outside a type class";
        QTest::newRow("element of unknown class") << ns + "element A of B\n" << "b.soap:2: unknown class \"B\"";
        QTest::newRow("unterminated quote") << QByteArray("namespace a \"urn:a\n") << "b.soap:1: unterminated quote";
        QTest::newRow("unknown statement") << ns + "klass A ns=a\n" << "b.soap:2: unknown statement \"klass\"";
        QTest::newRow("parameter outside an operation") << ns + "param x string\n" << "b.soap:2: statement outside an operation";
    }

    void rejectsFaultySchemas()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QString, error);
        QString output;
        QCOMPARE(generate(schema, output), 1);
        QVERIFY2(output.contains(error), qPrintable(output));
    }

    void namesCppCannotSpell()
    {
        QString h;
        QCOMPARE(generate("namespace a \"urn:a\"\n"
                          "enum Conta ns=a Corrente Poupança \"Poupan\xc3\xa7""a\" 2x\n"
                          "class A ns=a\nmember class string flags=1\nmember A int\nmember Tipo Conta\n",
                          h), 0);
        // Accents folded, repeats and leading digits made unique and legal; keywords and the class's own name
        // get a trailing underscore.
        QVERIFY2(h.contains(QStringLiteral("enum class Conta : int { Corrente, Poupanca, Poupanca_, _2x };")), qPrintable(h));
        QVERIFY(h.contains(QStringLiteral("QString class_() const")));
        QVERIFY(h.contains(QStringLiteral("void setClass_(const QString &v)")));
        QVERIFY(h.contains(QStringLiteral("bool class_Specified() const")));
        QVERIFY(h.contains(QStringLiteral("qint32 A_() const")));
        QVERIFY(h.contains(QStringLiteral("Conta Tipo() const")));
    }
};

QTEST_GUILESS_MAIN(TstSoapGen)
#include "tst_soapgen.moc"
