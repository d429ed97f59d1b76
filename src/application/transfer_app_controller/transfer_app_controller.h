// The one application controller: a long-lived observable model that every
// screen and game reads and calls. It starts the local HTTP service and
// discovery, keeps the device registry, conversations, groups, transfers,
// calls, settings and identity, and routes everything that arrives.
//
// The class is split over several files by concern; its state is all here.
//   transfer_app_controller.cpp           construction and observable state
//   transfer_app_controller_startup.cpp   start-up, loading settings and history, wiring
//   transfer_app_controller_discovery.cpp discovery, the prune and the nearby refresh
//   transfer_app_controller_registry.cpp  device registry (sightings, prune, probes)
//   transfer_app_controller_trust.cpp     trust, blocking and their settings
//   transfer_app_controller_messages.cpp  sending and recording messages
//   transfer_app_controller_history.cpp   groups, unread state and badge, history, annotations
//   transfer_app_controller_relays.cpp    outputs whose handling later features add
//   transfer_app_controller_transfers.cpp sending files and folders
//   transfer_app_controller_transfer_records.cpp  the transfer list and its controls
//   transfer_app_controller_media.cpp     images, voice notes and videos
//   transfer_app_controller_game_relay.cpp game frames and snapshot providers
//   transfer_app_controller_settings.cpp  settings, profile, identity and discovery switches
//   transfer_app_controller_connections.cpp manual connection, links, rooms, face-to-face
//   transfer_app_controller_calls.cpp     the one-to-one call machine
//   transfer_app_controller_group_calls.cpp the audio group call (a mesh of sessions)
//
// Everything runs on the one event loop. No exception leaves a slot, a timer
// or a spawned task: each logs one line and carries on.
#pragma once

#include "application/face_to_face/face_to_face_app_controller.h"
#include "application/offline_link/offline_peer_lan_endpoint_candidate.h"
#include "application/offline_link/offline_peer_lost_device.h"
#include "application/transfer_app_controller/device_registry.h"
#include "application/transfer_app_controller/endpoint_backoff.h"
#include "application/transfer_app_controller/transfer_record_list.h"
#include "domain/calls/lan_call_diagnostic_event.h"
#include "domain/calls/lan_call_session.h"
#include "domain/calls/lan_group_call_invite_target.h"
#include "domain/calls/lan_group_call_session.h"
#include "domain/colorclash/color_clash_lan_frame.h"
#include "domain/connection/remote_connection_room.h"
#include "domain/core/annotation_event.h"
#include "domain/core/app_settings.h"
#include "domain/core/device_identity.h"
#include "domain/core/file_send_target.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "domain/core/local_network_warning.h"
#include "domain/core/local_only_hotspot_session.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "domain/drawingtelephone/drawing_telephone_lan_frame.h"
#include "domain/gamehub/lan_game_frame.h"
#include "domain/guandan/guandan_lan_frame.h"
#include "domain/holdem/texas_holdem_lan_frame.h"
#include "domain/werewolf/werewolf_lan_frame.h"
#include "infrastructure/discovery/mdns_discovery_service.h"
#include "infrastructure/discovery/platform_network_preparation.h"
#include "infrastructure/discovery/wifi_hotspot_join_control.h"
#include "infrastructure/nearby/offline_peer_provider_diagnostic.h"
#include "infrastructure/peer/lan_game_route.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/insertion_ordered_map.h"
#include "platform/latest_value_writer.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class AppSettingsStore;
class FileTransferControl;
class LanGameLink;
class AppleBonjourDiscoveryService;
class BleNearbyDiscoveryService;
class DeviceIdentityStore;
class IncomingMessageNotifier;
class LanCallMediaFactory;
class LanCallMediaSession;
class LocalHttpServer;
class LocalOnlyHotspotControl;
class OfflinePeerLinkController;
class OfflinePeerTransport;
class PlatformBleConnectionExchange;
class RemoteRoomClient;
class TransferHistoryStore;
class VantrelAlertPresenter;
class WifiHotspotJoinControl;
struct TransferAppControllerProbe;

// A group message that missed some members; it was recorded and went to the
// `deliveredCount` others.
class GroupDeliveryError : public StateError
{
public:
    GroupDeliveryError(const QString &text, int deliveredCount)
        : StateError(text), deliveredCount(deliveredCount)
    {
    }
    int deliveredCount = 0;
};

// What the viewer of a hosted game room may see (see LocalHttpServer).
using LanFrameSnapshotProvider = std::function<std::optional<Json>(
    const std::optional<QString> &viewerDeviceId, const std::optional<QString> &viewerPublicKey)>;

// Also what the face-to-face group controller uses of it (identity, endpoint,
// devices, groups, trust and the published invitation).
class TransferAppController : public QObject, public FaceToFaceAppController
{
    Q_OBJECT

public:
    // What the controller takes from its surroundings. Every member has a
    // default that the application uses; tests replace them.
    struct Environment
    {
        // Time, step limits and the periodic prune.
        std::shared_ptr<Clock> clock;
        // The local IPv4 address (MdnsDiscoveryService::preferredIpv4Address).
        std::function<QCoro::Task<QHostAddress>()> preferredIpv4Address;
        // The default receive folder (resolveReceiveDirectory).
        std::function<QCoro::Task<QString>()> defaultReceiveDirectory;
        // The application-support folder, parent of "remote_avatars".
        std::function<QCoro::Task<QString>()> appSupportDirectory;
        // Network readiness (PlatformNetworkPreparation).
        std::function<QCoro::Task<PlatformNetworkReadiness>()> prepareNetwork;
        // Where mDNS and the broadcast announcements live.
        MdnsDiscoveryService::Channels mdnsChannels;
        // The nearby transports of the offline peer link (the platform's: none
        // on the desktop). The link adopts them.
        std::optional<QList<OfflinePeerTransport *>> offlineTransports;
        // Makes the media of calls (WebRtcLanCallMediaFactory on the system's
        // devices).
        std::shared_ptr<LanCallMediaFactory> callMediaFactory;
    };

    // The game table the user is seated at, whose host may start its voice
    // room: only that host's group-call invitation for that room is joined
    // without asking. Within that call, once joined, the table's other
    // seated devices may connect to this one, so that everyone hears
    // everyone.
    struct GroupCallVoiceRoom
    {
        QString roomId;
        QString hostDeviceId;
        QStringList memberDeviceIds = {};
    };

    static constexpr std::chrono::milliseconds startupStepLimit{8000};
    static constexpr std::chrono::milliseconds addressStepLimit{3000};
    static constexpr std::chrono::milliseconds addressWait{2000};
    static constexpr std::chrono::milliseconds discoveryStartLimit{5000};
    static constexpr std::chrono::milliseconds pruneInterval{5000};
    static constexpr std::chrono::milliseconds staleDeviceAge{45000};
    static constexpr std::chrono::milliseconds probeLimit{4000};
    // Sightings that would move one known device ask this many endpoints
    // at once, and all devices together a bounded number: sightings cost a
    // LAN device nothing, and each question holds a connection until it is
    // answered or times out.
    static constexpr int maxEndpointProofsPerDevice = 4;
    static constexpr int maxEndpointProofs = 32;
    static constexpr qsizetype maxAnnotationEvents = 200;
    // A face-to-face invitation rebuilt for a hotspot without its own expiry.
    static constexpr std::chrono::seconds hotspotInviteLifetime{300};
    static constexpr std::chrono::milliseconds callRingTimeout{45000};
    static constexpr std::chrono::milliseconds callConnectTimeout{30000};
    static constexpr qsizetype maxCallDiagnostics = 100;

