// A list model of rows keyed by text. Setting new rows keeps the rows whose
// keys match at both ends in place (changed ones are reported as changed) and
// replaces only the middle, so a view keeps its scroll position, current row
// and editors while one row is added or updated. A row changes its revision
// whenever it must be painted anew.
//
// Row needs: QString key() const; bool sameAs(const Row &) const (content,
// revision aside); quint64 revision.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace vantrel {

inline constexpr int kRowKeyRole = Qt::UserRole + 1;

template<typename Row> class KeyedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<Row> fresh)
    {
        // Compared through a const view, so a shared list is not copied.
        const QList<Row> &old = _rows;
        const qsizetype oldCount = old.size();
        const qsizetype count = fresh.size();
        qsizetype head = 0;
        while (head < oldCount && head < count && old[head].key() == fresh[head].key())
            ++head;
        qsizetype tail = 0;
        while (tail < oldCount - head && tail < count - head &&
               old[oldCount - 1 - tail].key() == fresh[count - 1 - tail].key())
            ++tail;

        QList<int> changed;
        const auto keep = [&](qsizetype oldRow, qsizetype newRow) {
            if (old[oldRow].sameAs(fresh[newRow])) {
                fresh[newRow].revision = old[oldRow].revision;
            } else {
                fresh[newRow].revision = _nextRevision++;
                changed.append(int(newRow));
            }
        };
        for (qsizetype i = 0; i < head; ++i)
            keep(i, i);
        for (qsizetype i = 0; i < tail; ++i)
            keep(oldCount - 1 - i, count - 1 - i);
        for (qsizetype i = head; i < count - tail; ++i)
            fresh[i].revision = _nextRevision++;

        const qsizetype removed = oldCount - head - tail;
        const qsizetype inserted = count - head - tail;
        if (removed > 0) {
            beginRemoveRows(QModelIndex(), int(head), int(head + removed - 1));
            _rows.remove(head, removed);
            endRemoveRows();
        }
        if (inserted > 0) {
            beginInsertRows(QModelIndex(), int(head), int(head + inserted - 1));
            _rows = std::move(fresh);
            endInsertRows();
        } else {
            _rows = std::move(fresh);
        }
        _rowOfKey.clear();
        _rowOfKey.reserve(_rows.size());
        for (qsizetype row = 0; row < _rows.size(); ++row)
            _rowOfKey.insert(_rows[row].key(), int(row));
        for (int row : changed)
            Q_EMIT this->dataChanged(this->index(row), this->index(row));
    }

    const QList<Row> &rows() const { return _rows; }
    const Row &rowAt(int row) const { return _rows[row]; }
    // -1 when no row has that key.
    int rowOf(const QString &key) const { return _rowOfKey.value(key, -1); }

    // Marks a row to be painted anew.
    void touch(const QString &key)
    {
        const int row = rowOf(key);
        if (row < 0)
            return;
        _rows[row].revision = _nextRevision++;
        Q_EMIT this->dataChanged(this->index(row), this->index(row));
    }
    void touchAll()
    {
        if (_rows.isEmpty())
            return;
        for (Row &row : _rows)
            row.revision = _nextRevision++;
        Q_EMIT this->dataChanged(this->index(0), this->index(int(_rows.size()) - 1));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= _rows.size() || role != kRowKeyRole)
            return {};
        return _rows[index.row()].key();
    }

private:
    QList<Row> _rows;
    QHash<QString, int> _rowOfKey;
    quint64 _nextRevision = 1;
};

} // namespace vantrel
