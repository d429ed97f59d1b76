/*
 * Builds the room server's request addresses and JSON bodies, sends them all through one
 * coroutine, postJson, and reads the answers. Creating a room goes to the client's base address;
 * the later calls go to the server address stored in the room itself, so a room made elsewhere can
 * be used too. Joining a connection room goes further than the answer: it filters the offered
 * peers and then has the identity lookup prove one at its endpoint. Mini-app calls hand the
 * server's answer object back as it came.
 */
#include "infrastructure/peer/remote_room_client.h"

#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/remote_room_empty_error.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QStringDecoder>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Turns a failed parse into FormatError, both for the base address in the constructor and for a
// room's serverUrl on each call that builds a room address.
LinkUri parseAddress(const QString &address)
{
    auto uri = LinkUri::parse(address);
    if (!uri)
        throw FormatError(u"Invalid room server address: "_s + address);
    return *uri;
}

// One POST of a JSON object whose answer must be a JSON object.
QCoro::Task<Json> postJson(LinkUri address, Json body, RemoteRoomClient::Timeouts timeouts)
{
    // Only web addresses: the network manager would also act on file:, data:
    // or qrc: addresses taken from a scanned link.
    if ((address.scheme != u"http"_s && address.scheme != u"https"_s) || address.host.isEmpty())
        throw FormatError(u"Remote room server address must be an http or https address."_s);
    const QString addressText = address.toString();

    PeerHttpClient client;
    client.setConnectTimeout(timeouts.connect);
    client.setDeadline(timeouts.overall);
    PeerHttpResponse response;
    try {
        response =
            co_await client.postJson(QUrl(addressText, QUrl::TolerantMode), compactJson(body));
    } catch (const PeerConnectionError &error) {
        // Only the two time limits become TimeoutError; every other connection failure keeps its
        // own text inside a VantrelError.
        switch (error.reason()) {
        case PeerConnectionError::Reason::connectTimeout:
            throw TimeoutError(u"Remote room server did not accept the connection in time."_s);
        case PeerConnectionError::Reason::deadline:
            throw TimeoutError(u"Remote room request timed out."_s);
        default:
            throw VantrelError(u"Remote room request failed: "_s + error.text());
        }
    }

    // Stateless makes a sequence cut off at the end of the body count as an error instead of being
    // held back for a next chunk.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder works only when its result is turned into a QString, so hasError() must be asked
    // after this line.
    const QString text = decoder(response.body);
    if (decoder.hasError())
        throw FormatError(u"Remote room response is not valid UTF-8."_s);
    // The status is tested after the decoding because the error carries the body as text; an error
    // page that is not UTF-8 therefore ends as FormatError, without its status.
    if (!response.isSuccess())
        throw RemoteRoomHttpError(response.status, text, addressText);

    Json answer = parseJson(response.body);
    if (!answer.is_object())
        throw FormatError(u"Remote room response must be an object."_s);
    co_return answer;
}

// A room without a key sends an explicit null, so the "roomKey" field is present in each body that
// uses this.
Json roomKeyJson(const RemoteConnectionRoom &room)
{
    return room.roomKey ? Json(*room.roomKey) : Json(nullptr);
}

ConnectionOffer localOffer(const DeviceIdentity &identity,
                           const std::optional<QString> &localEndpoint)
{
    return ConnectionOffer::ofIdentity(identity, localEndpoint, identity.instanceId);
}

// Shared by both kinds of room. Only roomId is required; the other fields may be missing.
RemoteConnectionRoom readCreatedRoom(const Json &answer, const QString &baseAddress)
{
    const auto roomId = answer.find("roomId");
    // The id is trimmed only for the blank test; it is stored exactly as the server sent it, since
    // later addresses must name the same room.
    if (roomId == answer.end() || !roomId->is_string() ||
        fromUtf8String(roomId->get_ref<const std::string &>()).trimmed().isEmpty())
        throw FormatError(u"Remote room response did not include roomId."_s);
    RemoteConnectionRoom room;
    room.roomId = fromUtf8String(roomId->get_ref<const std::string &>());
    if (const auto expiresAt = readOptionalString(answer, "expiresAt"))
        room.expiresAt = parseIso8601(*expiresAt);
    // The fallback is the address the room was created at, so roomUri has a server to talk to even
    // when the answer names none.
    room.serverUrl = readOptionalString(answer, "serverUrl").value_or(baseAddress);
    room.roomKey = readOptionalString(answer, "roomKey");
    return room;
}

