/*
 * Drives each generated SOAP binding against a local loop server and checks both directions of
 * each call. A settings reader and one registration run come first, in initTestCase; the other
 * tests then read the registries or run calls. Each test queues an answer envelope on a fresh
 * LoopServer and points a binding at its URL. It calls one operation and compares the decoded
 * result. It then reads back the recorded request: its soapaction header and its body. operationOf
 * reduces that body to the canonical operation element, and textRequest builds the expected text
 * for calls with plain text parameters.
 */
#include "ATMWebSvr.h"
#include "InvoiceCare.h"
#include "LeitorCarnes.h"
#include "SDM.h"
#include "SDMCep.h"
#include "VisiLogRotas.h"
#include "WSTransacional.h"
#include "bindings.h"
#include "loopserver.h"

#include <QtTest>

#include <functional>

using namespace zsoap;

// Lets QTest columns and QFETCH carry interface descriptors as const pointers.
Q_DECLARE_METATYPE(const zsoap::InterfaceDesc*)

namespace {

// Namespaces handed out by the settings reader in initTestCase; the expected ns of two interfaces
// and the answer envelopes below use them.
const QString pamcardNs = QStringLiteral("http://pamcard.test/ws");
const QString safetraceNs = QStringLiteral("http://safetrace.test/ws");

// Source literals here are UTF-8, so texts with accented letters must go through fromUtf8 to
// compare equal with what the bindings decode.
QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// One call of each service: what it answers, how the binding is called, what it must send and read.
struct Call {
    // Also the QTest row tag in callEachService_data.
    const char* name;
    QByteArray answer;  // body content of the answer envelope
    // Runs the operation against the given server URL and returns its result as text; built with
    // on<S>.
    std::function<QString(const QUrl&)> call;
    // The exact soapaction header value, quotes included; an empty quoted pair for bindings that
    // send no action.
    QByteArray action;
    QString result;
    QString request;  // the operation element and its parameters, canonical, without the envelope lines
};

// Runs `op` on a fresh binding of service S pointed at the loop server.
template <class S, class Op>
std::function<QString(const QUrl&)> on(Op op)
{
    // A new binding per run, so no state from one data row reaches the next.
    return [op](const QUrl& url) {
        S svc;
        svc.setURL(url);
        return op(svc);
    };
}

// The canonical operation element of a call with text parameters. Document style qualifies each
// parameter with the service namespace; rpc style leaves it unqualified and types it xsd:string.
enum Style { Document, Rpc };

// Builds the expected operation element one line per node, one blank of indent per depth. For
// example, Rpc, "urn:U_SDM-ISDM", "XmlArmazenado" and {{"grupo","g"}} gives
// "{urn:U_SDM-ISDM}XmlArmazenado", then " {}grupo", then the xsi:type line indented two blanks,
// then "  \"g\"". With Document the parameter line becomes " {urn:U_SDM-ISDM}grupo" and the type
// line is left out.
QString textRequest(Style style, const QString& ns, const char* op,
                    std::initializer_list<std::pair<const char*, const char*>> params)
{
    QString out = u'{' + ns + u'}' + utf8(op);
    for (const auto& [name, value] : params) {
        // The namespace goes inside the braces only for Document; Rpc leaves them empty, matching
        // an unqualified element in canonical form.
        out += QStringLiteral("\n {") + (style == Document ? ns : QString()) + u'}' + utf8(name);
        if (style == Rpc)
            out += QStringLiteral("\n  @{http://www.w3.org/2001/XMLSchema-instance}type="
                                  "{http://www.w3.org/2001/XMLSchema}string");
        out += QStringLiteral("\n  \"") + utf8(value) + u'"';
    }
    return out;
}

const QString tempuri = QStringLiteral("http://tempuri.org/");

const QList<Call>& calls()
{
    // Built once on first use and never changed, so an index stored in a data row always picks the
    // same call.
    static const QList<Call> list = {
        {"InvoiceCare ObterDadosNFe",
         "<ObterDadosNFeResponse xmlns='http://tempuri.org/'><ObterDadosNFeResult>&lt;nfe/&gt;</ObterDadosNFeResult>"
         "</ObterDadosNFeResponse>",
         on<InvoiceCare::InvoiceCareServicesSoap>([](auto& s) { return s.ObterDadosNFe("user", "secret", "3524"); }),
         "\"http://tempuri.org/ObterDadosNFe\"", "<nfe/>",
         textRequest(Document, tempuri, "ObterDadosNFe",
                     {{"userName", "user"}, {"Password", "secret"}, {"chaveNFe", "3524"}})},
        {"InvoiceCare ObterListagemNFe",
         "<ObterListagemNFeResponse xmlns='http://tempuri.org/'><ObterListagemNFeResult>lista</ObterListagemNFeResult>"
         "</ObterListagemNFeResponse>",
         on<InvoiceCare::InvoiceCareServicesSoap>(
             [](auto& s) { return s.ObterListagemNFe("user", "secret", 2, "07/2024"); }),
         "\"http://tempuri.org/ObterListagemNFe\"", "lista",
         textRequest(Document, tempuri, "ObterListagemNFe",
                     {{"userName", "user"}, {"Password", "secret"}, {"tipoNfe", "2"}, {"PeriodoMesAno", "07/2024"}})},
        {"ISDM XmlArmazenado",
         "<NS1:XmlArmazenadoResponse xmlns:NS1='urn:U_SDM-ISDM'><return xsi:type='xsd:unsignedByte'>200</return>"
         "</NS1:XmlArmazenadoResponse>",
         on<SDM::ISDM>([](auto& s) { return QString::number(s.XmlArmazenado("g", "k")); }),
         "\"urn:U_SDM-ISDM#XmlArmazenado\"", "200",
         textRequest(Rpc, QStringLiteral("urn:U_SDM-ISDM"), "XmlArmazenado", {{"grupo", "g"}, {"chave", "k"}})},
        {"ISDMCep AS_GetProviderNames",
         "<NS1:AS_GetProviderNamesResponse xmlns:NS1='urn:U_SDM-ISDMCep'><return xsi:type='SOAP-ENC:Array' "
         "xmlns:SOAP-ENC='http://schemas.xmlsoap.org/soap/encoding/'><item xsi:type='xsd:string'>Cep</item>"
         "<item xsi:type='xsd:int'>2</item></return></NS1:AS_GetProviderNamesResponse>",
         on<SDMCep::ISDMCep>([](auto& s) {
             // The provider names come back as a SOAP-encoded array of mixed item types; joining
             // items 0 and 1 with '+' checks both the string and the int item.
             const QVariantList names = s.AS_GetProviderNames().toList();
             return names.value(0).toString() + u'+' + names.value(1).toString();
         }),
         "\"urn:U_SDM-ISDMCep#AS_GetProviderNames\"", "Cep+2", "{urn:U_SDM-ISDMCep}AS_GetProviderNames"},
        {"LeitorCarnesWS xml",
         "<ns2:xmlResponse xmlns:ns2='http://safetrace.test/ws'><return>recebido</return></ns2:xmlResponse>",
         on<LeitorCarnes::LeitorCarnesWS>([](auto& s) { return s.xml("<carnes/>", "12", "senha"); }), "\"\"",
         "recebido",
         textRequest(Document, safetraceNs, "xml",
                     {{"xml", "<carnes/>"}, {"codigoEmpresa", "12"}, {"senha", "senha"}})},
        {"VisiLog getRotasPer",
         "<getRotasPerResponse xmlns='http://tempuri.org/'><getRotasPerResult>rotas</getRotasPerResult></getRotasPerResponse>",
         on<VisiLogRotas::VisiLog_Rotas_PRO_WSSoap>(
             [](auto& s) { return s.getRotasPer("key", "L1", "A", "R9", "2024-01-01", "2024-01-31"); }),
         "\"http://tempuri.org/getRotasPer\"", "rotas",
         textRequest(Document, tempuri, "getRotasPer",
                     {{"SeacAut", "key"},
                      {"Lote", "L1"},
                      {"status", "A"},
                      {"codRota", "R9"},
                      {"dateI", "2024-01-01"},
                      {"dateF", "2024-01-31"}})},
        {"VisiLog deletePedidosLote",
         "<deletePedidosLoteResponse xmlns='http://tempuri.org/'><deletePedidosLoteResult>ok</deletePedidosLoteResult>"
         "</deletePedidosLoteResponse>",
         on<VisiLogRotas::VisiLog_Rotas_PRO_WSSoap>([](auto& s) { return s.deletePedidosLote("key", "L1", "erro"); }),
         "\"http://tempuri.org/deletePedidosLote\"", "ok",
         textRequest(Document, tempuri, "deletePedidosLote",
                     {{"SeacAut", "key"}, {"Lote", "L1"}, {"Justificativa", "erro"}})},
        {"ATM averbaCTe",
         "<NS1:averbaCTeResponse xmlns:NS1='urn:ATMWebSvr'><return xsi:type='xsd:string'>Averbação 1</return>"
         "</NS1:averbaCTeResponse>",
         on<ATMWebSvr::ATMWebSvrPortType>([](auto& s) { return s.averbaCTe("u", "p", "c", "<cte/>"); }),
         "\"urn:ATMWebSvr#averbaCTe\"", utf8("Averbação 1"),
         textRequest(Rpc, QStringLiteral("urn:ATMWebSvr"), "averbaCTe",
                     {{"usuario", "u"}, {"senha", "p"}, {"codatm", "c"}, {"xmlCTe", "<cte/>"}})},
    };
    // Each entry pairs a canned answer with the expected result, action and request text;
    // callEachService runs them all the same way.
    return list;
}

// The canonical request from the operation element down, indented one blank per level.
QString operationOf(const QByteArray& body)
{
    // Assumes the envelope's operation element is the first canonical line indented exactly four
    // blanks; everything above it (envelope and body lines) is cut off.
    QStringList lines = canonicalXml(body).split(u'\n');
    lines = lines.mid(lines.indexOf(QRegularExpression(QStringLiteral("^    \\{.*"))));
    // Drops the encodingStyle attribute lines so rpc requests compare without them.
    lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("}encodingStyle=")); });
    for (QString& l : lines)
        l = l.mid(4).replace(QStringLiteral("  "), QStringLiteral(" "));
    return lines.join(u'\n');
}

}  // namespace

class TstServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before registerAllBindings so that registration sees these namespaces; the expected
        // ns column relies on it.
        setSettingsReader([](const QString& key) {
            if (key == u"soap/PamCardNamespace")
                return pamcardNs;
            if (key == u"soap/SafeTraceNamespace")
                return safetraceNs;
            return QString();
        });
        registerAllBindings();
    }

    // One row per registered interface: its descriptor, GUID, namespace, declared encoding,
    // document or rpc style, and operation count.
    void registeredOnceWithTheirIdentities_data()
    {
        QTest::addColumn<const InterfaceDesc*>("intf");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("operations");
        QTest::newRow("WSTransacional") << &WSTransacional::WSTransacional::interfaceDesc
                                        << "{A6A849BF-5D18-B19D-674A-39B261FB9539}" << pamcardNs << "" << true << 1;
        QTest::newRow("InvoiceCareServicesSoap")
            << &InvoiceCare::InvoiceCareServicesSoap::interfaceDesc << "{FD8528D2-28B5-6B58-DB7B-2B480F856475}"
            << "http://tempuri.org/"
            << "utf-8" << true << 2;
        QTest::newRow("ISDM") << &SDM::ISDM::interfaceDesc << "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}"
                              << "urn:U_SDM-ISDM"
                              << "utf-8" << false << 9;
        QTest::newRow("ISDMCep") << &SDMCep::ISDMCep::interfaceDesc << "{FBC15975-7967-BAC4-3087-4AD43087F34B}"
                                 << "urn:U_SDM-ISDMCep"
                                 << "utf-8" << false << 9;
        QTest::newRow("LeitorCarnesWS") << &LeitorCarnes::LeitorCarnesWS::interfaceDesc
                                        << "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}" << safetraceNs << "UTF-8" << true
                                        << 1;
        QTest::newRow("VisiLog_Rotas_PRO_WSSoap")
            << &VisiLogRotas::VisiLog_Rotas_PRO_WSSoap::interfaceDesc << "{9077118E-58D1-808B-0617-66BCB229FBDB}"
            << "http://tempuri.org/"
            << "utf-8" << true << 3;
        QTest::newRow("ATMWebSvrPortType")
            << &ATMWebSvr::ATMWebSvrPortType::interfaceDesc << "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}"
            << "urn:ATMWebSvr"
            << "ISO-8859-1" << false << 7;
    }

    // Registers everything a second time and requires the interface and type counts to stay put,
    // so a repeated registration must not add duplicates.
    void registeredOnceWithTheirIdentities()
    {
        QFETCH(const InterfaceDesc*, intf);
        const int interfaces = InvRegistry().interfaceCount(), types = RemClassRegistry().typeCount();
        registerAllBindings();
        QCOMPARE(InvRegistry().interfaceCount(), interfaces);
        QCOMPARE(RemClassRegistry().typeCount(), types);

        // QVERIFY stops the row when the interface is not registered, before info is dereferenced.
        const auto info = InvRegistry().interfaceInfo(*intf);
        QVERIFY(info);
        // QTEST compares each value against the column of that name in the current row.
        QTEST(utf8(intf->guid), "guid");
        QTEST(info->ns, "ns");
        QTEST(info->encoding, "encoding");
        QTEST(info->isDocument(), "document");
        QTEST(intf->count, "operations");
    }

    void dataTypes()
    {
        TRemotableTypeRegistry& reg = RemClassRegistry();
        // Each schema type must resolve, by namespace and name, to the descriptor the binding
        // declares.
        QCOMPARE(reg.findType(pamcardNs, QStringLiteral("requestTO")), &WSTransacional::requestTO::classDesc);
        QCOMPARE(reg.findType(pamcardNs, QStringLiteral("responseTO")), &WSTransacional::desc_responseTO);
        QCOMPARE(reg.findType(QStringLiteral("urn:U_SDM"), QStringLiteral("NFeStruct")), &SDM::NFeStruct::classDesc);
        QCOMPARE(reg.findType(QStringLiteral("urn:ActionWebService"), QStringLiteral("CepStructArray")),
                 &SDMCep::desc_CepStructArray);
        QCOMPARE(reg.findType(QStringLiteral("http://tempuri.org/"), QStringLiteral("ObterDadosNFeResult")),
                 &InvoiceCare::desc_ObterDadosNFeResult);

        const auto wst = InvRegistry().interfaceInfo(WSTransacional::WSTransacional::interfaceDesc);
        // paramInfo looks up a parameter by operation and parameter name; the flags are compared
        // as raw numbers.
        QCOMPARE(wst->paramInfo(QStringLiteral("execute"), QStringLiteral("arg0"))->flags, 8);
        QCOMPARE(wst->paramInfo(QStringLiteral("execute"), QStringLiteral("return"))->flags, 9);

        // The ATM declaration travels as 46 text fields after the account.
        const MethodDesc& averba = ATMWebSvr::ATMWebSvrPortType::interfaceDesc.methods[4];
        QCOMPARE(utf8(averba.name), QStringLiteral("averbaATM"));
        // Parameters 3 through 48 are the declaration fields, 46 in all, after three leading
        // parameters.
        QCOMPARE(averba.count, 49);
        QCOMPARE(utf8(averba.params[3].name), QStringLiteral("Serie"));
        QCOMPARE(utf8(averba.params[48].name), QStringLiteral("TipoDeViagem"));
    }

    void callEachService_data()
    {
        QTest::addColumn<int>("index");
        // One row per entry of calls(), tagged with its name and carrying only the index.
        for (int i = 0; i < calls().size(); ++i)
            QTest::newRow(calls()[i].name) << i;
    }

    void callEachService()
    {
        QFETCH(int, index);
        const Call& c = calls()[index];
        LoopServer server;
        // The answer must be queued before the call, since the binding sends its request inside
        // c.call.
        server.reply(200, envelope(c.answer));
        QCOMPARE(c.call(server.url()), c.result);
        // last() is read after the call returns and holds the single request this row sent.
        const RecordedRequest r = server.last();
        QCOMPARE(r.headers.value("soapaction"), c.action);
        QCOMPARE(operationOf(r.body), c.request);
    }

    // Sends three fields and checks that an empty value still goes out as an empty value element.
    // On the way back it reads a fields entry that carries an unknown extra element.
    void transactionWithThreeFields()
    {
        LoopServer server;
        server.reply(200,
                     envelope("<ns2:executeResponse xmlns:ns2='" + pamcardNs.toUtf8() +
                              "'><return>"
                              "<fields><key>status</key><value>ok</value></fields>"
                              "<fields><key>id</key><extra>x</extra><value>77</value></fields></return>"
                              "</ns2:executeResponse>"));
        WSTransacional::WSTransacional svc;
        svc.setURL(server.url());
        WSTransacional::requestTO req;
        req.setContext(QStringLiteral("FindCard"));
        WSTransacional::Array_Of_fieldTO fields;
        for (int i = 1; i <= 3; ++i) {
            auto* f = new WSTransacional::fieldTO;
            f->setKey(QStringLiteral("k%1").arg(i));
            // Field k2 gets an empty value; in the expected request below it shows as "{}value"
            // with no text line.
            f->setValue(i == 2 ? QString() : QStringLiteral("v%1").arg(i));
            fields.append(f);
        }
        req.setFields(fields);
        const WSTransacional::responseTO answer = svc.execute(&req);
        // Two fields in the answer, two entries; the extra element in the second one must not
        // break reading its key and value.
        QCOMPARE(answer.size(), 2);
        QCOMPARE(answer[1]->key() + u'=' + answer[1]->value(), QStringLiteral("id=77"));
        // The response holds heap pointers the caller must delete.
        qDeleteAll(answer);

        QCOMPARE(server.last().headers.value("soapaction"), QByteArray("\"\""));
        QCOMPARE(operationOf(server.last().body),
                 "{" + pamcardNs +
                     "}execute\n {}arg0\n  {}context\n   \"FindCard\"\n"
                     "  {}fields\n   {}key\n    \"k1\"\n   {}value\n    \"v1\"\n"
                     "  {}fields\n   {}key\n    \"k2\"\n   {}value\n"
                     "  {}fields\n   {}key\n    \"k3\"\n   {}value\n    \"v3\"");
    }

    // One request and one answer exercise in, in/out and out parameters together. The in/out
    // parameters are overwritten by the answer: a nil Params clears the variant, and OwnerData
    // replaces "antes". The out parameter recsOut is only read back.
    void providerInOutParameters()
    {
        LoopServer server;
        server.reply(
            200,
            envelope(
                "<NS1:AS_GetRecordsResponse xmlns:NS1='urn:U_SDM-ISDM'><return xsi:type='xsd:base64Binary'>AAEC</return>"
                "<Params xsi:nil='true'/><OwnerData xsi:type='xsd:string'>depois</OwnerData>"
                "<RecsOut xsi:type='xsd:int'>12</RecsOut></NS1:AS_GetRecordsResponse>"));
        SDM::ISDM svc;
        svc.setURL(server.url());
        // A qint64 in a variant goes out typed xsd:long, as the check of the sent body shows.
        QVariant params(qint64(5)), owner(QStringLiteral("antes"));
        // Starts at -1 so the comparison with 12 proves the answer was written into it.
        qint32 recsOut = -1;
        const QVariant data =
            svc.AS_GetRecords(QStringLiteral("Q"), -1, 0, QStringLiteral("select"), params, owner, recsOut);
        QCOMPARE(data.toByteArray(), QByteArray("\x00\x01\x02", 3));
        QVERIFY(params.isNull());
        QCOMPARE(owner.toString(), QStringLiteral("depois"));
        QCOMPARE(recsOut, 12);
        // In/out parameters are sent, the out parameter is not.
        const QString sent = operationOf(server.last().body);
        QVERIFY(sent.contains(QStringLiteral(
            " {}Params\n  @{http://www.w3.org/2001/XMLSchema-instance}type={http://www.w3.org/2001/XMLSchema}long\n  \"5\"")));
        QVERIFY(sent.contains(QStringLiteral(" {}OwnerData\n")));
        QVERIFY(!sent.contains(QStringLiteral("RecsOut")));
    }

    // The array items are href references to NFeStruct elements that follow the response element
    // inside the body. The reader has to resolve them by id. Each struct leaves out a different
    // member.
    void recipientNotesAsReferencedStructs()
    {
        LoopServer server;
        server.reply(
            200,
            envelope(
                "<NS1:ConsultaNotasDestinadasResponse xmlns:NS1='urn:U_SDM-ISDM'>"
                "<return xsi:type='SOAP-ENC:Array' SOAP-ENC:arrayType='NS2:NFeStruct[2]'>"
                "<item href='#1'/><item href='#2'/></return></NS1:ConsultaNotasDestinadasResponse>"
                "<NS2:NFeStruct id='1' xsi:type='NS2:NFeStruct'><chave>351</chave><nnf>10</nnf><eventos>0</eventos></NS2:NFeStruct>"
                "<NS2:NFeStruct id='2' xsi:type='NS2:NFeStruct'><chave>352</chave><nnf>11</nnf><email>a@b</email></NS2:NFeStruct>",
                "xmlns:SOAP-ENC='http://schemas.xmlsoap.org/soap/encoding/' xmlns:NS2='urn:U_SDM'"));
        SDM::ISDM svc;
        svc.setURL(server.url());
        const SDM::NFeStructArray notes = svc.ConsultaNotasDestinadas("g", "123", "2024-01-01", "2024-01-31", 50, "");
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0]->chave() + u'/' + QString::number(notes[0]->nnf()), QStringLiteral("351/10"));
        QCOMPARE(notes[1]->email(), QStringLiteral("a@b"));
        qDeleteAll(notes);
    }

    // Checks that accented UTF-8 text in a nested struct array comes back unchanged.
    void postalCodes()
    {
        LoopServer server;
        server.reply(
            200,
            envelope(
                "<NS1:ConsultaCepResponse xmlns:NS1='urn:U_SDM-ISDMCep'><return><item><cod_munic>3550308</cod_munic>"
                "<cep>01001000</cep><endereco>Praça da Sé</endereco><uf>SP</uf><nome_munic>São Paulo</nome_munic>"
                "<bairro>Sé</bairro></item></return></NS1:ConsultaCepResponse>"));
        SDMCep::ISDMCep svc;
        svc.setURL(server.url());
        const SDMCep::CepStructArray found = svc.ConsultaCep("hash", "01001000", "");
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->endereco(), utf8("Praça da Sé"));
        QCOMPARE(found[0]->nome_munic(), utf8("São Paulo"));
        qDeleteAll(found);
    }

    // The euro sign has no ISO-8859-1 byte, while the accented letters do.
    void endorsementRequestInLatin1()
    {
        LoopServer server;
        server.reply(200, envelope("<r><return>ok</return></r>"));
        ATMWebSvr::ATMWebSvrPortType svc;
        svc.setURL(server.url());
        const QString xml = utf8("<nfe>Averbação €</nfe>");
        QCOMPARE(svc.averbaNFe("u", "p", "c", xml), QStringLiteral("ok"));
        // The service registered ISO-8859-1: the request is in that encoding, what it lacks as references.
        const RecordedRequest r = server.last();
        QCOMPARE(r.headers.value("content-type"), QByteArray("text/xml; charset=ISO-8859-1"));
        QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
        // The accented letters appear as single Latin-1 bytes; the euro sign appears as a numeric
        // character reference.
        QVERIFY(r.body.contains("Averba\xe7\xe3o &#8364;"));
        // Canonical reading turns both back into the original text, so nothing was lost on the
        // way.
        QVERIFY(canonicalXml(r.body).contains(u'"' + xml + u'"'));
    }

    // 256 is one past the largest unsignedByte; the reader must reject it with ESOAPParseError
    // rather than wrap it.
    void unsignedByteOutOfRange()
    {
        LoopServer server;
        server.reply(200, envelope("<r><return>256</return></r>"));
        SDM::ISDM svc;
        svc.setURL(server.url());
        QVERIFY_THROWS_EXCEPTION(ESOAPParseError, svc.XmlArmazenado("g", "k"));
    }
};

// No GUI application is needed; the moc include below is required because the Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TstServices)
#include "tst_services.moc"
