// The history kept in "messages.json", "transfers.json" and "groups.json" in
// a folder, each one JSON array. The store holds nothing but the folder: the
// caller owns the lists and trims them to the history limit.
#pragma once

#include "infrastructure/storage/transfer_history_store.h"
#include "platform/background_file_writer.h"

namespace vantrel {

class FileTransferHistoryStore : public TransferHistoryStore
{
public:
    explicit FileTransferHistoryStore(QString directory);

    // A missing file gives an empty list. A load is all or nothing: invalid
    // JSON, a top level that is not an array or any element its reader
    // refuses fails the load (FormatError) and leaves the file untouched.
    // A load reads what the saves requested before it wrote.
    QCoro::Task<QList<IncomingMessage>> loadMessages() override;
    QCoro::Task<QList<FileTransferTask>> loadTransfers() override;
    QCoro::Task<QList<GroupConversation>> loadGroups() override;
    // Each replaces its whole file atomically, two-space indented, on the
    // thread pool (a BackgroundFileWriter per file): saves of one file are
    // written in order, and the saves requested while one is written are
    // merged into one write of the newest list.
    QCoro::Task<void> saveMessages(QList<IncomingMessage> messages) override;
    QCoro::Task<void> saveTransfers(QList<FileTransferTask> tasks) override;
    QCoro::Task<void> saveGroups(QList<GroupConversation> groups) override;
    QCoro::Task<void> flushed() override;
    void finishWrites() override;

    QString messagesFile() const;
    QString transfersFile() const;
    QString groupsFile() const;

private:
    QString _directory;
    BackgroundFileWriter _messages;
    BackgroundFileWriter _transfers;
    BackgroundFileWriter _groups;
};

} // namespace vantrel
