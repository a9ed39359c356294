// Times the report's four statements on the large demo plant and on one with
// half its days, on SQLite and PostgreSQL, against the floor: reading every
// row of every table the analytic statement reads.
//
//   bench_queries [--pg postgresql://USER@HOST:PORT/postgres] [--dir FOLDER] [--runs N]
//
// Without --pg, ZID_TEST_PG names the server; without either, SQLite only.
//
//   bench_queries --month URL [URL...] [--runs N]
//
// times the analytic statement of company 1 over November 2026 on existing
// host databases (`zid050 demo-db --size large --history N`), each beside the
// first: the cost of one period against the length of the history.
//
//   bench_queries --peer FOLDER [--pg URL] [--runs N]
//
// times the analytic statement of company 1 over 2026 on the SQLite host
// database in FOLDER and on the PostgreSQL one at URL (the same rows), beside
// DuckDB on one thread running the SQLite text over the rows of FOLDER
// (duckdb_peer.mjs, installed by npm ci into the build folder). The rows and
// their sums must agree, or the figures mean nothing: exit 1.

#include "hostdb.h"
#include "hostsupport.h"
#include "report_demo.h"
#include "statements.h"
#include "zdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// The twenty tables the floor reads in full, one SELECT * each per run.
const char* const kTables[] = {"varko_pec.alcada_compra_diaria",
                               "varko_pec.ordem_compra_gado",
                               "varko_pec.forma_pagamento_ordem_compra",
                               "varko_pec.item_ordem_compra_gado",
                               "varko_pec.lote_abate",
                               "varko_pec.recebimento_gado",
                               "varko_pec.item_recebimento_gado",
                               "varko_pec.lote_abate_curral",
                               "varko_pec.acerto",
                               "varko_pec.acerto_lote",
                               "varko_pec.carcaca_pesagem",
                               "varko_pec.acerto_forma_pagamento",
                               "varko_pec.acerto_nota_fiscal",
                               "varko_ven.entidade",
                               "varko_fin.titulo_pagar",
                               "varko_fin.pagamento_titulo",
                               "varko_fin.conversao_titulo_pagar",
                               "varko_fin.item_conversao_pagar",
                               "varko_mat.fornecedor",
                               "varko_mat.vencimentos_nota"};

// Shared by every reporting function. Callers flush after each line so results show while the rest
// still runs.
QTextStream out(stdout);

// Processor time this thread has used so far; e.g. 2 s and 500000000 ns give 2500 ms. Only the
// difference of two readings is used.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best and median of several runs in milliseconds: wall-clock time, and the
// processor time of this thread (all of SQLite's work; none of the PostgreSQL
// server's), which the other programs on a shared machine do not inflate.
struct Time {
    double wall = 0, cpu = 0;
    double medianWall = 0, medianCpu = 0;
};