    TransferAppController(std::shared_ptr<VantrelAlertPresenter> alertPresenter,
                          std::shared_ptr<TransferHistoryStore> historyStore,
                          std::shared_ptr<DeviceIdentityStore> identityStore,
                          std::shared_ptr<IncomingMessageNotifier> incomingMessageNotifier,
                          std::shared_ptr<AppSettingsStore> settingsStore,
                          Environment environment = {}, QObject *parent = nullptr);
    ~TransferAppController() override;

    // --- State, construction and start-up ---------------------------------

    // Runs the start-up once; never fails (failures end in statusText).
    QCoro::Task<void> start();
    // Starts the controller when it has not started, else refreshes discovery.
    QCoro::Task<void> refreshNearbyDevices();

    const std::optional<QString> &statusText() const { return _statusText; }
    bool isStarting() const { return _isStarting; }
    bool isStarted() const { return _isStarted; }
    // The last warning of the network layer until the next refresh; screens
    // word it by its kind.
    const std::optional<LocalNetworkWarning> &localNetworkWarning() const
    {
        return _localNetworkWarning;
    }
    // Wrong receive PINs came from so many senders that every guess waits:
    // someone is guessing the PIN. Stays set for the run.
    bool receivePinGuessed() const { return _receivePinGuessed; }
    const std::optional<DeviceIdentity> &identity() const { return _identity; }
    const AppSettings &settings() const { return _settings; }
    const QString &runtimeInstanceId() const { return _runtimeInstanceId; }
    // None until the HTTP service is stored; 0 when it has no bound socket.
    std::optional<int> localPort() const;
    // "<host address>:<port>", none while either is missing.
    std::optional<QString> localEndpoint() const;
    QCoro::Task<QList<OfflinePeerProviderDiagnostic>> offlinePeerProviderDiagnostics();

    // --- Device registry, trust and blocking ------------------------------

    // Without blocked ids, by name, then platform, then id.
    QList<RemoteDevice> devices() const;
    // The listed device with this id (blocked ones are not listed).
    std::optional<RemoteDevice> listedDevice(const QString &deviceId) const;
    // Newest lastSeenAt first.
    QList<TrustedDevice> trustedDevices() const;
    // In the order they were blocked.
    QStringList blockedDeviceIds() const { return _blockedDeviceIds; }
    // One record per blocked id, by name.
    QList<RemoteDevice> blockedDevices() const;
    QCoro::Task<void> trustDevice(RemoteDevice device);
    QCoro::Task<void> removeTrustedDevice(QString deviceId);
    QCoro::Task<void> blockDevice(RemoteDevice device);
    QCoro::Task<void> unblockDevice(QString deviceId);
    // Whether the user knows the device under this key: it is trusted with
    // it, or the user wrote to it and this run pinned that key to it.
    bool isKnownDevice(const QString &deviceId, const QString &publicKey) const;

    // --- Messages, groups, unread state and history -----------------------

