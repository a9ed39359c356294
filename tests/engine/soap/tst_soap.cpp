#include "Fixture.h"
#include "Fixture2.h"
#include "loopserver.h"

#include <QtTest>

using namespace Fixture;
using namespace zsoap;

extern const BindingTable *const tst_soap_bindings[];

namespace {

const QString nsFrota = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Frota");
const QString nsCarga = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Carga");
const QString nsArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");

QStringList destroyLog;

// Contracts that note their destruction, to check what a holder frees and in which order.
class ProbeVeiculo : public Veiculo3
{
public:
    explicit ProbeVeiculo(const QString &tag) : m_tag(tag) {}
    ~ProbeVeiculo() override { destroyLog << m_tag; }
    QString m_tag;
};

class ProbeAnexo : public Anexo2
{
public:
    explicit ProbeAnexo(const QString &tag) : m_tag(tag) {}
    ~ProbeAnexo() override { destroyLog << m_tag; }
    QString m_tag;
};

// The members of a contract as canonical XML, without the root element's line.
QString membersOf(const TRemotable &obj)
{
    QString c = canonicalXml(serializeObject(obj, QStringLiteral("urn:t"), QStringLiteral("root")));
    return c.section(u'\n', 1);
}

}  // namespace

class TstSoap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBindings(tst_soap_bindings);
    }

    // Required value members are always written (a decimal or dateTime without a value object as the empty value
    // object), nillable ones without a value as nil, and read back so; a reference takes its element's namespace.
    void aspNetMembers()
    {
        const QString svc = QStringLiteral("{http://tempuri.org/}");
        const QString nil = QStringLiteral("\n    @{http://www.w3.org/2001/XMLSchema-instance}nil=true");
        AspNet fresh;
        const QString expected = svc + "Quando\n    \"1899-12-30T00:00:00\"\n  " + svc + "Valor\n    \"0\"\n  " + svc
                                 + "Talvez" + nil + "\n  " + svc + "Peso" + nil + "\n  " + svc + "Ativo" + nil;
        QCOMPARE(membersOf(fresh), "  " + expected);

        std::unique_ptr<TRemotable> back(deserializeObject(serializeObject(fresh, "urn:t", "root"), AspNet::classDesc));
        QVERIFY(std::holds_alternative<std::monostate>(back->memberValue(3)));
        QCOMPARE(membersOf(*back), "  " + expected);

        AspNet set;
        set.setTalvez(0);
        set.setAtivo(false);
        set.setSchema(QVariant(QStringLiteral("x")));
        const QString written = membersOf(set);
        QVERIFY2(written.contains(svc + "Talvez\n    \"0\"\n  " + svc + "Peso" + nil + "\n  " + svc + "Ativo\n    \"false\""),
                 qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("  {http://www.w3.org/2001/XMLSchema}schema\n")), qPrintable(written));
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("lexical");
        QTest::addColumn<QString>("normalized");  // empty: invalid
        QTest::newRow("plain") << "12.50" << "12.5";
        QTest::newRow("beyond double precision") << "12345678901234567890.123456789" << "12345678901234567890.123456789";
        QTest::newRow("signs and zeros") << "+007.000" << "7";
        QTest::newRow("negative zero") << "-0.00" << "0";
        QTest::newRow("leading dot") << "-.5" << "-0.5";
        QTest::newRow("exponent is not decimal") << "1e5" << "";
        QTest::newRow("two dots") << "1.2.3" << "";
        QTest::newRow("no digits") << "-." << "";
        QTest::newRow("empty") << "" << "";
    }

    void decimal()
    {
        QFETCH(QString, lexical);
        QFETCH(QString, normalized);
        if (normalized.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ESOAPParseError, TXSDecimal{lexical});
            return;
        }
        QCOMPARE(TXSDecimal(lexical).DecimalString(), normalized);
    }

    void dateTime_data()
    {
        QTest::addColumn<QString>("lexical");
        QTest::addColumn<QString>("written");  // empty: invalid
        QTest::newRow("no zone") << "2024-02-29T13:05:09" << "2024-02-29T13:05:09";
        QTest::newRow("utc and millis") << "2024-01-01T00:00:00.5Z" << "2024-01-01T00:00:00.500Z";
        QTest::newRow("offset") << "2024-01-01T10:00:00-03:00" << "2024-01-01T10:00:00-03:00";
        QTest::newRow("end of day") << "2023-12-31T24:00:00" << "2024-01-01T00:00:00";
        QTest::newRow("not a leap year") << "2023-02-29T00:00:00" << "";
        QTest::newRow("date only") << "2024-01-01" << "";
        QTest::newRow("bad offset") << "2024-01-01T10:00:00+15:00" << "";
    }

    void dateTime()
    {
        QFETCH(QString, lexical);
        QFETCH(QString, written);
        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ESOAPParseError, TXSDateTime{lexical});
            return;
        }
        QCOMPARE(TXSDateTime(lexical).NativeToXS(), written);
    }

    void typeLookupInRegistrationOrder()
    {
        TRemotableTypeRegistry &reg = RemClassRegistry();
        // The type class is registered before its element class, so the XML type resolves to the type class.
        QCOMPARE(reg.findType(nsFrota, QStringLiteral("Veiculo")), &Veiculo4::classDesc);
        QCOMPARE(reg.findType(nsCarga, QStringLiteral("Veiculo")), &Veiculo3::classDesc);
        QCOMPARE(reg.findType(nsCarga, QStringLiteral("Anexo")), &Anexo2::classDesc);
        QCOMPARE(reg.findType(nsCarga, QStringLiteral("Anexo2")), nullptr);
        QCOMPARE(reg.findType(nsArrays, QStringLiteral("ArrayOfint")), &desc_ArrayOfint);

        // Registering again changes nothing.
        const int count = reg.typeCount();
        reg.RegisterXSClass(Veiculo2::classDesc, QStringLiteral("urn:other"), QStringLiteral("Outro"));
        QCOMPARE(reg.typeCount(), count);
        QCOMPARE(reg.typeInfo(Veiculo2::classDesc)->ns, nsFrota);
        QCOMPARE(reg.typeInfo(Veiculo2::classDesc)->xmlName(), QStringLiteral("Veiculo"));
    }

    void itemNameBeforeAndAfterClassRegistration()
    {
        TRemotableTypeRegistry reg;
        reg.RegisterExternalPropName(Veiculo4::classDesc, QStringLiteral("Codigos"), QStringLiteral("[ArrayItemName=\"x\"]"));
        reg.RegisterXSClass(Veiculo4::classDesc, nsFrota, QStringLiteral("Veiculo4"), QStringLiteral("Veiculo"));
        QCOMPARE(reg.arrayItemName(Veiculo4::classDesc, "Codigos"), QString());
        reg.RegisterExternalPropName(Veiculo4::classDesc, QStringLiteral("Codigos"), QStringLiteral("[ArrayItemName=\"int\"]"));
        QCOMPARE(reg.arrayItemName(Veiculo4::classDesc, "Codigos"), QStringLiteral("int"));
        // A derived class finds the item names of the members it inherits.
        reg.RegisterXSClass(Carreta::classDesc, nsFrota, QStringLiteral("Carreta"));
        QCOMPARE(reg.arrayItemName(Carreta::classDesc, "Codigos"), QStringLiteral("int"));
    }

    void invokableRegistry()
    {
        TInvokableClassRegistry &reg = InvRegistry();
        const auto fixture = reg.interfaceInfo(IFixture::interfaceDesc);
        QVERIFY(fixture);
        QCOMPARE(fixture->ns, QStringLiteral("http://tempuri.org/"));
        QCOMPARE(fixture->encoding, QStringLiteral("utf-8"));
        QVERIFY(fixture->isDocument());
        QCOMPARE(fixture->soapAction(QStringLiteral("Enviar")), QStringLiteral("http://tempuri.org/IFixture/Enviar"));
        QCOMPARE(fixture->methods.value(QStringLiteral("Enviar")).returnName, QStringLiteral("EnviarResult"));
        const ParamInfo *codigos = fixture->paramInfo(QStringLiteral("Enviar"), QStringLiteral("codigos"));
        QVERIFY(codigos);
        QCOMPARE(codigos->ns, nsArrays);
        QCOMPARE(codigos->itemName, QStringLiteral("int"));
        QCOMPARE(codigos->flags, 4);
        QVERIFY(!reg.interfaceInfo(IRpc::interfaceDesc)->isDocument());

        // Registering again changes nothing.
        reg.RegisterInterface(IFixture::interfaceDesc, QStringLiteral("urn:other"), QStringLiteral("UTF-16"));
        reg.RegisterDefaultSOAPAction(IFixture::interfaceDesc, QStringLiteral("x"));
        reg.RegisterParamInfo(IFixture::interfaceDesc, QStringLiteral("Enviar"), QStringLiteral("codigos"), {}, {}, 0);
        const auto again = reg.interfaceInfo(IFixture::interfaceDesc);
        QCOMPARE(again->ns, fixture->ns);
        QCOMPARE(again->soapAction(QStringLiteral("Enviar")), fixture->soapAction(QStringLiteral("Enviar")));
        QCOMPARE(again->paramInfo(QStringLiteral("Enviar"), QStringLiteral("codigos"))->flags, 4);

        // Options of an interface that is not registered go nowhere.
        static const InterfaceDesc stranger{"IStranger", "{0}", nullptr, 0};
        reg.RegisterDefaultSOAPAction(stranger, QStringLiteral("x"));
        QVERIFY(!reg.interfaceInfo(stranger));
    }

    void attributeStrings_data()
    {
        QTest::addColumn<QString>("attrs");
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("item");
        QTest::newRow("both") << "[Namespace=\"urn:a\", ArrayItemName=\"int\"]" << "urn:a" << "int";
        QTest::newRow("item only") << "[ArrayItemName=\"Anexo\"]" << "" << "Anexo";
        QTest::newRow("not an attribute string") << "Namespace=\"urn:a\"" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    void attributeStrings()
    {
        QFETCH(QString, attrs);
        const auto pairs = parseAttributes(attrs);
        QTEST(pairs.value(QStringLiteral("Namespace")), "ns");
        QTEST(pairs.value(QStringLiteral("ArrayItemName")), "item");
    }

    void presentMarksDecideWhatIsWritten()
    {
        Veiculo4 v;
        QCOMPARE(membersOf(v), QString());  // all optional and unset: no element at all
        QVERIFY(!v.Ano_Specified());

        v.setAno(0);
        v.setPlaca(QString());
        QVERIFY(v.Ano_Specified());
        QCOMPARE(membersOf(v), QStringLiteral("  {%1}Placa\n  {%1}Ano\n    \"0\"").arg(nsFrota));
    }

    void requiredAndUnqualifiedUnboundedMembers()
    {
        Booking2 b;
        // Required members are written without being set; an empty unbounded list writes nothing.
        QCOMPARE(membersOf(b), QStringLiteral("  {%1}Reference\n  {%1}ModeOfTransport\n    \"0\"").arg(nsCarga));
        b.setItens({1, 2, 3});
        QCOMPARE(membersOf(b).section(u'\n', 3),
                 QStringLiteral("  {}Itens\n    \"1\"\n  {}Itens\n    \"2\"\n  {}Itens\n    \"3\""));
    }

    void contractsOfAnotherBinding()
    {
        Fixture2::Bitrem b;
        b.setPlaca(QStringLiteral("B1"));
        b.setExtras({4});
        // Inherited members keep the namespace of the binding that declares them.
        QCOMPARE(membersOf(b), QStringLiteral("  {%1}Placa\n    \"B1\"\n  {urn:frota2}Extras\n    {%2}n\n      \"4\"")
                                   .arg(nsFrota, nsArrays));
        std::unique_ptr<TRemotable> back(deserializeObject(
            "<r xmlns:f='urn:frota2' xmlns:v='" + nsFrota.toUtf8() + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
            "<f:Par xsi:type='f:Bitrem'><v:Ano>9</v:Ano><f:Extras><n>1</n></f:Extras></f:Par></r>",
            Fixture2::Bitrem::classDesc));
        auto *par = static_cast<Fixture2::Bitrem *>(back.get())->Par();
        QCOMPARE(&par->remotableClass(), &Fixture2::Bitrem::classDesc);
        QCOMPARE(par->Ano(), 9);
        QCOMPARE(static_cast<Fixture2::Bitrem *>(par)->Extras(), QList<qint32>{1});
    }

    void membersOutOfOrder()
    {
        // The member search starts after the last match and wraps around, so a later member may come first.
        std::unique_ptr<TRemotable> back(deserializeObject(
            "<r xmlns:f='urn:frota2' xmlns:v='" + nsFrota.toUtf8() + "'><f:Extras><n>1</n></f:Extras><v:Ano>9</v:Ano></r>",
            Fixture2::Bitrem::classDesc));
        const auto *b = static_cast<Fixture2::Bitrem *>(back.get());
        QCOMPARE(b->Ano(), 9);
        QCOMPARE(b->Extras(), QList<qint32>{1});
    }

    void replacingAMemberKeepsTheOldObject()
    {
        destroyLog.clear();
        auto *first = new ProbeVeiculo(QStringLiteral("first"));
        {
            Veiculo4 v;
            v.setDono(first);
            v.setDono(new ProbeVeiculo(QStringLiteral("second")));
            QVERIFY(destroyLog.isEmpty());
        }
        QCOMPARE(destroyLog, QStringList{QStringLiteral("second")});
        QCOMPARE(first->m_tag, QStringLiteral("first"));
        delete first;
    }

    void destructionOrder()
    {
        destroyLog.clear();
        auto *c = new Carreta;
        c->setDono(new ProbeVeiculo(QStringLiteral("dono")));
        c->setReboque(new ProbeVeiculo(QStringLiteral("reboque")));
        c->setAnexos({new ProbeAnexo(QStringLiteral("a1")), new ProbeAnexo(QStringLiteral("a2")),
                      new ProbeAnexo(QStringLiteral("a3"))});
        c->setData(new TXSDateTime(QStringLiteral("2024-01-01T00:00:00")));
        delete c;
        // The derived class frees its own members first, then each level frees list items before other objects.
        QCOMPARE(destroyLog, (QStringList{"reboque", "a1", "a2", "a3", "dono"}));
    }

    void documentRequest()
    {
        LoopServer server;
        server.reply(200, envelope("<EnviarResponse xmlns='http://tempuri.org/'/>"));
        IFixture svc;
        svc.setURL(server.url());
        svc.HTTPWebNode().setHeader("X-Trace", "abc");

        Veiculo4 v;
        v.setPlaca(QStringLiteral("ABC1234"));
        v.setAno(0);
        v.setConta(TipoConta::Poupanca);
        v.setData(new TXSDateTime(QStringLiteral("2024-02-29T13:05:09.250-03:00")));
        auto *anexo = new Anexo2;
        anexo->setNome(QStringLiteral("nota"));
        anexo->setValor(new TXSDecimal(QStringLiteral("1234567890123456789.01")));
        v.setAnexos({anexo});
        v.setCodigos({1, 2});
        v.setDono(nullptr);
        delete svc.Enviar(&v, {7}, QString());

        const RecordedRequest r = server.last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"http://tempuri.org/IFixture/Enviar\""));
        QCOMPARE(r.headers.value("x-trace"), QByteArray("abc"));
        QVERIFY(r.headers.value("content-type").startsWith("text/xml"));
        const QByteArray expected = envelope(
            "<s:Enviar xmlns:s='http://tempuri.org/' xmlns:f='" + nsFrota.toUtf8() + "' xmlns:c='" + nsCarga.toUtf8()
            + "' xmlns:a='" + nsArrays.toUtf8() + "'>"
              "<s:veiculo><f:Placa>ABC1234</f:Placa><f:Ano>0</f:Ano><f:Conta>Poupança</f:Conta>"
              "<f:Data>2024-02-29T13:05:09.250-03:00</f:Data>"
              "<f:Anexos><c:Anexo><c:Nome>nota</c:Nome><c:Valor>1234567890123456789.01</c:Valor></c:Anexo></f:Anexos>"
              "<f:Codigos><a:int>1</a:int><a:int>2</a:int></f:Codigos><f:Dono xsi:nil='true'/></s:veiculo>"
              "<s:codigos><a:int>7</a:int></s:codigos><s:nome/></s:Enviar>");
        QCOMPARE(canonicalXml(r.body), canonicalXml(expected));
    }

    void documentResponse()
    {
        LoopServer server;
        server.reply(200, envelope(
            "<EnviarResponse xmlns='http://tempuri.org/'><Ignored>1</Ignored>"
            "<EnviarResult xmlns:f='" + nsFrota.toUtf8() + "' xmlns:c='" + nsCarga.toUtf8() + "' xsi:type='f:Carreta'>"
            "<f:Placa>XYZ</f:Placa><f:Desconhecido><f:Placa>no</f:Placa></f:Desconhecido><f:Conta>Salário</f:Conta>"
            "<f:Data>2024-01-01T10:00:00Z</f:Data>"
            "<f:Anexos><c:Anexo><c:Nome>a</c:Nome><c:Valor>-0.50</c:Valor></c:Anexo><c:Anexo xsi:nil='true'/></f:Anexos>"
            "<f:Codigos><int xmlns='" + nsArrays.toUtf8() + "'>5</int></f:Codigos>"
            "<f:Eixos>3</f:Eixos></EnviarResult></EnviarResponse>"));
        IFixture svc;
        svc.setURL(server.url());
        Veiculo4 v;
        std::unique_ptr<Veiculo4> result(svc.Enviar(&v, {}, QStringLiteral("n")));
        QVERIFY(result);
        QCOMPARE(&result->remotableClass(), &Carreta::classDesc);
        QCOMPARE(result->Placa(), QStringLiteral("XYZ"));
        QCOMPARE(result->Conta(), TipoConta::Salario);
        QVERIFY(!result->Ano_Specified());
        QCOMPARE(result->Data()->NativeToXS(), QStringLiteral("2024-01-01T10:00:00Z"));
        QCOMPARE(result->Anexos().size(), 2);
        QCOMPARE(result->Anexos()[0]->Valor()->DecimalString(), QStringLiteral("-0.5"));
        QCOMPARE(result->Anexos()[1], nullptr);
        QCOMPARE(result->Codigos(), QList<qint32>{5});
        QCOMPARE(static_cast<Carreta *>(result.get())->Eixos(), 3);
    }

    void rpcInOutParameters()
    {
        LoopServer server;
        server.reply(200, envelope(
            "<NS1:TrocarResponse xmlns:NS1='urn:Fixture-IRpc'><return xsi:type='xsd:string'>ok</return>"
            "<Dados xsi:type='xsd:int'>42</Dados><Total xsi:type='xsd:int'>3</Total></NS1:TrocarResponse>"));
        IRpc svc;
        svc.setURL(server.url());
        QVariant dados(QStringLiteral("entrada"));
        qint32 total = -1;
        QCOMPARE(svc.Trocar(QStringLiteral("n"), dados, total), QVariant(QStringLiteral("ok")));
        QCOMPARE(dados.toInt(), 42);
        QCOMPARE(total, 3);

        const RecordedRequest r = server.last();
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"urn:Fixture-IRpc#Trocar\""));
        // The out parameter is not sent; the in/out one is, with its type.
        const QByteArray expected = envelope(
            "<r:Trocar xmlns:r='urn:Fixture-IRpc'><Nome xsi:type='xsd:string'>n</Nome>"
            "<Dados xsi:type='xsd:string'>entrada</Dados></r:Trocar>", "xmlns:SOAP-ENC='http://schemas.xmlsoap.org/soap/encoding/'");
        QString body = canonicalXml(expected);
        body.replace(QStringLiteral("  {http://schemas.xmlsoap.org/soap/envelope/}Body\n"),
                     QStringLiteral("  {http://schemas.xmlsoap.org/soap/envelope/}Body\n    @{http://schemas.xmlsoap.org/soap/envelope/}encodingStyle=http://schemas.xmlsoap.org/soap/encoding/\n"));
        QCOMPARE(canonicalXml(r.body), body);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QByteArray fault = envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                          "<faultstring>Placa inválida</faultstring><detail><x>d</x></detail></soap:Fault>");
        QTest::newRow("fault with 500") << 500 << fault << "fault" << "soap:Server|Placa inválida|d";
        QTest::newRow("fault with 200") << 200 << fault << "fault" << "soap:Server|Placa inválida|d";
        QTest::newRow("http error") << 404 << QByteArray("<html>not here</html>") << "http" << "404";
        QTest::newRow("http error with empty body") << 503 << QByteArray() << "http" << "503";
        QTest::newRow("malformed") << 200 << QByteArray("<soap:Envelope><unclosed>") << "parse" << "Malformed XML";
        QTest::newRow("not soap") << 200 << QByteArray("<a/>") << "parse" << "not a SOAP 1.1 envelope";
        QTest::newRow("entity expansion") << 200
            << QByteArray("<?xml version='1.0'?><!DOCTYPE a [<!ENTITY x 'xxxxxxxxxx'><!ENTITY y '&x;&x;&x;&x;'>]><a>&y;</a>")
            << "parse" << "document type";
        QTest::newRow("deep nesting") << 200 << envelope(QByteArray("<a>").repeated(1000) + QByteArray("</a>").repeated(1000))
            << "parse" << "deeper than";
        QTest::newRow("bad number") << 200 << envelope("<r><return xsi:type='xsd:string'>x</return><Total>1x</Total></r>")
            << "parse" << "\"1x\" is not a valid integer";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        LoopServer server;
        server.reply(status, body);
        IRpc svc;
        svc.setURL(server.url());
        QVariant dados;
        qint32 total = 0;
        try {
            svc.Trocar(QString(), dados, total);
            QFAIL("no exception");
        } catch (const ERemotableException &e) {
            QCOMPARE(kind, QStringLiteral("fault"));
            QCOMPARE(e.faultCode() + u'|' + e.faultString() + u'|' + e.faultDetail(), message);
        } catch (const ESOAPHTTPException &e) {
            QCOMPARE(kind, QStringLiteral("http"));
            QCOMPARE(QString::number(e.status()), message);
        } catch (const ESOAPParseError &e) {
            QCOMPARE(kind, QStringLiteral("parse"));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void timeoutAndMissingEndpoint()
    {
        LoopServer server;
        server.reply(0, {});
        IRpc svc;
        svc.setURL(server.url());
        svc.HTTPWebNode().setTimeout(300);
        QVariant dados;
        qint32 total = 0;
        try {
            svc.Trocar(QString(), dados, total);
            QFAIL("no exception");
        } catch (const ESOAPHTTPException &e) {
            QCOMPARE(e.status(), 0);
            QVERIFY2(e.message().contains(QStringLiteral("timed out")), qPrintable(e.message()));
        }
        QCOMPARE(server.requests().size(), 1);

        IRpc unset;
        QVERIFY_THROWS_EXCEPTION(ESOAPHTTPException, unset.Trocar(QString(), dados, total));
    }

    void answerSizeLimit()
    {
        LoopServer server;
        server.reply(200, envelope(QByteArray(4096, ' ')));
        IRpc svc;
        svc.setURL(server.url());
        svc.HTTPWebNode().setMaxResponseBytes(1024);
        QVariant dados;
        qint32 total = 0;
        QVERIFY_THROWS_EXCEPTION(ESOAPHTTPException, svc.Trocar(QString(), dados, total));
    }
};

QTEST_GUILESS_MAIN(TstSoap)
#include "tst_soap.moc"
