#pragma once
// A host database for one test with rows written by hand, and the report's
// statements run on it through the data engine.

#include "testdb.h"

#include <QDate>
#include <QVariant>
#include <QVector>

#include <memory>

struct QueryResult {
    QStringList columns;
    QVector<QVariantList> rows;  // NULL as an invalid QVariant, dates as QDate, numbers as double
    QVariant value(int row, const QString& column) const { return rows[row][columns.indexOf(column)]; }
};

// Runs a statement of the report on a host database (dd/mm/yyyy, Portuguese
// day names). Throws zdb::DbError.
QueryResult runReportQuery(const QString& url, const QString& statement, double company = 0, const QDate& from = {},
                           const QDate& to = {});

class ReportFixture {
public:
    explicit ReportFixture(testdb::Backend backend);
    ~ReportFixture();

    // One row; a QDate value is stored the way the backend keeps dates.
    void insert(const QString& table, const QStringList& columns, const QVariantList& values);
    // Makes the rows written so far visible to the queries.
    void commit();
    QueryResult run(const QString& statement, double company = 0, const QDate& from = {}, const QDate& to = {});
    testdb::Backend backend() const { return m_db->backend(); }
    QString url() const { return m_db->url(); }
    QSqlDatabase& connection() { return m_conn; }

private:
    std::unique_ptr<testdb::TestDatabase> m_db;
    QSqlDatabase m_conn;
    bool m_open = false;
};
