// The host's packages on a SQLite connection, as application-defined
// functions (the names are listed in schema/sqlite/10_host.sql). State that a
// server keeps per session (current company, date language, session id) is
// kept per connection, in the user data of the functions.

#include "hostdb.h"
#include "hostsupport.h"
#include "oracle_format.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>

#include <array>
#include <optional>

namespace hostdb {

namespace {

// A date to_char wrote, by the stored text and the mask it was given.
struct ToCharMemo {
    // value holds the stored text of the date argument and mask the bytes of the mask (empty when
    // to_char had none); a null text marks a slot not yet written.
    QByteArray value, mask, text;
};

// One per connection, shared as user data by every function installSqliteFunctions registers, and
// freed with the varko_session_id function.
struct ConnectionState {
    // Drawn once by newSessionId when the functions are installed, so it is never 0 or 1.
    qint64 sessionId = 0;
    // Unset until pkg_varko_set_empresa gives a non-NULL value; pkg_varko_get_empresa returns NULL
    // while unset.
    std::optional<double> company;
    std::optional<qint64> clockOffset;  // seconds; the database's setting when unset
    NlsSettings nls;
    // The last dates written: a report asks for the same day's caption on
    // every row of that day. Cleared when the date settings change.
    std::array<ToCharMemo, 4> toCharMemo;
    // Counts memos written; the slot taken is this count modulo 4, so a fifth new date overwrites
    // the oldest.
    size_t toCharNext = 0;
};

// Valid only inside functions registered with a ConnectionState as their user data.
ConnectionState& state(sqlite3_context* ctx)
{
    return *static_cast<ConnectionState*>(sqlite3_user_data(ctx));
}

// A null view for SQL NULL, unlike the empty but non-null view of ''; the length is read after the
// text so it counts the UTF-8 bytes.
QByteArrayView bytes(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QByteArrayView(p, sqlite3_value_bytes(v)) : QByteArrayView();
}

// Keeps the same distinction: a null QString for NULL, an empty one for ''.
QString text(sqlite3_value* v)
{
    const QByteArrayView b = bytes(v);
    return b.data() ? QString::fromUtf8(b) : QString();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed on return.
void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// One statement on the function's own connection; the rows go to onRow.
// Returns false with the error set on the context when it fails.
template <typename OnRow>
bool run(sqlite3_context* ctx, const char* sql, std::initializer_list<QVariant> binds, OnRow onRow)
{
    // Prepared anew on each call and finalized before returning, so no statement stays open on the
    // connection.
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return false;
    }
    int i = 1;
    // Binds by position from 1: a null QVariant as NULL, a double as a real, and any other type as
    // its text.
    for (const QVariant& b : binds) {
        if (b.isNull()) {
            sqlite3_bind_null(stmt, i++);
        } else if (b.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i++, b.toDouble());
        } else {
            const QByteArray utf8 = b.toString().toUtf8();
            sqlite3_bind_text(stmt, i++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(stmt);
    // Finalized on the error path too; only SQLITE_DONE after the last row counts as success.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return false;
    }
    return true;
}

QString column(sqlite3_stmt* stmt, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)) : QString();
}

// A row of varko.host_setting, empty when absent; nullopt when the lookup
// failed, the error being set on the context already.
std::optional<QString> setting(sqlite3_context* ctx, const char* name)
{
    // Stays nullopt when no row matches; with several rows the last one wins.
    std::optional<QString> value;
    if (!run(ctx, "SELECT value FROM varko.host_setting WHERE name = ?", {QString::fromLatin1(name)},
             [&](sqlite3_stmt* s) { value = column(s, 0); }))
        return std::nullopt;
    // An absent setting reads as an empty, non-null string.
    return value ? value : QString();
}

void fnSessionId(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, state(ctx).sessionId);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The connection's own offset takes precedence over the stored CLOCK_OFFSET_SECONDS; e.g.
    // set_clock_offset(3600) makes sysdate an hour ahead of the local clock.
    qint64 seconds = 0;
    if (const auto& own = state(ctx).clockOffset) {
        seconds = *own;
    } else {
        const auto offset = setting(ctx, "CLOCK_OFFSET_SECONDS");
        // The lookup failed and its error is already on the context.
        if (!offset)
            return;
        // An empty or non-numeric setting converts to 0, the local clock unchanged.
        seconds = offset->toLongLong();
    }
    const QDateTime now = QDateTime::currentDateTime().addSecs(seconds);
    resultText(ctx, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// A procedure that sets one item of the session's state; NULL clears it.
template <typename T>
void setState(sqlite3_context* ctx, std::optional<T>& item, sqlite3_value* v, T (*read)(sqlite3_value*))
{
    // Called as a procedure: the result is always NULL.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        item.reset();
    else
        item = read(v);
    sqlite3_result_null(ctx);
}

void fnSetClockOffset(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    setState<qint64>(ctx, state(ctx).clockOffset, argv[0],
                     [](sqlite3_value* v) { return qint64(sqlite3_value_int64(v)); });
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    // On a failed lookup nothing more is set, leaving the error as the result; an absent USER
    // gives empty text.
    if (const auto user = setting(ctx, "USER"))
        resultText(ctx, user->toUpper());
}

void fnSetRole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString role = text(argv[0]).toUpper();
    const QString password = text(argv[1]);
    bool granted = false;
    // The digest is SHA-256 of salt followed by password, compared as lowercase hex with the
    // stored hash; an unknown role yields no row and so stays refused.
    if (!run(ctx, "SELECT salt, hash FROM varko.role_password WHERE role_name = ?", {role}, [&](sqlite3_stmt* s) {
            const QByteArray digest =
                QCryptographicHash::hash((column(s, 0) + password).toUtf8(), QCryptographicHash::Sha256);
            granted = digest.toHex() == column(s, 1).toLatin1();
        }))
        return;
    if (!granted) {
        const QByteArray message = QStringLiteral("missing or invalid password for role '%1'").arg(role).toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    sqlite3_result_null(ctx);
}

void fnSetNls(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The memos are cleared because their captions were formatted with the previous settings.
    state(ctx).nls = NlsSettings::brazilian();
    state(ctx).toCharMemo = {};
    sqlite3_result_null(ctx);
}

void fnSetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    setState<double>(ctx, state(ctx).company, argv[0], sqlite3_value_double);
}

void fnGetEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    // A whole company code comes back as an integer (2.0 as 2), any other as a real.
    const auto& company = state(ctx).company;
    if (!company)
        sqlite3_result_null(ctx);
    else if (*company == double(qint64(*company)))
        sqlite3_result_int64(ctx, qint64(*company));
    else
        sqlite3_result_double(ctx, *company);
}

void fnPermissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto user = setting(ctx, "USER");
    if (!user)
        return;
    int allowed = 0;
    // A NULL company is refused without a query; the user is upper-cased as fnUser returns it.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL &&
        !run(ctx, "SELECT 1 FROM varko.usuario_empresa WHERE usuario = ? AND codigo_empresa = ?",
             {user->toUpper(), sqlite3_value_double(argv[0])}, [&](sqlite3_stmt*) { allowed = 1; }))
        return;
    sqlite3_result_int(ctx, allowed);
}

void fnMensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString message = text(argv[0]);
    std::optional<QString> answer;
    // Rules are tried in ordem order and the first matching pattern wins; the guard skips every
    // later row, and \1 in its message is replaced by the first capture.
    if (!run(ctx, "SELECT padrao, mensagem FROM varko.mensagem_erro_regra ORDER BY ordem", {}, [&](sqlite3_stmt* s) {
            if (answer)
                return;
            const QRegularExpressionMatch m = QRegularExpression(column(s, 0)).match(message);
            if (m.hasMatch())
                answer = column(s, 1).replace(QLatin1String("\\1"), m.captured(1));
        }))
        return;
    // With no matching rule the message is returned unchanged.
    resultText(ctx, answer.value_or(message));
}

// Runs a statement for its effect; the result is NULL on success, the error otherwise.
void execFunction(sqlite3_context* ctx, const char* sql)
{
    if (run(ctx, sql, {}, [](sqlite3_stmt*) {}))
        sqlite3_result_null(ctx);
}

void fnGravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Copies every pending inconsistency into the table;
    // pkg_inconsistencia_contabil_zera_inconsistencia empties the pending ones.
    execFunction(ctx,
                 "INSERT INTO varko_fis.inconsistencia_contabilizacao"
                 " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                 " SELECT codigo_empresa, data, chave, especie, documento, descricao_erro"
                 " FROM varko_fis.inconsistencia_pendente");
}

void fnZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    execFunction(ctx, "DELETE FROM varko_fis.inconsistencia_pendente");
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    // A NULL value or a NULL mask gives NULL, as with the one-argument form on NULL.
    if (sqlite3_value_type(v) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArrayView mask = argc > 1 ? bytes(argv[1]) : QByteArrayView();
    // The numeric type counts text that looks like a number, so '12' is formatted as a number;
    // without a mask the value's own text is returned.
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double number = sqlite3_value_double(v);
        resultText(ctx, mask.isEmpty() ? text(v) : formatNumber(number, QString::fromUtf8(mask)));
        return;
    }
    ConnectionState& st = state(ctx);
    const QByteArrayView value = bytes(v);
    // A hit needs the same stored bytes and the same mask, so one day written with two masks takes
    // two slots.
    for (const ToCharMemo& m : st.toCharMemo)
        if (!m.text.isNull() && m.value == value && m.mask == mask) {
            sqlite3_result_text(ctx, m.text.constData(), int(m.text.size()), SQLITE_TRANSIENT);
            return;
        }
    // Only texts parseStoredDate reads as a date get this far; anything else is an error.
    const QDateTime when = parseStoredDate(text(v));
    if (!when.isValid()) {
        sqlite3_result_error(ctx, "to_char: not a date or number", -1);
        return;
    }
    ToCharMemo& memo = st.toCharMemo[st.toCharNext++ % st.toCharMemo.size()];
    memo = {value.toByteArray(), mask.toByteArray(),
            formatDate(when, mask.isEmpty() ? st.nls.dateFormat : QString::fromUtf8(mask), st.nls).toUtf8()};
    sqlite3_result_text(ctx, memo.text.constData(), int(memo.text.size()), SQLITE_TRANSIENT);
}

qint64 newSessionId()
{
    // Rows of a session outlive its connection in the file, so the id must
    // not repeat across processes; 1 stands for "another session" in demos.
    qint64 id;
    // Shifting by 2 keeps 62 random bits, so the id is never negative; the loop rejects 0 and 1.
    do
        id = qint64(QRandomGenerator::system()->generate64() >> 2);
    while (id <= 1);
    return id;
}

}  // namespace

void installSqliteFunctions(QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    // Shared by every function registered below; the varko_session_id registration alone frees it.
    auto* st = new ConnectionState;
    st->sessionId = newSessionId();
    using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
    const struct {
        const char* name;
        int args;
        Fn fn;
        int flags;
    } functions[] = {
        {"sysdate", 0, fnSysdate, 0},
        {"set_clock_offset", 1, fnSetClockOffset, SQLITE_DIRECTONLY},
        {"user", 0, fnUser, 0},
        {"set_role", 2, fnSetRole, SQLITE_DIRECTONLY},
        {"set_nls_parameters", 0, fnSetNls, SQLITE_DIRECTONLY},
        {"pkg_varko_set_empresa", 1, fnSetEmpresa, SQLITE_DIRECTONLY},
        {"pkg_varko_get_empresa", 0, fnGetEmpresa, 0},
        {"permissao_empresa", 1, fnPermissaoEmpresa, 0},
        {"pkg_erro_mensagem_erro", 1, fnMensagemErro, 0},
        {"pkg_inconsistencia_contabil_grava_inconsistencia", 0, fnGravaInconsistencia, SQLITE_DIRECTONLY},
        {"pkg_inconsistencia_contabil_zera_inconsistencia", 0, fnZeraInconsistencia, SQLITE_DIRECTONLY},
        {"to_char", 1, fnToChar, 0},
        {"to_char", 2, fnToChar, 0},
    };
    // These registrations pass no destructor, so none of them frees the shared state.
    for (const auto& f : functions) {
        if (sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8 | f.flags, st, f.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    // Registered last: it owns the state and frees it with the connection
    // (or when a second installation replaces it).
    if (sqlite3_create_function_v2(handle, "varko_session_id", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, st, fnSessionId,
                                   nullptr, nullptr,
                                   [](void* p) { delete static_cast<ConnectionState*>(p); }) != SQLITE_OK)
        throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    // LIKE compares case-sensitively, as on the production server: the
    // session handoff must leave "*bde*" rows alone.
    if (sqlite3_exec(handle, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw zdb::DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    // The report and error functions are installed on the same handle once the host functions are
    // in place.
    installReportSqliteFunctions(handle);
    installErrorSqliteFunctions(handle);
}

}  // namespace hostdb
