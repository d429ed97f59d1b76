// Bringing two devices together when discovery alone does not: connecting
// from typed, pasted or scanned text, offering this device as a link or
// through a room, the face-to-face invitation the discovery services
// advertise, temporary hotspots, and the one-time browser links.
//
// A link is only a claim: the device that answers at its endpoint must prove
// the identity the link names, and a room is joined only on the room server
// the user configured, never on one a link brings along.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"
#include "domain/connection/connection_payload.h"
#include "domain/connection/expired_connection_offer_error.h"
#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "infrastructure/discovery/apple_bonjour_discovery_service.h"
#include "infrastructure/discovery/ble_nearby_discovery_service.h"
#include "infrastructure/discovery/local_only_hotspot_control.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/remote_room_client.h"
#include "platform/link_uri.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Shared by the places in connectManually where no device was reached: the controller vanished
// during the hotspot join or after an unanswered lookup, or no route of the offer led to the named
// device.
const QString notReachableText = u"Connection code did not include a reachable candidate."_s;

// Scheme, host, port and path without trailing slashes; none when the text
// is not an address.
std::optional<QString> comparableServerAddress(const QString &text)
{
    const auto uri = LinkUri::parse(text.trimmed());
    // Text without a host has no comparable form, so a blank server setting yields none here
    // instead of an address that could match another blank one.
    if (!uri || uri->host.isEmpty())
        return std::nullopt;
    // Trailing slashes do not tell two servers apart: "/rooms//" and "/rooms/" both become
    // "/rooms", and a bare "/" becomes an empty path.
    QString path = uri->path;
    while (path.endsWith(u'/'))
        path.chop(1);
    // The port is always written out and the user info takes part, so two addresses that differ
    // only in their user info count as different servers. A query is left out of the comparison.
    return uri->scheme + u"://"_s + uri->userInfo + u'@' + uri->authorityHost() + u':' +
           QString::number(uri->effectivePort()) + path;
}

// A link names the device it leads to: whoever answers must prove that
// identity, or the link leads nowhere.
bool answersForOffer(const ConnectionOffer &offer, const RemoteDevice &answer)
{
    if (offer.isAnsweredBy(answer))
        return true;
    // Only fingerprints of the two ids reach the log. The caller treats false as no answer: an
    // offer with a room goes on to the room, one without ends as not reachable.
    qCWarning(lcVantrel).noquote()
        << "connection code names another device than the one that answered:"
        << "offerDevice=" << diagnosticFingerprint(offer.deviceId.value_or(QString()))
        << "answer=" << diagnosticFingerprint(answer.id);
    return false;
}

} // namespace

QMetaObject::Connection TransferAppController::onChanged(QObject *context,
                                                         std::function<void()> listener)
{
    // Qt drops the connection when the context object is destroyed, so the listener may capture
    // that object. The returned handle lets a caller disconnect earlier.
    return connect(this, &TransferAppController::changed, context, std::move(listener));
}

