// A TransferAppController in the test process: its stores are real files in a
// temporary folder, its time is a fake clock, its local address is one of the
// documentation addresses (so a peer on this machine's own address is not
// "this device"), discovery is off, and the alert and notification ports record
// what they are asked. The probe reaches the controller's private handlers.
#pragma once

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/alerts/incoming_message_notifier.h"
#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "infrastructure/discovery/local_only_hotspot_control.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/storage/file_app_settings_store.h"
#include "infrastructure/storage/file_device_identity_store.h"
#include "infrastructure/storage/file_transfer_history_store.h"
#include "support/await.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>

#include <memory>

namespace vantrel {

// The controller's private handlers, for tests that feed sightings and
// messages the way the services do.
struct TransferAppControllerProbe
{
    static void rememberDevice(TransferAppController &c, const RemoteDevice &d)
    {
        c.rememberDevice(d);
    }
    static void rememberMessage(TransferAppController &c, const IncomingMessage &m)
    {
        c.rememberMessage(m);
    }
    static void rememberTransfer(TransferAppController &c, const FileTransferTask &t)
    {
        c.rememberTransfer(t);
    }
    static void rememberAnnotationEvent(TransferAppController &c, const AnnotationEvent &e)
    {
        c.rememberAnnotationEvent(e);
    }
    static void rememberLocalNetworkWarning(
        TransferAppController &c, const QString &text,
        LocalNetworkWarningKind kind = LocalNetworkWarningKind::offlinePeerDiscovery)
    {
        c.rememberLocalNetworkWarning(kind, text);
    }
    static void forgetDevice(TransferAppController &c, const RemoteDevice &d) { c.forgetDevice(d); }
    static std::optional<RemoteDevice> deviceForSignalSender(const TransferAppController &c,
                                                             const LanCallSignal &signal)
    {
        return c.deviceForSignalSender(signal.senderDeviceId, signal.senderDeviceName,
                                       signal.senderPlatform, signal.senderPublicKey,
                                       signal.senderAvatarEmoji, signal.senderEndpoint);
    }
    static const QList<FileTransferTask> &transfers(const TransferAppController &c)
    {
        return c._transfers;
    }
    static const QHash<QString, RemoteDevice> &knownDevices(const TransferAppController &c)
    {
        return c._knownDevices;
    }
    static void setActiveCall(TransferAppController &c, std::optional<LanCallSession> call)
    {
        c._activeCall = std::move(call);
    }
    static int appBadgeCount(const TransferAppController &c) { return c.appBadgeCount(); }
    static QCoro::Task<void> handleCallSignal(TransferAppController &c, LanCallSignal s)
    {
        return c.handleCallSignal(std::move(s));
    }
    static void awaitOfflineReply(TransferAppController &c, const QString &deviceId)
    {
        c._devicesAwaitingOfflineReply.insert(deviceId);
    }
    static bool isAwaitingOfflineReply(const TransferAppController &c, const QString &deviceId)
    {
        return c._devicesAwaitingOfflineReply.contains(deviceId);
    }
    static bool isProvingKeys(const TransferAppController &c)
    {
        return !c._keyProofsInFlight.isEmpty();
    }
    static qsizetype proofsInFlight(const TransferAppController &c)
    {
        return c._keyProofsInFlight.size();
    }
    static void syncAppBadge(TransferAppController &c) { c.syncAppBadge(); }
    static bool isRecoverableEndpointFailure(const std::exception &error)
    {
        return TransferAppController::isRecoverableEndpointFailure(error);
    }
    // The running services (settings reach them; switches make and drop them).
    static LocalHttpServer *httpService(const TransferAppController &c) { return c._httpService; }
    static MdnsDiscoveryService *mdnsService(const TransferAppController &c)
    {
        return c._mdnsService;
    }
    static bool hasBonjourService(const TransferAppController &c)
    {
        return !c._bonjourService.isNull();
    }
    static void setLocalOnlyHotspotControl(TransferAppController &c,
                                           std::unique_ptr<LocalOnlyHotspotControl> control)
    {
        c._localOnlyHotspotControl = std::move(control);
    }
};

namespace test {

class RecordingAlertPresenter : public VantrelAlertPresenter
{
public:
    QStringList calls;
    QList<int> badgeCounts;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> playIncomingMessageSound() override;
    QCoro::Task<void> startIncomingCallAlert(LanCallSession session) override;
    QCoro::Task<void> stopIncomingCallAlert() override;
    QCoro::Task<void> setBadgeCount(int count) override;
};

class RecordingNotifier : public IncomingMessageNotifier
{
public:
    QList<IncomingMessage> shown;

    QCoro::Task<void> initialize() override { co_return; }
    QCoro::Task<void> showIncomingMessage(IncomingMessage message) override;
};

// A step a test holds open: every call waits until the gate opens.
struct Gate
{
    Completer<void> opened;
    bool enabled = false;

    QCoro::Task<void> pass() const;
    void open() { opened.complete(); }
};

class GatedSettingsStore : public FileAppSettingsStore
{
public:
    using FileAppSettingsStore::FileAppSettingsStore;
    Gate loadGate;
    // Every save fails with this text while set.
    std::optional<QString> failSaves;
    int saves = 0;

    QCoro::Task<AppSettings> load() override;
    QCoro::Task<void> save(AppSettings settings) override;
};

class GatedIdentityStore : public FileDeviceIdentityStore
{
public:
    using FileDeviceIdentityStore::FileDeviceIdentityStore;
    Gate loadGate;

    QCoro::Task<DeviceIdentity> loadOrCreate() override;
};

class GatedHistoryStore : public FileTransferHistoryStore
{
public:
    using FileTransferHistoryStore::FileTransferHistoryStore;
    Gate loadGate;

    QCoro::Task<QList<IncomingMessage>> loadMessages() override;
};

// The local address every fixture controller believes it has.
inline const QString fixtureHostAddress = QStringLiteral("198.51.100.7");

// A non-loopback IPv4 address of this machine that peers in this process can
// listen on and that the fixture controller does not count as its own; empty
// when the machine has none.
QString machineAddress();

// A port on which nothing listens (it did a moment ago).
int closedPort();

// The started controller as another device sees it at `host`.
RemoteDevice deviceOf(const TransferAppController &controller, const QString &host);

struct ControllerSide
{
    QTemporaryDir folder;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<GatedSettingsStore> settingsStore;
    std::shared_ptr<GatedIdentityStore> identityStore;
    std::shared_ptr<GatedHistoryStore> historyStore;
    TransferAppController::Environment environment;
    Gate networkGate;
    Gate receiveFolderGate;
    Gate addressGate;
    std::optional<PlatformNetworkReadiness> readiness;
    std::unique_ptr<TransferAppController> controller;
    int changes = 0;

    ControllerSide();
    // Settings written to the folder before the controller reads them;
    // discovery is switched off unless a test switches it on.
    void writeSettings(AppSettings settings);
    AppSettings quietSettings() const;
    TransferAppController &make(QList<OfflinePeerTransport *> offlineTransports = {});
    // make() and start(), then the started controller.
    TransferAppController &started(QList<OfflinePeerTransport *> offlineTransports = {});
    QString path(const QString &name) const { return folder.filePath(name); }
};

// A text message from `from` received now.
IncomingMessage incoming(const QString &from, const QString &text);

// A sighting as an announcement makes it.
RemoteDevice announcedDevice(const QString &id, const QString &host, int port,
                             const QString &publicKey, const QDateTime &seenAt);

} // namespace test
} // namespace vantrel
