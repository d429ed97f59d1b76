#include "application/transfer_app_controller/transfer_record_list.h"

#include <QSet>

namespace vantrel {

TransferRecordList &TransferRecordList::operator=(const QList<FileTransferTask> &newestFirst)
{
    _records.clear();
    _records.reserve(newestFirst.size());
    QSet<QString> seen;
    for (const FileTransferTask &task : newestFirst) {
        if (!seen.contains(task.id)) {
            seen.insert(task.id);
            _records.append(task);
        }
    }
    reindex();
    return *this;
}

const FileTransferTask *TransferRecordList::find(const QString &id) const
{
    const auto it = _fromBack.constFind(id);
    return it == _fromBack.constEnd() ? nullptr : &_records.at(positionOf(*it));
}

void TransferRecordList::upsert(const FileTransferTask &task)
{
    const auto it = _fromBack.constFind(task.id);
    if (it != _fromBack.constEnd()) {
        _records[positionOf(*it)] = task;
        return;
    }
    _records.prepend(task);
    _fromBack.insert(task.id, _records.size() - 1);
}

bool TransferRecordList::remove(const QString &id)
{
    if (!_fromBack.contains(id))
        return false;
    removeIf([&](const FileTransferTask &task) { return task.id == id; });
    return true;
}

void TransferRecordList::reindex()
{
    _fromBack.clear();
    _fromBack.reserve(_records.size());
    for (qsizetype i = 0; i < _records.size(); ++i)
        _fromBack.insert(_records.at(i).id, positionOf(i));
}

} // namespace vantrel
