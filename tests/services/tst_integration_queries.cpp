// The integration query texts: held under their names with the parameters they declare, and their
// PostgreSQL variants answering on the reference host database's demo rows.

#include "IntegrationQueries.h"
#include "hostsupport.h"
#include "testdb.h"
#include "zdb.h"

#include <QtTest>

using testdb::Backend;
using testdb::TestDatabase;

// Test class for the integration query table. It checks each named query's parameters and its
// Oracle and PostgreSQL texts without a database. When a PostgreSQL test database can be created,
// it also runs the PostgreSQL variants and compares their rows cell by cell.
class TstIntegrationQueries : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test function. The query texts are loaded here whether or not a
    // database is reachable.
    void initTestCase();
    void cleanupTestCase();
    void textsAndParameters_data();
    void textsAndParameters();
    void unknownName();
    // Each row of postgresqlRows_data names a query, its parameter values, the columns to read and
    // the rows expected, in order.
    void postgresqlRows_data();
    void postgresqlRows();

private:
    // Owns the PostgreSQL test database. It stays null when that backend is reported unavailable,
    // and postgresqlRows checks this before running anything.
    std::unique_ptr<TestDatabase> m_db;
    // Connection named "Data_Base", held as a member so it lives until cleanupTestCase. The Query
    // objects in postgresqlRows are never handed this object directly.
    std::unique_ptr<zdb::Database> m_database;
};

void TstIntegrationQueries::initTestCase()
{
    // Loaded before the availability check, because textsAndParameters and unknownName need only
    // the texts, not a database.
    loadIntegrationQueries();
    // A non-empty result is the reason PostgreSQL cannot be used. Returning here leaves m_db and
    // m_database null.
    if (!TestDatabase::unavailable(Backend::PostgreSQL).isEmpty())
        return;
    m_db = TestDatabase::create(Backend::PostgreSQL, true);
    // SYSDATE at 2026-12-10 12:00 (give or take the server's zone), so day counts are fixed.
    m_db->setClockOffset(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 12, 10), QTime(12, 0))));
    // Called before the Database object is constructed and given its driver name.
    hostdb::installOpenHook();
    m_database = std::make_unique<zdb::Database>(QStringLiteral("Data_Base"));
    // The driver name is the test database's URL, so this connection reaches the database created
    // just above.
    m_database->setDriverName(m_db->url());
}

void TstIntegrationQueries::cleanupTestCase()
{
    // Releases the connection before the database it points at, the reverse of the order they were
    // made in.
    m_database.reset();
    m_db.reset();
}

// Reads a text's parameter names by setting it on a throwaway Query. The names are lower-cased so
// expectations can be written in lower case whatever case the SQL uses. The order and any repeats
// are kept exactly as paramNames returns them.
static QStringList paramsOf(const QString& text)
{
    zdb::Query q;
    q.setText(text);
    QStringList names = q.paramNames();
    for (QString& n : names)
        n = n.toLower();
    return names;
}

