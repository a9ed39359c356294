// The bank-slip field catalogue and the JSON documents it describes.

#include "BoletoJson.h"
#include "TDeDadosParaJSON.h"

#include <QJsonDocument>
#include <QtTest>

// init builds the five global field lists before each test function (and each data row), and
// cleanup releases them afterwards. Every test therefore starts from a freshly built catalogue.
// buildTwiceAndRelease releases the lists itself, so cleanup then releases an already empty
// catalogue.
class TstBoleto : public QObject {
    Q_OBJECT

private slots:
    // Without this build the ListaCampos* pointers are null when a test runs, and boletoJson
    // throws EBoletoJson (see buildTwiceAndRelease).
    void init() { buildCamposBoleto(); }
    void cleanup() { releaseCamposBoleto(); }

    void listsInOrder_data();
    void listsInOrder();
    void lookups();
    void emptyKeysKeepTheirPlaces();
    void buildTwiceAndRelease();
    void fixtureSlip();
    void money_data();
    void money();
    void badRows_data();
    void badRows();
};

// Sizes, first and last entries and the non-string types of each list, as the catalogue defines them.
void TstBoleto::listsInOrder_data()
{
    // The row holds the address of the global pointer, not the pointer itself. It is dereferenced
    // only in the test body, after init has built the lists for that row; a pointer copied at data
    // time could be stale or null.
    QTest::addColumn<TCamposJSONList**>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Each entry is the key, "=", and int(TipoDoCampoJSON()). Only entries whose type is not
    // tpString are listed, in the order they appear in the list.
    QTest::addColumn<QStringList>("notString");  // key=type ordinal, in list order
    QTest::newRow("titulo") << &ListaCamposTitulo << 59 << "LOCAL_PAGAMENTO"
                            << "hibrido" << QStringList{"VALOR=6", "hibrido=3"};
    QTest::newRow("impressao") << &ListaCamposImpressao << 1 << "TIPO_IMPRESSAO_PLUGBOLETO"
                               << "TIPO_IMPRESSAO_PLUGBOLETO" << QStringList{"TIPO_IMPRESSAO_PLUGBOLETO=2"};
    QTest::newRow("cedente") << &ListaCamposCedente << 11 << "CedenteRazaoSocial"
                             << "CedenteEmail" << QStringList{};
    QTest::newRow("conta") << &ListaCamposConta << 10 << "ContaCodigoBanco"
                           << "ContaImpressaoAtualizada"
                           << QStringList{"ContaValidacaoAtiva=3", "ContaImpressaoAtualizada=3"};
    QTest::newRow("convenio") << &ListaCamposConvenio << 15 << "ConvenioNumero"
                              << "ConvenioNossoNumeroBanco"
                              << QStringList{"ConvenioReiniciarDiariamente=3", "ConvenioUtilizaVan=3", "Conta=2",
                                             "ConvenioDensidaDeRemessa=2", "ConvenioNossoNumeroBanco=3"};
}

// Walks every entry of one list. It collects the non-string entries as key=ordinal and checks the
// column and API names for the kind of list. count - 1 is the last index, so count must match
// before the last key is read.
void TstBoleto::listsInOrder()
{
    QFETCH(TCamposJSONList**, list);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, notString);
    const TCamposJSONList& l = **list;
    QCOMPARE(l.count(), count);
    QCOMPARE(l.key(0), first);
    QCOMPARE(l.key(count - 1), last);
    QStringList seen;
    // Compares the addresses of the global pointers to tell which list this row is about.
    const bool byColumn = list == &ListaCamposTitulo || list == &ListaCamposImpressao;
    for (int i = 0; i < l.count(); ++i) {
        const TDeDadosParaJSON& e = l.object(i);
        if (e.TipoDoCampoJSON() != tpString)
            seen << QStringLiteral("%1=%2").arg(l.key(i)).arg(int(e.TipoDoCampoJSON()));
        // Lists 1 and 2: the key is the column; lists 3 to 5 name neither column nor API field.
        QCOMPARE(e.NomeColunaDataSet(), byColumn ? l.key(i) : QString());
        if (!byColumn)
            QCOMPARE(e.NomeColunaAPI(), QString());
    }
    QCOMPARE(seen, notString);
}

// indexOf gives the position of a key, and object(i) gives the entry at that position. These
// checks pin API names and field types of single entries. An unknown key gives -1, and the
// mixed-case key "codigo_banco" still finds position 4.
void TstBoleto::lookups()
{
    const TCamposJSONList& t = *ListaCamposTitulo;
    QCOMPARE(t.object(t.indexOf("CODIGO_PROTESTO")).NomeColunaAPI(), QString("titulocodprotesto"));
    QCOMPARE(t.object(t.indexOf("hibrido")).NomeColunaAPI(), QString("hibrido"));
    QCOMPARE(t.object(t.indexOf("hibrido")).TipoDoCampoJSON(), tpBoolean);
    QCOMPARE(t.object(t.indexOf("VALOR")).TipoDoCampoJSON(), tpMoney);
    QCOMPARE(t.object(t.indexOf("DATA_VENCIMENTO")).TipoDoCampoJSON(), tpString);
    QCOMPARE(t.indexOf("codigo_banco"), 4);  // the suite's string lists ignore case
    QCOMPARE(t.indexOf("NAO_EXISTE"), -1);
    const TCamposJSONList& c = *ListaCamposConvenio;
    QCOMPARE(c.object(c.indexOf("Conta")).TipoDoCampoJSON(), tpInteger);
    QCOMPARE(c.object(c.indexOf("ConvenioNossoNumeroBanco")).TipoDoCampoJSON(), tpBoolean);
}

