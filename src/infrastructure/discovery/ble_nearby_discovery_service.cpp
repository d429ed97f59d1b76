/*
 * Advertises this device's connection text over Bluetooth and turns texts heard from others into
 * devices. start subscribes to the exchange before it advertises and scans, and each heard text
 * then runs through handlePayload as a separate task. That method decodes it, drops expired offers
 * and this device's own, and asks the offered endpoint for its identity before emitting. The
 * update methods store new values first and then renew the advertisement, which is rebuilt from
 * the current members each time. Calls to the exchange that can fail for want of a native side go
 * through quietly.
 */
#include "infrastructure/discovery/ble_nearby_discovery_service.h"

#include "domain/connection/connection_payload.h"
#include "platform/async.h"
#include "platform/channels/platform_channel_error.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Absent and blank text both become an empty string, so callers need only one test.
QString trimmedText(const std::optional<QString> &value)
{
    return value ? value->trimmed() : QString();
}

QString baseAddress(const RemoteDevice &device)
{
    const QString host =
        device.host.contains(u':') ? QString(u'[' + device.host + u']') : device.host;
    return QString(device.scheme + u"://"_s + host + u':' + QString::number(device.port));
}

} // namespace

BleNearbyDiscoveryService::BleNearbyDiscoveryService(NearbyConnectionExchange &exchange,
                                                     DeviceIdentity identity, QString instanceId,
                                                     std::optional<QString> localEndpoint,
                                                     FetchIdentity fetchIdentity, QObject *parent)
    : BleNearbyDiscoveryService(
          exchange, std::move(identity), std::move(instanceId), std::move(localEndpoint),
          std::move(fetchIdentity), [] { return QDateTime::currentDateTime(); }, parent)
{
}

// The exchange is held by reference and not owned, so it must outlive this service.
BleNearbyDiscoveryService::BleNearbyDiscoveryService(NearbyConnectionExchange &exchange,
                                                     DeviceIdentity identity, QString instanceId,
                                                     std::optional<QString> localEndpoint,
                                                     FetchIdentity fetchIdentity, Clock clock,
                                                     QObject *parent)
    : QObject(parent), _exchange(exchange), _identity(std::move(identity)),
      _instanceId(std::move(instanceId)), _localEndpoint(std::move(localEndpoint)),
      _fetchIdentity(std::move(fetchIdentity)), _clock(std::move(clock))
{
}

// A missing plug-in or a platform error ends the operation quietly; anything
// else is the caller's.
template<typename Step> QCoro::Task<void> BleNearbyDiscoveryService::quietly(Step step)
{
    // The step is a by-value parameter and so lives in this coroutine's frame. That keeps a
    // lambda's captures valid while the coroutine it started is suspended. An error in its first
    // call also skips the rest of the step: if advertising fails, scanning is not attempted.
    try {
        co_await step();
    } catch (const MissingPluginError &) {
    } catch (const PlatformChannelError &) {
    }
}

QString BleNearbyDiscoveryService::localOfferPayload() const
{
    return ConnectionPayload::encodeOffer(
        ConnectionOffer::ofIdentity(_identity, _localEndpoint, _instanceId));
}

QString BleNearbyDiscoveryService::advertisingPayload() const
{
    return _faceToFaceInvitePayload ? *_faceToFaceInvitePayload : localOfferPayload();
}

QCoro::Task<void> BleNearbyDiscoveryService::start()
{
    if (_started)
        co_return;
    // Set before the first suspension, so a second start that overlaps this one returns at once
    // instead of subscribing twice.
    _started = true;
    _subscription = connect(
        &_exchange, &NearbyConnectionExchange::payloads, this,
        [this](const QString &payload) { spawn(handlePayload(payload), u"BLE payload"_s); });
    _exchange.listenForPayloads();
    co_await quietly([this]() -> QCoro::Task<void> {
        // The service may be destroyed while advertising is awaited. The guard is a local of the
        // coroutine, so it can be tested afterwards without touching the service.
        QPointer<BleNearbyDiscoveryService> self(this);
        co_await _exchange.startAdvertising(advertisingPayload());
        if (self)
            co_await _exchange.startScanning();
    });
}

QCoro::Task<void> BleNearbyDiscoveryService::refresh()
{
    // Before start there is nothing to renew; start itself advertises whatever has been stored by
    // then.
    if (!_started)
        co_return;
    co_await quietly([this]() -> QCoro::Task<void> {
        QPointer<BleNearbyDiscoveryService> self(this);
        co_await _exchange.startAdvertising(advertisingPayload());
        if (self)
            co_await _exchange.startScanning();
    });
}

QCoro::Task<void> BleNearbyDiscoveryService::updateIdentity(DeviceIdentity identity,
                                                            std::optional<QString> localEndpoint)
{
    // Stored even when not started, so that a change made early is part of the first
    // advertisement.
    _identity = std::move(identity);
    _localEndpoint = std::move(localEndpoint);
    if (!_started)
        co_return;
    // Scanning does not depend on the identity and is left as it is. Nothing uses this object
    // after the await, so no guard is needed here.
    co_await quietly([this]() -> QCoro::Task<void> {
        co_await _exchange.startAdvertising(advertisingPayload());
    });
}

