// The report's four statements on both backends: each rule of the analytic
// computation on a small fixture, and the two backends against each other on
// the demo plant.

#include "reportfixture.h"

#include "report_demo.h"
#include "zdb.h"

#include <QSqlQuery>
#include <QTest>

using testdb::Backend;

namespace {

// Every payable falls due on this day and every payment is dated on it, so the one-day analytic
// runs below pick them up; the synthetic label for it ends in TER.
const QDate kDay(2026, 3, 10);  // a Tuesday
// Slaughter date of every order and lot: orders are bought three days earlier, lots are released
// and settlements dated one day later, and payables are issued on it; the analytic rows show it as
// "Abate: 08/03/2026".
const QDate kSlaughter(2026, 3, 8);

// An empty QVariant, passed where a column is left without a value: a lot not released, or an
// amount missing from a daily row, which dailyAndTotals expects back as 0.
QVariant nothing()
{
    return {};
}

// The five amounts follow id, company and day in the insert's column order: caixa_previsto,
// valor_comprado, valor_faturado, realizado, caixa_disponivel. So {1000, 300, 200, 50, 450} stores
// 50 as realizado and 450 as caixa_disponivel, although Q_Sintetico returns caixa_disponivel ahead
// of realizado.
void daily(ReportFixture& f, int id, int company, const QDate& day, const QVariantList& amounts)
{
    f.insert(QStringLiteral("varko_pec.alcada_compra_diaria"),
             {"id_alcada_compra_diaria", "codigo_empresa", "data", "caixa_previsto", "valor_comprado", "valor_faturado",
              "realizado", "caixa_disponivel"},
             QVariantList{id, company, day} + amounts);
}

// A supplier also gets a fornecedor row whose code equals the entity id, so a payable with
// codigo_fornecedor 900 reaches the name "Transportadora Teste" in the analytic rows.
void entity(ReportFixture& f, int id, const QString& name, bool supplier = false)
{
    f.insert(QStringLiteral("varko_ven.entidade"), {"id_entidade", "nome"}, {id, name});
    if (supplier)
        f.insert(QStringLiteral("varko_mat.fornecedor"), {"codigo_fornecedor", "id_entidade"}, {id, id});
}

// Every order belongs to company 1 and is bought three days before kSlaughter; owner is the entity
// id shown after "Pecuarista:" in the analytic rows.
void order(ReportFixture& f, int id, const QString& situacao, int owner, double total)
{
    f.insert(QStringLiteral("varko_pec.ordem_compra_gado"),
             {"id_ordem_compra_gado", "codigo_empresa", "data_compra", "situacao", "id_entidade_proprietario",
              "valor_total", "data_abate"},
             {id, 1, kSlaughter.addDays(-3), situacao, owner, total, kSlaughter});
}

// numero_lote repeats the id; a released lot gets data_liberacao_fat the day after slaughter, and
// an unreleased one keeps it empty, which is how the tests keep an order short of fully invoiced.
void lot(ReportFixture& f, int id, int order, bool released)
{
    f.insert(QStringLiteral("varko_pec.lote_abate"),
             {"id_lote_abate", "id_ordem_compra_gado", "numero_lote", "integral", "data", "data_liberacao_fat"},
             {id, order, id, QStringLiteral("N"), kSlaughter, released ? QVariant(kSlaughter.addDays(1)) : nothing()});
}

// encerrado is stored as 1 or 0; each listed lot is tied to the settlement through one acerto_lote
// row.
void settlement(ReportFixture& f, int id, int order, bool closed, const QList<int>& lots = {})
{
    f.insert(QStringLiteral("varko_pec.acerto"), {"id_acerto", "id_ordem_compra_gado", "data", "encerrado"},
             {id, order, kSlaughter.addDays(1), closed ? 1 : 0});
    for (int l : lots)
        f.insert(QStringLiteral("varko_pec.acerto_lote"), {"id_acerto", "id_lote_abate"}, {id, l});
}

// Payables all belong to company 1, are issued on kSlaughter and fall due on kDay; each value in
// paymentsOnDay becomes one payment of that net value on kDay.
void payable(ReportFixture& f, int seq, int supplier, double value, const QList<double>& paymentsOnDay = {})
{
    // Shared by every call in the process and never reset, so payment ids keep growing across test
    // rows and backends instead of repeating.
    static int payment = 0;
    f.insert(
        QStringLiteral("varko_fin.titulo_pagar"),
        {"sequencial_titulo_pagar", "codigo_empresa", "codigo_fornecedor", "data_emissao", "data_vencimento", "valor"},
        {seq, 1, supplier, kSlaughter, kDay, value});
    for (double v : paymentsOnDay)
        f.insert(QStringLiteral("varko_fin.pagamento_titulo"),
                 {"sequencial_pagamento", "sequencial_titulo_pagar", "data", "valor_liquido"},
                 {++payment, seq, kDay, v});
}

// situacao "C" marks a confirmed form; invoicedAndPaid uses "P" for one that is not and expects
// its payable to add nothing.
void paymentForm(ReportFixture& f, int id, int settlement, int seq, const QString& situacao)
{
    f.insert(QStringLiteral("varko_pec.acerto_forma_pagamento"),
             {"id_acerto_forma_pagamento", "id_acerto", "sequencial_titulo_pagar", "situacao_pagamento"},
             {id, settlement, seq, situacao});
}

// settlement is a settlement id for an automatic conversion or an empty QVariant for a manual one;
// each (origin, destination) pair becomes one item, and pairs may repeat.
void conversion(ReportFixture& f, int id, const QVariant& settlement, const QList<std::pair<int, int>>& items)
{
    // Like the payment counter: process-wide and never reset, so item ids stay distinct.
    static int item = 0;
    f.insert(QStringLiteral("varko_fin.conversao_titulo_pagar"),
             {"sequencial_conversao", "codigo_empresa", "id_acerto", "data"}, {id, 1, settlement, kSlaughter});
    for (const auto& [origin, destination] : items)
        f.insert(QStringLiteral("varko_fin.item_conversao_pagar"),
                 {"id_item_conversao_pagar", "sequencial_conversao", "sequencial_titulo_origem",
                  "sequencial_titulo_destino"},
                 {++item, id, origin, destination});
}

// The analytic rows of one company and day, as "column=value" texts of the
// columns that matter, in the query's order.
QStringList analyticRows(const QueryResult& r)
{
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i) {
        QStringList cells;
        for (const char* c : {"ordem_compra_gado", "pecuarista", "abate", "parcela_comprado", "parcela_faturado",
                              "parcela_realizada", "total_pagar"}) {
            const QVariant v = r.value(i, QLatin1String(c));
            // Doubles are printed with two decimals so amounts compare as text however the backend
            // rounds them; other values go through toString, which leaves an empty column as
            // "name=" with nothing after it.
            cells << QStringLiteral("%1=%2").arg(
                QLatin1String(c),
                v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
        }
        out << cells.join(u' ');
    }
    // Sorting discards the query's row order, so expected lists are written in text order and row
    // order is checked separately where it matters, as invoicedAndPaid does.
    out.sort();
    return out;
}

}  // namespace