// Collects the 1-based positions of entries with an empty key: 26, 29 to 34 and 40 to 58, so 26 of
// the 59 entries. Entries with an empty key still have an API name: positions 26 and 58 (indexes
// 25 and 57) are checked.
void TstBoleto::emptyKeysKeepTheirPlaces()
{
    const TCamposJSONList& t = *ListaCamposTitulo;
    QList<int> rows;
    for (int i = 0; i < t.count(); ++i)
        if (t.key(i).isEmpty())
            rows << i + 1;
    QList<int> expected{26, 29, 30, 31, 32, 33, 34};
    for (int r = 40; r <= 58; ++r)
        expected << r;
    QCOMPARE(rows, expected);
    // Index 25 is position 26, the first empty key, and index 57 is position 58, the last one.
    QCOMPARE(t.object(25).NomeColunaAPI(), QString("TituloCodDesconto"));
    QCOMPARE(t.object(57).NomeColunaAPI(), QString("TituloTipoCobranca"));
    // A lookup by a real column never lands on them.
    QCOMPARE(t.indexOf("DATA_DESCONTO"), 26);
}

// A second build leaves the existing lists in place: the same pointer, still 59 entries. A release
// sets all five pointers to null. With no catalogue, boletoJson throws EBoletoJson. A further
// release is harmless, and so is the one cleanup does after this test.
void TstBoleto::buildTwiceAndRelease()
{
    TCamposJSONList* before = ListaCamposTitulo;
    buildCamposBoleto();
    QCOMPARE(ListaCamposTitulo, before);
    QCOMPARE(ListaCamposTitulo->count(), 59);
    releaseCamposBoleto();
    QVERIFY(!ListaCamposTitulo && !ListaCamposImpressao && !ListaCamposCedente && !ListaCamposConta &&
            !ListaCamposConvenio);
    QVERIFY_THROWS_EXCEPTION(EBoletoJson, boletoJson({}));
    releaseCamposBoleto();  // a second release finds nothing to free
}

// One dataset row keyed by column name, with the value kinds a row can hold. These include text,
// ints, doubles, bools, a QDate, a QDateTime, a null QVariant and a typed but null date. money and
// badRows each start from this row and change one column.
static QVariantMap fixtureRow()
{
    QVariantMap row{
        {"local_pagamento", "Pagável em qualquer banco"},
        {"CONTA_CORRENTE_DEFAULT", "12345"},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "6"},
        {"ID_ESPECIE_COBRANCA", 17},
        {"CODIGO_BANCO", "001"},
        {"CNPJ_CLIENTE", "12345678000190"},
        {"EMAIL_FINANCEIRO", "financeiro@cliente.test"},
        {"ENDERECO_NUMERO_PLUGBOLETO", "1500"},
        {"BAIRRO", "Centro"},
        {"CEP", "16010000"},
        {"CIDADE", "Araçatuba"},
        {"COMPLEMENTO_CEDENTE", QVariant()},
        {"ENDERECO", "Rua das Flores"},
        {"SacadoEnderecoPais", "Brasil"},
        {"UF", "SP"},
        {"NOME_CLIENTE", "Açougue Boi Gordo Ltda"},
        {"SacadoTelefone", "1833334444"},
        {"SacadoCelular", ""},
        {"DATA_EMISSAO", QDate(2026, 12, 1)},
        {"DATA_VENCIMENTO", QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
        {"NUMERO_TITULO_BANCO", "0000000042"},
        {"NUMERO_TITULO", "NF 778/1"},
        {"VALOR", "15234.505"},
        {"ACEITE_COBRANCA", "N"},
        {"TituloDocEspecie", "02"},
        {"DATA_DESCONTO", QVariant(QMetaType(QMetaType::QDate))},
        {"DESCONTO", 0},
        {"TituloCodigoMulta", "2"},
        {"TituloDataMulta", "01/01/2027"},
        {"MULTA", 2.5},
        {"CODIGO_PROTESTO", "1"},
        {"DIAS_PROTESTO", 30},
        {"hibrido", "S"},
        {"TIPO_IMPRESSAO_PLUGBOLETO", "1"},
        {"CedenteRazaoSocial", "Frigorífico São Jorge Ltda"},
        {"CedenteNomeFantasia", "São Jorge"},
        {"CedenteCPFCNPJ", "01234567000199"},
        {"CedenteEnderecoLogradouro", "Rodovia SP-300"},
        {"CedenteEnderecoNumero", "km 520"},
        {"CedenteEnderecoComplemento", ""},
        {"CedenteEnderecoBairro", "Distrito Industrial"},
        {"CedenteEnderecoCEP", "16075000"},
        {"CedenteEnderecoCidadeIBGE", 3502804},
        {"CedenteTelefone", "1836360000"},
        {"CedenteEmail", "cobranca@saojorge.test"},
        {"ContaCodigoBanco", "001"},
        {"ContaAgencia", "0123"},
        {"ContaAgenciaDV", "4"},
        {"ContaNumero", "12345"},
        {"ContaNumeroDV", "6"},
        {"ContaTipo", "CORRENTE"},
        {"ContaCodigoBeneficiario", "998877"},
        {"ContaCodigoEmpresa", ""},
        {"ContaValidacaoAtiva", 1},
        {"ContaImpressaoAtualizada", false},
        {"ConvenioNumero", "3128557"},
        {"ConvenioDescricao", "Cobrança simples"},
        {"ConvenioCarteira", "17"},
        {"ConvenioEspecie", "R$"},
        {"ConvenioPadraoCNAB", "240"},
        {"ConvenioReiniciarDiariamente", "N"},
        {"ConvenioNumeroRemessa", "15"},
        {"ConvenioUtilizaVan", 0},
        {"Conta", 7.0},
        {"ConvenioDensidaDeRemessa", "1600"},
        {"ConvenioApiId", "id"},
        {"ConvenioApiKey", "key"},
        {"ConvenioApiSecret", "secret"},
        {"ConvenioEstacao", ""},
        {"ConvenioNossoNumeroBanco", "T"},
    };
    return row;
}

