/*
 * Presents a zdb::Query, held by reference, as a flat table model. refresh copies each record of
 * an active query into typed values and display texts, together with each column's name, title and
 * a numeric flag, and the grid then reads only these copies. open and close both end in a refresh,
 * even when opening throws, and opened is emitted only after a successful open.
 */
#include "QueryModel.h"

QueryModel::QueryModel(zdb::Query& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query)
{
}

void QueryModel::open()
{
    try {
        m_query.open();
    } catch (...) {
        refresh(); // the grid must not keep rows of a text that is gone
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
    beginResetModel();
    m_names.clear();
    m_titles.clear();
    m_numeric.clear();
    m_values.clear();
    m_texts.clear();
    // An inactive query leaves the model with no rows and no columns.
    if (m_query.isActive()) {
        const int columns = m_query.fieldCount();
        for (int c = 0; c < columns; ++c) {
            const zdb::Field& f = m_query.field(c);
            m_names << f.fieldName();
            m_titles << f.displayName();
            // Integer and Float columns are flagged here and later drawn right-aligned.
            m_numeric << (f.dataType() == zdb::FieldType::Integer || f.dataType() == zdb::FieldType::Float);
        }
        m_values.reserve(m_query.recordCount());
        m_texts.reserve(m_query.recordCount());
        // The whole result set is read into memory at this point.
        for (m_query.first(); !m_query.eof(); m_query.next()) {
            QVector<QVariant> values(columns);
            QStringList texts;
            texts.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                const zdb::Field& f = m_query.field(c);
                values[c] = f.value();
                texts << f.displayText();
            }
            m_values.push_back(std::move(values));
            m_texts.push_back(std::move(texts));
        }
        // The cursor is moved back to the first record after the copy.
        m_query.first();
    }
    endResetModel();
}

QString QueryModel::fieldName(int column) const
{
    return m_names.value(column);
}

int QueryModel::fieldIndex(const QString& name) const
{
    // Names compare without regard to case, the first match is returned, and -1 means no match.
    for (int c = 0; c < m_names.size(); ++c)
        if (m_names[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant QueryModel::value(int row, int column) const
{
    // Out-of-range coordinates give a null QVariant instead of failing.
    if (row < 0 || row >= m_values.size() || column < 0 || column >= m_names.size())
        return {};
    return m_values[row][column];
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a request for child rows, which a flat table does not have.
    return parent.isValid() ? 0 : int(m_values.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_texts[index.row()][index.column()];
    case Qt::TextAlignmentRole:
        return m_numeric[index.column()] ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows have no titles: the vertical header receives empty strings.
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    return QString();
}
