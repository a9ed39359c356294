#pragma once
// The rows of a data-engine query as a read-only table model: what a grid
// shows through its data source. The rows stay in the query, which keeps
// them; the model moves the query's cursor to read a cell. The query stays
// with its owner; open() and close() go through the model so that the grid
// follows. A paged query (zdb::Query::setPageSize) brings its rows as the
// grid scrolls to them (canFetchMore/fetchMore).

#include "zdb.h"

#include <QAbstractTableModel>
#include <QVector>

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(zdb::Query& query, QObject* parent = nullptr);

    zdb::Query& query() const { return m_query; }

    // Opens the query (when closed) and shows its rows; emits opened().
    void open();
    // Closes the query; the grid empties.
    void close();
    // Shows the query's rows as they are now (none when it is closed).
    void refresh();

    QString fieldName(int column) const;
    int fieldIndex(const QString& name) const;  // case-insensitive, -1 if none
    // The stored value, with the field's own type; null outside the rows.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // After every opening, once the rows are in the model (the query's
    // after-open event).
    void opened();
    // A page failed to arrive (the rows so far stay): views call fetchMore,
    // and an exception must not cross them.
    void fetchFailed(const QString& message);

private:
    zdb::Query& m_query;
    QStringList m_names;
    QStringList m_titles;
    QVector<bool> m_numeric;
    QVector<zdb::FieldType> m_types;
    int m_rows = 0;

    zdb::Field* fieldAt(int row, int column) const;
    bool readFieldTypes();  // true when a column's type changed
};
