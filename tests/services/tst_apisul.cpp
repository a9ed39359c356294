// The trip-monitoring binding ISMP: its registration, every contract written and read back, and one call on the
// wire.

#include "ApisulLog.h"
#include "contract_roundtrip.h"
#include "loopserver.h"
#include "TSOAPSerializer.h"

#include <QtTest>

using namespace zsoap;
using namespace ApisulLog;

namespace {

// Prefix of the data-contract namespaces: each test appends a CLR-style namespace to it. For
// example, dc + "ApisulLog.Integracao.Modelo" is the namespace the model contracts are written
// under.
const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/");

}  // namespace

// Qt Test runs the private slots in declaration order, with initTestCase once before all of them.
// Every later slot reads the registries that initTestCase fills, so no slot here registers
// anything itself.
class TstApisul : public QObject {
    Q_OBJECT

private slots:
    // Registers the whole binding table once: interface info, parameter registrations, type and
    // element classes, and array item names. Every lookup below depends on this call having run
    // first.
    void initTestCase() { registerBinding(ApisulLog::bindingTable); }
    void registration();
    void operations_data();
    void operations();
    void roundTrip_data();
    void roundTrip();
    void inheritedMembersFirst();
    void nillableValueMembers();
    void callOnTheWire();
};

// Checks the interface-level registration: namespace, encoding and document style. The SOAP action
// is the interface namespace followed by the interface name and the operation. It also checks the
// GUID, read as Latin-1 text, and that exactly 44 type classes are registered.
void TstApisul::registration()
{
    const auto info = InvRegistry().interfaceInfo(ISMP::interfaceDesc);
    QVERIFY(info);
    QCOMPARE(info->ns, QStringLiteral("http://tempuri.org/"));
    QCOMPARE(info->encoding, QStringLiteral("utf-8"));
    QVERIFY(info->isDocument());
    QCOMPARE(info->soapAction(QStringLiteral("InsereSMP")), QStringLiteral("http://tempuri.org/ISMP/InsereSMP"));
    QCOMPARE(QString::fromLatin1(ISMP::interfaceDesc.guid), QStringLiteral("{5B2B023F-CFF0-626F-907F-6461A5C8AB92}"));
    QCOMPARE(roundtrip::typeClasses(ApisulLog::bindingTable).size(), 44);
    // An XML type resolves to the type class, never the element class.
    QCOMPARE(RemClassRegistry().findType(dc + "ApisulLog.Integracao.Modelo", "SMPModeloIntegracao"),
             static_cast<const TypeDesc*>(&SMPModeloIntegracao2::classDesc));
    // A list type registered under its own namespace resolves to its list descriptor, not to a
    // class.
    QCOMPARE(RemClassRegistry().findType(dc + "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP",
                                         "ArrayOfPreSMPVeiculoModeloIntegracao"),
             static_cast<const TypeDesc*>(&desc_ArrayOfPreSMPVeiculoModeloIntegracao));
    // The item name is looked up by owning class and member name. It is the element name each list
    // item is written with.
    QCOMPARE(RemClassRegistry().arrayItemName(SMPPontoDocumentoSMPModeloIntegracao2::classDesc, "ListDocumentoSMP"),
             QStringLiteral("SMPPontoDocumentoSMPModeloIntegracao"));
}