// Turns a short group code, an invitation or a connection code into one offer, then tries the
// offer's endpoint and after that its room. The device is remembered only once an answer has
// matched the identity in the offer; otherwise the call throws.
QCoro::Task<RemoteDevice> TransferAppController::connectManually(QString text)
{
    // The controller can be destroyed while this coroutine is suspended. After an await, members
    // may be touched only once this pointer has been tested.
    QPointer<TransferAppController> self(this);
    QString trimmed = text.trimmed();
    // The face-to-face session a code or an invitation leads to: the host
    // learns from the identity lookup that this device joins it.
    std::optional<QString> joinSessionId;
    // A short code is replaced by the payload text built from the matching nearby device, so typed
    // codes and scanned text share the rest of the path. The call throws when no group, or more
    // than one, uses the code.
    if (const auto code = FaceToFaceGroupInvitePayload::normalizeJoinCode(trimmed))
        trimmed = connectionPayloadForFaceToFaceGroupCode(*code, &joinSessionId);

    const std::optional<FaceToFaceGroupInvitePayload> invite =
        FaceToFaceGroupInvitePayload::decode(trimmed);
    // The id inside an invitation replaces the one found through the code. That matters when a
    // hotspot group advertised no session id: the payload then carries a substitute id, while the
    // looked-up one is empty.
    if (invite)
        joinSessionId = invite->sessionId;
    if (invite && invite->temporaryHotspot) {
        // The user may have to join it by hand; the offer is tried either way.
        auto joining = joinTemporaryHotspotPairing(invite->temporaryHotspot);
        co_await joining;
        if (!self)
            throw FormatError(notReachableText);
    }
    // An invitation wraps an offer of its own; other text must decode as a plain offer. From here
    // on both are handled alike.
    const std::optional<ConnectionOffer> offer = invite
                                                     ? std::optional<ConnectionOffer>(invite->offer)
                                                     : ConnectionPayload::decodeOffer(trimmed);
    if (!offer)
        throw FormatError(u"Use an IP:port address or Vantrel connection code."_s);
    // The clock is read after the hotspot join, so time spent joining counts against the offer's
    // lifetime. An expired offer ends here, before any device or room is contacted.
    if (offer->isExpiredAt(_environment.clock->now()))
        throw ExpiredConnectionOfferError();

    std::optional<RemoteDevice> device;
    const QString endpoint = offer->endpoint.value_or(QString()).trimmed();
    // Without a room the endpoint is the only route, so a failed lookup throws straight to the
    // caller with its own reason. The join session id is sent on this route alone.
    if (!endpoint.isEmpty() && !offer->room) {
        auto lookup = _transferClient.fetchIdentity(endpoint, _identity, localEndpoint(),
                                                    _runtimeInstanceId, joinSessionId);
        const RemoteDevice answer = co_await lookup;
        if (answersForOffer(*offer, answer))
            device = answer;
    } else if (!endpoint.isEmpty()) {
        // With a room to fall back on, a lookup without an answer only leaves the device empty,
        // and the room is tried below.
        auto lookup = tryFetchIdentity(endpoint);
        const std::optional<RemoteDevice> answer = co_await lookup;
        if (answer && answersForOffer(*offer, *answer))
            device = answer;
    }
    // With the controller gone, a device that was already verified is still handed to the caller,
    // but nothing is recorded and no room is joined.
    if (!self) {
        if (!device)
            throw FormatError(notReachableText);
        co_return *device;
    }

    // The room is the second choice: it is joined only if the endpoint was missing, did not answer
    // or answered as another device.
    if (!device && offer->room) {
        if (isConfiguredRoomServer(offer->room->serverUrl)) {
            auto joining = joinRemoteRoom(*offer->room);
            const RemoteDevice answer = co_await joining;
            if (!self)
                co_return answer;
            if (answersForOffer(*offer, answer))
                device = answer;
        } else {
            qCInfo(lcVantrel).noquote()
                << "room of another server ignored:"
                << "server=" << diagnosticFingerprint(offer->room->serverUrl);
        }
    }
    if (!device)
        throw FormatError(notReachableText);
    // The person gave its address: the device is one the person knows.
    _connectedDeviceIds.insert(device->id);
    // Reached only with a device whose identity matched the offer and with the controller still
    // alive.
    rememberAnsweredDevice(*device);
    co_return *device;
}

