// The user's settings, profile and identity while the application runs, and
// the discovery switches. A settings change replaces the whole document, saves
// it, reaches the running services and then notifies; an identity change is
// saved first and only then announced. A settings value holds from the
// moment it is set, also when its save then fails (the caller hears of it).
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/discovery/apple_bonjour_discovery_service.h"
#include "infrastructure/discovery/ble_nearby_discovery_service.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/storage/device_identity_store.h"
#include "infrastructure/storage/transfer_history_store.h"

namespace vantrel {

using namespace Qt::StringLiterals;

// Switches the two discovery sources and waits for the saved settings first, so that a load
// finishing later cannot overwrite the change. If both switches already have the wanted values,
// nothing is saved, applied or announced.
QCoro::Task<void> TransferAppController::updateDiscoverySettings(bool bluetoothDiscoveryEnabled,
                                                                 bool lanDiscoveryEnabled)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self)
        co_return;
    // Worked out before _settings is replaced, because the old values are gone afterwards. LAN
    // going from on to off gives true, whatever Bluetooth does; LAN going from off to on with
    // Bluetooth unchanged gives false.
    const bool sourceSwitchedOff =
        (_settings.lanDiscoveryEnabled && !lanDiscoveryEnabled) ||
        (_settings.bluetoothDiscoveryEnabled && !bluetoothDiscoveryEnabled);
    if (_settings.lanDiscoveryEnabled == lanDiscoveryEnabled &&
        _settings.bluetoothDiscoveryEnabled == bluetoothDiscoveryEnabled)
        co_return;
    _settings = _settings.copyWith({.bluetoothDiscoveryEnabled = bluetoothDiscoveryEnabled,
                                    .lanDiscoveryEnabled = lanDiscoveryEnabled});
    co_await saveSettings(_settings);
    if (!self)
        co_return;
    // Runs only after the save has succeeded: a save that throws leaves the running services as
    // they were.
    co_await applyDiscoverySettings(sourceSwitchedOff);
    if (self)
        notifyListeners();
}

// Brings the running services in line with _settings, LAN first and Bluetooth second, and clears
// short-lived devices last. The switches are read from _settings rather than passed in; only the
// fact that a source went off comes from the caller, since the new settings no longer show it.
QCoro::Task<void> TransferAppController::applyDiscoverySettings(bool sourceSwitchedOff)
{
    // Before start-up has made the service, start-up follows the saved values.
    if (!_identity || !_httpService)
        co_return;
    QPointer<TransferAppController> self(this);
    // A copy, because _identity may be replaced while the LAN services start or stop.
    const DeviceIdentity identity = *_identity;
    if (_settings.lanDiscoveryEnabled) {
        const std::optional<QHostAddress> address = knownHostAddress();
        const int port = localPort().value_or(0);
        // Named first: QHostAddress is copied when moved, and g++ 12 may
        // destroy what a co_await expression made twice.
        auto starting = startLanDiscoveryServices(address, identity, port);
        co_await starting;
    } else {
        co_await stopLanDiscoveryServices();
    }
    if (!self)
        co_return;
    // Read after the LAN wait, so a Bluetooth switch changed in the meantime is the one that
    // counts.
    if (_settings.bluetoothDiscoveryEnabled) {
        startBluetoothDiscoveryService(identity);
    } else {
        co_await stopBluetoothDiscoveryService();
        if (!self)
            co_return;
    }
    // Comes after the stops, when a stopped service can no longer put a removed device back.
    if (sourceSwitchedOff)
        removeTransientDiscoveryDevices();
}

QCoro::Task<void> TransferAppController::stopLanDiscoveryServices()
{
    // Dropped first: nothing they still hear reaches the registry.
    QPointer<MdnsDiscoveryService> mdns = _mdnsService;
    QPointer<AppleBonjourDiscoveryService> bonjour = _bonjourService;
    // Both members are cleared before the first wait. Other code running during that wait finds no
    // LAN service to use, and a second call to this method has nothing left to stop. The local
    // pointers carry the services to their deletion.
    _mdnsService = nullptr;
    _bonjourService = nullptr;
    if (mdns) {
        disconnect(mdns, nullptr, this, nullptr);
        // Errors are swallowed so that a failed stop still reaches the deletion below and the
        // Bonjour service after it.
        auto stopping = ignoringErrors(mdns->stop());
        co_await stopping;
        // The service may have been destroyed during the wait, in which case the QPointer is null.
        // deleteLater leaves the deletion to the event loop, so service code still on the call
        // stack can finish.
        if (mdns)
            mdns->deleteLater();
    }
    if (bonjour) {
        disconnect(bonjour, nullptr, this, nullptr);
        auto stopping = ignoringErrors(bonjour->stop());
        co_await stopping;
        if (bonjour)
            bonjour->deleteLater();
    }
}

