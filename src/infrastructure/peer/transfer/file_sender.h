// The sending side of one file item: the offer, chunk uploads whose size
// adapts to how they fare, re-synchronisation with the receiver's byte count
// after any trouble, pauses of either side, and the completion. Secure mode
// checksums the whole file and seals every chunk for the device; fast LAN
// mode (plain HTTP to a local address only) skips both.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/file_transfer_enums.h"
#include "domain/core/group_conversation.h"
#include "domain/core/message_kind.h"
#include "domain/core/remote_device.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer/file_transfer_control.h"
#include "infrastructure/peer/transfer/transfer_http_session.h"
#include "platform/json_fwd.h"

#include <QFileInfo>
#include <QFuture>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

struct FileSendOptions
{
    std::optional<QString> batchId;
    std::optional<int> batchIndex;
    std::optional<int> batchSize;
    std::optional<GroupConversation> group;
    QString imageNote;
    FileTransferItemKind itemKind = FileTransferItemKind::file;
    std::optional<QString> receivePin;
    std::optional<QString> relativePath;
    std::optional<QString> rootName;
    FileTransferSecurityMode securityMode = FileTransferSecurityMode::secure;
};

// The sizes and waits of the sending protocol; tests shrink them.
struct FileSendTuning
{
    qint64 minChunkBytes = 2 * 1024 * 1024;
    qint64 maxChunkBytes = 16 * 1024 * 1024;
    std::chrono::milliseconds stepTimeout{15000};
    std::chrono::milliseconds resumePollInterval{250};
    std::chrono::milliseconds firstCompletionRetryDelay{250};
    std::chrono::milliseconds secondCompletionRetryDelay{500};
};

class FileSender
{
public:
    // The largest chunk any sender sends, as announced in the offer.
    static constexpr qint64 announcedChunkSize = 16 * 1024 * 1024;
    using ProgressCallback = std::function<void(qint64 receiverBytes)>;

    static QCoro::Task<void> sendFile(RemoteDevice device,
                                      std::shared_ptr<FileTransferControl> control,
                                      QString filePath, std::optional<MessageKind> messageKind,
                                      ProgressCallback onProgress, DeviceIdentity identity,
                                      QString senderEndpoint, QString taskId,
                                      FileSendOptions options = {}, FileSendTuning tuning = {});
    // Reads, hashes and seals a file that goes as one chunk on the thread
    // pool ahead of its send (the next file of a folder while the current one
    // is on the wire); the send of `taskId` takes the result while the file,
    // the device's key and the mode are as they were. Other files are left
    // to their send.
    static void prepareAhead(const RemoteDevice &device, const DeviceIdentity &identity,
                             const QString &filePath, const QString &taskId,
                             FileTransferSecurityMode securityMode, FileSendTuning tuning = {});
    // Asks the receiver to cancel; an unknown task counts as done.
    static QCoro::Task<void> cancelFileTransfer(RemoteDevice device, QString taskId);

    static bool canUseFastLanTransfer(const RemoteDevice &device);
    // The "error" text of a JSON object reply.
    static std::optional<QString> readOfferError(const QByteArray &body);
    // The address of a task's follow-up request (transfer_protocol::action).
    static QUrl taskUrl(const RemoteDevice &device, const char *action, const QString &taskId);

private:
    struct ChunkResult
    {
        qint64 receivedBytes = 0;
        bool resynchronised = false;
    };
    // One range of the file read and sealed on the thread pool.
    struct SealedChunk
    {
        EncryptedPayload payload;
        std::exception_ptr error;
    };
    struct PreparedChunk
    {
        qint64 offset = 0;
        qint64 end = 0;
        QFuture<SealedChunk> sealed;
    };
    // A file of one chunk: its digest and its only chunk.
    struct PreparedFile
    {
        QByteArray digest;
        SealedChunk chunk;
        std::exception_ptr error;
    };
    struct Sealing
    {
        bool fastLan = false;
        bool seal = false;
    };
    struct PreparedAhead;

    // Whether the send goes in fast LAN mode and whether its chunks are
    // sealed; throws when the device requires sealing that cannot be done.
    static Sealing sealingFor(const RemoteDevice &device, const DeviceIdentity &identity,
                              FileTransferSecurityMode mode);
    static PreparedFile prepareFile(const DeviceIdentity &identity, const QString &peerKey,
                                    const QString &taskId, const QString &path, qint64 size,
                                    bool seal);
    static QList<PreparedAhead> &preparedAheadList();
    // The file prepared ahead for this send, when it still matches.
    std::optional<QFuture<PreparedFile>> takePreparedAhead(const QFileInfo &info) const;

    FileSender(RemoteDevice device, std::shared_ptr<FileTransferControl> control, QString filePath,
               ProgressCallback onProgress, DeviceIdentity identity, QString taskId,
               FileSendTuning tuning);

    QCoro::Task<void> run(std::optional<MessageKind> messageKind, QString senderEndpoint,
                          FileSendOptions options);
    Json offerBody(const std::optional<MessageKind> &messageKind, const QString &senderEndpoint,
                   const FileSendOptions &options, bool fastLan) const;
    QCoro::Task<void> uploadAll(qint64 offset);
    QCoro::Task<ChunkResult> uploadChunk(qint64 offset, qint64 chunkSize, qint64 nextChunkSize);
    // `chunk` holds the sealed envelope, or the plain bytes when not sealing.
    QCoro::Task<ChunkResult> uploadChunkAttempt(qint64 offset, qint64 end, int attempt,
                                                EncryptedPayload chunk);
    static SealedChunk sealRange(const DeviceIdentity &identity, const QString &peerKey,
                                 const QString &purpose, const QString &path, qint64 offset,
                                 qint64 length, bool seal);
    // The bytes as one envelope for the peer, or as they are when not sealing.
    static SealedChunk sealBytes(const DeviceIdentity &identity, const QString &peerKey,
                                 const QString &purpose, QByteArray data, bool seal);
    // The sealed range, from the one prepared ahead when it matches.
    QFuture<SealedChunk> sealedRange(qint64 offset, qint64 end);
    QCoro::Task<qint64> waitForRemoteResume();
    QCoro::Task<Json> fetchTransferStatus();
    QCoro::Task<std::optional<Json>> tryFetchTransferStatus();
    QCoro::Task<void> completeTransfer();
    QCoro::Task<void> checkpoint();
    void report(qint64 bytes) const;
    TransferHttpSession::Step step(bool withCheckpoint);

    RemoteDevice _device;
    std::shared_ptr<FileTransferControl> _control;
    QString _filePath;
    ProgressCallback _onProgress;
    DeviceIdentity _identity;
    QString _taskId;
    FileSendTuning _tuning;
    qint64 _fileSize = 0;
    std::optional<QString> _checksum;
    bool _seal = false;
    std::unique_ptr<TransferHttpSession> _session;
    // The chunk expected next, read and sealed while the current one uploads
    // (or, for a file of one chunk, while the offer is answered).
    std::optional<PreparedChunk> _prepared;
};

} // namespace vantrel