    // Newest first.
    QList<IncomingMessage> messages() const { return _messages; }
    // Newest updatedAt first.
    QList<GroupConversation> groups() const;
    bool hasUnreadMessages() const { return !_unreadConversationIds.isEmpty(); }
    bool hasUnreadMessagesFor(const QString &conversationKey) const
    {
        return _unreadConversationIds.contains(conversationKey);
    }
    void markConversationRead(const QString &conversationKey);
    QCoro::Task<void> sendMessage(QString text, RemoteDevice device, MessageKind kind);
    QCoro::Task<void> sendSticker(RemoteDevice device, QString sticker);
    QCoro::Task<void> sendGroupMessage(QString text, GroupConversation group, MessageKind kind);
    QCoro::Task<void> sendGroupSticker(GroupConversation group, QString sticker);
    QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice> devices, QString name);
    void updateMessageImageNote(const QString &messageId, const QString &note);
    QCoro::Task<void> deleteMessageRecord(QString messageId);
    QCoro::Task<void> clearConversationHistory(QString conversationKey, bool isGroup);
    QCoro::Task<void> clearAllChatHistory();
    // The history lists are written off the event loop and may reach the disk
    // after the call that changed them returns: this completes once every
    // change made so far is on disk. Destruction waits for them on its own.
    QCoro::Task<void> flushStores();
    QCoro::Task<void> sendAnnotationEvent(AnnotationEvent event);
    // Oldest first, at most 200.
    QList<AnnotationEvent> annotationEvents() const { return _annotationEvents; }

    // --- One-to-one calls (transfer_app_controller_calls.cpp) -------------

    const std::optional<LanCallSession> &activeCall() const { return _activeCall; }
    // The media of the current call once it reached the media step, else none.
    LanCallMediaSession *activeCallMedia() const { return _activeCallMedia.get(); }
    // The text of the last call failure; none once the call is cleared.
    const std::optional<QString> &callStatusMessage() const { return _callStatusMessage; }
    // Oldest first, at most 100.
    QList<LanCallDiagnosticEvent> callDiagnostics() const { return _callDiagnostics; }
    QCoro::Task<void> startLanCall(RemoteDevice device, LanCallKind kind);
    QCoro::Task<void> acceptLanCall();
    QCoro::Task<void> rejectLanCall();
    QCoro::Task<void> endLanCall();
    QCoro::Task<void> setLanCallMuted(bool muted);
    QCoro::Task<void> setLanCallSpeakerOn(bool on);
    QCoro::Task<void> setLanCallCameraEnabled(bool enabled);
    QCoro::Task<void> switchLanCallCamera();
    QCoro::Task<void> toggleLanCallScreenShare();
    bool isCallMuted() const;
    bool isCallSpeakerOn() const;
    bool isCallCameraEnabled() const;
    bool isCallScreenSharing() const;
    bool canSwitchCallCamera() const;
    bool canShareCallScreen() const;
    // What the call's media could not open (the call goes on without it).
    bool isCallMicrophoneMissing() const;
    bool isCallCameraMissing() const;

    // --- Group calls (transfer_app_controller_group_calls.cpp) ------------

    const std::optional<LanGroupCallSession> &activeGroupCall() const { return _activeGroupCall; }
    QCoro::Task<void> startLanGroupCall(QString callId, QString participantId,
                                        std::optional<QString> participantName, QString roomId,
                                        QList<LanGroupCallInviteTarget> targets);
    // Brings devices into the running group call, or back into it: each
    // becomes an invited peer (whatever connection it had is closed) and is
    // sent an invitation.
    QCoro::Task<void> inviteToLanGroupCall(QList<LanGroupCallInviteTarget> targets);
    QCoro::Task<void> leaveLanGroupCall();
    QCoro::Task<void> setLanGroupCallMuted(bool muted);
    // Set by the game table the user sits at; none when not seated.
    void setGroupCallVoiceRoom(std::optional<GroupCallVoiceRoom> room);
    // The peer's media session, for the voice room's screens.
    LanCallMediaSession *groupCallMedia(const QString &deviceId) const;

    // --- File transfers -----------------------------------------------------

    // Asks the user for the receiver's PIN; nothing when they gave up.
    using ReceivePinResolver = vantrel::ReceivePinResolver;
    // Completes once every item was tried; an item's failure goes into its record.
    QCoro::Task<void> sendFiles(QStringList files, ReceivePinResolver resolver,
                                std::optional<FileTransferSecurityMode> mode,
                                FileSendTarget target);
    QCoro::Task<void> sendFile(RemoteDevice device, QString file);
    QCoro::Task<void> sendLanCallFile(QString file);

    // Newest first, one record per id.
    QList<FileTransferTask> transfers() const { return _transfers.list(); }
    QCoro::Task<void> retryTransfer(QString taskId, ReceivePinResolver resolver = {});
    QCoro::Task<void> retryFailedTransfersInBatch(QString batchId, ReceivePinResolver resolver);
    QCoro::Task<void> resumeTransfer(QString taskId);
    QCoro::Task<void> resumeTransferBatch(QString batchId);
    void pauseTransfer(const QString &taskId);
    void pauseTransferBatch(const QString &batchId);
    void cancelTransfer(const QString &taskId);
    void cancelTransferBatch(const QString &batchId);
    void acceptTransfer(const QString &taskId,
                        const std::optional<QString> &saveAsFileName = std::nullopt,
                        const std::optional<QString> &saveDirectoryPath = std::nullopt);
    void acceptTransferBatch(const QString &batchId);
    void rejectTransfer(const QString &taskId);
    void rejectTransferBatch(const QString &batchId);
    QCoro::Task<void> deleteTransferRecord(QString taskId);

    // --- Media messages -----------------------------------------------------

    QCoro::Task<void> sendImage(RemoteDevice device, QString file, QString imageNote = {});
    QCoro::Task<void> sendGroupImage(QString file, GroupConversation group, QString imageNote);
    QCoro::Task<void> sendAudio(RemoteDevice device, QString file);
    QCoro::Task<void> sendVideo(RemoteDevice device, QString file);
    QCoro::Task<void> sendGroupAudio(QString file, GroupConversation group);
    QCoro::Task<void> sendGroupVideo(QString file, GroupConversation group);

    // --- Game frames --------------------------------------------------------

    QCoro::Task<void> sendGameFrame(LanGame game, RemoteDevice device, Json frame);
    // The device's current frame for this device, or nothing.
    QCoro::Task<std::optional<Json>> fetchGameFrame(LanGame game, RemoteDevice device);
    QCoro::Task<void> sendGuandanFrame(RemoteDevice device, Json frame);
    QCoro::Task<void> sendTexasHoldemFrame(RemoteDevice device, Json frame);
    QCoro::Task<void> sendColorClashFrame(RemoteDevice device, Json frame);
    QCoro::Task<void> sendWerewolfFrame(RemoteDevice device, Json frame);
    QCoro::Task<void> sendDrawingTelephoneFrame(RemoteDevice device, Json frame);
    QCoro::Task<std::optional<Json>> fetchGuandanFrame(RemoteDevice device);
    QCoro::Task<std::optional<Json>> fetchTexasHoldemFrame(RemoteDevice device);
    QCoro::Task<std::optional<Json>> fetchColorClashFrame(RemoteDevice device);
    QCoro::Task<std::optional<Json>> fetchWerewolfFrame(RemoteDevice device);
    QCoro::Task<std::optional<Json>> fetchDrawingTelephoneFrame(RemoteDevice device);
    // The slot a hosting game screen fills; the local HTTP service always
    // asks the current occupant. Setting replaces; an empty function empties it.
    const LanFrameSnapshotProvider &snapshotProvider(LanGame game) const
    {
        return _snapshotProviders[std::size_t(game)];
    }
    void setSnapshotProvider(LanGame game, LanFrameSnapshotProvider provider)
    {
        _snapshotProviders[std::size_t(game)] = std::move(provider);
    }
    // The relay of one game as the game's rooms use it; owned by the controller.
    LanGameLink &gameLink(LanGame game);
    // --- Settings, identity and discovery controls -------------------------
    // Each waits for the stored settings, saves the whole document when a
    // value changed, hands the change to the running services and notifies.

    QCoro::Task<void> updateDiscoverySettings(bool bluetoothDiscoveryEnabled,
                                              bool lanDiscoveryEnabled);
    // A digest or salt given as none keeps the stored one.
    QCoro::Task<void> updateReceiveSettings(BatchReceivePolicy batchReceivePolicy,
                                            QString receiveDirectoryPath,
                                            std::optional<QString> receivePinHash,
                                            std::optional<QString> receivePinSalt,
                                            bool requirePinForUntrustedDevices);
    // The limit is clamped to 10..500; the history files are written again.
    QCoro::Task<void> updateHistorySettings(int historyLimit, bool saveHistory);
    QCoro::Task<void> updateTransferSettings(FileTransferSecurityMode mode);
    // Saved every time, changed or not.
    QCoro::Task<void> updateRoomServerUrl(QString url);
    QCoro::Task<void> updateLanguageCode(QString code);
    QCoro::Task<void> updateGuandanVoicePackId(QString id);
    QCoro::Task<void> updateGuandanReducedMotion(bool reduced);
    // Blank texts keep the current name and emoji; StateError without an identity.
    QCoro::Task<void> updateProfile(QString avatarEmoji, std::optional<QString> avatarImagePath,
                                    bool clearAvatarImage, QString name);
    // A new id and key pairs under the same name and avatar, announced at once.
    QCoro::Task<DeviceIdentity> regenerateIdentity();

    // --- Connection links, rooms and manual connection ----------------------

    // A device from typed, pasted or scanned text: a four-digit face-to-face
    // code, an invitation, a connection link or an address. The answering
    // device must be the one the text names; rooms are joined only on the
    // room server of the settings. The device is remembered, not trusted.
    QCoro::Task<RemoteDevice> connectManually(QString text);
    // Nothing without a hotspot; the outcome stands in statusText.
    QCoro::Task<std::optional<WifiHotspotJoinResult>>
    joinTemporaryHotspotPairing(std::optional<LocalOnlyHotspotSession> hotspot);
    // A new link to this device, valid for 900 seconds; none before the
    // identity and the endpoint are known.
    std::optional<QString> localConnectionPayload() const;
    // A link through a new room on the configured room server.
    QCoro::Task<QString> createRemoteConnectionPayload();
    // The trimmed room server address of the settings ("" when none).
    QString roomServerUrl() const;
    bool canCreateRemoteRoom() const { return !roomServerUrl().isEmpty(); }
    // One-time browser links (900 seconds); StateError "Local HTTP service is
    // not running." before the service and the endpoint are known.
    QCoro::Task<QString> createWebDownloadLink(QString file, QString password = {});
    QCoro::Task<QString>
    createWebDownloadArchiveLink(QStringList files,
                                 QString archiveName = QStringLiteral("Vantrel files.zip"),
                                 QString password = {});
    QCoro::Task<QString> createWebUploadLink();
    // "http://<endpoint>/web", none without an endpoint.
    std::optional<QString> localWebEndpoint() const;
    bool localWebEndpointReachableFromPeers() const;
    void publishFaceToFaceGroupInvite(const FaceToFaceGroupSession &session) override;
    void clearFaceToFaceGroupInvite(const QString &sessionId) override;
    QSet<QString> faceToFaceGroupJoinerIds(const QString &sessionId) const override;
    QCoro::Task<void> startLocalOnlyHotspot();
    // Runs once at a time and never fails; the outcome stands in statusText.
    QCoro::Task<void> stopLocalOnlyHotspot();
    const std::optional<LocalOnlyHotspotSession> &localOnlyHotspot() const
    {
        return _localOnlyHotspot;
    }
    bool isLocalOnlyHotspotBusy() const { return _isLocalOnlyHotspotBusy; }
    const std::optional<QString> &localOnlyHotspotError() const { return _localOnlyHotspotError; }

    // --- The face-to-face group controller's view --------------------------
    std::optional<DeviceIdentity> localIdentity() const override { return _identity; }
    QString instanceId() const override { return _runtimeInstanceId; }
    QMetaObject::Connection onChanged(QObject *context, std::function<void()> listener) override;

