// Carries chat messages and files to devices reachable only over a nearby
// non-IP transport. It advertises and discovers through its provider router,
// connects to every peer found, accepts every connection, learns each peer's
// identity and LAN address from hello frames, and publishes what arrives as
// the application's records on its signals (broadcast streams).
//
// Files travel as acknowledged base64 chunks with resume, pause and cancel
// from either side; the receiver keeps partial files and receipts in the
// receive folder so that an interrupted transfer continues later.
#pragma once

#include "application/offline_link/offline_link_frames.h"
#include "application/offline_link/offline_peer_lan_endpoint_candidate.h"
#include "application/offline_link/offline_peer_lost_device.h"
#include "domain/core/device_identity.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/incoming_message.h"
#include "domain/core/remote_device.h"
#include "infrastructure/nearby/offline_partial_store.h"
#include "infrastructure/nearby/routed_offline_peer_transport.h"
#include "platform/async.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <memory>

namespace vantrel {

// Ends a cancelled send inside the link; never shown as a task's error.
class OfflineFileTransferCancelledError : public VantrelError
{
public:
    OfflineFileTransferCancelledError()
        : VantrelError(QStringLiteral("Offline file transfer cancelled."))
    {
    }
};

// The optional parts of one offline file send.
struct OfflineFileSendOptions
{
    std::optional<QString> batchId;
    std::optional<int> batchIndex;
    std::optional<int> batchSize;
    std::optional<QDateTime> createdAt;
    QString imageNote;
    FileTransferItemKind itemKind = FileTransferItemKind::file;
    std::optional<MessageKind> messageKind;
    std::optional<QString> relativePath;
    std::optional<QString> rootName;
    // Given when the application already shows a task for the item.
    std::optional<QString> taskId;
};

class OfflinePeerLinkController : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 chunkBytes = 18432;
    static constexpr qint64 maxChunkFrameBytes = 32768;

    using SendFileOptions = OfflineFileSendOptions;

    // The router's candidates; the desktop builds have none (the link then
    // never starts).
    explicit OfflinePeerLinkController(
        QList<OfflinePeerTransport *> candidates = RoutedOfflinePeerTransport::platformCandidates(),
        QObject *parent = nullptr);
    ~OfflinePeerLinkController() override;

    // Where received files and their partial records go; the temporary
    // folder until the application sets it.
    void setReceiveFolder(const QString &folder);
    QString receiveFolder() const { return _store.receiveFolder(); }
    // The waits for a status answer (2 s) and for acknowledgements (30 s).
    void setWaitTimes(std::chrono::milliseconds statusWait, std::chrono::milliseconds ackWait);

    bool isStarted() const { return _started; }
    RoutedOfflinePeerTransport *transport() const { return _transport; }

    QCoro::Task<void> start(DeviceIdentity identity, QString localEndpoint);
    QCoro::Task<void> updateIdentity(DeviceIdentity identity, QString localEndpoint);
    QCoro::Task<void> sendMessage(RemoteDevice device, QString content, MessageKind kind);
    bool ownsDevice(const RemoteDevice &device) const;
    QCoro::Task<QList<OfflinePeerProviderDiagnostic>> providerDiagnostics();

    // Sends one file and gives its final task; a second call with the task id
    // of a running send gives that send's result.
    QCoro::Task<FileTransferTask> sendFile(RemoteDevice device, QString path,
                                           SendFileOptions options = {});
    bool pauseFileTransfer(const QString &taskId);
    bool resumeFileTransfer(const QString &taskId);
    QCoro::Task<void> cancelFileTransfer(QString taskId);

Q_SIGNALS:
    void devices(const vantrel::RemoteDevice &device);
    void lostDevices(const vantrel::OfflinePeerLostDevice &device);
    void messages(const vantrel::IncomingMessage &message);
    void transfers(const vantrel::FileTransferTask &task);
    void warnings(const QString &warning);
    void lanEndpointCandidates(const vantrel::OfflinePeerLanEndpointCandidate &candidate);

private:
    struct OfferAck
    {
        bool accepted = false;
        qint64 receivedBytes = 0;
    };
    struct FileStatus
    {
        bool accepted = true;
        bool known = false;
        qint64 receivedBytes = 0;
        std::optional<QString> state;
        std::optional<QString> message;
    };
    class OutgoingTransfer;
    struct IncomingTransfer;
    struct IncomingFileMeta
    {
        RemoteDevice device;
        QString taskId;
        QString fileName;
        qint64 totalBytes = 0;
        std::optional<MessageKind> kind;
        QString imageNote;
        QDateTime sentAt;
    };
    struct IncomingFilePayload
    {
        QString endpointId;
        QString payloadId;
        QString path;
        std::optional<QString> fileName;
        qint64 transferredBytes = 0;
        std::optional<qint64> totalBytes;
    };

