// The report's host functions on a SQLite connection. SQLite has neither
// packages nor schema-qualified functions, so each packaged name drops its
// schema and joins package and member with "_" (see schema/sqlite/20_report.sql).

#include "hostdb.h"

#include <sqlite3.h>

#include <iterator>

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
    resultOfQuery(ctx, 1,
                  "SELECT round(t.valor - coalesce((SELECT sum(pt.valor_liquido)"
                  "                                   FROM varko_fin.pagamento_titulo pt"
                  "                                  WHERE pt.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0), 2)"
                  "  FROM varko_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = ?1",
                  argv[0]);
}

// x / y as a real number that fails on a zero divisor the way Oracle and
// PostgreSQL do; SQLite itself would answer NULL and hide the fault.
void dividir(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double divisor = sqlite3_value_double(argv[1]);
    if (divisor == 0) {
        sqlite3_result_error(ctx, "division by zero", -1);
        return;
    }
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / divisor);
}

} // namespace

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
        {"dividir", 2, dividir, SQLITE_DETERMINISTIC},
        {"pkg_alcada_compra_diaria_qtde_lote_nao_faturados_oc", 1, qtdeLoteNaoFaturadosOc, 0},
        {"pkg_titulo_pagar_valor_aberto", 1, valorAberto, 0},
    };
    for (const auto& f : functions) {
        // The last function owns the cache and frees it with the connection.
        const bool owner = &f == &functions[std::size(functions) - 1];
        if (sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8 | f.flags, cache, f.fn, nullptr, nullptr,
                                       owner ? destroy : nullptr)
            != SQLITE_OK) {
            if (!owner) // a failing owner has freed it already
                delete cache;
            throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        }
    }
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, onStatementEnd, cache);
}

} // namespace hostdb