// The expected JSON file is found next to the test by QFINDTESTDATA. Fields are compared one by
// one first, so a failure names document.field and shows the actual value as compact JSON. The
// value is wrapped in an array because QJsonDocument holds only an object or an array.
void TstBoleto::fixtureSlip()
{
    QFile expectedFile(QFINDTESTDATA("boleto_expected.json"));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(expectedFile.readAll()).object();
    QVERIFY(!expected.isEmpty());
    const QJsonObject actual = boletoJson(fixtureRow());
    for (const QString& doc : expected.keys()) {
        const QJsonObject e = expected.value(doc).toObject(), a = actual.value(doc).toObject();
        for (const QString& field : e.keys())
            QVERIFY2(
                a.value(field) == e.value(field),
                qPrintable(QStringLiteral("%1.%2: %3")
                               .arg(doc, field,
                                    QString::fromUtf8(
                                        QJsonDocument(QJsonArray{a.value(field)}).toJson(QJsonDocument::Compact)))));
    }
    // The final whole-object comparison also catches documents or fields that boletoJson produced
    // but the expected file lacks, which the loop above never visits.
    QCOMPARE(actual, expected);
}

// Cents are rounded half away from zero on the decimal text, so a NUMBER's value never drifts.
void TstBoleto::money_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("carry into units") << QVariant("9.995") << "10,00";
    QTest::newRow("half cent of a binary-unfriendly value") << QVariant("1.005") << "1,01";
    QTest::newRow("negative") << QVariant("-12.345") << "-12,35";
    QTest::newRow("negative rounding to zero") << QVariant("-0.004") << "0,00";
    QTest::newRow("integer") << QVariant(1500) << "1500,00";
    QTest::newRow("double") << QVariant(1234.5) << "1234,50";
    QTest::newRow("comma decimal") << QVariant("7,1") << "7,10";
}

// Replaces only VALOR in the fixture row and reads the formatted text from the TituloValor field
// of the titulo document.
void TstBoleto::money()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QVariantMap row = fixtureRow();
    row["VALOR"] = value;
    QCOMPARE(boletoJson(row).value("titulo").toObject().value("TituloValor").toString(), text);
}

// Each row names one column and either a bad value or an invalid QVariant, which means the column
// is removed. The message column is a fragment that the exception message must contain.
void TstBoleto::badRows_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");  // invalid: the column is left out
    QTest::addColumn<QString>("message");
    QTest::newRow("missing column") << "CEP" << QVariant() << "não tem a coluna \"CEP\"";
    QTest::newRow("missing field column") << "ContaTipo" << QVariant() << "não tem a coluna \"ContaTipo\"";
    QTest::newRow("money text") << "VALOR" << QVariant("doze reais")
                                << "\"VALOR\" do boleto não tem um valor monetário";
    QTest::newRow("fractional integer") << "Conta" << QVariant(7.5) << "\"Conta\" do boleto não tem um número inteiro";
    QTest::newRow("boolean word") << "hibrido" << QVariant("talvez") << "\"hibrido\" do boleto não tem um valor lógico";
}

// Any row that boletoJson accepts fails with "no error". An EBoletoJson must carry the expected
// fragment, and the full message is printed when it doesn't. Other exception types are not caught
// here.
void TstBoleto::badRows()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QVariantMap row = fixtureRow();
    if (value.isValid())
        row[column] = value;
    else
        row.remove(column);
    try {
        boletoJson(row);
        QFAIL("no error");
    } catch (const EBoletoJson& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TstBoleto)
#include "tst_boleto.moc"
