/*
 * Tests the cargo binding ICargas end to end and the schemas of several other bindings. It checks
 * registration counts and names, parameter registrations, and a round trip of every cargo contract
 * filled with both ends of its members' ranges. It also checks which members are written, and the
 * requests and answers of several calls through a LoopServer, compared as canonical text. The
 * helpers in the unnamed namespace cooperate: cargoTypes narrows the registry to what the cargo
 * table registered, sample and filled build values, and dump and valueText turn an object into
 * lines for comparison. initTestCase must run first because it installs the settings reader and
 * registers every binding.
 */
#include "ATMWebSvr.h"
#include "InvoiceCare.h"
#include "LeitorCarnes.h"
#include "SDM.h"
#include "SDMCep.h"
#include "VisiLogRotas.h"
#include "WSCargas.h"
#include "WSTransacional.h"
#include "bindings.h"
#include "contract_roundtrip.h"
#include "loopserver.h"
#include "TSOAPSerializer.h"
#include "testtools.h"
#include "wsdl.h"

#include <QtTest>

#include <limits>
#include <memory>

using namespace zsoap;
using namespace WSCargas;

namespace {

const QString contractPrefix = QStringLiteral("http://schemas.datacontract.org/2004/07/");
const QString arraysNs = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
const QString tempuri = QStringLiteral("http://tempuri.org/");
// The form canonicalXml gives an xsi:nil attribute: an @-line under the element that carries it.
const QString xsiNil = QStringLiteral("@{http://www.w3.org/2001/XMLSchema-instance}nil=true");

// Joins the data-contract prefix and a CLR namespace, for example dc("RUV.WebService").
QString dc(const char* clrNamespace)
{
    return contractPrefix + QString::fromUtf8(clrNamespace);
}

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// What the cargo binding registered; the CT-e, NF-e and MDF-e bindings register more types in the same
// namespaces.
QList<TypeInfo> cargoTypes()
{
    QSet<const void*> own;
    for (int i = 0; i < bindingTable.count; ++i)
        if (bindingTable.ops[i].op == roXSClass || bindingTable.ops[i].op == roXSInfo)
            own.insert(bindingTable.ops[i].subject);
    QList<TypeInfo> out;
    for (const TypeInfo& t : RemClassRegistry().types())
        if (own.contains(t.type))
            out.append(t);
    return out;
}

// ---- filling and comparing contracts ------------------------------------------------------------------------

// A value of the type for pass 0 or 1: the two ends of each type's range, the first and the last member of an
// enumeration, decimals and date-times in their edge forms, two items per list, nested contracts filled in turn.
Value sample(const TypeDesc* t, int pass, int depth);

// Creates an object of the class and sets each member to sample(type, pass, depth + 1); the caller
// owns the result. Trace from roundTripObject (depth 0): members are sampled at depth 1 and nested
// contracts are filled at depths 1 and 2. At depth 3 a nested contract is an empty new object, so
// a contract that holds its own type ends there.
TRemotable* filled(const ClassDesc* cls, int pass, int depth)
{
    TRemotable* o = cls->create();
    for (int i = 0; i < o->memberCount(); ++i)
        o->setMemberValue(i, sample(o->memberDesc(i).type, pass, depth + 1));
    return o;
}

// Pass 0 gives the upper end or first choice of each type and pass 1 the other end. Strings carry
// markup characters, quotes and accents in pass 0 and are empty in pass 1. Long pass 0 is
// 2147483648 * 3 = 6442450944, beyond 32 bits. The double 0.1 has no exact binary form, and
// -1.5e-300 is tiny. Bytes include a NUL and 0xff. An enumeration takes index 0 or count - 1.
Value sample(const TypeDesc* t, int pass, int depth)
{
    switch (t->kind) {
    case TypeKind::String: return pass ? QString() : utf8("Poupança <&> \"ç\"");
    case TypeKind::Int:
        return pass ? qint64(std::numeric_limits<qint32>::min()) : qint64(std::numeric_limits<qint32>::max());
    case TypeKind::Long: return pass ? std::numeric_limits<qint64>::min() : qint64(2147483648LL * 3);
    case TypeKind::Short: return qint64(pass ? -32768 : 32767);
    case TypeKind::UnsignedByte: return qint64(pass ? 0 : 255);
    case TypeKind::Double: return pass ? -1.5e-300 : 0.1;
    case TypeKind::Boolean: return pass == 0;
    case TypeKind::Variant: return QVariant(pass ? QStringLiteral("any") : QString());
    case TypeKind::Bytes: return pass ? QByteArray() : QByteArray("\0\xff<&>", 5);
    case TypeKind::Decimal:
        // 18 digits: what every XML Schema processor must hold.
        return static_cast<TRemotable*>(
            new TXSDecimal(pass ? QStringLiteral("-0.0000000001") : QStringLiteral("9999999999999999.99")));
    // A leap-day time with milliseconds and an offset, against the lowest date-time with no
    // offset.
    case TypeKind::DateTime:
        return static_cast<TRemotable*>(new TXSDateTime(pass ? QStringLiteral("2024-02-29T23:59:59.999-03:00")
                                                             : QStringLiteral("0001-01-01T00:00:00")));
    case TypeKind::Enum: return qint64(pass ? static_cast<const EnumDesc*>(t)->count - 1 : 0);
    case TypeKind::Class: {
        const auto* cls = static_cast<const ClassDesc*>(t);
        // Contracts that hold their own type (a vehicle's trailers) stop at an empty object.
        return depth < 3 ? filled(cls, pass, depth) : cls->create();
    }
    // Every list gets two items, one sampled with pass and one with 1 - pass, so both ends travel
    // in the same list. For example, an int list in pass 0 is (2147483647, -2147483648).
    case TypeKind::List: {
        const TypeDesc* item = static_cast<const ListDesc*>(t)->item;
        if (item->kind == TypeKind::Class)
            return TRemotableArray{fromValue<TRemotable*>(sample(item, pass, depth)),
                                   fromValue<TRemotable*>(sample(item, 1 - pass, depth))};
        // Plain items are converted from Value into QVariant: strings and integers by their
        // alternative, anything else is read as the QVariant alternative.
        QVariantList a;
        for (int p : {pass, 1 - pass}) {
            const Value v = sample(item, p, depth);
            if (const auto* s = std::get_if<QString>(&v))
                a.append(*s);
            else if (const auto* i = std::get_if<qint64>(&v))
                a.append(*i);
            else
                a.append(std::get<QVariant>(v));
        }
        return a;
    }
    case TypeKind::Xml: break;  // no cargo contract holds an XML document (tst_ravex fills those)
    }
    return {};
}

// One line per member, with its path, present-mark and value, nested contracts and list items expanded.
void dump(const TRemotable& o, const QString& path, QStringList& out);

// Returns the text of one value and appends the lines of its nested content to out first. A
// member's own line, added by dump, therefore comes after the lines of its children. "nil" marks a
// Value with no alternative set, and "null" marks a null object pointer, so the two are told
// apart.
QString valueText(const TypeDesc* t, const Value& v, const QString& path, QStringList& out)
{
    if (std::holds_alternative<std::monostate>(v))
        return QStringLiteral("nil");
    switch (t->kind) {
    case TypeKind::Decimal:
    case TypeKind::DateTime:
    case TypeKind::Class: {
        const TRemotable* o = fromValue<TRemotable*>(v);
        if (!o)
            return QStringLiteral("null");
        if (t->kind == TypeKind::Decimal)
            return static_cast<const TXSDecimal*>(o)->NativeToXS();
        if (t->kind == TypeKind::DateTime)
            return static_cast<const TXSDateTime*>(o)->NativeToXS();
        dump(*o, path, out);
        return utf8(o->remotableClass().name);
    }
    // For a contract list, each item gets its own line path[i] = ClassName, preceded by its
    // members' lines, and the list line reads "2 items". A plain list becomes one line, e.g.
    // (0|255).
    case TypeKind::List: {
        const TypeDesc* item = static_cast<const ListDesc*>(t)->item;
        if (const auto* a = std::get_if<TRemotableArray>(&v)) {
            for (int i = 0; i < a->size(); ++i)
                out << path + QStringLiteral("[%1] = ").arg(i) +
                        valueText(item, Value(a->at(i)), path + QStringLiteral("[%1]").arg(i), out);
            return QStringLiteral("%1 items").arg(a->size());
        }
        QStringList items;
        for (const QVariant& x : std::get<QVariantList>(v))
            items << x.toString();
        return u'(' + items.join(u'|') + u')';
    }
    case TypeKind::Variant: return fromValue<QVariant>(v).toString();
    // Seventeen significant digits show every double exactly, so a value that changed in its last
    // bit still fails the comparison.
    case TypeKind::Double: return QString::number(fromValue<double>(v), 'g', 17);
    case TypeKind::Boolean: return fromValue<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
    case TypeKind::String: return u'"' + fromValue<QString>(v) + u'"';
    default: return QString::number(fromValue<qint64>(v));
    }
}

// Each line is path.member followed by " = " or " (absent) = " and the value text. The comparison
// therefore also checks which members were stored after reading, not just their values.
void dump(const TRemotable& o, const QString& path, QStringList& out)
{
    for (int i = 0; i < o.memberCount(); ++i) {
        const MemberDesc& m = o.memberDesc(i);
        const QString p = path + u'.' + utf8(m.name);
        const QString text = valueText(m.type, o.memberValue(i), p, out);
        out << p + (o.memberStored(i) ? QStringLiteral(" = ") : QStringLiteral(" (absent) = ")) + text;
    }
}

// Starts the paths at the class name, e.g. lines like CargaIntegracao.NumeroCarga = "C-1".
QStringList dump(const TRemotable& o)
{
    QStringList out;
    dump(o, utf8(o.remotableClass().name), out);
    return out;
}

// The document of a contract for a round trip: filled for pass 0 and 1, left empty for pass 2.
std::unique_ptr<TRemotable> roundTripObject(const ClassDesc* cls, int pass)
{
    return std::unique_ptr<TRemotable>(pass == 2 ? cls->create() : filled(cls, pass, 0));
}

// The type classes among the cargo registrations, in registry order. Element classes are skipped,
// so each contract appears once.
QList<const ClassDesc*> cargoTypeClasses()
{
    QList<const ClassDesc*> out;
    for (const TypeInfo& t : cargoTypes())
        if (t.type->kind == TypeKind::Class && !static_cast<const ClassDesc*>(t.type)->element)
            out.append(static_cast<const ClassDesc*>(t.type));
    return out;
}

}  // namespace