Q_SIGNALS:
    // At most once per turn of the event loop, after observable state changed.
    void changed();
    // Every frame a peer delivered, for every game, then on the game's own stream.
    void gameFrameReceived(vantrel::LanGame game, const vantrel::LanGameFrame &frame);
    void guandanFrames(const vantrel::GuandanLanFrame &frame);
    void texasHoldemFrames(const vantrel::TexasHoldemLanFrame &frame);
    void colorClashFrames(const vantrel::ColorClashLanFrame &frame);
    void werewolfFrames(const vantrel::WerewolfLanFrame &frame);
    void drawingTelephoneFrames(const vantrel::DrawingTelephoneLanFrame &frame);

private:
    friend struct TransferAppControllerProbe;

    // --- Observable state --------------------------------------------------
    void notifyListeners();
    void setStatusText(const std::optional<QString> &text);
    // The warning stands until the next refresh and becomes the status; its
    // sentence goes to the log.
    void rememberLocalNetworkWarning(LocalNetworkWarningKind kind, const QString &text);
    // The same, for a caller that logs the event its own way.
    void showLocalNetworkWarning(LocalNetworkWarningKind kind, const QString &text);

    // --- Start-up (transfer_app_controller_startup.cpp) --------------------
    QCoro::Task<void> runStartup();
    // Sets the status to the label, notifies, and waits for the action at most
    // `limit`; the time-out error names both. The action goes on after a
    // time-out; `discard` then disposes of what it finishes with (and of what
    // a failed action leaves).
    template<typename T>
    QCoro::Task<T> runStartupStep(QString label, QCoro::Task<T> action,
                                  std::chrono::milliseconds limit = startupStepLimit,
                                  std::function<void()> discard = {});
    // Runs `work` once per run; later callers wait for that one run.
    QCoro::Task<void> runOnce(std::optional<Completer<void>> TransferAppController::*run,
                              QCoro::Task<void> (TransferAppController::*work)());
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> loadSettingsOnce();
    QCoro::Task<void> loadHistory();
    QCoro::Task<void> loadHistoryOnce();
    static FileTransferTask restoreTransfer(const FileTransferTask &task);
    QCoro::Task<QString> resolveConfiguredReceiveDirectory();
    QCoro::Task<QHostAddress> preferredAddressWithin(std::chrono::milliseconds wait);
    QCoro::Task<void> refreshLocalHostAddress();
    std::optional<QHostAddress> knownHostAddress() const;
    LocalHttpServer *createHttpService(const DeviceIdentity &identity,
                                       const QString &receiveDirectory);
    void connectHttpService(LocalHttpServer *service);
    void connectOfflineLink();
    QCoro::Task<void> startLanDiscoveryServices(std::optional<QHostAddress> address,
                                                DeviceIdentity identity, int port);
    QCoro::Task<void> startMdnsDiscovery(std::optional<QHostAddress> address);
    QCoro::Task<void> startBonjourDiscovery();
    void startBluetoothDiscoveryService(const DeviceIdentity &identity);
    void startPruneTimer();

    // --- Device registry (transfer_app_controller_registry.cpp) ------------
    // A sighting that proves nothing of the id, keys or endpoint it names.
    void rememberDevice(const RemoteDevice &device);
    // An identity challenge answered at the record's own endpoint.
    void rememberAnsweredDevice(const RemoteDevice &device);
    void rememberSighting(const RemoteDevice &device, bool answered);
    void rememberProvenDevice(const RemoteDevice &device);
    // Whether a device not listed yet gets a place in the list; the devices
    // it takes the place of are forgotten.
    bool admitNewDevice(const RemoteDevice &device);
    // The devices the person knows: trusted, in a conversation or group, or
    // reached by the address or code the person gave.
    QSet<QString> knownDeviceIds() const;
    // Everything kept for devices nobody here knows.
    void forgetUnknownDevices(const QStringList &deviceIds);
    // Game traffic under the key a listed device is known by (its frames,
    // its pulls of a table hosted here, a frame pulled from it) is news that
    // the device is around, as a sighting is.
    void heardFrom(const QString &deviceId, const std::optional<QString> &publicKey);
    // Game traffic to an endpoint that stopped answering fails at once
    // (PeerConnectionError) while it backs off.
    void ensureEndpointMayBeCalled(const RemoteDevice &device) const;
    // A background call to the device failed: an endpoint that does not
    // answer backs off, and once it has ended the unknown devices there go.
    void endpointFailed(const RemoteDevice &device, const std::exception &error);
    RemoteDevice withCarriedAvatar(const RemoteDevice &device,
                                   const std::optional<RemoteDevice> &previous) const;
    static bool differsVisibly(const RemoteDevice &previous, const RemoteDevice &next);
    // The key a sighting of `deviceId` must carry: the trusted record's, else
    // the one pinned in this run. None while neither is known.
    std::optional<QString> pinnedKeyFor(const QString &deviceId) const;
    // Pins the sighting's keys to its id when none are pinned yet.
    void pinKeys(const RemoteDevice &device, bool answered);
    void proveChangedKey(const RemoteDevice &device);
    // The trusted device a sighting would move: its key under another id, or
    // its id at another endpoint. None when it moves nothing.
    std::optional<TrustedDevice> trustedDeviceMovedBy(const RemoteDevice &device) const;
    // The device's current record when the sighting names another endpoint
    // for it (shown, or the last one known); none when it moves nothing.
    std::optional<RemoteDevice> recordMovedBy(const RemoteDevice &device) const;
    // Whether a challenge answer speaks for the device `deviceId`: signed
    // with the signing key known for it.
    bool vouchesFor(const QString &deviceId, const RemoteDevice &answer) const;
    // A device whose record a sighting would move: its id, the key held for
    // it and where it is known to be now.
    struct HeldDevice
    {
        QString id;
        QString publicKey;
        RemoteDevice current;
    };
    // Challenges the sighting's endpoint; an answer with the held key and the
    // signing key known for the device is remembered there.
    void proveMovedEndpoint(const RemoteDevice &device, const HeldDevice &held);
    bool isForeignUseOfOwnIdentity(const RemoteDevice &device) const;
    void raiseDuplicateIdentityWarning(const RemoteDevice &device);
    bool isLocalDeviceCandidate(const RemoteDevice &device) const;
    void cacheRemoteAvatarIfNeeded(const RemoteDevice &device);
    RemoteDevice freshDevice(const RemoteDevice &device) const;
    bool isBlocked(const QString &deviceId) const { return _blockedDeviceIds.contains(deviceId); }
    // The local identity; StateError "Local identity is not ready yet." without one.
    const DeviceIdentity &requireIdentity() const;
    void ensureNotBlocked(const QString &deviceId) const;
    QCoro::Task<std::optional<RemoteDevice>> tryFetchIdentity(QString endpoint);
    // tryFetchIdentity within the probe limit.
    QCoro::Task<std::optional<RemoteDevice>> probeIdentity(QString endpoint);
    static QString endpointFor(const RemoteDevice &device);
    static bool isOfflinePeerDevice(const RemoteDevice &device);
    static bool isEndpointBackedDevice(const RemoteDevice &device);
    static bool isEndpointBackedDevice(const QString &scheme);
    static bool isRecoverableEndpointFailure(const std::exception &error);
    void forgetDevice(const RemoteDevice &device);
    void forgetTransientIfStillCurrent(const RemoteDevice &device);
    QCoro::Task<void> removeUnreachableTransientDevices();
    void pruneOfflineDevices();
    QCoro::Task<std::optional<RemoteDevice>>
    promoteOfflineLanEndpointCandidate(OfflinePeerLanEndpointCandidate candidate);
    QCoro::Task<std::optional<RemoteDevice>>
    tryPromoteOfflineLanEndpointCandidateFor(QString deviceId);
    void forgetOfflinePeerDevice(const OfflinePeerLostDevice &lostDevice);
    // The record a call or group-call signal's sender stands for: the
    // registry's own record when it holds that id with the same key (its
    // address was observed on a request), else one made from the sender
    // fields and the declared endpoint.
    std::optional<RemoteDevice>
    deviceForSignalSender(const QString &deviceId, const QString &deviceName,
                          const QString &platform, const QString &publicKey,
                          const QString &avatarEmoji, const std::optional<QString> &endpoint) const;

    // --- Trust and blocking (transfer_app_controller_trust.cpp) ------------
    std::optional<QString> trustedDeviceIdFor(const RemoteDevice &device) const;
    bool rememberTrustedDevice(const RemoteDevice &device, bool mayChangeKey);
    QList<TrustedDevice> trustedDevicesForStorage() const;
    // Saves the trusted devices, hands them to the HTTP service and notifies.
    QCoro::Task<void> publishTrustedDevices();
    QCoro::Task<void> saveBlockedDeviceIds();
    void handTrustedDevicesToHttpService();
    QCoro::Task<void> trustDeviceIfNeeded(RemoteDevice device);
    QCoro::Task<void> applyTrust(RemoteDevice device, bool mayChangeKey);
    void syncBlockedStateFromSettings();
    void removeBlockedDevicesFromVisibleList();
    QCoro::Task<void> saveSettings(AppSettings settings);

    // --- Messages (transfer_app_controller_messages.cpp) --------------------
    void rememberMessage(const IncomingMessage &received);
    // An incoming message naming a known group stays in it only when its
    // sender is a member proven by the key the message was sealed with;
    // otherwise it is kept as a direct message of its sender.
    IncomingMessage fileUnderKnownGroup(const IncomingMessage &message) const;
    // A new outgoing message of now, in the group when one is given.
    IncomingMessage outboundMessage(const QString &deviceId, const QString &deviceName,
                                    MessageKind kind, const QString &content,
                                    const std::optional<GroupConversation> &group) const;
    void rememberInlineMessage(const FileTransferTask &task, MessageKind kind,
                               const QString &content,
                               const std::optional<GroupConversation> &group);
    QCoro::Task<RemoteDevice> sendMessageWithFallback(QString text, RemoteDevice device,
                                                      MessageKind kind, DeviceIdentity identity);
    QCoro::Task<RemoteDevice>
    sendMessageWithEndpointRefresh(QString text, RemoteDevice device, MessageKind kind,
                                   DeviceIdentity identity, std::optional<QString> senderEndpoint,
                                   std::optional<GroupConversation> group);
    QCoro::Task<void> sendOfflineMessage(QString text, RemoteDevice device, MessageKind kind);
    // Automatic trust after a delivery the user started; a failed settings
    // save is logged and never fails the send.
    QCoro::Task<void> trustAfterDelivery(RemoteDevice device);
    void trimMessagesToLimit();

    // --- Groups, unread state, history (transfer_app_controller_history.cpp)
    enum class GroupSource
    {
        // The user or this device made or sent it: members are merged in.
        local,
        // Named by an incoming message: an unknown group is recorded, a known
        // one only gains members.
        incomingMessage
    };
    void rememberGroup(const GroupConversation &group, bool shouldNotify, GroupSource source);
    // `members` with those of `named` whose ids it does not hold appended.
    static QList<GroupMember> withAddedMembers(QList<GroupMember> members,
                                               const QList<GroupMember> &named);
    void saveMessagesInBackground();
    void saveGroupsInBackground();
    void saveTransfersInBackground();
    QCoro::Task<void> saveMessagesAndTransfers();
    // A transfer change still held back is saved, then every save requested
    // is on disk when it returns; for quitting.
    void finishHistoryWrites();
    QList<IncomingMessage> messagesForStorage() const;
    QList<GroupConversation> groupsForStorage() const;
    QList<FileTransferTask> transfersForStorage() const;
    void rememberAnnotationEvent(const AnnotationEvent &event);
    int appBadgeCount() const;
    void syncAppBadge();
    static QString conversationKeyOf(const std::optional<QString> &groupId,
                                     const QString &deviceId);

    // --- Settings and identity (transfer_app_controller_settings.cpp) -------
    // Waits for the stored settings; when `change` gives other values (or
    // `saveUnchanged`), they replace the settings, are saved, and listeners
    // are told.
    QCoro::Task<void> changeSettings(std::function<AppSettings(const AppSettings &)> change,
                                     bool saveUnchanged = false);
    QCoro::Task<void> applyDiscoverySettings(bool sourceSwitchedOff);
    QCoro::Task<void> stopLanDiscoveryServices();
    QCoro::Task<void> stopBluetoothDiscoveryService();
    void removeTransientDiscoveryDevices();
    QCoro::Task<void> saveHistoryFiles();
    QCoro::Task<void> saveAndPublishIdentity(DeviceIdentity identity);

    // --- Connections (transfer_app_controller_connections.cpp) -------------
    // The connection text of the one device that advertises the code, and
    // the session it advertises.
    QString connectionPayloadForFaceToFaceGroupCode(const QString &code,
                                                    std::optional<QString> *sessionId);
    // A device asked, in its identity lookup, to join the face-to-face
    // session that this device publishes now.
    void rememberFaceToFaceGroupJoin(const QString &sessionId, const QString &deviceId);
    static QString connectionEndpointForDevice(const RemoteDevice &device);
    QCoro::Task<RemoteDevice> joinRemoteRoom(RemoteConnectionRoom room);
    RemoteRoomClient remoteRoomClient(const QString &address) const;
    bool isConfiguredRoomServer(const QString &serverUrl) const;
    // The endpoint browser links name; StateError while the service is not running.
    QString runningWebEndpoint() const;
    void handFaceToFaceGroupInviteToDiscovery();
    std::optional<FaceToFaceGroupAdvertisement> currentFaceToFaceGroupAdvertisement() const;
    std::optional<QString> currentFaceToFaceGroupInvitePayload() const;

    // --- Sending files (transfer_app_controller_transfers.cpp) -------------
    struct TransferFileItem
    {
        QString path;
        FileTransferItemKind itemKind = FileTransferItemKind::file;
        std::optional<MessageKind> messageKind;
        std::optional<QString> rootName;
        std::optional<QString> relativePath;
    };
    struct QueuedFileTransfer
    {
        RemoteDevice device;
        FileTransferTask task;
        QString path;
    };
    struct TransferQueue;
    struct TransferProgressSample
    {
        qint64 bytes = 0;
        QDateTime at;
        qint64 speed = 0;
        // What the receiver held when this run of the send began.
        qint64 resumed = 0;
    };
    static QList<TransferFileItem> fileTransferItems(const QStringList &files,
                                                     const std::optional<QString> &rootDirectory);
    // A new outgoing record of the item for the device (no batch, no group).
    FileTransferTask outgoingRecord(const RemoteDevice &device, const TransferFileItem &item,
                                    FileTransferStatus status, FileTransferSecurityMode mode) const;
    static void addGroupFields(FileTransferTask &task, const GroupConversation &group);
    QCoro::Task<void> sendQueuedFileItemsToDevice(RemoteDevice device,
                                                  QList<TransferFileItem> items,
                                                  ReceivePinResolver resolver,
                                                  FileTransferSecurityMode mode);
    QCoro::Task<void> sendQueuedFileItemsToDevices(QList<RemoteDevice> devices,
                                                   QList<TransferFileItem> items,
                                                   ReceivePinResolver resolver,
                                                   FileTransferSecurityMode mode,
                                                   std::optional<GroupConversation> group);
    QCoro::Task<void> sendQueuedFileTransfersWithLimit(QList<QueuedFileTransfer> queue,
                                                       ReceivePinResolver resolver,
                                                       std::optional<GroupConversation> group);
    QCoro::Task<void> runTransferQueueWorker(std::shared_ptr<TransferQueue> queue,
                                             ReceivePinResolver resolver,
                                             std::optional<GroupConversation> group);
    QCoro::Task<void> sendQueuedFileTransfer(QueuedFileTransfer entry, ReceivePinResolver resolver,
                                             std::optional<GroupConversation> group);
    // One LAN send of the record with its outcome written into the record.
    QCoro::Task<void> sendFileTask(RemoteDevice device, FileTransferTask task, QString path,
                                   ReceivePinResolver resolver,
                                   std::optional<GroupConversation> group);
    QCoro::Task<void> sendFileWithReceivePinRetry(std::shared_ptr<FileTransferControl> control,
                                                  QString path,
                                                  std::optional<GroupConversation> group,
                                                  DeviceIdentity identity,
                                                  ReceivePinResolver resolver, RemoteDevice device,
                                                  FileTransferTask task);
    // Records every progress report of the send of `task` (as it began).
    std::function<void(qint64)> progressRecorder(const FileTransferTask &task,
                                                 std::shared_ptr<FileTransferControl> control);
    FileTransferTask taskWithProgress(const FileTransferTask &task, FileTransferStatus status,
                                      qint64 bytes);
    // The record of a send that ended with `error`: rejected, cancelled or
    // failed, with the bytes the receiver acknowledged so far (what a retry
    // goes on from).
    FileTransferTask outcomeOf(const FileTransferTask &task, const std::exception &error) const;
    // The offline link's send; a record id given continues that record.
    QCoro::Task<FileTransferTask> sendOfflineFile(RemoteDevice device, QString path,
                                                  std::optional<MessageKind> messageKind,
                                                  std::optional<FileTransferTask> record,
                                                  QString imageNote);
    QCoro::Task<void> sendOfflineFileWithReplyWait(RemoteDevice device, QString path,
                                                   std::optional<MessageKind> messageKind,
                                                   QString imageNote);
    std::shared_ptr<FileTransferControl> controlForTransfer(const QString &taskId);
    void releaseTransferControl(const QString &taskId,
                                const std::shared_ptr<FileTransferControl> &control);
    static FileTransferStatus runningStatusForControl(const FileTransferControl &control);
    static FileTransferSecurityMode effectiveSecurityMode(const RemoteDevice &device,
                                                          FileTransferSecurityMode mode);
    static bool canUseFastLanTransfer(const RemoteDevice &device);
    GroupConversation freshGroup(const GroupConversation &group) const;
    QList<RemoteDevice> recipientDevicesFor(const GroupConversation &group) const;

    // --- The transfer list and controls (transfer_app_controller_transfer_records.cpp)
    void rememberTransfer(const FileTransferTask &task);
    // Saves and notifies at once when idle, else once the current window
    // ends: progress never saves or notifies more than a few times a second.
    void transfersChanged();
    void flushTransferChanges();
    const FileTransferTask &transferById(const QString &taskId) const;
    void removeTransfer(const QString &taskId);
    void dismissTransfer(const QString &taskId);
    // Cancels a record that is still under way before it is hidden.
    void stopUnsettledTransfer(const QString &taskId);
    QList<FileTransferTask> tasksInTransferBatch(const QString &batchId) const;
    static bool isMultiDeviceDistributionBatch(const QList<FileTransferTask> &tasks);
    static bool isOfflinePeerTransfer(const FileTransferTask &task);
    static bool canRetryTransfer(const FileTransferTask &task);
    std::optional<RemoteDevice> retryDeviceFor(const FileTransferTask &task) const;
    QCoro::Task<void> retryTransferOnce(QString taskId, ReceivePinResolver resolver);
    void autoRetryOfflineTransfersForDevice(const QString &deviceId);
    bool transferWasCancelled(const QString &taskId, const FileTransferControl &control) const;
    void rememberCancelledTransferIfNeeded(const FileTransferTask &task,
                                           const FileTransferControl &control);
    // One run per key: a caller that comes while one runs waits for it.
    struct PendingRun
    {
        quint64 token = 0;
        Completer<void> done;
    };
    using PendingRuns = QHash<QString, PendingRun>;
    QCoro::Task<void> runOncePerKey(PendingRuns TransferAppController::*runs, QString key,
                                    std::function<QCoro::Task<void>()> work);
    // Takes the batch's records one after another, once per batch id.
    using BatchStep =
        std::function<QCoro::Task<void>(TransferAppController &controller, FileTransferTask task)>;
    QCoro::Task<void> runOverBatchOnce(PendingRuns TransferAppController::*runs, QString batchId,
                                       BatchStep step);

    // --- Media messages (transfer_app_controller_media.cpp) ------------------
    FileTransferTask mediaRecord(const RemoteDevice &device, const QString &path, MessageKind kind,
                                 const QString &imageNote,
                                 const std::optional<GroupConversation> &group) const;
    QCoro::Task<void> sendMediaToDevice(RemoteDevice device, QString file, MessageKind kind,
                                        QString imageNote);
    // True when the image went over the offline link instead.
    QCoro::Task<bool> sendImageWithWanFallback(RemoteDevice device, QString file,
                                               FileTransferTask record, QString imageNote);
    QCoro::Task<void> sendMediaViaTransferClient(RemoteDevice device, QString file,
                                                 FileTransferTask record,
                                                 std::optional<GroupConversation> group);
    QCoro::Task<void> sendGroupMedia(QString file, GroupConversation group, MessageKind kind,
                                     QString imageNote);

    // --- Outputs handled by later features (transfer_app_controller_relays.cpp)
    // Hands the signal to its chain's handler once the signals before it are done.
    template<typename Signal>
    void enqueueSignal(const QString &chain, const Signal &signal,
                       QCoro::Task<void> (TransferAppController::*handle)(Signal));
    QCoro::Task<void> handleCallSignal(LanCallSignal signal);
    QCoro::Task<void> handleGroupCallSignal(LanGroupCallSignal signal);

    // Posts with `post`; after a recoverable failure asks the device's address
    // who answers there, and posts once more when it is the same device. The
    // device that took the post.
    QCoro::Task<RemoteDevice>
    deliverWithEndpointRefresh(RemoteDevice device,
                               std::function<QCoro::Task<void>(RemoteDevice)> post);

    // --- One-to-one calls (transfer_app_controller_calls.cpp) --------------
    // The registry's record of the device, reached over the LAN (an offline
    // link's device is promoted to its LAN endpoint when one is known); fails
    // for a blocked device and with `offlineError` when no LAN way is known.
    QCoro::Task<RemoteDevice> lanDeviceForCall(RemoteDevice device, QString offlineError);
    bool matchesActiveCall(const LanCallSignal &signal) const;
    bool isSameActiveCall(const LanCallSession &call) const;
    std::optional<RemoteDevice> preferredCallReplyDevice(const LanCallSignal &signal) const;
    std::optional<RemoteDevice> targetForCall(const LanCallSession &call) const;
    void startRinging(const LanCallSignal &signal, const std::optional<RemoteDevice> &replyDevice);
    void beginCall(LanCallSession call, std::optional<RemoteDevice> device);
    QCoro::Task<void> beginOutgoingCallOffer(LanCallSession call);
    // Marks the call connecting, with its time limit, and opens its media.
    QCoro::Task<std::shared_ptr<LanCallMediaSession>> connectCallMedia(const LanCallSession &call);
    // Sends the local offer or answer, then the local candidates found meanwhile.
    QCoro::Task<void> sendCallDescription(LanCallSession call, LanCallAction action,
                                          Json description);
    QCoro::Task<void> answerIncomingCallOffer(LanCallSession call, Json offer);
    QCoro::Task<void> acceptCallAnswer(LanCallSession call, Json answer,
                                       std::optional<RemoteDevice> replyDevice);
    QCoro::Task<void> handleRemoteCallCandidate(LanCallSignal signal, Json candidate);
    void queueOrSendLocalCallCandidate(const LanCallSession &call, const Json &candidate);
    QCoro::Task<void> sendLocalCallCandidate(LanCallSession call, Json candidate);
    QCoro::Task<void> flushLocalCallCandidates(LanCallSession call);
    QCoro::Task<void> drainPendingRemoteCallCandidates(LanCallSession call);
    void scheduleCallTimeout(const LanCallSession &call);
    QCoro::Task<void> sendCallAction(LanCallSession call, LanCallAction action,
                                     std::optional<Json> sessionDescription = std::nullopt,
                                     std::optional<Json> candidate = std::nullopt,
                                     std::optional<QString> reason = std::nullopt);
    QCoro::Task<RemoteDevice> sendCallSignalWithEndpointRefresh(RemoteDevice device,
                                                                DeviceIdentity identity,
                                                                LanCallSignal signal);
    QCoro::Task<void> rejectBusyIncomingCall(LanCallSignal invite,
                                             std::optional<RemoteDevice> replyDevice);
    QCoro::Task<std::shared_ptr<LanCallMediaSession>> ensureCallMediaSession(LanCallSession call);
    // Runs one step on the current call's media, then announces the change.
    QCoro::Task<void>
    onActiveCallMedia(std::function<QCoro::Task<void>(LanCallMediaSession &)> step);
    void disposeActiveCallMedia();
    // Sends "end" with the reason to the peer unless `notifyPeer` is false.
    void markCallFailed(const QString &failure, bool notifyPeer = true,
                        const QString &reason = QStringLiteral("failed"));
    void failCallIfSame(const LanCallSession &call, const std::exception &error);
    void clearActiveCall();
    void recordCallDiagnostic(const QString &name, const std::optional<LanCallSession> &call = {},
                              const LanCallSignal *signal = nullptr,
                              std::optional<QString> detail = std::nullopt);
    static std::optional<Json> cleanCallCandidate(const std::optional<Json> &candidate);
    // A local candidate cleaned; none when it has no usable candidate text.
    static std::optional<Json> cleanLocalCallCandidate(const Json &candidate);
    static QString candidateDiagnosticDetail(const Json &candidate);
    void startIncomingCallRing(const LanCallSession &call);
    void stopIncomingCallRing();

    // --- Group calls (transfer_app_controller_group_calls.cpp) -------------
    bool matchesGroupCallEnvelope(const LanGroupCallSignal &signal) const;
    bool matchesActiveGroupCall(const LanGroupCallSignal &signal) const;
    bool isSameActiveGroupCall(const LanGroupCallSession &call) const;
    QCoro::Task<void> acceptIncomingGroupCallInvite(LanGroupCallSignal signal,
                                                    std::optional<RemoteDevice> senderDevice);
    QCoro::Task<void> beginGroupCallOffer(QString deviceId);
    QCoro::Task<void> answerIncomingGroupCallOffer(QString deviceId, Json offer);
    // Sends the local offer or answer to the peer, then the local candidates
    // found meanwhile.
    QCoro::Task<void> sendGroupCallDescription(LanGroupCallAction action, LanGroupCallSession call,
                                               QString deviceId, Json description);
    QCoro::Task<void> acceptGroupCallAnswer(QString deviceId, Json answer);
    QCoro::Task<void> handleRemoteGroupCallCandidate(QString deviceId, Json candidate);
    QCoro::Task<void> drainPendingRemoteGroupCallCandidates(QString deviceId);
    void queueOrSendLocalGroupCallCandidate(const LanGroupCallSession &call,
                                            const QString &deviceId, const Json &candidate);
    QCoro::Task<void> flushLocalGroupCallCandidates(QString deviceId);
    struct GroupSignalOptions
    {
        std::optional<Json> candidate;
        std::optional<bool> isMuted;
        std::optional<Json> sessionDescription;
        std::optional<QString> targetParticipantId;
        std::optional<QString> targetParticipantName;
    };
    QCoro::Task<void> sendGroupCallActionToTarget(LanGroupCallAction action,
                                                  LanGroupCallSession call, RemoteDevice device,
                                                  GroupSignalOptions options = {});
    void updateGroupCallPeer(const QString &deviceId, LanGroupCallPeer::Changes changes);
    void markGroupCallPeerFailed(const LanGroupCallSession &call, const QString &deviceId);
    QCoro::Task<void> removeGroupCallPeer(QString deviceId);
    // Closes the peer's media session and forgets its negotiation.
    QCoro::Task<void> dropGroupCallPeerMedia(QString deviceId);
    QCoro::Task<std::shared_ptr<LanCallMediaSession>> ensureGroupCallMediaSession(QString deviceId);
    QCoro::Task<void> clearActiveGroupCall();
    void relayGameFrame(LanGame game, const LanGameFrame &frame);
    LanFrameSnapshotProvider snapshotForwarder(LanGame game);

    // === State ==============================================================

    // Collaborators and services.
    std::shared_ptr<VantrelAlertPresenter> _alertPresenter;
    std::shared_ptr<TransferHistoryStore> _historyStore;
    std::shared_ptr<DeviceIdentityStore> _identityStore;
    std::shared_ptr<IncomingMessageNotifier> _incomingMessageNotifier;
    std::shared_ptr<AppSettingsStore> _settingsStore;
    Environment _environment;
    TransferClient _transferClient;
    PlatformBleConnectionExchange *_bleExchange = nullptr;
    OfflinePeerLinkController *_offlinePeerLink = nullptr;
    std::unique_ptr<LocalOnlyHotspotControl> _localOnlyHotspotControl;
    std::unique_ptr<WifiHotspotJoinControl> _wifiHotspotJoinControl;
    QPointer<LocalHttpServer> _httpService;
    QPointer<MdnsDiscoveryService> _mdnsService;
    QPointer<AppleBonjourDiscoveryService> _bonjourService;
    QPointer<BleNearbyDiscoveryService> _bleService;
    std::unique_ptr<ClockTimer> _pruneTimer;
    bool _offlineLinkConnected = false;

    // Observable state.
    std::optional<QString> _statusText;
    bool _isStarting = false;
    bool _isStarted = false;
    std::optional<LocalNetworkWarning> _localNetworkWarning;
    bool _receivePinGuessed = false;
    std::optional<DeviceIdentity> _identity;
    AppSettings _settings;
    QString _runtimeInstanceId;
    std::optional<QString> _localHostAddress;
    // One load per run; later callers wait for the first.
    std::optional<Completer<void>> _settingsLoad;
    std::optional<Completer<void>> _historyLoad;
    bool _changePending = false;

    // Device registry.
    DeviceRegistry _visibleDevices;
    QHash<QString, RemoteDevice> _knownDevices;
    QHash<QString, RemoteDevice> _offlinePeerDevices;
    QHash<QString, OfflinePeerLanEndpointCandidate> _offlineLanEndpointCandidates;
    InsertionOrderedMap<TrustedDevice> _trustedDevices;
    QStringList _blockedDeviceIds;
    QSet<QString> _avatarFetchesInFlight;
    // The keys first heard for each device id in this run; only a proof
    // signed with the pinned signing key replaces them.
    struct PinnedKeys
    {
        QString publicKey;
        QString signingPublicKey;
    };
    QHash<QString, PinnedKeys> _pinnedKeys;
    EndpointBackoff _endpointBackoff;
    // Identity challenges under way: a device id for a new key, the id and
    // endpoint for a trusted device's new endpoint.
    QSet<QString> _keyProofsInFlight;
    // Endpoint proofs under way per device id, and in all.
    QHash<QString, int> _endpointProofs;
    int _endpointProofsInFlight = 0;
    std::optional<QString> _duplicateIdentityWarningKey;

    // Conversations.
    QList<IncomingMessage> _messages;
    // The devices the user wrote to, made from the messages when asked; gone
    // at every change.
    mutable std::optional<QSet<QString>> _conversationPartners;
    // Devices reached by an address or code the person gave (this run).
    QSet<QString> _connectedDeviceIds;
    QHash<QString, GroupConversation> _groups;
    QSet<QString> _unreadConversationIds;
    QSet<QString> _devicesAwaitingOfflineReply;
    QList<AnnotationEvent> _annotationEvents;

    // Transfers: the list, newest first, one record per id.
    TransferRecordList _transfers;
    QSet<QString> _dismissedTransferIds;
    QHash<QString, std::shared_ptr<FileTransferControl>> _transferControls;
    QHash<QString, TransferProgressSample> _transferProgressSamples;
    QSet<QString> _queuedPausedTransferIds;
    PendingRuns _pendingTransferRetries;
    PendingRuns _pendingBatchRetries;
    PendingRuns _pendingBatchResumes;
    quint64 _pendingRunTokens = 0;
    // Bounds saves and notifications of the transfer list while it changes.
    std::unique_ptr<QTimer> _transferChangeWindow;
    bool _transferChangePending = false;

    // One-to-one call.
    std::shared_ptr<LanCallMediaFactory> _callMediaFactory;
    std::optional<LanCallSession> _activeCall;
    std::shared_ptr<LanCallMediaSession> _activeCallMedia;
    std::optional<QString> _callStatusMessage;
    std::optional<RemoteDevice> _activeCallDevice;
    QList<Json> _pendingLocalCallCandidates;
    QList<Json> _pendingRemoteCallCandidates;
    bool _canSendLocalCallCandidates = false;
    bool _hasRemoteCallDescription = false;
    std::unique_ptr<ClockTimer> _callTimeoutTimer;
    std::optional<QString> _ringingCallId;
    QList<LanCallDiagnosticEvent> _callDiagnostics;

    // Group call, every map keyed by the peer's device id.
    std::optional<LanGroupCallSession> _activeGroupCall;
    QHash<QString, RemoteDevice> _groupCallDevices;
    QHash<QString, std::shared_ptr<LanCallMediaSession>> _groupCallMediaSessions;
    QHash<QString, QList<Json>> _pendingLocalGroupCallCandidates;
    QHash<QString, QList<Json>> _pendingRemoteGroupCallCandidates;
    QSet<QString> _groupCallPeersReadyForCandidates;
    QSet<QString> _groupCallPeersWithRemoteDescription;
    std::optional<QString> _groupCallParticipantName;
    std::optional<GroupCallVoiceRoom> _groupCallVoiceRoom;
    // Incoming call signals, and group-call signals, each handled one after
    // another in arrival order (two keys of one queue).
    SerialQueue _signalChains;

    // Face-to-face invitation and the local-only hotspot.
    std::optional<FaceToFaceGroupAdvertisement> _faceToFaceGroupAdvertisement;
    std::optional<QString> _faceToFaceGroupInvitePayload;
    // Device ids that asked to join, by the session they named; only the
    // published session's are kept.
    QHash<QString, QSet<QString>> _faceToFaceGroupJoiners;
    std::optional<LocalOnlyHotspotSession> _localOnlyHotspot;
    bool _isLocalOnlyHotspotBusy = false;
    std::optional<QString> _localOnlyHotspotError;

    // Snapshot providers of hosted game rooms, one slot per game.
    std::array<LanFrameSnapshotProvider, 5> _snapshotProviders;
    std::array<std::shared_ptr<LanGameLink>, 5> _gameLinks;

    // The settings document writes the newest content, never a mix; the
    // history store does the same for its lists, off the event loop.
    LatestValueWriter<AppSettings> _settingsWriter;
};

} // namespace vantrel