// Runs body the given number of times and sorts wall and processor times separately, so the best
// of each can come from different runs. The median is element size / 2: the middle of 3, or the
// upper middle of 4. runs must be at least 1, which main ensures.
Time timeRuns(int runs, const std::function<void()>& body)
{
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        // The processor clock is read before the wall timer starts and after it is read, so its
        // interval encloses the wall interval.
        const double cpu = threadCpuMs();
        t.start();
        body();
        walls.push_back(t.nsecsElapsed() / 1e6);
        cpus.push_back(threadCpuMs() - cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls.front(), cpus.front(), walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// A new host database with the report's data of the plan; returns its URL.
QString createDatabase(const QString& pgServer, const QString& folder, const QString& name,
                       const hostdb::ReportDemoPlan& plan)
{
    // Each call builds the database afresh, so figures never include rows left from an earlier
    // run.
    QString url;
    if (pgServer.isEmpty()) {
        const QString dir = folder + u'/' + name;
        // Deletes any earlier folder of this name, recreates it and fills it with the host's empty
        // database files.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        hostdb::createSqliteFiles(dir);
        url = QStringLiteral("sqlite:") + dir;
    } else {
        hostdb::ScopedConnection admin(pgServer, QStringLiteral("bench-admin"));
        // Dropped and then created through the admin connection. The name goes into the text
        // unquoted, so it must be a plain identifier such as zid_bench_full.
        for (const QString& sql : {QStringLiteral("DROP DATABASE IF EXISTS %1"), QStringLiteral("CREATE DATABASE %1")})
            hostdb::execScript(admin.db(), sql.arg(name));
        url = pgServer.left(pgServer.lastIndexOf(u'/') + 1) + name;
    }
    {
        // The inner block ends this connection's lifetime before the URL is returned and reopened
        // under another name by measure.
        hostdb::ScopedConnection create(url, QStringLiteral("bench-create"));
        hostdb::createSchema(create.db());
        // The schema is created first, then every demo row is written inside one transaction.
        hostdb::inTransaction(create.db(), [&] { hostdb::generateReportDemo(create.db(), plan, 1); });
    }
    return url;
}

// statements follows the id order in measure: Q_empresa, Q_Sintetico, Q_TotalGeral, Q_Analitico.
// rows counts one full floor pass, and analyticRows counts the analytic statement's result.
struct Figures {
    Time statements[4];
    Time floor;
    qint64 rows;
    int analyticRows;
};

Figures measure(const QString& url, const hostdb::ReportDemoPlan& plan, int runs)
{
    // Value-initialised, so rows and analyticRows start at zero.
    Figures f{};
    zdb::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(url);
    // Installed as afterConnect: given the database, it starts a host session on that database's
    // connection.
    database.afterConnect = [](zdb::Database& d) {
        QSqlDatabase c = d.connection();
        hostdb::startHostSession(c);
    };
    const char* ids[] = {"Q_empresa", "Q_Sintetico", "Q_TotalGeral", "Q_Analitico"};
    for (int i = 0; i < 4; ++i) {
        // A new Query each run, so every run pays for setting the statement, binding and opening,
        // not for fetching alone.
        f.statements[i] = timeRuns(runs, [&] {
            zdb::Query q(QStringLiteral("Data_Base"));
            q.setStatement(QLatin1String(ids[i]));
            // Q_empresa takes no parameters. The other three get company 1 and a range from
            // firstDay to 45 days past the plan's length; e.g. days = 100 ends at firstDay + 145.
            if (i > 0) {
                q.paramByName(QStringLiteral("codigo_empresa")).setFloat(1);
                q.paramByName(QStringLiteral("data_inicial")).setDate(plan.firstDay);
                q.paramByName(QStringLiteral("data_final")).setDate(plan.firstDay.addDays(plan.days + 45));
            }
            q.open();
            // Set on every run over unchanged data, so the last run's count stands.
            if (i == 3)
                f.analyticRows = q.recordCount();
        });
    }
    // The floor reads every row of every listed table forward-only, over the same connection the
    // statements used.
    f.floor = timeRuns(runs, [&] {
        QSqlDatabase db = database.connection();
        // Reset at the start of each run, so rows holds one pass, not the sum over runs.
        f.rows = 0;
        for (const char* table : kTables) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(table)))
                throw zdb::DbError(q.lastError().text());
            const int columns = q.record().count();
            while (q.next()) {
                // Every column value is fetched and dropped, so the pass pays for converting each
                // value and not only for stepping through rows.
                for (int c = 0; c < columns; ++c)
                    q.value(c);
                ++f.rows;
            }
        }
    });
    // Closed before the Database object is destroyed, so the next database measured under the same
    // name starts from a new connection.
    database.close();
    return f;
}

// Q_Analitico of company 1 over a period, open.
void openAnalytic(zdb::Query& q, QDate from, QDate to)
{
    q.setStatement(QStringLiteral("Q_Analitico"));
    q.paramByName(QStringLiteral("codigo_empresa")).setFloat(1);
    q.paramByName(QStringLiteral("data_inicial")).setDate(from);
    q.paramByName(QStringLiteral("data_final")).setDate(to);
    q.open();
}

void registerDatabase(zdb::Database& database, const QString& url)
{
    database.setDriverName(url);
    // The same session start as measure installs, shared by the month and peer modes.
    database.afterConnect = [](zdb::Database& d) {
        QSqlDatabase c = d.connection();
        hostdb::startHostSession(c);
    };
}

