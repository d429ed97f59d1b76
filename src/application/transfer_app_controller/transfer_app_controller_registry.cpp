// The device registry: every source of sightings feeds rememberDevice, which
// decides which record of a device is shown; quiet announcement-only devices
// are pruned, transient ones probed on refresh, and LAN endpoints learnt over
// the offline link promoted.
//
// Keys are pinned per device id: a sighting that names a known id with
// another key changes nothing unless the device at that sighting's address
// proves, by signing with the signing key already known for the id, that the
// new key is its own. A trusted record's key only changes when the user trusts
// the device anew. A sighting proves nothing of the address it names, so one
// that would move a trusted device (its key under another id, or its id at
// another endpoint) waits for the device there to answer the identity
// challenge with the trusted key. The same holds for every device already
// known here (a seat, a conversation, a host): its record stays where it is
// until the device answers at the new address with the keys held for it.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/transfer/transfer_http_session.h"
#include "platform/file_system.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QDir>
#include <QHostAddress>
#include <QUrl>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

const QString duplicateIdentityWarning =
    u"检测到另一台设备正在使用本机身份。请在其中一台设备上重建设备身份后再加入局域网房间。"_s;

// Works on the normalised host and resolves no names: "localhost" is matched as text, and any
// other name leaves the QHostAddress null, so it counts as not loopback.
bool isLoopbackHost(const QString &host)
{
    const QString cleaned = DeviceRegistry::hostKey(host);
    if (cleaned == u"localhost")
        return true;
    const QHostAddress address(cleaned);
    return !address.isNull() && address.isLoopback();
}

// Compares parsed addresses when both sides parse, so two spellings of one address match. If
// either side is a name, the normalised texts are compared instead, and a name never equals the
// address it would resolve to. With StrictConversion an IPv4 address and an IPv6 address are
// unequal in this comparison, even where one maps to the other.
bool isSameHost(const QString &first, const QString &second)
{
    const QString a = DeviceRegistry::hostKey(first);
    const QString b = DeviceRegistry::hostKey(second);
    const QHostAddress addressA(a);
    const QHostAddress addressB(b);
    if (addressA.isNull() || addressB.isNull())
        return a == b;
    return addressA.isEqual(addressB, QHostAddress::StrictConversion);
}

// Flattens a hotspot into one string for differsVisibly. The line breaks keep neighbouring fields
// apart, so "ab" with "c" does not read the same as "a" with "bc". The result contains the
// password, so it should only be compared, not logged or shown.
QString hotspotText(const std::optional<LocalOnlyHotspotSession> &hotspot)
{
    if (!hotspot)
        return QString();
    return hotspot->ssid + u'\n' + hotspot->password + u'\n' + hotspot->securityType;
}

} // namespace

// For sightings that merely claim an address, such as announcements. Such a sighting can refresh a
// record, but one that would move a known device to another endpoint is held until a probe is
// answered.
void TransferAppController::rememberDevice(const RemoteDevice &device)
{
    rememberSighting(device, false);
}

// For records that came back from an identity request to the endpoint they name. Passing anything
// else here would let an unproven address replace a stored one, because the flag opens the move
// checks in rememberSighting.
void TransferAppController::rememberAnsweredDevice(const RemoteDevice &device)
{
    rememberSighting(device, true);
}