// Same order as for the LAN services: clear the member, cut the signals, stop, then delete. With
// no service running it returns at once.
QCoro::Task<void> TransferAppController::stopBluetoothDiscoveryService()
{
    QPointer<BleNearbyDiscoveryService> ble = _bleService;
    _bleService = nullptr;
    if (!ble)
        co_return;
    disconnect(ble, nullptr, this, nullptr);
    auto stopping = ignoringErrors(ble->stop());
    co_await stopping;
    if (ble)
        ble->deleteLater();
}

void TransferAppController::removeTransientDiscoveryDevices()
{
    // Goes by the device's own flag and not by the source that found it, so entries without
    // expiresWhenStale stay in the list.
    _visibleDevices.removeIf([](const RemoteDevice &device) { return device.expiresWhenStale; });
}

// Saves the receive rules and then hands them to the running services. The optional PIN values
// tell "leave as it is" from "replace": no value keeps the stored one, while a present value, even
// an empty one, takes its place.
QCoro::Task<void> TransferAppController::updateReceiveSettings(
    BatchReceivePolicy batchReceivePolicy, QString receiveDirectoryPath,
    std::optional<QString> receivePinHash, std::optional<QString> receivePinSalt,
    bool requirePinForUntrustedDevices)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self)
        co_return;
    // Trimmed before the comparison, so added spaces around the same folder do not count as a
    // change.
    const QString folder = receiveDirectoryPath.trimmed();
    const QString pinHash = receivePinHash.value_or(_settings.receivePinHash);
    const QString pinSalt = receivePinSalt.value_or(_settings.receivePinSalt);
    if (folder == _settings.receiveDirectoryPath &&
        batchReceivePolicy == _settings.batchReceivePolicy && pinHash == _settings.receivePinHash &&
        pinSalt == _settings.receivePinSalt &&
        requirePinForUntrustedDevices == _settings.requirePinForUntrustedDevices)
        co_return;
    _settings =
        _settings.copyWith({.batchReceivePolicy = batchReceivePolicy,
                            .receiveDirectoryPath = folder,
                            .receivePinHash = pinHash,
                            .receivePinSalt = pinSalt,
                            .requirePinForUntrustedDevices = requirePinForUntrustedDevices});
    co_await saveSettings(_settings);
    if (!self)
        co_return;
    // Without a service the saved values are enough, because createHttpService reads them from
    // _settings during start-up.
    if (_httpService) {
        // A folder that cannot be made fails here, and the service keeps
        // receiving as before.
        const QString directory = co_await resolveConfiguredReceiveDirectory();
        if (!self)
            co_return;
        // Checked again because the service may have gone while the folder was being resolved.
        if (_httpService) {
            _httpService->updateReceiveSettings(batchReceivePolicy, directory, pinHash, pinSalt,
                                                requirePinForUntrustedDevices,
                                                trustedDevicesForStorage());
        }
        // The link gets the resolved folder, not the configured text, which may be empty and then
        // stands for the default folder.
        _offlinePeerLink->setReceiveFolder(directory);
    }
    notifyListeners();
}

QCoro::Task<void> TransferAppController::updateHistorySettings(int historyLimit, bool saveHistory)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self)
        co_return;
    // Clamped before the comparison: an out-of-range request that clamps to the current limit is
    // no change and writes nothing.
    const int limit = AppSettings::clampHistoryLimit(historyLimit);
    if (limit == _settings.historyLimit && saveHistory == _settings.saveHistory)
        co_return;
    _settings = _settings.copyWith({.historyLimit = limit, .saveHistory = saveHistory});
    // The list in memory is cut before the first wait, so it already keeps to the new limit while
    // the settings are being saved.
    trimMessagesToLimit();
    co_await saveSettings(_settings);
    if (!self)
        co_return;
    // The history files follow only once the settings are on disk; if that save throws, they are
    // not rewritten here.
    co_await saveHistoryFiles();
    if (self)
        notifyListeners();
}

QCoro::Task<void> TransferAppController::saveHistoryFiles()
{
    // All three start before any is awaited; their failures are only logged.
    auto groups = ignoringErrors(_historyStore->saveGroups(groupsForStorage()));
    co_await saveMessagesAndTransfers();
    // Awaited last so that the caller resumes only when the groups file is finished too.
    co_await groups;
}

// Shared path of the simple settings: load, change, compare, save, notify. The change function
// runs after the load and gets the current document, so it replaces its own field and keeps all
// others. Equal results end here unless saveUnchanged asks for the save and the notification
// anyway.
QCoro::Task<void>
TransferAppController::changeSettings(std::function<AppSettings(const AppSettings &)> change,
                                      bool saveUnchanged)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self)
        co_return;
    AppSettings next = change(_settings);
    if (next == _settings && !saveUnchanged)
        co_return;
    _settings = std::move(next);
    co_await saveSettings(_settings);
    if (self)
        notifyListeners();
}

