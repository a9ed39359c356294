/*
 * Tests the CT-e, NF-e and MDF-e service bindings against the SOAP runtime. It checks their
 * interface and parameter registrations in InvRegistry, the type registrations counted from each
 * BindingTable, and that types shared between bindings are registered once and referred to by
 * pointer. It round-trips every contract class through serializeObject and deserializeObject. It
 * also makes calls against a LoopServer, which returns a canned answer and records each request,
 * and checks byte streams under ReadLimits. Last, it builds each WSDL and has roundtrip::lint
 * validate generated documents against it. initTestCase must run first, because every later test
 * looks up types and interfaces it registers.
 */
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSMDFe.h"
#include "WSNFe.h"
#include "bindings.h"
#include "contract_roundtrip.h"
#include "loopserver.h"
#include "TSOAPSerializer.h"
#include "testtools.h"
#include "wsdl.h"

#include <QtTest>

#include <memory>

using namespace zsoap;

namespace {

// Target namespace every interface registration must carry; it is also the prefix of each SOAP
// action checked in registrations.
const QString tempuri = QStringLiteral("http://tempuri.org/");
// Namespace expected on string-list parameters and on the int items written for
// ProtocolosDasCargas.
const QString arraysNs = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
// Namespace of StreamBody, the byte-stream type that upload parameters refer to.
const QString messageNs = QStringLiteral("http://schemas.microsoft.com/Message");

QString dc(const char* clrNamespace)
{
    return QStringLiteral("http://schemas.datacontract.org/2004/07/") + QString::fromUtf8(clrNamespace);
}

// Descriptor names are UTF-8 C strings; this turns them into QStrings for comparison.
QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// The types, lists and enumerations a binding registered itself.
QList<TypeInfo> ownTypes(const BindingTable& table)
{
    // Collects the subjects of the table's class and info registration ops; entries with any other
    // op are skipped.
    QSet<const void*> own;
    for (int i = 0; i < table.count; ++i)
        if (table.ops[i].op == roXSClass || table.ops[i].op == roXSInfo)
            own.insert(table.ops[i].subject);
    QList<TypeInfo> out;
    // Keeps registry entries whose type pointer this table registered, in the registry's own
    // order.
    for (const TypeInfo& t : RemClassRegistry().types())
        if (own.contains(t.type))
            out.append(t);
    return out;
}

// The cast is taken only after the kind check, so descriptors that are not classes give false
// without being read as ClassDesc.
bool isElementClass(const TypeDesc* t)
{
    return t->kind == TypeKind::Class && static_cast<const ClassDesc*>(t)->element;
}

// Linear search by exact name that returns -1 when absent. parameterRegistrations checks for -1,
// while the param lambda in sharedTypesAreReferred indexes with the result directly.
int methodIndex(const InterfaceDesc& intf, const char* name)
{
    for (int i = 0; i < intf.count; ++i)
        if (qstrcmp(intf.methods[i].name, name) == 0)
            return i;
    return -1;
}

// A contract with one byte-stream member: no contract of the services holds one, but answers may.
const MemberDesc uploadMembers[] = {{"Arquivo", &xsBase64Binary, mfOptional | mfNillable}};
// The factory builds a plain TRemotable over uploadDesc itself. initTestCase registers it as
// Upload in urn:zid:test, which is the root that readByteStream parses.
const ClassDesc uploadDesc{{TypeKind::Class, "Upload"},
                           nullptr,
                           uploadMembers,
                           1,
                           0,
                           +[]() -> TRemotable* { return new TRemotable(uploadDesc); },
                           false};

}  // namespace