// Qt Test runs these slots in the order they are declared, with initTestCase first.
class TstCargo : public QObject {
    Q_OBJECT

private slots:
    // The reader is installed before the bindings register. A key that ends in "Namespace" is
    // answered with a fixed test address followed by the key; any other key gets an empty string.
    void initTestCase()
    {
        // Namespaces that are settings get a made-up address; other settings keep their defaults.
        setSettingsReader([](const QString& key) {
            return key.endsWith(QLatin1String("Namespace")) ? QStringLiteral("http://settings.test/") + key : QString();
        });
        registerAllBindings();
    }

    // The numbers the cargo schema states: 101 operations answering in 38 wrappers, 91 enumerations with 676
    // members, 89 list types, 234 contracts registered as a type and an element class each, 117 item names.
    void registrationCounts()
    {
        const auto info = InvRegistry().interfaceInfo(ICargas::interfaceDesc);
        QVERIFY(info);
        QCOMPARE(ICargas::interfaceDesc.count, 101);
        QCOMPARE(utf8(ICargas::interfaceDesc.guid), QStringLiteral("{84AE44A1-D31A-3469-0250-07F89224BC94}"));
        QCOMPARE(info->ns, tempuri);
        QCOMPARE(info->encoding, QStringLiteral("utf-8"));
        QCOMPARE(info->options, int(ioDocument));
        QCOMPARE(info->soapAction(QStringLiteral("AdicionarCarga")),
                 QStringLiteral("http://tempuri.org/ICargas/AdicionarCarga"));

        QSet<const TypeDesc*> wrappers;
        for (int i = 0; i < ICargas::interfaceDesc.count; ++i) {
            const MethodDesc& m = ICargas::interfaceDesc.methods[i];
            const QString name = utf8(m.name);
            QCOMPARE(info->methods.value(name).returnName, name + QStringLiteral("Result"));
            QCOMPARE(info->methods.value(name).flags, 5);
            const ParamInfo* result = info->paramInfo(name, name + QStringLiteral("Result"));
            QVERIFY2(result && result->ns == dc("RUV.WebService") && result->flags == 4, m.name);
            const auto type = RemClassRegistry().typeInfo(*m.result);
            QVERIFY2(type && type->ns == dc("RUV.WebService") && type->xmlName().startsWith(u"RetornoOf"), m.name);
            wrappers.insert(m.result);
            // A page wrapper travels inside its result wrapper. Plain payloads (int, boolean) have no entry in
            // the type registry: the answer is looked at only when there is one.
            const TypeDesc* payload = static_cast<const ClassDesc*>(m.result)->members[3].type;
            const auto payloadInfo = RemClassRegistry().typeInfo(*payload);
            if (payloadInfo && payloadInfo->xmlName().startsWith(u"PaginacaoOf"))
                wrappers.insert(payload);
        }
        QCOMPARE(wrappers.size(), 38);

        int enums = 0, wire = 0, lists = 0, typeClasses = 0, elementClasses = 0, itemNames = 0;
        for (const TypeInfo& t : cargoTypes()) {
            switch (t.type->kind) {
            case TypeKind::Enum:
                ++enums;
                wire += static_cast<const EnumDesc*>(t.type)->count;
                break;
            case TypeKind::List: ++lists; break;
            case TypeKind::Class: {
                const auto* cls = static_cast<const ClassDesc*>(t.type);
                if (cls->element) {
                    ++elementClasses;
                    break;
                }
                ++typeClasses;
                // A list member counts as having an item name when the registry returns a
                // non-empty one for its class and member name.
                for (int i = 0; i < cls->count; ++i)
                    if (cls->members[i].type->kind == TypeKind::List &&
                        !RemClassRegistry().arrayItemName(*cls, cls->members[i].name).isEmpty())
                        ++itemNames;
                break;
            }
            default: QFAIL(qPrintable(t.name));
            }
        }
        QCOMPARE(enums, 91);
        QCOMPARE(wire, 676);
        QCOMPARE(lists, 89);
        // A cross-check: 91 enumerations and 89 lists make 180.
        QCOMPARE(enums + lists, 180);
        QCOMPARE(typeClasses, 234);
        QCOMPARE(elementClasses, 234);
        QCOMPARE(itemNames, 117);
    }