// One row per operation, in the order of ISMP::interfaceDesc.methods, because the index column
// indexes that array. BuscaListaSMP has no parameter column, so only its result is checked. Only
// InsereSMP's result namespace differs from the others.
void TstApisul::operations_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("param");  // the one registered parameter besides the token, or empty
    QTest::addColumn<QString>("paramAttrs");
    QTest::addColumn<QString>("resultNs");
    const QString modelo = dc + "ApisulLog.Integracao.Modelo", chamada = dc + "ApisulLog.Integracao.Modelo.Chamada";
    const QString retorno = dc + "ApisulLog.Integracao.Modelo.Retorno";
    // Formats the attribute text a parameter is registered with, e.g.
    // [Namespace="<dc>ApisulLog.Integracao.Chamada"]. The list row (InserePontoSMP) also carries
    // ArrayItemName after a comma and blank.
    const auto ns = [](const QString& n) { return QStringLiteral("[Namespace=\"%1\"]").arg(n); };
    QTest::newRow("1") << 0 << "InsereSMP"
                       << "smp" << ns(modelo) << retorno;
    QTest::newRow("2") << 1 << "BuscaSMP"
                       << "buscaSMPModeloIntegracao" << ns(chamada) << retorno;
    QTest::newRow("3") << 2 << "BuscaListaSMP"
                       << ""
                       << "" << retorno;
    QTest::newRow("4") << 3 << "CancelaSMP"
                       << "cancelaSMPModeloIntegracao" << ns(chamada) << retorno;
    QTest::newRow("5") << 4 << "InserePontoSMP"
                       << "listPontoSMP"
                       << QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"SMPPontoModeloIntegracao\"]").arg(modelo)
                       << retorno;
    QTest::newRow("6") << 5 << "FinalizaSMP"
                       << "finalizaSMPModeloIntegracao" << ns(chamada) << retorno;
    QTest::newRow("7") << 6 << "BuscaTiposCarga"
                       << "buscaTiposCargaModeloIntegracao" << ns(chamada) << retorno;
    QTest::newRow("8") << 7 << "BuscaTipoCarga"
                       << "buscaTipoCargaModeloIntegracao" << ns(chamada) << retorno;
    QTest::newRow("9") << 8 << "BuscaSMPPlanoViagem"
                       << "buscaSMPPlanoViagem" << ns(chamada) << retorno;
    QTest::newRow("10") << 9 << "AtualizaPreSMPCarregamento"
                        << "preSMPModeloIntegracao" << ns(modelo) << retorno;
    QTest::newRow("11") << 10 << "ReprogramaSMP"
                        << "reprogramacaoModeloIntegracao" << ns(modelo) << retorno;
    QTest::newRow("12") << 11 << "InserePreSMP"
                        << "preSMP" << ns(dc + "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP")
                        << dc + "ApisulLog.Negocio.Integracao.Modelo.Retorno";
}

// For one operation, compares the registered return name (operation name + "Result") and the
// method and parameter flags as they are registered. It also checks the attributes of the single
// registered parameter and the namespace of the result parameter.
void TstApisul::operations()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, param);
    QFETCH(QString, paramAttrs);
    QFETCH(QString, resultNs);
    // Checked in every row so that the index column can never run past the 12 methods.
    QCOMPARE(ISMP::interfaceDesc.count, 12);
    const auto info = InvRegistry().interfaceInfo(ISMP::interfaceDesc);
    QCOMPARE(QString::fromLatin1(ISMP::interfaceDesc.methods[index].name), name);
    QCOMPARE(info->methods.value(name).returnName, name + "Result");
    QCOMPARE(info->methods.value(name).flags, 5);
    // The token and idSMP are plain numbers: not registered.
    QVERIFY(!info->paramInfo(name, "token"));
    QVERIFY(!info->paramInfo(name, "idSMP"));
    // An empty param column means the operation has no registered parameter to compare, so only
    // the result is checked.
    if (!param.isEmpty()) {
        QVERIFY(info->paramInfo(name, param));
        QCOMPARE(info->paramInfo(name, param)->attributes, paramAttrs);
        QCOMPARE(info->paramInfo(name, param)->flags, 4);
    }
    // The result is registered as a parameter named like the return name. Its namespace is where
    // the answer's members live.
    const ParamInfo* result = info->paramInfo(name, name + "Result");
    QVERIFY(result);
    QCOMPARE(result->ns, resultNs);
    QCOMPARE(result->flags, 4);
}

