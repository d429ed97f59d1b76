// Trusting, blocking and unblocking devices, and the part of the settings that
// keeps them. Trust comes only from the user or from a send the user started;
// background traffic never makes a device trusted.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/storage/app_settings_store.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

bool sameTrustedFields(const TrustedDevice &a, const TrustedDevice &b)
{
    return a.id == b.id && a.name == b.name && a.platform == b.platform &&
           a.publicKey == b.publicKey && a.avatarEmoji == b.avatarEmoji && a.host == b.host &&
           a.port == b.port && a.scheme == b.scheme && a.lastSeenAt == b.lastSeenAt;
}

QString blockedPlaceholderName(const QString &id)
{
    return u"Blocked: "_s + (id.size() <= 8 ? id : id.left(5) + u"..."_s);
}

} // namespace

QList<RemoteDevice> TransferAppController::devices() const
{
    return _visibleDevices.listing(_blockedDeviceIds);
}

std::optional<RemoteDevice> TransferAppController::listedDevice(const QString &deviceId) const
{
    if (isBlocked(deviceId))
        return std::nullopt;
    return _visibleDevices.value(deviceId);
}

QList<TrustedDevice> TransferAppController::trustedDevices() const
{
    QList<TrustedDevice> result = _trustedDevices.values();
    std::stable_sort(
        result.begin(), result.end(),
        [](const TrustedDevice &a, const TrustedDevice &b) { return a.lastSeenAt > b.lastSeenAt; });
    return result;
}

QList<RemoteDevice> TransferAppController::blockedDevices() const
{
    QList<RemoteDevice> result;
    for (const QString &id : _blockedDeviceIds) {
        if (const auto known = _knownDevices.constFind(id); known != _knownDevices.constEnd()) {
            result.append(*known);
        } else if (const auto offline = _offlinePeerDevices.constFind(id);
                   offline != _offlinePeerDevices.constEnd()) {
            result.append(*offline);
        } else {
            RemoteDevice placeholder;
            placeholder.id = id;
            placeholder.name = blockedPlaceholderName(id);
            placeholder.platform = u"unknown"_s;
            placeholder.port = 0;
            placeholder.version = 1;
            placeholder.lastSeenAt = _environment.clock->now();
            placeholder.scheme = QString::fromUtf16(offlineNearbyScheme);
            placeholder.expiresWhenStale = true;
            placeholder.discoverySource = u"lan"_s;
            result.append(placeholder);
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const RemoteDevice &a, const RemoteDevice &b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    return result;
}

std::optional<QString> TransferAppController::trustedDeviceIdFor(const RemoteDevice &device) const
{
    if (!device.publicKey.isEmpty()) {
        for (const TrustedDevice &trusted : _trustedDevices.values()) {
            if (!trusted.publicKey.isEmpty() && trusted.publicKey == device.publicKey)
                return trusted.id;
        }
    }
    if (_trustedDevices.contains(device.id))
        return device.id;
    return std::nullopt;
}

bool TransferAppController::isKnownDevice(const QString &deviceId, const QString &publicKey) const
{
    const QString key = publicKey.trimmed();
    if (deviceId.isEmpty() || key.isEmpty())
        return false;
    if (const TrustedDevice *trusted = _trustedDevices.find(deviceId))
        return trusted->publicKey.trimmed() == key;
    if (pinnedKeyFor(deviceId) != key)
        return false;
    if (!_conversationPartners) {
        // Devices the user wrote to; built once per change of the history.
        QSet<QString> partners;
        for (const IncomingMessage &message : _messages) {
            if (message.isOutbound && !message.groupId)
                partners.insert(message.deviceId);
        }
        _conversationPartners = std::move(partners);
    }
    return _conversationPartners->contains(deviceId);
}

bool TransferAppController::rememberTrustedDevice(const RemoteDevice &device, bool mayChangeKey)
{
    const std::optional<QString> matchedId = trustedDeviceIdFor(device);
    const TrustedDevice *existing = _trustedDevices.find(device.id);
    if (!mayChangeKey && existing && existing->publicKey.trimmed() != device.publicKey.trimmed())
        return false;
    const std::optional<TrustedDevice> matched =
        matchedId ? _trustedDevices.value(*matchedId) : std::nullopt;
    const TrustedDevice candidate =
        matched ? matched->updateFromRemoteDevice(device)
                : TrustedDevice::fromRemoteDevice(device, _environment.clock->now());
    bool changed = false;
    // The same key under a new device id: the old entry goes.
    if (matchedId && *matchedId != device.id)
        changed = _trustedDevices.remove(*matchedId);
    existing = _trustedDevices.find(device.id);
    if (existing && sameTrustedFields(*existing, candidate))
        return changed;
    _trustedDevices.insert(device.id, candidate);
    return true;
}

QList<TrustedDevice> TransferAppController::trustedDevicesForStorage() const
{
    QList<TrustedDevice> result = _trustedDevices.values();
    std::stable_sort(result.begin(), result.end(),
                     [](const TrustedDevice &a, const TrustedDevice &b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    return result;
}

QCoro::Task<void> TransferAppController::publishTrustedDevices()
{
    QPointer<TransferAppController> self(this);
    _settings = _settings.copyWith({.trustedDevices = trustedDevicesForStorage()});
    co_await saveSettings(_settings);
    if (!self)
        co_return;
    handTrustedDevicesToHttpService();
    notifyListeners();
}

QCoro::Task<void> TransferAppController::saveBlockedDeviceIds()
{
    QStringList sorted = _blockedDeviceIds;
    sorted.sort();
    _settings = _settings.copyWith({.blockedDeviceIds = sorted});
    co_await saveSettings(_settings);
}

void TransferAppController::handTrustedDevicesToHttpService()
{
    if (_httpService)
        _httpService->updateTrustedDevices(trustedDevicesForStorage());
}

QCoro::Task<void> TransferAppController::saveSettings(AppSettings settings)
{
    co_await _settingsWriter.save(std::move(settings));
}

QCoro::Task<void> TransferAppController::applyTrust(RemoteDevice device, bool mayChangeKey)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self || isBlocked(device.id) || isLocalDeviceCandidate(device))
        co_return;
    if (rememberTrustedDevice(device, mayChangeKey))
        co_await publishTrustedDevices();
}

QCoro::Task<void> TransferAppController::trustDevice(RemoteDevice device)
{
    co_await applyTrust(std::move(device), true);
}

QCoro::Task<void> TransferAppController::trustDeviceIfNeeded(RemoteDevice device)
{
    co_await applyTrust(std::move(device), false);
}

QCoro::Task<void> TransferAppController::removeTrustedDevice(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (self && _trustedDevices.remove(deviceId))
        co_await publishTrustedDevices();
}

QCoro::Task<void> TransferAppController::blockDevice(RemoteDevice device)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self)
        co_return;
    co_await removeTrustedDevice(device.id);
    if (!self)
        co_return;
    _knownDevices.insert(device.id, device);
    if (_blockedDeviceIds.contains(device.id))
        co_return;
    _blockedDeviceIds.append(device.id);
    co_await saveBlockedDeviceIds();
    if (!self)
        co_return;
    _offlinePeerDevices.remove(device.id);
    _devicesAwaitingOfflineReply.remove(device.id);
    if (_visibleDevices.remove(device.id))
        notifyListeners();
}

