// The delivery-routing binding (ASP.NET): registration under the namespace setting, every contract written and
// read back, the required and nillable member rules on the wire, and one call.

#include "WSIntegracaoRavex.h"
#include "contract_roundtrip.h"
#include "loopserver.h"
#include "TSOAPSerializer.h"
#include "wsdl.h"

#include <QtTest>

using namespace zsoap;
using namespace WSIntegracaoRavex;

namespace {

// This is the value the settings reader returns for soap/RavexNamespace. Every registration check
// and every expected XML below is built from it.
const QString ravexNs = QStringLiteral("http://ravex.test/sivirafull/Service.asmx");

}  // namespace

class TstRavex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void registration();
    void interfaces_data();
    void interfaces();
    void roundTrip_data();
    void roundTrip();
    void tripWithoutDeliveries();
    void returnDatasets();
    void wsdlSchemaValidates_data();
    void wsdlSchemaValidates();
    void httpPorts_data();
    void httpPorts();
    void callOnTheWire();
};

void TstRavex::initTestCase()
{
    // The reader is installed before registerBinding so the binding can take its namespace from
    // it. Every other key reads as an empty string.
    setSettingsReader(
        [](const QString& key) { return key == QLatin1String("soap/RavexNamespace") ? ravexNs : QString(); });
    registerBinding(WSIntegracaoRavex::bindingTable);
}

void TstRavex::registration()
{
    const auto soap = InvRegistry().interfaceInfo(SiviraFullWebServiceSoap::interfaceDesc);
    QVERIFY(soap);
    QCOMPARE(soap->ns, ravexNs);
    QCOMPARE(soap->encoding, QStringLiteral("utf-8"));
    QVERIFY(soap->isDocument());
    // The SOAPAction is the namespace, a slash, then the operation name.
    QCOMPARE(soap->soapAction("ImportarViagem"), ravexNs + "/ImportarViagem");
    QVERIFY(soap->methods.isEmpty() && soap->params.isEmpty());  // no per-operation names are registered
    // Each type and list type under its XML name in the service namespace; the type classes come first.
    QCOMPARE(RemClassRegistry().findType(ravexNs, "Retorno"), static_cast<const TypeDesc*>(&Retorno2::classDesc));
    QCOMPARE(RemClassRegistry().findType(ravexNs, "ArrayOfAnomalia"),
             static_cast<const TypeDesc*>(&desc_ArrayOfAnomalia));
    // desc_ArrayOfAnomalia2 carries the same XML name, yet a lookup by name gives
    // desc_ArrayOfAnomalia.
    QCOMPARE(RemClassRegistry().typeInfo(desc_ArrayOfAnomalia2)->xmlName(), QStringLiteral("ArrayOfAnomalia"));
    // Only ViagemPlanejada's Entregas list has an item element name. The Entregas member of Viagem
    // has none registered, so the lookup returns an empty string.
    QCOMPARE(RemClassRegistry().arrayItemName(ViagemPlanejada::classDesc, "Entregas"),
             QStringLiteral("EntregaPlanejada"));
    QCOMPARE(RemClassRegistry().arrayItemName(Viagem::classDesc, "Entregas"), QString());
    // This count is also the number of rows roundTrip_data creates.
    QCOMPARE(roundtrip::typeClasses(WSIntegracaoRavex::bindingTable).size(), 31);
}

void TstRavex::interfaces_data()
{
    QTest::addColumn<const InterfaceDesc*>("intf");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("soap");
    // These are the expected operation counts: 27 on the SOAP port and 11 on each HTTP port.
    QTest::newRow("SOAP") << &SiviraFullWebServiceSoap::interfaceDesc << 27 << true;
    QTest::newRow("HTTP GET") << &SiviraFullWebServiceHttpGet::interfaceDesc << 11 << false;
    QTest::newRow("HTTP POST") << &SiviraFullWebServiceHttpPost::interfaceDesc << 11 << false;
}