    // Where names repeat, the XML type resolves to the type class of its own namespace, and classes, lists and
    // enumerations keep the names the schema gives them.
    void namesThatRepeat_data()
    {
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<const TypeDesc*>("type");
        QTest::newRow("Veiculo of Frota") << dc("Dominio.ObjetosDeValor.Embarcador.Frota") << "Veiculo"
                                          << static_cast<const TypeDesc*>(&Veiculo4::classDesc);
        QTest::newRow("Protocolos of Carga") << dc("Dominio.ObjetosDeValor.WebService.Carga") << "Protocolos"
                                             << static_cast<const TypeDesc*>(&Protocolos4::classDesc);
        QTest::newRow("Protocolos of Documentos") << dc("Dominio.ObjetosDeValor.Embarcador.Documentos") << "Protocolos"
                                                  << static_cast<const TypeDesc*>(&Protocolos3::classDesc);
        QTest::newRow("ArrayOfPedido of Unilever")
            << dc("Dominio.ObjetosDeValor.WebService.Rest.Unilever") << "ArrayOfPedido"
            << static_cast<const TypeDesc*>(&desc_ArrayOfPedido2);
        QTest::newRow("UnidadeMedida enumeration")
            << dc("Dominio.Enumeradores") << "UnidadeMedida" << static_cast<const TypeDesc*>(&desc_UnidadeMedida2);
        QTest::newRow("int list") << arraysNs << "ArrayOfint" << static_cast<const TypeDesc*>(&desc_ArrayOfint);
        QTest::newRow("page wrapper") << dc("RUV.WebService") << "PaginacaoOfint"
                                      << static_cast<const TypeDesc*>(&PaginacaoOfint2::classDesc);
    }

