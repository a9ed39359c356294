#pragma once
// The rows of a query result, packed: a variant per cell costs 32 bytes before
// its text, and a long report holds hundreds of thousands of rows. Each row is
// a run of tagged cells in chunks that never move; texts are kept once per
// result (a day, a name or a label repeats on many rows). A cell reads back as
// the very variant the driver gave: same type, same null state, same value.

#include "InternIndex.h"

#include <QString>
#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

namespace zdb {

class RowStore {
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    void clear();
    // Appends a row of `columns` cells, asking for each cell's value in order.
    template <class ValueAt>
    void append(int columns, ValueAt&& valueAt)
    {
        beginRow();
        for (int i = 0; i < columns; ++i)
            put(valueAt(i));
        endRow();
    }

    qsizetype size() const { return qsizetype(m_rows.size()); }
    // The cell of a row; row < size(), column below the row's count of cells.
    QVariant value(qsizetype row, int column) const;

private:
    void beginRow();
    void put(const QVariant& value);
    void endRow();
    quint32 intern(const QString& text);

    // Chunks of bytes; a row lies in one chunk, whose storage never moves.
    std::vector<std::unique_ptr<uchar[]>> m_chunks;
    size_t m_chunkSize = 0, m_used = 0;  // of the last chunk
    std::vector<uchar> m_row;  // the row being appended
    std::vector<quint64> m_rows;  // chunk << 32 | offset of each row
    std::deque<QString> m_texts;  // texts by id
    zcore::InternIndex m_textIndex;
    std::deque<QVariant> m_others;  // cells of kinds not packed, as they came
};

}  // namespace zdb