void TstRavex::interfaces()
{
    QFETCH(const InterfaceDesc*, intf);
    QFETCH(int, count);
    QFETCH(bool, soap);
    QCOMPARE(intf->count, count);
    const auto info = InvRegistry().interfaceInfo(*intf);
    QCOMPARE(info->ns, ravexNs);
    QCOMPARE(info->isDocument(), soap);
    if (!soap)
        QCOMPARE(info->soapAction("Autenticar"), QString());
    // These are the HTTP operations in declaration order. They are compared by index, so
    // reordering the binding makes the test fail.
    const QStringList http{"sgrCancelaProgramacao",
                           "sgrRetornaReservasCliente",
                           "Autenticar",
                           "GravarLog",
                           "RetornarViagemDevolucao",
                           "CancelarViagem",
                           "RetornarAnomalias",
                           "RetornarNFsEntregues",
                           "RetornarStatusVeiculo",
                           "ConsultarPlacaDisponivel",
                           "CancelarViagemPlanejada"};
    for (int i = 0; i < intf->count; ++i) {
        const MethodDesc& m = intf->methods[i];
        // Login and Senha first; the sgr operations then the unit's CNPJ and number.
        QCOMPARE(QString::fromLatin1(m.params[0].name), QStringLiteral("Login"));
        QCOMPARE(QString::fromLatin1(m.params[1].name), QStringLiteral("Senha"));
        if (QByteArray(m.name).startsWith("sgr"))
            QCOMPARE(QString::fromLatin1(m.params[3].name), QStringLiteral("IdUnidade"));
        if (!soap) {
            QCOMPARE(QString::fromLatin1(m.name), http.at(i));
            // On the HTTP ports every parameter is a string, matching how httpPorts sees them sent
            // as form fields.
            for (int p = 0; p < m.count; ++p)
                QCOMPARE(m.params[p].type->kind, TypeKind::String);
            // The HTTP interfaces answer with element classes and the element lists.
            if (m.result && m.result->kind == TypeKind::Class)
                QVERIFY(static_cast<const ClassDesc*>(m.result)->element);
        }
        // The result element name is the operation name plus "Result", e.g. ImportarViagem answers
        // in ImportarViagemResult.
        if (m.result)
            QCOMPARE(QString::fromLatin1(m.returnName), QString::fromLatin1(m.name) + "Result");
    }
    // GravarLog sits at index 12 on SOAP and index 3 on the HTTP ports, matching the http list. It
    // is the operation checked to return nothing.
    QCOMPARE(QString::fromLatin1(intf->methods[soap ? 12 : 3].name), QStringLiteral("GravarLog"));
    QVERIFY(!intf->methods[soap ? 12 : 3].result);
}

void TstRavex::roundTrip_data()
{
    QTest::addColumn<const ClassDesc*>("cls");
    // There is one data row per type class, each named after its class.
    for (const ClassDesc* c : roundtrip::typeClasses(WSIntegracaoRavex::bindingTable))
        QTest::newRow(c->name) << c;
}

// Filled with values, and empty (required members written, nillable ones as nil): both read back alike.
void TstRavex::roundTrip()
{
    QFETCH(const ClassDesc*, cls);
    // Two seeds give each class two different sets of member values. Every object is written under
    // the root name "x", read back, and compared member by member through describe.
    for (int seed = 0; seed < 2; ++seed) {
        std::unique_ptr<TRemotable> obj(cls->create());
        roundtrip::fill(*obj, 2, seed);
        const QByteArray xml = serializeObject(*obj, ravexNs, "x");
        std::unique_ptr<TRemotable> back(deserializeObject(xml, *cls));
        QCOMPARE(roundtrip::describe(*back), roundtrip::describe(*obj));
    }
    std::unique_ptr<TRemotable> empty(cls->create());
    const QByteArray xml = serializeObject(*empty, ravexNs, "x");
    std::unique_ptr<TRemotable> back(deserializeObject(xml, *cls));
    // For the empty object, the XML written again from the object read back must equal the first
    // XML. So required members stay present and nillable members stay nil across a full cycle.
    QCOMPARE(canonicalXml(serializeObject(*back, ravexNs, "x")), canonicalXml(xml));
}