// Runs a sighting through a fixed series of gates: blocked, foreign use of our identity, changed
// key, this device itself, moved trusted device, moved known device, and admission. Nothing is
// pinned or listed for an ordinary device until it has passed them all. A held sighting is
// dropped; if its proof succeeds, the answer enters here again with answered set.
void TransferAppController::rememberSighting(const RemoteDevice &device, bool answered)
{
    const QString id = device.id;
    // An answer at the endpoint is news that it answers.
    if (answered && isEndpointBackedDevice(device))
        _endpointBackoff.answered(endpointFor(device));
    // Read before any pinKeys call below, which could create the pin being compared against. With
    // no pin, no key counts as different. With a pin, a sighting whose key is empty does count as
    // different, since an empty text is not the pinned one.
    const std::optional<QString> pinned = pinnedKeyFor(id);
    const bool keyDiffers = pinned && device.publicKey.trimmed() != *pinned;

    // A blocked device is still recorded, with its pin enforced, but returns before the list is
    // touched, so it neither appears nor triggers a notification. forgetUnknownDevices likewise
    // keeps the _knownDevices entry of a blocked id.
    if (isBlocked(id)) {
        if (keyDiffers)
            return;
        pinKeys(device, answered);
        _knownDevices.insert(id, device);
        if (isOfflinePeerDevice(device))
            _offlinePeerDevices.insert(id, device);
        return;
    }
    // Must come before isLocalDeviceCandidate, which also matches our own id or key and would
    // discard the sighting without the warning being raised.
    if (isForeignUseOfOwnIdentity(device)) {
        _knownDevices.insert(id, device);
        raiseDuplicateIdentityWarning(device);
        return;
    }
    // A sighting under our own id that gets this far was judged to be our own echo. It skips the
    // key proof, even with a differing key, and falls through to the local check, which removes
    // it.
    const bool isOwnId = _identity && id == _identity->id;
    if (keyDiffers && !isOwnId) {
        qCInfo(lcVantrel).noquote()
            << "sighting ignored: its key differs from the one known for the device"
            << "device=" << diagnosticFingerprint(id)
            << "host=" << diagnosticFingerprint(device.host) << "source=" << device.discoverySource;
        proveChangedKey(device);
        return;
    }
    // Our own device must not be listed as a peer. Earlier entries are removed as well, because a
    // record may have been stored before the identity or the local address was known. Listeners
    // are told only if something was actually removed.
    if (isLocalDeviceCandidate(device)) {
        _knownDevices.remove(id);
        const bool wasShown = _visibleDevices.remove(id);
        const bool wasOffline = _offlinePeerDevices.remove(id);
        if (wasShown || wasOffline)
            notifyListeners();
        return;
    }
    if (const std::optional<TrustedDevice> trusted = trustedDeviceMovedBy(device);
        trusted && !(answered && vouchesFor(trusted->id, device))) {
        qCInfo(lcVantrel).noquote()
            << "sighting held: it would move a trusted device"
            << "device=" << diagnosticFingerprint(id)
            << "host=" << diagnosticFingerprint(device.host) << "source=" << device.discoverySource;
        // Only an unanswered sighting starts a proof. The result of a proof comes back as an
        // answered one, so probing again after a refused answer would repeat without end.
        if (!answered) {
            // Only the scheme, host and port are filled in, because the proof uses this record
            // solely to build the address where the device was last known to be.
            RemoteDevice stored;
            stored.scheme = trusted->scheme;
            stored.host = trusted->host;
            stored.port = trusted->port;
            proveMovedEndpoint(device, {trusted->id, trusted->publicKey.trimmed(), stored});
        }
        return;
    }
    // Any device already known here moves only on the same proof: a seat, a
    // conversation or a host is reached where the device answers for its key.
    if (const std::optional<RemoteDevice> current = recordMovedBy(device);
        current && !(answered && vouchesFor(id, device))) {
        qCInfo(lcVantrel).noquote()
            << "sighting held: the device has not answered at the new address"
            << "device=" << diagnosticFingerprint(id)
            << "host=" << diagnosticFingerprint(device.host) << "source=" << device.discoverySource;
        // The proof is measured against the key held for the id; the sighting's own key stands in
        // only when nothing is pinned yet. The current record supplies the old address, where a
        // missing signing key can be learnt.
        if (!answered)
            proveMovedEndpoint(
                device, {id, pinnedKeyFor(id).value_or(device.publicKey.trimmed()), *current});
        return;
    }

    // Copied before the list is changed, because the avatar, the transient flag, the retry
    // decision and the final comparison all need the record as it was. Only an id not yet listed
    // has to be admitted, and a refused one leaves no pin and no stored record behind.
    const std::optional<RemoteDevice> previous = _visibleDevices.value(id);
    if (!previous && !admitNewDevice(device))
        return;
    pinKeys(device, answered);
    RemoteDevice record = withCarriedAvatar(device, previous);
    // An announcement never makes a lasting record transient.
    if (previous && !previous->expiresWhenStale && record.expiresWhenStale &&
        isOfflinePeerDevice(*previous) == isOfflinePeerDevice(record))
        record.expiresWhenStale = false;
    // Stored before the choice of what to show, so the latest accepted sighting is kept here even
    // when the list goes on showing the LAN record.
    _knownDevices.insert(id, record);

    bool trustedChanged = false;
    if (const std::optional<QString> trustedId = trustedDeviceIdFor(record)) {
        // Only a challenge answer moves a trusted record's endpoint.
        RemoteDevice refreshed = record;
        // An offline-link sighting of a device trusted over http passes the move check, since it
        // names no endpoint to challenge. Without this step its link scheme and host would be
        // handed on as the trusted address. Other details, such as the name, still come from the
        // sighting.
        if (const std::optional<TrustedDevice> trusted = _trustedDevices.value(*trustedId);
            trusted && !answered) {
            refreshed.scheme = trusted->scheme;
            refreshed.host = trusted->host;
            refreshed.port = trusted->port;
        }
        trustedChanged = rememberTrustedDevice(refreshed, false);
        // Announcements repeat, so settings are written and the HTTP service updated only when the
        // trusted record really changed. The new list goes into _settings first, because that
        // object is what gets saved.
        if (trustedChanged) {
            _settings = _settings.copyWith({.trustedDevices = trustedDevicesForStorage()});
            _settingsWriter.saveInBackground(_settings, u"save trusted devices"_s);
            handTrustedDevicesToHttpService();
        }
    }
    // Kept even while a LAN record is in view: forgetDevice puts this one back in the list when
    // the LAN record is dropped.
    if (isOfflinePeerDevice(record))
        _offlinePeerDevices.insert(id, record);
    const QDateTime now = _environment.clock->now();
    // A device reachable on the LAN keeps its LAN record in view.
    if (previous && !isOfflinePeerDevice(*previous) && isOfflinePeerDevice(record)) {
        // Hearing the device over the link still counts as hearing it, so pruneOfflineDevices does
        // not take the LAN record for an abandoned one.
        _visibleDevices.heard(id, now);
        return;
    }

    _visibleDevices.insert(id, record);
    _visibleDevices.heard(id, now);
    // Comes after the insert, because a finished fetch attaches its image only to a record that is
    // still listed.
    cacheRemoteAvatarIfNeeded(record);
    // Retries waiting transfers only when the link is new for this device or its link host
    // changed. A repeated sighting of the same link would otherwise start the retries again each
    // time.
    if (isOfflinePeerDevice(record) &&
        (!previous || !isOfflinePeerDevice(*previous) || previous->host != record.host))
        autoRetryOfflineTransfersForDevice(id);
    // The record and its heard time are already updated here; only the notification is skipped. A
    // changed trusted record is announced even if the two sightings look alike.
    if (previous && !trustedChanged && !differsVisibly(*previous, record))
        return;
    notifyListeners();
}