// Milliseconds of one analytic run over November 2026 on an existing database,
// min and median of runs: processor time of the thread on SQLite, wall clock
// on a server.
void compareMonth(const QStringList& urls, int runs)
{
    // Each line shows min / median to one decimal, the last run's row count, and the ratio of its
    // minimum to the first URL's minimum.
    out << "analitico, company 1, 01/11/2026-30/11/2026, ms min / median of " << runs << "\n";
    // Zero means no base yet. The first URL's minimum becomes the divisor for every later line, so
    // the first line reads x1.00.
    double first = 0;
    for (const QString& url : urls) {
        zdb::Database database(QStringLiteral("Data_Base"));
        registerDatabase(database, url);
        const bool server = zdb::ConnectionSpec::parse(url).dialect != zdb::Dialect::SQLite;
        int rows = 0;
        const Time t = timeRuns(runs, [&] {
            zdb::Query q(QStringLiteral("Data_Base"));
            openAnalytic(q, QDate(2026, 11, 1), QDate(2026, 11, 30));
            rows = q.recordCount();
        });
        database.close();
        // Servers are judged by wall clock because their work is outside this thread; SQLite is
        // judged by this thread's processor time.
        const double min = server ? t.wall : t.cpu, median = server ? t.medianWall : t.medianCpu;
        if (first == 0)
            first = min;
        out << QStringLiteral("%1: %2 / %3 (%4 rows), x%5 of the first\n")
                   .arg(url)
                   .arg(min, 0, 'f', 1)
                   .arg(median, 0, 'f', 1)
                   .arg(rows)
                   .arg(min / first, 0, 'f', 2);
        // Flushed after each database so results appear during long runs.
        out.flush();
    }
}

// What a run of the analytic statement gave: best time, rows and the sums
// of its three amount columns.
struct Outcome {
    // Either filled whole from timeRuns or built field by field from DuckDB's JSON.
    Time time;
    int rows = 0;
    double comprado = 0, faturado = 0, realizada = 0;
};

Outcome runAnalyticYear(const QString& url, int runs)
{
    Outcome o;
    zdb::Database database(QStringLiteral("Data_Base"));
    registerDatabase(database, url);
    o.time = timeRuns(runs, [&] {
        zdb::Query q(QStringLiteral("Data_Base"));
        openAnalytic(q, QDate(2026, 1, 1), QDate(2026, 12, 31));
        o.rows = q.recordCount();
        // The sums are reset inside each run, so they hold one pass over the rows, not the total
        // over all runs.
        o.comprado = o.faturado = o.realizada = 0;
        // Walks from the first row to eof, adding each row's three parcela columns as floats.
        for (q.first(); !q.eof(); q.next()) {
            o.comprado += q.fieldByName(QStringLiteral("parcela_comprado")).asFloat();
            o.faturado += q.fieldByName(QStringLiteral("parcela_faturado")).asFloat();
            o.realizada += q.fieldByName(QStringLiteral("parcela_realizada")).asFloat();
        }
    });
    database.close();
    return o;
}

