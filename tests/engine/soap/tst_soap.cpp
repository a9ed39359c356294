/*
 * Tests the SOAP engine from value types up to calls over HTTP. It covers decimal and dateTime
 * parsing, the type and interface registries, attribute strings, how contracts are written and
 * read, and who owns and frees member objects. initTestCase registers the fixture bindings before
 * any other slot runs, and every lookup and call below depends on them. Call tests set a
 * LoopServer's canned reply, call through IFixture (document/literal) or IRpc (RPC-encoded), then
 * check the result or the thrown error's type and kind. Request bodies are compared through
 * canonicalXml, and leaks are caught by comparing TRemotable::liveInstances before and after.
 */
#include "Fixture.h"
#include "Fixture2.h"
#include "loopserver.h"

#include <QtTest>

using namespace Fixture;
using namespace zsoap;

// The binding table registered in initTestCase; every registry lookup and call in these tests
// resolves through it.
extern const BindingTable* const tst_soap_bindings[];

namespace {

const QString nsFrota =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Frota");
const QString nsCarga =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Carga");
const QString nsArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");

// Shared by every probe destructor across all tests, so each test that reads it clears it first.
QStringList destroyLog;

// Contracts that note their destruction, to check what a holder frees and in which order.
class ProbeVeiculo : public Veiculo3 {
public:
    // The tag is all that tells one probe from another in destroyLog.
    explicit ProbeVeiculo(const QString& tag)
        : m_tag(tag)
    {}
    ~ProbeVeiculo() override { destroyLog << m_tag; }
    QString m_tag;
};

class ProbeAnexo : public Anexo2 {
public:
    explicit ProbeAnexo(const QString& tag)
        : m_tag(tag)
    {}
    ~ProbeAnexo() override { destroyLog << m_tag; }
    QString m_tag;
};

// An RPC answer of IRpc.Trocar: `content` inside the response element, `parts` after it (multi-reference parts).
QByteArray rpcAnswer(const QByteArray& content, const QByteArray& parts = {})
{
    // envelope puts the parts inside the Body right after the response element, which is where
    // multi-reference parts are looked up.
    return envelope("<r:TrocarResponse xmlns:r='urn:Fixture-IRpc'>" + content + "</r:TrocarResponse>" + parts);
}

// What IRpc.Trocar answers for `answer`, as "return|Dados|Total", or the message of the SOAP error it throws.
QString callTrocar(LoopServer& server, const QByteArray& answer)
{
    // The reply must be set before the call, because the server answers with whatever reply is
    // current when the request arrives.
    server.reply(200, answer);
    IRpc svc;
    svc.setURL(server.url());
    QVariant dados;
    qint32 total = 0;
    try {
        const QVariant r = svc.Trocar(QString(), dados, total);
        // List values are joined with commas, so a Dados list of 1, x and x prints as "1,x,x" and
        // the whole line as "ok|1,x,x|2".
        const auto text = [](const QVariant& v) {
            return v.typeId() == QMetaType::QVariantList ? v.toStringList().join(u',') : v.toString();
        };
        return text(r) + u'|' + text(dados) + u'|' + QString::number(total);
    } catch (const ESOAPError& e) {
        // Errors become a string too, so one data column can hold either outcome.
        return QStringLiteral("error: ") + e.message();
    }
}

// The members of a contract as canonical XML, without the root element's line.
QString membersOf(const TRemotable& obj)
{
    // section(1) drops the first line, the root element's own, leaving its members indented by two
    // spaces; expected strings therefore start with "  ".
    QString c = canonicalXml(serializeObject(obj, QStringLiteral("urn:t"), QStringLiteral("root")));
    return c.section(u'\n', 1);
}

}  // namespace