// Finds the one visible device advertising the code and writes its invitation or offer as payload
// text for connectManually to decode. It does not wait for discovery: it judges the devices listed
// at the moment of the call.
QString
TransferAppController::connectionPayloadForFaceToFaceGroupCode(const QString &code,
                                                               std::optional<QString> *sessionId)
{
    const QDateTime now = _environment.clock->now();
    QList<RemoteDevice> candidates;
    for (const RemoteDevice &device : _visibleDevices.values()) {
        // A group without an expiry counts as running. The comparison is strict, so a group that
        // expires at 12:00:00 is no longer a candidate at 12:00:00.
        if (device.faceToFaceGroupCode == code &&
            (!device.faceToFaceGroupExpiresAt || *device.faceToFaceGroupExpiresAt > now))
            candidates.append(device);
    }
    // The searches are only set going, and the call fails at once. A group they turn up can be
    // found when the code is entered again.
    if (candidates.isEmpty()) {
        // A group that starts advertising now is seen soon.
        if (_mdnsService)
            _mdnsService->refresh();
        if (_bonjourService)
            spawn(_bonjourService->refresh(), u"Bonjour refresh"_s);
        if (_bleService)
            spawn(_bleService->refresh(), u"BLE refresh"_s);
        throw FormatError(u"No nearby face-to-face group uses that 4-digit code yet."_s);
    }
    // A short code is not unique. With two matches nothing here shows which group was meant, so
    // neither is chosen.
    if (candidates.size() > 1)
        throw FormatError(
            u"More than one nearby face-to-face group uses that code. Scan the QR instead."_s);

    const RemoteDevice &device = candidates.first();
    *sessionId = device.faceToFaceGroupSessionId;
    const QString endpoint = connectionEndpointForDevice(device);
    // A hotspot group needs a whole invitation, because connectManually reads the hotspot from it
    // and joins that before the lookup. The plain offer built further down sets no hotspot.
    if (device.temporaryHotspot) {
        // The host's identity is put together from what discovery reported about the device, with
        // public keys only. Its creation time is not advertised, so the present moment fills the
        // field, and a missing instance id becomes an empty string.
        DeviceIdentity host;
        host.id = device.id;
        host.name = device.name;
        host.platform = device.platform;
        host.publicKey = device.publicKey;
        host.signingPublicKey = device.signingPublicKey;
        host.avatarEmoji = device.avatarEmoji;
        host.instanceId = device.instanceId.value_or(QString());
        host.createdAt = now;
        // Fields the host did not advertise get substitutes: a lifetime counted from now, the
        // device's name as group name, and a session id made from the device id, so that device
        // "abc" gives "ftf-abc".
        return FaceToFaceGroupInvitePayload::encodeLocalInvite(
            endpoint,
            device.faceToFaceGroupExpiresAt.value_or(now.addSecs(hotspotInviteLifetime.count())),
            device.faceToFaceGroupName.value_or(device.name), host, host.instanceId, code,
            device.faceToFaceGroupSessionId.value_or(u"ftf-"_s + device.id),
            device.temporaryHotspot);
    }
    // A group without a hotspot becomes an ordinary offer naming the advertised device, so
    // connectManually holds the answer against that device's identity. Without an advertised
    // expiry the offer has none either.
    ConnectionOffer offer;
    offer.endpoint = endpoint;
    offer.expiresAt = device.faceToFaceGroupExpiresAt;
    offer.deviceId = device.id;
    offer.deviceName = device.name;
    offer.platform = device.platform;
    offer.publicKey = device.publicKey;
    // An unknown signing key leaves the field unset; an empty string would present it as a key
    // that was given.
    if (!device.signingPublicKey.isEmpty())
        offer.signingPublicKey = device.signingPublicKey;
    offer.avatarEmoji = device.avatarEmoji;
    offer.avatarImageVersion = device.avatarImageVersion;
    offer.instanceId = device.instanceId;
    offer.version = device.version;
    return ConnectionPayload::encodeOffer(offer);
}

QString TransferAppController::connectionEndpointForDevice(const RemoteDevice &device)
{
    // "host:port" for plain http, the whole address for any other scheme.
    const QString address = endpointFor(device);
    const QString httpPrefix = u"http://"_s;
    // The prefix test is case-sensitive, and only a leading match is cut off.
    return address.startsWith(httpPrefix) ? address.mid(httpPrefix.size()) : address;
}

