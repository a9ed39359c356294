// The host functions behind the module's error dialog on a SQLite connection:
// the accounting inconsistency procedures, kept per session, and the online
// accounting check (see schema/sqlite/30_errors.sql).

#include "hostdb.h"

#include <QString>

#include <sqlite3.h>

namespace hostdb {

namespace {

// Runs statements on the function's own connection; false with the error set
// on the context when they fail.
bool execOn(sqlite3_context* ctx, const char* sql)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_result_error(ctx, error ? error : sqlite3_errmsg(db), -1);
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Records the pending inconsistencies of the session's current company (of
// every company when none is set), replacing what the session held.
void fnGravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (execOn(ctx,
               "DELETE FROM varko_fis.inconsistencia_contabilizacao;"
               "INSERT INTO varko_fis.inconsistencia_contabilizacao"
               " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
               " SELECT codigo_empresa, data, chave, especie, documento, descricao_erro"
               " FROM varko_fis.inconsistencia_pendente"
               " WHERE codigo_empresa = coalesce(pkg_varko_get_empresa(), codigo_empresa)"))
        sqlite3_result_null(ctx);
}

// Forgets what this session recorded; the pending inconsistencies stay until
// the documents are put right.
void fnZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (execOn(ctx, "DELETE FROM varko_fis.inconsistencia_contabilizacao"))
        sqlite3_result_null(ctx);
}

// The online accounting check of a posting in a company.
void fnVerifica(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM varko_fis.inconsistencia_pendente WHERE codigo_empresa = ?", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    sqlite3_bind_value(stmt, 1, argv[0]);
    const int rc = sqlite3_step(stmt);
    const qint64 count = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    if (count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray message =
        QStringLiteral("CTB_ONLINE - Contabilização online recusada: %1 inconsistência(s) na empresa %2")
            .arg(count)
            .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))))
            .toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

}  // namespace

void installErrorSqliteFunctions(sqlite3* handle)
{
    using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
    const struct {
        const char* name;
        int args;
        Fn fn;
    } functions[] = {
        {"pkg_inconsistencia_contabil_grava_inconsistencia", 0, fnGravaInconsistencia},
        {"pkg_inconsistencia_contabil_zera_inconsistencia", 0, fnZeraInconsistencia},
        {"pkg_inconsistencia_contabil_verifica", 1, fnVerifica},
    };
    for (const auto& f : functions)
        if (sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, f.fn, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

}  // namespace hostdb