class TstSoap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerBindings(tst_soap_bindings); }

    // Required value members are always written (a decimal or dateTime without a value object as the empty value
    // object), nillable ones without a value as nil, and read back so; a reference takes its element's namespace.
    void aspNetMembers()
    {
        const QString svc = QStringLiteral("{http://tempuri.org/}");
        const QString nil = QStringLiteral("\n    @{http://www.w3.org/2001/XMLSchema-instance}nil=true");
        AspNet fresh;
        // A fresh object writes Quando as "1899-12-30T00:00:00" and Valor as "0", writes Talvez,
        // Peso and Ativo as nil, then the schema element.
        const QString expected = svc + "Quando\n    \"1899-12-30T00:00:00\"\n  " + svc + "Valor\n    \"0\"\n  " + svc +
            "Talvez" + nil + "\n  " + svc + "Peso" + nil + "\n  " + svc + "Ativo" + nil +
            "\n  {http://www.w3.org/2001/XMLSchema}schema";
        QCOMPARE(membersOf(fresh), "  " + expected);

        // The round trip must give the same members back; a nil read back leaves member 3 with no
        // value at all (monostate), not a default.
        std::unique_ptr<TRemotable> back(deserializeObject(serializeObject(fresh, "urn:t", "root"), AspNet::classDesc));
        QVERIFY(std::holds_alternative<std::monostate>(back->memberValue(3)));
        QCOMPARE(membersOf(*back), "  " + expected);

        AspNet set;
        // Setting 0 and false turns Talvez and Ativo from nil into values; Peso, left unset, stays
        // nil.
        set.setTalvez(0);
        set.setAtivo(false);
        // The XML document member: an inline schema and the data after it, written as they are and read back whole.
        const QString dataSet =
            QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' id='D'>"
                           "<xs:element name='T' type='xs:string'/></xs:schema>"
                           "<d:diffgram xmlns:d='urn:d'><D xmlns=''><T d:id='1'>um</T></D></d:diffgram>");
        set.setSchema(dataSet);
        const QString written = membersOf(set);
        QVERIFY2(written.contains(svc + "Talvez\n    \"0\"\n  " + svc + "Peso" + nil + "\n  " + svc +
                                  "Ativo\n    \"false\""),
                 qPrintable(written));
        // Wrapping in <w> gives the two top-level elements of dataSet a single root so they parse.
        // With the <w> line dropped, they sit at the same depth as the members under root, so the
        // lines match.
        const QString inCanonicalForm = canonicalXml("<w>" + dataSet.toUtf8() + "</w>").section(u'\n', 1);
        QVERIFY2(written.endsWith(inCanonicalForm), qPrintable(written + "\n--\n" + inCanonicalForm));
        back.reset(deserializeObject(serializeObject(set, "urn:t", "root"), AspNet::classDesc));
        QCOMPARE(canonicalXml("<w>" + static_cast<AspNet*>(back.get())->schema().toUtf8() + "</w>").section(u'\n', 1),
                 inCanonicalForm);
        // An unclosed schema is refused when the object is written, not sent as broken XML.
        set.setSchema(QStringLiteral("<xs:schema"));
        QVERIFY_THROWS_EXCEPTION(ESOAPError, serializeObject(set, "urn:t", "root"));
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("lexical");
        QTest::addColumn<QString>("normalized");  // empty: invalid
        // An empty normalized value marks input that must be refused. Valid rows show the normal
        // form: trailing fraction zeros dropped ("12.50" becomes "12.5"), leading zeros and "+"
        // removed, "-0.00" becoming "0", and "-.5" gaining a leading zero.
        QTest::newRow("plain") << "12.50"
                               << "12.5";
        QTest::newRow("beyond double precision") << "12345678901234567890.123456789"
                                                 << "12345678901234567890.123456789";
        QTest::newRow("signs and zeros") << "+007.000"
                                         << "7";
        QTest::newRow("negative zero") << "-0.00"
                                       << "0";
        QTest::newRow("leading dot") << "-.5"
                                     << "-0.5";
        QTest::newRow("exponent is not decimal") << "1e5"
                                                 << "";
        QTest::newRow("two dots") << "1.2.3"
                                  << "";
        QTest::newRow("no digits") << "-."
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void decimal()
    {
        QFETCH(QString, lexical);
        QFETCH(QString, normalized);
        // An empty expectation means the constructor must throw ESOAPParseError.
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
        // Rows with an empty written value must be refused. Others show how values are written:
        // "24:00:00" rolls over to midnight of the next day, a fraction gets at least three digits
        // (".5" becomes ".500"), and trailing zeros beyond that are trimmed (".1230000" becomes
        // ".123"). Offsets must lie within plus or minus 14:00, with minutes up to 59.
        QTest::newRow("no zone") << "2024-02-29T13:05:09"
                                 << "2024-02-29T13:05:09";
        QTest::newRow("utc and millis") << "2024-01-01T00:00:00.5Z"
                                        << "2024-01-01T00:00:00.500Z";
        QTest::newRow("offset") << "2024-01-01T10:00:00-03:00"
                                << "2024-01-01T10:00:00-03:00";
        QTest::newRow("end of day") << "2023-12-31T24:00:00"
                                    << "2024-01-01T00:00:00";
        QTest::newRow("not a leap year") << "2023-02-29T00:00:00"
                                         << "";
        QTest::newRow("date only") << "2024-01-01"
                                   << "";
        QTest::newRow("bad offset") << "2024-01-01T10:00:00+15:00"
                                    << "";
        QTest::newRow("offset minutes beyond 59") << "2024-01-01T10:00:00+05:99"
                                                  << "";
        QTest::newRow("offset beyond 14:00") << "2024-01-01T10:00:00-14:30"
                                             << "";
        QTest::newRow("largest offset") << "2024-01-01T10:00:00-14:00"
                                        << "2024-01-01T10:00:00-14:00";
        // .NET writes seven fraction digits; they are kept, not cut to milliseconds.
        QTest::newRow("fraction past millis") << "2024-01-01T10:00:00.1234567-03:00"
                                              << "2024-01-01T10:00:00.1234567-03:00";
        QTest::newRow("fraction trailing zeros") << "2024-01-01T10:00:00.1230000Z"
                                                 << "2024-01-01T10:00:00.123Z";
        QTest::newRow("fraction without digits") << "2024-01-01T10:00:00.Z"
                                                 << "";
    }

    void invalidMemberValuesNameTheMember_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("message");
        // Each message quotes both the member's element name and the refused text, so a failure
        // can be traced back to the input.
        QTest::newRow("dateTime offset") << QByteArray("<v:Data>2024-01-01T10:00:00+05:99</v:Data>")
                                         << "Element \"Data\": \"2024-01-01T10:00:00+05:99\" is not a valid dateTime";
        QTest::newRow("decimal comma") << QByteArray("<v:Anexos><c:Anexo><c:Valor>1,5</c:Valor></c:Anexo></v:Anexos>")
                                       << "Element \"Valor\": \"1,5\" is not a valid decimal";
        QTest::newRow("enumeration") << QByteArray("<v:Conta>Salario</v:Conta>")
                                     << "Element \"Conta\": \"Salario\" is not a member of enumeration";
    }

    void invalidMemberValuesNameTheMember()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, message);
        try {
            // Veiculo4 members come from two namespaces, declared here as v and c. The result is
            // deleted in case nothing throws, so QFAIL is reached without a leak.
            delete deserializeObject("<r xmlns:v='" + nsFrota.toUtf8() + "' xmlns:c='" + nsCarga.toUtf8() + "'>" +
                                         members + "</r>",
                                     Veiculo4::classDesc);
            QFAIL("no exception");
        } catch (const ESOAPParseError& e) {
            // Only the start is checked, so the message may carry more context after it.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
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
        TRemotableTypeRegistry& reg = RemClassRegistry();
        // The type class is registered before its element class, so the XML type resolves to the type class.
        QCOMPARE(reg.findType(nsFrota, QStringLiteral("Veiculo")), &Veiculo4::classDesc);
        QCOMPARE(reg.findType(nsCarga, QStringLiteral("Veiculo")), &Veiculo3::classDesc);
        QCOMPARE(reg.findType(nsCarga, QStringLiteral("Anexo")), &Anexo2::classDesc);
        // The XML name of the Anexo2 class is "Anexo", so its class name finds nothing.
        QCOMPARE(reg.findType(nsCarga, QStringLiteral("Anexo2")), nullptr);
        QCOMPARE(reg.findType(nsArrays, QStringLiteral("ArrayOfint")), &desc_ArrayOfint);

        // Registering again changes nothing.
        const int count = reg.typeCount();
        // A second registration under another namespace and name is ignored: the count, namespace
        // and XML name all stay as they were first registered.
        reg.RegisterXSClass(Veiculo2::classDesc, QStringLiteral("urn:other"), QStringLiteral("Outro"));
        QCOMPARE(reg.typeCount(), count);
        QCOMPARE(reg.typeInfo(Veiculo2::classDesc)->ns, nsFrota);
        QCOMPARE(reg.typeInfo(Veiculo2::classDesc)->xmlName(), QStringLiteral("Veiculo"));
    }

    void itemNameBeforeAndAfterClassRegistration()
    {
        // A local registry keeps this test independent of the global one and of test order.
        TRemotableTypeRegistry reg;
        reg.RegisterExternalPropName(Veiculo4::classDesc, QStringLiteral("Codigos"),
                                     QStringLiteral("[ArrayItemName=\"x\"]"));
        reg.RegisterXSClass(Veiculo4::classDesc, nsFrota, QStringLiteral("Veiculo4"), QStringLiteral("Veiculo"));
        // An item name registered before its class is dropped, so the lookup gives an empty string
        // until it is registered again after the class.
        QCOMPARE(reg.arrayItemName(Veiculo4::classDesc, "Codigos"), QString());
        reg.RegisterExternalPropName(Veiculo4::classDesc, QStringLiteral("Codigos"),
                                     QStringLiteral("[ArrayItemName=\"int\"]"));
        QCOMPARE(reg.arrayItemName(Veiculo4::classDesc, "Codigos"), QStringLiteral("int"));
        // A derived class finds the item names of the members it inherits.
        reg.RegisterXSClass(Carreta::classDesc, nsFrota, QStringLiteral("Carreta"));
        // Carreta has no entry of its own for Codigos, yet the lookup finds the one registered for
        // Veiculo4.
        QCOMPARE(reg.arrayItemName(Carreta::classDesc, "Codigos"), QStringLiteral("int"));
    }

    void invokableRegistry()
    {
        TInvokableClassRegistry& reg = InvRegistry();
        const auto fixture = reg.interfaceInfo(IFixture::interfaceDesc);
        QVERIFY(fixture);
        QCOMPARE(fixture->ns, QStringLiteral("http://tempuri.org/"));
        QCOMPARE(fixture->encoding, QStringLiteral("utf-8"));
        QVERIFY(fixture->isDocument());
        QCOMPARE(fixture->soapAction(QStringLiteral("Enviar")), QStringLiteral("http://tempuri.org/IFixture/Enviar"));
        QCOMPARE(fixture->methods.value(QStringLiteral("Enviar")).returnName, QStringLiteral("EnviarResult"));
        const ParamInfo* codigos = fixture->paramInfo(QStringLiteral("Enviar"), QStringLiteral("codigos"));
        QVERIFY(codigos);
        QCOMPARE(codigos->ns, nsArrays);
        QCOMPARE(codigos->itemName, QStringLiteral("int"));
        // The flags must equal what the binding registered; the re-registration below passes 0 and
        // must not change them.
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
        static const InterfaceDesc stranger{"IStranger", "{0}", nullptr, 0, ibSoap};
        reg.RegisterDefaultSOAPAction(stranger, QStringLiteral("x"));
        QVERIFY(!reg.interfaceInfo(stranger));
    }

    void attributeStrings_data()
    {
        QTest::addColumn<QString>("attrs");
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("item");
        // Values count only when quoted. An unquoted pair is skipped but later pairs are still
        // read. An unclosed value runs up to the next double quote, which gives "i, Namespace=".
        // When a name repeats, the last value wins.
        QTest::newRow("both") << "[Namespace=\"urn:a\", ArrayItemName=\"int\"]"
                              << "urn:a"
                              << "int";
        QTest::newRow("item only") << "[ArrayItemName=\"Anexo\"]"
                                   << ""
                                   << "Anexo";
        QTest::newRow("not an attribute string") << "Namespace=\"urn:a\""
                                                 << ""
                                                 << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("spaces around") << "  [ Namespace = \"urn:a b\" ,ArrayItemName=\"x\"]  "
                                       << "urn:a b"
                                       << "x";
        QTest::newRow("bad pair, then good") << "[Namespace=urn:a, ArrayItemName=\"i\"]"
                                             << ""
                                             << "i";
        QTest::newRow("unclosed value") << "[ArrayItemName=\"i, Namespace=\"urn:a\"]"
                                        << ""
                                        << "i, Namespace=";
        QTest::newRow("a repeated name keeps the last") << "[Namespace=\"a\", Namespace=\"b\"]"
                                                        << "b"
                                                        << "";
    }

    void attributeStrings()
    {
        QFETCH(QString, attrs);
        // A name that is absent reads as an empty string through value(), which is what the empty
        // columns expect.
        const auto pairs = parseAttributes(attrs);
        QTEST(pairs.value(QStringLiteral("Namespace")), "ns");
        QTEST(pairs.value(QStringLiteral("ArrayItemName")), "item");
    }

    void presentMarksDecideWhatIsWritten()
    {
        Veiculo4 v;
        // An object with every member optional and unset writes no member element at all.
        QCOMPARE(membersOf(v), QString());  // all optional and unset: no element at all
        QVERIFY(!v.Ano_Specified());

        // Setting Ano to 0, its default, still marks it present, and an empty Placa is written as
        // an empty element. The output follows declaration order, Placa before Ano, not the order
        // in which the setters ran.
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
        // section(3) skips the three lines of the required members. Each Itens item is its own
        // unqualified element, shown as "{}Itens".
        QCOMPARE(membersOf(b).section(u'\n', 3),
                 QStringLiteral("  {}Itens\n    \"1\"\n  {}Itens\n    \"2\"\n  {}Itens\n    \"3\""));
    }

    void contractsOfAnotherBinding()
    {
        Fixture2::Bitrem b;
        b.setPlaca(QStringLiteral("B1"));
        b.setExtras({4});
        // Inherited members keep the namespace of the binding that declares them.
        QCOMPARE(membersOf(b),
                 QStringLiteral("  {%1}Placa\n    \"B1\"\n  {urn:frota2}Extras\n    {%2}n\n      \"4\"")
                     .arg(nsFrota, nsArrays));
        // xsi:type 'f:Bitrem' makes Par a Bitrem. Its inherited Ano is read in the namespace of
        // the binding that declares it, and Extras in urn:frota2.
        std::unique_ptr<TRemotable> back(deserializeObject(
            "<r xmlns:f='urn:frota2' xmlns:v='" + nsFrota.toUtf8() +
                "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                "<f:Par xsi:type='f:Bitrem'><v:Ano>9</v:Ano><f:Extras><n>1</n></f:Extras></f:Par></r>",
            Fixture2::Bitrem::classDesc));
        auto* par = static_cast<Fixture2::Bitrem*>(back.get())->Par();
        QCOMPARE(&par->remotableClass(), &Fixture2::Bitrem::classDesc);
        QCOMPARE(par->Ano(), 9);
        QCOMPARE(static_cast<Fixture2::Bitrem*>(par)->Extras(), QList<qint32>{1});
    }

    // An item of an unbounded member is owned from the moment it is read: an answer refused at any point, by the
    // memory budget here, leaves nothing alive.
    void refusedAnswersLeaveNothing()
    {
        // Three Reboques items, each built while the document is read; the budget loop below can
        // fail after any of them.
        const QByteArray doc =
            "<r xmlns:f='urn:frota2'>" + QByteArray("<f:Reboques><Placa>R</Placa></f:Reboques>").repeated(3) + "</r>";
        const qint64 live = TRemotable::liveInstances();
        ReadLimits limits;
        // The memory budget grows by one from 0 until the read succeeds, so failure is tried at
        // every point the budget can run out. Each failure must be a Limit error and leave the
        // live count unchanged.
        for (limits.maxMemory = 0;; ++limits.maxMemory) {
            try {
                std::unique_ptr<TRemotable> back(deserializeObject(doc, Fixture2::Bitrem::classDesc, limits));
                QCOMPARE(static_cast<Fixture2::Bitrem*>(back.get())->Reboques().size(), 3);
                break;
            } catch (const ESOAPParseError& e) {
                QCOMPARE(e.kind(), zcore::ErrorKind::Limit);
            }
            QCOMPARE(TRemotable::liveInstances(), live);
        }
        QCOMPARE(TRemotable::liveInstances(), live);
    }

    void membersOutOfOrder()
    {
        // The member search starts after the last match and wraps around, so a later member may come first.
        std::unique_ptr<TRemotable> back(deserializeObject("<r xmlns:f='urn:frota2' xmlns:v='" + nsFrota.toUtf8() +
                                                               "'><f:Extras><n>1</n></f:Extras><v:Ano>9</v:Ano></r>",
                                                           Fixture2::Bitrem::classDesc));
        const auto* b = static_cast<Fixture2::Bitrem*>(back.get());
        QCOMPARE(b->Ano(), 9);
        QCOMPARE(b->Extras(), QList<qint32>{1});
    }

    void replacingAMemberKeepsTheOldObject()
    {
        destroyLog.clear();
        // The first Dono is created here and deleted by hand at the end. setDono does not take it
        // back when it is replaced.
        auto* first = new ProbeVeiculo(QStringLiteral("first"));
        {
            Veiculo4 v;
            v.setDono(first);
            v.setDono(new ProbeVeiculo(QStringLiteral("second")));
            QVERIFY(destroyLog.isEmpty());
        }
        // Only the member held at destruction is freed; "first", replaced earlier, is still alive
        // afterwards.
        QCOMPARE(destroyLog, QStringList{QStringLiteral("second")});
        QCOMPARE(first->m_tag, QStringLiteral("first"));
        delete first;
    }

    void destructionOrder()
    {
        destroyLog.clear();
        auto* c = new Carreta;
        c->setDono(new ProbeVeiculo(QStringLiteral("dono")));
        c->setReboque(new ProbeVeiculo(QStringLiteral("reboque")));
        c->setAnexos({new ProbeAnexo(QStringLiteral("a1")), new ProbeAnexo(QStringLiteral("a2")),
                      new ProbeAnexo(QStringLiteral("a3"))});
        // A TXSDateTime is not a probe, so freeing Data adds nothing to destroyLog.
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
        // A header set on the HTTP node is sent with the request; it is checked below under its
        // lower-case name.
        svc.HTTPWebNode().setHeader("X-Trace", "abc");

        Veiculo4 v;
        v.setPlaca(QStringLiteral("ABC1234"));
        // Ano is set to 0 so that it is marked present and written. setDono(nullptr) is what makes
        // Dono appear as xsi:nil.
        v.setAno(0);
        v.setConta(TipoConta::Poupanca);
        v.setData(new TXSDateTime(QStringLiteral("2024-02-29T13:05:09.250-03:00")));
        auto* anexo = new Anexo2;
        anexo->setNome(QStringLiteral("nota"));
        anexo->setValor(new TXSDecimal(QStringLiteral("1234567890123456789.01")));
        v.setAnexos({anexo});
        v.setCodigos({1, 2});
        v.setDono(nullptr);
        // The call's result belongs to the caller and is deleted at once; this test checks only
        // the recorded request.
        delete svc.Enviar(&v, {7}, QString());

        const RecordedRequest r = server.last();
        QCOMPARE(r.method, QByteArray("POST"));
        // The SOAPAction value is sent in double quotes.
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"http://tempuri.org/IFixture/Enviar\""));
        QCOMPARE(r.headers.value("x-trace"), QByteArray("abc"));
        QVERIFY(r.headers.value("content-type").startsWith("text/xml"));
        const QByteArray expected = envelope(
            "<s:Enviar xmlns:s='http://tempuri.org/' xmlns:f='" + nsFrota.toUtf8() + "' xmlns:c='" + nsCarga.toUtf8() +
            "' xmlns:a='" + nsArrays.toUtf8() +
            "'>"
            "<s:veiculo><f:Placa>ABC1234</f:Placa><f:Ano>0</f:Ano><f:Conta>Poupança</f:Conta>"
            "<f:Data>2024-02-29T13:05:09.250-03:00</f:Data>"
            "<f:Anexos><c:Anexo><c:Nome>nota</c:Nome><c:Valor>1234567890123456789.01</c:Valor></c:Anexo></f:Anexos>"
            "<f:Codigos><a:int>1</a:int><a:int>2</a:int></f:Codigos><f:Dono xsi:nil='true'/></s:veiculo>"
            "<s:codigos><a:int>7</a:int></s:codigos><s:nome/></s:Enviar>");
        // Comparing canonical forms ignores the prefixes and layout the engine chose, while still
        // checking namespaces, order and text.
        QCOMPARE(canonicalXml(r.body), canonicalXml(expected));
    }

    void documentResponse()
    {
        LoopServer server;
        server.reply(
            200,
            envelope(
                "<EnviarResponse xmlns='http://tempuri.org/'><Ignored>1</Ignored>"
                "<EnviarResult xmlns:f='" +
                nsFrota.toUtf8() + "' xmlns:c='" + nsCarga.toUtf8() +
                "' xsi:type='f:Carreta'>"
                "<f:Placa>XYZ</f:Placa><f:Desconhecido><f:Placa>no</f:Placa></f:Desconhecido><f:Conta>Salário</f:Conta>"
                "<f:Data>2024-01-01T10:00:00Z</f:Data>"
                "<f:Anexos><c:Anexo><c:Nome>a</c:Nome><c:Valor>-0.50</c:Valor></c:Anexo><c:Anexo xsi:nil='true'/></f:Anexos>"
                "<f:Codigos><int xmlns='" +
                nsArrays.toUtf8() +
                "'>5</int></f:Codigos>"
                "<f:Eixos>3</f:Eixos></EnviarResult></EnviarResponse>"));
        IFixture svc;
        svc.setURL(server.url());
        Veiculo4 v;
        std::unique_ptr<Veiculo4> result(svc.Enviar(&v, {}, QStringLiteral("n")));
        QVERIFY(result);
        // The xsi:type on EnviarResult makes the result a Carreta, even though the call is
        // declared to return Veiculo4.
        QCOMPARE(&result->remotableClass(), &Carreta::classDesc);
        QCOMPARE(result->Placa(), QStringLiteral("XYZ"));
        QCOMPARE(result->Conta(), TipoConta::Salario);
        QVERIFY(!result->Ano_Specified());
        QCOMPARE(result->Data()->NativeToXS(), QStringLiteral("2024-01-01T10:00:00Z"));
        QCOMPARE(result->Anexos().size(), 2);
        QCOMPARE(result->Anexos()[0]->Valor()->DecimalString(), QStringLiteral("-0.5"));
        // An item marked xsi:nil still takes a place in the list, as a null pointer.
        QCOMPARE(result->Anexos()[1], nullptr);
        QCOMPARE(result->Codigos(), QList<qint32>{5});
        QCOMPARE(static_cast<Carreta*>(result.get())->Eixos(), 3);
    }

    void rpcInOutParameters()
    {
        LoopServer server;
        server.reply(
            200,
            envelope("<NS1:TrocarResponse xmlns:NS1='urn:Fixture-IRpc'><return xsi:type='xsd:string'>ok</return>"
                     "<Dados xsi:type='xsd:int'>42</Dados><Total xsi:type='xsd:int'>3</Total></NS1:TrocarResponse>"));
        IRpc svc;
        svc.setURL(server.url());
        QVariant dados(QStringLiteral("entrada"));
        qint32 total = -1;
        // Dados goes out as the string "entrada" and comes back as the int 42. Total is an out
        // parameter and is set from the answer.
        QCOMPARE(svc.Trocar(QStringLiteral("n"), dados, total), QVariant(QStringLiteral("ok")));
        QCOMPARE(dados.toInt(), 42);
        QCOMPARE(total, 3);

        const RecordedRequest r = server.last();
        // In the RPC binding the SOAPAction is the namespace, '#', then the method name.
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"urn:Fixture-IRpc#Trocar\""));
        // The out parameter is not sent; the in/out one is, with its type.
        const QByteArray expected = envelope("<r:Trocar xmlns:r='urn:Fixture-IRpc'><Nome xsi:type='xsd:string'>n</Nome>"
                                             "<Dados xsi:type='xsd:string'>entrada</Dados></r:Trocar>",
                                             "xmlns:SOAP-ENC='http://schemas.xmlsoap.org/soap/encoding/'");
        QString body = canonicalXml(expected);
        // envelope() cannot put attributes on the Body, so the encodingStyle attribute the engine
        // writes there is inserted into the canonical text.
        body.replace(
            QStringLiteral("  {http://schemas.xmlsoap.org/soap/envelope/}Body\n"),
            QStringLiteral(
                "  {http://schemas.xmlsoap.org/soap/envelope/}Body\n    @{http://schemas.xmlsoap.org/soap/envelope/}encodingStyle=http://schemas.xmlsoap.org/soap/encoding/\n"));
        QCOMPARE(canonicalXml(r.body), body);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Fault rows expect the code, string and detail text joined as "code|string|detail".
        const QByteArray fault =
            envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                     "<faultstring>Placa inválida</faultstring><detail><x>d</x></detail></soap:Fault>");
        QTest::newRow("fault with 500") << 500 << fault << "fault"
                                        << "soap:Server|Placa inválida|d";
        // A fault is read as a fault even under status 200.
        QTest::newRow("fault with 200") << 200 << fault << "fault"
                                        << "soap:Server|Placa inválida|d";
        QTest::newRow("http error") << 404 << QByteArray("<html>not here</html>") << "http"
                                    << "404";
        // An HTTP error without a SOAP fault, even one with an empty body, is a transport error
        // carrying the status.
        QTest::newRow("http error with empty body") << 503 << QByteArray() << "http"
                                                    << "503";
        QTest::newRow("malformed") << 200 << QByteArray("<soap:Envelope><unclosed>") << "parse"
                                   << "Malformed XML";
        QTest::newRow("not soap") << 200 << QByteArray("<a/>") << "parse"
                                  << "not a SOAP 1.1 envelope";
        // Any document type declaration is refused, so entities are never expanded.
        QTest::newRow("entity expansion")
            << 200
            << QByteArray(
                   "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY x 'xxxxxxxxxx'><!ENTITY y '&x;&x;&x;&x;'>]><a>&y;</a>")
            << "parse"
            << "document type";
        // Depth 1000 is beyond the reader's limit, so the answer is refused with a Limit error.
        QTest::newRow("deep nesting") << 200
                                      << envelope(QByteArray("<a>").repeated(1000) + QByteArray("</a>").repeated(1000))
                                      << "limit"
                                      << "deeper than";
        const QByteArray ok = rpcAnswer("<return xsi:type='xsd:string'>ok</return>");
        // A well-formed answer under a non-200 status is reported as an HTTP error, not read as a
        // result.
        for (int status : {500, 404, 302, 503})
            QTest::addRow("well-formed answer with %d", status) << status << ok << "http" << QString::number(status);
        // "inf" and hexadecimal notation are refused for double.
        QTest::newRow("double inf") << 200 << rpcAnswer("<return xsi:type='xsd:double'>inf</return>") << "parse"
                                    << "Element \"return\": \"inf\" is not a valid double";
        QTest::newRow("double hexadecimal")
            << 200 << rpcAnswer("<return xsi:type='xsd:double'>0x1p3</return>") << "parse"
            << "is not a valid double";
        QTest::newRow("offset minutes beyond 59")
            << 200 << rpcAnswer("<return xsi:type='xsd:dateTime'>2024-01-01T10:00:00+05:99</return>") << "parse"
            << "Element \"return\": \"2024-01-01T10:00:00+05:99\" is not a valid dateTime";
        QTest::newRow("bad number") << 200
                                    << envelope("<r><return xsi:type='xsd:string'>x</return><Total>1x</Total></r>")
                                    << "parse"
                                    << "\"1x\" is not a valid integer";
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
        } catch (const ERemotableException& e) {
            QCOMPARE(kind, QStringLiteral("fault"));
            QCOMPARE(e.kind(), zcore::ErrorKind::SoapFault);
            QCOMPARE(e.faultCode() + u'|' + e.faultString() + u'|' + e.faultDetail(), message);
        } catch (const ESOAPHTTPException& e) {
            QCOMPARE(kind, QStringLiteral("http"));
            QCOMPARE(e.kind(), zcore::ErrorKind::Transport);
            QCOMPARE(QString::number(e.status()), message);
        } catch (const ESOAPParseError& e) {
            // A refused answer is a parse error by type and tells a limit from malformed XML by its kind.
            QCOMPARE(e.kind() == zcore::ErrorKind::Limit ? QStringLiteral("limit") : QStringLiteral("parse"), kind);
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void references_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");  // "return|Dados|Total", or "error: " and part of the message
        // Two items in the Dados part refer to the same part s, and each use yields its own copy,
        // so the list is 1, x, x.
        QTest::newRow("multi-reference parts")
            << rpcAnswer(
                   "<return href='#r'/><Dados href='#d'/><Total xsi:type='xsd:int'>2</Total>",
                   "<m id='r' xsi:type='xsd:string'>ok</m><m id='d'><i>1</i><i href='#s'/><i href='#s'/></m><s id='s'>x</s>")
            << "ok|1,x,x|2";
        // Sixteen levels that each refer twice to the next mean 2^16 uses of the last part; the
        // answer is refused with a message that mentions repeats.
        QTest::newRow("chain doubling per level")
            << rpcAnswer("<return href='#l0'/>", referenceChainParts(16)) << "error: repeat";
        // Cycles are refused, whether a part refers to itself or goes through another part.
        QTest::newRow("cycle") << rpcAnswer("<return href='#a'/>", "<m id='a'><i>1</i><i href='#a'/></m>")
                               << "error: forms a cycle";
        QTest::newRow("cycle through another part")
            << rpcAnswer("<return href='#a'/>", "<m id='a'><i href='#b'/></m><m id='b'><i href='#a'/></m>")
            << "error: forms a cycle";
        // A part that is itself only a reference is refused.
        QTest::newRow("reference to a reference")
            << rpcAnswer("<return href='#a'/>", "<m id='a' href='#a'/>") << "error: points at another reference";
        QTest::newRow("unresolved") << rpcAnswer("<return href='#nowhere'/>") << "error: Unresolved reference";
        // A part used many times costs what its copies cost whoever reads the answer: charged at each use.
        const QByteArray big = "<s id='s' xsi:type='xsd:string'>" + QByteArray(1 << 20, 'x') + "</s>";
        QTest::newRow("large part used within the budget")
            << rpcAnswer("<return>ok</return><Dados>" + QByteArray("<i href='#s'/>").repeated(20) + "</Dados>", big)
            << "ok|" + QStringList(20, QString(1 << 20, u'x')).join(u',') + "|0";
        QTest::newRow("large part used past the budget")
            << rpcAnswer("<return>ok</return><Dados>" + QByteArray("<i href='#s'/>").repeated(500) + "</Dados>", big)
            << "error: more than 256 MiB of memory";
    }

    void references()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        LoopServer server;
        const QString got = callTrocar(server, answer);
        // mid(7) strips "error: ", so only the rest has to appear in the actual message.
        if (expected.startsWith(u"error: "))
            QVERIFY2(got.startsWith(u"error: ") && got.contains(expected.mid(7)), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    void documentAnswersFollowNoReference()
    {
        LoopServer server;
        // href on a document/literal result is ignored: the element's own Placa is read, and the
        // part with id v is never looked at.
        server.reply(200,
                     envelope("<EnviarResponse xmlns='http://tempuri.org/'><EnviarResult href='#v'><f:Placa xmlns:f='" +
                              nsFrota.toUtf8() +
                              "'>own</f:Placa></EnviarResult></EnviarResponse><x id='v'><Placa>referred</Placa></x>"));
        IFixture svc;
        svc.setURL(server.url());
        Veiculo4 v;
        std::unique_ptr<Veiculo4> result(svc.Enviar(&v, {}, QString()));
        QCOMPARE(result->Placa(), QStringLiteral("own"));
    }

    void repeatedMembersAreFreed()
    {
        Veiculo4 v;
        // The count is taken after v is built, so only objects the answer creates are counted.
        const qint64 live = TRemotable::liveInstances();
        const QByteArray data = "<f:Data>2024-01-01T10:00:00Z</f:Data>";
        const QByteArray anexos =
            "<f:Anexos><c:Anexo><c:Valor>1</c:Valor><c:Valor>2</c:Valor></c:Anexo><c:Anexo/></f:Anexos>";
        const QByteArray dono = "<f:Dono xsi:type='c:Veiculo'><c:Placa>D</c:Placa></f:Dono>";
        LoopServer server;
        server.reply(200,
                     envelope("<EnviarResponse xmlns='http://tempuri.org/'><EnviarResult xmlns:f='" + nsFrota.toUtf8() +
                              "' xmlns:c='" + nsCarga.toUtf8() + "'>" + (data + anexos + dono).repeated(3) +
                              "<f:Codigos/><f:Codigos/></EnviarResult>"
                              "<EnviarResult><Placa>second result is ignored</Placa></EnviarResult></EnviarResponse>"));
        IFixture svc;
        svc.setURL(server.url());
        std::unique_ptr<Veiculo4> result(svc.Enviar(&v, {}, QString()));
        // The last occurrence wins; what the earlier ones built is freed, not leaked.
        QCOMPARE(result->Anexos().size(), 2);
        QCOMPARE(result->Anexos()[0]->Valor()->DecimalString(), QStringLiteral("2"));
        QCOMPARE(result->Dono()->Placa(), QStringLiteral("D"));
        QCOMPARE(TRemotable::liveInstances() - live, 6);  // result, Data, two items, one Valor, Dono
        result.reset();
        QCOMPARE(TRemotable::liveInstances(), live);

        // A failure halfway frees everything read so far.
        server.reply(200,
                     envelope("<EnviarResponse xmlns='http://tempuri.org/'><EnviarResult xmlns:f='" + nsFrota.toUtf8() +
                              "' xmlns:c='" + nsCarga.toUtf8() + "'>" + data + anexos + dono +
                              "<f:Ano>x</f:Ano></EnviarResult></EnviarResponse>"));
        QVERIFY_THROWS_EXCEPTION(ESOAPParseError, svc.Enviar(&v, {}, QString()));
        QCOMPARE(TRemotable::liveInstances(), live);
    }

    // A call's result is the caller's: held by OwnedValue, it is freed, all it holds included, when what the
    // caller does with it (printing it, here) throws halfway.
    void callResultFreedWhenPrintingThrows()
    {
        LoopServer server;
        server.reply(200,
                     envelope("<EnviarResponse xmlns='http://tempuri.org/'><EnviarResult xmlns:f='" + nsFrota.toUtf8() +
                              "' xmlns:c='" + nsCarga.toUtf8() +
                              "'><f:Anexos><c:Anexo/><c:Anexo/></f:Anexos><f:Dono><c:Placa>D</c:Placa></f:Dono>"
                              "</EnviarResult></EnviarResponse>"));
        IFixture svc;
        svc.setURL(server.url());
        Veiculo4 v;
        QList<Value> args{toValue(&v), toValue(QList<qint32>()), toValue(QString())};
        // v exists before this count, so only the result and what it holds are measured.
        const qint64 live = TRemotable::liveInstances();
        try {
            // OwnedValue frees the result when the scope is left by the exception thrown two lines
            // below.
            const OwnedValue result(svc.invoke(0, args));
            QCOMPARE(TRemotable::liveInstances() - live, 4);  // the result, two items, Dono
            throw std::runtime_error("standard output is gone");
        } catch (const std::runtime_error&) {}
        QCOMPARE(TRemotable::liveInstances(), live);
    }

    void xsiTypePrefixesFollowTheirScope()
    {
        // p is bound to the same namespace as v, so 'p:Carreta' names Carreta in Veiculo4's
        // namespace.
        const QByteArray head = "<r xmlns:f='urn:frota2' xmlns:v='" + nsFrota.toUtf8() +
            "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:p='" + nsFrota.toUtf8() + "'>";
        const auto parClass = [&](const QByteArray& members) {
            std::unique_ptr<TRemotable> back(deserializeObject(head + members + "</r>", Fixture2::Bitrem::classDesc));
            return &static_cast<Fixture2::Bitrem*>(back.get())->Par()->remotableClass();
        };
        QCOMPARE(parClass("<f:Par xsi:type='p:Carreta'/>"), &Carreta::classDesc);
        // An inner declaration hides the outer one on its element only.
        QCOMPARE(parClass("<f:Par xmlns:p='urn:other' xsi:type='p:Carreta'/>"), &Veiculo4::classDesc);
        // Of two Par elements the later one is kept; it lies outside the inner declaration, so its
        // p resolves to the outer namespace again.
        QCOMPARE(parClass("<f:Par xmlns:p='urn:other' xsi:type='p:Carreta'/><f:Par xsi:type='p:Carreta'/>"),
                 &Carreta::classDesc);
        // A type name without a prefix resolves through the default namespace declared on the same
        // element.
        QCOMPARE(parClass("<f:Par xmlns='" + nsFrota.toUtf8() + "' xsi:type='Carreta'/>"), &Carreta::classDesc);

        // Declarations in scope are bounded, since Qt's own prefix lookup scans them all.
        QByteArray many;
        for (int i = 0; i < 300; ++i)
            many += " xmlns:p" + QByteArray::number(i) + "='urn:" + QByteArray::number(i) + "'";
        // 300 declarations on one element exceed the default namespace limit, which is below 300;
        // raising the limit to 400 lets the same document be read.
        QVERIFY_THROWS_EXCEPTION(ESOAPParseError, deserializeObject("<r" + many + "/>", Veiculo4::classDesc));
        ReadLimits limits;
        limits.maxNamespaces = 400;
        delete deserializeObject("<r" + many + "/>", Veiculo4::classDesc, limits);
    }

    void memoryBudget()
    {
        // 20000 empty Anexo items fit the default limits.
        const QByteArray items = "<f:Anexos xmlns:f='" + nsFrota.toUtf8() + "' xmlns:c='" + nsCarga.toUtf8() + "'>" +
            QByteArray("<c:Anexo/>").repeated(20000) + "</f:Anexos>";
        const QByteArray doc = "<r>" + items + "</r>";
        const qint64 live = TRemotable::liveInstances();
        ReadLimits limits;
        std::unique_ptr<TRemotable> back(deserializeObject(doc, Veiculo4::classDesc, limits));
        QCOMPARE(static_cast<Veiculo4*>(back.get())->Anexos().size(), 20000);
        back.reset();

        // The same answer with a budget below what its elements and objects take is refused, and nothing stays.
        limits.maxMemory = 1024 * 1024;
        try {
            back.reset(deserializeObject(doc, Veiculo4::classDesc, limits));
            QFAIL("no exception");
        } catch (const ESOAPParseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("more than 1 MiB")), qPrintable(e.message()));
        }
        QCOMPARE(TRemotable::liveInstances(), live);
        // A flat mass of empty elements is charged while the tree is built.
        QVERIFY_THROWS_EXCEPTION(
            ESOAPParseError,
            deserializeObject("<r>" + QByteArray("<e/>").repeated(100000) + "</r>", Veiculo4::classDesc, limits));
    }

    void requestTextXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("text");
        // Control characters and U+FFFE cannot appear in an XML 1.0 document, and unpaired or
        // reversed surrogates are not valid UTF-16.
        QTest::newRow("U+0001") << QStringLiteral("a\u0001b");
        QTest::newRow("U+001F") << QStringLiteral("a\u001fb");
        QTest::newRow("U+FFFE") << QStringLiteral("a\ufffeb");
        QTest::newRow("lone high surrogate") << (QStringLiteral("a") + QChar(0xd800) + u'b');
        QTest::newRow("lone low surrogate at the end") << (QStringLiteral("a") + QChar(0xdc00));
        QTest::newRow("reversed pair") << (QString(QChar(0xdc00)) + QChar(0xd800));
    }

    void requestTextXmlCannotCarry()
    {
        QFETCH(QString, text);
        LoopServer server;
        server.reply(200, envelope("<EnviarResponse xmlns='http://tempuri.org/'/>"));
        IFixture svc;
        svc.setURL(server.url());
        Veiculo4 v;
        v.setPlaca(text);
        try {
            delete svc.Enviar(&v, {}, QString());
            QFAIL("no exception");
        } catch (const ESOAPError& e) {
            // The error names the member, in quotes, whose text cannot be written.
            QVERIFY2(e.message().contains(QStringLiteral("\"Placa\"")), qPrintable(e.message()));
        }
        QVERIFY(server.requests().isEmpty());  // refused before anything was sent
    }

    void requestTextSurvivesExactly()
    {
        // Carriage returns, tabs, characters beyond the BMP and markup characters reach the service unchanged.
        const QString text = QStringLiteral("l1\r\nl2\rl3\n\t<&>\"' \U0001F600 \uFFFD");
        for (const char* charset : {"utf-8", "ISO-8859-1"}) {
            LoopServer server;
            server.reply(200, envelope("<EnviarResponse xmlns='http://tempuri.org/'/>"));
            Veiculo4 v;
            v.setPlaca(text);
            QByteArray request;
            // Only the UTF-8 case makes a real call; the Latin-1 case converts the serialized
            // object itself through toLatin1Document.
            if (QByteArray(charset) == "utf-8") {
                IFixture svc;
                svc.setURL(server.url());
                delete svc.Enviar(&v, {}, QString());
                request = server.last().body;
            } else {
                request = toLatin1Document(serializeObject(v, QStringLiteral("urn:t"), QStringLiteral("root")));
            }
            // The request is read with QXmlStreamReader rather than canonicalXml, so the parser's
            // own end-of-line handling must give the original text back.
            QXmlStreamReader r(request);
            QString placa;
            while (!r.atEnd())
                if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"Placa")
                    placa = r.readElementText();
            QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
            QCOMPARE(placa, text);
        }
    }

    void transportFailureAfterTheHeaders_data()
    {
        QTest::addColumn<QByteArray>("response");
        // Each response announces more bytes than it sends, or sends compressed bytes that decode
        // to more than is allowed, and then the server closes.
        const QByteArray answer = envelope("<r><return>ok</return></r>");
        // The whole envelope arrived, but not all that was announced: the answer is still cut short.
        QTest::newRow("connection closed after a whole envelope")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          QByteArray::number(answer.size() + 100) + "\r\n\r\n" + answer);
        const QByteArray large = envelope("<r><return>" + QByteArray(300000, 'x') + "</return></r>");
        QTest::newRow("large, closed after a whole envelope")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          QByteArray::number(large.size() + 100) + "\r\n\r\n" + large);
        QTest::newRow("large, closed halfway")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          QByteArray::number(large.size()) + "\r\n\r\n" + large.left(large.size() / 2));
        QTest::newRow("connection closed halfway")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          QByteArray::number(answer.size() + 100) + "\r\n\r\n" + answer.left(answer.size() / 2));
        // 64 MiB of blanks after the envelope's start, deflated to a few kilobytes.
        QByteArray bomb = qCompress(answer.left(answer.indexOf("<soap:Body>")) + QByteArray(64 << 20, ' '), 9).mid(4);
        QTest::newRow("decompression bomb")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: deflate\r\nContent-Length: " +
                          QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb);
    }

    void transportFailureAfterTheHeaders()
    {
        QFETCH(QByteArray, response);
        LoopServer server;
        server.replyRaw(response);
        IRpc svc;
        svc.setURL(server.url());
        QVariant dados;
        qint32 total = 0;
        // How the client sees the close depends on how the bytes and the close arrive: every call must fail alike.
        for (int i = 0; i < 12; ++i) {
            try {
                svc.Trocar(QString(), dados, total);
                QFAIL(qPrintable(QStringLiteral("no exception in call %1").arg(i + 1)));
            } catch (const ESOAPHTTPException& e) {
                // Status 0 marks a failure below HTTP, as opposed to a status the server sent.
                QCOMPARE(e.status(), 0);
                QVERIFY2(e.message().contains(QStringLiteral("failed")), qPrintable(e.message()));
            } catch (const ESOAPError& e) {
                QFAIL(qPrintable(QStringLiteral("call %1 not reported as a transport failure: ").arg(i + 1) +
                                 e.message()));
            }
        }
    }

    // A compressed answer is announced by its compressed length: it is read, not taken for one cut short.
    void compressedAnswer()
    {
        const QByteArray answer = rpcAnswer("<return xsi:type='xsd:string'>" + QByteArray(50000, 'z') + "</return>");
        // mid(4) removes qCompress's length prefix, leaving the zlib stream that Content-Encoding:
        // deflate announces.
        const QByteArray deflated = qCompress(answer, 9).mid(4);
        LoopServer server;
        server.replyRaw("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: deflate\r\nContent-Length: " +
                        QByteArray::number(deflated.size()) + "\r\nConnection: close\r\n\r\n" + deflated);
        IRpc svc;
        svc.setURL(server.url());
        QVariant dados;
        qint32 total = 0;
        QCOMPARE(svc.Trocar(QString(), dados, total).toString(), QString(50000, u'z'));
    }

    void redirectIsNotFollowed()
    {
        LoopServer server, other;
        other.reply(200, rpcAnswer("<return>moved</return>"));
        // The 302 points to a second server that would answer; the call must fail with status 302
        // and name the target, while the second server sees no request.
        server.replyRaw("HTTP/1.1 302 Found\r\nLocation: " + other.url().toEncoded() +
                        "\r\nContent-Type: text/xml\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
        IRpc svc;
        svc.setURL(server.url());
        QVariant dados;
        qint32 total = 0;
        try {
            svc.Trocar(QString(), dados, total);
            QFAIL("no exception");
        } catch (const ESOAPHTTPException& e) {
            QCOMPARE(e.status(), 302);
            QVERIFY2(e.message().contains(other.url().toString()), qPrintable(e.message()));
        }
        QVERIFY(other.requests().isEmpty());
    }

    void timeoutAndMissingEndpoint()
    {
        LoopServer server;
        // Status 0 makes the server record the request but never answer, so the call ends at the
        // node's time-out.
        server.reply(0, {});
        IRpc svc;
        svc.setURL(server.url());
        svc.HTTPWebNode().setTimeout(300);
        QVariant dados;
        qint32 total = 0;
        try {
            svc.Trocar(QString(), dados, total);
            QFAIL("no exception");
        } catch (const ESOAPHTTPException& e) {
            QCOMPARE(e.status(), 0);
            QVERIFY2(e.message().contains(QStringLiteral("timed out")), qPrintable(e.message()));
        }
        // Exactly one request arrived, so the call was not retried after the time-out.
        QCOMPARE(server.requests().size(), 1);

        IRpc unset;
        // A service with no URL set fails with an HTTP exception.
        QVERIFY_THROWS_EXCEPTION(ESOAPHTTPException, unset.Trocar(QString(), dados, total));
    }

    void answerSizeLimit()
    {
        LoopServer server;
        // The answer is over 4096 bytes, beyond the node's 1024-byte limit, so it is refused as a
        // transport error.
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