QCoro::Task<std::optional<WifiHotspotJoinResult>>
TransferAppController::joinTemporaryHotspotPairing(std::optional<LocalOnlyHotspotSession> hotspot)
{
    // Without a hotspot there is nothing to join: the caller gets no result and the status text
    // stays as it was.
    if (!hotspot)
        co_return std::nullopt;
    QPointer<TransferAppController> self(this);
    WifiHotspotJoinResult result;
    // A failed join is not thrown on. It becomes an unsuccessful result carrying the error text,
    // which is why connectManually can go on with the offer regardless.
    try {
        auto joining = _wifiHotspotJoinControl->join(*hotspot);
        result = co_await joining;
    } catch (const std::exception &error) {
        result = WifiHotspotJoinResult{false, errorText(error)};
    }
    if (!self)
        co_return result;
    // The control's own message is shown after success and failure alike; the general hint stands
    // in when the message is empty.
    setStatusText(result.message.isEmpty() ? u"Join the temporary hotspot, then retry network."_s
                                           : result.message);
    notifyListeners();
    co_return result;
}

// Builds a client whose identity lookups use copies of the sender data taken now. A change of the
// local endpoint after this call is not seen by that client, so each room operation here makes a
// new one.
RemoteRoomClient TransferAppController::remoteRoomClient(const QString &address) const
{
    // A peer in the room counts once it proves its identity at its endpoint.
    // The lookup may outlive this controller: the client holds no state.
    return RemoteRoomClient(address, [client = _transferClient, sender = _identity,
                                      senderEndpoint = localEndpoint(),
                                      instanceId = _runtimeInstanceId](QString endpoint) {
        return client.fetchIdentity(std::move(endpoint), sender, senderEndpoint, instanceId);
    });
}

bool TransferAppController::isConfiguredRoomServer(const QString &serverUrl) const
{
    const auto configured = comparableServerAddress(roomServerUrl());
    // The first test is needed because two empty optionals compare equal: without it, an unset
    // server setting would match any link whose server address cannot be parsed.
    return configured && configured == comparableServerAddress(serverUrl);
}

QCoro::Task<RemoteDevice> TransferAppController::joinRemoteRoom(RemoteConnectionRoom room)
{
    const DeviceIdentity identity = requireIdentity();
    // The server address is read here, before the room is moved into the join call below.
    RemoteRoomClient client = remoteRoomClient(room.serverUrl);
    const std::optional<QString> endpoint = localEndpoint();
    // The client lives in this coroutine's frame and so lasts until the join is over. Returning
    // the task without awaiting it would destroy the client first.
    auto joining = client.joinRoom(std::move(room), identity, endpoint);
    co_return co_await joining;
}

// Describes this device as an offer for a code or link, or gives none while the identity or the
// endpoint is missing. The expiry is counted from the moment of the call, so a later call gives a
// later expiry.
std::optional<QString> TransferAppController::localConnectionPayload() const
{
    const std::optional<QString> endpoint = localEndpoint();
    if (!_identity || !endpoint)
        return std::nullopt;
    return ConnectionPayload::encodeLocalOffer(
        *endpoint, *_identity, _runtimeInstanceId,
        _environment.clock->now().addSecs(ConnectionPayload::localOfferLifetime.count()));
}

QString TransferAppController::roomServerUrl() const
{
    return _settings.roomServerUrl.trimmed();
}

QCoro::Task<QString> TransferAppController::createRemoteConnectionPayload()
{
    // Identity and server setting are checked before the room is created, so a device that is not
    // ready or not configured leaves no room behind on the server.
    const DeviceIdentity identity = requireIdentity();
    const QString server = roomServerUrl();
    if (server.isEmpty())
        throw StateError(u"Remote room server is not configured."_s);
    RemoteRoomClient client = remoteRoomClient(server);
    const std::optional<QString> endpoint = localEndpoint();
    auto creating = client.createRoom(identity, endpoint);
    const RemoteConnectionRoom room = co_await creating;

    ConnectionOffer offer = ConnectionOffer::ofIdentity(identity, endpoint, _runtimeInstanceId);
    // The offer may carry an endpoint as well as the room. connectManually on the other device
    // then tries the endpoint first and the room second.
    offer.room = room;
    co_return ConnectionPayload::encodeOffer(offer);
}

// Shared precondition of the browser links below: there must be both an HTTP service to issue the
// token and an endpoint to put into the address.
QString TransferAppController::runningWebEndpoint() const
{
    const std::optional<QString> endpoint = localEndpoint();
    if (!_httpService || !endpoint)
        throw StateError(u"Local HTTP service is not running."_s);
    return *endpoint;
}