// The room id comes from outside, so it is encoded before it joins the path; otherwise a slash or
// question mark in it could change which address is called. Throws FormatError when the room's
// serverUrl does not parse.
LinkUri roomUri(const RemoteConnectionRoom &room, const QString &suffix)
{
    const LinkUri server = parseAddress(room.serverUrl);
    return server.withPath(RemoteRoomClient::joinPath(
        server.path, u"rooms/"_s + encodePathComponent(room.roomId) + suffix));
}

} // namespace

RemoteRoomClient::RemoteRoomClient(const QString &baseAddress, IdentityLookup identityLookup,
                                   Timeouts timeouts)
    : _baseUri(parseAddress(baseAddress.trimmed())), _identityLookup(std::move(identityLookup)),
      _timeouts(timeouts)
{
}

// Drops at most one trailing slash from the base: an empty base and "rooms" give "/rooms", while
// "/api//" keeps one of its two slashes and gives "/api//rooms".
QString RemoteRoomClient::joinPath(const QString &basePath, const QString &relativePath)
{
    const QString base = basePath.endsWith(u'/') ? basePath.chopped(1) : basePath;
    return base + u'/' + relativePath;
}

LinkUri RemoteRoomClient::roomCollectionUri() const
{
    return _baseUri.withPath(joinPath(_baseUri.path, u"rooms"_s));
}

LinkUri RemoteRoomClient::roomJoinUri(const RemoteConnectionRoom &room)
{
    return roomUri(room, u"/join"_s);
}

LinkUri RemoteRoomClient::roomMessagesUri(const RemoteConnectionRoom &room)
{
    return roomUri(room, u"/messages"_s);
}

LinkUri RemoteRoomClient::roomMessagesPollUri(const RemoteConnectionRoom &room)
{
    return roomUri(room, u"/messages/poll"_s);
}

bool RemoteRoomClient::isOwnOffer(const ConnectionOffer &offer, const DeviceIdentity &identity)
{
    // A missing key becomes an empty text, which must not count as a match, or an offer without a
    // key would look like our own whenever the local key is empty too.
    const QString publicKey = offer.publicKey.value_or(QString()).trimmed();
    const bool sameDevice =
        offer.deviceId == identity.id || (!publicKey.isEmpty() && publicKey == identity.publicKey);
    if (!sameDevice)
        return false;
    const QString instance = offer.instanceId.value_or(QString()).trimmed();
    const QString localInstance = identity.instanceId.trimmed();
    // A missing instance id on either side counts as the same instance. With ids "a" and "b" on
    // one device the offers are foreign to each other, so two running instances can meet in a
    // room.
    return instance.isEmpty() || localInstance.isEmpty() || instance == localInstance;
}

QCoro::Task<RemoteConnectionRoom> RemoteRoomClient::createRoom(DeviceIdentity identity,
                                                               std::optional<QString> localEndpoint)
{
    // What is needed from the client is copied before the co_await; code after it must not touch
    // members, because the client may be gone by then.
    const LinkUri address = roomCollectionUri();
    const QString baseAddress = _baseUri.toString();
    Json body = Json::object();
    body["identity"] = identity.toJson();
    body["offer"] = localOffer(identity, localEndpoint).toJson();
    const Json answer = co_await postJson(address, std::move(body), _timeouts);
    co_return readCreatedRoom(answer, baseAddress);
}

