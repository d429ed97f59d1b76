// One accepted upload on the receiving side: the receive task, the file it
// grows into and what the offer said about it. Received bytes are never
// counted here: they are the destination's current length.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/message_kind.h"

#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace vantrel {

struct AcceptedUpload
{
    FileTransferTask task;
    QString destination;
    MessageKind messageKind = MessageKind::text;
    QString imageNote;
    std::optional<GroupConversation> group;
    QString senderPublicKey;
    // Lower-case hexadecimal; compared at completion.
    std::optional<QString> checksum;
    // Only sealed chunks are taken.
    bool encrypted = false;
    std::optional<QString> webUploadToken;
    QString offerFileName;
    // The folder the user chose at acceptance, when not the receive folder.
    std::optional<QString> saveDirectory;
    // Where the accepted offer came from; follow-up requests must come from
    // there too. Unknown after a restore.
    std::optional<QHostAddress> offerAddress;
    QDateTime speedSampleAt = QDateTime::currentDateTime();
    qint64 speedSampleBytes = 0;

    // The destination's length, 0 when it does not exist.
    qint64 receivedBytes() const;
    bool matches(const std::optional<QString> &offeredChecksum, const QString &fileName, const QString &senderId,
                 qint64 totalBytes) const;
    // The speed to show after a write that brought the file to `received`
    // bytes; takes a new sample when time and bytes moved on.
    qint64 speedFor(qint64 received, const QDateTime &now = QDateTime::currentDateTime());
};

} // namespace vantrel