QCoro::Task<void>
BleNearbyDiscoveryService::updateFaceToFaceGroupInvitePayload(std::optional<QString> payload)
{
    // Blank text counts as no invitation, and the refresh then goes back to advertising the plain
    // connection offer.
    const QString trimmed = payload ? payload->trimmed() : QString();
    _faceToFaceInvitePayload = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    co_await refresh();
}

QCoro::Task<void> BleNearbyDiscoveryService::stop()
{
    // Disconnected first, so that no further text starts a task while the exchange is shutting
    // down.
    QObject::disconnect(_subscription);
    _exchange.cancelPayloads();
    co_await quietly([this]() -> QCoro::Task<void> { co_await _exchange.stop(); });
}

bool BleNearbyDiscoveryService::isOwnOffer(const ConnectionOffer &offer) const
{
    const QString publicKey = trimmedText(offer.publicKey);
    // Either a matching id or a matching public key is enough. The key must not be empty, or an
    // offer without one would match an identity without one.
    const bool namesThisIdentity = trimmedText(offer.deviceId) == _identity.id ||
                                   (!publicKey.isEmpty() && publicKey == _identity.publicKey);
    if (!namesThisIdentity)
        return false;
    // The instance id given to the constructor takes precedence over the one inside the identity.
    QString localInstance = _instanceId.trimmed();
    if (localInstance.isEmpty())
        localInstance = _identity.instanceId.trimmed();
    const QString offerInstance = trimmedText(offer.instanceId);
    // Tells apart two running instances that share an identity: with the same device id, an offer
    // from instance "a" heard by instance "b" is not its own. If either side lacks an instance id,
    // the offer is taken as this device's and dropped.
    if (!offerInstance.isEmpty() && !localInstance.isEmpty())
        return offerInstance == localInstance;
    return true;
}

QCoro::Task<std::optional<RemoteDevice>>
BleNearbyDiscoveryService::fetchReachableDevice(QString endpoint)
{
    // Any standard exception means the device could not be reached and becomes an empty result, so
    // one bad endpoint does not end the handling of a text with an error. The identity values are
    // passed by copy, so a later update does not alter a request under way.
    try {
        co_return co_await _fetchIdentity(endpoint, _identity, _localEndpoint, _instanceId);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

RemoteDevice BleNearbyDiscoveryService::deviceWithInvite(
    const RemoteDevice &device, const std::optional<FaceToFaceGroupInvitePayload> &invite,
    const QString &source)
{
    RemoteDevice::Changes changes;
    // Set for both kinds of text, since a device heard this way can move out of range without
    // saying so.
    changes.expiresWhenStale = true;
    changes.discoverySource = source;
    if (invite) {
        changes.faceToFaceGroupCode = invite->joinCode;
        changes.faceToFaceGroupSessionId = invite->sessionId;
        changes.faceToFaceGroupName = invite->groupName;
        changes.faceToFaceGroupExpiresAt = invite->offer.expiresAt;
        changes.temporaryHotspot = invite->temporaryHotspot;
    } else {
        // Asks for the group fields to be cleared, so that a plain offer does not pass on a group
        // the device already carried.
        changes.clearFaceToFaceGroup = true;
    }
    return device.copyWith(changes);
}

QCoro::Task<void> BleNearbyDiscoveryService::handlePayload(QString payload)
{
    // An invitation contains an offer too, so it is tried first and both kinds share the checks
    // that follow.
    const auto invite = FaceToFaceGroupInvitePayload::decode(payload);
    const auto offer = invite ? std::optional<ConnectionOffer>(invite->offer)
                              : ConnectionPayload::decodeOffer(payload);
    // These checks come before any request goes out, so an unreadable, expired or own text causes
    // no network traffic.
    if (!offer || offer->isExpiredAt(_clock()) || isOwnOffer(*offer))
        co_return;

    // Tested after each identity request and before emitting, because the service may have been
    // destroyed during the wait.
    QPointer<BleNearbyDiscoveryService> self(this);
    const auto offered = offer->toRemoteDevice();
    // The offer alone does not make up a device, but its endpoint can still be asked. There is no
    // offered device id to compare here, so whichever device answers is emitted.
    if (!offered) {
        if (trimmedText(offer->endpoint).isEmpty())
            co_return;
        const auto answer = co_await fetchReachableDevice(*offer->endpoint);
        if (self && answer)
            Q_EMIT devices(deviceWithInvite(*answer, invite, u"bluetooth"_s));
        co_return;
    }

    const auto answer = co_await fetchReachableDevice(baseAddress(*offered));
    if (!self)
        co_return;
    // The address may by now belong to another device. If the offer names device "a" and "b"
    // answers, "b" must not be announced with the invitation of "a".
    if (answer && answer->id == offered->id) {
        Q_EMIT devices(deviceWithInvite(*answer, invite, u"bluetooth"_s));
        co_return;
    }
    // Reached both when nobody answered and when a different device did. The device is then built
    // from the offer alone, and without a hotspot in the invitation the text is dropped.
    if (invite && invite->temporaryHotspot)
        Q_EMIT devices(deviceWithInvite(*offered, invite, u"bluetooth-hotspot"_s));
}

} // namespace vantrel
