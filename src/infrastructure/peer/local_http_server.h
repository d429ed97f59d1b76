// The receiving side of the device-to-device protocol: one HTTP service per
// running copy, on one ephemeral port, that peers and browsers reach. It owns
// the route table, reads and checks requests (body limits, the encryption
// rule, the sender's proof), answers, and publishes what arrives on its
// signals; the application controller listens to them (queued, so a
// listener runs after the handler has gone on). Game snapshots come from
// provider functions the controller hands in.
#pragma once

#include "domain/calls/lan_group_call_signal.h"
#include "domain/core/annotation_event.h"
#include "domain/core/batch_receive_policy.h"
#include "domain/core/device_identity.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "domain/gamehub/lan_game_frame.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/peer/lan_game_route.h"
#include "infrastructure/peer/sealed_frame_freshness.h"
#include "infrastructure/peer/workspace/web_upload_links.h"
#include "infrastructure/storage/received_media_saver.h"
#include "platform/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vantrel {

class HttpKnownPeers;
class HttpServer;
class TransferReceiver;
struct TransferReceiveSettings;
class WebDownloadLinks;

// The frame a viewer may see of the room a screen hosts, or nothing.
using LanFrameSnapshotProvider = std::function<std::optional<Json>(
    const std::optional<QString> &viewerDeviceId, const std::optional<QString> &viewerPublicKey)>;
// One provider per game; a game without one answers every lookup with nothing.
using LanFrameSnapshotProviders = std::map<LanGame, LanFrameSnapshotProvider>;