QCoro::Task<void> TransferAppController::updateTransferSettings(FileTransferSecurityMode mode)
{
    // Not a coroutine itself: it hands on the task of changeSettings. The lambda captures by value
    // because it may run after this function has returned.
    return changeSettings([mode](const AppSettings &current) {
        return current.copyWith({.defaultFileTransferSecurityMode = mode});
    });
}

QCoro::Task<void> TransferAppController::updateRoomServerUrl(QString url)
{
    // The final true makes entering the same address again save and notify, unlike the other
    // settings that go through changeSettings.
    return changeSettings(
        [url = url.trimmed()](const AppSettings &current) {
            return current.copyWith({.roomServerUrl = url});
        },
        true);
}

QCoro::Task<void> TransferAppController::updateLanguageCode(QString code)
{
    // Any text is taken: the catalogues fall back to English.
    return changeSettings([code = code.trimmed().toLower()](const AppSettings &current) {
        return current.copyWith({.languageCode = code});
    });
}

QCoro::Task<void> TransferAppController::updateGuandanVoicePackId(QString id)
{
    return changeSettings([id = id.trimmed()](const AppSettings &current) {
        return current.copyWith({.guandanVoicePackId = id});
    });
}

QCoro::Task<void> TransferAppController::updateGuandanReducedMotion(bool reduced)
{
    return changeSettings([reduced](const AppSettings &current) {
        return current.copyWith({.guandanReducedMotion = reduced});
    });
}

// Edits a copy of the identity; _identity itself changes only in saveAndPublishIdentity, after the
// save. A blank name or emoji keeps the present one.
QCoro::Task<void> TransferAppController::updateProfile(QString avatarEmoji,
                                                       std::optional<QString> avatarImagePath,
                                                       bool clearAvatarImage, QString name)
{
    DeviceIdentity next = requireIdentity();
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
        next.name = trimmed;
    if (const QString trimmed = avatarEmoji.trimmed(); !trimmed.isEmpty())
        next.avatarEmoji = trimmed;
    const QString path = avatarImagePath.value_or(QString()).trimmed();
    // Clearing wins over a path given in the same call. With neither a clear request nor a path,
    // the present image stays.
    if (clearAvatarImage)
        next.avatarImagePath.reset();
    else if (!path.isEmpty())
        next.avatarImagePath = path;
    co_await saveAndPublishIdentity(std::move(next));
}

// Makes a new identity and carries over only what the user sees: name, platform and avatar.
// Everything else comes from the new one.
QCoro::Task<DeviceIdentity> TransferAppController::regenerateIdentity()
{
    const DeviceIdentity current = requireIdentity();
    QPointer<TransferAppController> self(this);
    DeviceIdentity next = DeviceIdentity::create(u"default"_s);
    next.name = current.name;
    next.platform = current.platform;
    next.avatarEmoji = current.avatarEmoji;
    next.avatarImagePath = current.avatarImagePath;

    // Entries under the old id go from each device list, since that id no longer stands for this
    // device.
    _visibleDevices.remove(current.id);
    _knownDevices.remove(current.id);
    _offlinePeerDevices.remove(current.id);
    _offlineLanEndpointCandidates.remove(current.id);
    _duplicateIdentityWarningKey.reset();

    co_await saveAndPublishIdentity(next);
    next.instanceId = _runtimeInstanceId;
    if (!self)
        co_return next;
    setStatusText(u"Device identity regenerated"_s);
    notifyListeners();
    co_return next;
}

QCoro::Task<void> TransferAppController::saveAndPublishIdentity(DeviceIdentity identity)
{
    QPointer<TransferAppController> self(this);
    // The stored value is replaced by the id of this run, so that disk, services and peers get the
    // same one.
    identity.instanceId = _runtimeInstanceId;
    // Nothing is announced unless the identity is on disk: a restart must
    // come back as the device the peers were told about.
    co_await _identityStore->save(identity);
    if (!self)
        co_return;
    // Set before the services are told, so code running during the waits below already reads the
    // new identity.
    _identity = identity;
    if (_httpService)
        _httpService->setIdentity(identity);
    if (_mdnsService)
        _mdnsService->updateIdentity(identity);
    // Read once, so Bluetooth and the offline link are given the same endpoint even though waits
    // lie between them.
    const std::optional<QString> endpoint = localEndpoint();
    if (QPointer<AppleBonjourDiscoveryService> bonjour = _bonjourService) {
        co_await bonjour->updateIdentity(identity);
        if (!self)
            co_return;
    }
    if (QPointer<BleNearbyDiscoveryService> ble = _bleService) {
        co_await ble->updateIdentity(identity, endpoint);
        if (!self)
            co_return;
    }
    // The link takes a plain string, so a missing endpoint is passed as an empty one.
    auto greeting = _offlinePeerLink->updateIdentity(identity, endpoint.value_or(QString()));
    co_await greeting;
    if (self)
        notifyListeners();
}

} // namespace vantrel