// DuckDB's figures from duckdb_peer.mjs, installed with the lock file's
// versions into the build folder when they are not there yet.
Outcome runDuckdb(const QString& folder, int runs)
{
    // Both folders are fixed at build time by the ZID_SOURCE_DIR and ZID_DUCKDB_PEER_DIR macros.
    const QString source = QStringLiteral(ZID_SOURCE_DIR "/bench/queries");
    const QDir peer(QStringLiteral(ZID_DUCKDB_PEER_DIR));
    QDir().mkpath(peer.path());
    // Throws with the process's trimmed error output appended to what.
    auto fail = [](const QString& what, QProcess& p) {
        throw zdb::DbError(what + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError()).trimmed());
    };
    // True only when both files open and their bytes match, so a missing copy counts as different.
    auto sameFile = [&](const char* name) {
        QFile a(source + u'/' + QLatin1String(name)), b(peer.filePath(QLatin1String(name)));
        return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    };
    // Each of the three files is recopied only when it differs from the source one.
    for (const char* name : {"package.json", "package-lock.json", "duckdb_peer.mjs"}) {
        if (sameFile(name))
            continue;
        QFile::remove(peer.filePath(QLatin1String(name)));
        if (!QFile::copy(source + u'/' + QLatin1String(name), peer.filePath(QLatin1String(name))))
            throw zdb::DbError(QStringLiteral("Cannot copy %1 into %2").arg(QLatin1String(name), peer.path()));
        // A changed package.json or package-lock.json deletes npm's hidden lock file under
        // node_modules, which forces npm ci below. A changed script alone does not.
        if (qstrcmp(name, "duckdb_peer.mjs") != 0)
            QFile::remove(peer.filePath(QStringLiteral("node_modules/.package-lock.json")));
    }
    // npm writes node_modules/.package-lock.json when it installs, so its absence means nothing is
    // installed for the current package files.
    if (!QFile::exists(peer.filePath(QStringLiteral("node_modules/.package-lock.json")))) {
        QProcess ci;
        ci.setWorkingDirectory(peer.path());
        ci.start(QStringLiteral("npm"), {"ci", "--no-audit", "--no-fund"});
        // Allows ten minutes (600000 ms) for the install. A timeout or non-zero exit throws.
        if (!ci.waitForFinished(600000) || ci.exitCode() != 0)
            fail(QStringLiteral("npm ci could not install @duckdb/node-api"), ci);
    }
    QProcess node;
    node.start(QStringLiteral("node"),
               {peer.filePath(QStringLiteral("duckdb_peer.mjs")), "--db", folder, "--statement",
                QStringLiteral(ZID_SOURCE_DIR "/reports/sql/sqlite.sql"), "--runs", QString::number(runs)});
    // Allows thirty minutes (1800000 ms) for all runs. A crash, timeout or non-zero exit throws
    // with the script's error output.
    if (!node.waitForFinished(1800000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        fail(QStringLiteral("duckdb_peer.mjs failed"), node);
    // The script's standard output is read as one JSON object. A missing numeric key reads as 0.
    const QJsonObject json = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    Outcome o;
    o.time.wall = json[QLatin1String("ms")].toDouble();
    o.time.cpu = json[QLatin1String("cpuMs")].toDouble();
    o.time.medianWall = json[QLatin1String("msMedian")].toDouble();
    o.time.medianCpu = json[QLatin1String("cpuMsMedian")].toDouble();
    o.rows = json[QLatin1String("rows")].toInt();
    o.comprado = json[QLatin1String("comprado")].toDouble();
    o.faturado = json[QLatin1String("faturado")].toDouble();
    o.realizada = json[QLatin1String("realizada")].toDouble();
    out << "duckdb " << json[QLatin1String("duckdb")].toString() << ", 1 thread, tables loaded in "
        << json[QLatin1String("loadMs")].toDouble() << " ms (not counted)\n";
    return o;
}

// Our figures beside DuckDB's; false when the rows or sums differ.
bool compareWithDuckdb(const QString& folder, const QString& pg, int runs)
{
    QList<std::pair<QString, Outcome>> outcomes;
    // DuckDB goes first because the first outcome is the reference for the row and sum checks and
    // for every ratio, so its own line shows x1.00.
    outcomes.append({QStringLiteral("duckdb"), runDuckdb(folder, runs)});
    outcomes.append({QStringLiteral("sqlite"), runAnalyticYear(QStringLiteral("sqlite:") + folder, runs)});
    if (!pg.isEmpty())
        outcomes.append({QStringLiteral("postgresql"), runAnalyticYear(pg, runs)});
    const Outcome& peer = outcomes.first().second;
    out << "analitico, company 1, 01/01/2026-31/12/2026, min / median of " << runs
        << " runs, ms wall clock\n(processor time in brackets: SQLite's thread, DuckDB's process; the ratios to DuckDB, of "
           "the minimums\nand of the medians, compare processor times for SQLite, the server's wall clock for "
           "PostgreSQL)\n";
    bool same = true;
    for (const auto& [name, o] : outcomes) {
        // Amounts are summed as binary reals on our side; a cent apart over
        // the year is the same money.
        const bool agrees = o.rows == peer.rows && std::abs(o.comprado - peer.comprado) < 0.01 &&
            std::abs(o.faturado - peer.faturado) < 0.01 && std::abs(o.realizada - peer.realizada) < 0.01;
        same = same && agrees;
        // Only postgresql is compared by wall clock. sqlite's thread time and DuckDB's process
        // time are compared as processor times.
        const bool inProcess = name != QLatin1String("postgresql");
        const double ratio = inProcess ? o.time.cpu / peer.time.cpu : o.time.wall / peer.time.wall;
        const double medianRatio =
            inProcess ? o.time.medianCpu / peer.time.medianCpu : o.time.medianWall / peer.time.medianWall;
        // %4 holds the bracketed processor times and stays empty for PostgreSQL. %11 appends ROWS
        // DIFFER when this outcome disagrees with DuckDB's.
        out << QStringLiteral("%1 %2 / %3 ms%4 | %5 rows, comprado %6, faturado %7, realizado %8 | x%9 / x%10 of "
                              "duckdb%11\n")
                   .arg(name, -10)
                   .arg(o.time.wall, 8, 'f', 1)
                   .arg(o.time.medianWall, 0, 'f', 1)
                   .arg(inProcess
                            ? QStringLiteral(" [%1 / %2]").arg(o.time.cpu, 0, 'f', 1).arg(o.time.medianCpu, 0, 'f', 1)
                            : QString())
                   .arg(o.rows)
                   .arg(o.comprado, 0, 'f', 2)
                   .arg(o.faturado, 0, 'f', 2)
                   .arg(o.realizada, 0, 'f', 2)
                   .arg(ratio, 0, 'f', 2)
                   .arg(medianRatio, 0, 'f', 2)
                   .arg(agrees ? QString() : QStringLiteral(" ROWS DIFFER"));
        out.flush();
    }
    // False when any outcome disagreed; main turns that into exit status 1.
    return same;
}

}  // namespace