void TstRavex::tripWithoutDeliveries()
{
    Viagem v;
    v.setIdentificador("5501");
    v.setIdCliente(0);  // given: written, even as 0
    QStringList lines = canonicalXml(serializeObject(v, ravexNs, "Viagem")).split(u'\n');
    // The first canonical line is the root element itself and is dropped. The lines left alternate
    // between an element line starting with the indented {namespace}Name and a line holding its
    // quoted value or a nil attribute.
    lines.removeFirst();
    QString elements;
    const QString prefix = "  {" + ravexNs + "}";
    for (const QString& l : std::as_const(lines)) {
        if (l.startsWith(prefix))
            elements += (elements.isEmpty() ? "" : " ") + l.mid(prefix.size());
        else if (l.contains(QLatin1String("XMLSchema-instance}nil=true")))
            elements += "=nil";
        else
            elements += "=" + l.trimmed().remove(u'"');
    }
    // The unset dates still go out with the value shown. The unset counts and flag go out as 0 and
    // false, and the unset nillable members go out as nil. No Entregas element appears.
    QCOMPARE(
        elements,
        QStringLiteral(
            "Identificador=5501 EstimativaInicio=1899-12-30T00:00:00 EstimativaFim=1899-12-30T00:00:00 IdCliente=0 "
            "IdEmbarcador=nil IdUnidade=nil IdCooperativa=nil IdTransportadora=nil TemperaturaMinima=nil "
            "TemperaturaMaxima=nil Peso=nil Valor=nil Cubagem=nil ViagemPrioritaria=0 QtdCaixas=0 "
            "PossuiOrdemEspecial=false InicioCarregamento=nil FimCarregamento=nil InicioPreFrio=nil"));
}

// A DataSet as an ASP.NET service answers it: the inline schema, then the data as a diffgram.
static QByteArray dataSetAnswer()
{
    // The same answer serves three purposes: it is a server reply, it is the reference for the
    // content comparisons in returnDatasets, and it is a document validated against the WSDL
    // schema.
    return "<sgrAdicionarProgramacaoResponse xmlns='" + ravexNs.toUtf8() +
        "'><sgrAdicionarProgramacaoResult>"
        "<ReturnID>7</ReturnID><ReturnDescription>ok</ReturnDescription><ReturnDataset>"
        "<xs:schema id='NewDataSet' xmlns='' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
        "xmlns:msdata='urn:schemas-microsoft-com:xml-msdata'><xs:element name='NewDataSet' msdata:IsDataSet='true'>"
        "<xs:complexType><xs:choice minOccurs='0' maxOccurs='unbounded'><xs:element name='Table'><xs:complexType>"
        "<xs:sequence><xs:element name='CDPROGRAMACAO' type='xs:string' minOccurs='0'/></xs:sequence>"
        "</xs:complexType></xs:element></xs:choice></xs:complexType></xs:element></xs:schema>"
        "<diffgr:diffgram xmlns:msdata='urn:schemas-microsoft-com:xml-msdata' "
        "xmlns:diffgr='urn:schemas-microsoft-com:xml-diffgram-v1'><NewDataSet xmlns=''>"
        "<Table diffgr:id='Table1' msdata:rowOrder='0'><CDPROGRAMACAO>P-77</CDPROGRAMACAO></Table></NewDataSet>"
        "</diffgr:diffgram></ReturnDataset></sgrAdicionarProgramacaoResult></sgrAdicionarProgramacaoResponse>";
}

// The inner XML of the first element named `name` in canonical form, whatever its prefixes.
static QString canonicalContent(const QByteArray& xml, const QString& name)
{
    const QString text = QString::fromUtf8(xml);
    // Any namespace prefix is accepted. A space or '>' must follow the name, so a longer name with
    // the same start does not match.
    const auto start = QRegularExpression("<(\\w+:)?" + name + "[ >]").match(text);
    const auto end = QRegularExpression("</(\\w+:)?" + name + ">").match(text);
    // The content starts after the '>' that ends the opening tag, so attributes are left out. It
    // is wrapped in <w> because the fragment can hold several top-level elements.
    const qsizetype open = text.indexOf(u'>', start.capturedStart()) + 1;
    return canonicalXml("<w>" + text.mid(open, end.capturedStart() - open).toUtf8() + "</w>");
}