// Each test builds a ReportFixture on the backend of its data row and runs the report's named
// statements on it; backendsAgreeOnDemo instead compares whole results of both backends.
class TestReportQueries : public QObject {
    Q_OBJECT

private slots:
    // One data row per backend, the same setup as the other backend-driven tests below.
    void companyList_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void companyList()
    {
        ZID_FETCH_BACKEND(backend);
        ReportFixture f(backend);
        // The permission row must name the connection's own user: SQLite spells it with user(),
        // PostgreSQL with upper(session_user), and INSERT ... SELECT lets the database fill it in.
        const QString user =
            backend == Backend::SQLite ? QStringLiteral("user()") : QStringLiteral("upper(session_user)");
        // Companies 7 and 150 are granted to the user and 8 is not, so 8 must be missing from the
        // list.
        for (const auto& [code, name, allowed] :
             {std::tuple{7, "Frigorífico Sete", true}, std::tuple{150, "Unidade Cento e Cinquenta", true},
              std::tuple{8, "Escondida", false}}) {
            f.insert(QStringLiteral("varko_fis.empresa"), {"codigo_empresa", "razao_social"},
                     {code, QString::fromUtf8(name)});
            if (allowed) {
                QSqlQuery q(f.connection());
                QVERIFY(
                    q.exec(QStringLiteral("INSERT INTO varko.usuario_empresa (usuario, codigo_empresa) SELECT %1, %2")
                               .arg(user)
                               .arg(code)));
            }
        }
        const QueryResult r = f.run(QStringLiteral("Q_empresa"));
        QCOMPARE(r.columns, (QStringList{QString::fromUtf8("código"), QString::fromUtf8("descrição")}));
        QStringList rows;
        // The code column is read as a number and printed without decimals, so 7 compares as "7".
        for (const auto& row : r.rows)
            rows << QString::number(row[0].toDouble()) + u'|' + row[1].toString();
        // The list starts with company 0 as "< Todas >"; codes show zero-padded in parentheses,
        // and the three-digit code 150 comes out as "(###)".
        QCOMPARE(rows,
                 (QStringList{QStringLiteral("0|< Todas >"), QString::fromUtf8("7|( 07) Frigorífico Sete"),
                              QStringLiteral("150|(###) Unidade Cento e Cinquenta")}));
    }