// Asks the list for a place. Admission may push out other devices, and their pins and stored
// records must go with them, which forgetUnknownDevices does. The set of known ids is passed as a
// callback, so it is built only when asked for.
bool TransferAppController::admitNewDevice(const RemoteDevice &device)
{
    const DeviceRegistry::Admission admission = _visibleDevices.admit(
        device, [this] { return knownDeviceIds(); }, _environment.clock->now());
    if (!admission.admitted) {
        qCDebug(lcVantrel).noquote()
            << "sighting not listed: the places of unknown devices are taken"
            << "device=" << diagnosticFingerprint(device.id)
            << "host=" << diagnosticFingerprint(device.host);
        return false;
    }
    forgetUnknownDevices(admission.evicted);
    return true;
}

// The ids with a reason to stay: currently connected, trusted, or present in the message history.
// This is a different notion from _knownDevices, which also holds strangers that were merely
// sighted. Admission and pruning both rely on it, so an id missing here can lose its place in the
// list.
QSet<QString> TransferAppController::knownDeviceIds() const
{
    QSet<QString> ids = _connectedDeviceIds;
    for (const auto &[id, trusted] : _trustedDevices)
        ids.insert(id);
    // The history is bounded, so this is too.
    for (const IncomingMessage &message : _messages)
        ids.insert(message.deviceId);
    return ids;
}

// Removes the list entry, stored record and pin together, so that an id returning later starts
// afresh with whatever key it then shows. A blocked id keeps its stored record and a trusted id
// keeps its pin. The HTTP service must forget the key too, or it would go on holding the id to the
// old one.
void TransferAppController::forgetUnknownDevices(const QStringList &deviceIds)
{
    for (const QString &deviceId : deviceIds) {
        _visibleDevices.remove(deviceId);
        if (!isBlocked(deviceId))
            _knownDevices.remove(deviceId);
        if (!_trustedDevices.contains(deviceId)) {
            _pinnedKeys.remove(deviceId);
            if (_httpService)
                _httpService->forgetSeenDeviceKey(deviceId);
        }
    }
    if (!deviceIds.isEmpty())
        notifyListeners();
}

// Renews the heard time without touching the record. The key must match the listed one, so a
// request that merely names an id, with no key or another key, does not keep that device in the
// list.
void TransferAppController::heardFrom(const QString &deviceId,
                                      const std::optional<QString> &publicKey)
{
    const RemoteDevice *listed = _visibleDevices.find(deviceId);
    const QString key = publicKey.value_or(QString()).trimmed();
    if (listed && !key.isEmpty() && listed->publicKey.trimmed() == key)
        _visibleDevices.heard(deviceId, _environment.clock->now());
}

// A trusted record's key takes precedence over the one pinned from sightings. A trusted record
// with an empty key falls through to the pin, and no value means that the id may still arrive with
// any key.
std::optional<QString> TransferAppController::pinnedKeyFor(const QString &deviceId) const
{
    if (const TrustedDevice *trusted = _trustedDevices.find(deviceId)) {
        const QString key = trusted->publicKey.trimmed();
        if (!key.isEmpty())
            return key;
    }
    const auto pinned = _pinnedKeys.constFind(deviceId);
    if (pinned != _pinnedKeys.constEnd())
        return pinned->publicKey;
    return std::nullopt;
}

// Fills in what is missing and never replaces a key. If A is pinned and B arrives, A stays, and
// B's signing key is not taken either because it did not come with A. The HTTP service is given
// the pinned key, not the sighted one. An empty key returns early, before the lookup below would
// create an entry for it.
void TransferAppController::pinKeys(const RemoteDevice &device, bool answered)
{
    const QString key = device.publicKey.trimmed();
    if (key.isEmpty())
        return;
    PinnedKeys &pinned = _pinnedKeys[device.id];
    if (pinned.publicKey.isEmpty())
        pinned.publicKey = key;
    // The first signing key heard with the pinned key is the one that can
    // later vouch for a new key (or a trusted device's new endpoint, so for
    // those only a signed answer counts).
    if (pinned.signingPublicKey.isEmpty() && pinned.publicKey == key &&
        (answered || !_trustedDevices.contains(device.id)))
        pinned.signingPublicKey = device.signingPublicKey.trimmed();
    if (_httpService)
        _httpService->pinSeenDeviceKey(device.id, pinned.publicKey);
}