class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    // Limits of request bodies read as JSON.
    static constexpr qsizetype maxJsonBodyCharacters = 65536;
    static constexpr qint64 maxJsonBodyBytes = 3 * 65536;
    static constexpr qint64 maxFrameBodyBytes = 16 * 1024 * 1024;

    struct Arguments
    {
        DeviceIdentity identity;
        LanFrameSnapshotProviders snapshotProviders;
        QString receiveDirectory;
        BatchReceivePolicy batchReceivePolicy = BatchReceivePolicy::askOnce;
        QString receivePinHash;
        QString receivePinSalt;
        bool requirePinForUntrustedDevices = false;
        QList<TrustedDevice> trustedDevices;
        QString instanceId;
        // Whether the user blocked the device: its messages are refused, so
        // its sender learns they were not delivered.
        std::function<bool(const QString &deviceId)> isBlocked;
        // Whether the user knows the device under that key (trusted, or in a
        // conversation): where its sealed requests come from keeps a share of
        // the service's budgets. Trusted keys count without it.
        std::function<bool(const QString &deviceId, const QString &publicKey)> isKnownDevice;
    };

    explicit LocalHttpServer(Arguments arguments, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // Binds every IPv4 address at a free port (failure throws), then the same
    // port on IPv6 (failure ignored), and serves.
    QCoro::Task<void> start();
    // The IPv4 port; 0 before start finished.
    quint16 port() const;
    // The route table, which serves requests without a socket as well.
    const HttpRouter &router() const { return _router; }

    const DeviceIdentity &identity() const { return _identity; }
    // Every later request uses the new identity (after a profile change).
    void setIdentity(const DeviceIdentity &identity) { _identity = identity; }

    void updateTrustedDevices(const QList<TrustedDevice> &trustedDevices);
    // Offers already accepted keep their destinations.
    void updateReceiveSettings(BatchReceivePolicy batchReceivePolicy,
                               const QString &receiveDirectory, const QString &receivePinHash,
                               const QString &receivePinSalt, bool requirePinForUntrustedDevices,
                               const QList<TrustedDevice> &trustedDevices);

    // The user's answer to an offer that waits for it.
    void acceptTransfer(const QString &taskId,
                        const std::optional<QString> &saveAsFileName = std::nullopt,
                        const std::optional<QString> &saveDirectoryPath = std::nullopt);
    void rejectTransfer(const QString &taskId);
    // The receiving user pauses, resumes or cancels a transfer; true when done.
    QCoro::Task<bool> pauseTransfer(QString taskId);
    QCoro::Task<bool> resumeTransfer(QString taskId);
    QCoro::Task<bool> cancelTransfer(QString taskId);

    const QString &receiveDirectory() const { return _receiveDirectory; }
    BatchReceivePolicy batchReceivePolicy() const { return _batchReceivePolicy; }
    const QString &receivePinHash() const { return _receivePinHash; }
    const QString &receivePinSalt() const { return _receivePinSalt; }
    bool requirePinForUntrustedDevices() const { return _requirePinForUntrustedDevices; }
    const QHash<QString, QString> &trustedPublicKeys() const { return _trustedPublicKeys; }
    // The key this run pinned to a seen, untrusted device: its requests must
    // then prove that key like a trusted device's. Grants no trust.
    void pinSeenDeviceKey(const QString &deviceId, const QString &publicKey);
    // The device was forgotten: its pin goes with it.
    void forgetSeenDeviceKey(const QString &deviceId)
    {
        _seenPublicKeys.remove(deviceId.trimmed());
    }
    // The instance id given at construction, else the identity's (trimmed).
    QString currentLocalInstanceId() const;

    // A one-time browser upload link carrying the receive PIN in force now.
    QCoro::Task<QString> createWebUploadToken();
    // The upload links, for the transfer-offer steps (see WebUploadLinks).
    WebUploadLinks &webUploadLinks() { return _webUploads; }

    // One-time browser download links (of one file, or of an archive of
    // several items); see WebDownloadLinks.
    QCoro::Task<QString> createWebDownloadToken(QString file, QString password);
    QCoro::Task<QString> createWebDownloadArchiveToken(QStringList entities, QString archiveName,
                                                       QString password);

    // Trimmed and lower-cased; kept when exactly 64 hex digits, else empty.
    static QString normalizePinHash(const QString &text);
    // Trimmed and lower-cased; kept when 16 to 64 hex digits, else empty.
    static QString normalizePinSalt(const QString &text);
    // Device id to public key; blank ids or keys skipped, later entries win.
    static QHash<QString, QString> trustedPublicKeysOf(const QList<TrustedDevice> &trustedDevices);
    // "protocolVersion", else "version": an integer as is, other values read
    // as decimal text, 1 when that fails.
    static int readProtocolVersion(const Json &body);

Q_SIGNALS:
    void incomingMessage(const vantrel::IncomingMessage &message);
    void transferUpdated(const vantrel::FileTransferTask &task);
    void deviceSeen(const vantrel::RemoteDevice &device);
    void callSignalReceived(const vantrel::LanCallSignal &signal);
    void groupCallSignalReceived(const vantrel::LanGroupCallSignal &signal);
    void annotationEventReceived(const vantrel::AnnotationEvent &event);
    // A frame accepted on one game's frame route.
    void gameFrameReceived(vantrel::LanGame game, const vantrel::LanGameFrame &frame);
    // An identity lookup's sender asked to join the face-to-face session of
    // that id (published as a seen device just before).
    void faceToFaceGroupJoinRequested(const QString &sessionId, const QString &deviceId);
    // Every guess at the receive PIN waits now: someone is guessing it.
    void receivePinGuessed();

private:
    using RequestPtr = std::shared_ptr<HttpRequest>;
    using ReplyPtr = std::shared_ptr<HttpReply>;

    void buildRoutes();
    TransferReceiveSettings transferSettings() const;
    void installWorkspaceRoutes();
    QCoro::Task<void> handleNetworkProbe(RequestPtr request, ReplyPtr reply, QString purpose);
    QCoro::Task<void> handleWebUploadPage(RequestPtr request, ReplyPtr reply);
    HttpHandler bind(QCoro::Task<void> (LocalHttpServer::*handler)(RequestPtr, ReplyPtr));

    // Request reading shared by the routes.
    static const Json &senderOf(const Json &body);
    // The inner object; `openedWith` gets the key that opened a sealed one.
    // Its values are held against the body budget with the request's body.
    Json readMaybeEncryptedPayload(HttpRequest &request, const Json &body, const QString &purpose,
                                   const Json &sender, QString *openedWith = nullptr) const;
    bool senderRequiresEncryption(const Json &sender,
                                  std::optional<int> protocolVersion = std::nullopt) const;
    // The key the sender's id is known by: this device's own, or a trusted one.
    std::optional<QString> knownKeyFor(const Json &sender) const;
    static std::optional<GroupConversation> readGroup(const Json &object);
    static Json readIdentityQuerySender(const HttpRequest &request);
    static std::optional<QString> observedRemoteHost(const HttpRequest &request);
    std::optional<RemoteDevice> readSenderDevice(const Json &sender, const Json *endpoint,
                                                 const std::optional<QString> &observedHost) const;
    void emitSenderDevice(const Json &sender, const Json *endpoint,
                          const std::optional<QString> &observedHost);
    // A request sealed under `openedWith` came from the sender: when that is
    // a device the user knows, its address is proven to be the device's.
    void noteSealedSender(const Json &sender, const QString &openedWith,
                          const HttpRequest &request);
    void updateKnownPeers();
    bool isOwnSenderIdentity(const QString &id, const std::optional<QString> &publicKey,
                             const std::optional<QString> &instanceId) const;
    Json identityAnswer(const std::optional<QString> &challengeNonce) const;

    // Peer routes.
    QCoro::Task<void> handleIdentity(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleAvatar(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleMessage(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleCallSignal(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleGroupCallSignal(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleAnnotationEvent(RequestPtr request, ReplyPtr reply);
    // The shared first steps of the POST routes: the body, its sender and the
    // inner object; nothing when the service went away meanwhile. A refused
    // request throws.
    struct SealedRequest
    {
        Json body;
        Json sender;
        Json inner;
        // The sender's key that opened the envelope; empty for a plain request.
        QString sealedWithKey;
    };
    QCoro::Task<std::optional<SealedRequest>> openPeerRequest(RequestPtr request, QString purpose);
    Json signalObject(const SealedRequest &sealed) const;

    // Game frame routes.
    QCoro::Task<void> handleGameFrame(LanGame game, RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleGameFrameSnapshot(LanGame game, RequestPtr request, ReplyPtr reply);
    LanFrameSnapshotProvider snapshotProvider(LanGame game) const;
    // A frame is taken once: its sealed instance and counter must be new
    // for the key that sealed it (`began`: when its request began, on a
    // steady clock). Answers the stamp; a refused frame throws.
    frame_freshness::Stamp takeFreshFrame(LanGame game, const Json &sender, const Json &opened,
                                          const QString &openedWith,
                                          std::chrono::milliseconds began);

    DeviceIdentity _identity;
    LanFrameSnapshotProviders _snapshotProviders;
    QString _receiveDirectory;
    BatchReceivePolicy _batchReceivePolicy = BatchReceivePolicy::askOnce;
    QString _receivePinHash;
    QString _receivePinSalt;
    bool _requirePinForUntrustedDevices = false;
    QHash<QString, QString> _trustedPublicKeys;
    QHash<QString, QString> _seenPublicKeys;
    QString _instanceId;
    std::function<bool(const QString &deviceId)> _isBlocked;
    std::function<bool(const QString &deviceId, const QString &publicKey)> _isKnownDevice;
    // The addresses of known devices, shared with the service's budgets.
    std::shared_ptr<HttpKnownPeers> _knownPeers;
    QList<TrustedDevice> _trustedDevices;
    // Hands completed received images to the platform's gallery.
    std::unique_ptr<ReceivedMediaSaver> _mediaSaver;
    HttpRouter _router;
    // Before the receiver, which checks offers against it.
    WebUploadLinks _webUploads;
    // Offers, uploads and the other transfer routes.
    std::unique_ptr<TransferReceiver> _transfers;
    HttpServer *_server = nullptr;
    WebDownloadLinks *_webDownloads = nullptr;
    // What every frame route took, per sender key and run.
    FrameReplayWindow _frameWindow;
    std::chrono::steady_clock::time_point _lastFrameRefusalLog;
};

} // namespace vantrel
