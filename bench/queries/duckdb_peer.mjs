// The peer of the analytic statement: DuckDB, one thread, running the SQLite
// text of Q_Analitico over the same rows.
//
//   node duckdb_peer.mjs --db FOLDER --statement reports/sql/sqlite.sql
//                        [--company 1] [--from 2026-01-01] [--to 2026-12-31] [--runs 3]
//
// FOLDER is a SQLite host database (`zid050 demo-db`): its tables are exported
// with the sqlite3 shell as CSV and loaded into an in-memory DuckDB under the
// declared types, so that amounts stay exact decimals. Prints one JSON line:
// the best and median times of the runs (loading excluded), the rows and their sums.
// Installed by `npm ci` beside a copy of this file (bench_queries --peer).

import { DuckDBInstance } from '@duckdb/node-api';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 ? pairs : [...pairs, [arg.replace(/^--/, ''), all[i + 1]]]), []));
const options = { company: '1', from: '2026-01-01', to: '2026-12-31', runs: '3', ...args };
if (!options.db || !options.statement)
  throw new Error('usage: duckdb_peer.mjs --db FOLDER --statement sqlite.sql [--company N] [--from D] [--to D] [--runs N]');

// The tables the statement and its host functions read, by schema file.
const tables = {
  varko_pec: ['alcada_compra_diaria', 'ordem_compra_gado', 'forma_pagamento_ordem_compra', 'item_ordem_compra_gado',
              'lote_abate', 'recebimento_gado', 'item_recebimento_gado', 'lote_abate_curral', 'acerto', 'acerto_lote',
              'carcaca_pesagem', 'acerto_forma_pagamento', 'acerto_nota_fiscal'],
  varko_fin: ['titulo_pagar', 'pagamento_titulo', 'conversao_titulo_pagar', 'item_conversao_pagar'],
  varko_mat: ['fornecedor', 'vencimentos_nota'],
  varko_ven: ['entidade'],
};

// A SQLite declared type as DuckDB's: dates are stored as
// 'YYYY-MM-DD HH:MM:SS' text, NUMERIC(p,s) are the host's exact amounts.
function duckType(declared) {
  const t = declared.toUpperCase();
  if (t.startsWith('INT')) return 'BIGINT';
  if (t.startsWith('NUMERIC') || t.startsWith('DECIMAL')) return t.includes('(') ? t.replace('NUMERIC', 'DECIMAL') : 'DECIMAL(38,10)';
  if (t === 'DATE' || t.startsWith('TIMESTAMP')) return 'TIMESTAMP';
  if (t === 'REAL' || t === 'DOUBLE') return 'DOUBLE';
  return 'VARCHAR';
}

function sqlite(file, ...commands) {
  return execFileSync('sqlite3', ['-bail', file, ...commands], { encoding: 'utf8', maxBuffer: 1 << 30 });
}

// The host functions of the statement. The decimal aggregates are computed
// in integers: a percentage in units of 1e-18 % and an open amount in units
// of 1e-28, exact for the branch decisions (a percentage of exactly 100 is
// exactly 100).
const macros = `
CREATE MACRO datetime(d) AS CAST(d AS TIMESTAMP);
CREATE MACRO to_char(d) AS strftime(d, '%d/%m/%Y'),
             (d, f) AS CASE WHEN f = 'DY'
                            THEN ['DOM', 'SEG', 'TER', 'QUA', 'QUI', 'SEX', 'SÁB'][dayofweek(d) + 1]
                            ELSE error('to_char: unsupported mask ' || f) END;
-- q / p * 100, rounded half up, in units of 1e-18 %; p = 0 fails as on the host.
CREATE MACRO porcentagem_faturada(q, p) AS sum(
    CASE WHEN p = 0 THEN error('division by zero')
         ELSE (CAST(q AS HUGEINT) * 200000000000000000000 + p) // (2 * p) END);
CREATE MACRO percento_100() AS CAST(100000000000000000000 AS HUGEINT);
-- base in units of 1e-8: the installment's value, or total * share / 100.
CREATE MACRO base_comprado(v, total, share) AS
    CASE WHEN coalesce(v, 0) <> 0 THEN CAST(v * 100000000 AS HUGEINT)
         ELSE CAST(total * 100 AS HUGEINT) * CAST(share * 10000 AS HUGEINT) END;
CREATE MACRO valor_comprado_aberto(lotes, p, v, total, share) AS CAST(sum(
    CASE WHEN lotes = 0 OR coalesce(p, 0) > percento_100() THEN 0
         WHEN coalesce(p, 0) > 0 AND p < percento_100()
         THEN base_comprado(v, total, share) * (percento_100() - p)
         ELSE base_comprado(v, total, share) * percento_100() END) AS DOUBLE) / 1e28;
`;