QCoro::Task<QString> TransferAppController::createWebDownloadLink(QString file, QString password)
{
    // Taken before the token is requested: without a running service this throws and no token is
    // made. The local copy also means no member is read after the await.
    const QString endpoint = runningWebEndpoint();
    auto creating = _httpService->createWebDownloadToken(std::move(file), std::move(password));
    const QString token = co_await creating;
    // The token is encoded so that it stays a single path segment whatever characters it contains.
    co_return u"http://"_s + endpoint + u"/web/download/"_s + encodePathComponent(token);
}

QCoro::Task<QString> TransferAppController::createWebDownloadArchiveLink(QStringList files,
                                                                         QString archiveName,
                                                                         QString password)
{
    const QString endpoint = runningWebEndpoint();
    // Several files share one token and are offered under one archive name. The link uses the same
    // download path as a single file.
    auto creating = _httpService->createWebDownloadArchiveToken(
        std::move(files), std::move(archiveName), std::move(password));
    const QString token = co_await creating;
    co_return u"http://"_s + endpoint + u"/web/download/"_s + encodePathComponent(token);
}

QCoro::Task<QString> TransferAppController::createWebUploadLink()
{
    // Same order as for downloads, but the link leads to the upload path and takes no password.
    const QString endpoint = runningWebEndpoint();
    auto creating = _httpService->createWebUploadToken();
    const QString token = co_await creating;
    co_return u"http://"_s + endpoint + u"/web/upload/"_s + encodePathComponent(token);
}

// Unlike runningWebEndpoint this gives none instead of throwing, and it looks only at the
// endpoint, not at the HTTP service.
std::optional<QString> TransferAppController::localWebEndpoint() const
{
    const std::optional<QString> endpoint = localEndpoint();
    if (!endpoint)
        return std::nullopt;
    return u"http://"_s + *endpoint + u"/web"_s;
}

// Judges from the known address and port alone; nothing is contacted, so true means only that the
// address is not limited to this machine.
bool TransferAppController::localWebEndpointReachableFromPeers() const
{
    const std::optional<int> port = localPort();
    if (!_localHostAddress || !port || *port <= 0)
        return false;
    const QHostAddress address(*_localHostAddress);
    // An address text that cannot be parsed gives a null address, which must be ruled out
    // separately because it is not loopback either.
    return !address.isNull() && !address.isLoopback();
}

void TransferAppController::publishFaceToFaceGroupInvite(const FaceToFaceGroupSession &session)
{
    // The comparison has to run before the advertisement is replaced below. Publishing the same
    // session again keeps its joiners, while another session starts with none.
    if (!_faceToFaceGroupAdvertisement || _faceToFaceGroupAdvertisement->sessionId != session.id)
        _faceToFaceGroupJoiners.clear();
    // Both forms of the invitation are set together: mDNS and Bonjour take the advertisement, BLE
    // takes the payload, and the payload's validity is judged by the advertisement's expiry.
    _faceToFaceGroupAdvertisement = session.toAdvertisement();
    _faceToFaceGroupInvitePayload = session.invitePayload;
    handFaceToFaceGroupInviteToDiscovery();
    notifyListeners();
}

void TransferAppController::clearFaceToFaceGroupInvite(const QString &sessionId)
{
    // An older session's dialog closing leaves the newer invitation up.
    if (!_faceToFaceGroupAdvertisement || _faceToFaceGroupAdvertisement->sessionId != sessionId)
        return;
    _faceToFaceGroupAdvertisement.reset();
    _faceToFaceGroupInvitePayload.reset();
    _faceToFaceGroupJoiners.clear();
    // The services are handed the emptied optionals, so this must come after the resets.
    handFaceToFaceGroupInviteToDiscovery();
    notifyListeners();
}