// Each private slot is a Qt Test function, and a slot with a _data twin runs once per row of that
// table.
class TstFiscal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come before any test, since every lookup below depends on these registrations.
        registerAllBindings();
        // Registered directly rather than through a BindingTable, so ownTypes never counts it for
        // the three services.
        RemClassRegistry().RegisterXSClass(uploadDesc, QStringLiteral("urn:zid:test"), QStringLiteral("Upload"));
    }

    // The interface registrations and the numbers of the services' own operations, contracts, wrappers,
    // enumerations and list types (the byte stream among the latter).
    void registrations_data()
    {
        QTest::addColumn<const InterfaceDesc*>("intf");
        QTest::addColumn<const BindingTable*>("table");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("operations");
        QTest::addColumn<int>("contracts");
        QTest::addColumn<int>("wrappers");
        QTest::addColumn<int>("enums");
        QTest::addColumn<int>("lists");
        // Per row: the descriptor, its table, the GUID text expected in the descriptor, then the
        // expected tallies. Wrappers are the non-element classes in the RUV.WebService namespace,
        // and contracts are the non-element classes in any other namespace.
        QTest::newRow("ICTe") << &WSCTe::ICTe::interfaceDesc << &WSCTe::bindingTable
                              << "{34419398-8DEB-8BCA-3692-08ABF2F5E622}" << 42 << 20 << 16 << 10 << 11;
        QTest::newRow("INFe") << &WSNFe::INFe::interfaceDesc << &WSNFe::bindingTable
                              << "{962A44B6-80C1-3A54-84D7-09A893F36BCC}" << 34 << 6 << 9 << 3 << 5;
        QTest::newRow("IMDFe") << &WSMDFe::IMDFe::interfaceDesc << &WSMDFe::bindingTable
                               << "{5C66A51F-2581-396D-29FE-2EF0CA825275}" << 11 << 5 << 5 << 1 << 4;
    }

    void registrations()
    {
        QFETCH(const InterfaceDesc*, intf);
        QFETCH(const BindingTable*, table);
        const auto info = InvRegistry().interfaceInfo(*intf);
        // The later dereferences of info depend on this check passing.
        QVERIFY(info);
        QTEST(utf8(intf->guid), "guid");
        QTEST(intf->count, "operations");
        QCOMPARE(info->ns, tempuri);
        QCOMPARE(info->encoding, QStringLiteral("utf-8"));
        QCOMPARE(info->options, int(ioDocument));
        const QString first = utf8(intf->methods[0].name);
        QCOMPARE(info->soapAction(first), tempuri + utf8(intf->name) + u'/' + first);
        for (int i = 0; i < intf->count; ++i) {
            const MethodDesc& m = intf->methods[i];
            const QString name = utf8(m.name);
            // Every method returns an element named after it plus Result, e.g. GerarCCe returns
            // GerarCCeResult. Method flags must be 5, and the result parameter must have flags 4
            // and the RUV.WebService namespace attribute.
            QCOMPARE(info->methods.value(name).returnName, name + QStringLiteral("Result"));
            QCOMPARE(info->methods.value(name).flags, 5);
            const ParamInfo* result = info->paramInfo(name, name + QStringLiteral("Result"));
            QVERIFY2(result && result->attributes == "[Namespace=\"" + dc("RUV.WebService") + "\"]" &&
                         result->flags == 4,
                     m.name);
            // The result type must be registered in RUV.WebService with an XML name beginning with
            // RetornoOf.
            const auto type = RemClassRegistry().typeInfo(*m.result);
            QVERIFY2(type && type->ns == dc("RUV.WebService") && type->xmlName().startsWith(u"RetornoOf"), m.name);
        }

        // The order of the tests matters: element classes are counted first, remaining classes are
        // split by namespace, and every type that is neither a class nor an enum counts as a list.
        int contracts = 0, wrappers = 0, elements = 0, enums = 0, lists = 0;
        for (const TypeInfo& t : ownTypes(*table)) {
            if (isElementClass(t.type))
                ++elements;
            else if (t.type->kind == TypeKind::Class)
                ++(t.ns == dc("RUV.WebService") ? wrappers : contracts);
            else if (t.type->kind == TypeKind::Enum)
                ++enums;
            else
                ++lists;
        }
        QTEST(contracts, "contracts");
        QTEST(wrappers, "wrappers");
        // Element classes must equal contracts plus wrappers in number, e.g. 20 + 16 = 36 for
        // ICTe.
        QCOMPARE(elements, contracts + wrappers);
        QTEST(enums, "enums");
        QTEST(lists, "lists");
    }

    // What the services share is the cargo binding's (or another of the three's) own type, never a copy: each
    // XML name these bindings register is registered once, and shared parameters and items are the originals.
    void sharedTypesAreReferred()
    {
        // Counts every non-element type in the whole registry by namespace and XML name, so types
        // registered by other bindings count too.
        QHash<QString, int> names;
        for (const TypeInfo& t : RemClassRegistry().types())
            if (!isElementClass(t.type))
                ++names[t.ns + u' ' + t.xmlName()];
        // If a name is registered twice by any binding, its count is 2, and the check fails with
        // that name as the message.
        for (const BindingTable* table : {&WSCTe::bindingTable, &WSNFe::bindingTable, &WSMDFe::bindingTable})
            for (const TypeInfo& t : ownTypes(*table))
                if (!isElementClass(t.type))
                    QVERIFY2(names.value(t.ns + u' ' + t.xmlName()) == 1, qPrintable(t.ns + u' ' + t.xmlName()));

        // Returns the type of parameter p of operation op; a wrong operation name would index with
        // -1.
        const auto param = [](const InterfaceDesc& intf, const char* op, int p) {
            return intf.methods[methodIndex(intf, op)].params[p].type;
        };
        // Pointer comparisons prove the parameter uses the other binding's descriptor object, not
        // an equal copy.
        QCOMPARE(param(WSCTe::ICTe::interfaceDesc, "BuscarCTes", 0), &WSCargas::Protocolos4::classDesc);
        QCOMPARE(param(WSNFe::INFe::interfaceDesc, "EnviarArquivoXMLNFe", 0), &WSCTe::desc_StreamBody);
        QCOMPARE(param(WSMDFe::IMDFe::interfaceDesc, "BuscarMDFes", 1), &WSCTe::desc_TipoDocumentoRetorno);
        // The MDF-e array's items are NF-e's ValePedagio2 descriptor.
        QCOMPARE(WSMDFe::desc_ArrayOfValePedagio.item, &WSNFe::ValePedagio2::classDesc);
        // Lookup by namespace and XML name must resolve to the cargo binding's descriptor.
        QCOMPARE(RemClassRegistry().findType(dc("Dominio.ObjetosDeValor.WebService.CTe"), QStringLiteral("CTe")),
                 &WSCargas::CTe4::classDesc);
        QCOMPARE(
            RemClassRegistry().findType(dc("Dominio.ObjetosDeValor.WebService.CTe"), QStringLiteral("CTeComplementar")),
            &WSCTe::CTeComplementar3::classDesc);
        QCOMPARE(RemClassRegistry().findType(messageNs, QStringLiteral("StreamBody")), &WSCTe::desc_StreamBody);
        // The same member name takes another enumeration in each endorsement record.
        QCOMPARE(WSCTe::DadosAverbacao2::classDesc.members[18].type, &WSCTe::desc_IntegradoraAverbacao);
        QCOMPARE(WSCTe::ApoliceSeguro2::classDesc.members[11].type, &WSCTe::desc_SeguradoraAverbacao);
    }

    void parameterRegistrations_data()
    {
        QTest::addColumn<const InterfaceDesc*>("intf");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("param");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("flags");
        const InterfaceDesc *cte = &WSCTe::ICTe::interfaceDesc, *nfe = &WSNFe::INFe::interfaceDesc,
                            *mdfe = &WSMDFe::IMDFe::interfaceDesc;
        // Attribute text expected on byte-stream parameters; strings adds the item name used by
        // string lists.
        const QString stream = "[Namespace=\"" + messageNs + "\"]";
        const QString strings = "[Namespace=\"" + arraysNs + "\", ArrayItemName=\"string\"]";
        // Rows with registered false expect no ParamInfo at all, and their attributes and flags
        // columns go unused.
        QTest::newRow("CT-e upload") << cte << "EnviarArquivoXMLCTe"
                                     << "arquivo" << true << stream << 0;
        QTest::newRow("CT-e keys") << cte << "VerificarSituacaoCTe"
                                   << "chavesCTe" << true << strings << 4;
        QTest::newRow("CT-e enumeration")
            << cte << "BuscarCTes"
            << "tipoDocumentoRetorno" << true
            << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores") + "\"]" << 0;
        QTest::newRow("CT-e contract") << cte << "BuscarCTes"
                                       << "protocolo" << true
                                       << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.WebService.Carga") + "\"]" << 4;
        QTest::newRow("CT-e token list") << cte << "IntegrarCTesAnteriores"
                                         << "TokensXMLCtes" << true
                                         << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.Embarcador.CTe") +
                "\", ArrayItemName=\"TokenCte\"]"
                                         << 4;
        // A plain string parameter is registered with flags 4 and no attributes, while the
        // decimal, int and MDF-e dateTime rows expect no registration.
        QTest::newRow("CT-e string") << cte << "AnularCTe"
                                     << "cnpjTomador" << true << "" << 4;
        QTest::newRow("CT-e decimal") << cte << "AnularCTe"
                                      << "valorCTeSustituicao" << false << "" << 0;
        QTest::newRow("CT-e int") << cte << "GerarCCe"
                                  << "protocoloCTe" << false << "" << 0;
        QTest::newRow("NF-e image") << nfe << "EnviarStreamImagemCanhoto"
                                    << "imagem" << true << stream << 0;
        // Unlike the MDF-e dateTime row, this dateTime parameter is registered.
        QTest::newRow("NF-e dateTime") << nfe << "EnviarImagemCanhoto"
                                       << "dataEntregaNotaCliente" << true << "" << 4;
        QTest::newRow("NF-e decimal") << nfe << "EnvioNFeColeta"
                                      << "taraContainer" << false << "" << 0;
        QTest::newRow("NF-e seals") << nfe << "EnvioNFeColeta"
                                    << "listaLacres" << true << strings << 4;
        QTest::newRow("NF-e toll voucher")
            << nfe << "IntegrarNotasFiscaisComAverbacaoeValePedagio"
            << "ValePedagio" << true << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.MDFe") + "\"]" << 4;
        QTest::newRow("NF-e invoices") << nfe << "InformarNotasFiscaisPorNumeroControle"
                                       << "notasFiscais" << true
                                       << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.Embarcador.NFe") +
                "\", ArrayItemName=\"NotaFiscal\"]"
                                       << 4;
        QTest::newRow("MDF-e upload") << mdfe << "EnviarArquivoXMLMDFe"
                                      << "arquivo" << true << stream << 0;
        QTest::newRow("MDF-e status") << mdfe << "AtualizarSituacaoMDFeAquaviario"
                                      << "statusMDFe" << true << "[Namespace=\"" + dc("Dominio.Enumeradores") + "\"]"
                                      << 0;
        QTest::newRow("MDF-e dateTime") << mdfe << "AtualizarSituacaoMDFeAquaviario"
                                        << "dataEvento" << false << "" << 0;
        QTest::newRow("MDF-e enumeration")
            << mdfe << "BuscarMDFes"
            << "tipoDocumentoRetorno" << true
            << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores") + "\"]" << 0;
    }

    void parameterRegistrations()
    {
        QFETCH(const InterfaceDesc*, intf);
        QFETCH(QString, operation);
        QFETCH(QString, param);
        // Fails first on a wrong operation name, so a typo in a row cannot pass as an unregistered
        // parameter.
        QVERIFY(methodIndex(*intf, qPrintable(operation)) >= 0);
        // interfaceInfo is dereferenced unchecked here; registrations verifies it is present for
        // all three interfaces.
        const ParamInfo* p = InvRegistry().interfaceInfo(*intf)->paramInfo(operation, param);
        QTEST(p != nullptr, "registered");
        if (p) {
            QTEST(p->attributes, "attributes");
            QTEST(p->flags, "flags");
        }
    }

    // Every contract class of the three services, filled twice with the two ends of its members' values, written
    // and read back; and once new, when it writes no element at all.
    void roundTripEveryContract_data()
    {
        QTest::addColumn<const ClassDesc*>("cls");
        QTest::addColumn<int>("seed");
        // Three rows per contract class: seeds 0 and 1 fill the members with the two ends of their
        // values, and seed 2 leaves the object new. Each row is named by table name, class name
        // and seed.
        for (const BindingTable* table : {&WSCTe::bindingTable, &WSNFe::bindingTable, &WSMDFe::bindingTable})
            for (const ClassDesc* cls : roundtrip::typeClasses(*table))
                for (int seed : {0, 1, 2})
                    QTest::addRow("%s %s %d", table->name, cls->name, seed) << cls << seed;
    }

    void roundTripEveryContract()
    {
        QFETCH(const ClassDesc*, cls);
        QFETCH(int, seed);
        // create() hands back an owned object, which the unique_ptr frees.
        const std::unique_ptr<TRemotable> original(cls->create());
        if (seed < 2)
            roundtrip::fill(*original, 2, seed);
        const TypeInfo info = *RemClassRegistry().typeInfo(*cls);
        const QByteArray xml = serializeObject(*original, info.ns, info.xmlName());
        // A new object must canonicalize to just its root name, "{ns}Name", proving no member
        // element is written.
        if (seed == 2)
            QCOMPARE(canonicalXml(xml), u'{' + info.ns + u'}' + info.xmlName());
        const std::unique_ptr<TRemotable> read(deserializeObject(xml, *cls));
        // The reader must build exactly this descriptor's class, not a base or another class.
        QCOMPARE(&read->remotableClass(), cls);
        // Compares describe's text line by line, so a mismatch shows which members differ.
        COMPARE_LINES(roundtrip::describe(*read), roundtrip::describe(*original));
        // Writing the read object again must give the same bytes, so nothing the writer emits is
        // lost on reading.
        QCOMPARE(serializeObject(*read, info.ns, info.xmlName()), xml);
    }

    // A correction letter with its list of fields, the enumeration by name, and the answer's Boolean payload.
    void correctionLetterRequest()
    {
        LoopServer server;
        // The canned answer carries Objeto true and Status true, which the two checks after the
        // call read back.
        server.reply(200, roundtrip::answer("GerarCCe", "<a:Objeto>true</a:Objeto><a:Status>true</a:Status>"));
        WSCTe::ICTe svc;
        svc.setURL(server.url());
        WSCTe::CamposCCe2 campos;
        auto* nome = new WSCTe::CampoCCe2;
        nome->setNomeCampo(QStringLiteral("xNome"));
        nome->setTipoCampo(WSCTe::TipoCampoCCe::Texto);
        // Non-ASCII letters, an ampersand and angle brackets; the expected body holds the same
        // text, so escaping must survive the trip.
        nome->setValorAlterado(utf8("Ação & <Cia>"));
        auto* item = new WSCTe::CampoCCe2;
        // Only the set members appear in the expected body for each field, so unset members write
        // nothing.
        item->setIndicadorRepeticao(false);
        item->setNumeroItemAlterado(2);
        item->setTipoCampo(WSCTe::TipoCampoCCe::Data);
        campos.setCampoCCe({nome, item});
        // The 7 goes out as protocoloCTe after camposCCe.
        const std::unique_ptr<WSCargas::RetornoOfboolean2> r(svc.GerarCCe(&campos, 7));
        QVERIFY(r->Status());
        QVERIFY(r->Objeto());
        // The recorded header is the quoted SOAP action.
        QCOMPARE(server.last().headers.value("soapaction"), QByteArray("\"http://tempuri.org/ICTe/GerarCCe\""));
        // Enumeration values go out by member name ("Texto", "Data"), and both CampoCCe items sit
        // inside a CampoCCe list element of the CT-e contract namespace.
        COMPARE_LINES(roundtrip::bodyContent(server.last().body),
                      QStringLiteral("{http://tempuri.org/}GerarCCe\n"
                                     " {http://tempuri.org/}camposCCe\n"
                                     "  %1CampoCCe\n"
                                     "   %1CampoCCe\n"
                                     "    %1NomeCampo\n     \"xNome\"\n"
                                     "    %1TipoCampo\n     \"Texto\"\n"
                                     "    %1ValorAlterado\n     \"%2\"\n"
                                     "   %1CampoCCe\n"
                                     "    %1IndicadorRepeticao\n     \"false\"\n"
                                     "    %1NumeroItemAlterado\n     \"2\"\n"
                                     "    %1TipoCampo\n     \"Data\"\n"
                                     " {http://tempuri.org/}protocoloCTe\n  \"7\"")
                          .arg(u'{' + dc("Dominio.ObjetosDeValor.WebService.CTe") + u'}', utf8("Ação & <Cia>")));
    }

    // NF-e tokens into a load with a toll voucher; the endorsement left out goes as nil.
    void invoicesWithTollVoucherRequest()
    {
        LoopServer server;
        // The answer has no Objeto, so the result reports it as not specified.
        server.reply(200,
                     roundtrip::answer("IntegrarNotasFiscaisComAverbacaoeValePedagio", "<a:Status>false</a:Status>"));
        WSNFe::INFe svc;
        svc.setURL(server.url());
        WSCargas::Protocolos4 protocolo;
        protocolo.setProtocoloIntegracaoCarga(41);
        auto* token = new WSNFe::TokenNF2;
        token->setToken(QStringLiteral("t-1"));
        token->setTipoNotaFiscalIntegrada(WSNFe::TipoNotaFiscalIntegrada::RemessaPallet);
        WSNFe::ValePedagio2 vale;
        vale.setQuantidadeEixos(3);
        vale.setTipoCompra(WSNFe::TipoCompraValePedagio::Tag);
        // Written as "12.5" in the expected body: the trailing zero of 12.50 is not kept.
        vale.setValorValePedagio(new TXSDecimal(QStringLiteral("12.50")));
        // The second token is new and empty, and it goes out as an empty TokenNF element.
        const WSNFe::ArrayOfTokenNF tokens{token, new WSNFe::TokenNF2};
        const std::unique_ptr<WSCargas::RetornoOfboolean2> r(
            svc.IntegrarNotasFiscaisComAverbacaoeValePedagio(&protocolo, tokens, nullptr, &vale));
        // The call does not free the tokens; the test frees them afterward.
        qDeleteAll(tokens);
        QVERIFY(!r->Status());
        QVERIFY(!r->Objeto_Specified());
        // TipoNotaFiscalIntegrada precedes Token in the body even though Token was set first, so
        // the order is that of the members, not of the setters.
        COMPARE_LINES(roundtrip::bodyContent(server.last().body),
                      QStringLiteral("{http://tempuri.org/}IntegrarNotasFiscaisComAverbacaoeValePedagio\n"
                                     " {http://tempuri.org/}protocolo\n"
                                     "  %1protocoloIntegracaoCarga\n   \"41\"\n"
                                     " {http://tempuri.org/}TokensXMLNotasFiscais\n"
                                     "  %2TokenNF\n"
                                     "   %2TipoNotaFiscalIntegrada\n    \"RemessaPallet\"\n"
                                     "   %2Token\n    \"t-1\"\n"
                                     "  %2TokenNF\n"
                                     " {http://tempuri.org/}Averbacao\n"
                                     "  @{http://www.w3.org/2001/XMLSchema-instance}nil=true\n"
                                     " {http://tempuri.org/}ValePedagio\n"
                                     "  %3QuantidadeEixos\n   \"3\"\n"
                                     "  %3TipoCompra\n   \"Tag\"\n"
                                     "  %3ValorValePedagio\n   \"12.5\"")
                          .arg(u'{' + dc("Dominio.ObjetosDeValor.WebService.Carga") + u'}',
                               u'{' + dc("Dominio.ObjetosDeValor.Embarcador.NFe") + u'}',
                               u'{' + dc("Dominio.ObjetosDeValor.MDFe") + u'}'));
    }

    // A manifest request with CIOT records, load protocols (ints in the arrays namespace) and a vehicle of the
    // cargo schema; the protocol comes back in the answer's payload.
    void manifestRequest()
    {
        LoopServer server;
        // Objeto declares its own prefix b for the MDF-e contract namespace, so the reader must
        // resolve the inner element through it.
        server.reply(200,
                     roundtrip::answer("SolicitarEmissaoMDFe",
                                       "<a:Objeto xmlns:b='" + dc("Dominio.ObjetosDeValor.WebService.MDFe").toUtf8() +
                                           "'><b:protocoloMDFeManual>77</b:protocoloMDFeManual></a:Objeto>"
                                           "<a:Status>true</a:Status>"));
        WSMDFe::IMDFe svc;
        svc.setURL(server.url());
        WSMDFe::MDFeManual2 manual;
        auto* ciot = new WSMDFe::CIOT2;
        ciot->setNumero(QStringLiteral("1234"));
        manual.setListaCIOT({ciot});
        // Each int goes out as an element named int in arraysNs; -1 shows negative values pass
        // unchanged.
        manual.setProtocolosDasCargas({5, -1});
        auto* veiculo = new WSCargas::Veiculo4;
        // Veiculo4 comes from the cargo binding, and its members are written in the Frota
        // namespace.
        veiculo->setAnoFabricacao(2020);
        manual.setVeiculo(veiculo);
        const std::unique_ptr<WSMDFe::RetornoOfProtocoloMDFeManualUBGeyIFJ2> r(svc.SolicitarEmissaoMDFe(&manual));
        // Checked for presence before its member is read.
        QVERIFY(r->Objeto());
        QCOMPARE(r->Objeto()->protocoloMDFeManual(), 77);
        COMPARE_LINES(roundtrip::bodyContent(server.last().body),
                      QStringLiteral("{http://tempuri.org/}SolicitarEmissaoMDFe\n"
                                     " {http://tempuri.org/}mdfeManual\n"
                                     "  %1ListaCIOT\n"
                                     "   %2CIOT\n"
                                     "    %2Numero\n     \"1234\"\n"
                                     "  %1ProtocolosDasCargas\n"
                                     "   {%3}int\n    \"5\"\n"
                                     "   {%3}int\n    \"-1\"\n"
                                     "  %1Veiculo\n"
                                     "   %4AnoFabricacao\n    \"2020\"")
                          .arg(u'{' + dc("Dominio.ObjetosDeValor.WebService.MDFe") + u'}',
                               u'{' + dc("Dominio.ObjetosDeValor.MDFe") + u'}', arraysNs,
                               u'{' + dc("Dominio.ObjetosDeValor.Embarcador.Frota") + u'}'));
    }

    // A payload that is an enumeration value, read by its member name.
    void statusPayload()
    {
        LoopServer server;
        // Encerrado is read by member name into WSCargas::StatusMDFe, the cargo binding's
        // enumeration.
        server.reply(200, roundtrip::answer("ConsultaStatusMDFePorChaveCTe", "<a:Objeto>Encerrado</a:Objeto>"));
        WSMDFe::IMDFe svc;
        svc.setURL(server.url());
        const std::unique_ptr<WSMDFe::RetornoOfStatusMDFeCgwIm_SdB2> r(
            svc.ConsultaStatusMDFePorChaveCTe(QStringLiteral("k")));
        QCOMPARE(r->Objeto(), WSCargas::StatusMDFe::Encerrado);
    }

    // An upload goes as base64Binary, every byte value intact; past the limit it is refused before anything is
    // sent.
    void uploadBody()
    {
        LoopServer server;
        server.reply(200,
                     roundtrip::answer("EnviarArquivoXMLCTe", "<a:Objeto>tk-1</a:Objeto><a:Status>true</a:Status>"));
        WSCTe::ICTe svc;
        svc.setURL(server.url());
        // The length is given explicitly because the data holds a NUL. It is the 21-character XML
        // declaration followed by NUL, 0xFF, CR and LF: 25 bytes.
        const QByteArray file("<?xml version=\"1.0\"?>\0\xff\r\n", 25);
        const std::unique_ptr<WSCargas::RetornoOfstring2> r(svc.EnviarArquivoXMLCTe(file));
        QCOMPARE(r->Objeto(), QStringLiteral("tk-1"));
        // The body must hold exactly the base64 of the file, so every byte value, including NUL
        // and 0xFF, survives.
        QCOMPARE(roundtrip::bodyContent(server.last().body),
                 QStringLiteral("{http://tempuri.org/}EnviarArquivoXMLCTe\n {http://tempuri.org/}arquivo\n  \"%1\"")
                     .arg(QString::fromLatin1(file.toBase64())));

        WSNFe::INFe nfe;
        nfe.setURL(server.url());
        ReadLimits limits;
        limits.maxStreamBytes = 4;
        // The limit is set on this second service only; svc keeps its own defaults.
        nfe.setLimits(limits);
        // Four bytes is not past a limit of 4, so the request is sent: the first upload plus this
        // one make 2.
        delete nfe.EnviarStreamImagemCanhoto(QByteArray("1234"));
        QCOMPARE(server.requests().size(), 2);
        try {
            // Five bytes throws ESOAPError naming the parameter, and the count staying at 2 proves
            // nothing went out.
            delete nfe.EnviarStreamImagemCanhoto(QByteArray("12345"));
            QFAIL("an upload past the limit was sent");
        } catch (const ESOAPError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("\"imagem\": the byte stream holds 5 bytes, more than the limit of 4 bytes"));
        }
        QCOMPARE(server.requests().size(), 2);
    }

    // A byte stream read from XML: blanks inside the base64 text are allowed, anything else that is not base64 and
    // a stream past the limit are refused with the element's name.
    void readByteStream_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // All 256 byte values, whose base64 text is 344 characters.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        const QByteArray base64 = all.toBase64();
        QTest::newRow("every byte") << base64 << qint64(256) << all << "";
        // A newline and a space are inserted after the 76th base64 character, and the expected
        // bytes are unchanged.
        QTest::newRow("with blanks") << base64.left(76) + "\n " + base64.mid(76) << qint64(256) << all << "";
        // Empty text under a limit of 0 reads as an empty byte array, because 0 bytes is not past
        // 0.
        QTest::newRow("empty") << QByteArray() << qint64(0) << QByteArray() << "";
        // 256 decoded bytes against a limit of 255 must fail with the element's name and both
        // numbers.
        QTest::newRow("past the limit")
            << base64 << qint64(255) << QByteArray()
            << "Element \"Arquivo\": the byte stream holds 256 bytes, more than the limit of 255 bytes";
        // The asterisk lies outside the base64 alphabet.
        QTest::newRow("not base64") << QByteArray("AAA*") << qint64(256) << QByteArray()
                                    << "Element \"Arquivo\": the value is not base64Binary";
    }

    void readByteStream()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, limit);
        QFETCH(QString, error);
        ReadLimits limits;
        limits.maxStreamBytes = limit;
        const QByteArray xml = "<Upload xmlns='urn:zid:test'><Arquivo>" + text + "</Arquivo></Upload>";
        try {
            const std::unique_ptr<TRemotable> o(deserializeObject(xml, uploadDesc, limits));
            // Reaching this line in a row that expects an error fails the test.
            QVERIFY2(error.isEmpty(), "no error");
            QTEST(fromValue<QByteArray>(o->memberValue(0)), "bytes");
            // Written back the same, in one piece of base64 text.
            const QByteArray again = serializeObject(*o, QStringLiteral("urn:zid:test"), QStringLiteral("Upload"));
            // The expected text is the input with "\n " removed, so written output has no blanks
            // even where the input had them.
            QVERIFY2(again.contains(">" + QByteArray(text).replace("\n ", "") + "</"), again.constData());
        } catch (const ESOAPParseError& e) {
            QCOMPARE(e.message(), error);
        }
    }

    // The WSDL of each service names every operation; its schemas compile under libxml2's validator, and every
    // round-trip document of the service's contracts and a request of every operation validate against them.
    void wsdlAndSchemas_data()
    {
        QTest::addColumn<const InterfaceDesc*>("intf");
        QTest::addColumn<const BindingTable*>("table");
        QTest::newRow("ICTe") << &WSCTe::ICTe::interfaceDesc << &WSCTe::bindingTable;
        QTest::newRow("INFe") << &WSNFe::INFe::interfaceDesc << &WSNFe::bindingTable;
        QTest::newRow("IMDFe") << &WSMDFe::IMDFe::interfaceDesc << &WSMDFe::bindingTable;
    }

    void wsdlAndSchemas()
    {
        QFETCH(const InterfaceDesc*, intf);
        QFETCH(const BindingTable*, table);
        // The WSDL must hold one operation per method of the descriptor.
        QCOMPARE(roundtrip::wsdlOperations(buildWsdl(*intf, QStringLiteral("http://localhost:8080/service"))),
                 intf->count);

        // Each contract class becomes a schema root for the lint, and its three documents use the
        // same seeds as roundTripEveryContract.
        QList<const TypeDesc*> roots;
        QList<QPair<QString, QByteArray>> documents;
        for (const ClassDesc* cls : roundtrip::typeClasses(*table)) {
            roots.append(cls);
            const TypeInfo info = *RemClassRegistry().typeInfo(*cls);
            for (int seed : {0, 1, 2}) {
                const std::unique_ptr<TRemotable> o(cls->create());
                if (seed < 2)
                    roundtrip::fill(*o, 2, seed);
                // Documents are named class-seed, e.g. "CampoCCe2-1", so a validation failure
                // points to its source.
                documents.append({QStringLiteral("%1-%2").arg(utf8(cls->name)).arg(seed),
                                  serializeObject(*o, info.ns, info.xmlName())});
            }
        }
        // One request per operation is written with the interface's registered settings and
        // wrapped as a document.
        const TSOAPSerializer serializer(*InvRegistry().interfaceInfo(*intf));
        for (int i = 0; i < intf->count; ++i) {
            const MethodDesc& m = intf->methods[i];
            QList<Value> args;
            for (int p = 0; p < m.count; ++p)
                args.append(roundtrip::valueFor(m.params[p].type, 2, i + p));
            documents.append({utf8(m.name), roundtrip::operationDocument(serializer.writeRequest(i, args))});
            // Each argument is destroyed once its request has been written.
            for (Value& v : args)
                destroyValue(v);
        }
        const roundtrip::LintResult lint = roundtrip::lint(*intf, roots, documents);
        // When lint.ran is false, the tool did not run and this macro handles the case with the
        // given message.
        ZID_NEED_TOOL(lint.ran, "xmllint (Debian package libxml2-utils) is not installed");
        // Error text is cut to 4000 characters to keep the failure message bounded.
        QVERIFY2(lint.compiled, qPrintable(lint.errors.left(4000)));
        QVERIFY2(lint.exitCode == 0, qPrintable(lint.errors.left(4000)));
        // Every document must have been validated, so none can be silently skipped.
        QCOMPARE(lint.validated, documents.size());
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TstFiscal)
#include "tst_fiscal.moc"