    void dailyAndTotals_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void dailyAndTotals()
    {
        ZID_FETCH_BACKEND(backend);
        ReportFixture f(backend);
        // Day one in full: total_pagar is valor_comprado plus valor_faturado, 300 + 200 = 500.
        daily(f, 1, 1, kDay, {1000, 300, 200, 50, 450});
        // Only valor_faturado is set; the empty amounts come back as 0 and total_pagar as 0 + 100
        // = 100.
        daily(f, 2, 1, kDay.addDays(1), {nothing(), nothing(), 100, nothing(), nothing()});
        daily(f, 3, 1, kDay.addDays(2), {1, 1, 1, 1, 1});  // after the period
        // Company 0 is stored here as a company of its own, and querying 0 returns only this row,
        // none of company 1's.
        daily(f, 4, 0, kDay, {7, 7, 7, 7, 7});  // company 0, "< Todas >"

        // Company 1 over kDay and the next day: rows 1 and 2, but not row 3.
        QueryResult r = f.run(QStringLiteral("Q_Sintetico"), 1, kDay, kDay.addDays(1));
        QCOMPARE(r.columns,
                 (QStringList{"id_alcada_compra_diaria", "codigo_empresa", "data_alcada", "caixa_previsto",
                              "valor_comprado", "valor_faturado", "caixa_disponivel", "total_pagar", "realizado"}));
        QCOMPARE(r.rows.size(), 2);
        // Columns follow the query's order: caixa_disponivel 450 precedes total_pagar 500 and
        // realizado 50, and the day label pads the date and adds the weekday.
        QCOMPARE(
            r.rows[0],
            (QVariantList{1.0, 1.0, QStringLiteral("10/03/2026       TER"), 1000.0, 300.0, 200.0, 450.0, 500.0, 50.0}));
        QCOMPARE(r.rows[1],
                 (QVariantList{2.0, 1.0, QStringLiteral("11/03/2026       QUA"), 0.0, 0.0, 100.0, 0.0, 100.0, 0.0}));

        r = f.run(QStringLiteral("Q_TotalGeral"), 1, kDay, kDay.addDays(1));
        QCOMPARE(r.columns,
                 (QStringList{"caixa_previsto", "valor_comprado", "valor_faturado", "caixa_disponivel", "total_pagar",
                              "realizado"}));
        // Sums over both days: valor_faturado 200 + 100 = 300 and total_pagar 500 + 100 = 600; the
        // other amounts come only from day one.
        QCOMPARE(r.rows, (QVector<QVariantList>{{1000.0, 300.0, 300.0, 450.0, 600.0, 50.0}}));

        // Company 0 over kDay alone: only row 4.
        r = f.run(QStringLiteral("Q_Sintetico"), 0, kDay, kDay);
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].toInt(), 4);

        // A period without daily rows: no days, and totals of zero.
        QCOMPARE(f.run(QStringLiteral("Q_Sintetico"), 1, QDate(2026, 1, 1), QDate(2026, 1, 31)).rows.size(), 0);
        QCOMPARE(f.run(QStringLiteral("Q_Analitico"), 1, QDate(2026, 1, 1), QDate(2026, 1, 31)).rows.size(), 0);
        // Totals still return one row when the period has no daily rows, every sum 0 rather than
        // empty.
        r = f.run(QStringLiteral("Q_TotalGeral"), 1, QDate(2026, 1, 1), QDate(2026, 1, 31));
        QCOMPARE(r.rows, (QVector<QVariantList>{{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}}));
    }

    // Set B: what is still to be invoiced of an installment, by the order's
    // invoicing percentage P (received head of the weighed, released and
    // closed lots over the ordered head).
    void purchased_data()
    {
        testdb::addBackendColumn();
        QTest::addColumn<QList<int>>("ordered");
        QTest::addColumn<QString>("receipts");  // property:head:inLot, ...
        QTest::addColumn<bool>("invoicedLot");
        QTest::addColumn<bool>("pendingLot");
        QTest::addColumn<double>("valorParcela");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<double>("expected");  // -1: no row of the order

        // Per case: ordered head per item, receipts, whether lot 20 is released and settled,
        // whether unreleased lot 21 exists, installment value V, situacao and expected open
        // amount. With V = 1000 and P = 50 (20 of 40 head), 1000 × 0.5 = 500 stays open; with V =
        // 0 the base is 40 % of 10000, so 4000 × 0.5 = 2000. Properties with 10 and 20 of 40 give
        // P = 75 and 250 open; P = 100 leaves the whole base, and 48 of 40 head drops the row.
        const struct {
            const char* tag;
            QList<int> ordered;
            const char* receipts;
            bool invoiced, pending;
            double value;
            const char* situacao;
            double expected;
        } cases[] = {
            {"P absent", {40}, "1:40:1", false, true, 1000, "AB", 1000},
            {"0<P<100, V", {30, 10}, "1:20:1", true, true, 1000, "AB", 500},
            {"0<P<100, V=0 takes the share of the total", {40}, "1:20:1", true, true, 0, "AB", 2000},
            {"P=100 counts the whole installment", {40}, "1:40:1", true, true, 1000, "AB", 1000},
            {"P=100, V=0", {40}, "1:40:1", true, true, 0, "AB", 4000},
            {"P>100", {40}, "1:40:1,2:8:1", true, true, 1000, "AB", -1},
            // Shares that binary reals add up to a hair above or below 100.
            {"P=100 from 8 + 117 of 125 head", {125}, "1:8:1,2:117:1", true, true, 1000, "AB", 1000},
            {"P=100 from 6 + 119 of 100 + 25 head", {100, 25}, "1:6:1,2:119:1", true, true, 1000, "AB", 1000},
            {"P=100 from 6 + 119, V=0", {100, 25}, "1:6:1,2:119:1", true, true, 0, "AB", 4000},
            // Thirds (100, 130 and 70 of 300 head) fall just below 100:
            // almost nothing is left open.
            {"P of thirds", {300}, "1:100:1,2:130:1,3:70:1", true, true, 1000, "AB", 0},
            {"one property counts once per lot", {40}, "1:10:1,1:10:1", true, true, 1000, "AB", 500},
            {"two properties count separately", {40}, "1:10:1,2:20:1", true, true, 1000, "AB", 250},
            {"NULL quantity adds nothing", {40}, "1:20:1,2:10:0", true, true, 1000, "AB", 500},
            {"every lot invoiced", {40}, "1:20:1", true, false, 1000, "AB", -1},
            {"pending order", {40}, "1:40:1", false, true, 1000, "PE", -1},
            {"cancelled order", {40}, "1:40:1", false, true, 1000, "CA", -1},
        };
        // Every case runs on both backends, its tag prefixed by the backend name.
        for (const auto& c : cases)
            for (Backend b : {Backend::SQLite, Backend::PostgreSQL})
                QTest::addRow("%s: %s", b == Backend::SQLite ? "sqlite" : "postgresql", c.tag)
                    << b << c.ordered << QString::fromLatin1(c.receipts) << c.invoiced << c.pending << c.value
                    << QString::fromLatin1(c.situacao) << c.expected;
    }
    void purchased()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QList<int>, ordered);
        QFETCH(QString, receipts);
        QFETCH(bool, invoicedLot);
        QFETCH(bool, pendingLot);
        QFETCH(double, valorParcela);
        QFETCH(QString, situacao);
        QFETCH(double, expected);

        ReportFixture f(backend);
        // Each analytic row carries its day's daily row, so kDay needs one; valor_comprado 1000
        // and valor_faturado 0 make the expected total_pagar 1000.
        daily(f, 1, 1, kDay, {5000, 1000, 0, 0, 4000});
        entity(f, 100, QStringLiteral("Fazendeiro Teste"));
        // Order 10 totals 10000, which makes a V of 0 fall back to 40 % of it, 4000.
        order(f, 10, situacao, 100, 10000);
        // Installment of 40 % of the order total due on the day.
        f.insert(QStringLiteral("varko_pec.forma_pagamento_ordem_compra"),
                 {"id_forma_pagamento", "id_ordem_compra_gado", "data", "valor_parcela", "porcentagem"},
                 {1, 10, kDay, valorParcela, 40});
        // Item ids start at 1; the quantities add up to the ordered head, 30 + 10 = 40 in the
        // second case.
        int item = 0;
        for (int q : ordered)
            f.insert(QStringLiteral("varko_pec.item_ordem_compra_gado"),
                     {"id_item_ordem_compra_gado", "id_ordem_compra_gado", "quantidade"}, {++item, 10, q});
        // A released lot counts toward P only with a weighed carcass and a closed settlement
        // linked to it, so all three are set together.
        lot(f, 20, 10, invoicedLot);
        if (invoicedLot) {
            f.insert(QStringLiteral("varko_pec.carcaca_pesagem"), {"id_carcaca_pesagem", "id_lote_abate"}, {1, 20});
            settlement(f, 30, 10, true, {20});
        }
        // Lot 21 stays unreleased so the order is not fully invoiced; without it, as in "every lot
        // invoiced", the order yields no row.
        if (pendingLot)
            lot(f, 21, 10, false);
        // Receipt ids, and their item ids, start at 41; a third field of 1 puts the receipt's head
        // in lot 20 through lote_abate_curral, while 0 leaves it out of any lot, so its head never
        // adds to P.
        int receipt = 40;
        for (const QString& r : receipts.split(u',')) {
            const QStringList p = r.split(u':');
            ++receipt;
            f.insert(QStringLiteral("varko_pec.recebimento_gado"),
                     {"id_recebimento_gado", "id_ordem_compra_gado", "id_propriedade_rural"},
                     {receipt, 10, p[0].toInt()});
            f.insert(QStringLiteral("varko_pec.item_recebimento_gado"),
                     {"id_item_recebimento_gado", "id_recebimento_gado", "quantidade"},
                     {receipt, receipt, p[1].toInt()});
            if (p[2] == QLatin1String("1"))
                f.insert(QStringLiteral("varko_pec.lote_abate_curral"), {"id_item_recebimento_gado", "id_lote_abate"},
                         {receipt, 20});
        }

        // A one-day run on kDay, the day the installment falls due.
        const QStringList rows = analyticRows(f.run(QStringLiteral("Q_Analitico"), 1, kDay, kDay));
        if (expected < 0) {
            QCOMPARE(rows, QStringList());
            return;
        }
        // Only parcela_comprado depends on the case; nothing has been invoiced or paid.
        QCOMPARE(rows,
                 QStringList{QStringLiteral("ordem_compra_gado=OC 10 pecuarista=Pecuarista: 100 - Fazendeiro Teste "
                                            "abate=Abate: 08/03/2026 parcela_comprado=%1 parcela_faturado=0.00 "
                                            "parcela_realizada=0.00 total_pagar=1000.00")
                                 .arg(expected, 0, 'f', 2)});
    }

    void divisionByZeroFails_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void divisionByZeroFails()
    {
        ZID_FETCH_BACKEND(backend);
        ReportFixture f(backend);
        daily(f, 1, 1, kDay, {5000, 1000, 0, 0, 4000});
        entity(f, 100, QStringLiteral("Fazendeiro Teste"));
        order(f, 10, QStringLiteral("AB"), 100, 10000);
        f.insert(QStringLiteral("varko_pec.forma_pagamento_ordem_compra"),
                 {"id_forma_pagamento", "id_ordem_compra_gado", "data", "valor_parcela", "porcentagem"},
                 {1, 10, kDay, 1000, 100});
        // Zero head ordered while a released, settled lot holds 5 received head: P's divisor is 0,
        // and lot 21 keeps the order in the report.
        f.insert(QStringLiteral("varko_pec.item_ordem_compra_gado"),
                 {"id_item_ordem_compra_gado", "id_ordem_compra_gado", "quantidade"}, {1, 10, 0});
        lot(f, 20, 10, true);
        lot(f, 21, 10, false);
        f.insert(QStringLiteral("varko_pec.carcaca_pesagem"), {"id_carcaca_pesagem", "id_lote_abate"}, {1, 20});
        settlement(f, 30, 10, true, {20});
        f.insert(QStringLiteral("varko_pec.recebimento_gado"),
                 {"id_recebimento_gado", "id_ordem_compra_gado", "id_propriedade_rural"}, {41, 10, 1});
        f.insert(QStringLiteral("varko_pec.item_recebimento_gado"),
                 {"id_item_recebimento_gado", "id_recebimento_gado", "quantidade"}, {41, 41, 5});
        f.insert(QStringLiteral("varko_pec.lote_abate_curral"), {"id_item_recebimento_gado", "id_lote_abate"},
                 {41, 20});
        // Both backends must raise the division as a DbError; a run that returns rows fails the
        // test.
        try {
            f.run(QStringLiteral("Q_Analitico"), 1, kDay, kDay);
            QFAIL("the analytic query ran over a division by zero");
        } catch (const zdb::DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("division by zero")), qPrintable(e.message()));
        }
    }

    // Sets C and D: open payables and payments of settlements, of automatic
    // and of manual conversions, with their de-duplication rules; and a day
    // with an installment but no movement in its daily row.
    void invoicedAndPaid_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void invoicedAndPaid()
    {
        ZID_FETCH_BACKEND(backend);
        ReportFixture f(backend);
        // Day one: valor_comprado 0 and valor_faturado 2000 give total_pagar 2000 on both of its
        // rows.
        daily(f, 1, 1, kDay, {9000, 0, 2000, 700, 6300});
        // Day two has no movement, so total_pagar is 0 on both of its rows.
        daily(f, 2, 1, kDay.addDays(1), {9000, 0, 0, 0, 9000});
        entity(f, 100, QStringLiteral("Fazendeiro Teste"), true);
        entity(f, 900, QStringLiteral("Transportadora Teste"), true);
        // Order 10 is entered with settlement 30 closed; order 11 stays open with settlement 31
        // open.
        order(f, 10, QStringLiteral("EN"), 100, 5000);
        order(f, 11, QStringLiteral("AB"), 100, 700);
        lot(f, 21, 10, false);  // keeps order 10 short of invoiced
        settlement(f, 30, 10, true);
        settlement(f, 31, 11, false);
        // Settlement 30 also reaches payable 1 through its invoice 70, besides its two payment
        // forms, and payable 1's 1000 still counts once.
        f.insert(QStringLiteral("varko_pec.acerto_nota_fiscal"), {"id_acerto", "sequencial_nota_entrada"}, {30, 70});
        f.insert(QStringLiteral("varko_mat.vencimentos_nota"), {"sequencial_nota_entrada", "sequencial_titulo_pagar"},
                 {70, 1});

        payable(f, 1, 100, 1000);  // two forms, still one payable: 1000 open
        paymentForm(f, 1, 30, 1, QStringLiteral("C"));
        paymentForm(f, 2, 30, 1, QStringLiteral("C"));
        payable(f, 5, 100, 1000, {300, 200});  // payments of one day add up: 500 paid, 500 open
        paymentForm(f, 3, 30, 5, QStringLiteral("C"));
        payable(f, 4, 100, 999);  // form not confirmed
        paymentForm(f, 4, 30, 4, QStringLiteral("P"));
        payable(f, 6, 100, 700);  // settlement still open
        paymentForm(f, 5, 31, 6, QStringLiteral("C"));

        // Automatic conversion, the destination named twice: 600 open; two
        // equal payments of one day count once: 100.
        payable(f, 2, 100, 800, {100, 100});
        // Settlement 30 converts payable 1 into payable 2.
        conversion(f, 80, 30, {{1, 2}, {1, 2}});
        // Manual conversion to another supplier: 300 open, 50 paid.
        payable(f, 3, 900, 400, {50, 50});
        // A manual conversion has no settlement; payable 1 into payable 3 of supplier 900, which
        // then shows under "Fornecedor: 900".
        conversion(f, 81, QVariant(), {{1, 3}});

        // Next day: an installment while the daily row records no movement.
        f.insert(QStringLiteral("varko_pec.forma_pagamento_ordem_compra"),
                 {"id_forma_pagamento", "id_ordem_compra_gado", "data", "valor_parcela", "porcentagem"},
                 {1, 10, kDay.addDays(1), 700, 14});

        const QueryResult r = f.run(QStringLiteral("Q_Analitico"), 1, kDay, kDay.addDays(1));
        QCOMPARE(r.columns,
                 (QStringList{"id_alcada_compra_diaria", "codigo_empresa", "data_alcada", "caixa_previsto",
                              "valor_comprado", "valor_faturado", "realizado", "caixa_disponivel", "total_pagar",
                              "ordem_compra_gado", "data_parcela", "parcela_comprado", "parcela_faturado",
                              "parcela_realizada", "abate", "pecuarista"}));
        // Two rows per day: day one's order row and supplier row, day two's installment row and a
        // row with no order at all.
        QCOMPARE(r.rows.size(), 4);
        for (int i = 0; i < r.rows.size(); ++i) {
            // Ordered by installment date, each row carrying its day.
            QCOMPARE(r.value(i, "data_parcela").toDate(), i < 2 ? kDay : kDay.addDays(1));
            QCOMPARE(r.value(i, "id_alcada_compra_diaria").toInt(), i < 2 ? 1 : 2);
        }
        QCOMPARE(r.value(0, "data_alcada").toString(), QStringLiteral("10/03/2026       TER"));
        QCOMPARE(r.value(0, "caixa_disponivel").toDouble(), 6300.0);
        const QStringList rows = analyticRows(r);
        // Order 10's row adds the open parts 1000 + 500 + 600 = 2100 and the paid 500 + 100 = 600;
        // payable 4 (form not confirmed) and payable 6 (settlement open) add nothing. Supplier
        // 900's row holds payable 3: 300 open, 50 paid. The 700 row is day two's installment, on a
        // day whose total_pagar is 0.
        QCOMPARE(rows,
                 (QStringList{
                     "ordem_compra_gado= pecuarista= abate= parcela_comprado=0.00 parcela_faturado=0.00 "
                     "parcela_realizada=0.00 total_pagar=0.00",
                     "ordem_compra_gado= pecuarista=Fornecedor: 900 - Transportadora Teste abate=Abate:  "
                     "parcela_comprado=0.00 parcela_faturado=300.00 parcela_realizada=50.00 total_pagar=2000.00",
                     "ordem_compra_gado= pecuarista=Pecuarista: 100 - Fazendeiro Teste abate= parcela_comprado=700.00 "
                     "parcela_faturado=0.00 parcela_realizada=0.00 total_pagar=0.00",
                     "ordem_compra_gado=OC 10 pecuarista=Pecuarista: 100 - Fazendeiro Teste abate=Abate: 08/03/2026 "
                     "parcela_comprado=0.00 parcela_faturado=2100.00 parcela_realizada=600.00 total_pagar=2000.00"}));
    }

    // The two backends give the same rows on the demo plant.
    void backendsAgreeOnDemo()
    {
        // Both backends must be available before either database is created.
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
            ZID_REQUIRE_BACKEND(b);
        }
        const auto sqlite = testdb::TestDatabase::create(Backend::SQLite, true);
        const auto pg = testdb::TestDatabase::create(Backend::PostgreSQL, true);
        const hostdb::ReportDemoPlan plan = hostdb::ReportDemoPlan::forSize(hostdb::DemoSize::Small);
        // The period spans the plan's days and forty more.
        const QDate from = plan.firstDay, to = plan.firstDay.addDays(plan.days + 40);
        // Each result becomes its header line and one tab-joined line per row; doubles are printed
        // with six decimals, so the backends are compared at that precision.
        auto text = [](const QueryResult& r) {
            QStringList lines{r.columns.join(u'\t')};
            for (const auto& row : r.rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 6)
                                                                     : v.toString());
                lines << cells.join(u'\t');
            }
            return lines;
        };
        int analyticRowsSeen = 0;
        // Every statement, Q_empresa included, runs for every demo company on both databases with
        // the same arguments.
        for (const char* statement : {"Q_empresa", "Q_Sintetico", "Q_TotalGeral", "Q_Analitico"})
            for (int company : hostdb::kReportDemoCompanies) {
                const QueryResult a = runReportQuery(sqlite->url(), QLatin1String(statement), company, from, to);
                const QueryResult b = runReportQuery(pg->url(), QLatin1String(statement), company, from, to);
                QCOMPARE(text(a), text(b));
                if (QLatin1String(statement) == QLatin1String("Q_Analitico"))
                    analyticRowsSeen += int(a.rows.size());
            }
        // Guards against a pass with nothing compared: the analytic comparisons must have covered
        // more than 500 rows.
        QVERIFY(analyticRowsSeen > 500);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReportQueries)
#include "tst_report_queries.moc"
