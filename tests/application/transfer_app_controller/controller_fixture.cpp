/*
 * Builds a controller whose surroundings a test can observe and hold still. The recording ports
 * append each request to lists, and the gated stores wait at a gate before passing a load on to
 * the real file store. The ControllerSide constructor wires stores, clock, gates and folder into
 * an environment and writes quiet settings; make() then builds a controller from it and started()
 * also runs it. To catch start-up halfway, a test enables a gate before starting and opens it
 * later. The free functions make addresses, ports, devices and messages to feed in.
 */
#include "controller_fixture.h"

#include "infrastructure/discovery/mdns_discovery_service.h"
#include "platform/errors.h"

#include <QTcpServer>

namespace vantrel::test {

QCoro::Task<void> RecordingAlertPresenter::initialize()
{
    calls.append(QStringLiteral("initialize"));
    co_return;
}

QCoro::Task<void> RecordingAlertPresenter::playIncomingMessageSound()
{
    calls.append(QStringLiteral("messageSound"));
    co_return;
}

QCoro::Task<void> RecordingAlertPresenter::startIncomingCallAlert(LanCallSession session)
{
    // The call id is part of the entry, so a test can tell which call rang as well as that one
    // did.
    calls.append(QStringLiteral("ring ") + session.callId);
    co_return;
}

QCoro::Task<void> RecordingAlertPresenter::stopIncomingCallAlert()
{
    calls.append(QStringLiteral("stopRing"));
    co_return;
}

QCoro::Task<void> RecordingAlertPresenter::setBadgeCount(int count)
{
    badgeCounts.append(count);
    co_return;
}

QCoro::Task<void> RecordingNotifier::showIncomingMessage(IncomingMessage message)
{
    shown.append(message);
    co_return;
}

QCoro::Task<void> Gate::pass() const
{
    // A gate starts disabled and then returns without waiting, so tests that hold nothing back
    // need not open it.
    if (!enabled)
        co_return;
    // The local copy lives in the coroutine frame, so the wait does not depend on the member once
    // suspended.
    const Completer<void> waiting = opened;
    co_await waiting;
}

QCoro::Task<AppSettings> GatedSettingsStore::load()
{
    // The wait comes before the read, so the load returns what the file holds when the gate opens,
    // not when load() was called.
    co_await loadGate.pass();
    co_return co_await FileAppSettingsStore::load();
}

QCoro::Task<void> GatedSettingsStore::save(AppSettings settings)
{
    // Counted before the failure check, so saves is the number of attempts, including those that
    // throw.
    ++saves;
    if (failSaves)
        throw VantrelError(*failSaves);
    co_await FileAppSettingsStore::save(std::move(settings));
}

QCoro::Task<DeviceIdentity> GatedIdentityStore::loadOrCreate()
{
    co_await loadGate.pass();
    co_return co_await FileDeviceIdentityStore::loadOrCreate();
}

QCoro::Task<QList<IncomingMessage>> GatedHistoryStore::loadMessages()
{
    co_await loadGate.pass();
    co_return co_await FileTransferHistoryStore::loadMessages();
}

QString machineAddress()
{
    // Takes the first address that differs from the fixture's own, since the controller would
    // count a peer there as itself.
    for (const NetworkInterfaceAddress &entry : MdnsDiscoveryService::systemInterfaceAddresses()) {
        const QString text = entry.address.toString();
        if (text != fixtureHostAddress)
            return text;
    }
    return QString();
}

RemoteDevice deviceOf(const TransferAppController &controller, const QString &host)
{
    RemoteDevice device;
    // Identity and port are dereferenced unchecked, so the controller must already have both, as
    // it does after started().
    device.id = controller.identity()->id;
    device.name = controller.identity()->name;
    device.platform = QStringLiteral("linux");
    device.host = host;
    device.port = *controller.localPort();
    device.publicKey = controller.identity()->publicKey;
    device.version = 2;
    return device;
}

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::AnyIPv4);
    // The port has to be read before close(), because a server that is not listening reports port
    // 0.
    const int port = server.serverPort();
    server.close();
    return port;
}

