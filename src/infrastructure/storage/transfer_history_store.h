// Loads and saves the conversation history: messages, transfers and groups.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferHistoryStore
{
public:
    virtual ~TransferHistoryStore() = default;
    virtual QCoro::Task<QList<IncomingMessage>> loadMessages() = 0;
    virtual QCoro::Task<QList<FileTransferTask>> loadTransfers() = 0;
    virtual QCoro::Task<QList<GroupConversation>> loadGroups() = 0;
    virtual QCoro::Task<void> saveMessages(QList<IncomingMessage> messages) = 0;
    virtual QCoro::Task<void> saveTransfers(QList<FileTransferTask> tasks) = 0;
    virtual QCoro::Task<void> saveGroups(QList<GroupConversation> groups) = 0;
    // Completes once every save requested before it has ended.
    virtual QCoro::Task<void> flushed() = 0;
    // Blocks until every save requested has ended: for quitting, when the
    // event loop will not run again.
    virtual void finishWrites() = 0;
};

} // namespace vantrel
