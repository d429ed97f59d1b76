// The controller's transfer list: records newest first, at most one per id,
// found by id without walking the list. Progress reports replace a record
// many times a second while the list may hold thousands, so replacing and
// adding stay constant-time; removals (rare, user actions) re-index.
#pragma once

#include "domain/core/file_transfer_task.h"

#include <QHash>
#include <QList>
#include <QString>

namespace vantrel {

class TransferRecordList
{
public:
    TransferRecordList() = default;
    // Takes a list newest first; a later record of an id already seen is dropped.
    TransferRecordList &operator=(const QList<FileTransferTask> &newestFirst);

    const QList<FileTransferTask> &list() const { return _records; }
    operator const QList<FileTransferTask> &() const { return _records; }
    qsizetype size() const { return _records.size(); }
    bool isEmpty() const { return _records.isEmpty(); }
    QList<FileTransferTask>::const_iterator begin() const { return _records.cbegin(); }
    QList<FileTransferTask>::const_iterator end() const { return _records.cend(); }
    // The newest `count` records.
    QList<FileTransferTask> first(qsizetype count) const { return _records.first(count); }

    const FileTransferTask *find(const QString &id) const;
    bool contains(const QString &id) const { return _fromBack.contains(id); }
    // Replaces the record with the same id in its place, else puts it first.
    void upsert(const FileTransferTask &task);
    // Whether a record with the id was there.
    bool remove(const QString &id);
    template<typename Predicate> qsizetype removeIf(Predicate predicate)
    {
        const qsizetype removed = _records.removeIf(predicate);
        if (removed > 0)
            reindex();
        return removed;
    }

private:
    void reindex();
    qsizetype positionOf(qsizetype fromBack) const { return _records.size() - 1 - fromBack; }

    QList<FileTransferTask> _records;
    // Id to the position counted from the oldest record: adding a newer
    // record in front leaves every entry valid.
    QHash<QString, qsizetype> _fromBack;
};

} // namespace vantrel
