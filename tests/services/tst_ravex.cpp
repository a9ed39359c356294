// The delivery-routing binding (ASP.NET): registration under the namespace setting, every contract written and
// read back, the required and nillable member rules on the wire, and one call.

#include "WSIntegracaoRavex.h"
#include "contract_roundtrip.h"
#include "loopserver.h"
#include "TSOAPSerializer.h"

#include <QtTest>

using namespace zsoap;
using namespace WSIntegracaoRavex;

namespace {

const QString ravexNs = QStringLiteral("http://ravex.test/sivirafull/Service.asmx");

}  // namespace

class TstRavex : public QObject
{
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
    void callOnTheWire();
};

void TstRavex::initTestCase()
{
    setSettingsReader([](const QString &key) {
        return key == QLatin1String("soap/RavexNamespace") ? ravexNs : QString();
    });
    registerBinding(WSIntegracaoRavex::bindingTable);
}

void TstRavex::registration()
{
    const auto soap = InvRegistry().interfaceInfo(SiviraFullWebServiceSoap::interfaceDesc);
    QVERIFY(soap);
    QCOMPARE(soap->ns, ravexNs);
    QCOMPARE(soap->encoding, QStringLiteral("utf-8"));
    QVERIFY(soap->isDocument());
    QCOMPARE(soap->soapAction("ImportarViagem"), ravexNs + "/ImportarViagem");
    QVERIFY(soap->methods.isEmpty() && soap->params.isEmpty());  // no per-operation names are registered
    // Each type and list type under its XML name in the service namespace; the type classes come first.
    QCOMPARE(RemClassRegistry().findType(ravexNs, "Retorno"), static_cast<const TypeDesc *>(&Retorno2::classDesc));
    QCOMPARE(RemClassRegistry().findType(ravexNs, "ArrayOfAnomalia"), static_cast<const TypeDesc *>(&desc_ArrayOfAnomalia));
    QCOMPARE(RemClassRegistry().typeInfo(desc_ArrayOfAnomalia2)->xmlName(), QStringLiteral("ArrayOfAnomalia"));
    QCOMPARE(RemClassRegistry().arrayItemName(ViagemPlanejada::classDesc, "Entregas"), QStringLiteral("EntregaPlanejada"));
    QCOMPARE(RemClassRegistry().arrayItemName(Viagem::classDesc, "Entregas"), QString());
    QCOMPARE(roundtrip::typeClasses(WSIntegracaoRavex::bindingTable).size(), 31);
}

void TstRavex::interfaces_data()
{
    QTest::addColumn<const InterfaceDesc *>("intf");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("soap");
    QTest::newRow("SOAP") << &SiviraFullWebServiceSoap::interfaceDesc << 27 << true;
    QTest::newRow("HTTP GET") << &SiviraFullWebServiceHttpGet::interfaceDesc << 11 << false;
    QTest::newRow("HTTP POST") << &SiviraFullWebServiceHttpPost::interfaceDesc << 11 << false;
}

void TstRavex::interfaces()
{
    QFETCH(const InterfaceDesc *, intf);
    QFETCH(int, count);
    QFETCH(bool, soap);
    QCOMPARE(intf->count, count);
    const auto info = InvRegistry().interfaceInfo(*intf);
    QCOMPARE(info->ns, ravexNs);
    QCOMPARE(info->isDocument(), soap);
    if (!soap)
        QCOMPARE(info->soapAction("Autenticar"), QString());
    const QStringList http{"sgrCancelaProgramacao", "sgrRetornaReservasCliente", "Autenticar", "GravarLog",
                           "RetornarViagemDevolucao", "CancelarViagem", "RetornarAnomalias", "RetornarNFsEntregues",
                           "RetornarStatusVeiculo", "ConsultarPlacaDisponivel", "CancelarViagemPlanejada"};
    for (int i = 0; i < intf->count; ++i) {
        const MethodDesc &m = intf->methods[i];
        // Login and Senha first; the sgr operations then the unit's CNPJ and number.
        QCOMPARE(QString::fromLatin1(m.params[0].name), QStringLiteral("Login"));
        QCOMPARE(QString::fromLatin1(m.params[1].name), QStringLiteral("Senha"));
        if (QByteArray(m.name).startsWith("sgr"))
            QCOMPARE(QString::fromLatin1(m.params[3].name), QStringLiteral("IdUnidade"));
        if (!soap) {
            QCOMPARE(QString::fromLatin1(m.name), http.at(i));
            for (int p = 0; p < m.count; ++p)
                QCOMPARE(m.params[p].type->kind, TypeKind::String);
            // The HTTP interfaces answer with element classes and the element lists.
            if (m.result && m.result->kind == TypeKind::Class)
                QVERIFY(!static_cast<const ClassDesc *>(m.result)->create);
        }
        if (m.result)
            QCOMPARE(QString::fromLatin1(m.returnName), QString::fromLatin1(m.name) + "Result");
    }
    QCOMPARE(QString::fromLatin1(intf->methods[soap ? 12 : 3].name), QStringLiteral("GravarLog"));
    QVERIFY(!intf->methods[soap ? 12 : 3].result);
}