// Three modes, chosen by the first argument: --month, --peer followed by a folder, or the default
// half/full comparison.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The environment variable gives the default server; --pg overrides it in peer and default
    // modes, and --month never uses it.
    QString pg = qEnvironmentVariable("ZID_TEST_PG");
    QString folder = QDir::tempPath() + QLatin1String("/zid050-bench");
    // Three runs unless --runs asks otherwise. Values below 1, or non-numbers, become 1.
    int runs = 3;
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--month")) {
        QStringList urls;
        // Every argument other than --runs and its value is taken as a database URL, in order. The
        // first one is the base for the ratios.
        for (int i = 2; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
                runs = std::max(1, args[++i].toInt());
            else
                urls << args[i];
        }
        try {
            // Runs before compareMonth, whose queries set statements by id such as Q_Analitico.
            reports::loadStatements();
            hostdb::installOpenHook();
            compareMonth(urls, runs);
        } catch (const zdb::DbError& e) {
            QTextStream(stderr) << e.message() << "\n";
            return 1;
        }
        return 0;
    }
    // --peer needs a folder after it; without one, the arguments are handled by the default mode.
    const bool peer = args.value(1) == QLatin1String("--peer") && args.size() > 2;
    // Options are read as name/value pairs, starting at index 3 in peer mode (past the folder) or
    // at 1 otherwise. For "--peer F --pg U --runs 5", --pg is read at 3 and --runs at 5. An
    // unknown name skips its whole pair.
    for (int i = peer ? 3 : 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pg"))
            pg = args[i + 1];
        else if (args[i] == QLatin1String("--dir"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    if (peer) {
        try {
            reports::loadStatements();
            hostdb::installOpenHook();
            // A disagreement between the engines exits 1, the same as an error.
            return compareWithDuckdb(args[2], pg, runs) ? 0 : 1;
        } catch (const zdb::DbError& e) {
            QTextStream(stderr) << e.message() << "\n";
            return 1;
        }
    }
    try {
        reports::loadStatements();
        hostdb::installOpenHook();
        const hostdb::ReportDemoPlan full = hostdb::ReportDemoPlan::forSize(hostdb::DemoSize::Large);
        hostdb::ReportDemoPlan half = full;
        // The half plan keeps the first day and halves the days. asOf is moved so it sits as far
        // before the half plan's last day as the full plan's asOf sits before its own.
        half.days = full.days / 2;
        // Days from asOf to the full plan's last day. With 730 days and asOf 10 days before the
        // last, tail = 10 and the 365-day half plan gets asOf = firstDay + 354.
        const qint64 tail = full.asOf.daysTo(full.firstDay.addDays(full.days - 1));
        half.asOf = half.firstDay.addDays(half.days - 1 - tail);

        out << "times in ms, wall clock (SQLite: processor time of the thread in brackets)\n"
               "backend    data  rows | empresa | sintetico | totalgeral | analitico | floor | analitico/floor\n";
        // An empty server means SQLite, both in createDatabase and in usePg. SQLite is always
        // measured first, then the PostgreSQL server when one is given.
        QStringList servers{QString()};
        if (!pg.isEmpty())
            servers << pg;
        for (const QString& server : servers) {
            const bool usePg = !server.isEmpty();
            Figures figures[2];
            // Index 0 is the half plan and 1 the full one, so figures[1] divided by figures[0]
            // below gives growth from half to full.
            for (int size = 0; size < 2; ++size) {
                const hostdb::ReportDemoPlan& plan = size ? full : half;
                const QString name =
                    QStringLiteral("zid_bench_%1").arg(size ? QLatin1String("full") : QLatin1String("half"));
                QElapsedTimer t;
                t.start();
                // Creation is timed on its own and printed in seconds; it enters no other figure.
                const QString url = createDatabase(server, folder, name, plan);
                const double created = t.elapsed() / 1000.0;
                Figures& f = figures[size];
                f = measure(url, plan, runs);
                // PostgreSQL cells show wall clock only; SQLite cells add the thread's processor
                // time in brackets.
                auto ms = [usePg](const Time& t) {
                    return usePg ? QString::number(t.wall, 'f', 1)
                                 : QStringLiteral("%1 [%2]").arg(t.wall, 0, 'f', 1).arg(t.cpu, 0, 'f', 1);
                };
                // The analytic-to-floor ratio uses processor time on SQLite and wall clock on
                // PostgreSQL.
                const double ratio = usePg ? f.statements[3].wall / f.floor.wall : f.statements[3].cpu / f.floor.cpu;
                out << QStringLiteral(
                           "%1 %2 %3 | %4 | %5 | %6 | %7 (%8 rows) | floor %9 | ratio %10 | created in %11 s\n")
                           .arg(usePg ? QLatin1String("postgresql") : QLatin1String("sqlite    "))
                           .arg(size ? QLatin1String("full") : QLatin1String("half"))
                           .arg(f.rows)
                           .arg(ms(f.statements[0]), ms(f.statements[1]), ms(f.statements[2]), ms(f.statements[3]))
                           .arg(f.analyticRows)
                           .arg(ms(f.floor))
                           .arg(ratio, 0, 'f', 2)
                           .arg(created, 0, 'f', 1);
                out.flush();
            }
            // Uses the same choice of clock as the ratio above, so the growth figures compare like
            // with like.
            auto pick = [usePg](const Time& t) { return usePg ? t.wall : t.cpu; };
            out << QStringLiteral("%1 growth half -> full: rows x%2, analitico x%3, floor x%4\n")
                       .arg(usePg ? QLatin1String("postgresql") : QLatin1String("sqlite    "))
                       .arg(double(figures[1].rows) / figures[0].rows, 0, 'f', 2)
                       .arg(pick(figures[1].statements[3]) / pick(figures[0].statements[3]), 0, 'f', 2)
                       .arg(pick(figures[1].floor) / pick(figures[0].floor), 0, 'f', 2);
            out.flush();
        }
    } catch (const zdb::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