// Asks the device at the sighted address to show that the new key is its own. Sightings that
// cannot lead to a proof are dropped here: those of trusted devices, those without a usable
// endpoint or key, and those of ids whose signing key was never learnt.
void TransferAppController::proveChangedKey(const RemoteDevice &device)
{
    // A trusted key changes only when the user trusts the device anew.
    if (_trustedDevices.contains(device.id) || !isEndpointBackedDevice(device) ||
        device.port <= 0 || device.host.trimmed().isEmpty() || device.publicKey.trimmed().isEmpty())
        return;
    const QString knownSigningKey = _pinnedKeys.value(device.id).signingPublicKey;
    if (knownSigningKey.isEmpty() || _keyProofsInFlight.contains(device.id))
        return;
    // One key proof per id at a time; repeated announcements during the probe return above.
    // Endpoint proofs share this set but use the id followed by a space and the endpoint.
    _keyProofsInFlight.insert(device.id);
    // The lambda captures nothing and takes its data as parameters, because a coroutine keeps
    // copies of its parameters across a suspension but not the closure's captures. The controller
    // may be destroyed during a wait, hence the QPointer and the check after it.
    spawn(
        [](QPointer<TransferAppController> self, RemoteDevice device,
           QString knownSigningKey) -> QCoro::Task<void> {
            const std::optional<RemoteDevice> answer =
                co_await self->probeIdentity(endpointFor(device));
            if (!self)
                co_return;
            // Released before the answer is judged, so that a refusal or a timeout does not block
            // later proofs for this id.
            self->_keyProofsInFlight.remove(device.id);
            // The identity answer is signed with the key in it; only the
            // signing key this run already knew makes it the same device.
            if (!answer || answer->id != device.id ||
                answer->publicKey.trimmed() != device.publicKey.trimmed() ||
                answer->signingPublicKey.trimmed() != knownSigningKey)
                co_return;
            // The record is taken from the answer, but whether it is transient and how it was
            // found are properties of the sighting, so those two are carried over.
            RemoteDevice proven = *answer;
            proven.expiresWhenStale = device.expiresWhenStale;
            proven.discoverySource = device.discoverySource;
            self->rememberProvenDevice(proven);
        }(this, device, knownSigningKey),
        u"identity proof"_s);
}

// Replaces the pin before remembering the device. In the other order rememberSighting would
// compare the new key with the old pin, treat it as changed and start another proof. It inserts
// directly because pinKeys does not overwrite. Call it only after the known signing key has
// vouched for the new key.
void TransferAppController::rememberProvenDevice(const RemoteDevice &device)
{
    _pinnedKeys.insert(device.id,
                       PinnedKeys{device.publicKey.trimmed(), device.signingPublicKey.trimmed()});
    if (_httpService)
        _httpService->pinSeenDeviceKey(device.id, device.publicKey);
    rememberAnsweredDevice(device);
}

// Returns the trusted device that this sighting would displace, or nothing if it moves none. A
// trusted match under a different id counts as a move wherever it comes from. Under the same id, a
// different scheme, port or host does: the same host on port 9001 instead of 9000 is a move.
std::optional<TrustedDevice>
TransferAppController::trustedDeviceMovedBy(const RemoteDevice &device) const
{
    const std::optional<QString> trustedId = trustedDeviceIdFor(device);
    if (!trustedId)
        return std::nullopt;
    // The dereference relies on trustedDeviceIdFor returning only ids that are present in
    // _trustedDevices.
    const TrustedDevice trusted = *_trustedDevices.value(*trustedId);
    if (*trustedId != device.id)
        return trusted;
    // Nearby records name no endpoint to challenge; a device trusted over a
    // nearby link may show a LAN record (its trusted record keeps the link).
    if (!isEndpointBackedDevice(device) || !isEndpointBackedDevice(trusted.scheme))
        return std::nullopt;
    if (device.scheme == trusted.scheme && device.port == trusted.port &&
        isSameHost(device.host, trusted.host))
        return std::nullopt;
    return trusted;
}

// Finds the endpoint this device is currently known at and returns that record if the sighting
// names another one. The listed record is preferred; if there is none, or it is an offline-link
// record, the last stored one is used. A device with no known endpoint has nothing to move, so its
// first LAN address needs no proof.
std::optional<RemoteDevice> TransferAppController::recordMovedBy(const RemoteDevice &device) const
{
    if (!isEndpointBackedDevice(device))
        return std::nullopt;
    std::optional<RemoteDevice> current = _visibleDevices.value(device.id);
    if (!current || !isEndpointBackedDevice(*current)) {
        const auto known = _knownDevices.constFind(device.id);
        if (known == _knownDevices.constEnd())
            return std::nullopt;
        current = *known;
    }
    if (!isEndpointBackedDevice(*current) ||
        (current->scheme == device.scheme && current->port == device.port &&
         isSameHost(current->host, device.host)))
        return std::nullopt;
    return current;
}

// With a known signing key the id is deliberately not compared, so a trusted device can vouch for
// itself under a new id. Callers must have checked the public key already, since this looks only
// at the signing key or the id.
bool TransferAppController::vouchesFor(const QString &deviceId, const RemoteDevice &answer) const
{
    const QString known = _pinnedKeys.value(deviceId).signingPublicKey;
    // Without a known signing key, only an answer under the device's id counts.
    if (known.isEmpty())
        return answer.id == deviceId;
    return answer.signingPublicKey.trimmed() == known;
}