void TstRavex::roundTrip_data()
{
    QTest::addColumn<const ClassDesc *>("cls");
    for (const ClassDesc *c : roundtrip::typeClasses(WSIntegracaoRavex::bindingTable))
        QTest::newRow(c->name) << c;
}

// Filled with values, and empty (required members written, nillable ones as nil): both read back alike.
void TstRavex::roundTrip()
{
    QFETCH(const ClassDesc *, cls);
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
    QCOMPARE(canonicalXml(serializeObject(*back, ravexNs, "x")), canonicalXml(xml));
}

void TstRavex::tripWithoutDeliveries()
{
    Viagem v;
    v.setIdentificador("5501");
    v.setIdCliente(0);  // given: written, even as 0
    QStringList lines = canonicalXml(serializeObject(v, ravexNs, "Viagem")).split(u'\n');
    lines.removeFirst();
    QString elements;
    const QString prefix = "  {" + ravexNs + "}";
    for (const QString &l : std::as_const(lines)) {
        if (l.startsWith(prefix))
            elements += (elements.isEmpty() ? "" : " ") + l.mid(prefix.size());
        else if (l.contains(QLatin1String("XMLSchema-instance}nil=true")))
            elements += "=nil";
        else
            elements += "=" + l.trimmed().remove(u'"');
    }
    QCOMPARE(elements, QStringLiteral(
        "Identificador=5501 EstimativaInicio=1899-12-30T00:00:00 EstimativaFim=1899-12-30T00:00:00 IdCliente=0 "
        "IdEmbarcador=nil IdUnidade=nil IdCooperativa=nil IdTransportadora=nil TemperaturaMinima=nil "
        "TemperaturaMaxima=nil Peso=nil Valor=nil Cubagem=nil ViagemPrioritaria=0 QtdCaixas=0 "
        "PossuiOrdemEspecial=false InicioCarregamento=nil FimCarregamento=nil InicioPreFrio=nil"));
}

void TstRavex::returnDatasets()
{
    QCOMPARE(RemClassRegistry().typeInfo(ReturnDataset::classDesc)->xmlName(), QStringLiteral("ReturnDataset"));
    QCOMPARE(RemClassRegistry().typeInfo(ReturnDataset2::classDesc)->xmlName(), QStringLiteral("ReturnDataset"));
    sgrEditarProgramacaoResult r;
    auto *ds = new ReturnDataset2;
    ds->setSchema(QVariant(QStringLiteral("esquema")));
    r.setReturnDataset(ds);
    r.setReturnID(12);
    const QString xml = canonicalXml(serializeObject(r, ravexNs, "r"));
    // The schema member refers to the global element xs:schema.
    QVERIFY2(xml.contains(QStringLiteral("{%1}ReturnDataset\n    {http://www.w3.org/2001/XMLSchema}schema").arg(ravexNs)),
             qPrintable(xml));
    std::unique_ptr<TRemotable> back(deserializeObject(serializeObject(r, ravexNs, "r"), sgrEditarProgramacaoResult::classDesc));
    auto *b = static_cast<sgrEditarProgramacaoResult *>(back.get());
    QCOMPARE(b->ReturnID(), 12);
    QVERIFY(b->ReturnDataset());
    QCOMPARE(b->ReturnDataset()->schema().toString(), QStringLiteral("esquema"));
}

void TstRavex::callOnTheWire()
{
    LoopServer server;
    server.reply(200, envelope("<ImportarViagemResponse xmlns='" + ravexNs.toUtf8() + "'><ImportarViagemResult>"
                               "<Id>991</Id><Mensagem>Viagem importada</Mensagem><Identificador>5501</Identificador>"
                               "</ImportarViagemResult></ImportarViagemResponse>"));
    SiviraFullWebServiceSoap svc;
    svc.setURL(server.url());
    Viagem v;
    v.setIdentificador("5501");
    auto *inicio = new TXSDateTime(QStringLiteral("2026-12-11T08:00:00"));
    v.setEstimativaInicio(inicio);
    std::unique_ptr<Retorno2> r(svc.ImportarViagem("usuario", "senha", &v));
    QVERIFY(r);
    QCOMPARE(r->Id(), 991);
    QCOMPARE(r->Mensagem(), QStringLiteral("Viagem importada"));
    QCOMPARE(server.last().headers.value("soapaction"), "\"" + ravexNs.toUtf8() + "/ImportarViagem\"");
    const QString body = canonicalXml(server.last().body);
    const QString ns = "{" + ravexNs + "}";
    QVERIFY2(body.contains(ns + "ImportarViagem\n      " + ns + "Login\n        \"usuario\"\n      " + ns + "Senha\n"
                           "        \"senha\"\n      " + ns + "Viagem\n        " + ns + "Identificador\n          \"5501\"\n"
                           "        " + ns + "EstimativaInicio\n          \"2026-12-11T08:00:00\""),
             qPrintable(body));
}

QTEST_GUILESS_MAIN(TstRavex)
#include "tst_ravex.moc"
