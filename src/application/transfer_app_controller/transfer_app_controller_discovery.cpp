// Discovery: the LAN (mDNS and broadcast, and the system's service discovery)
// and BLE services, the local address they announce, the periodic prune and
// the refresh of nearby devices.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/discovery/apple_bonjour_discovery_service.h"
#include "infrastructure/discovery/ble_nearby_discovery_service.h"
#include "infrastructure/discovery/platform_ble_connection_exchange.h"
#include "platform/logging.h"

namespace vantrel {

using namespace Qt::StringLiterals;

// Reads the preferred address and passes it to the running services. A lookup that fails or takes
// too long ends quietly and leaves the last known address in use.
QCoro::Task<void> TransferAppController::refreshLocalHostAddress()
{
    QPointer<TransferAppController> self(this);
    std::optional<QHostAddress> address;
    try {
        address =
            co_await withTimeout(_environment.preferredIpv4Address(), addressWait,
                                 u"The local address did not come in time."_s, _environment.clock);
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    // Stored as text; knownHostAddress turns it back into an address when discovery starts without
    // one.
    _localHostAddress = address->toString();
    if (_mdnsService)
        _mdnsService->updateHostAddress(*address);
    // mDNS needs only the address and is already served. The BLE and offline link updates carry
    // the identity as well, so they are skipped until there is one.
    if (!_identity)
        co_return;
    if (_bleService)
        spawn(_bleService->updateIdentity(*_identity, localEndpoint()), u"BLE identity"_s);
    // This link takes a plain string, so a missing endpoint is passed as an empty one; the BLE
    // service gets the optional itself.
    spawn(_offlinePeerLink->updateIdentity(*_identity, localEndpoint().value_or(QString())),
          u"offline link identity"_s);
}

std::optional<QHostAddress> TransferAppController::knownHostAddress() const
{
    if (!_localHostAddress)
        return std::nullopt;
    return QHostAddress(*_localHostAddress);
}

// Creates each LAN service at most once and starts mDNS before Bonjour. Both start helpers turn a
// failure into a message and do not throw, so an mDNS start that fails or times out does not keep
// Bonjour from being tried.
QCoro::Task<void>
TransferAppController::startLanDiscoveryServices(std::optional<QHostAddress> address,
                                                 DeviceIdentity identity, int port)
{
    QPointer<TransferAppController> self(this);
    if (!_mdnsService) {
        auto *service = new MdnsDiscoveryService(
            identity, port, _environment.mdnsChannels,
            [clock = _environment.clock] { return clock->now(); }, this);
        // An invitation published before this service existed reaches it here; an expired one is
        // passed as none.
        service->updateFaceToFaceGroupAdvertisement(currentFaceToFaceGroupAdvertisement());
        // Connected before the service starts, so devices reported during the start are not
        // missed.
        listen(this, service, &MdnsDiscoveryService::devices, "mDNS device",
               &TransferAppController::rememberDevice);
        // startMdnsDiscovery works on this member, not on an argument, so it must be set before
        // that call.
        _mdnsService = service;
        // Named first: g++ 12 destroys the temporaries of a co_await
        // expression twice, and QHostAddress is copied when moved.
        const std::optional<QHostAddress> startAddress = address ? address : knownHostAddress();
        co_await startMdnsDiscovery(startAddress);
        // The service is a child of the controller and is destroyed with it, so nothing more may
        // be set up once the controller is gone.
        if (!self)
            co_return;
    }
    if (!_bonjourService) {
        auto *service = new AppleBonjourDiscoveryService(this);
        spawn(service->updateFaceToFaceGroupAdvertisement(currentFaceToFaceGroupAdvertisement()),
              u"Bonjour invitation"_s);
        _bonjourService = service;
        listen(this, service, &AppleBonjourDiscoveryService::devices, "Bonjour device",
               &TransferAppController::rememberDevice);
        // Warnings the service raises later are recorded under the same kind as a failed start,
        // and refreshNearbyDevices shows the one then held as its closing status.
        listen(this, service, &AppleBonjourDiscoveryService::warnings, "Bonjour warning",
               [](TransferAppController *controller, const QString &warning) {
                   controller->rememberLocalNetworkWarning(
                       LocalNetworkWarningKind::localNetworkAccess, warning);
               });
        co_await startBonjourDiscovery();
    }
}

QCoro::Task<void> TransferAppController::startMdnsDiscovery(std::optional<QHostAddress> address)
{
    QPointer<TransferAppController> self(this);
    QPointer<MdnsDiscoveryService> service = _mdnsService;
    std::optional<QString> failure;
    try {
        // The wait is limited so that a start that never finishes cannot hold up the services that
        // follow.
        co_await withTimeout(service->start(address), discoveryStartLimit,
                             u"Nearby discovery did not start in time."_s, _environment.clock);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Success is silent. After a failure the service object stays in place, so refreshes and
    // invitation updates still go to it.
    if (!self || !failure)
        co_return;
    qCWarning(lcVantrel).noquote() << "nearby discovery did not start:" << failure->simplified();
    setStatusText(u"Local service is online. Nearby discovery is unavailable: "_s + *failure);
    notifyListeners();
}

QCoro::Task<void> TransferAppController::startBonjourDiscovery()
{
    QPointer<TransferAppController> self(this);
    QPointer<AppleBonjourDiscoveryService> service = _bonjourService;
    std::optional<QString> failure;
    try {
        co_await withTimeout(service->start(), discoveryStartLimit,
                             u"Nearby discovery did not start in time."_s, _environment.clock);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self || !failure)
        co_return;
    // Recorded as a local network warning instead of a status text, since missing system
    // permission is a possible cause; the error text is appended.
    rememberLocalNetworkWarning(
        LocalNetworkWarningKind::localNetworkAccess,
        u"Local network discovery is unavailable. Check Local Network access in Settings. "_s +
            *failure);
}

// Sets the BLE service up completely before starting it, and does not wait for the start.
void TransferAppController::startBluetoothDiscoveryService(const DeviceIdentity &identity)
{
    // An existing service is only refreshed and the identity argument goes unused;
    // refreshLocalHostAddress is what passes identity and endpoint on to a running service.
    if (_bleService) {
        spawn(_bleService->refresh(), u"BLE refresh"_s);
        return;
    }
    const TransferClient *client = &_transferClient;
    auto *service = new BleNearbyDiscoveryService(
        *_bleExchange, identity, _runtimeInstanceId, localEndpoint(),
        [client](QString endpoint, DeviceIdentity sender, std::optional<QString> senderEndpoint,
                 QString senderInstanceId) {
            return client->fetchIdentity(std::move(endpoint), std::move(sender),
                                         std::move(senderEndpoint), std::move(senderInstanceId));
        },
        [clock = _environment.clock] { return clock->now(); }, this);
    // Handed over before the start below, as the service does not know of an invitation published
    // earlier.
    if (const std::optional<QString> invite = currentFaceToFaceGroupInvitePayload())
        spawn(service->updateFaceToFaceGroupInvitePayload(invite), u"BLE invitation"_s);
    listen(this, service, &BleNearbyDiscoveryService::devices, "BLE device",
           &TransferAppController::rememberDevice);
    _bleService = service;
    spawn(service->start(), u"BLE discovery"_s);
}

void TransferAppController::startPruneTimer()
{
    // Repeated calls keep the timer that is already there, so pruning never runs on two timers at
    // once.
    if (_pruneTimer)
        return;
    _pruneTimer = _environment.clock->startTimer(
        pruneInterval, true, [this] { runGuarded("prune", [this] { pruneOfflineDevices(); }); });
}

QCoro::Task<void> TransferAppController::refreshNearbyDevices()
{
    // Before the first start there are no services to refresh, so the whole start runs in place of
    // a refresh.
    if (!_isStarted) {
        co_await start();
        co_return;
    }
    QPointer<TransferAppController> self(this);
    // Cleared first, so the closing status shows only a warning raised since this refresh began.
    _localNetworkWarning.reset();
    setStatusText(u"Refreshing nearby devices"_s);
    notifyListeners();
    // Comes before the searches, so the services already know the new address when they look
    // again.
    co_await refreshLocalHostAddress();
    if (!self)
        co_return;
    if (_settings.lanDiscoveryEnabled) {
        if (_mdnsService)
            _mdnsService->refresh();
        // The service is held through a guarded pointer, and the controller is checked after the
        // await because both may go away meanwhile.
        if (QPointer<AppleBonjourDiscoveryService> bonjour = _bonjourService) {
            co_await bonjour->refresh();
            if (!self)
                co_return;
        }
    }
    if (_settings.bluetoothDiscoveryEnabled) {
        if (QPointer<BleNearbyDiscoveryService> ble = _bleService) {
            co_await ble->refresh();
            if (!self)
                co_return;
        }
    }
    co_await removeUnreachableTransientDevices();
    if (!self)
        co_return;
    // Started in the background on every refresh, not just the first, so the refresh does not wait
    // for the link.
    if (_identity) {
        spawn(_offlinePeerLink->start(*_identity, localEndpoint().value_or(QString())),
              u"offline peer link"_s);
    }
    // A warning raised during the refresh takes precedence over the success text, which would
    // otherwise hide it.
    setStatusText(_localNetworkWarning ? _localNetworkWarning->text
                                       : u"Nearby discovery refreshed"_s);
    notifyListeners();
}

} // namespace vantrel
