/*
 * Runs report statements on a test database through the zdb engine and turns the results into
 * plain columns and rows. runReportQuery opens its own engine connection by URL, starts a host
 * session on connect, binds the company and period when the statement asks for them, and converts
 * each field value. ReportFixture owns a test database and a direct Qt connection: insert writes
 * rows inside a transaction opened lazily, and run commits it before querying through the engine's
 * separate connection.
 */
#include "reportfixture.h"

#include "hostsupport.h"
#include "statements.h"
#include "zdb.h"

#include <QSqlError>
#include <QSqlQuery>

QueryResult runReportQuery(const QString& url, const QString& statement, double company, const QDate& from,
                           const QDate& to)
{
    reports::loadStatements();
    hostdb::installOpenHook();
    zdb::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(url);
    // Runs on each connection the engine opens, so the statement executes inside a host session.
    database.afterConnect = [](zdb::Database& d) {
        QSqlDatabase c = d.connection();
        hostdb::startHostSession(c);
    };
    QueryResult result;
    zdb::Query query(QStringLiteral("Data_Base"));
    query.setStatement(statement);
    // Only statements that take codigo_empresa get the three parameters; others run unbound and
    // ignore company, from and to.
    if (query.paramNames().contains(QStringLiteral("codigo_empresa"))) {
        query.paramByName(QStringLiteral("codigo_empresa")).setFloat(company);
        query.paramByName(QStringLiteral("data_inicial")).setDate(from);
        query.paramByName(QStringLiteral("data_final")).setDate(to);
    }
    query.open();
    // Lowercased so QueryResult::value lookups by lowercase name match whatever case the backend
    // reports.
    for (int i = 0; i < query.fieldCount(); ++i)
        result.columns << query.field(i).fieldName().toLower();
    for (query.first(); !query.eof(); query.next()) {
        QVariantList row;
        for (int i = 0; i < query.fieldCount(); ++i) {
            const zdb::Field& f = query.field(i);
            const QVariant v = f.value();
            // NULL becomes an invalid QVariant, Date and DateTime become QDate, strings stay text,
            // and anything else becomes a double (an integer 5 turns into 5.0).
            if (f.isNull())
                row << QVariant();
            else if (f.dataType() == zdb::FieldType::Date || f.dataType() == zdb::FieldType::DateTime)
                row << QVariant(f.asDate());
            else if (v.metaType().id() == QMetaType::QString)
                row << v;
            else
                row << QVariant(v.toDouble());
        }
        result.rows << row;
    }
    query.close();
    return result;
}

ReportFixture::ReportFixture(testdb::Backend backend)
    : m_db(testdb::TestDatabase::create(backend))
    , m_conn(m_db->open(QStringLiteral("fixture")))
{}

ReportFixture::~ReportFixture() = default;

void ReportFixture::insert(const QString& table, const QStringList& columns, const QVariantList& values)
{
    // The transaction is opened once, on the first insert; if opening fails, m_open stays false
    // and the next insert tries again.
    if (!m_open)
        m_open = m_conn.transaction();
    QSqlQuery q(m_conn);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')));
    const bool sqlite = backend() == testdb::Backend::SQLite;
    for (const QVariant& v : values) {
        // SQLite gets the date as text, e.g. 1 March 2027 is bound as "2027-03-01 00:00:00".
        if (sqlite && v.metaType().id() == QMetaType::QDate)
            q.addBindValue(v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        else
            q.addBindValue(v);
    }
    // Throws with the table name prefixed; the open transaction is left as it is.
    if (!q.exec())
        throw zdb::DbError(table + QLatin1String(": ") + q.lastError().text());
}

void ReportFixture::commit()
{
    if (m_open && !m_conn.commit())
        throw zdb::DbError(m_conn.lastError().text());
    // Reached only after a successful commit or when nothing was open; a failed commit throws
    // first and leaves m_open set.
    m_open = false;
}

QueryResult ReportFixture::run(const QString& statement, double company, const QDate& from, const QDate& to)
{
    // The engine reads through its own connection, which would not see rows that are still
    // uncommitted.
    commit();
    return runReportQuery(m_db->url(), statement, company, from, to);
}
