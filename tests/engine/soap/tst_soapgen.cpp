// The binding generator: clear errors for faulty schema files, and the names it gives what C++ cannot spell.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs the generator as a separate process through generate and checks its exit code,
// then searches the returned text for an expected error or generated line.
class TstSoapGen : public QObject {
    Q_OBJECT

    // Runs the generator on one schema file; returns its exit code, with its error text or the header and the
    // source it wrote.
    static int generate(const QByteArray& schema, QString& output)
    {
        // The directory and everything in it are deleted when this object goes out of scope, so
        // the generated files must be read before generate returns.
        QTemporaryDir dir;
        // The schema is always named b.soap, which is why every expected error starts with that
        // name; the tests match with contains, so a directory prefix in the message does no harm.
        QFile f(dir.filePath(QStringLiteral("b.soap")));
        // A failed open or short write returns -1, which matches neither 0 nor 1, so the calling
        // test fails instead of running the generator on a truncated schema.
        if (!f.open(QIODevice::WriteOnly) || f.write(schema) != schema.size())
            return -1;
        // Closing flushes the schema to disk before the child process reads it.
        f.close();
        QProcess p;
        // The arguments are the binding name Bind, the output directory and the schema; the files
        // read below are named after the first argument.
        p.start(QStringLiteral(ZID_SOAPGEN),
                {QStringLiteral("Bind"), dir.filePath(QStringLiteral("out")), f.fileName()});
        // A generator that hangs, or never starts, makes waitForFinished return false after at
        // most 60 seconds, and the result is -1.
        if (!p.waitForFinished(60000))
            return -1;
        // The error text is stored first, so it is what the caller sees on failure.
        output = QString::fromUtf8(p.readAllStandardError());
        QFile h(dir.filePath(QStringLiteral("out/Bind.h"))), c(dir.filePath(QStringLiteral("out/Bind.cpp")));
        // Only on a zero exit with both files readable is the error text replaced by the header
        // followed by the source, so one search covers both.
        if (p.exitCode() == 0 && h.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly))
            output = QString::fromUtf8(h.readAll() + c.readAll());
        return p.exitCode();
    }