    void namesThatRepeat()
    {
        QFETCH(QString, ns);
        QFETCH(QString, xml);
        QFETCH(const TypeDesc*, type);
        QCOMPARE(RemClassRegistry().findType(ns, xml), type);
    }

    // Rows with registered false expect no ParamInfo: the decimal, the int and the plain boolean.
    // The nillable boolean and the string are registered without attributes. List parameters carry
    // an ArrayItemName in their attributes, and contracts and enumerations carry only a namespace.
    void parameterRegistrations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("param");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("flags");
        QTest::newRow("enumeration") << "AverbarCarga"
                                     << "forma" << true << "[Namespace=\"" + dc("Dominio.Enumeradores") + "\"]" << 0;
        QTest::newRow("decimal") << "AverbarCarga"
                                 << "novoValorMercadoria" << false << "" << 0;
        QTest::newRow("int") << "AverbarCarga"
                             << "codigoBooking" << false << "" << 0;
        QTest::newRow("misspelt string") << "AverbarCarga"
                                         << "numeroOrgemServico" << true << "" << 4;
        QTest::newRow("nillable boolean") << "BuscarCargasPorTransportadorV2"
                                          << "naoRetornarCargasComplementares" << true << "" << 4;
        QTest::newRow("boolean") << "InformarSeparacaoMercadoria"
                                 << "separacaoMercadoriaConfirmada" << false << "" << 0;
        QTest::newRow("int list") << "AgruparCargas"
                                  << "ProtocoloCargas" << true
                                  << "[Namespace=\"" + arraysNs + "\", ArrayItemName=\"int\"]" << 4;
        QTest::newRow("contract list") << "VincularCargas"
                                       << "protocolos" << true
                                       << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.WebService.Carga") +
                "\", ArrayItemName=\"Protocolos\"]"
                                       << 4;
        QTest::newRow("contract") << "BuscarDocumentacao"
                                  << "protocolo" << true
                                  << "[Namespace=\"" + dc("Dominio.ObjetosDeValor.Embarcador.Documentos") + "\"]" << 4;
    }

    void parameterRegistrations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, param);
        const auto info = InvRegistry().interfaceInfo(ICargas::interfaceDesc);
        const ParamInfo* p = info->paramInfo(operation, param);
        // QTEST compares with the named column of the current row. attributes and flags are read
        // only when the parameter is registered, so they are ignored on unregistered rows.
        QTEST(p != nullptr, "registered");
        if (p) {
            QTEST(p->attributes, "attributes");
            QTEST(p->flags, "flags");
        }
    }

    // Every contract class of the schema, filled with both ends of its members' value ranges, written and read
    // back; and once left empty, when only its required members are written.
    void roundTripEveryContract_data()
    {
        QTest::addColumn<const ClassDesc*>("cls");
        QTest::addColumn<int>("pass");
        for (const ClassDesc* cls : cargoTypeClasses())
            for (int pass : {0, 1, 2})
                QTest::addRow("%s %d", cls->name, pass) << cls << pass;
    }

    // Writes the object under its registered namespace and XML name and reads it back. It checks
    // that the read object has the same class and, for the filled passes, that the member dumps
    // match line by line. Writing the read object again must give the same bytes, which also
    // covers pass 2.
    void roundTripEveryContract()
    {
        QFETCH(const ClassDesc*, cls);
        QFETCH(int, pass);
        const std::unique_ptr<TRemotable> original = roundTripObject(cls, pass);
        const TypeInfo info = *RemClassRegistry().typeInfo(*cls);
        const QByteArray xml = serializeObject(*original, info.ns, info.xmlName());
        const std::unique_ptr<TRemotable> read(deserializeObject(xml, *cls));
        QCOMPARE(&read->remotableClass(), cls);
        // Left empty, required dates come back with the default they were written with: the XML must agree.
        if (pass != 2)
            COMPARE_LINES(dump(*read).join(u'\n'), dump(*original).join(u'\n'));
        QCOMPARE(serializeObject(*read, info.ns, info.xmlName()), xml);
    }

    // The booking records are the only ones with required members: always written, in their own order.
    void bookingWritesRequiredMembers()
    {
        Booking2 booking;
        auto* freight = new BookingPortageFreight2;
        auto* portage = new BookingPortage2;
        portage->setFreight(freight);
        booking.setPortage(portage);
        booking.setReference(QStringLiteral("R1"));
        const QString text = canonicalXml(
            serializeObject(booking, dc("Dominio.ObjetosDeValor.WebService.Carga"), QStringLiteral("Booking")));
        const QString c = u'{' + dc("Dominio.ObjetosDeValor.WebService.Carga") + u'}';
        QStringList top;
        for (const QString& l : text.split(u'\n'))
            if (l.startsWith(QStringLiteral("  {")))
                top << l.trimmed().mid(c.size());
        QCOMPARE(top,
                 QStringList({"ProtocolReferenceIntegration", "ClientReference", "Reference", "ModeOfTransport",
                              "TypeOfTransport", "Status", "Portage", "Container"}));
        // Unset contracts are nil; unset ints, dates and decimals carry their defaults.
        QVERIFY2(text.contains(c + QStringLiteral("Status\n    ") + xsiNil), qPrintable(text));
        QVERIFY(text.contains(c + QStringLiteral("ModeOfTransport\n    \"0\"")));
        QVERIFY(text.contains(c + QStringLiteral("BookingNumber\n        \"0\"")));
        // The expected date is the text of a default-constructed TXSDateTime, so the test does not
        // hard-code the default.
        QVERIFY(text.contains(c + QStringLiteral("BookingDate\n        \"") + TXSDateTime().NativeToXS() + u'"'));
    }

    // Optional members are written only once set: a new load writes no element, one set member writes one.
    void onlySetMembersAreWritten()
    {
        const QString ns = dc("Dominio.ObjetosDeValor.WebService.Carga");
        CargaIntegracao2 carga;
        QCOMPARE(canonicalXml(serializeObject(carga, ns, QStringLiteral("CargaIntegracao"))),
                 u'{' + ns + QStringLiteral("}CargaIntegracao"));
        carga.setNumeroCarga(QString());
        QCOMPARE(canonicalXml(serializeObject(carga, ns, QStringLiteral("CargaIntegracao"))),
                 u'{' + ns + QStringLiteral("}CargaIntegracao\n  {") + ns + QStringLiteral("}NumeroCarga"));
    }

    // A nillable value member holds no value until set, and nil travels both ways.
    void nillableValueMembers()
    {
        // kFirst is the index used for the AcondicionamentoCarga member. A new object reports it
        // nil while its getter returns NaoDefinido. Setting it to an empty Value stores an
        // explicit nil, which is written with xsi:nil and read back as both stored and nil. The
        // typed setter clears the nil mark.
        CargaIntegracao2 carga;
        const int index = CargaIntegracao2::kFirst;  // AcondicionamentoCarga, a nillable enumeration
        QVERIFY(carga.memberIsNil(index));
        QCOMPARE(carga.AcondicionamentoCarga(), AcondicionamentoCarga::NaoDefinido);
        carga.setMemberValue(index, {});
        const QByteArray xml =
            serializeObject(carga, dc("Dominio.ObjetosDeValor.WebService.Carga"), QStringLiteral("CargaIntegracao"));
        QVERIFY2(canonicalXml(xml).contains(QStringLiteral("}AcondicionamentoCarga\n    ") + xsiNil), xml.constData());
        const std::unique_ptr<TRemotable> read(deserializeObject(xml, CargaIntegracao2::classDesc));
        QVERIFY(read->memberStored(index));
        QVERIFY(read->memberIsNil(index));
        carga.setAcondicionamentoCarga(AcondicionamentoCarga::Outros);
        QVERIFY(!carga.memberIsNil(index));
    }

    // A load with orders, drivers and weekdays, sent by AdicionarCarga, and its protocol read from the answer.
    void addLoadRequest()
    {
        // The answer holds a message code, an Objeto whose members use prefix b for the load
        // namespace, and Status true. Mensagem is missing from the answer, so Mensagem_Specified
        // must stay false.
        LoopServer server;
        server.reply(200,
                     roundtrip::answer("AdicionarCarga",
                                       "<a:CodigoMensagem>200</a:CodigoMensagem><a:Objeto xmlns:b='" +
                                           dc("Dominio.ObjetosDeValor.WebService.Carga").toUtf8() +
                                           "'><b:protocoloIntegracaoCarga>41</b:protocoloIntegracaoCarga>"
                                           "<b:protocoloIntegracaoPedido>42</b:protocoloIntegracaoPedido></a:Objeto>"
                                           "<a:Status>true</a:Status>"));
        ICargas svc;
        svc.setURL(server.url());
        CargaIntegracao2 carga;
        carga.setNumeroCarga(QStringLiteral("C-1"));
        carga.setDiasRestricaoEntrega({DiaSemana(0), DiaSemana(6)});
        auto* produto = new Produto3;
        produto->setCodigoProduto(utf8("Pç-9"));
        produto->setPesoLiquidoUnitario(new TXSDecimal(QStringLiteral("1250.500")));
        carga.setProdutos({produto});
        const std::unique_ptr<RetornoOfProtocolosVQbIXuKl2> r(svc.AdicionarCarga(&carga));
        QVERIFY(r->Status());
        QCOMPARE(r->CodigoMensagem(), 200);
        QCOMPARE(r->Objeto()->protocoloIntegracaoCarga(), 41);
        QCOMPARE(r->Objeto()->protocoloIntegracaoPedido(), 42);
        QVERIFY(!r->Mensagem_Specified());

        const RecordedRequest req = server.last();
        QCOMPARE(req.headers.value("soapaction"), QByteArray("\"http://tempuri.org/ICargas/AdicionarCarga\""));
        const QString c = u'{' + dc("Dominio.ObjetosDeValor.WebService.Carga") + u'}';
        const QString e = u'{' + dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores") + u'}';
        const QString p = u'{' + dc("Dominio.ObjetosDeValor.Embarcador.Pedido") + u'}';
        // bodyContent indents one blank per level below the operation. Weekdays 0 and 6 are
        // written by their wire names in the Enumeradores namespace. The product is written in the
        // Pedido namespace, and the decimal "1250.500" is written as 1250.5 with its trailing
        // zeros dropped.
        COMPARE_LINES(roundtrip::bodyContent(req.body),
                      QStringLiteral("{http://tempuri.org/}AdicionarCarga\n"
                                     " {http://tempuri.org/}cargaIntegracao\n"
                                     "  %1DiasRestricaoEntrega\n"
                                     "   %2DiaSemana\n"
                                     "    \"Domingo\"\n"
                                     "   %2DiaSemana\n"
                                     "    \"%3\"\n"
                                     "  %1NumeroCarga\n"
                                     "   \"C-1\"\n"
                                     "  %1Produtos\n"
                                     "   %4Produto\n"
                                     "    %4CodigoProduto\n"
                                     "     \"Pç-9\"\n"
                                     "    %4PesoLiquidoUnitario\n"
                                     "     \"1250.5\"")
                          .arg(c, e, QStringLiteral("Sabado"), p));
    }

    // Several parameters of every kind, the enumeration and the decimal always written.
    void endorseLoadRequest()
    {
        // Calls with 7 parameters of mixed kinds. The unregistered codigoBooking 0 is still
        // written as "0", and the empty string parameter is written as an empty element. The
        // enumeration is written by its wire name and the decimal as "-0.01". The answer's Objeto
        // is false yet present, so Objeto_Specified is true. The UTF-8 bytes of the message decode
        // to "não".
        LoopServer server;
        server.reply(200,
                     roundtrip::answer("AverbarCarga",
                                       "<a:Objeto>false</a:Objeto><a:Status>false</a:Status>"
                                       "<a:Mensagem>Carga n\xc3\xa3o encontrada</a:Mensagem>"));
        ICargas svc;
        svc.setURL(server.url());
        TXSDecimal valor(QStringLiteral("-0.01"));
        const std::unique_ptr<RetornoOfboolean2> r(
            svc.AverbarCarga(7, 0, QStringLiteral("BK"), 3, QString(), FormaAverbacaoCTE::Definitiva, &valor));
        QVERIFY(!r->Status());
        QVERIFY(r->Objeto_Specified());
        QCOMPARE(r->Mensagem(), utf8("Carga não encontrada"));
        COMPARE_LINES(roundtrip::bodyContent(server.last().body),
                      QStringLiteral("{http://tempuri.org/}AverbarCarga\n"
                                     " {http://tempuri.org/}protocoloIntegracaoCarga\n  \"7\"\n"
                                     " {http://tempuri.org/}codigoBooking\n  \"0\"\n"
                                     " {http://tempuri.org/}numeroBooking\n  \"BK\"\n"
                                     " {http://tempuri.org/}codigoOrdemServico\n  \"3\"\n"
                                     " {http://tempuri.org/}numeroOrgemServico\n"
                                     " {http://tempuri.org/}forma\n  \"Definitiva\"\n"
                                     " {http://tempuri.org/}novoValorMercadoria\n  \"-0.01\""));
    }

    // which selects the call made in smallRequests. A call with no parameters writes only the
    // operation element. Int list items go into the arrays namespace. A false boolean is still
    // written.
    void smallRequests_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("request");
        QTest::newRow("no parameters") << 0 << "{http://tempuri.org/}BuscarCargasPorTransportador";
        QTest::newRow("int list") << 1
                                  << "{http://tempuri.org/}AgruparCargas\n {http://tempuri.org/}ProtocoloCargas\n"
                                     "  {" +
                arraysNs + "}int\n   \"10\"\n  {" + arraysNs + "}int\n   \"20\"";
        QTest::newRow("false boolean") << 2
                                       << "{http://tempuri.org/}InformarSeparacaoMercadoria\n"
                                          " {http://tempuri.org/}protocolo\n  \"5\"\n"
                                          " {http://tempuri.org/}percentualSeparacao\n  \"100\"\n"
                                          " {http://tempuri.org/}separacaoMercadoriaConfirmada\n  \"false\"";
    }

    // Every row gets the same empty answer, because only the request body is checked. The returned
    // object is deleted before the check; it may be null, and deleting null does nothing.
    void smallRequests()
    {
        QFETCH(int, which);
        LoopServer server;
        server.reply(200, envelope("<r xmlns='http://tempuri.org/'/>"));
        ICargas svc;
        svc.setURL(server.url());
        TRemotable* r = nullptr;
        switch (which) {
        case 0: r = svc.BuscarCargasPorTransportador(); break;
        case 1: r = svc.AgruparCargas({10, 20}); break;
        default: r = svc.InformarSeparacaoMercadoria(5, 100, false); break;
        }
        delete r;
        QTEST(roundtrip::bodyContent(server.last().body), "request");
    }

    // A paged answer: the page wrapper inside the result wrapper, its items in the arrays namespace.
    void pagedAnswer()
    {
        // The page wrapper sits inside the result's Objeto, its Itens are in the arrays namespace,
        // and one item is the lowest 32-bit int. DataRetorno stays text. The request carries
        // inicio 0 and limite 3.
        LoopServer server;
        server.reply(
            200,
            roundtrip::answer("BuscarCargasAguardandoConfirmacaoCancelamento",
                              "<a:CodigoMensagem>200</a:CodigoMensagem><a:DataRetorno>15/12/2026</a:DataRetorno>"
                              "<a:Objeto><a:Itens xmlns:b='http://schemas.microsoft.com/2003/10/Serialization/Arrays'>"
                              "<b:int>31</b:int><b:int>32</b:int><b:int>-2147483648</b:int></a:Itens>"
                              "<a:NumeroTotalDeRegistro>203</a:NumeroTotalDeRegistro></a:Objeto>"
                              "<a:Status>true</a:Status>"));
        ICargas svc;
        svc.setURL(server.url());
        const std::unique_ptr<RetornoOfPaginacaoOfint51p1vPsU2> r(
            svc.BuscarCargasAguardandoConfirmacaoCancelamento(0, 3));
        QCOMPARE(r->DataRetorno(), QStringLiteral("15/12/2026"));
        PaginacaoOfint2* page = r->Objeto();
        QVERIFY(page);
        QCOMPARE(page->Itens(), ArrayOfint({31, 32, std::numeric_limits<qint32>::min()}));
        QCOMPARE(page->NumeroTotalDeRegistro(), 203);
        QCOMPARE(roundtrip::bodyContent(server.last().body),
                 QStringLiteral("{http://tempuri.org/}BuscarCargasAguardandoConfirmacaoCancelamento\n"
                                " {http://tempuri.org/}inicio\n  \"0\"\n {http://tempuri.org/}limite\n  \"3\""));
    }

    // The WSDL of each binding is well-formed and names every operation; its schemas compile under libxml2's
    // validator, and every round-trip document of the cargo contracts validates against them.
    void wsdlAndSchemas_data()
    {
        // cargo is true only for ICargas, so only that binding gets round-trip and request
        // documents. The others only have their schemas compiled.
        QTest::addColumn<const InterfaceDesc*>("intf");
        QTest::addColumn<bool>("cargo");
        QTest::newRow("ICargas") << &ICargas::interfaceDesc << true;
        QTest::newRow("WSTransacional") << &WSTransacional::WSTransacional::interfaceDesc << false;
        QTest::newRow("InvoiceCare") << &InvoiceCare::InvoiceCareServicesSoap::interfaceDesc << false;
        QTest::newRow("ISDM") << &SDM::ISDM::interfaceDesc << false;
        QTest::newRow("ISDMCep") << &SDMCep::ISDMCep::interfaceDesc << false;
        QTest::newRow("LeitorCarnesWS") << &LeitorCarnes::LeitorCarnesWS::interfaceDesc << false;
        QTest::newRow("VisiLog") << &VisiLogRotas::VisiLog_Rotas_PRO_WSSoap::interfaceDesc << false;
        QTest::newRow("ATMWebSvr") << &ATMWebSvr::ATMWebSvrPortType::interfaceDesc << false;
    }

    void wsdlAndSchemas()
    {
        QFETCH(const InterfaceDesc*, intf);
        QFETCH(bool, cargo);
        // wsdlOperations returns -1 for a WSDL that is not well-formed, which can never equal the
        // operation count.
        QCOMPARE(roundtrip::wsdlOperations(buildWsdl(*intf, QStringLiteral("http://localhost:8080/service"))),
                 intf->count);

        // A document for each round trip; the other bindings validate a document that holds nothing of theirs,
        // which still makes the validator compile their schemas.
        QList<const TypeDesc*> roots;
        // For ICargas this holds 3 documents per contract class (702) and one request per
        // operation (101), 803 documents in all. lint must validate every one of them.
        QList<QPair<QString, QByteArray>> documents;
        if (cargo) {
            for (const ClassDesc* cls : cargoTypeClasses()) {
                roots.append(cls);
                const TypeInfo info = *RemClassRegistry().typeInfo(*cls);
                for (int pass : {0, 1, 2})
                    documents.append({QStringLiteral("%1-%2").arg(utf8(cls->name)).arg(pass),
                                      serializeObject(*roundTripObject(cls, pass), info.ns, info.xmlName())});
            }
            // And the request of every operation, each parameter filled.
            const TSOAPSerializer serializer(*InvRegistry().interfaceInfo(*intf));
            // Arguments are sampled at depth 1, so nested contracts in a request stop one level
            // sooner than in the round trips. Odd operations get pass 1 values. Each request is
            // cut down to its operation element, and the arguments are freed with destroyValue
            // once written.
            for (int i = 0; i < intf->count; ++i) {
                const MethodDesc& m = intf->methods[i];
                QList<Value> args;
                for (int p = 0; p < m.count; ++p)
                    args.append(sample(m.params[p].type, i % 2, 1));
                documents.append({utf8(m.name), roundtrip::operationDocument(serializer.writeRequest(i, args))});
                for (Value& v : args)
                    destroyValue(v);
            }
        }
        // The tool check comes right after the lint call so that a machine without xmllint stops
        // before the compile check. Error text is cut to 4000 characters to keep the failure
        // message bounded. For the other bindings only the compile result counts; their exit code
        // is not checked.
        const roundtrip::LintResult lint = roundtrip::lint(*intf, roots, documents);
        ZID_NEED_TOOL(lint.ran, "xmllint (Debian package libxml2-utils) is not installed");
        QVERIFY2(lint.compiled, qPrintable(lint.errors.left(4000)));
        if (cargo) {
            QVERIFY2(lint.exitCode == 0, qPrintable(lint.errors.left(4000)));
            QCOMPARE(lint.validated, documents.size());
        }
    }

    // A list that serves only as a member's type (written as repeated items) adds no registration of its own.
    void unregisteredListType()
    {
        // The fieldTO list type has no type registration of its own, while responseTO, a class of
        // the same binding, does.
        QVERIFY(!RemClassRegistry().typeInfo(WSTransacional::desc_Array_Of_fieldTO));
        QVERIFY(RemClassRegistry().typeInfo(WSTransacional::desc_responseTO));
    }

    // Wire names of the enumerations as the service spells them, accents and odd spellings included.
    void enumerationWireNames()
    {
        // Counts and wire names at fixed indices: the first and last of the 117 integration types,
        // and a name with an underscore. The loop then looks across every cargo enumeration for
        // one wire name spelled with a cedilla.
        QCOMPARE(desc_TipoIntegracao.count, 117);
        QCOMPARE(utf8(desc_TipoIntegracao.names[0]), QStringLiteral("NaoInformada"));
        QCOMPARE(utf8(desc_TipoIntegracao.names[116]), QStringLiteral("Deca"));
        QCOMPARE(desc_TipoEmbarcacao.count, 56);
        QCOMPARE(utf8(desc_OpcaoSimNao.names[0]), QStringLiteral("Nao"));
        QCOMPARE(utf8(desc_UnidadeMedida2.names[6]), QStringLiteral("M3_ST"));
        bool accented = false;
        for (const TypeInfo& t : cargoTypes())
            if (t.type->kind == TypeKind::Enum)
                for (int i = 0; i < static_cast<const EnumDesc*>(t.type)->count; ++i)
                    accented |= utf8(static_cast<const EnumDesc*>(t.type)->names[i]) == utf8("Poupança");
        QVERIFY(accented);
    }
};

// As in the other suites: a QCoreApplication with no GUI, and the .moc include for the Q_OBJECT
// class declared in this file.
QTEST_GUILESS_MAIN(TstCargo)
#include "tst_cargo.moc"