QCoro::Task<RemoteDevice> RemoteRoomClient::joinRoom(RemoteConnectionRoom room,
                                                     DeviceIdentity identity,
                                                     std::optional<QString> localEndpoint)
{
    const LinkUri address = roomJoinUri(room);
    // Copied for the same reason as the address: it is called after the request has suspended,
    // when the member may no longer exist.
    const IdentityLookup lookup = _identityLookup;
    ConnectionOffer offer = localOffer(identity, localEndpoint);
    // Unlike the offer sent by createRoom, this one names the room it belongs to.
    offer.room = room;
    Json body = Json::object();
    body["roomKey"] = roomKeyJson(room);
    body["identity"] = identity.toJson();
    body["offer"] = offer.toJson();
    const Json answer = co_await postJson(address, std::move(body), _timeouts);

    std::vector<ConnectionOffer> peers;
    // A missing "peers", or one that is not an array, is treated as an empty room and ends in
    // RemoteRoomEmptyError rather than FormatError.
    if (const auto list = answer.find("peers"); list != answer.end() && list->is_array()) {
        // One instant serves the whole list, so all offers are judged for expiry against the same
        // time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const Json &element : *list) {
            if (!element.is_object())
                continue;
            ConnectionOffer peer = ConnectionOffer::fromJson(element);
            // The list may contain the offer just posted; without this test the device could try
            // to connect to itself.
            if (!isOwnOffer(peer, identity) && !peer.isExpiredAt(now))
                peers.push_back(std::move(peer));
        }
    }

    for (const ConnectionOffer &peer : peers) {
        // The room server could hand out any keys under a device's name: a
        // device counts only as its endpoint proves itself in the challenge.
        if (!peer.endpoint || peer.endpoint->trimmed().isEmpty())
            continue;
        // Tested only once a peer has an endpoint to ask, so a client without a lookup can still
        // create rooms, and joining a room without such a peer still reports it as empty.
        if (!lookup)
            throw StateError(u"Remote room client has no identity lookup."_s);
        // Peers are asked one at a time in the server's order. A lookup that throws ends the whole
        // join; only an answer that does not match moves on to the next peer.
        RemoteDevice device = co_await lookup(*peer.endpoint);
        if (!peer.isAnsweredBy(device)) {
            // The log gets fingerprints in place of the device id and endpoint themselves.
            qCWarning(lcVantrel).noquote()
                << "room peer offer does not match its endpoint's identity:"
                << "offerDevice=" << diagnosticFingerprint(peer.deviceId.value_or(QString()))
                << "endpoint=" << diagnosticFingerprint(*peer.endpoint);
            continue;
        }
        co_return device;
    }
    // Also reached when there were peers but each lacked an endpoint or failed the identity match.
    throw RemoteRoomEmptyError();
}

QCoro::Task<RemoteConnectionRoom> RemoteRoomClient::createMiniAppRoom(QString memberId)
{
    const LinkUri address = roomCollectionUri();
    const QString baseAddress = _baseUri.toString();
    Json body = Json::object();
    // The "kind" field sets this body apart from createRoom's, which goes to the same address.
    // Joining repeats it; sending and polling do not.
    body["kind"] = "mini_app_room";
    body["memberId"] = memberId;
    const Json answer = co_await postJson(address, std::move(body), _timeouts);
    co_return readCreatedRoom(answer, baseAddress);
}

QCoro::Task<Json> RemoteRoomClient::joinMiniAppRoom(RemoteConnectionRoom room, QString memberId)
{
    const LinkUri address = roomJoinUri(room);
    Json body = Json::object();
    body["kind"] = "mini_app_room";
    body["roomKey"] = roomKeyJson(room);
    body["memberId"] = memberId;
    co_return co_await postJson(address, std::move(body), _timeouts);
}

QCoro::Task<Json> RemoteRoomClient::sendMiniAppRoomMessage(RemoteConnectionRoom room,
                                                           QString memberId, Json payload,
                                                           QString type)
{
    const LinkUri address = roomMessagesUri(room);
    Json body = Json::object();
    body["roomKey"] = roomKeyJson(room);
    body["memberId"] = memberId;
    body["type"] = type;
    body["payload"] = std::move(payload);
    co_return co_await postJson(address, std::move(body), _timeouts);
}

// No reading position is kept here: the caller must carry `since` forward between polls. Both
// numbers are passed on without a range check.
QCoro::Task<Json> RemoteRoomClient::pollMiniAppRoomMessages(RemoteConnectionRoom room, int limit,
                                                            qint64 since)
{
    const LinkUri address = roomMessagesPollUri(room);
    Json body = Json::object();
    body["roomKey"] = roomKeyJson(room);
    body["since"] = since;
    body["limit"] = limit;
    co_return co_await postJson(address, std::move(body), _timeouts);
}

} // namespace vantrel