QCoro::Task<void> TransferAppController::unblockDevice(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    co_await loadSettings();
    if (!self || !_blockedDeviceIds.removeOne(deviceId))
        co_return;
    co_await saveBlockedDeviceIds();
    if (!self)
        co_return;
    std::optional<RemoteDevice> record;
    if (const auto offline = _offlinePeerDevices.constFind(deviceId);
        offline != _offlinePeerDevices.constEnd())
        record = *offline;
    else if (const auto known = _knownDevices.constFind(deviceId);
             known != _knownDevices.constEnd())
        record = *known;
    if (record && !isLocalDeviceCandidate(*record)) {
        if (isOfflinePeerDevice(*record))
            _offlinePeerDevices.insert(deviceId, *record);
        _visibleDevices.insert(deviceId, *record);
    }
    notifyListeners();
}

void TransferAppController::syncBlockedStateFromSettings()
{
    _blockedDeviceIds.clear();
    for (const QString &id : _settings.blockedDeviceIds) {
        if (!id.trimmed().isEmpty())
            _blockedDeviceIds.append(id);
    }
    _trustedDevices.clear();
    for (const TrustedDevice &trusted : _settings.trustedDevices) {
        if (!isBlocked(trusted.id))
            _trustedDevices.insert(trusted.id, trusted);
    }
}

void TransferAppController::removeBlockedDevicesFromVisibleList()
{
    for (const QString &id : std::as_const(_blockedDeviceIds)) {
        _visibleDevices.remove(id);
        _devicesAwaitingOfflineReply.remove(id);
    }
}

} // namespace vantrel