private slots:
    void rejectsFaultySchemas_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QString>("error");
        const QByteArray ns = "namespace a \"urn:a\"\n";
        QTest::newRow("unknown type") << ns + "class A ns=a\nmember X Nada\n"
                                      << "b.soap:2: unknown type \"Nada\"";
        QTest::newRow("unknown namespace") << ns + "class A ns=b\n"
                                           << "b.soap:2: unknown namespace \"b\"";
        QTest::newRow("member outside a class") << ns + "member X string\n"
                                                << "b.soap:2: member outside a type class";
        QTest::newRow("element of unknown class") << ns + "element A of B\n"
                                                  << "b.soap:2: unknown class \"B\"";
        QTest::newRow("unterminated quote") << QByteArray("namespace a \"urn:a\n") << "b.soap:1: unterminated quote";
        QTest::newRow("unknown statement") << ns + "klass A ns=a\n"
                                           << "b.soap:2: unknown statement \"klass\"";
        QTest::newRow("parameter outside an operation") << ns + "param x string\n"
                                                        << "b.soap:2: statement outside an operation";
        QTest::newRow("setting inside an action")
            << QByteArray("namespace s setting \"soap/S\"\ninterface I {1} ns=s action=\"urn:{ns}/x\"\n")
            << "b.soap:2: a namespace that is a setting can only start an action";
    }

    void rejectsFaultySchemas()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QString, error);
        QString output;
        // The test needs exit code 1 exactly, not just any failure.
        QCOMPARE(generate(schema, output), 1);
        QVERIFY2(output.contains(error), qPrintable(output));
    }

    void derivedParameterRegistrations()
    {
        QString out;
        QCOMPARE(
            generate("namespace svc \"http://tempuri.org/\"\nnamespace ruv \"urn:ruv\"\nnamespace c \"urn:c\"\n"
                     "namespace arr \"urn:arr\"\nextern class Other::Veiculo4 ns=c xml=Veiculo\n"
                     "interface ICargas {1} ns=svc action=\"{ns}ICargas/%operationName%\" document paraminfo=auto\n"
                     "operation Adicionar returns RetornoOfint2\nparam carga Carga2\nparam codigos ArrayOfint\n"
                     "param nome string\nparam forma Forma\nparam quantidade int\nparam naoRetornar boolean nillable\n"
                     "param outro boolean\nparam veiculo Other::Veiculo4\nparam arquivo Stream\n"
                     "class RetornoOfint2 ns=ruv xml=RetornoOfint\nclass Carga2 ns=c xml=Carga\n"
                     "list ArrayOfint int ns=arr\nenum Forma ns=c A B\nnamespace msg \"urn:msg\"\n"
                     "simple Stream base64Binary ns=msg\n",
                     out),
            0);
        // Keeps only the text between the opening of the registrations array and its first closing
        // "};".
        const QString calls =
            out.section(QStringLiteral("registrations[] = {\n"), 1).section(QStringLiteral("};"), 0, 0);
        // Written with ' for a quote and | for an escaped quote of the generated C++.
        const auto row = [](const char* call, const char* args) {
            // For example, row("roInvokeOptions", "'', '', '', '', 1, false},") yields `
            // {zsoap::roInvokeOptions, &ICargas::interfaceDesc, "", "", "", "", 1, false},`.
            return QStringLiteral("    {zsoap::%1, &ICargas::interfaceDesc, ").arg(QLatin1StringView(call)) +
                QString::fromLatin1(args).replace(u'|', QStringLiteral("\\\"")).replace(u'\'', u'"');
        };
        const QStringList expected = {
            row("roInterface", "'http://tempuri.org/', '', '', '', 0, false},"),
            row("roDefaultSOAPAction", "'http://tempuri.org/ICargas/%operationName%', '', '', '', 0, false},"),
            row("roInvokeOptions", "'', '', '', '', 1, false},"),
            row("roMethodInfo", "'Adicionar', '', '[ReturnName=|AdicionarResult|]', '', 5, false},"),
            row("roParamInfo", "'Adicionar', 'carga', '', '[Namespace=|urn:c|]', 4, false},"),
            row("roParamInfo", "'Adicionar', 'codigos', '', '[Namespace=|urn:arr|, ArrayItemName=|int|]', 4, false},"),
            row("roParamInfo", "'Adicionar', 'nome', '', '', 4, false},"),
            row("roParamInfo", "'Adicionar', 'forma', '', '[Namespace=|urn:c|]', 0, false},"),
            row("roParamInfo", "'Adicionar', 'naoRetornar', '', '', 4, false},"),
            row("roParamInfo", "'Adicionar', 'veiculo', '', '[Namespace=|urn:c|]', 4, false},"),
            // A byte stream: the namespace of its simple type, not nillable.
            row("roParamInfo", "'Adicionar', 'arquivo', '', '[Namespace=|urn:msg|]', 0, false},"),
            row("roParamInfo", "'Adicionar', 'AdicionarResult', '', '[Namespace=|urn:ruv|]', 4, false},"),
        };
        // Order matters here; the parameters quantidade and outro have no row in this list, and
        // the line right after it must begin the class registrations.
        QCOMPARE(calls.split(u'\n').mid(0, expected.size()), expected);
        QVERIFY(calls.split(u'\n')
                    .value(expected.size())
                    .startsWith(QStringLiteral("    {zsoap::roXSClass, &RetornoOfint2::")));
        // The simple type over base64Binary becomes a QByteArray alias and reaches the operation
        // as a const reference.
        QVERIFY2(out.contains(QStringLiteral("using Stream = QByteArray;")) &&
                     out.contains(QStringLiteral("const ::Bind::Stream &arquivo)")),
                 qPrintable(out));
    }

    // The action of a namespace that is a setting is completed when the binding registers.
    void actionFromSettingNamespace()
    {
        QString out;
        QCOMPARE(
            generate(
                "namespace s setting \"soap/RavexNamespace\"\ninterface I {1} ns=s action=\"{ns}/%operationName%\" document\n",
                out),
            0);
        // The setting key goes in the first string and the part of the action after {ns} in the
        // second, and the final flag is true.
        QVERIFY2(
            out.contains(QStringLiteral(
                "{zsoap::roDefaultSOAPAction, &I::interfaceDesc, \"soap/RavexNamespace\", \"/%operationName%\", \"\", \"\", 0, true},")),
            qPrintable(out));
    }

    // The literal is split after \xa7 because a hex escape would otherwise also swallow the
    // following a, which is a hex digit.
    void namesCppCannotSpell()
    {
        QString h;
        QCOMPARE(generate("namespace a \"urn:a\"\n"
                          "enum Conta ns=a Corrente Poupança \"Poupan\xc3\xa7"
                          "a\" 2x\n"
                          "class A ns=a\nmember class string flags=1\nmember A int\nmember Tipo Conta\n"
                          "class B ns=a\nmember A A flags=1\nmember Outro A flags=1\n",
                          h),
                 0);
        // Accents folded, repeats and leading digits made unique and legal; keywords and the class's own name
        // get a trailing underscore.
        QVERIFY2(h.contains(QStringLiteral("enum class Conta : int { Corrente, Poupanca, Poupanca_, _2x };")),
                 qPrintable(h));
        // The keyword member's getter, setter and Specified accessor all use the underscored name.
        QVERIFY(h.contains(QStringLiteral("QString class_() const")));
        QVERIFY(h.contains(QStringLiteral("void setClass_(const QString &v)")));
        QVERIFY(h.contains(QStringLiteral("bool class_Specified() const")));
        // A member that shares its class's name gets the underscore, while the same name in class
        // B stays A.
        QVERIFY(h.contains(QStringLiteral("qint32 A_() const")));
        QVERIFY(h.contains(QStringLiteral("::Bind::Conta Tipo() const")));
        // A member named like a class keeps the class usable in the members after it.
        QVERIFY(h.contains(QStringLiteral("::Bind::A *A() const")));
        // A member of class type takes and returns a pointer.
        QVERIFY(h.contains(QStringLiteral("void setOutro(::Bind::A * v)")));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TstSoapGen)
#include "tst_soapgen.moc"
