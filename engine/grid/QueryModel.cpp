/*
 * Presents the rows held by a zdb::Query as a read-only table model. refresh() takes the column
 * names, titles and types and the row count again after every open or close, and each cell read
 * moves the query's cursor to the row asked for. Rows arriving in pages are announced by fetchMore
 * with insert notifications, and fetchMore also re-reads the types so that alignment follows a
 * widened column. A failed page becomes the fetchFailed signal instead of an exception, while a
 * failed open is rethrown after the model has been brought in line with the query.
 */
#include "QueryModel.h"

QueryModel::QueryModel(zdb::Query& query, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{}

void QueryModel::open()
{
    try {
        m_query.open();
    } catch (...) {
        refresh();  // the grid must not keep rows of a text that is gone
        throw;
    }
    refresh();
    emit opened();
}

void QueryModel::close()
{
    m_query.close();
    refresh();
}

void QueryModel::refresh()
{
    // A reset rather than per-row signals: the set of columns itself may change, so every index a
    // view holds is invalidated.
    beginResetModel();
    m_names.clear();
    m_titles.clear();
    m_numeric.clear();
    // m_types is emptied so that readFieldTypes below always sees a change and rebuilds m_numeric,
    // which data() indexes by column.
    m_types.clear();
    m_rows = 0;
    if (m_query.isActive()) {
        for (int c = 0; c < m_query.fieldCount(); ++c) {
            const zdb::Field& f = m_query.field(c);
            m_names << f.fieldName();
            m_titles << f.displayName();
        }
        readFieldTypes();
        // For a paged query this is only what has arrived so far; fetchMore extends m_rows as more
        // comes.
        m_rows = m_query.recordCount();
    }
    endResetModel();
}

bool QueryModel::readFieldTypes()
{
    QVector<zdb::FieldType> types;
    for (int c = 0; c < m_query.fieldCount(); ++c)
        types << m_query.field(c).dataType();
    // False when no column changed type, so fetchMore announces a repaint only when alignment may
    // differ.
    if (types == m_types)
        return false;
    m_types = types;
    m_numeric.clear();
    for (const zdb::FieldType t : types)
        m_numeric << (t == zdb::FieldType::Integer || t == zdb::FieldType::Float);
    return true;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a valid parent is a cell, which has no children.
    return !parent.isValid() && m_query.canFetchMore();
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // The error is held back so that the rows that did arrive before it are still inserted and
    // shown.
    QString failure;
    try {
        m_query.fetchMore();
    } catch (const zdb::DbError& e) {
        failure = e.message();
    }
    const int rows = m_query.recordCount();
    if (rows > m_rows) {
        // For example, m_rows 100 and recordCount 150 after the fetch announce rows 100 to 149.
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
        // A later page may widen a column's type (SQLite: cents after whole amounts).
        if (readFieldTypes())
            emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1),
                             {Qt::DisplayRole, Qt::TextAlignmentRole});
    }
    // Sent after the insert, so receivers see the model with every row that arrived.
    if (!failure.isEmpty())
        emit fetchFailed(failure);
}

zdb::Field* QueryModel::fieldAt(int row, int column) const
{
    // The query keeps its rows; its cursor goes there in one step.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_names.size() || !m_query.isActive() ||
        row >= m_query.recordCount())
        return nullptr;
    // The guard above also rejects rows beyond recordCount, for when m_rows is stale. Reading a
    // cell leaves the query's current record on that row.
    m_query.seek(row);
    return &m_query.field(column);
}

QString QueryModel::fieldName(int column) const
{
    return m_names.value(column);
}

int QueryModel::fieldIndex(const QString& name) const
{
    // The first case-insensitive match wins, so with duplicate names the lower column is returned.
    for (int c = 0; c < m_names.size(); ++c)
        if (m_names[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant QueryModel::value(int row, int column) const
{
    const zdb::Field* f = fieldAt(row, column);
    return f ? f->value() : QVariant();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const zdb::Field* f = fieldAt(index.row(), index.column());
        return f ? f->displayText() : QString();
    }
    case Qt::TextAlignmentRole:
        // Direct indexing is in range because refresh builds m_numeric and m_names from the same
        // fieldCount.
        return m_numeric[index.column()] ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    // Rows carry no header text; the vertical header shows empty labels.
    return QString();
}