// One row per registered query. params holds the expected lower-cased parameter names in order.
// oracleHas holds substrings that the Oracle text must still contain.
void TstIntegrationQueries::textsAndParameters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("oracleHas");  // Oracle-only forms the text keeps
    QTest::newRow("RavexParametros") << "RavexParametros" << QStringList{"codigo_empresa"}
                                     << QStringList{"VARKO_VEN.PARAMETROS"};
    QTest::newRow("RavexViagem") << "RavexViagem" << QStringList{"sequencial_romaneio"} << QStringList{"SYSDATE"};
    QTest::newRow("RavexEntregas") << "RavexEntregas" << QStringList{"sequencial_romaneio"} << QStringList{"NVL("};
    QTest::newRow("RavexNotasFiscais") << "RavexNotasFiscais"
                                       << QStringList{"sequencial_romaneio", "sequencial_local_entrega",
                                                      "codigo_cliente"}
                                       << QStringList{"||"};
    QTest::newRow("RavexItens") << "RavexItens" << QStringList{"sequencial_nota_saida"}
                                << QStringList{"TRUNC(LT.VALIDO_ATE - SYSDATE)"};
    QTest::newRow("SafeTraceParametros") << "SafeTraceParametros" << QStringList{"codigo_empresa"} << QStringList{};
    QTest::newRow("SafeTracePeriodo") << "SafeTracePeriodo" << QStringList{"sequencial_romaneio"}
                                      << QStringList{"TRUNC("};
    QTest::newRow("SafeTracePedidos") << "SafeTracePedidos" << QStringList{"sequencial_romaneio", "sequencial_pedido"}
                                      << QStringList{"NVL(M.CGC_MATRIZ, M.CGC)"};
    QTest::newRow("SafeTraceCaixas") << "SafeTraceCaixas" << QStringList{"sequencial_pedido"}
                                     << QStringList{"'9G990D000', 'NLS_NUMERIC_CHARACTERS=''.,'''", "VARKO.SO_NUMERO("};
    // An empty params list means the text declares no parameters at all.
    QTest::newRow("SafeTraceAbates") << "SafeTraceAbates" << QStringList{} << QStringList{"'9G990D000'"};
    QTest::newRow("SafeTraceMateriaPrima")
        << "SafeTraceMateriaPrima" << QStringList{"id_lote_entrada"} << QStringList{};
    QTest::newRow("SafeTraceQtdeRegistroAbate") << "SafeTraceQtdeRegistroAbate" << QStringList{} << QStringList{};
    QTest::newRow("SafeTraceDbLinks") << "SafeTraceDbLinks" << QStringList{"sequencial_pedido"} << QStringList{};
}

void TstIntegrationQueries::textsAndParameters()
{
    QFETCH(QString, name);
    QFETCH(QStringList, params);
    QFETCH(QStringList, oracleHas);
    // The name must be registered before its texts are fetched.
    QVERIFY(integrationQueryNames().contains(name));
    // With no dialect given, the text returned is the Oracle form that the oracleHas substrings
    // are checked against.
    const QString oracle = integrationQueryText(name);
    const QString pg = integrationQueryText(name, zdb::Dialect::PostgreSQL);
    // Both dialects must declare the same parameters in the same order, so one set of bindings
    // serves either text.
    QCOMPARE(paramsOf(oracle), params);
    QCOMPARE(paramsOf(pg), params);
    // Plain substring match. On failure, the message prints the form that was not found.
    for (const QString& form : oracleHas)
        QVERIFY2(oracle.contains(form), qPrintable(form));
    // Checked for every query, including those with empty oracleHas: no PostgreSQL text may
    // contain SYSDATE, NLS_ or NVL(.
    QVERIFY(!pg.contains(QLatin1String("SYSDATE")) && !pg.contains(QLatin1String("NLS_")) &&
            !pg.contains(QLatin1String("NVL(")));
    // The traceability texts end where a caller completes them: the slaughter records with their condition.
    if (name == QLatin1String("SafeTraceAbates"))
        QVERIFY(oracle.trimmed().endsWith(QLatin1String("WHERE PD.ID_REGISTRO_ABATE IS NULL")));
}

void TstIntegrationQueries::unknownName()
{
    // Equal to the number of rows in textsAndParameters_data. Registering another query means
    // raising this count and adding a row there.
    QCOMPARE(integrationQueryNames().size(), 13);
    // An unregistered name raises zdb::DbError instead of returning an empty text.
    QVERIFY_THROWS_EXCEPTION(zdb::DbError, integrationQueryText(QStringLiteral("Q_Sintetico")));
}