// Records a device whose identity lookup named this session. Lookups for an expired or different
// session, from a blocked device or from this device itself are dropped silently.
void TransferAppController::rememberFaceToFaceGroupJoin(const QString &sessionId,
                                                        const QString &deviceId)
{
    const auto advertisement = currentFaceToFaceGroupAdvertisement();
    if (!advertisement || advertisement->sessionId != sessionId || isBlocked(deviceId) ||
        (_identity && deviceId == _identity->id))
        return;
    // The subscript creates an empty set for the first joiner. The check above keeps this to the
    // current session, so stray session ids add no entries.
    QSet<QString> &joiners = _faceToFaceGroupJoiners[sessionId];
    // A device may look the identity up repeatedly; only its first lookup changes anything or
    // wakes the listeners.
    if (joiners.contains(deviceId))
        return;
    joiners.insert(deviceId);
    notifyListeners();
}

QSet<QString> TransferAppController::faceToFaceGroupJoinerIds(const QString &sessionId) const
{
    // An unknown session gives an empty set and adds no entry.
    return _faceToFaceGroupJoiners.value(sessionId);
}

// Passes the stored invitation to the services that exist. A service created later picks the
// current invitation up itself while it is being set up, so skipping a missing one loses nothing.
void TransferAppController::handFaceToFaceGroupInviteToDiscovery()
{
    if (_mdnsService)
        _mdnsService->updateFaceToFaceGroupAdvertisement(_faceToFaceGroupAdvertisement);
    if (_bonjourService)
        spawn(_bonjourService->updateFaceToFaceGroupAdvertisement(_faceToFaceGroupAdvertisement),
              u"Bonjour invitation"_s);
    if (_bleService)
        spawn(_bleService->updateFaceToFaceGroupInvitePayload(_faceToFaceGroupInvitePayload),
              u"BLE invitation"_s);
}

std::optional<FaceToFaceGroupAdvertisement>
TransferAppController::currentFaceToFaceGroupAdvertisement() const
{
    // Expiry is judged on reading, not by a timer: an expired advertisement stays stored but
    // counts as absent.
    if (!_faceToFaceGroupAdvertisement ||
        _faceToFaceGroupAdvertisement->isExpiredAt(_environment.clock->now()))
        return std::nullopt;
    return _faceToFaceGroupAdvertisement;
}

std::optional<QString> TransferAppController::currentFaceToFaceGroupInvitePayload() const
{
    // The payload is given out only while the advertisement is current, so the two forms lapse at
    // the same moment.
    return currentFaceToFaceGroupAdvertisement() ? _faceToFaceGroupInvitePayload : std::nullopt;
}

QCoro::Task<void> TransferAppController::startLocalOnlyHotspot()
{
    // This build cannot open one.
    co_return;
}

QCoro::Task<void> TransferAppController::stopLocalOnlyHotspot()
{
    // A second call during a running stop returns at once; it does not wait for the first one to
    // finish.
    if (_isLocalOnlyHotspotBusy)
        co_return;
    QPointer<TransferAppController> self(this);
    // Set before the first await, so no second call can slip in while this one is suspended.
    // Success and failure both run on to the line that clears it.
    _isLocalOnlyHotspotBusy = true;
    _localOnlyHotspotError.reset();
    notifyListeners();
    // Carries the error text out of the try block, so the check for a living controller comes
    // before any member is changed.
    std::optional<QString> failure;
    try {
        co_await _localOnlyHotspotControl->stop();
        if (!self)
            co_return;
        // The session is dropped only after the stop has succeeded; if the stop throws, it stays
        // recorded.
        _localOnlyHotspot.reset();
        setStatusText(u"Android local-only hotspot stopped"_s);
        // The address known so far may have belonged to the hotspot, so it is read anew before
        // nearby devices are refreshed.
        co_await refreshLocalHostAddress();
        if (!self)
            co_return;
        co_await refreshNearbyDevices();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        qCWarning(lcVantrel).noquote()
            << "local-only hotspot not stopped:" << failure->simplified();
        _localOnlyHotspotError = *failure;
        setStatusText(u"Could not stop local-only hotspot: "_s + *failure);
    }
    _isLocalOnlyHotspotBusy = false;
    notifyListeners();
}

} // namespace vantrel