// DuckDB's dialect where SQLite's differs: a cross join takes no ON (SQLite
// uses it only to fix the join order), and parameters are $name.
function adapt(text) {
  const body = text.split(/^-- statement: Q_Analitico\s*$/m)[1].split(/^-- statement:/m)[0];
  return body.replace(/\bcross join\b/gi, 'join').replace(/:([a-z_]+)/g, '$$$1');
}

const folder = mkdtempSync(join(tmpdir(), 'zid-duckdb-peer-'));
try {
  const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
  const db = await instance.connect();
  await db.run('SET threads = 1');
  const loadStart = performance.now();
  for (const [schema, names] of Object.entries(tables)) {
    await db.run(`CREATE SCHEMA ${schema}`);
    const file = join(options.db, `${schema}.db`);
    for (const name of names) {
      const columns = sqlite(file, '-separator', '\t', `SELECT name, type FROM pragma_table_info('${name}')`)
        .trim().split('\n').map((line) => line.split('\t'));
      if (columns.length === 0 || columns[0][0] === '') throw new Error(`${schema}.${name}: no such table`);
      const csv = join(folder, `${schema}.${name}.csv`);
      sqlite(file, '-csv', '-cmd', '.nullvalue <null>', '-cmd', `.once ${csv}`, `SELECT * FROM ${name}`);
      const types = columns.map(([column, declared]) => `'${column}': '${duckType(declared)}'`).join(', ');
      await db.run(`CREATE TABLE ${schema}.${name} AS SELECT * FROM read_csv('${csv}', header = false,
                      nullstr = '<null>', columns = {${types}})`);
    }
  }
  await db.run(macros);
  const loadMs = performance.now() - loadStart;

  const statement = await db.prepare(adapt(readFileSync(options.statement, 'utf8')));
  statement.bind({ codigo_empresa: Number(options.company), data_inicial: options.from, data_final: options.to });
  // Wall clock, and the processor time of the process (one DuckDB thread),
  // which the other programs on a shared machine do not inflate.
  const walls = [];
  const cpus = [];
  let rows = [];
  for (let run = 0; run < Number(options.runs); ++run) {
    const start = performance.now();
    const cpu = process.cpuUsage();
    const reader = await statement.runAndReadAll();
    const used = process.cpuUsage(cpu);
    walls.push(performance.now() - start);
    cpus.push((used.user + used.system) / 1000);
    rows = reader.getRowObjectsJS();
  }
  const sum = (column) => rows.reduce((s, r) => s + Number(r[column] ?? 0), 0);
  const sorted = (times) => [...times].sort((a, b) => a - b);
  const median = (times) => sorted(times)[Math.floor(times.length / 2)];
  console.log(JSON.stringify({
    ms: Number(sorted(walls)[0].toFixed(1)),
    cpuMs: Number(sorted(cpus)[0].toFixed(1)),
    msMedian: Number(median(walls).toFixed(1)),
    cpuMsMedian: Number(median(cpus).toFixed(1)),
    loadMs: Number(loadMs.toFixed(0)),
    rows: rows.length,
    comprado: Number(sum('parcela_comprado').toFixed(2)),
    faturado: Number(sum('parcela_faturado').toFixed(2)),
    realizada: Number(sum('parcela_realizada').toFixed(2)),
    orders: new Set(rows.map((r) => r.ordem_compra_gado)).size,
    duckdb: (await (await db.runAndReadAll('SELECT version()')).getRows())[0][0],
  }));
} finally {
  rmSync(folder, { recursive: true, force: true });
}