// Probes the new address and accepts the move only if the held device answers there. The sighting
// itself is not stored meanwhile; if the proof is refused, the existing record simply stays as it
// was.
void TransferAppController::proveMovedEndpoint(const RemoteDevice &device, const HeldDevice &held)
{
    // One proof per endpoint: a sighting naming another one is not kept
    // waiting behind it; a few per device at once, and a bounded number in
    // all, as each holds a connection until answered or timed out.
    const QString proof = device.id + u' ' + endpointFor(device);
    // The allowance is counted under the held id, not the sighted one, so several ids that claim
    // one trusted device share its limit. An id without an entry counts as zero.
    if (!isEndpointBackedDevice(device) || device.port <= 0 || device.host.trimmed().isEmpty() ||
        _keyProofsInFlight.contains(proof) ||
        _endpointProofs.value(held.id) >= maxEndpointProofsPerDevice ||
        _endpointProofsInFlight >= maxEndpointProofs)
        return;
    // The set entry and both counters are taken together and must be released together after the
    // last wait. An exit in between that leaves the controller alive would use up a place for
    // good.
    _keyProofsInFlight.insert(proof);
    ++_endpointProofs[held.id];
    ++_endpointProofsInFlight;
    spawn(
        [](QPointer<TransferAppController> self, RemoteDevice device, HeldDevice held,
           QString proof) -> QCoro::Task<void> {
            // The signing key is learnt where the device is known to be, when
            // it still answers there.
            if (self->_pinnedKeys.value(held.id).signingPublicKey.isEmpty() &&
                isEndpointBackedDevice(held.current) && held.current.port > 0) {
                // An extra probe of the old address, made only while no signing key is known. The
                // answer must carry the held id and key before its signing key is pinned. If the
                // old address is silent or answers as another device, the proof goes on, and
                // vouchesFor then falls back to comparing ids.
                const std::optional<RemoteDevice> there =
                    co_await self->probeIdentity(endpointFor(held.current));
                if (!self)
                    co_return;
                if (there && there->id == held.id && there->publicKey.trimmed() == held.publicKey)
                    self->pinKeys(*there, true);
            }
            const std::optional<RemoteDevice> answer =
                co_await self->probeIdentity(endpointFor(device));
            if (!self)
                co_return;
            self->_keyProofsInFlight.remove(proof);
            --self->_endpointProofsInFlight;
            // The entry is removed at zero, so the table holds only devices with a proof under way
            // instead of growing with every id ever challenged.
            if (--self->_endpointProofs[held.id] <= 0)
                self->_endpointProofs.remove(held.id);
            // The id is checked against the sighting but the keys against the held device. That
            // allows a trusted device to reappear under a new id, provided it still answers with
            // its old public key and its signing key.
            if (!answer || answer->id != device.id ||
                answer->publicKey.trimmed() != held.publicKey ||
                !self->vouchesFor(held.id, *answer)) {
                qCInfo(lcVantrel).noquote()
                    << "address refused: the device did not answer for its key there"
                    << "device=" << diagnosticFingerprint(device.id)
                    << "host=" << diagnosticFingerprint(device.host);
                co_return;
            }
            RemoteDevice proven = *answer;
            proven.expiresWhenStale = device.expiresWhenStale;
            proven.discoverySource = device.discoverySource;
            // Goes through the full series of checks again, because the device may have been
            // blocked, trusted or given another pin while the probe was waiting.
            self->rememberAnsweredDevice(proven);
        }(this, device, held, proof),
        u"endpoint proof"_s);
}

// A cached image is carried over only from the previous record at the same version; a path in the
// sighting itself is not used. If version "3" is cached and "3" is sighted, the path stays. If "4"
// is sighted, the path is cleared and cacheRemoteAvatarIfNeeded fetches the new image.
RemoteDevice
TransferAppController::withCarriedAvatar(const RemoteDevice &device,
                                         const std::optional<RemoteDevice> &previous) const
{
    RemoteDevice record = device;
    const QString version = device.avatarImageVersion.value_or(QString()).trimmed();
    if (version.isEmpty()) {
        record.avatarImageVersion.reset();
        record.avatarImageCachePath.reset();
        return record;
    }
    if (previous && previous->avatarImageVersion == version &&
        !previous->avatarImageCachePath.value_or(QString()).trimmed().isEmpty()) {
        record.avatarImageCachePath = previous->avatarImageCachePath;
    } else {
        record.avatarImageCachePath.reset();
    }
    return record;
}

// Decides whether a repeated sighting is worth a notification. lastSeenAt is left out on purpose
// of the comparison, as it would differ with each announcement and redraw the list every time. A
// new field that the interface shows has to be added here, or its changes go unannounced.
bool TransferAppController::differsVisibly(const RemoteDevice &previous, const RemoteDevice &next)
{
    return previous.name != next.name || previous.platform != next.platform ||
           previous.host != next.host || previous.port != next.port ||
           previous.publicKey != next.publicKey || previous.version != next.version ||
           previous.avatarEmoji != next.avatarEmoji ||
           previous.avatarImageVersion != next.avatarImageVersion ||
           previous.avatarImageCachePath != next.avatarImageCachePath ||
           previous.scheme != next.scheme || previous.expiresWhenStale != next.expiresWhenStale ||
           previous.discoverySource != next.discoverySource ||
           previous.instanceId != next.instanceId ||
           previous.faceToFaceGroupCode != next.faceToFaceGroupCode ||
           previous.faceToFaceGroupSessionId != next.faceToFaceGroupSessionId ||
           previous.faceToFaceGroupName != next.faceToFaceGroupName ||
           previous.faceToFaceGroupExpiresAt != next.faceToFaceGroupExpiresAt ||
           previous.temporaryHotspot.has_value() != next.temporaryHotspot.has_value() ||
           hotspotText(previous.temporaryHotspot) != hotspotText(next.temporaryHotspot);
}