// One row per type class, named after the class, so a failure names the contract directly.
void TstApisul::roundTrip_data()
{
    QTest::addColumn<const ClassDesc*>("cls");
    for (const ClassDesc* c : roundtrip::typeClasses(ApisulLog::bindingTable))
        QTest::newRow(c->name) << c;
}

// Every member filled (lists with two items, nested contracts two levels deep), written, read back alike.
void TstApisul::roundTrip()
{
    // Each seed builds a new object, fills it two levels deep and writes it under its registered
    // namespace and XML name. It reads the XML back into the same class and compares the two
    // member descriptions, absent members included.
    QFETCH(const ClassDesc*, cls);
    // Two seeds, so each plain member is tried with both of the edge values fill picks for its
    // type.
    for (int seed = 0; seed < 2; ++seed) {
        std::unique_ptr<TRemotable> obj(cls->create());
        roundtrip::fill(*obj, 2, seed);
        const auto info = RemClassRegistry().typeInfo(*cls);
        const QByteArray xml = serializeObject(*obj, info->ns, info->xmlName());
        std::unique_ptr<TRemotable> back(deserializeObject(xml, *cls));
        QCOMPARE(roundtrip::describe(*back), roundtrip::describe(*obj));
    }
    // A new contract has every member optional: nothing is written.
    std::unique_ptr<TRemotable> empty(cls->create());
    // canonicalXml puts each element on a line of its own. Zero newlines therefore means the root
    // element was written alone, with no member elements.
    const QString text = canonicalXml(serializeObject(*empty, "urn:t", "root"));
    QCOMPARE(text.count(u'\n'), 0);
}

// The setters run in the order StatusPonto, Apelido, TempoPermanencia, but the expected text has
// Apelido and TempoPermanencia before StatusPonto. This shows the written order comes from the
// class's member order, not from the order the values were set. Numbers are written as text ("45")
// on the line below their element.
void TstApisul::inheritedMembersFirst()
{
    SMPPontoReprogramacaoModeloIntegracao2 p;
    p.setStatusPonto(3);
    p.setApelido("Doca 1");
    p.setTempoPermanencia(45);
    const QString xml = canonicalXml(serializeObject(p, "urn:t", "root"));
    const QString modelo = "{" + dc + "ApisulLog.Integracao.Modelo}";
    QCOMPARE(xml,
             QStringLiteral("{urn:t}root\n  %1Apelido\n    \"Doca 1\"\n  %1TempoPermanencia\n    \"45\"\n"
                            "  %1StatusPonto\n    \"3\"")
                 .arg(modelo));
    // A result with no members of its own is read through its base's members.
    const QByteArray answer = "<r xmlns='" + (dc + "ApisulLog.Modelo.Retorno").toUtf8() +
        "'><MensagensErro/>"
        "<TransacaoOk>true</TransacaoOk><MensagensSucesso><RetornoMensagem><Codigo>7</Codigo>"
        "<Mensagem>ok</Mensagem></RetornoMensagem></MensagensSucesso></r>";
    // The answer has an empty error list, TransacaoOk true and one message. The checks expect
    // TransacaoOk true, one item in MensagensSucesso and Codigo 7 parsed as a number.
    std::unique_ptr<TRemotable> r(deserializeObject(answer, RetornoInserePontoSMP2::classDesc));
    auto* ret = static_cast<RetornoInserePontoSMP2*>(r.get());
    QVERIFY(ret->TransacaoOk());
    QCOMPARE(ret->MensagensSucesso().size(), 1);
    QCOMPARE(ret->MensagensSucesso().at(0)->Codigo(), 7);
}