void TstRavex::returnDatasets()
{
    // Both dataset classes are registered under one XML name, and the second half of this test
    // writes through the other one.
    QCOMPARE(RemClassRegistry().typeInfo(ReturnDataset::classDesc)->xmlName(), QStringLiteral("ReturnDataset"));
    QCOMPARE(RemClassRegistry().typeInfo(ReturnDataset2::classDesc)->xmlName(), QStringLiteral("ReturnDataset"));
    // Read from a call: the member holds the schema and the diffgram as XML.
    LoopServer server;
    server.reply(200, envelope(dataSetAnswer()));
    SiviraFullWebServiceSoap svc;
    svc.setURL(server.url());
    std::unique_ptr<sgrAdicionarProgramacaoResult> r(svc.sgrAdicionarProgramacao("u", "s", "1", 1, nullptr));
    QCOMPARE(r->ReturnID(), 7);
    QVERIFY(r->ReturnDataset());
    // schema() holds the whole content of the element, the inline schema and the diffgram
    // together. It must match the reply's content once both are put in canonical form, so prefixes
    // and spacing do not matter.
    const QString held = r->ReturnDataset()->schema();
    COMPARE_LINES(canonicalXml("<w>" + held.toUtf8() + "</w>"), canonicalContent(dataSetAnswer(), "ReturnDataset"));
    // Written back the same, in the other class registered under that XML name too.
    sgrEditarProgramacaoResult e;
    // The text read from the first class is set on ReturnDataset2 and written inside a different
    // result class. The written content must equal the received content.
    auto* ds = new ReturnDataset2;
    ds->setSchema(held);
    e.setReturnDataset(ds);
    const QByteArray xml = serializeObject(e, ravexNs, "r");
    COMPARE_LINES(canonicalContent(xml, "ReturnDataset"), canonicalContent(dataSetAnswer(), "ReturnDataset"));
}

// The WSDL's schema compiles and a real DataSet answer is valid against it (xmllint; the schema for XML Schema
// itself is not at hand offline, so a stand-in declares its element xs:schema).
void TstRavex::wsdlSchemaValidates_data()
{
    QTest::addColumn<const InterfaceDesc*>("intf");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("SOAP, a DataSet") << &SiviraFullWebServiceSoap::interfaceDesc << dataSetAnswer();
    QTest::newRow("HTTP GET, an element class")
        << &SiviraFullWebServiceHttpGet::interfaceDesc
        << "<Retorno xmlns='" + ravexNs.toUtf8() + "'><Id>3</Id><Mensagem>ok</Mensagem></Retorno>";
    QTest::newRow("HTTP POST, a list") << &SiviraFullWebServiceHttpPost::interfaceDesc
                                       << "<ArrayOfAnomalia xmlns='" + ravexNs.toUtf8() +
            "'><Anomalia><TipoRetorno>1</TipoRetorno><IdSetor>2</IdSetor>"
            "<IdArea>3</IdArea><IdUsuario>4</IdUsuario><IdOperador>5</IdOperador><IdViagem>6</IdViagem>"
            "<DevolucaoContabil>false</DevolucaoContabil></Anomalia></ArrayOfAnomalia>";
}