    // Link (peers, hellos, messages).
    void handleEvent(const OfflinePeerEvent &event);
    void handleConnectionState(const QString &endpointId, OfflinePeerConnectionState state);
    void handleBytes(const QString &endpointId, const QByteArray &bytes);
    void dispatchFrame(const QString &endpointId, const Json &frame);
    QCoro::Task<void> requestConnection(QString endpointId);
    QCoro::Task<void> sendHello(QString endpointId, bool reply);
    QCoro::Task<void> sendHelloToConnectedPeers();
    std::optional<RemoteDevice> rememberEndpointDevice(const QString &endpointId,
                                                       const offline_link::PeerIdentity &sender);
    void rememberLanEndpointCandidate(const offline_link::PeerIdentity &sender);
    RemoteDevice fallbackDevice(const QString &endpointId) const;
    void rememberOutboundInlineMessage(const FileTransferTask &task);
    void forgetEndpoint(const QString &endpointId);
    void publishWarning(const QString &text);
    const DeviceIdentity &requireIdentity() const;
    Json senderObject() const;
    QString endpointForDevice(const RemoteDevice &device) const;
    bool isDeviceEndpoint(const QString &deviceId, const QString &endpointId) const;
    QCoro::Task<QString> sendFrame(QString endpointId, Json frame);
    void sendFrameInBackground(const QString &endpointId, const Json &frame, const QString &what);
    void markEndpointTransfersInterrupted(const QString &endpointId, const QString &text);

    // Sending half.
    QCoro::Task<FileTransferTask> sendFileNow(QString endpointId, RemoteDevice device, QString path,
                                              SendFileOptions options);
    bool acceptsEndpoint(const OutgoingTransfer &transfer, const QString &endpointId) const;
    void finishOutgoing(const OutgoingTransfer *transfer);
    void completeFileOfferAck(const QString &endpointId, const Json &frame);
    void completeFileChunkAck(const QString &endpointId, const Json &frame);
    void completeFileCompleteAck(const QString &endpointId, const Json &frame);
    void completeFileStatus(const QString &endpointId, const Json &frame);
    void handleFilePauseFrame(const QString &endpointId, const Json &frame);
    void handleFileResumeFrame(const QString &endpointId, const Json &frame);
    bool handleOutgoingCancelFrame(const QString &endpointId, const QString &taskId);
    std::shared_ptr<OutgoingTransfer> outgoingFromEndpoint(const QString &endpointId,
                                                           const QString &taskId) const;

    // Receiving half.
    void enqueueIncomingFileFrame(const QString &taskId,
                                  std::function<QCoro::Task<void>()> handling);
    QCoro::Task<void> handleFileOfferFrame(QString endpointId, Json frame,
                                           offline_link::PeerIdentity sender);
    QCoro::Task<void> handleFileChunkFrame(QString endpointId, Json frame);
    QCoro::Task<void> handleFileCompleteFrame(QString endpointId, Json frame);
    QCoro::Task<void> handleFileCancelFrame(QString endpointId, Json frame);
    QCoro::Task<void> handleFileStatusRequestFrame(QString endpointId, Json frame,
                                                   offline_link::PeerIdentity sender);
    void completeIncomingFileIfReady(const QString &payloadId, bool allowUnknownProgress);
    FileTransferTask incomingTask(const IncomingTransfer &transfer, FileTransferStatus status,
                                  qint64 transferredBytes,
                                  const std::optional<QString> &errorMessage = std::nullopt) const;
    void writePartialRecord(const IncomingTransfer &transfer) const;
    void writeCancelledReceipt(const IncomingTransfer &transfer, qint64 receivedBytes) const;
    void writeCompletedReceipt(const IncomingTransfer &transfer) const;
    QString newDestination(const QString &displayName) const;
    void publishInboundMedia(const IncomingTransfer &transfer);
    QCoro::Task<void> notifyIncomingPaused(std::shared_ptr<IncomingTransfer> transfer);
    QCoro::Task<void> notifyIncomingResumed(std::shared_ptr<IncomingTransfer> transfer);

    RoutedOfflinePeerTransport *_transport;
    OfflinePartialStore _store;
    std::chrono::milliseconds _statusWait{2000};
    std::chrono::milliseconds _ackWait{30000};

    QHash<QString, OfflinePeer> _peers;
    QHash<QString, RemoteDevice> _endpointDevices;
    QHash<QString, QString> _deviceEndpoints;
    QStringList _connectedEndpoints;
    QSet<QString> _requestedEndpoints;
    QMetaObject::Connection _subscription;
    std::optional<DeviceIdentity> _identity;
    std::optional<QString> _localEndpoint;
    bool _started = false;

    // Sending half.
    SerialQueue _endpointSendQueue;
    // The result of each send started with a task id, for a second call to join.
    QHash<QString, std::shared_ptr<Completer<FileTransferTask>>> _runningSends;
    // The sends under way by task id; each is owned by its coroutine.
    QHash<QString, std::shared_ptr<OutgoingTransfer>> _outgoing;

    // Receiving half.
    QHash<QString, std::shared_ptr<IncomingTransfer>> _incoming;
    SerialQueue _incomingQueue;
    QHash<QString, IncomingFileMeta> _fileMetaByEndpoint;
    QHash<QString, IncomingFilePayload> _filePayloads;
};

} // namespace vantrel