// Tells our own echo from a second device with the same identity. An empty key never matches, so
// devices that send none are not mistaken for us.
bool TransferAppController::isForeignUseOfOwnIdentity(const RemoteDevice &device) const
{
    if (!_identity)
        return false;
    const bool ownId = device.id == _identity->id;
    const bool ownKey = !device.publicKey.isEmpty() && device.publicKey == _identity->publicKey;
    if (!ownId && !ownKey)
        return false;
    const std::optional<int> port = localPort();
    // Both port and host must be ours. Another port on this machine could be a second running
    // copy, so that case is left to the instance id below.
    const bool fromLocalEndpoint =
        port && *port == device.port &&
        (isLoopbackHost(device.host) ||
         (_localHostAddress && isSameHost(device.host, *_localHostAddress)));
    if (fromLocalEndpoint)
        return false;
    // Our own announcement can return from an address we do not recognise, and a matching instance
    // id exposes it as ours. A sighting without an instance id cannot show that, so it is taken as
    // foreign.
    const QString instance = device.instanceId.value_or(QString()).trimmed();
    return instance.isEmpty() || instance != _runtimeInstanceId.trimmed();
}

// Suppresses repeats of the last warning only. Sightings from A, A, B, A raise three warnings,
// since B replaces the remembered key. The instance id, host and port are part of that key, so a
// restarted or moved duplicate is reported again.
void TransferAppController::raiseDuplicateIdentityWarning(const RemoteDevice &device)
{
    const QString key = device.id + u':' + device.instanceId.value_or(QString()) + u':' +
                        device.host + u':' + QString::number(device.port);
    if (_duplicateIdentityWarningKey == key)
        return;
    _duplicateIdentityWarningKey = key;
    qCWarning(lcVantrel).noquote()
        << "this identity is in use elsewhere: device=" << diagnosticFingerprint(device.id)
        << "host=" << diagnosticFingerprint(device.host);
    // Logged above with fingerprints: the warning's sentence would say it twice.
    showLocalNetworkWarning(LocalNetworkWarningKind::identityInUse, duplicateIdentityWarning);
}

// Broader than the foreign-use check: loopback or our own LAN address is enough, whatever the port
// or id, so another instance on this machine is not listed as a peer.
bool TransferAppController::isLocalDeviceCandidate(const RemoteDevice &device) const
{
    if (_identity && (device.id == _identity->id ||
                      (!device.publicKey.isEmpty() && device.publicKey == _identity->publicKey)))
        return true;
    if (isLoopbackHost(device.host))
        return true;
    return _localHostAddress && isSameHost(device.host, *_localHostAddress);
}

// Starts one background download per device when a version is announced but no image is cached.
// Offline-link records are skipped, as they have no HTTP address to fetch from.
void TransferAppController::cacheRemoteAvatarIfNeeded(const RemoteDevice &device)
{
    const QString version = device.avatarImageVersion.value_or(QString()).trimmed();
    if (version.isEmpty() || !device.avatarImageCachePath.value_or(QString()).trimmed().isEmpty() ||
        _avatarFetchesInFlight.contains(device.id) || !isEndpointBackedDevice(device))
        return;
    _avatarFetchesInFlight.insert(device.id);
    spawn(
        [](QPointer<TransferAppController> self, RemoteDevice device,
           QString version) -> QCoro::Task<void> {
            std::optional<QString> file;
            try {
                const QString support = co_await self->_environment.appSupportDirectory();
                if (!self)
                    co_return;
                const QString folder = QDir(support).filePath(u"remote_avatars"_s);
                ensureDirectory(folder);
                file = co_await self->_transferClient.fetchAvatarImage(device, folder);
            } catch (const std::exception &) {
                // No cached image: a later sighting tries again.
                file.reset();
            }
            if (!self)
                co_return;
            self->_avatarFetchesInFlight.remove(device.id);
            // Read again after the download, since the record may have been replaced or removed
            // meanwhile. The path is added to the current record, not the captured one, which
            // would bring back an old name or address. An image of a version no longer announced
            // is not attached.
            const std::optional<RemoteDevice> current = self->_visibleDevices.value(device.id);
            if (!file || !current ||
                current->avatarImageVersion.value_or(QString()).trimmed() != version)
                co_return;
            const RemoteDevice cached = current->copyWith({.avatarImageCachePath = *file});
            self->_visibleDevices.insert(device.id, cached);
            self->_knownDevices.insert(device.id, cached);
            self->notifyListeners();
        }(this, device, version),
        u"avatar cache"_s);
}

// Gives callers that kept a copy the record now listed, with its current address, and returns
// their copy if the device has left the list.
RemoteDevice TransferAppController::freshDevice(const RemoteDevice &device) const
{
    return _visibleDevices.value(device.id).value_or(device);
}

// The reference points into _identity and is valid only while that value is unchanged, so copy it
// before a wait if it is needed afterwards.
const DeviceIdentity &TransferAppController::requireIdentity() const
{
    if (!_identity)
        throw StateError(u"Local identity is not ready yet."_s);
    return *_identity;
}

void TransferAppController::ensureNotBlocked(const QString &deviceId) const
{
    if (isBlocked(deviceId))
        throw StateError(u"This device is blocked."_s);
}