void TstRavex::wsdlSchemaValidates()
{
    QFETCH(const InterfaceDesc*, intf);
    QFETCH(QByteArray, answer);
    // A missing xmllint fails this test instead of skipping it.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is not installed");
    QTemporaryDir dir;
    // write reports false if the file cannot be opened or is written short, so QVERIFY stops
    // before xmllint reads a partial file.
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    };
    // This local XMLSchema.xsd only declares a schema element that takes any content and
    // attributes. That is enough for the answer's inline xs:schema to validate with networking
    // off.
    QVERIFY(write("XMLSchema.xsd",
                  "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                  "targetNamespace='http://www.w3.org/2001/XMLSchema'><xs:element name='schema'>"
                  "<xs:complexType><xs:sequence><xs:any processContents='skip' minOccurs='0' "
                  "maxOccurs='unbounded'/></xs:sequence><xs:anyAttribute processContents='skip'/>"
                  "</xs:complexType></xs:element></xs:schema>"));
    QVERIFY(write("answer.xml", answer));
    // The schema of wsdl:types as a document of its own, the namespaces of the WSDL declared on it.
    QXmlStreamReader r(buildWsdl(*intf));
    QByteArray schema;
    QXmlStreamWriter w(&schema);
    QXmlStreamNamespaceDeclarations outer;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        // The declarations on the WSDL's root element are kept, to be restated on the extracted
        // schema for the prefixes it uses but does not declare.
        if (depth == 0 && r.isStartElement() && r.name() == u"definitions")
            outer = r.namespaceDeclarations();
        if (depth == 0 && r.isStartElement() && r.name() == u"schema") {
            const QXmlStreamNamespaceDeclarations own = r.namespaceDeclarations();
            // A prefix the schema declares itself is skipped so it is not declared twice.
            // writeNamespace is called before writeCurrentToken writes the start tag, so the
            // declarations land on that tag.
            for (const auto& d : std::as_const(outer))
                if (std::none_of(own.begin(), own.end(), [&](const auto& o) { return o.prefix() == d.prefix(); }))
                    w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
        }
        // depth is raised before writing and lowered after, so the schema's own start and end tags
        // are copied too. The depth == 0 tests keep a nested element named schema as plain
        // content.
        if (r.isStartElement() && (depth > 0 || r.name() == u"schema"))
            ++depth;
        if (depth > 0)
            w.writeCurrentToken(r);
        if (r.isEndElement() && depth > 0)
            --depth;
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    // The import of the XML Schema namespace is pointed at the local XMLSchema.xsd. This replace
    // only matches a self-closing import written exactly in this form.
    schema.replace("namespace=\"http://www.w3.org/2001/XMLSchema\"/>",
                   "namespace=\"http://www.w3.org/2001/XMLSchema\" schemaLocation=\"XMLSchema.xsd\"/>");
    QVERIFY(write("ravex.xsd", schema));
    QProcess lint;
    lint.setWorkingDirectory(dir.path());
    // --nonet keeps xmllint from fetching anything. Exit code 0 means the schema compiled and
    // answer.xml is valid against it.
    lint.start(xmllint, {"--noout", "--nonet", "--schema", "ravex.xsd", "answer.xml"});
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, qPrintable(QString::fromUtf8(lint.readAllStandardError())));
    // Only the SOAP interface's schema refers to xs:schema, which means the DataSet row is the
    // only one that uses the local XMLSchema.xsd.
    QCOMPARE(schema.contains("ref=\"xs:schema\""), intf == &SiviraFullWebServiceSoap::interfaceDesc);
}

// The HTTP ports: the parameters as a form at the operation's address, the answer the result element alone.
void TstRavex::httpPorts_data()
{
    QTest::addColumn<bool>("get");
    QTest::newRow("GET") << true;
    QTest::newRow("POST") << false;
}

