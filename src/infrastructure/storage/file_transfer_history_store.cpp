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
    for (const Json &element : document)
        records.append(Record::fromJson(requireObject(element, "history entry")));
    return records;
}

template<typename Record> void writeList(const QString &path, const QList<Record> &records)
{
    Json document = Json::array();
    for (const Record &record : records)
        document.push_back(record.toJson());
    writeFileAtomically(path, indentedJson(document));
}

} // namespace

FileTransferHistoryStore::FileTransferHistoryStore(QString directory)
    : _directory(std::move(directory))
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
    co_return readList<IncomingMessage>(messagesFile());
}

QCoro::Task<QList<FileTransferTask>> FileTransferHistoryStore::loadTransfers()
{
    co_return readList<FileTransferTask>(transfersFile());
}

QCoro::Task<QList<GroupConversation>> FileTransferHistoryStore::loadGroups()
{
    co_return readList<GroupConversation>(groupsFile());
}

QCoro::Task<void> FileTransferHistoryStore::saveMessages(QList<IncomingMessage> messages)
{
    writeList(messagesFile(), messages);
    co_return;
}

QCoro::Task<void> FileTransferHistoryStore::saveTransfers(QList<FileTransferTask> tasks)
{
    writeList(transfersFile(), tasks);
    co_return;
}

QCoro::Task<void> FileTransferHistoryStore::saveGroups(QList<GroupConversation> groups)
{
    writeList(groupsFile(), groups);
    co_return;
}

} // namespace vantrel
