// zid050 soap as an integrator runs it: the bindings it lists and describes, the WSDL it writes, and calls
// against a loopback server (answers read back to JSON, faults and HTTP errors exit 1, bad arguments exit 2
// naming the offending member, and send nothing).

#include "loopserver.h"
#include "testtools.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

// Result of one run of the program. exitCode stays -1 when the run was killed for taking too long
// or did not end with a normal exit, so such a run can never match an expected code of 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString out, err;
};

// Runs the program with an event loop going, so that the loopback server in this process can answer.
Run zid050Soap(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // Each run gets its own environment, so a test can set or remove a ZID_ variable without
    // touching the other tests.
    QProcess p;
    p.setProcessEnvironment(env);
    QEventLoop loop;
    // The loop ends when the process finishes. While it spins, the LoopServer in this process can
    // accept and answer the request the child sends; a plain blocking wait would leave that
    // request unanswered.
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // A two-minute limit, so a hung child cannot hold the whole test run.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // Every subcommand here is "soap", so it is put in front of the caller's arguments.
    p.start(QStringLiteral(ZID050_PROGRAM), QStringList{QStringLiteral("soap")} + args);
    if (p.waitForStarted())
        loop.exec();
    // Still running means the timer ended the loop. The child is killed and reaped before the
    // QProcess goes out of scope, and an empty Run with exitCode -1 is returned.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // A crashed child reports -1 rather than its unreliable exit code. Both streams are read whole
    // after exit and decoded as UTF-8, so non-ASCII text in answers and errors can be compared.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The canonical XML of a request with each line trimmed, so that a piece of it can be looked for at any depth.
QString flatXml(const QByteArray& xml)
{
    // After trimming, a path such as "{}cep" followed by its "@...type=" attribute line and its
    // quoted text can be searched as one string. Indentation, which depends on nesting depth, no
    // longer matters.
    QStringList lines = canonicalXml(xml).split(u'\n');
    for (QString& l : lines)
        l = l.trimmed();
    return lines.join(u'\n');
}

// The "list" line of a binding, split into its columns.
QStringList listLine(const QString& out, const QString& binding)
{
    // Empty parts are skipped, so columns padded with several spaces still split into single
    // values. Only the first column is matched against the binding name.
    for (const QString& line : out.split(u'\n')) {
        const QStringList cols = line.split(u' ', Qt::SkipEmptyParts);
        if (cols.value(0) == binding)
            return cols;
    }
    // An empty list for a missing binding makes the comparisons in list() fail cleanly. value() on
    // an empty list returns an empty string instead of asserting.
    return {};
}

// Prefixes used by the RPC answers below, passed as the second argument of envelope() so that
// ns1:, aws: and SOAP-ENC: resolve in the reply.
const QByteArray kRpcNamespaces = "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                                  "xmlns:ns1=\"urn:U_SDM-ISDMCep\" xmlns:aws=\"urn:ActionWebService\"";

// One SOAP-ENC array item of type aws:CepStruct. Only the cep and city vary; the other members are
// fixed. The accented letters check that UTF-8 survives the whole round trip.
QByteArray cepItem(const QByteArray& cep, const QByteArray& city)
{
    return "<item xsi:type=\"aws:CepStruct\"><cod_munic xsi:type=\"xsd:string\">4314902</cod_munic>"
           "<cep xsi:type=\"xsd:string\">" +
        cep +
        "</cep><endereco xsi:type=\"xsd:string\">Rua São João</endereco>"
        "<uf xsi:type=\"xsd:string\">RS</uf><nome_munic xsi:type=\"xsd:string\">" +
        city +
        "</nome_munic>"
        "<bairro xsi:type=\"xsd:string\">Centro</bairro></item>";
}

// A node-soap service made from a WSDL: answers `operation` with `answer` (JSON) and logs each request it
// reads on standard error as "REQUEST <json>"; prints "PORT <n>" once it listens on the loopback address.
const char kNodeServer[] = R"(
const fs = require('fs');
const http = require('http');
const soap = require('soap');
const [wsdlFile, service, port, operation, answerFile] = process.argv.slice(2);
const answer = JSON.parse(fs.readFileSync(answerFile, 'utf8'));
const server = http.createServer((req, res) => { res.statusCode = 404; res.end(); });
const impl = {[service]: {[port]: {[operation]: (args) => {
    process.stderr.write('REQUEST ' + JSON.stringify(args) + '\n');
    return answer;
}}}};
server.listen(0, '127.0.0.1', () => {
    soap.listen(server, '/svc', impl, fs.readFileSync(wsdlFile, 'utf8'), () => {
        process.stdout.write('PORT ' + server.address().port + '\n');
    });
});
)";

}  // namespace

