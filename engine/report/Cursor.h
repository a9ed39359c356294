#pragma once
// Pipelines: the report reads its data through named cursors. The engine only
// walks them (first/next/eof/value); whoever owns the data opens and closes it.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "zdb.h"

namespace zrep {

class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value; a null QVariant for an unknown field or when
    // the cursor is past its end.
    virtual QVariant value(const QString& field) const = 0;
    // Field names the cursor offers; used to resolve names once per run.
    virtual QStringList fields() const = 0;
    // Faster access by position in fields(); the default goes by name.
    virtual QVariant valueAt(int index) const { return value(fields().value(index)); }
};

// Rows held in memory, for tests, benchmarks and small fixed data.
class RowsCursor : public Cursor {
public:
    RowsCursor() = default;
    RowsCursor(QStringList fields, std::vector<std::vector<QVariant>> rows)
        : m_fields(std::move(fields))
        , m_rows(std::move(rows))
    {}

    void first() override { m_row = 0; }
    void next() override
    {
        if (m_row < m_rows.size())
            ++m_row;
    }
    bool eof() const override { return m_row >= m_rows.size(); }
    QVariant value(const QString& field) const override
    {
        const int i = int(m_fields.indexOf(field));
        return i < 0 ? QVariant() : valueAt(i);
    }
    QVariant valueAt(int index) const override
    {
        if (eof() || index < 0 || size_t(index) >= m_rows[m_row].size())
            return {};
        return m_rows[m_row][size_t(index)];
    }
    QStringList fields() const override { return m_fields; }

    void append(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    size_t size() const { return m_rows.size(); }

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_row = 0;
};

// A pipeline over an open query of the data engine. Never opens or closes it.
class QueryCursor : public Cursor {
public:
    explicit QueryCursor(zdb::Query& query)
        : m_query(query)
    {}
    void first() override { m_query.first(); }
    void next() override { m_query.next(); }
    bool eof() const override { return !m_query.isActive() || m_query.eof(); }
    QVariant value(const QString& field) const override
    {
        zdb::Field* f = m_query.findField(field);
        return f && !eof() ? f->value() : QVariant();
    }
    QVariant valueAt(int index) const override
    {
        if (eof() || index < 0 || index >= m_query.fieldCount())
            return {};
        return m_query.field(index).value();
    }
    QStringList fields() const override
    {
        QStringList names;
        for (int i = 0; i < m_query.fieldCount(); ++i)
            names << m_query.field(i).fieldName();
        return names;
    }

private:
    zdb::Query& m_query;
};

}  // namespace zrep
