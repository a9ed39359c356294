// Demo data of report ZID050: a plant buying cattle from ranchers, with
// installments, receipts from several rural properties, slaughter lots and
// their pens, carcass weighings, open and closed settlements, payables with
// automatic and manual conversions, payments, and the daily cash position
// computed from all of it. Everything follows from the seed.

#include "report_demo.h"
#include "hostsupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <set>

namespace hostdb {

namespace {

// Small and portable, so that a seed gives the same plant everywhere.
class Random {
public:
    // The seed is mixed into a fixed 64-bit constant, and all demo values come from this one
    // stream. A seed reproduces the same rows only while the order and number of draws stay the
    // same: one extra between() or chance() call shifts every value drawn after it.
    explicit Random(quint32 seed)
        : m_state(0x9E3779B97F4A7C15ull ^ seed)
    {}
    quint64 next()
    {
        // Each call advances the state by a fixed step and scrambles a copy with xor-shifts and
        // multiplications, so the output depends only on the seed and the number of earlier calls.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Inclusive at both ends and requires high >= low: between(-2, 5) takes the 64-bit value
    // modulo 8 and adds -2.
    int between(int low, int high) { return low + int(next() % quint64(high - low + 1)); }
    // chance(15) holds for 15 of the 100 equally likely rolls; chance(0) never holds and
    // chance(100) always does.
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    quint64 m_state;
};

// Multi-row INSERTs inside the caller's transaction: one round trip per
// chunk instead of one per row.
class Inserter {
public:
    Inserter(QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
    {
        // Rows per statement keep the bound values at or under 500 whenever a table has 500
        // columns or fewer: eight columns give 62 rows, or 496 values. A wider table still gets
        // one row.
        m_chunk = std::max(1, 500 / int(columns.size()));
    }

    // Each call must pass exactly one value per column, because rows are counted by dividing the
    // pending values by the column count.
    void add(std::initializer_list<QVariant> row)
    {
        for (const QVariant& v : row)
            m_pending.push_back(v);
        // A full chunk is sent at once. Anything short of a chunk waits for an explicit flush(),
        // since nothing else sends it.
        if (m_pending.size() >= m_chunk * m_columns.size())
            flush();
    }

    void flush()
    {
        const int rows = int(m_pending.size() / m_columns.size());
        if (rows == 0)
            return;
        // Full chunks reuse one statement that is prepared on first use. A partial chunk, normally
        // only the last, is prepared again for its own row count.
        QSqlQuery& q = rows == m_chunk ? m_full : m_partial;
        if (rows != m_chunk || !m_fullPrepared) {
            q = QSqlQuery(m_db);
            const QString one =
                QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(u',')) +
                QStringList(rows, one).join(u',');
            if (!q.prepare(sql))
                throw zdb::DbError(q.lastError().text());
            if (rows == m_chunk)
                m_fullPrepared = true;
        }
        // Values bind by position, row after row in the order add() received them, matching the
        // placeholders of the prepared text.
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending[i]);
        if (!q.exec())
            throw zdb::DbError(QStringLiteral("%1: %2").arg(m_table, q.lastError().databaseText()));
        // Pending values are cleared only after a successful exec, so the next chunk starts again
        // at placeholder 0.
        m_pending.clear();
    }

private:
    QSqlDatabase& m_db;
    QString m_table;
    QStringList m_columns;
    int m_chunk;
    QVariantList m_pending;
    QSqlQuery m_full, m_partial;
    bool m_fullPrepared = false;
};

// Only Sunday moves, to the following Monday; Saturday stays as it is.
QDate weekday(QDate d)  // no slaughter, due date or payment on Sundays
{
    return d.dayOfWeek() == 7 ? d.addDays(1) : d;
}

// Picked by index with between(0, size - 1); the names are UTF-8 and are read with fromUtf8.
const char* const kFirstNames[] = {"João",   "José",      "Antônio", "Francisco", "Luiz",     "Sebastião", "Ângela",
                                   "Márcia", "Conceição", "Otávio",  "Irineu",    "Gerônimo", "Lúcia",     "Valdir"};
const char* const kSurnames[] = {"da Silva", "Gonçalves",  "Araújo",    "de Souza", "Magalhães", "Brandão",
                                 "Nogueira", "Figueiredo", "Conceição", "Galvão",   "Assunção",  "Mendonça"};
const char* const kSuppliers[] = {"Transportadora Boiadeira Ltda", "Banco Rural S.A.",
                                  "Nutrição Animal Cerrado Ltda",  "Leilões Vale do Araguaia",
                                  "Cooperativa dos Pecuaristas",   "Fomento Agropecuário S.A."};

// Amounts stay in integer cents during generation, so 60/40 splits and halves add up exactly;
// money() converts them only when a row is inserted.
struct Payable {
    qint64 id;
    int company;
    int supplier;
    QDate due;
    qint64 cents;
};

}  // namespace

ReportDemoPlan ReportDemoPlan::forSize(DemoSize size)
{
    if (size == DemoSize::Large)
        return {QDate(2026, 1, 1), 365, 90, 600, QDate(2026, 12, 15)};
    return {QDate(2026, 9, 1), 106, 6, 40, QDate(2026, 12, 15)};
}

// Multiplies the span and keeps its last day: 106 days with times 3 become 318, and firstDay moves
// 212 days earlier.
ReportDemoPlan ReportDemoPlan::withHistory(int times) const
{
    ReportDemoPlan plan = *this;
    plan.days = days * times;
    plan.firstDay = firstDay.addDays(qint64(days) - plan.days);
    return plan;
}

// Builds the plan for the size, stretches it by history and passes it with the same seed to the
// plan-based overload.
void generateReportDemo(QSqlDatabase& db, DemoSize size, quint32 seed, int history)
{
    generateReportDemo(db, ReportDemoPlan::forSize(size).withHistory(history), seed);
}

// Generation runs company by company in kReportDemoCompanies order and day by day within each, so
// every draw of rng happens in one fixed sequence.
void generateReportDemo(QSqlDatabase& db, const ReportDemoPlan& plan, quint32 seed)
{
    Random rng(seed);
    // Checked once, so every date column below takes the same shape for the whole run.
    const bool sqlite = zdb::dialectOf(db) == zdb::Dialect::SQLite;
    // SQLite keeps the host's dates as text in one fixed form.
    auto day = [sqlite](QDate d) -> QVariant {
        // Invalid dates become NULL. On SQLite a date is written as text with a zero time, the
        // 19-character form that parseStoredDate's fixed reader accepts.
        if (!d.isValid())
            return {};
        return sqlite ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))) : QVariant(d);
    };
    // Converts only at insert time: 1234567 cents are bound as 12345.67.
    auto money = [](qint64 cents) { return QVariant(double(cents) / 100.0); };

    // All tables are filled inside the callback given to inTransaction, and the Inserters live
    // only inside it, so their final flush must also run there.
    inTransaction(db, [&] {
        Inserter entidade(db, QStringLiteral("varko_ven.entidade"), {"id_entidade", "nome", "cpf_cnpj"});
        Inserter fornecedor(db, QStringLiteral("varko_mat.fornecedor"), {"codigo_fornecedor", "id_entidade"});
        Inserter vencimentos(db, QStringLiteral("varko_mat.vencimentos_nota"),
                             {"sequencial_nota_entrada", "sequencial_titulo_pagar"});
        Inserter alcada(db, QStringLiteral("varko_pec.alcada_compra_diaria"),
                        {"id_alcada_compra_diaria", "codigo_empresa", "data", "caixa_previsto", "valor_comprado",
                         "valor_faturado", "realizado", "caixa_disponivel"});
        Inserter ordem(db, QStringLiteral("varko_pec.ordem_compra_gado"),
                       {"id_ordem_compra_gado", "codigo_empresa", "data_compra", "situacao", "id_entidade_proprietario",
                        "valor_total", "data_abate"});
        Inserter parcela(db, QStringLiteral("varko_pec.forma_pagamento_ordem_compra"),
                         {"id_forma_pagamento", "id_ordem_compra_gado", "data", "valor_parcela", "porcentagem"});
        Inserter itemOrdem(db, QStringLiteral("varko_pec.item_ordem_compra_gado"),
                           {"id_item_ordem_compra_gado", "id_ordem_compra_gado", "categoria", "quantidade"});
        Inserter lote(
            db, QStringLiteral("varko_pec.lote_abate"),
            {"id_lote_abate", "id_ordem_compra_gado", "numero_lote", "integral", "data", "data_liberacao_fat"});
        Inserter recebimento(db, QStringLiteral("varko_pec.recebimento_gado"),
                             {"id_recebimento_gado", "id_ordem_compra_gado", "id_propriedade_rural", "data"});
        Inserter itemRecebimento(db, QStringLiteral("varko_pec.item_recebimento_gado"),
                                 {"id_item_recebimento_gado", "id_recebimento_gado", "quantidade"});
        Inserter curral(db, QStringLiteral("varko_pec.lote_abate_curral"),
                        {"id_item_recebimento_gado", "id_lote_abate", "numero_curral"});
        Inserter pesagem(db, QStringLiteral("varko_pec.carcaca_pesagem"),
                         {"id_carcaca_pesagem", "id_lote_abate", "sequencial", "peso"});
        Inserter acerto(db, QStringLiteral("varko_pec.acerto"),
                        {"id_acerto", "id_ordem_compra_gado", "data", "encerrado"});
        Inserter acertoLote(db, QStringLiteral("varko_pec.acerto_lote"), {"id_acerto", "id_lote_abate"});
        Inserter acertoForma(
            db, QStringLiteral("varko_pec.acerto_forma_pagamento"),
            {"id_acerto_forma_pagamento", "id_acerto", "sequencial_titulo_pagar", "situacao_pagamento"});
        Inserter acertoNota(db, QStringLiteral("varko_pec.acerto_nota_fiscal"),
                            {"id_acerto", "sequencial_nota_entrada"});
        Inserter titulo(db, QStringLiteral("varko_fin.titulo_pagar"),
                        {"sequencial_titulo_pagar", "codigo_empresa", "codigo_fornecedor", "data_emissao",
                         "data_vencimento", "valor"});
        Inserter pagamento(db, QStringLiteral("varko_fin.pagamento_titulo"),
                           {"sequencial_pagamento", "sequencial_titulo_pagar", "data", "valor_liquido"});
        Inserter conversao(db, QStringLiteral("varko_fin.conversao_titulo_pagar"),
                           {"sequencial_conversao", "codigo_empresa", "id_acerto", "data"});
        Inserter itemConversao(db, QStringLiteral("varko_fin.item_conversao_pagar"),
                               {"id_item_conversao_pagar", "sequencial_conversao", "sequencial_titulo_origem",
                                "sequencial_titulo_destino"});

        // Ranchers (each also a supplier, with one to three rural properties)
        // and the plant's other suppliers.
        const int firstRancher = 1001;
        // Rancher r gets id 1001 + r as both entity and supplier code. Names can repeat because
        // first name and surname are drawn independently.
        for (int r = 0; r < plan.ranchers; ++r) {
            const QString name =
                QStringLiteral("%1 %2").arg(QString::fromUtf8(kFirstNames[rng.between(0, std::size(kFirstNames) - 1)]),
                                            QString::fromUtf8(kSurnames[rng.between(0, std::size(kSurnames) - 1)]));
            // The document number is 10000000000 + r * 7919, padded to 11 digits, so rancher 2
            // gets 10000015838.
            entidade.add({firstRancher + r, name,
                          QStringLiteral("%1").arg(10000000000ll + r * 7919ll, 11, 10, QLatin1Char('0'))});
            fornecedor.add({firstRancher + r, firstRancher + r});
        }
        // The other suppliers, with ids 9001 upward, have no document number; manual conversions
        // move payables to them.
        const int firstSupplier = 9001;
        for (int s = 0; s < int(std::size(kSuppliers)); ++s) {
            entidade.add({firstSupplier + s, QString::fromUtf8(kSuppliers[s]), QVariant()});
            fornecedor.add({firstSupplier + s, firstSupplier + s});
        }

        // One counter per table is indexed by the enum below and kept across both companies, so
        // ids never repeat between companies. nextId increments before returning, so 1 is the
        // first id of every table.
        qint64 ids[16] = {};
        auto nextId = [&ids](int table) { return ++ids[table]; };
        enum {
            Ordem,
            Parcela,
            ItemOrdem,
            Lote,
            Receb,
            ItemReceb,
            Pesagem,
            Acerto,
            Forma,
            Titulo,
            Pagamento,
            Conversao,
            ItemConv,
            Nota,
            Alcada
        };

        for (const int company : kReportDemoCompanies) {
            // The first company buys at the plan's rate and the others at a quarter of it, never
            // below one: 90 per day gives 22, and 6 gives 1.
            const int perDay =
                company == kReportDemoCompanies[0] ? plan.ordersPerDay : std::max(1, plan.ordersPerDay / 4);
            // These maps, the payables and the lot numbers start empty for each company, so the
            // daily positions below count only that company's rows.
            std::map<QDate, qint64> comprado, faturado, realizado;  // cents per day
            std::vector<Payable> payables;
            // Holds the sum paid per payable. settle() makes no payment dated after asOf, so this
            // is the amount paid by that day.
            std::map<qint64, qint64> paidBeforeAsOf;
            std::set<qint64> converted;
            const QDate lastDay = plan.firstDay.addDays(plan.days - 1);
            std::map<QDate, int> lotNumber;

            // Each payment updates three places: the payment row, the day's realised total and the
            // payable's paid sum used for its open balance.
            auto pay = [&](qint64 payable, QDate when, qint64 cents) {
                pagamento.add({nextId(Pagamento), payable, day(when), money(cents)});
                realizado[when] += cents;
                paidBeforeAsOf[payable] += cents;
            };
            // Payments of a payable up to the day the data stands at: mostly on
            // the due day, some early or late, some in parts, a few not yet.
            auto settle = [&](const Payable& t) {
                // A payable due after asOf gets no payment and stays fully open.
                if (t.due > plan.asOf)
                    return;
                // Rolls 1 to 80 pay in full on the due day. Rolls 81 to 88 pay once on a weekday
                // from two days early to five days late, and 89 to 94 split the payment. Rolls 95
                // to 97 send two halves, and 98 to 100 leave the payable unpaid.
                const int roll = rng.between(1, 100);
                if (roll <= 80) {
                    pay(t.id, t.due, t.cents);
                } else if (roll <= 88) {
                    const QDate when = weekday(t.due.addDays(rng.between(-2, 5)));
                    if (when <= plan.asOf)
                        pay(t.id, when, t.cents);
                } else if (roll <= 94) {
                    // Pays 60 percent on the due day and the rest one to six days later, if that
                    // day is still by asOf: 12345 cents become 7407 and 4938.
                    const qint64 first = t.cents * 6 / 10;
                    pay(t.id, t.due, first);
                    const QDate when = weekday(t.due.addDays(rng.between(1, 6)));
                    if (when <= plan.asOf)
                        pay(t.id, when, t.cents - first);
                } else if (roll <= 97) {
                    // Two equal transfers on the same day.
                    pay(t.id, t.due, t.cents / 2);
                    pay(t.id, t.due, t.cents - t.cents / 2);
                }
            };
            // Records and returns the payable with its due date moved off Sunday; the issue date
            // is stored unchanged.
            auto newPayable = [&](int supplier, QDate issued, QDate due, qint64 cents) {
                Payable t{nextId(Titulo), company, supplier, weekday(due), cents};
                titulo.add({t.id, company, supplier, day(issued), day(t.due), money(cents)});
                payables.push_back(t);
                return t;
            };

            // No purchases on Sundays; every other day of the plan draws its own number of orders.
            for (QDate buy = plan.firstDay; buy <= lastDay; buy = buy.addDays(1)) {
                if (buy.dayOfWeek() == 7)
                    continue;
                // The day's order count varies by up to a third of perDay either way: 6 gives 4 to
                // 8 orders, while 1 always gives 1 because 1 / 3 is 0.
                const int orders = std::max(0, perDay + rng.between(-perDay / 3, perDay / 3));
                for (int n = 0; n < orders; ++n) {
                    const qint64 order = nextId(Ordem);
                    const int rancher = firstRancher + rng.between(0, plan.ranchers - 1);
                    const int heads = rng.between(12, 60);
                    // The price per head is drawn in cents between 2800.00 and 4800.00, so 20
                    // heads at 300000 give a total of 6000000 cents.
                    const qint64 total = qint64(heads) * rng.between(280000, 480000);
                    const QDate slaughter = weekday(buy.addDays(rng.between(1, 4)));
                    const int roll = rng.between(1, 100);
                    // Rolls 1 to 4 leave the order pending and 5 to 7 cancel it. Either way the
                    // order gets items, lots and receipts, but no pens, settlement or payables.
                    const bool pending = roll <= 4, cancelled = roll > 4 && roll <= 7;
                    // A slaughter counts as done only for an open order whose slaughter day is not
                    // after asOf; weighings and the release date depend on it.
                    const bool slaughtered = !pending && !cancelled && slaughter <= plan.asOf;

                    // Installments: cash, 15/30 days, or 0/15/30 days.
                    static const std::vector<std::pair<int, int>> plans[] = {
                        {{0, 100}}, {{15, 50}, {30, 50}}, {{0, 30}, {15, 30}, {30, 40}}};
                    // Each plan pairs the days after slaughter with a percentage of the total.
                    const auto& shares = plans[rng.between(0, 2)];
                    // When set, the installment rows store a zero amount and leave the value to
                    // the percentage; dues keep the real cents either way.
                    const bool byShare = rng.chance(15);  // value left to the share of the total
                    struct Due {
                        QDate date;
                        qint64 cents;
                    };
                    std::vector<Due> dues;
                    qint64 left = total;
                    for (size_t k = 0; k < shares.size(); ++k) {
                        // The last share takes whatever is left, so the shares always add up to
                        // total: 100001 cents at 30/30/40 give 30000, 30000 and 40001.
                        const qint64 cents = k + 1 == shares.size() ? left : total * shares[k].second / 100;
                        left -= cents;
                        const QDate date = weekday(slaughter.addDays(shares[k].first));
                        parcela.add(
                            {nextId(Parcela), order, day(date), byShare ? money(0) : money(cents), shares[k].second});
                        dues.push_back({date, cents});
                    }
                    // At least a third of the heads are 'Boi gordo'; the rest, if any, form a
                    // second item.
                    const int firstCategory = rng.between(heads / 3, heads);
                    itemOrdem.add({nextId(ItemOrdem), order, QStringLiteral("Boi gordo"), firstCategory});
                    if (firstCategory < heads)
                        itemOrdem.add({nextId(ItemOrdem), order, QStringLiteral("Vaca gorda"), heads - firstCategory});

                    // Lots: one, or two when the order is large.
                    const bool twoLots = heads > 35 && rng.chance(50);
                    const QDate released = slaughter.addDays(1);
                    qint64 lots[2] = {};
                    for (int k = 0; k < (twoLots ? 2 : 1); ++k) {
                        lots[k] = nextId(Lote);
                        // Lot numbers count up per slaughter day within the company, so two orders
                        // slaughtered on the same day get consecutive numbers. A split order marks
                        // both of its lots 'N'.
                        lote.add({lots[k], order, ++lotNumber[slaughter],
                                  twoLots ? QStringLiteral("N") : QStringLiteral("S"), day(slaughter),
                                  slaughtered && released <= plan.asOf ? day(released) : QVariant()});
                        if (slaughtered)
                            for (int w = 1; w <= 2; ++w)
                                pesagem.add({nextId(Pesagem), lots[k], w, double(rng.between(24000, 32000)) / 100});
                    }
                    // Receipts: one or two properties of the rancher, one or two trucks each.
                    int toReceive = heads, truck = 0;
                    // The loop ends once every head is placed, so a planned second property or
                    // truck may get no receipt.
                    const int properties = rng.between(1, 2);
                    for (int p = 0; p < properties && toReceive > 0; ++p) {
                        // Property ids derive from the rancher: rancher 1001 owns 10011 and 10012.
                        const int property = rancher * 10 + p + 1;
                        const int trucks = rng.between(1, 2);
                        for (int k = 0; k < trucks && toReceive > 0; ++k, ++truck) {
                            const bool last = p + 1 == properties && k + 1 == trucks;
                            // Earlier trucks carry 6 to 22 heads, capped by what is left. The last
                            // planned truck takes the remainder, so every head is received.
                            const int quantity = last ? toReceive : std::min(toReceive, rng.between(6, 22));
                            toReceive -= quantity;
                            const qint64 receipt = nextId(Receb);
                            // Receipts are dated the day before slaughter.
                            recebimento.add({receipt, order, property, day(slaughter.addDays(-1))});
                            const qint64 item = nextId(ItemReceb);
                            itemRecebimento.add({item, receipt, quantity});
                            // With two lots, trucks alternate between them by their running count
                            // across properties; otherwise every truck goes to the single lot.
                            if (!pending && !cancelled)
                                curral.add({item, lots[twoLots ? truck % 2 : 0], rng.between(1, 40)});
                        }
                    }

                    ordem.add({order, company, day(buy),
                               pending         ? QStringLiteral("PE")
                                   : cancelled ? QStringLiteral("CA")
                                               : QStringLiteral("AB"),
                               rancher, money(total), day(slaughter)});
                    // Pending and cancelled orders stop here, so their installments never enter
                    // the daily purchase totals.
                    if (pending || cancelled)
                        continue;

                    // Settlement two days after slaughter; most close a day later.
                    const QDate settled = slaughter.addDays(2);
                    // A settlement exists only two days after a done slaughter and only if that
                    // day is by asOf. It is closed if the next day is also by asOf, except in 4
                    // percent of cases. chance(4) is drawn only when the first two conditions
                    // hold, because && stops early.
                    const bool hasSettlement = slaughtered && settled <= plan.asOf;
                    const bool closed = hasSettlement && settled.addDays(1) <= plan.asOf && !rng.chance(4);
                    // Without a closed settlement, the installments count as bought on their due
                    // dates, and an open settlement, if one exists, records only its lots.
                    if (!closed) {
                        for (const Due& d : dues)
                            comprado[d.date] += d.cents;
                        if (hasSettlement) {
                            const qint64 a = nextId(Acerto);
                            acerto.add({a, order, day(settled), 0});
                            for (qint64 l : lots)
                                if (l)
                                    acertoLote.add({a, l});
                        }
                        continue;
                    }
                    const qint64 a = nextId(Acerto);
                    acerto.add({a, order, day(settled), 1});
                    for (qint64 l : lots)
                        if (l)
                            acertoLote.add({a, l});
                    const qint64 nota = nextId(Nota);
                    acertoNota.add({a, nota});
                    std::vector<Payable> settlementPayables;
                    for (const Due& d : dues) {
                        // Creates one payable per installment, issued on the settlement day. An
                        // installment due earlier, such as a cash one on the slaughter day, is
                        // moved to the settlement day.
                        const Payable t = newPayable(rancher, settled, std::max(d.date, settled), d.cents);
                        vencimentos.add({nota, t.id});
                        settlementPayables.push_back(t);
                    }
                    // Some payables are converted: automatically, into two later
                    // payables of the rancher, or by hand, into a payable to
                    // another supplier. The converted payable leaves the settlement.
                    const int conversionRoll = rng.between(1, 100);
                    // Rolls 1 to 10 convert automatically when there is more than one payable, and
                    // rolls 91 to 100 convert by hand. Only the settlement's first payable is
                    // converted.
                    const bool automatic = settlementPayables.size() > 1 && conversionRoll <= 10;
                    const bool manual = !automatic && conversionRoll > 90;
                    for (size_t k = 0; k < settlementPayables.size(); ++k) {
                        const Payable& t = settlementPayables[k];
                        const bool isConverted = k == 0 && (automatic || manual);
                        // Converted payables get 'V'. The others get 'C' in 95 of 100 cases and
                        // 'P' otherwise, and chance(95) is drawn only for those others.
                        acertoForma.add({nextId(Forma), a, t.id,
                                         isConverted          ? QStringLiteral("V")
                                             : rng.chance(95) ? QStringLiteral("C")
                                                              : QStringLiteral("P")});
                        if (!isConverted) {
                            settle(t);
                            continue;
                        }
                        converted.insert(t.id);
                        const qint64 c = nextId(Conversao);
                        // Automatic conversions point at the settlement; manual ones leave that
                        // column NULL.
                        conversao.add({c, company, automatic ? QVariant(a) : QVariant(), day(settled)});
                        if (automatic) {
                            // Creates two payables to the same supplier, due 10 and 20 days after
                            // the original date, with the second taking the odd cent: 100001
                            // become 50000 and 50001. Each destination is then paid like any other
                            // payable, while the converted source never is.
                            const qint64 half = t.cents / 2;
                            for (int part = 0; part < 2; ++part) {
                                const Payable dest = newPayable(t.supplier, settled, t.due.addDays(10 + 10 * part),
                                                                part ? t.cents - half : half);
                                itemConversao.add({nextId(ItemConv), c, t.id, dest.id});
                                settle(dest);
                            }
                        } else {
                            // A manual conversion moves the whole amount to one of the other
                            // suppliers, due 5 to 25 days later.
                            const int other = firstSupplier + rng.between(0, int(std::size(kSuppliers)) - 1);
                            const Payable dest = newPayable(other, settled, t.due.addDays(rng.between(5, 25)), t.cents);
                            itemConversao.add({nextId(ItemConv), c, t.id, dest.id});
                            settle(dest);
                        }
                    }
                }
            }

            // What is still open of each payable due on a day; a converted
            // payable is owed through its destinations.
            for (const Payable& t : payables) {
                // Gives the open balance per due day: the full amount when nothing was paid and
                // the unpaid part after a partial payment. Converted payables add nothing here
                // because their balance appears through their destinations.
                const qint64 open = t.cents - paidBeforeAsOf[t.id];
                if (open > 0 && !converted.count(t.id))
                    faturado[t.due] += open;
            }

            // The daily position of every day from the first purchase until
            // the last installment falls due.
            QDate end = lastDay.addDays(45);
            for (QDate d = plan.firstDay; d <= end; d = d.addDays(1)) {
                // Sundays get no budget. Other days get perDay times 150000.00, scaled by 80 to
                // 120 percent, so six orders a day give between 720000.00 and 1080000.00.
                const qint64 budget = d.dayOfWeek() == 7 ? 0 : qint64(perDay) * 15000000 * rng.between(80, 120) / 100;
                // Days with no entry read as zero. The available cash is the budget minus the
                // amounts bought, invoiced and paid on that day.
                const qint64 c = comprado[d], f = faturado[d], r = realizado[d];
                alcada.add({nextId(Alcada), company, day(d), money(budget), money(c), money(f), money(r),
                            money(budget - c - f - r)});
            }
        }
        // Sends every remaining partial chunk; without this step the rows still held in each
        // Inserter would never reach the database.
        for (Inserter* i :
             {&entidade,    &fornecedor,  &vencimentos,     &alcada,    &ordem,     &parcela,      &itemOrdem,
              &lote,        &recebimento, &itemRecebimento, &curral,    &pesagem,   &acerto,       &acertoLote,
              &acertoForma, &acertoNota,  &titulo,          &pagamento, &conversao, &itemConversao})
            i->flush();
        // Planner statistics, as a host that has been running keeps them.
        QSqlQuery analyze(db);
        // ANALYZE runs on the same connection inside the callback, and a failure raises
        // zdb::DbError just as a failed insert does.
        if (!analyze.exec(QStringLiteral("ANALYZE")))
            throw zdb::DbError(analyze.lastError().databaseText());
    });
}

}  // namespace hostdb