// A value as the tests state it: dates ISO, numbers without trailing zeros, NULL as "<null>".
static QString cell(const zdb::Field& f)
{
    // Checked first, so a null of any type prints as "<null>", distinct from an empty string,
    // which prints as nothing between two '|'.
    if (f.isNull())
        return QStringLiteral("<null>");
    const QVariant v = f.value();
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    // Seconds included, a space separator and no zone. So the expectations read like "2026-12-12
    // 10:00:00".
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // 'g' with 15 significant digits drops trailing zeros. 18250.5 prints as "18250.5" and 1200.0
    // prints as "1200".
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: break;
    }
    // Every other type uses QVariant's own string form.
    QString s = v.toString();
    // Float fields that arrive as non-double values are trimmed here. "1200.50" becomes "1200.5",
    // and "1200.00" becomes "1200." and then "1200". The '.' check keeps a whole number such as
    // "1200" from losing its own zeros. Fields of other types keep zeros as they come, as in
    // "20.000".
    if (f.dataType() == zdb::FieldType::Float && s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

void TstIntegrationQueries::postgresqlRows_data()
{
    QTest::addColumn<QString>("name");
    // Each entry is split at its first '=' in postgresqlRows. The value is bound as an integer.
    QTest::addColumn<QStringList>("params");  // NAME=VALUE
    QTest::addColumn<QStringList>("columns");
    // An empty list means the query must return no rows.
    QTest::addColumn<QStringList>("rows");  // the columns' cells joined by '|'

    // Expectations assume the reference database's demo rows. Day-based values depend on the clock
    // offset set in initTestCase.
    QTest::newRow("ravex settings") << "RavexParametros" << QStringList{"codigo_empresa=1"}
                                    << QStringList{"UTILIZA_MONITORAMENTO_VIAGEM", "WEB_SERVICE_HOST",
                                                   "WEB_SERVICE_URL", "TIPO_MONITORAMENTO", "LAYOUT_INTEGRACAO"}
                                    << QStringList{"1|ravex.example.test|/sivirafull/Service.asmx|FRIO|V2"};
    QTest::newRow("trip")
        << "RavexViagem" << QStringList{"sequencial_romaneio=1001"}
        << QStringList{"IDENTIFICADOR",
                       "CODIGO_ORIGEM",
                       "ORIGEM",
                       "CODIGO_DESTINO",
                       "DESTINO",
                       "PLACA",
                       "ID_TRANSPORTADORA",
                       "MOTORISTA",
                       "FONE_MOTORISTA",
                       "PESO",
                       "TEMPERATURA_MINIMA",
                       "TEMPERATURA_MAXIMA",
                       "TIPO",
                       "ID_CLIENTE",
                       "VIAGEM_PRIORITARIA",
                       "QTDE_REG"}
        << QStringList{
               "5501|3502804| |010|Grande São Paulo|ABC1D23|77|João da Silva|(18) 99999-0001|18250.5|-18|-12|FRIO|0|0|1"};
    // Columns with no value print as "<null>" through cell().
    QTest::newRow("trip without driver or weighing")
        << "RavexViagem" << QStringList{"sequencial_romaneio=1002"}
        << QStringList{"IDENTIFICADOR", "MOTORISTA", "FONE_MOTORISTA", "PESO"}
        << QStringList{"5502|<null>|<null>|<null>"};
    // Two orders of customer 501 without a delivery place make one delivery; its places make one each.
    QTest::newRow("deliveries")
        << "RavexEntregas" << QStringList{"sequencial_romaneio=1001"}
        << QStringList{"SEQUENCIA",
                       "CODIGO",
                       "ENDERECO",
                       "BAIRRO",
                       "CIDADE",
                       "LATITUDE",
                       "LONGITUDE",
                       "ESTIMATIVA_INICIO",
                       "ESTIMATIVA_FIM",
                       "CODIGO_CLIENTE",
                       "SEQUENCIAL_LOCAL_ENTREGA",
                       "QTDE_REG"}
        << QStringList{
               "2|12.345.678/0001-90|Rua das Flores 100|Centro|Araçatuba|-21.201|-50.44|2026-12-12 10:00:00|2026-12-12 10:00:00|501|0|4",
               "3|LE-601|Av. Brasil 2000|Jardim|Birigui|-21.29|-50.345|2026-12-12 10:00:00|2026-12-12 10:00:00|501|601|4",
               "4|LE-602|Rua Sete 77|Vila Nova|Araçatuba|0|0|2026-12-12 10:00:00|2026-12-12 10:00:00|501|602|4",
               "5|98.765.432/0002-10|Av. Nove de Julho 455|Centro|Birigui|0|0|2026-12-12 10:00:00|2026-12-12 10:00:00|502|0|4"};
    // Rows are compared as an ordered list, so the query's own ordering is part of what is tested.
    QTest::newRow("deliveries of transshipment loads")
        << "RavexEntregas" << QStringList{"sequencial_romaneio=1002"}
        << QStringList{"SEQUENCIA", "REFERENCIA", "CODIGO_CLIENTE", "ESTIMATIVA_INICIO"}
        << QStringList{"1|Supermercado Bom Preço Ltda|503|2026-12-12 09:00:00",
                       "2|Açougue Boi Gordo Ltda|501|2026-12-12 09:00:00"};
    QTest::newRow("invoices of a place and its customer")
        << "RavexNotasFiscais"
        << QStringList{"sequencial_romaneio=1001", "sequencial_local_entrega=601", "codigo_cliente=501"}
        << QStringList{"SEQUENCIA",
                       "NUMERO",
                       "SERIE",
                       "TIPO_OPERACAO",
                       "PESO",
                       "PESO_LIQUIDO",
                       "VALOR",
                       "OBSERVACOES",
                       "CODIGO_VENDEDOR",
                       "NOME_VENDEDOR",
                       "NOME_GERENTE",
                       "DIVISAO_EMPRESARIAL",
                       "SEQUENCIAL_NOTA_SAIDA",
                       "QTDE_REG"}
        << QStringList{"1|1001|1|E|1250.5|1200|25400|Entrega pela manhã Frágil|31|Carlos Vendas| |1|8001|3",
                       "2|1002|1|E|800.25|780|15000.5|Pagamento à vista |31|Carlos Vendas| |1|8002|3",
                       "3|1003|1|E|300|290|6000| |31|Carlos Vendas| |1|8003|3"};
    QTest::newRow("invoices of a customer without place")
        << "RavexNotasFiscais"
        << QStringList{"sequencial_romaneio=1001", "sequencial_local_entrega=0", "codigo_cliente=502"}
        << QStringList{"NUMERO", "REFERENCIA", "NOME_VENDEDOR"}
        << QStringList{"1005|Supermercado Bom Preço - Filial Birigui|Carlos Vendas"};
    // Product 1: lots' net weight plus tare; product 2 has no lots: its shipped gross weight (one item by gross
    // weight, one by net weight of a CCO product, which takes no packaging). The cancelled item is left out.
    QTest::newRow("items")
        << "RavexItens" << QStringList{"SEQUENCIAL_NOTA_SAIDA=8001"}
        << QStringList{"SEQUENCIA",        "CODIGO",        "UNIDADE",          "QUANTIDADE",
                       "VALOR_UNITARIO",   "PESO_UNITARIO", "PESO_TOTAL_BRUTO", "PESO_TOTAL_LIQUIDO",
                       "FABRICADO_EM",     "VALIDO_ATE",    "DIAS_VALIDADE",    "LOTE",
                       "CUBAGEM_UNITARIO", "QTDE_REG"}
        << QStringList{"1|PROD-0001|KG|10|45.9|100|1284.05|100|2026-12-01 06:30:00|2027-01-10 00:00:00|30| |0|2",
                       "2|PROD-0002|CX|2|30|50|77.3|50|<null>|<null>|<null>| |0|2"};

    QTest::newRow("traceability settings")
        << "SafeTraceParametros" << QStringList{"CODIGO_EMPRESA=1"}
        << QStringList{"INTEGRA_SAFE_TRACE", "HOST_SAFE_TRACE", "DESTINATARIO_SAFE_TRACE", "ID_AUTO_TEXTO_SAFE_TRACE"}
        << QStringList{"1|safetrace.example.test|SAFETRACE|7"};
    // The expected dates follow from the fixed clock. Moving the offset in initTestCase changes
    // them.
    QTest::newRow("period after the last sent record")
        << "SafeTracePeriodo" << QStringList{"SEQUENCIAL_ROMANEIO=1001"}
        << QStringList{"CODIGO_EMPRESA", "DATA_FINAL", "DATA_INICIAL"} << QStringList{"1|2026-12-08|2026-12-05"};
    QTest::newRow("first period of a company")
        << "SafeTracePeriodo" << QStringList{"SEQUENCIAL_ROMANEIO=2001"}
        << QStringList{"CODIGO_EMPRESA", "DATA_FINAL", "DATA_INICIAL"} << QStringList{"2|2026-12-02|2026-12-02"};
    // 7005's customer takes part through its head office; 7006's does not take part.
    QTest::newRow("every order") << "SafeTracePedidos" << QStringList{"SEQUENCIAL_ROMANEIO=1001", "SEQUENCIAL_PEDIDO=0"}
                                 << QStringList{"SEQUENCIAL_PEDIDO", "DESTINATARIO_SAFE_TRACE", "SIF", "QTDE_REG"}
                                 << QStringList{"7001|SAFETRACE|1234|5", "7002|SAFETRACE|1234|5",
                                                "7003|SAFETRACE|1234|5", "7004|SAFETRACE|1234|5",
                                                "7005|SAFETRACE|1234|5"};
    QTest::newRow("one order") << "SafeTracePedidos"
                               << QStringList{"SEQUENCIAL_ROMANEIO=1001", "SEQUENCIAL_PEDIDO=7005"}
                               << QStringList{"SEQUENCIAL_PEDIDO", "QTDE_REG"} << QStringList{"7005|1"};
    // No rows expected: the company's orders return nothing at all.
    QTest::newRow("company without the integration")
        << "SafeTracePedidos" << QStringList{"SEQUENCIAL_ROMANEIO=2001", "SEQUENCIAL_PEDIDO=0"}
        << QStringList{"SEQUENCIAL_PEDIDO"} << QStringList{};
    // In the second row the empty cell between two '|' is an empty, non-null value, unlike
    // "<null>".
    QTest::newRow("boxes")
        << "SafeTraceCaixas" << QStringList{"SEQUENCIAL_PEDIDO=7001"}
        << QStringList{"CODIGO_ARQUIVO",       "NUMERO_PEDIDO", "CODIGO_PRODUTO", "NOME_PRODUTO",
                       "PESO_LIQUIDO_PRODUTO", "ID_CAIXA",      "DATA_DESOSSA",   "INT",
                       "SIF_FRIGORIFICO",      "NUMERO_NOTA",   "CNPJ_DESTINO",   "QTDE_REG"}
        << QStringList{
               "2|PV-2026-00|7890000000017|Picanha bovina resfriada |1,234.500|CX0000000000000|2026-12-01 06:30:00 UTC|2026-11-30 UTC|1234|1001|12345678000190|2",
               "2|PV-2026-00|7890000000017|Picanha bovina resfriada |48.250|CX0000000000000|2026-12-02 07:00:00 UTC||4321|1001|12345678000190|2"};
    QTest::newRow("boxes of a head office's branch")
        << "SafeTraceCaixas" << QStringList{"SEQUENCIAL_PEDIDO=7005"}
        << QStringList{"CNPJ_DESTINO", "PESO_LIQUIDO_PRODUTO"} << QStringList{"98765432000210|20.000"};
    QTest::newRow("slaughter records")
        << "SafeTraceAbates" << QStringList{}
        << QStringList{"CODIGO_ARQUIVO",
                       "NUMERO_PEDIDO",
                       "DATA_ABATE",
                       "LOTE_ABATE",
                       "SEQUENCIAL_ABATE_LOTE",
                       "BANDA",
                       "PESO_CARCACA_QUENTE",
                       "LOTE_DESOSSA",
                       "NOME_QUARTO",
                       "RAZAO_SOCIAL_PROPRIEDADE",
                       "CNPJ_PROPRIEDADE",
                       "MUNICIPIO_PROPRIEDADE",
                       "NF_PROPRIEDADE",
                       "GTA",
                       "TIPO_PROTEINA"}
        << QStringList{
               "1|3001|2026-11-29 00:00:00 UTC|17|5|1|145.300|5001|TRASEIRO|Antônio Pereira|98765432100|Campo Grande|355|000150|BOVINO",
               "1|3001|2026-11-29 00:00:00 UTC|17|5|2|143.850|5003|TRASEIRO|Antônio Pereira|98765432100|Campo Grande|355|000150|BOVINO"};
    QTest::newRow("raw material made in house")
        << "SafeTraceMateriaPrima" << QStringList{"ID_LOTE_ENTRADA=1"} << QStringList{"INT_MATERIA_PRIMA", "SIF"}
        << QStringList{"2026-11-30 UTC|1234"};
    QTest::newRow("raw material received")
        << "SafeTraceMateriaPrima" << QStringList{"ID_LOTE_ENTRADA=2"} << QStringList{"INT_MATERIA_PRIMA", "SIF"}
        << QStringList{"2026-11-25 UTC|4321"};
    // The empty first cell is a non-null empty value. A null there would print "<null>".
    QTest::newRow("raw material without slaughter day")
        << "SafeTraceMateriaPrima" << QStringList{"ID_LOTE_ENTRADA=3"} << QStringList{"INT_MATERIA_PRIMA", "SIF"}
        << QStringList{"|4321"};
    QTest::newRow("slaughter registers") << "SafeTraceQtdeRegistroAbate" << QStringList{} << QStringList{"QTDE"}
                                         << QStringList{"1"};
    // The two link rows differ only in the order bound, and each expects exactly one value.
    QTest::newRow("links through a slaughter register") << "SafeTraceDbLinks" << QStringList{"SEQUENCIAL_PEDIDO=7001"}
                                                        << QStringList{"DBLINK"} << QStringList{"CUIABA_LINK"};
    QTest::newRow("links without a register") << "SafeTraceDbLinks" << QStringList{"SEQUENCIAL_PEDIDO=7005"}
                                              << QStringList{"DBLINK"} << QStringList{"MARINGA_LINK"};
}

void TstIntegrationQueries::postgresqlRows()
{
    QFETCH(QString, name);
    QFETCH(QStringList, params);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);
    // Reached only when initTestCase left m_db null, meaning PostgreSQL was reported unavailable.
    if (!m_db)
        ZID_REQUIRE_BACKEND(Backend::PostgreSQL);
    zdb::Query q;
    // Chosen by its registered name rather than by passing the text, unlike paramsOf.
    q.setStatement(name);
    // The names are given in upper case here, while paramsOf lower-cases them. An entry without
    // '=' gives indexOf -1, so the whole string is used as the name and the value parses as 0,
    // because toLongLong returns 0 on failure.
    for (const QString& p : params) {
        const qsizetype eq = p.indexOf(u'=');
        q.paramByName(p.left(eq)).setInteger(p.mid(eq + 1).toLongLong());
    }
    // Runs the statement with the bound parameters before the rows are walked.
    q.open();
    QStringList actual;
    // Each row keeps only the listed columns, so other columns the query returns do not affect the
    // comparison.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        // Cells are read in the order the data row lists the columns, matching the order of the
        // expected '|'-joined cells.
        for (const QString& c : columns)
            cells << cell(q.fieldByName(c));
        actual << cells.join(u'|');
    }
    // Both the number of rows and their order must match.
    QCOMPARE(actual, rows);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstIntegrationQueries)
#include "tst_integration_queries.moc"
