// The report's host functions on a SQLite connection. SQLite has neither
// packages nor schema-qualified functions, so each packaged name drops its
// schema and joins package and member with "_" (see schema/sqlite/20_report.sql).

#include "Decimal.h"
#include "hostdb.h"

#include <sqlite3.h>

#include <iterator>
#include <optional>
#include <stdexcept>

namespace hostdb {
namespace {

// The statements of the functions, prepared once per connection: parsing
// them anew on every call costs more than running them. SQLite refuses to
// close a connection that still holds a prepared statement, so the cache is
// emptied whenever a statement other than its own finishes, which the
// calling statement always does last.
struct StatementCache {
    sqlite3_stmt* statements[2] = {};
    ~StatementCache() { clear(); }
    void clear()
    {
        for (sqlite3_stmt*& s : statements) {
            sqlite3_finalize(s);
            s = nullptr;
        }
    }
};

int onStatementEnd(unsigned, void* cache, void* statement, void*)
{
    auto* c = static_cast<StatementCache*>(cache);
    if (statement != c->statements[0] && statement != c->statements[1])
        c->clear();
    return 0;
}

// Runs a one-value query with one integer parameter on the calling
// connection and hands its value back as the function's result.
void resultOfQuery(sqlite3_context* ctx, int slot, const char* sql, sqlite3_value* arg)
{
    if (sqlite3_value_type(arg) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt*& stmt = static_cast<StatementCache*>(sqlite3_user_data(ctx))->statements[slot];
    int rc = stmt ? SQLITE_OK : sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_value(stmt, 1, arg);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
        else if (rc == SQLITE_DONE)
            sqlite3_result_null(ctx);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    if (stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
}

// varko_pec.pkg_alcada_compra_diaria.qtde_lote_nao_faturados_oc: lots of a
// purchase order that no closed settlement has invoiced yet.
void qtdeLoteNaoFaturadosOc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultOfQuery(ctx, 0,
                  "SELECT count(*) FROM varko_pec.lote_abate l"
                  " WHERE l.id_ordem_compra_gado = ?1"
                  "   AND NOT EXISTS (SELECT 1 FROM varko_pec.acerto_lote al"
                  "                     JOIN varko_pec.acerto ac ON ac.id_acerto = al.id_acerto"
                  "                    WHERE al.id_lote_abate = l.id_lote_abate AND ac.encerrado = 1)",
                  argv[0]);
}

// varko_fin.pkg_titulo_pagar.valor_aberto: a payable's value less its
// payments, in cents (amounts are binary reals here, and a paid payable must
// come out 0, not 1e-13); NULL for an unknown payable.
void valorAberto(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultOfQuery(
        ctx, 1,
        "SELECT round(t.valor - coalesce((SELECT sum(pt.valor_liquido)"
        "                                   FROM varko_fin.pagamento_titulo pt"
        "                                  WHERE pt.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0), 2)"
        "  FROM varko_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = ?1",
        argv[0]);
}

// Decimal arithmetic on SQLite, which only has binary reals: shares of an
// order must add up to exactly 100 % where the host's NUMBER says so.

// A number argument as a decimal: integers exactly, reals as the shortest
// decimal that reads back as the same real (the amount as written), texts as
// written (a decimal handed on by another of these functions).
std::optional<Decimal> decimalArgument(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return Decimal(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Decimal::fromDouble(sqlite3_value_double(v));
    default: break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (const auto d = Decimal::fromText(QByteArrayView(text, sqlite3_value_bytes(v)).trimmed()))
        return d;
    throw std::invalid_argument("not a number");
}

// The running sum of an aggregate; SQLite hands out zeroed memory per group.
struct DecimalSum {
    Decimal* sum;
};

DecimalSum* sumOf(sqlite3_context* ctx, bool create)
{
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, create ? int(sizeof(DecimalSum)) : 0));
    if (s && !s->sum && create)
        s->sum = new Decimal;
    return s;
}

void addToSum(sqlite3_context* ctx, const std::optional<Decimal>& term)
{
    if (!term)
        return;  // NULL adds nothing, as in sum()
    DecimalSum* s = sumOf(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    *s->sum = *s->sum + *term;
}

// An aggregate's step: the term of one row, or the error of computing it.
template <typename Term>
void step(sqlite3_context* ctx, Term term)
{
    try {
        addToSum(ctx, term());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// porcentagem_faturada(quantidade, quantidade_prevista): the sum of
// (quantidade / quantidade_prevista) * 100, as decimal text for
// valor_comprado_aberto; NULL without terms. A zero divisor fails.
void porcentagemFaturadaStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    step(ctx, [&]() -> std::optional<Decimal> {
        const auto quantidade = decimalArgument(argv[0]);
        const auto prevista = decimalArgument(argv[1]);
        if (!quantidade || !prevista)
            return std::nullopt;
        return quantidade->dividedBy(*prevista) * Decimal(100);
    });
}

void porcentagemFaturadaFinal(sqlite3_context* ctx)
{
    DecimalSum* s = sumOf(ctx, false);
    if (!s || !s->sum) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = s->sum->toText();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    delete s->sum;
    s->sum = nullptr;
}

// x * p / 100, exact.
Decimal percentOf(const Decimal& x, const Decimal& p)
{
    static const Decimal hundredth = *Decimal::fromText("0.01");
    return x * p * hundredth;
}

// valor_comprado_aberto(lotes_nao_faturados, porcentagem_faturada,
// valor_parcela, valor_total, porcentagem): the sum over installments of
// what is bought and not yet invoiced. With P the order's invoicing
// percentage (absent: 0), V the installment's value (absent: 0) and S its
// share of the order total: 0 once every lot is invoiced or when P > 100;
// for 0 < P < 100 what P leaves of V (of S when V is 0); otherwise V (S).
void valorCompradoAbertoStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    step(ctx, [&]() -> std::optional<Decimal> {
        const auto lotes = decimalArgument(argv[0]);
        if (lotes && lotes->sign() == 0)
            return Decimal();
        const Decimal p = decimalArgument(argv[1]).value_or(Decimal());
        const Decimal v = decimalArgument(argv[2]).value_or(Decimal());
        if (p > Decimal(100))
            return Decimal();
        std::optional<Decimal> base = v;
        if (v.sign() == 0) {
            const auto total = decimalArgument(argv[3]);
            const auto share = decimalArgument(argv[4]);
            if (!total || !share)
                return std::nullopt;
            base = percentOf(*total, *share);
        }
        if (p.sign() > 0 && p < Decimal(100))
            return *base - percentOf(*base, p);
        return base;
    });
}

void valorCompradoAbertoFinal(sqlite3_context* ctx)
{
    DecimalSum* s = sumOf(ctx, false);
    if (!s || !s->sum) {
        sqlite3_result_null(ctx);
        return;
    }
    // A binary real from here on: the amount is only shown and added up.
    sqlite3_result_double(ctx, s->sum->toDouble());
    delete s->sum;
    s->sum = nullptr;
}

}  // namespace

void installReportSqliteFunctions(sqlite3* handle)
{
    auto* cache = new StatementCache;
    void (*destroy)(void*) = [](void* p) { delete static_cast<StatementCache*>(p); };
    const struct {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        int flags;
    } functions[] = {
        {"pkg_alcada_compra_diaria_qtde_lote_nao_faturados_oc", 1, qtdeLoteNaoFaturadosOc, 0},
        {"pkg_titulo_pagar_valor_aberto", 1, valorAberto, 0},
    };
    for (const auto& f : functions) {
        // The last function owns the cache and frees it with the connection.
        const bool owner = &f == &functions[std::size(functions) - 1];
        if (sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8 | f.flags, cache, f.fn, nullptr, nullptr,
                                       owner ? destroy : nullptr) != SQLITE_OK) {
            if (!owner)  // a failing owner has freed it already
                delete cache;
            throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        }
    }
    const struct {
        const char* name;
        int args;
        void (*step)(sqlite3_context*, int, sqlite3_value**);
        void (*final)(sqlite3_context*);
    } aggregates[] = {
        {"porcentagem_faturada", 2, porcentagemFaturadaStep, porcentagemFaturadaFinal},
        {"valor_comprado_aberto", 5, valorCompradoAbertoStep, valorCompradoAbertoFinal},
    };
    for (const auto& a : aggregates)
        if (sqlite3_create_function_v2(handle, a.name, a.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, nullptr, a.step, a.final, nullptr) != SQLITE_OK)
            throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, onStatementEnd, cache);
}

}  // namespace hostdb