// All slots share one temporary directory and one LoopServer. Each call test first sets the
// server's reply, then runs the program, then inspects m_server.last(). Recorded requests
// accumulate across slots, so tests that check that nothing was sent compare counts taken before
// and after.
class TestCmdSoap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Loopback HTTP server that answers with the status and body last given to reply() and keeps
    // every request it reads.
    LoopServer m_server;

    // Each argument file gets a fresh numbered name (args0.json, args1.json, ...), so no test
    // reads a file left by another. On a failed open or a short write it returns an empty path,
    // and the program then gets an empty --json value.
    QString writeJson(const QByteArray& json)
    {
        const QString path = m_dir.filePath(QStringLiteral("args%1.json").arg(m_files++));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size())
            return {};
        return path;
    }
    // Counter behind the file names in writeJson(); it only grows.
    int m_files = 0;

    // Every call through this helper goes to the shared loopback server, so its request is always
    // recorded there.
    Run call(const QString& binding, const QString& operation, const QByteArray& json,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        return zid050Soap({QStringLiteral("call"), binding, operation, QStringLiteral("--endpoint"),
                           m_server.url().toString(), QStringLiteral("--json"), writeJson(json)},
                          env);
    }

private slots:
    // Every binding of the module, the seven small ones and the cargo service, with its interface and counts.
    void list()
    {
        // "list" takes no further arguments and must write nothing on standard error.
        const Run r = zid050Soap({QStringLiteral("list")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The fourth column of the WSCargas line is compared with itself, so this pins only the
        // first three columns; the next line checks the fourth column as a lower bound.
        QCOMPARE(listLine(r.out, QStringLiteral("WSCargas")),
                 (QStringList{QStringLiteral("WSCargas"), QStringLiteral("ICargas"), QStringLiteral("101"),
                              listLine(r.out, QStringLiteral("WSCargas")).value(3)}));
        QVERIFY(listLine(r.out, QStringLiteral("WSCargas")).value(3).toInt() > 200);
        // For SDMCep all four columns are fixed exactly.
        QCOMPARE(listLine(r.out, QStringLiteral("SDMCep")),
                 (QStringList{QStringLiteral("SDMCep"), QStringLiteral("ISDMCep"), QStringLiteral("9"),
                              QStringLiteral("1")}));
        // The other bindings only need a well-formed line of four columns; the binding name is the
        // failure message.
        for (const char* b : {"ATMWebSvr", "InvoiceCare", "LeitorCarnes", "SDM", "VisiLogRotas", "WSTransacional"})
            QVERIFY2(listLine(r.out, QLatin1String(b)).size() == 4, b);
    }

    // Rows cover describing a binding, an interface name, an operation, a contract, a list type, a
    // byte-stream type, an HTTP port, and three argument errors that exit 2.
    void describe_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // For exit 0 each entry must equal a whole line of standard output; for any other exit it
        // need only be a substring of standard error.
        QTest::addColumn<QStringList>("lines");  // each a whole line of the output (or a part of the error)
        QTest::newRow("interface")
            << QStringList{"SDMCep"} << 0
            << QStringList{"interface ISDMCep",
                           "  namespace: urn:U_SDM-ISDMCep",
                           "  style: rpc/encoded",
                           "  operations: 9",
                           "    ConsultaCep(pHashAut: string, cep: string, pInfo: string) -> CepStructArray",
                           "    AS_GetParams(ProviderName: string, inout OwnerData: anyType) -> anyType"};
        QTest::newRow("by interface name")
            << QStringList{"ICargas"} << 0 << QStringList{"  style: document/literal", "  operations: 101"};
        // An operation's parameters are listed with their direction (in, inout, out), then the
        // return value.
        QTest::newRow("operation") << QStringList{"SDMCep", "AS_ApplyUpdates"} << 0
                                   << QStringList{"operation AS_ApplyUpdates",
                                                  "  SOAP action: urn:U_SDM-ISDMCep#AS_ApplyUpdates",
                                                  "  in    MaxErrors: int",
                                                  "  inout OwnerData: anyType",
                                                  "  out   ErrorCount: int",
                                                  "  returns return: anyType"};
        QTest::newRow("contract") << QStringList{"SDMCep", "CepStruct"} << 0
                                  << QStringList{"type CepStruct {urn:ActionWebService}", "    cod_munic: string",
                                                 "    bairro: string"};
        QTest::newRow("list type") << QStringList{"SDMCep", "CepStructArray"} << 0
                                   << QStringList{"  list of CepStruct"};
        QTest::newRow("byte stream") << QStringList{"WSCTe", "StreamBody"} << 0
                                     << QStringList{"type StreamBody {http://schemas.microsoft.com/Message}",
                                                    "  XML Schema type: base64Binary"};
        // An HTTP binding is described in the same shape as a SOAP one, with its style saying how
        // the parameters travel.
        QTest::newRow("HTTP port of a binding")
            << QStringList{"SiviraFullWebServiceHttpGet"} << 0
            << QStringList{"interface SiviraFullWebServiceHttpGet", "  operations: 11",
                           "  style: HTTP GET, parameters as a form in the query"};
        QTest::newRow("unknown binding") << QStringList{"Nada"} << 2 << QStringList{"Unknown binding: Nada"};
        QTest::newRow("unknown name") << QStringList{"SDMCep", "Nada"} << 2
                                      << QStringList{"Binding SDMCep has no operation or type named Nada"};
        // Two names after the binding are rejected before any lookup is done.
        QTest::newRow("too many") << QStringList{"SDMCep", "a", "b"} << 2 << QStringList{"at most one"};
    }

    void describe()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const Run r = zid050Soap(QStringList{QStringLiteral("describe")} + args);
        QCOMPARE(r.exitCode, exitCode);
        // Splitting into lines makes the match exact. For example, "  operations: 9" cannot match
        // inside a line reading "  operations: 91".
        const QStringList out = r.out.split(u'\n');
        for (const QString& l : lines)
            QVERIFY2(exitCode ? r.err.contains(l) : out.contains(l), qPrintable(l + u'\n' + r.out + r.err));
    }

    // The flags, renamed members and enumeration names as the cargo registrations hold them.
    void describeCargoTypes()
    {
        // An enumeration type is described by its header line followed by its names, one per line
        // and indented four spaces.
        const Run en =
            zid050Soap({QStringLiteral("describe"), QStringLiteral("WSCargas"), QStringLiteral("TipoIntegracao")});
        QCOMPARE(en.exitCode, 0);
        const QStringList lines = en.out.split(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("  enumeration of 117")), qPrintable(en.out));
        // The line right after the header must be the first enumeration name, which checks both
        // that names follow the header and their order.
        QCOMPARE(lines.value(lines.indexOf(QStringLiteral("  enumeration of 117")) + 1),
                 QStringLiteral("    NaoInformada"));
        const Run op =
            zid050Soap({QStringLiteral("describe"), QStringLiteral("WSCargas"), QStringLiteral("GerarCarregamento")});
        QCOMPARE(op.exitCode, 0);
        // The trailing newline makes this a whole-line match on the returned wrapper's name and
        // type.
        QVERIFY2(op.out.contains(QStringLiteral("  returns GerarCarregamentoResult: RetornoOfint\n")),
                 qPrintable(op.out));
    }

    // Each binding's WSDL: well-formed, one port type operation per registered operation, the address given.
    void wsdl_data()
    {
        // Rows come from running "list" itself, so every binding it reports gets its own WSDL
        // check with its own operation count.
        QTest::addColumn<QString>("binding");
        QTest::addColumn<int>("operations");
        const Run r = zid050Soap({QStringLiteral("list")});
        // mid(1) skips the first line of the output, and only lines of exactly four columns become
        // rows. For example "SDMCep ISDMCep 9 1" gives a row named SDMCep that expects 9
        // operations.
        for (const QString& line : r.out.split(u'\n').mid(1)) {
            const QStringList cols = line.split(u' ', Qt::SkipEmptyParts);
            if (cols.size() == 4)
                QTest::newRow(qPrintable(cols[0])) << cols[0] << cols[2].toInt();
        }
    }

    void wsdl()
    {
        QFETCH(QString, binding);
        QFETCH(int, operations);
        // Some services take their namespace from the installation: a value for each setting the schemas name.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Captures the quoted name after the word setting in each service definition file.
        static const QRegularExpression settingRe(QStringLiteral("setting \"([^\"]+)\""));
        QDirIterator files(qEnvironmentVariable("ZID_SOURCE_DIR") + QStringLiteral("/services"),
                           {QStringLiteral("*.soap")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (auto m = settingRe.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
                const QString key = m.next().captured(1);
                // The name becomes the variable the program reads. A key such as
                // soap/RavexNamespace becomes ZID_SOAP_RAVEXNAMESPACE, the variable set by hand in
                // callHttpPort(), with the value "urn:soap/RavexNamespace".
                env.insert(QStringLiteral("ZID_") + key.toUpper().replace(u'/', u'_'), QStringLiteral("urn:") + key);
            }
        }
        // The address passed with --location must come back unchanged in the port's address
        // element.
        const Run r = zid050Soap({QStringLiteral("wsdl"), binding, QStringLiteral("--location"),
                                  QStringLiteral("http://127.0.0.1:8099/svc")},
                                 env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QXmlStreamReader x(r.out);
        int portOps = 0;
        bool inPortType = false;
        QString address;
        while (!x.atEnd()) {
            x.readNext();
            // Operations are counted only in the WSDL 1.1 namespace and only inside portType. The
            // binding section repeats wsdl:operation for each operation, so counting everywhere
            // would double the number.
            const bool wsdlNs = x.namespaceUri() == u"http://schemas.xmlsoap.org/wsdl/";
            if (x.isStartElement() && wsdlNs && x.name() == u"portType")
                inPortType = true;
            else if (x.isEndElement() && wsdlNs && x.name() == u"portType")
                inPortType = false;
            else if (x.isStartElement() && wsdlNs && inPortType && x.name() == u"operation")
                ++portOps;
            else if (x.isStartElement() && x.name() == u"address")
                address = x.attributes().value(QStringLiteral("location")).toString();
        }
        // A parse error would end the loop early with a partial count, so it is checked before the
        // counts.
        QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
        QCOMPARE(portOps, operations);
        QCOMPARE(address, QStringLiteral("http://127.0.0.1:8099/svc"));
    }

    // A namespace the installation must set, left unset: a clear error, no document.
    void wsdlWithoutSetting()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing the variable leaves the LeitorCarnes service with no namespace, whatever the
        // calling shell has set.
        env.remove(QStringLiteral("ZID_SOAP_SAFETRACENAMESPACE"));
        const Run r = zid050Soap({QStringLiteral("wsdl"), QStringLiteral("LeitorCarnes")}, env);
        QCOMPARE(r.exitCode, 1);
        // The error must come before any output, so no part of a document is written.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QStringLiteral("\"LeitorCarnesWS\" has no namespace")), qPrintable(r.err));
    }

    // An RPC call: the request carries the arguments, the list of contracts answered reads back in order.
    void callRpc()
    {
        // The reply is set before the call. The answer is an encoded array of two CepStruct items,
        // read back in order below.
        m_server.reply(200,
                       envelope("<ns1:ConsultaCepResponse><return xsi:type=\"SOAP-ENC:Array\" "
                                "SOAP-ENC:arrayType=\"aws:CepStruct[2]\">" +
                                    cepItem("90010-000", "Porto Alegre") + cepItem("90020-000", "Guaíba") +
                                    "</return></ns1:ConsultaCepResponse>",
                                kRpcNamespaces));
        // "ç" checks that a non-ASCII argument is sent intact.
        const Run r = call(QStringLiteral("SDMCep"), QStringLiteral("ConsultaCep"),
                           R"({"pHashAut": "h", "cep": "90010-000", "pInfo": "ç"})");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString request = flatXml(m_server.last().body);
        // In RPC encoding the cep part is unqualified (empty namespace in braces) and carries
        // xsi:type xsd:string.
        QVERIFY2(
            request.contains(QStringLiteral(
                "{}cep\n@{http://www.w3.org/2001/XMLSchema-instance}type={http://www.w3.org/2001/XMLSchema}string\n\"90010-000\"")),
            qPrintable(request));
        QVERIFY(request.contains(QStringLiteral("\"ç\"")));
        // Header names are looked up in lower case. The SOAPAction value is quoted and joins the
        // namespace and operation with '#'.
        QCOMPARE(m_server.last().headers.value("soapaction"), QByteArray("\"urn:U_SDM-ISDMCep#ConsultaCep\""));
        const QJsonObject answer = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // The RPC return part appears in the JSON under its own name, "return", as an array of
        // objects.
        const QJsonArray items = answer.value(QStringLiteral("return")).toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toObject().value(QStringLiteral("cep")).toString(), QStringLiteral("90010-000"));
        QCOMPARE(items[0].toObject().value(QStringLiteral("endereco")).toString(), QStringLiteral("Rua São João"));
        QCOMPARE(items[1].toObject().value(QStringLiteral("nome_munic")).toString(), QStringLiteral("Guaíba"));
    }

    // A document/literal call of the cargo service: nested contracts and lists written by their XML names, the
    // result wrapper read back.
    void callDocument()
    {
        // A document/literal answer. Its result members are in a data-contract namespace under the
        // prefix a:, and DataRetorno is left out on purpose.
        m_server.reply(200,
                       envelope("<GerarCarregamentoResponse xmlns=\"http://tempuri.org/\"><GerarCarregamentoResult "
                                "xmlns:a=\"http://schemas.datacontract.org/2004/07/RUV.WebService\">"
                                "<a:CodigoMensagem>0</a:CodigoMensagem><a:Mensagem>Gerado</a:Mensagem>"
                                "<a:Objeto>4711</a:Objeto><a:Status>true</a:Status>"
                                "</GerarCarregamentoResult></GerarCarregamentoResponse>"));
        // Nested contracts, a list of ints and a list of contracts in one argument object, with
        // "Zé" for non-ASCII text.
        const Run r = call(QStringLiteral("WSCargas"), QStringLiteral("GerarCarregamento"), R"({"carregamento": {
            "NumeroCarregamento": "C-1", "ProtocolosPedidos": [10, 20], "Motorista": {"CPF": "123", "Nome": "Zé"},
            "BlocosPedidosCarregamento": [{"ProtocoloPedido": 1}, {"ProtocoloPedido": 2}]}})");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString request = flatXml(m_server.last().body);
        const QString carga =
            QStringLiteral("{http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Carga}");
        // The wrapper parameter is in the service namespace, while the contract's members are in
        // their own data-contract namespace.
        QVERIFY2(request.contains(QStringLiteral("{http://tempuri.org/}carregamento\n")), qPrintable(request));
        QVERIFY2(request.contains(carga + QStringLiteral("NumeroCarregamento\n\"C-1\"")), qPrintable(request));
        // ProtocolosPedidos [10, 20] must turn into two int elements in the serialization arrays
        // namespace, one per value.
        QCOMPARE(request.count(QStringLiteral("{http://schemas.microsoft.com/2003/10/Serialization/Arrays}int\n")), 2);
        // One ProtocoloPedido for each of the two blocks in BlocosPedidosCarregamento.
        QCOMPARE(request.count(QStringLiteral("}ProtocoloPedido\n")), 2);
        QVERIFY(request.contains(QStringLiteral("\"Zé\"")));
        // In document style the SOAPAction is the namespace, interface and operation joined by
        // '/', quoted.
        QCOMPARE(m_server.last().headers.value("soapaction"),
                 QByteArray("\"http://tempuri.org/ICargas/GerarCarregamento\""));
        const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8())
                                       .object()
                                       .value(QStringLiteral("GerarCarregamentoResult"))
                                       .toObject();
        // "Objeto" comes back as a JSON number and "Status" as a boolean, so the answer's text is
        // converted by the result type's members.
        QCOMPARE(result.value(QStringLiteral("Objeto")).toInt(), 4711);
        QCOMPARE(result.value(QStringLiteral("Mensagem")).toString(), QStringLiteral("Gerado"));
        QCOMPARE(result.value(QStringLiteral("Status")).toBool(), true);
        QVERIFY(!result.contains(QStringLiteral("DataRetorno")));  // not answered, not made up
    }

    // A byte stream is given and sent as base64 text.
    void callUpload()
    {
        m_server.reply(200,
                       envelope("<EnviarArquivoXMLCTeResponse xmlns=\"http://tempuri.org/\"><EnviarArquivoXMLCTeResult "
                                "xmlns:a=\"http://schemas.datacontract.org/2004/07/RUV.WebService\">"
                                "<a:Objeto>tk-3</a:Objeto></EnviarArquivoXMLCTeResult></EnviarArquivoXMLCTeResponse>"));
        // The JSON gives the byte stream as base64 text, and that same text must appear in the
        // request as the element's content.
        const Run r =
            call(QStringLiteral("WSCTe"), QStringLiteral("EnviarArquivoXMLCTe"), R"({"arquivo": "PHg+AP8="})");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(flatXml(m_server.last().body).contains(QStringLiteral("{http://tempuri.org/}arquivo\n\"PHg+AP8=\"")),
                 qPrintable(flatXml(m_server.last().body)));
        const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8())
                                       .object()
                                       .value(QStringLiteral("EnviarArquivoXMLCTeResult"))
                                       .toObject();
        QCOMPARE(result.value(QStringLiteral("Objeto")).toString(), QStringLiteral("tk-3"));
    }

    // The installation's byte-stream limit: a file past it is refused before anything is sent, and a limit
    // that is no number of bytes is named.
    void callUploadLimitSetting_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // The same upload passes at a limit of 5 and fails at 4, which the error row puts at 5
        // bytes held. A text limit and zero are both rejected by name.
        QTest::newRow("within") << "5" << 0 << "";
        QTest::newRow("past it") << "4" << 1 << "the byte stream holds 5 bytes, more than the limit of 4 bytes";
        QTest::newRow("not a number") << "32M" << 1
                                      << "soap/MaxStreamBytes must be a positive number of bytes, not \"32M\"";
        QTest::newRow("zero") << "0" << 1 << "soap/MaxStreamBytes must be a positive number of bytes";
    }
    void callUploadLimitSetting()
    {
        QFETCH(QString, limit);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        // Each row sets the reply, though only the "within" row should reach the server.
        m_server.reply(200, envelope("<EnviarArquivoXMLCTeResponse xmlns=\"http://tempuri.org/\"/>"));
        // Requests recorded so far; one more is expected only when the call succeeds.
        const int before = int(m_server.requests().size());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The limit reaches the program through its environment, under the same ZID_ naming used
        // in wsdl().
        env.insert(QStringLiteral("ZID_SOAP_MAXSTREAMBYTES"), limit);
        const Run r =
            call(QStringLiteral("WSCTe"), QStringLiteral("EnviarArquivoXMLCTe"), R"({"arquivo": "PHg+AP8="})", env);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(int(m_server.requests().size()) - before, exitCode == 0 ? 1 : 0);
    }

    // In/out and out parameters go back in the answer under their names; a variant keeps its type.
    void callInOut()
    {
        m_server.reply(200,
                       envelope("<ns1:AS_GetParamsResponse><return xsi:type=\"xsd:int\">7</return>"
                                "<OwnerData xsi:type=\"xsd:string\">dono</OwnerData></ns1:AS_GetParamsResponse>",
                                kRpcNamespaces));
        // OwnerData is inout, so it is sent as 12 and comes back replaced by the server's value.
        const Run r =
            call(QStringLiteral("SDMCep"), QStringLiteral("AS_GetParams"), R"({"ProviderName": "p", "OwnerData": 12})");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QJsonObject answer = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // The variant return was sent as xsd:int, so it must read back as the JSON number 7 and
        // not as the text "7".
        QCOMPARE(answer.value(QStringLiteral("return")).toVariant(), QVariant(7));
        QCOMPARE(answer.value(QStringLiteral("OwnerData")).toString(), QStringLiteral("dono"));
    }

    // A variant answer prints bytes as base64 and integers exactly, past 2^53 too; its bytes obey the
    // installation's byte-stream limit.
    void callAnyType_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");  // a part of standard output, or of the error
        // 9223372036854775807 is the largest 64-bit signed value. A double cannot hold it exactly,
        // so this text only matches if the integer is printed digit for digit.
        QTest::newRow("bytes and a long") << "" << 0 << "\"OwnerData\": 9223372036854775807";
        // The return value AP+A counts as 3 bytes according to the message, so a limit of 2 turns
        // a successful answer into exit 1.
        QTest::newRow("bytes past the limit")
            << "2" << 1 << "the byte stream holds 3 bytes, more than the limit of 2 bytes";
    }
    void callAnyType()
    {
        QFETCH(QString, limit);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        m_server.reply(
            200,
            envelope("<ns1:AS_GetParamsResponse><return xsi:type=\"xsd:base64Binary\">AP+A</return>"
                     "<OwnerData xsi:type=\"xsd:long\">9223372036854775807</OwnerData></ns1:AS_GetParamsResponse>",
                     kRpcNamespaces));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty limit leaves the environment as it is, so the first row runs under whatever
        // limit the system environment has.
        if (!limit.isEmpty())
            env.insert(QStringLiteral("ZID_SOAP_MAXSTREAMBYTES"), limit);
        const Run r = call(QStringLiteral("SDMCep"), QStringLiteral("AS_GetParams"), R"({"ProviderName": "p"})", env);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((exitCode ? r.err : r.out).contains(output), qPrintable(r.out + r.err));
        if (exitCode == 0)
            QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("return")).toString(),
                     QStringLiteral("AP+A"));
    }

    // An HTTP port of delivery routing: the parameters as a form at the operation's address, the result element
    // read back.
    void callHttpPort()
    {
        // An HTTP port answers with bare XML and no SOAP envelope.
        m_server.reply(200, "<Retorno xmlns=\"urn:ravex\"><Id>5</Id><Mensagem>ok</Mensagem></Retorno>");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZID_SOAP_RAVEXNAMESPACE"), QStringLiteral("urn:ravex"));
        const Run r = call(QStringLiteral("SiviraFullWebServiceHttpPost"), QStringLiteral("Autenticar"),
                           R"({"Login": "u", "Senha": "s é"})", env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The form is posted to a path ending in the operation name.
        QCOMPARE(m_server.last().path, QByteArray("/soap/Autenticar"));
        // Form encoding here writes the space as %20, not '+', and the é as its UTF-8 bytes,
        // percent-encoded.
        QCOMPARE(m_server.last().body, QByteArray("Login=u&Senha=s%20%C3%A9"));
        const QJsonObject result =
            QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("AutenticarResult")).toObject();
        QCOMPARE(result.value(QStringLiteral("Id")).toInt(), 5);
        QCOMPARE(result.value(QStringLiteral("Mensagem")).toString(), QStringLiteral("ok"));
    }

    // Faults, HTTP errors, malformed answers and answers past a limit exit 1 with their text.
    void callFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A fault comes with status 500 and must be reported from its faultcode and faultstring,
        // not as a plain HTTP error.
        QTest::newRow("fault") << 500
                               << envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                           "<faultstring>CEP inválido</faultstring></soap:Fault>")
                               << "SOAP fault soap:Server: CEP inválido";
        QTest::newRow("HTTP error") << 503 << QByteArray("busy") << "HTTP 503";
        // A redirect with an empty body; the message ends right after the status.
        QTest::newRow("redirect") << 302 << QByteArray() << "HTTP 302: ";
        QTest::newRow("not SOAP") << 200 << QByteArray("<html/>") << "not a SOAP 1.1 envelope";
        // 300 nested elements, past the 256-level depth the message names.
        QTest::newRow("past a limit") << 200
                                      << envelope(QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300))
                                      << "deeper than 256 levels";
    }

    void callFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_server.reply(status, body);
        // Every row uses the same call; only the server's reply changes.
        const Run r = call(QStringLiteral("SDMCep"), QStringLiteral("ConsultaCep"), R"({"cep": "1"})");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // Every failure is one message on standard error starting with the program's prefix, and
        // nothing is written to standard output.
        QVERIFY2(r.err.startsWith(QStringLiteral("zid050 soap: ")) && r.err.contains(error), qPrintable(r.err));
    }

    void refusedConnection()
    {
        // Port 1 on the loopback address is not the test server; the run must end with exit 1 and
        // some error text when it cannot deliver the request.
        const Run r = zid050Soap({QStringLiteral("call"), QStringLiteral("SDMCep"), QStringLiteral("ConsultaCep"),
                                  QStringLiteral("--endpoint"), QStringLiteral("http://127.0.0.1:1/"),
                                  QStringLiteral("--json"), writeJson("{}")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
    }

    // Bad arguments exit 2 naming the member's path, and nothing is sent.
    void callBadArguments_data()
    {
        // Each row gives the binding, operation and argument JSON, and a substring the error must
        // contain. It starts with the member's dotted path where there is one.
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << "SDMCep"
                                  << "ConsultaCep" << QByteArray("{\"cep\": ") << "not JSON";
        QTest::newRow("not an object") << "SDMCep"
                                       << "ConsultaCep" << QByteArray("[1]") << "expected an object";
        QTest::newRow("unknown parameter")
            << "SDMCep"
            << "ConsultaCep" << QByteArray(R"({"zip": "1"})") << "zip: operation ConsultaCep has no parameter";
        // An out parameter cannot be given as input; it is refused the same way as a name the
        // operation does not have.
        QTest::newRow("out parameter given") << "SDMCep"
                                             << "AS_ApplyUpdates" << QByteArray(R"({"ErrorCount": 1})")
                                             << "ErrorCount: operation AS_ApplyUpdates has no parameter";
        QTest::newRow("string for int") << "SDMCep"
                                        << "ConsultaEndereco" << QByteArray(R"({"limit": "10"})")
                                        << "limit: expected an integer, found a string";
        QTest::newRow("fraction for int")
            << "SDMCep"
            << "ConsultaEndereco" << QByteArray(R"({"limit": 1.5})") << "limit: 1.5 is not a whole number";
        // 3000000000 is past 2147483647, the largest 32-bit int, so the whole number is refused
        // for its type.
        QTest::newRow("int out of range") << "SDMCep"
                                          << "ConsultaEndereco" << QByteArray(R"({"limit": 3000000000})")
                                          << "limit: 3000000000 is not a whole number of type int";
        QTest::newRow("huge number for int")
            << "SDMCep"
            << "ConsultaEndereco" << QByteArray(R"({"limit": 1e300})") << "is not a whole number of type int";
        QTest::newRow("number for string")
            << "SDMCep"
            << "ConsultaCep" << QByteArray(R"({"cep": 90010})") << "cep: expected a string, found a number";
        // Indexes count from zero, so [1] names the second block, the one with the unknown member.
        QTest::newRow("unknown nested member")
            << "WSCargas"
            << "GerarCarregamento"
            << QByteArray(
                   R"({"carregamento": {"BlocosPedidosCarregamento": [{"ProtocoloPedido": 1}, {"Protocolo": 2}]}})")
            << "carregamento.BlocosPedidosCarregamento[1].Protocolo: type BlocosPedidosCarregamento has no member";
        QTest::newRow("list item of the wrong type")
            << "WSCargas"
            << "GerarCarregamento" << QByteArray(R"({"carregamento": {"ProtocolosPedidos": [1, "x"]}})")
            << "carregamento.ProtocolosPedidos[1]: expected an integer, found a string";
        QTest::newRow("array for a contract")
            << "WSCargas"
            << "GerarCarregamento" << QByteArray(R"({"carregamento": {"Motorista": []}})")
            << "carregamento.Motorista: expected an object of type Motorista";
        QTest::newRow("byte stream not base64")
            << "WSCTe"
            << "EnviarArquivoXMLCTe" << QByteArray(R"({"arquivo": "A*=="})") << "arquivo: the text is not base64";
        // A null QByteArray marks a path that is never written, unlike the empty-but-present files
        // in the other rows.
        QTest::newRow("no file") << "SDMCep"
                                 << "ConsultaCep" << QByteArray() << "Cannot read";
        QTest::newRow("unknown operation") << "SDMCep"
                                           << "Nada" << QByteArray("{}") << "has no operation Nada";
    }

    void callBadArguments()
    {
        QFETCH(QString, binding);
        QFETCH(QString, operation);
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        // Requests seen before this run; the count must not change.
        const qsizetype sent = m_server.requests().size();
        // isNull, not isEmpty, picks the missing-file row.
        const QString file = json.isNull() ? m_dir.filePath(QStringLiteral("missing.json")) : writeJson(json);
        const Run r = zid050Soap({QStringLiteral("call"), binding, operation, QStringLiteral("--endpoint"),
                                  m_server.url().toString(), QStringLiteral("--json"), file});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        // Argument errors are found before any connection is made, so no request reaches the
        // server.
        QCOMPARE(m_server.requests().size(), sent);
    }

    // The cargo service's WSDL imported into a third-party stack (node-soap, from npm) gives a service that
    // answers this program's own call.
    void nodeSoapInterop()
    {
        const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // Node and npm must both be found on PATH for this slot to run.
        ZID_NEED_TOOL(!npm.isEmpty() && !node.isEmpty(), "node-soap interop: node and npm are not installed");
        QTemporaryDir dir;
        QProcess install;
        install.setWorkingDirectory(dir.path());
        // Installs the soap package into the temporary directory. Running node in that same
        // directory later lets require('soap') resolve from there.
        install.start(npm,
                      {QStringLiteral("install"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                       QStringLiteral("soap@1")});
        // npm gets up to five minutes; a timeout counts the same as a failed install.
        const bool installed = install.waitForFinished(300000) && install.exitCode() == 0;
        ZID_NEED_TOOL(installed,
                      qPrintable(QStringLiteral("node-soap interop: npm could not install the soap package "
                                                "(registry unreachable?): ") +
                                 QString::fromUtf8(install.readAllStandardError()).simplified().left(200)));

        // The WSDL is written without --location; the call below names the endpoint itself, so the
        // address inside the document is not used.
        const Run wsdl = zid050Soap({QStringLiteral("wsdl"), QStringLiteral("WSCargas")});
        QCOMPARE(wsdl.exitCode, 0);
        const auto write = [&](const QString& name, const QByteArray& data) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        QVERIFY(write(QStringLiteral("server.js"), kNodeServer));
        QVERIFY(write(QStringLiteral("cargas.wsdl"), wsdl.out.toUtf8()));
        QVERIFY(write(QStringLiteral("answer.json"), R"({"GerarCarregamentoResult": {"CodigoMensagem": 0,
            "Mensagem": "Gerado às 10h", "Objeto": 4711, "Status": true}})"));

        QProcess server;
        server.setWorkingDirectory(dir.path());
        // The arguments follow the order kNodeServer reads from process.argv: WSDL file, service,
        // port, operation, answer file. Service and port must match names in the written WSDL.
        server.start(node,
                     {QStringLiteral("server.js"), QStringLiteral("cargas.wsdl"), QStringLiteral("ICargasService"),
                      QStringLiteral("ICargasPort"), QStringLiteral("GerarCarregamento"),
                      QStringLiteral("answer.json")});
        QVERIFY(server.waitForStarted());
        // Waits up to a minute for the "PORT" line, or for the server to exit so that its error
        // can be shown.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() == QProcess::NotRunning, 60000);
        // On an early exit the line is empty and the next check fails with node's standard error.
        const QByteArray ready = server.readLine().trimmed();
        QVERIFY2(ready.startsWith("PORT "), qPrintable(QString::fromUtf8(ready + server.readAllStandardError())));

        // ready.mid(5) drops "PORT " and keeps the port the system chose for listen(0).
        const Run r = zid050Soap(
            {QStringLiteral("call"), QStringLiteral("WSCargas"), QStringLiteral("GerarCarregamento"),
             QStringLiteral("--endpoint"),
             QStringLiteral("http://127.0.0.1:%1/svc").arg(QString::fromLatin1(ready.mid(5))), QStringLiteral("--json"),
             writeJson(R"({"carregamento": {"NumeroCarregamento": "C-1", "ProtocolosPedidos": [10, 20]}})")});
        // The server is stopped before its standard error is read, so every REQUEST line it logged
        // is available at once.
        server.kill();
        server.waitForFinished();
        const QString log = QString::fromUtf8(server.readAllStandardError());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + log));
        const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8())
                                       .object()
                                       .value(QStringLiteral("GerarCarregamentoResult"))
                                       .toObject();
        QCOMPARE(result.value(QStringLiteral("Objeto")).toInt(), 4711);
        QCOMPARE(result.value(QStringLiteral("Mensagem")).toString(), QStringLiteral("Gerado às 10h"));
        QCOMPARE(result.value(QStringLiteral("Status")).toBool(), true);
        // What node-soap read from the request, by the WSDL's own description of it.
        QVERIFY2(log.contains(QStringLiteral(R"("NumeroCarregamento":"C-1")")), qPrintable(log));
        // node-soap read the int list as the object {"int":[10,20]}, following the WSDL's
        // description of the array type.
        QVERIFY2(log.contains(QStringLiteral(R"("ProtocolosPedidos":{"int":[10,20]})")), qPrintable(log));
    }
};

// A core application without GUI gives the event loop that zid050Soap() and the LoopServer need.
QTEST_GUILESS_MAIN(TestCmdSoap)
#include "tst_cmd_soap.moc"