void TstApisul::nillableValueMembers()
{
    // Scans the class's members by name and returns that member's flags. It returns -1 when the
    // name is missing, so a renamed member fails the comparison instead of passing silently.
    const auto flagsOf = [](const ClassDesc& c, const char* member) {
        for (int i = 0; i < c.count; ++i)
            if (qstrcmp(c.members[i].name, member) == 0)
                return int(c.members[i].flags);
        return -1;
    };
    // The same three members are only optional in the vehicle contract but optional and nillable
    // in the pre-SMP vehicle contract.
    for (const char* m : {"Autonomo", "Emblemado", "IdTipoClassificacao"}) {
        QCOMPARE(flagsOf(VeiculoModeloIntegracao2::classDesc, m), int(mfOptional));
        QCOMPARE(flagsOf(PreSMPVeiculoModeloIntegracao2::classDesc, m), mfOptional | mfNillable);
    }
    QCOMPARE(flagsOf(SMPModeloIntegracao2::classDesc, "IdRota"), mfOptional | mfNillable);
    QCOMPARE(flagsOf(SMPModeloIntegracao2::classDesc, "Motoristas"), mfOptional | mfNillable);
    QCOMPARE(flagsOf(SMPModeloIntegracao2::classDesc, "IdSMP"), int(mfOptional));
}

// LoopServer answers the next request with the canned envelope and records the request. The test
// then checks the parsed result, the SOAPAction header and the canonical request body.
void TstApisul::callOnTheWire()
{
    LoopServer server;
    const QByteArray retorno = (dc + "ApisulLog.Integracao.Modelo.Retorno").toUtf8();
    // The result element declares prefix a for one namespace and b for another, and TransacaoOk is
    // written with b. This checks that the member is matched by its own namespace, not by the
    // prefix.
    server.reply(200,
                 envelope("<InserePontoSMPResponse xmlns='http://tempuri.org/'><InserePontoSMPResult "
                          "xmlns:a='" +
                          retorno + "' xmlns:b='" + (dc + "ApisulLog.Modelo.Retorno").toUtf8() +
                          "'><b:TransacaoOk>true</b:TransacaoOk></InserePontoSMPResult></InserePontoSMPResponse>"));
    ISMP svc;
    svc.setURL(server.url());
    auto* ponto = new SMPPontoModeloIntegracao2;
    ponto->setCidade("Araçatuba");
    ponto->setIdTipoPontoSMP(2);
    // idSMP is 9000000001, more than 2^32, so a value cut to 32 bits would be caught by the body
    // text.
    std::unique_ptr<RetornoInserePontoSMP2> r(svc.InserePontoSMP(4711, {ponto}, 9000000001LL));
    delete ponto;
    QVERIFY(r && r->TransacaoOk());
    // The recorded header is looked up by its lowercase name, and the action is expected inside
    // double quotes.
    QCOMPARE(server.last().headers.value("soapaction"), QByteArray("\"http://tempuri.org/ISMP/InserePontoSMP\""));
    // contains is used so the envelope levels above need not be spelled out. The operation sits
    // two levels deep (Envelope, Body), so its parameters are indented six blanks.
    const QString body = canonicalXml(server.last().body);
    const QString modelo = "{" + dc + "ApisulLog.Integracao.Modelo}";
    // List items are written as SMPPontoModeloIntegracao elements in the model namespace, and
    // their members are in that namespace too. The accented city name must come out unchanged.
    QVERIFY2(body.contains(QStringLiteral("{http://tempuri.org/}InserePontoSMP\n"
                                          "      {http://tempuri.org/}token\n        \"4711\"\n"
                                          "      {http://tempuri.org/}listPontoSMP\n"
                                          "        %1SMPPontoModeloIntegracao\n"
                                          "          %1Cidade\n            \"Araçatuba\"\n"
                                          "          %1IdTipoPontoSMP\n            \"2\"\n"
                                          "      {http://tempuri.org/}idSMP\n        \"9000000001\"")
                               .arg(modelo)),
             qPrintable(body));
}

// Creates a QCoreApplication without a GUI and runs the slots. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstApisul)
#include "tst_apisul.moc"
