/*
 * Stores messages, transfers and groups as three JSON files, each with its own background writer.
 * Saves turn a list into a two-stage job and pass it to the writer; loads wait for that writer and
 * then read the file directly. The templates hold the shared logic, so a record type needs only
 * fromJson() and toJson().
 */
#include "infrastructure/storage/file_transfer_history_store.h"

#include "platform/file_system.h"
#include "platform/json.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

namespace {

template<typename Record> QList<Record> readList(const QString &path)
{
    QList<Record> records;
    // A folder (or anything else that is not a file) at the path counts as no file.
    if (!QFileInfo(path).isFile())
        return records;
    const Json document = parseJson(readWholeFile(path));
    if (!document.is_array()) {
        throw FormatError(QStringLiteral("Expected a list of records but found %1.")
                              .arg(QLatin1String(jsonTypeName(document))));
    }
    records.reserve(qsizetype(document.size()));
    // An element that is not an object throws here, and the records read so far are dropped with
    // the list.
    for (const Json &element : document)
        records.append(Record::fromJson(requireObject(element, "history entry")));
    return records;
}

// The document is made on the event loop (records hold QDateTime values,
// which are not to be read from two threads), its text on the thread pool.
template<typename Record> BackgroundFileWriter::Prepare listWriting(QList<Record> records)
{
    // The outer function owns the records and the inner one owns the finished document, so neither
    // depends on the caller's list after the save returns.
    return [records = std::move(records)] {
        Json document = Json::array();
        for (const Record &record : records)
            document.push_back(record.toJson());
        return BackgroundFileWriter::Contents(
            [document = std::move(document)] { return indentedJson(document); });
    };
}

template<typename Record> QCoro::Task<QList<Record>> readAfterWrites(BackgroundFileWriter &writer)
{
    // Flushing must come before reading, or the load could return the list from before a save
    // still under way. The writer is held by reference, so the store must outlive the task.
    co_await writer.flushed();
    co_return readList<Record>(writer.path());
}

} // namespace

// The path functions read _directory, so it must stay declared before the writers, because members
// are initialised in order of declaration.
FileTransferHistoryStore::FileTransferHistoryStore(QString directory)
    : _directory(std::move(directory)), _messages(messagesFile()), _transfers(transfersFile()),
      _groups(groupsFile())
{
}

QString FileTransferHistoryStore::messagesFile() const
{
    return QDir(_directory).filePath(QStringLiteral("messages.json"));
}

QString FileTransferHistoryStore::transfersFile() const
{
    return QDir(_directory).filePath(QStringLiteral("transfers.json"));
}

QString FileTransferHistoryStore::groupsFile() const
{
    return QDir(_directory).filePath(QStringLiteral("groups.json"));
}

QCoro::Task<QList<IncomingMessage>> FileTransferHistoryStore::loadMessages()
{
    return readAfterWrites<IncomingMessage>(_messages);
}

QCoro::Task<QList<FileTransferTask>> FileTransferHistoryStore::loadTransfers()
{
    return readAfterWrites<FileTransferTask>(_transfers);
}

QCoro::Task<QList<GroupConversation>> FileTransferHistoryStore::loadGroups()
{
    return readAfterWrites<GroupConversation>(_groups);
}

QCoro::Task<void> FileTransferHistoryStore::saveMessages(QList<IncomingMessage> messages)
{
    // The writer's task is handed on as it is, so awaiting it waits for the write itself.
    return _messages.write(listWriting(std::move(messages)));
}

QCoro::Task<void> FileTransferHistoryStore::saveTransfers(QList<FileTransferTask> tasks)
{
    return _transfers.write(listWriting(std::move(tasks)));
}

QCoro::Task<void> FileTransferHistoryStore::saveGroups(QList<GroupConversation> groups)
{
    return _groups.write(listWriting(std::move(groups)));
}

QCoro::Task<void> FileTransferHistoryStore::flushed()
{
    // All three started before any is awaited.
    auto messages = _messages.flushed();
    auto transfers = _transfers.flushed();
    auto groups = _groups.flushed();
    // The order of the waits does not matter, since all three must end before this returns.
    co_await messages;
    co_await transfers;
    co_await groups;
}

// A plain function with no task to await, so it can be called where a coroutine cannot be
// suspended.
void FileTransferHistoryStore::finishWrites()
{
    _messages.finish();
    _transfers.finish();
    _groups.finish();
}

} // namespace vantrel