// Turns every standard exception into an empty result, so callers treat a refused connection and
// an unusable answer alike. It sets no time limit of its own; probeIdentity adds one.
QCoro::Task<std::optional<RemoteDevice>> TransferAppController::tryFetchIdentity(QString endpoint)
{
    try {
        co_return co_await _transferClient.fetchIdentity(endpoint, _identity, localEndpoint(),
                                                         _runtimeInstanceId);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// The endpoint is taken by value because the coroutine outlives the caller's temporary string. A
// timeout gives the same empty result as a failed request.
QCoro::Task<std::optional<RemoteDevice>> TransferAppController::probeIdentity(QString endpoint)
{
    try {
        co_return co_await withTimeout(tryFetchIdentity(std::move(endpoint)), probeLimit,
                                       u"Identity probe timed out."_s, _environment.clock);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// A colon in the host means an IPv6 literal, which needs brackets to keep its colons apart from
// the port: "::1" with port 9000 becomes "[::1]:9000". A host that already starts with a bracket
// is left as it is. Proofs in flight are keyed by this text, so its form must stay stable.
QString TransferAppController::endpointFor(const RemoteDevice &device)
{
    const QString host = device.host.contains(u':') && !device.host.startsWith(u'[')
                             ? u'[' + device.host + u']'
                             : device.host;
    return device.scheme + u"://"_s + host + u':' + QString::number(device.port);
}

bool TransferAppController::isOfflinePeerDevice(const RemoteDevice &device)
{
    return device.scheme == QString::fromUtf16(offlineNearbyScheme);
}

bool TransferAppController::isEndpointBackedDevice(const RemoteDevice &device)
{
    return isEndpointBackedDevice(device.scheme);
}

bool TransferAppController::isEndpointBackedDevice(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https";
}

// Separates failures to reach the peer from refusals by it. A response that is too large would be
// just as large next time, so it is excluded.
bool TransferAppController::isRecoverableEndpointFailure(const std::exception &error)
{
    if (const auto *connection = dynamic_cast<const PeerConnectionError *>(&error))
        return connection->reason() != PeerConnectionError::Reason::tooLarge;
    // A file send's socket failures carry their own type.
    if (dynamic_cast<const TimeoutError *>(&error) ||
        dynamic_cast<const TransferConnectionError *>(&error))
        return true;
    // Some dropped connections surface as a status error and can be told only by their text,
    // compared in lower case: "Connection reset by peer" counts as recoverable, while an ordinary
    // error status does not.
    if (dynamic_cast<const HttpStatusError *>(&error)) {
        const QString text = errorText(error).toLower();
        return text.contains(u"connection closed") || text.contains(u"connection reset") ||
               text.contains(u"connection refused");
    }
    return false;
}

// Drops the shown record and, if that was a LAN one, falls back to the offline-link record when
// there is one. Dropping the link record itself does not restore it. The pin and the _knownDevices
// entry remain, so a returning device is still held to its key.
void TransferAppController::forgetDevice(const RemoteDevice &device)
{
    const std::optional<RemoteDevice> removed = _visibleDevices.take(device.id);
    if (!removed)
        return;
    if (!isOfflinePeerDevice(*removed)) {
        const auto offline = _offlinePeerDevices.constFind(device.id);
        if (offline != _offlinePeerDevices.constEnd())
            _visibleDevices.insert(device.id, *offline);
    }
    if (!isBlocked(device.id))
        notifyListeners();
}

// Called after a probe failed. The device may have been sighted elsewhere or become lasting during
// the wait, so it is removed only if the listed record is still the transient one at the probed
// endpoint.
void TransferAppController::forgetTransientIfStillCurrent(const RemoteDevice &device)
{
    const RemoteDevice *current = _visibleDevices.find(device.id);
    if (!current || !current->expiresWhenStale || current->scheme != device.scheme ||
        current->host != device.host || current->port != device.port)
        return;
    _visibleDevices.remove(device.id);
    notifyListeners();
}

// Collects the candidates first, because the list can change at each wait. The probes run one
// after another, so five silent devices can take up to five times the probe limit.
QCoro::Task<void> TransferAppController::removeUnreachableTransientDevices()
{
    QPointer<TransferAppController> self(this);
    QList<RemoteDevice> transient;
    for (const RemoteDevice &device : _visibleDevices.values()) {
        if (device.expiresWhenStale && !isOfflinePeerDevice(device) &&
            isEndpointBackedDevice(device))
            transient.append(device);
    }
    for (const RemoteDevice &device : std::as_const(transient)) {
        const std::optional<RemoteDevice> answer = co_await probeIdentity(endpointFor(device));
        if (!self)
            co_return;
        // An answer under another id means that the address now belongs to a different device, so
        // the one looked for is gone just as if nothing had answered.
        if (!answer || answer->id != device.id) {
            forgetTransientIfStillCurrent(device);
            continue;
        }
        RemoteDevice renewed = *answer;
        renewed.expiresWhenStale = true;
        renewed.discoverySource = device.discoverySource;
        runGuarded("probed device", [&] { rememberAnsweredDevice(renewed); });
    }
}

void TransferAppController::pruneOfflineDevices()
{
    const QDateTime now = _environment.clock->now();
    // First pass: transient records age by their own lastSeenAt, whether or not the device is
    // known. A record exactly at the age limit still stays.
    const bool staleGone = _visibleDevices.removeIf([&](const RemoteDevice &device) {
        return device.expiresWhenStale && device.lastSeenAt.msecsTo(now) > staleDeviceAge.count();
    });
    // A device nobody here knows leaves once it is no longer heard, however
    // it was first heard of (a request names a lasting record): a flood of
    // made-up devices does not stay listed. Offline-link records are the
    // link's to drop.
    QStringList unheard;
    // Built at most once per pass and only when a stale record turns up, since collecting the ids
    // walks the whole message history.
    std::optional<QSet<QString>> known;
    for (const RemoteDevice &device : _visibleDevices.values()) {
        const QDateTime heard = _visibleDevices.heardAt(device.id);
        if (!isEndpointBackedDevice(device) || !heard.isValid() ||
            heard.msecsTo(now) <= staleDeviceAge.count())
            continue;
        if (!known)
            known = knownDeviceIds();
        if (!known->contains(device.id))
            unheard.append(device.id);
    }
    forgetUnknownDevices(unheard);
    // forgetUnknownDevices has already notified if it was given any ids, so this covers only the
    // first pass and avoids a second notification.
    if (staleGone && unheard.isEmpty())
        notifyListeners();
}

// The candidate is stored before the attempt, so a failed promotion can be tried again later with
// the device id alone. A newer candidate for the same device replaces the older one.
QCoro::Task<std::optional<RemoteDevice>>
TransferAppController::promoteOfflineLanEndpointCandidate(OfflinePeerLanEndpointCandidate candidate)
{
    _offlineLanEndpointCandidates.insert(candidate.deviceId, candidate);
    co_return co_await tryPromoteOfflineLanEndpointCandidateFor(candidate.deviceId);
}

QCoro::Task<std::optional<RemoteDevice>>
TransferAppController::tryPromoteOfflineLanEndpointCandidateFor(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    const auto candidate = _offlineLanEndpointCandidates.constFind(deviceId);
    if (candidate == _offlineLanEndpointCandidates.constEnd())
        co_return std::nullopt;
    // A LAN record already in view makes the request unnecessary and is returned as it stands.
    if (const RemoteDevice *current = _visibleDevices.find(deviceId);
        current && !isOfflinePeerDevice(*current))
        co_return *current;
    // Copied because the iterator may no longer be valid after the wait, when other candidates can
    // have been inserted.
    const OfflinePeerLanEndpointCandidate wanted = *candidate;
    const std::optional<RemoteDevice> answer = co_await tryFetchIdentity(wanted.endpoint);
    if (!self || !answer || answer->id != wanted.deviceId)
        co_return std::nullopt;
    const RemoteDevice promoted =
        answer->copyWith({.discoverySource = u"nearby"_s, .expiresWhenStale = true});
    rememberAnsweredDevice(promoted);
    co_return promoted;
}

// For link records the host field holds the endpoint id. If the device has already returned as
// endpoint B, a late loss report for A matches neither record and changes nothing. The two stores
// are checked separately, because a LAN record may be in view while the link record is kept behind
// it.
void TransferAppController::forgetOfflinePeerDevice(const OfflinePeerLostDevice &lostDevice)
{
    const auto offline = _offlinePeerDevices.constFind(lostDevice.deviceId);
    if (offline != _offlinePeerDevices.constEnd() && isOfflinePeerDevice(*offline) &&
        offline->host == lostDevice.endpointId)
        _offlinePeerDevices.remove(lostDevice.deviceId);
    const RemoteDevice *shown = _visibleDevices.find(lostDevice.deviceId);
    if (shown && isOfflinePeerDevice(*shown) && shown->host == lostDevice.endpointId) {
        _visibleDevices.remove(lostDevice.deviceId);
        _devicesAwaitingOfflineReply.remove(lostDevice.deviceId);
        notifyListeners();
    }
}

// Finds where to reply to a signal without storing anything. A listed LAN record is used only if
// its key matches the sender's; otherwise a record is built from the endpoint the sender named,
// which no probe here has confirmed.
std::optional<RemoteDevice>
TransferAppController::deviceForSignalSender(const QString &deviceId, const QString &deviceName,
                                             const QString &platform, const QString &publicKey,
                                             const QString &avatarEmoji,
                                             const std::optional<QString> &endpoint) const
{
    if (const RemoteDevice *known = _visibleDevices.find(deviceId);
        known && isEndpointBackedDevice(*known) &&
        known->publicKey.trimmed() == publicKey.trimmed())
        return *known;
    const QString text = endpoint.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // An endpoint without a scheme is read as http, so "host:9000" works. The port must be written
    // out: QUrl reports -1 when it is absent, and "host" alone therefore gives no device.
    const QUrl url(text.contains(u"://"_s) ? text : u"http://"_s + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0)
        return std::nullopt;
    RemoteDevice device;
    device.id = deviceId;
    device.name = deviceName;
    device.platform = platform;
    device.host = url.host();
    device.port = url.port();
    device.publicKey = publicKey;
    device.version = 2;
    device.lastSeenAt = _environment.clock->now();
    device.avatarEmoji = avatarEmoji;
    device.scheme = url.scheme();
    device.expiresWhenStale = false;
    device.discoverySource = u"lan"_s;
    return device;
}

} // namespace vantrel