ControllerSide::ControllerSide()
    : settingsStore(std::make_shared<GatedSettingsStore>(folder.path())),
      identityStore(std::make_shared<GatedIdentityStore>(folder.path(), QStringLiteral("default"))),
      historyStore(std::make_shared<GatedHistoryStore>(folder.path()))
{
    environment.clock = clock;
    // These callbacks capture this, so the object must stay at its address while a controller uses
    // them. The controller member is declared after the folder and gates and is therefore
    // destroyed before them.
    environment.preferredIpv4Address = [this]() -> QCoro::Task<QHostAddress> {
        co_await addressGate.pass();
        co_return QHostAddress(fixtureHostAddress);
    };
    environment.defaultReceiveDirectory = [this]() -> QCoro::Task<QString> {
        co_await receiveFolderGate.pass();
        QDir().mkpath(path(QStringLiteral("received")));
        co_return path(QStringLiteral("received"));
    };
    environment.appSupportDirectory = [this]() -> QCoro::Task<QString> { co_return folder.path(); };
    environment.prepareNetwork = [this]() -> QCoro::Task<PlatformNetworkReadiness> {
        co_await networkGate.pass();
        // Read after the gate, so a test can still choose the readiness while the network step is
        // held.
        co_return readiness.value_or(
            PlatformNetworkReadiness{true, QStringLiteral("Local network ready.")});
    };
    environment.mdnsChannels.mdnsPort = 0;
    environment.mdnsChannels.broadcastPort = 0;
    writeSettings(quietSettings());
}

AppSettings ControllerSide::quietSettings() const
{
    AppSettings settings;
    settings.lanDiscoveryEnabled = false;
    settings.bluetoothDiscoveryEnabled = false;
    return settings;
}

void ControllerSide::writeSettings(AppSettings settings)
{
    // The qualified call skips the override, so preparing settings is not counted in saves and
    // does not fail when failSaves is set.
    await(settingsStore->FileAppSettingsStore::save(std::move(settings)));
}

TransferAppController &ControllerSide::make(QList<OfflinePeerTransport *> offlineTransports)
{
    environment.offlineTransports = offlineTransports;
    // On a second call the new controller is built before the assignment destroys the previous
    // one.
    controller = std::make_unique<TransferAppController>(alerts, historyStore, identityStore,
                                                         notifier, settingsStore, environment);
    QObject::connect(controller.get(), &TransferAppController::changed, [this] { ++changes; });
    return *controller;
}

TransferAppController &ControllerSide::started(QList<OfflinePeerTransport *> offlineTransports)
{
    make(std::move(offlineTransports));
    await(controller->start());
    // start() can finish without the controller being started; throwing its status text makes the
    // test fail here with the reason.
    if (!controller->isStarted())
        throw std::runtime_error(controller->statusText().value_or(QString()).toStdString());
    return *controller;
}

IncomingMessage incoming(const QString &from, const QString &text)
{
    IncomingMessage message;
    message.id = IncomingMessage::newId();
    message.deviceId = from;
    message.deviceName = QStringLiteral("Name of ") + from;
    message.content = text;
    // This is the system time, not the fixture's fake clock.
    message.receivedAt = QDateTime::currentDateTimeUtc();
    return message;
}

RemoteDevice announcedDevice(const QString &id, const QString &host, int port,
                             const QString &publicKey, const QDateTime &seenAt)
{
    RemoteDevice device;
    device.id = id;
    device.name = QStringLiteral("Device ") + id;
    device.platform = QStringLiteral("linux");
    device.host = host;
    device.port = port;
    device.publicKey = publicKey;
    device.version = 2;
    device.lastSeenAt = seenAt;
    device.expiresWhenStale = true;
    device.discoverySource = QStringLiteral("lan");
    return device;
}

} // namespace vantrel::test