void TstRavex::httpPorts()
{
    QFETCH(bool, get);
    LoopServer server;
    server.reply(200,
                 "<?xml version='1.0' encoding='utf-8'?><Retorno xmlns='" + ravexNs.toUtf8() +
                     "'><Id>42</Id><Mensagem>Placa inválida</Mensagem></Retorno>");
    // check takes ownership at once, so the result is deleted even when a failed comparison
    // returns early from the lambda.
    const auto check = [&](Retorno* result) {
        std::unique_ptr<Retorno> r(result);
        // The answer is made as the class the port declares, not only its type class.
        QCOMPARE(&r->remotableClass(), &Retorno::classDesc);
        QCOMPARE(r->Id(), 42);
        QCOMPARE(r->Mensagem(), QStringLiteral("Placa inválida"));
        const RecordedRequest q = server.last();
        QCOMPARE(q.method, get ? QByteArray("GET") : QByteArray("POST"));
        // Arguments are sent as form fields in declaration order. "é" is sent as its UTF-8 bytes
        // percent-encoded, and "&", "=" and space are escaped so they cannot split or merge
        // fields.
        const QByteArray form = "Login=us%C3%A9r&Senha=a%26b%3Dc%20d&IdViagem=7&Identificador=&Anomalia=x";
        // GET appends the form to the operation's path after "?" and sends no body. POST sends the
        // same form as the body to the same path.
        QCOMPARE(q.path, "/soap/CancelarViagemPlanejada" + (get ? "?" + form : QByteArray()));
        QCOMPARE(q.body, get ? QByteArray() : form);
        if (!get)
            QCOMPARE(q.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    };
    if (get) {
        SiviraFullWebServiceHttpGet svc;
        svc.setURL(server.url());
        check(svc.CancelarViagemPlanejada("usér", "a&b=c d", "7", "", "x"));
    } else {
        SiviraFullWebServiceHttpPost svc;
        svc.setURL(server.url());
        check(svc.CancelarViagemPlanejada("usér", "a&b=c d", "7", "", "x"));
    }

    // A list answers as its own element; an error status is the HTTP error.
    server.reply(200,
                 "<ArrayOfAnomalia xmlns='" + ravexNs.toUtf8() +
                     "'><Anomalia><Motivo>avaria</Motivo></Anomalia>"
                     "<Anomalia><Motivo>atraso</Motivo></Anomalia></ArrayOfAnomalia>");
    SiviraFullWebServiceHttpPost post;
    post.setURL(server.url());
    // The list comes back as raw pointers that the caller must delete, hence the qDeleteAll below.
    const QList<Anomalia*> list = post.RetornarAnomalias("u", "s", "1", "true", "false", "24");
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1]->Motivo(), QStringLiteral("atraso"));
    qDeleteAll(list);
    // A 500 status with a plain-text body must raise ESOAPHTTPException, even for an operation
    // with no result.
    server.reply(500, "System.InvalidOperationException: Request format is invalid.", "text/plain");
    QVERIFY_THROWS_EXCEPTION(ESOAPHTTPException, post.GravarLog("u", "s", "t", "a"));
}

void TstRavex::callOnTheWire()
{
    LoopServer server;
    server.reply(200,
                 envelope("<ImportarViagemResponse xmlns='" + ravexNs.toUtf8() +
                          "'><ImportarViagemResult>"
                          "<Id>991</Id><Mensagem>Viagem importada</Mensagem><Identificador>5501</Identificador>"
                          "</ImportarViagemResult></ImportarViagemResponse>"));
    SiviraFullWebServiceSoap svc;
    svc.setURL(server.url());
    Viagem v;
    // Only Identificador and EstimativaInicio are set. The body check below expects them, in that
    // order, as the first members of Viagem.
    v.setIdentificador("5501");
    auto* inicio = new TXSDateTime(QStringLiteral("2026-12-11T08:00:00"));
    v.setEstimativaInicio(inicio);
    std::unique_ptr<Retorno2> r(svc.ImportarViagem("usuario", "senha", &v));
    QVERIFY(r);
    QCOMPARE(r->Id(), 991);
    QCOMPARE(r->Mensagem(), QStringLiteral("Viagem importada"));
    // The SOAPAction header is sent in double quotes.
    QCOMPARE(server.last().headers.value("soapaction"), "\"" + ravexNs.toUtf8() + "/ImportarViagem\"");
    const QString body = canonicalXml(server.last().body);
    const QString ns = "{" + ravexNs + "}";
    // The request body puts Login, Senha, then Viagem with its members under an ImportarViagem
    // element in the service namespace. Each nesting level adds two spaces of indentation in
    // canonical form, and that indentation is matched literally.
    QVERIFY2(body.contains(ns + "ImportarViagem\n      " + ns + "Login\n        \"usuario\"\n      " + ns +
                           "Senha\n"
                           "        \"senha\"\n      " +
                           ns + "Viagem\n        " + ns +
                           "Identificador\n          \"5501\"\n"
                           "        " +
                           ns + "EstimativaInicio\n          \"2026-12-11T08:00:00\""),
             qPrintable(body));
}

QTEST_GUILESS_MAIN(TstRavex)
#include "tst_ravex.moc"
