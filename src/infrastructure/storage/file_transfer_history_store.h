// The history kept in "messages.json", "transfers.json" and "groups.json" in
// a folder, each one JSON array. The store holds nothing but the folder: the
// caller owns the lists and trims them to the history limit.
#pragma once

#include "infrastructure/storage/transfer_history_store.h"

namespace vantrel {

class FileTransferHistoryStore : public TransferHistoryStore
{
public:
    explicit FileTransferHistoryStore(QString directory);

    // A missing file gives an empty list. A load is all or nothing: invalid
    // JSON, a top level that is not an array or any element its reader
    // refuses fails the load (FormatError) and leaves the file untouched.
    QCoro::Task<QList<IncomingMessage>> loadMessages() override;
    QCoro::Task<QList<FileTransferTask>> loadTransfers() override;
    QCoro::Task<QList<GroupConversation>> loadGroups() override;
    // Each replaces its whole file atomically, two-space indented.
    QCoro::Task<void> saveMessages(QList<IncomingMessage> messages) override;
    QCoro::Task<void> saveTransfers(QList<FileTransferTask> tasks) override;
    QCoro::Task<void> saveGroups(QList<GroupConversation> groups) override;

    QString messagesFile() const;
    QString transfersFile() const;
    QString groupsFile() const;

private:
    QString _directory;
};

} // namespace vantrel
