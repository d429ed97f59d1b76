// One accepted upload on the receiving side: the receive task, the file it
// grows into and what the offer said about it. Received bytes are never
// counted here: they are the destination's current length.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/message_kind.h"

#include <QDateTime>
#include <QFuture>
#include <QHostAddress>
#include <QString>
#include <memory>
#include <optional>

namespace vantrel {

namespace crypto {
class Sha256Hasher;
}

// A sealed chunk being written on the thread pool, and hashed beside it.
struct PendingChunkWrite
{
    // The failure text, if the write failed.
    QFuture<std::optional<QString>> write;
    // Whether the chunk went into the running digest; absent when not hashed.
    std::optional<QFuture<bool>> hash;
    qint64 offset = 0;
    // The destination's length once the write is done.
    qint64 end = 0;
    // The chunk's bytes, given back for reuse once the write settled.
    QByteArray bytes;
};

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
    // When it was accepted, or restored from its record, on the receiver's clock.
    QDateTime acceptedAt;
    // Whether a byte of it has arrived; once true it stays true.
    bool started = false;
    // Whether its task was published before the upload began (the user was
    // asked, or it came back from its record).
    bool announced = false;
    // When bytes of it last arrived (or it was accepted or resumed), on the
    // receiver's clock.
    QDateTime lastActivityAt;
    // Shown as paused because no bytes came for a while (its sender paused,
    // or the connection stalled); the upload itself goes on as before.
    bool shownStalled = false;
    // Its completion runs (the file may be hashed once more): no bytes are due.
    bool completing = false;
    QDateTime speedSampleAt = QDateTime::currentDateTime();
    qint64 speedSampleBytes = 0;
    // The last sealed chunk's write, still running on the thread pool; it is
    // settled before the upload is looked at again.
    std::optional<PendingChunkWrite> pendingWrite;
    // A write that failed after its chunk was answered; the next chunk gets it.
    std::optional<QString> writeFailure;
    // SHA-256 of the destination from its first byte, kept while chunks are
    // written in order so completion need not read the file back. Null when
    // unknown (restored, resumed elsewhere, written by another path).
    std::shared_ptr<crypto::Sha256Hasher> hasher;
    qint64 hashedBytes = 0;

    // The destination's length, 0 when it does not exist.
    qint64 receivedBytes() const;
    bool matches(const std::optional<QString> &offeredChecksum, const QString &fileName,
                 const QString &senderId, qint64 totalBytes) const;
    // The speed to show after a write that brought the file to `received`
    // bytes; takes a new sample when time and bytes moved on.
    qint64 speedFor(qint64 received, const QDateTime &now = QDateTime::currentDateTime());
};

} // namespace vantrel
