/*
 * Talks to another device over HTTP and turns its answers into values or exceptions. fetchIdentity
 * makes a RemoteDevice from a typed address, and the other requests take such a device: its
 * version and public key decide whether a body is sealed. Messages, call signals and annotation
 * events go out through postPayload, while game frames use sendGameFrame and fetchGameFrame, which
 * have stricter rules. An unsuccessful HTTP status becomes a PeerHttpError and unusable content a
 * FormatError, with few exceptions handled where they arise. Parameters are taken by value because
 * a coroutine may outlive its caller's variables.
 */
#include "infrastructure/peer/transfer_client.h"

#include "domain/core/record_json.h"
#include "infrastructure/peer/message_refused_error.h"
#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/peer_request.h"
#include "infrastructure/peer/sealed_frame_freshness.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/secure_random.h"
#include "platform/text_format.h"

#include <QDir>

namespace vantrel {

namespace {

const QString invalidChallengeResponse = QStringLiteral("Invalid identity challenge response.");

// Query text with every value percent-encoded ("+" too, which readers take for a blank).
class QueryBuilder
{
public:
    // Adds the separator only between pairs. The key is written as it stands, so it must already
    // be valid in a query; the value a b+c becomes a%20b%2Bc.
    void add(const char *key, const QString &value)
    {
        if (!_text.isEmpty())
            _text += '&';
        _text += QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl applyTo(QUrl url) const
    {
        // The text is already encoded, so strict mode takes it as it is instead of correcting
        // stray percent signs.
        url.setQuery(QString::fromLatin1(_text), QUrl::StrictMode);
        return url;
    }

private:
    QByteArray _text;
};

// Makes blank text count as absent, so "  " and a missing value are treated alike when fields are
// sent or compared.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Valid JSON that is an array, a number or null is refused too, because callers look up keys in
// the result at once.
Json parseObject(const QByteArray &body)
{
    Json value = parseJson(body);
    if (!value.is_object())
        throw FormatError(QStringLiteral("Expected a JSON object."));
    return value;
}

// The unsealed part that every posted body starts with. A blank endpoint leaves the key out
// instead of sending an empty text.
Json bodyHead(const Json &sender, const std::optional<QString> &senderEndpoint)
{
    Json body = Json::object();
    body["sender"] = sender;
    if (const auto endpoint = trimmedOrNone(senderEndpoint))
        body["senderEndpoint"] = *endpoint;
    return body;
}

} // namespace

// Checks from the general to the particular so that each mistake gets its own message: nothing
// typed, not a URL, then a URL without host or port. fetchIdentity relies on the last check when
// it copies host and port into the device.
QUrl TransferClient::parseEndpoint(const QString &text)
{
    if (text.trimmed().isEmpty())
        throw FormatError(QStringLiteral("Enter an IP address and port."));
    const QUrl url = peer_request::endpointAddress(text);
    if (!url.isValid())
        throw FormatError(QStringLiteral("Invalid endpoint: ") + url.errorString());
    if (!peer_request::namesHostAndPort(url))
        throw FormatError(QStringLiteral("Use the format IP:port, for example 192.168.1.8:45123."));
    return url;
}

// Called anew for each identity lookup and each frame pull, since a repeated nonce could not tell
// a fresh answer from an old one.
QString TransferClient::newChallengeNonce()
{
    return randomHex(16);
}

// Checks that the peer signed this very request's nonce together with the identity it reports.
// Returning normally means accepted; each mismatch throws.
void TransferClient::verifyIdentityChallenge(const Json &reply, const QString &nonce,
                                             const DeviceIdentity &identity)
{
    const QString signingKey = identity.signingPublicKey.value_or(QString());
    const auto auth = reply.find("identityAuth");
    // An answer without the proof passes only if the identity names no signing key. One that names
    // a key must also prove that it holds it.
    if (auth == reply.end() || auth->is_null()) {
        if (!signingKey.isEmpty())
            throw FormatError(invalidChallengeResponse);
        return;
    }
    requireObject(*auth, "identityAuth");
    const auto text = [&](std::string_view key) {
        return readOptionalString(*auth, key).value_or(QString());
    };
    const QString algorithm = text("algorithm");
    const QString challengeNonce = text("challengeNonce");
    const QString deviceId = text("deviceId");
    const QString publicKey = text("publicKey");
    const QString signedKey = text("signingPublicKey");
    const QString signature = text("signature");
    const auto instanceId = trimmedOrNone(readOptionalString(*auth, "instanceId"));
    const auto replyInstanceId = trimmedOrNone(readOptionalString(reply, "instanceId"));
    // Each signed field must equal what was asked or what the identity itself says; otherwise a
    // valid signature over other data could be attached to this reply. Instance ids are compared
    // after trimming, so blank and absent are equal.
    if (algorithm != QLatin1String(signedPayloadAlgorithm) || challengeNonce != nonce ||
        deviceId != identity.id || publicKey != identity.publicKey || signedKey != signingKey ||
        instanceId != replyInstanceId || signature.isEmpty())
        throw FormatError(invalidChallengeResponse);
    // The signed payload is rebuilt here from the values just compared and not taken from the
    // reply, so the signature covers exactly those values.
    const Json payload =
        DeviceIdentity::identityChallengePayload(nonce, deviceId, instanceId, publicKey, signedKey);
    if (!DeviceIdentity::verifyCanonicalJsonSignature(payload, signedKey, signature))
        throw FormatError(QStringLiteral("Invalid identity challenge signature."));
}

// Keeps ASCII letters, digits and _ . - and replaces each other UTF-16 unit by an underscore:
// a/b:1 becomes a_b_1, and an emoji made of two units becomes two underscores. The result holds no
// path separator, so it stays a single file name.
QString TransferClient::safeCacheName(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '-';
        if (!keep)
            c = u'_';
    }
    return safe.isEmpty() ? QStringLiteral("avatar") : safe;
}

// Drops parameters and letter case before looking at the subtype: "image/JPEG; q=1" gives .jpg. A
// missing, malformed or unlisted type gives .png.
QString TransferClient::avatarExtension(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    const qsizetype slash = mime.indexOf('/');
    const QByteArray subtype = slash < 0 ? QByteArray() : mime.mid(slash + 1);
    if (subtype == "jpeg" || subtype == "jpg")
        return QStringLiteral(".jpg");
    if (subtype == "gif")
        return QStringLiteral(".gif");
    if (subtype == "webp")
        return QStringLiteral(".webp");
    if (subtype == "bmp")
        return QStringLiteral(".bmp");
    return QStringLiteral(".png");
}

// The sender as game frames carry it: the identity plus the running instance, if one is given.
// postPayload sends the identity alone.
Json TransferClient::senderJson(const DeviceIdentity &identity,
                                const std::optional<QString> &instanceId)
{
    Json json = identity.toJson();
    if (const auto trimmed = trimmedOrNone(instanceId))
        json["instanceId"] = *trimmed;
    return json;
}

// Called before a request is built, so unusable keys stop the call before anything is sent.
void TransferClient::ensureCanEncrypt(const DeviceIdentity &identity, const RemoteDevice &device)
{
    if (!SecureTransferCodec::canEncrypt(identity, device.publicKey))
        throw FormatError(QStringLiteral(
            "Remote device requires encrypted transfer but key material is invalid."));
}

// Asks an address who is there, checks the answer and returns a device ready for the other calls.
// It can introduce the own device in the same request.
QCoro::Task<RemoteDevice> TransferClient::fetchIdentity(
    QString endpoint, std::optional<DeviceIdentity> sender, std::optional<QString> senderEndpoint,
    std::optional<QString> senderInstanceId, std::optional<QString> joinGroupSessionId) const
{
    const QUrl base = parseEndpoint(endpoint);
    const QString nonce = newChallengeNonce();
    QueryBuilder query;
    query.add("challengeNonce", nonce);
    const auto ownEndpoint = trimmedOrNone(senderEndpoint);
    // The own device is introduced only with both an identity and an address. Otherwise the query
    // holds just the nonce, and a group session id is not sent either.
    if (sender && ownEndpoint) {
        query.add("senderId", sender->id);
        query.add("senderName", sender->name);
        query.add("senderPlatform", sender->platform);
        query.add("senderPublicKey", sender->publicKey);
        if (sender->signingPublicKey)
            query.add("senderSigningPublicKey", *sender->signingPublicKey);
        query.add("senderAvatarEmoji", sender->avatarEmoji);
        if (const auto version = sender->avatarImageVersion())
            query.add("senderAvatarImageVersion", *version);
        if (const auto instanceId = trimmedOrNone(senderInstanceId))
            query.add("senderInstanceId", *instanceId);
        query.add("senderVersion", QStringLiteral("2"));
        query.add("senderEndpoint", *ownEndpoint);
        if (const auto session = trimmedOrNone(joinGroupSessionId))
            query.add("groupSessionId", *session);
    }
    QUrl url = base;
    // Replaces whatever path was typed after the address.
    url.setPath(QStringLiteral("/identity"));
    url = query.applyTo(url);

    PeerHttpClient client(_requests.get());
    const PeerHttpResponse response = co_await client.get(url);
    if (!response.isSuccess())
        throw PeerHttpError::withBody(QStringLiteral("Identity lookup failed with HTTP "), response,
                                      url);
    const Json reply = parseObject(response.body);
    const DeviceIdentity identity = DeviceIdentity::fromJson(reply);
    // Must come before the device is filled in, so that callers never receive an identity that
    // failed the check.
    verifyIdentityChallenge(reply, nonce, identity);

    RemoteDevice device;
    device.id = identity.id;
    device.name = identity.name;
    device.platform = identity.platform;
    device.publicKey = identity.publicKey;
    device.avatarEmoji = identity.avatarEmoji;
    // The address is the one that was dialled, not one the peer reports about itself.
    device.host = base.host();
    device.port = base.port();
    device.scheme = base.scheme();
    device.version = readVersion(reply);
    device.lastSeenAt = QDateTime::currentDateTime();
    device.signingPublicKey = identity.signingPublicKey.value_or(QString());
    device.avatarImageVersion = readOptionalString(reply, "avatarImageVersion");
    device.instanceId = trimmedOrNone(readOptionalString(reply, "instanceId"));
    device.expiresWhenStale = false;
    device.discoverySource = QStringLiteral("lan");
    co_return device;
}

// Returns the path of the stored picture, or nullopt if there is none to fetch. Without an
// announced version no request is made.
QCoro::Task<std::optional<QString>> TransferClient::fetchAvatarImage(RemoteDevice device,
                                                                     QString cacheFolder) const
{
    const auto version = trimmedOrNone(device.avatarImageVersion);
    if (!version)
        co_return std::nullopt;
    const QUrl url = device.uri(QStringLiteral("/avatar"));
    PeerHttpClient client(_requests.get());
    const PeerHttpResponse response = co_await client.get(url);
    // A device without a picture is an ordinary case, so 404 is answered with nullopt before other
    // failures throw.
    if (response.status == 404)
        co_return std::nullopt;
    if (!response.isSuccess())
        throw PeerHttpError(QStringLiteral("Avatar lookup failed with HTTP ") +
                                QString::number(response.status),
                            response.status, QString::fromUtf8(response.body), url);
    // Reached only after a successful answer, so a failed lookup leaves the cache untouched.
    ensureDirectory(cacheFolder);
    // The version is part of the name, so a changed picture gets its own file. Device ab:1 with
    // version 3 and type image/png is stored as ab_1_3.png.
    const QString fileName = safeCacheName(device.id) + u'_' + safeCacheName(*version) +
                             avatarExtension(response.contentType);
    const QString path = QDir(cacheFolder).filePath(fileName);
    // Replacing the file in one step keeps a reader from seeing half a picture.
    writeFileAtomically(path, response.body);
    co_return QDir::toNativeSeparators(path);
}

// Shared way out for messages, call signals and annotation events. The purpose is passed to the
// encryption, so each kind of payload is sealed under its own; errorPrefix begins the error text
// when the status is not a success.
QCoro::Task<void> TransferClient::postPayload(RemoteDevice device, QString route, QString purpose,
                                              Json payload, DeviceIdentity identity,
                                              std::optional<QString> senderEndpoint,
                                              QString errorPrefix) const
{
    bool seal = false;
    // From version 2 on sealing is required, so bad keys throw. An older device gets a sealed body
    // if the keys allow it and a plain one otherwise: version 1 without a usable key is still
    // served, version 2 is not.
    if (device.version >= 2) {
        ensureCanEncrypt(identity, device);
        seal = true;
    } else {
        seal = SecureTransferCodec::canEncrypt(identity, device.publicKey);
    }
    Json body = bodyHead(identity.toJson(), senderEndpoint);
    if (seal) {
        body["encryptedPayload"] =
            SecureTransferCodec::encryptJson(identity, purpose, device.publicKey, payload);
    } else {
        // In the plain form the payload's keys stand beside "sender" and "senderEndpoint", so a
        // payload must not use those names or it would replace them.
        for (auto &item : payload.items())
            body[item.key()] = item.value();
    }
    const QUrl url = device.uri(route);
    PeerHttpClient client(_requests.get());
    const PeerHttpResponse response = co_await client.postJson(url, compactJson(body));
    if (!response.isSuccess())
        throw PeerHttpError::withBody(errorPrefix, response, url);
}

// Sends one chat message and tells a refusal by the receiver, thrown as MessageRefusedError, from
// other HTTP failures.
QCoro::Task<void> TransferClient::sendMessage(RemoteDevice device, QString text,
                                              std::optional<GroupConversation> group,
                                              MessageKind kind, DeviceIdentity identity,
                                              std::optional<QString> senderEndpoint) const
{
    Json message = Json::object();
    message["type"] = toWire(kind);
    message["content"] = text;
    if (group)
        message["group"] = group->toJson();
    message["sentAt"] = QDateTime::currentDateTime();
    try {
        co_await postPayload(std::move(device), QStringLiteral("/message"), purpose::message,
                             std::move(message), std::move(identity), std::move(senderEndpoint),
                             QStringLiteral("Message failed with HTTP "));
    } catch (const PeerHttpError &error) {
        // Only a 403 can mean a refusal; every other status goes on to the caller unchanged.
        if (error.statusCode() != 403)
            throw;
        std::optional<QString> code;
        // The body may be no JSON at all. That must not hide the HTTP error, so the parse failure
        // is swallowed and the code stays empty.
        try {
            code = readOptionalString(parseObject(error.body().toUtf8()), "error");
        } catch (const std::exception &) {
        }
        // The inner handler has ended by now, so this rethrows the PeerHttpError and not the parse
        // failure. A 403 with another code or none takes this way.
        if (code != QLatin1String(peer_refusal::senderBlocked))
            throw;
        throw MessageRefusedError();
    }
}

QCoro::Task<void> TransferClient::sendCallSignal(RemoteDevice device, DeviceIdentity identity,
                                                 std::optional<QString> senderEndpoint,
                                                 LanCallSignal signal) const
{
    co_await postPayload(std::move(device), QStringLiteral("/call/signal"), purpose::callSignal,
                         signal.toJson(), std::move(identity), std::move(senderEndpoint),
                         QStringLiteral("Call signal failed with HTTP "));
}

QCoro::Task<void> TransferClient::sendGroupCallSignal(RemoteDevice device, DeviceIdentity identity,
                                                      std::optional<QString> senderEndpoint,
                                                      LanGroupCallSignal signal) const
{
    co_await postPayload(std::move(device), QStringLiteral("/group-call/signal"),
                         purpose::groupCallSignal, signal.toJson(), std::move(identity),
                         std::move(senderEndpoint),
                         QStringLiteral("Group call signal failed with HTTP "));
}

QCoro::Task<void> TransferClient::sendAnnotationEvent(RemoteDevice device, AnnotationEvent event,
                                                      DeviceIdentity identity,
                                                      std::optional<QString> senderEndpoint) const
{
    co_await postPayload(std::move(device), QStringLiteral("/annotation/event"),
                         purpose::annotationEvent, event.toJson(), std::move(identity),
                         std::move(senderEndpoint),
                         QStringLiteral("Annotation event failed with HTTP "));
}

// Game frames are sealed whatever version the device has; there is no plain form as in
// postPayload. The route of the game supplies path, purpose and error text.
QCoro::Task<void> TransferClient::sendGameFrame(LanGame game, RemoteDevice device, Json frame,
                                                DeviceIdentity identity,
                                                std::optional<QString> senderEndpoint,
                                                std::optional<QString> instanceId) const
{
    const LanGameRoute &route = lanGameRoute(game);
    ensureCanEncrypt(identity, device);
    Json body = bodyHead(senderJson(identity, instanceId), senderEndpoint);
    // The frame is wrapped by frame_freshness before it is encrypted, so what the wrapper adds is
    // sealed along with it.
    body["encryptedPayload"] = SecureTransferCodec::encryptJson(
        identity, route.framePurpose, device.publicKey,
        frame_freshness::sealedFrame(std::move(frame), instanceId));
    const QUrl url = device.uri(route.path);
    PeerHttpClient client(_requests.get());
    const PeerHttpResponse response = co_await client.postJson(url, compactJson(body));
    if (!response.isSuccess())
        throw PeerHttpError::withBody(route.postErrorPrefix, response, url);
}

// Pulls the current frame of a game. The result is nullopt when the answer is valid but holds no
// frame object, which callers must tell apart from an exception.
QCoro::Task<std::optional<Json>>
TransferClient::fetchGameFrame(LanGame game, RemoteDevice device, DeviceIdentity identity,
                               std::optional<QString> senderEndpoint,
                               std::optional<QString> instanceId) const
{
    const LanGameRoute &route = lanGameRoute(game);
    const auto ownEndpoint = trimmedOrNone(senderEndpoint);
    // Applies to every game and version, so even a device that may answer in plain needs usable
    // keys to be asked.
    ensureCanEncrypt(identity, device);
    QueryBuilder query;
    query.add("senderId", identity.id);
    query.add("senderName", identity.name);
    query.add("senderPlatform", identity.platform);
    query.add("senderPublicKey", identity.publicKey);
    if (identity.signingPublicKey)
        query.add("senderSigningPublicKey", *identity.signingPublicKey);
    query.add("senderAvatarEmoji", identity.avatarEmoji);
    if (const auto trimmed = trimmedOrNone(instanceId))
        query.add("senderInstanceId", *trimmed);
    query.add("senderVersion", QStringLiteral("2"));
    if (ownEndpoint)
        query.add("senderEndpoint", *ownEndpoint);
    // Goes out in the query and must come back inside the sealed answer, which ties the answer to
    // this one request.
    const QString pullNonce = newChallengeNonce();
    query.add(frame_freshness::pullNonceKey, pullNonce);
    const QUrl url = query.applyTo(device.uri(route.path));

    PeerHttpClient client(_requests.get());
    const PeerHttpResponse response = co_await client.get(url);
    if (!response.isSuccess())
        throw PeerHttpError::withBody(route.lookupErrorPrefix, response, url);
    const Json reply = parseObject(response.body);
    // A sealed answer takes precedence: if one is present, a plain "frame" beside it is ignored.
    if (const auto sealed = reply.find("encryptedPayload");
        sealed != reply.end() && sealed->is_object()) {
        const Json opened = SecureTransferCodec::decryptJson(identity, route.snapshotPurpose,
                                                             device.publicKey, *sealed);
        // An answer sealed for another pull was recorded and is played back.
        if (readOptionalString(opened, frame_freshness::pullNonceKey) != pullNonce) {
            qCInfo(lcVantrel).noquote()
                << "frame answer refused: it was not made for this pull"
                << "game=" << route.path << "device=" << diagnosticFingerprint(device.id);
            throw FormatError(QStringLiteral("The frame answer was not made for this pull."));
        }
        const auto frame = opened.find("frame");
        if (frame != opened.end() && frame->is_object())
            co_return *frame;
        co_return std::nullopt;
    }
    // A plain frame is accepted only for guandan from a device below version 2. For any other game
    // or version it throws instead of passing as "no frame".
    if (const auto frame = reply.find("frame"); frame != reply.end() && frame->is_object()) {
        if (game == LanGame::guandan && device.version < 2)
            co_return *frame;
        throw FormatError(route.plainSnapshotError);
    }
    co_return std::nullopt;
}

// Defines a named send and fetch pair for one game. These are ordinary functions that return the
// task of the shared coroutine; their arguments are moved into it, so nothing refers back to the
// wrapper after it returns.
#define VANTREL_GAME_OPERATIONS(Name, game)                                                        \
    QCoro::Task<void> TransferClient::send##Name##Frame(                                           \
        RemoteDevice device, Json frame, DeviceIdentity identity,                                  \
        std::optional<QString> senderEndpoint, std::optional<QString> instanceId) const            \
    {                                                                                              \
        return sendGameFrame(game, std::move(device), std::move(frame), std::move(identity),       \
                             std::move(senderEndpoint), std::move(instanceId));                    \
    }                                                                                              \
    QCoro::Task<std::optional<Json>> TransferClient::fetch##Name##Frame(                           \
        RemoteDevice device, DeviceIdentity identity, std::optional<QString> senderEndpoint,       \
        std::optional<QString> instanceId) const                                                   \
    {                                                                                              \
        return fetchGameFrame(game, std::move(device), std::move(identity),                        \
                              std::move(senderEndpoint), std::move(instanceId));                   \
    }

// A further game needs a line here and a route that lanGameRoute can return. The first argument
// becomes part of the method names, as in sendGuandanFrame and fetchGuandanFrame, which the class
// must declare.
VANTREL_GAME_OPERATIONS(Guandan, LanGame::guandan)
VANTREL_GAME_OPERATIONS(TexasHoldem, LanGame::texasHoldem)
VANTREL_GAME_OPERATIONS(ColorClash, LanGame::colorClash)
VANTREL_GAME_OPERATIONS(Werewolf, LanGame::werewolf)
VANTREL_GAME_OPERATIONS(DrawingTelephone, LanGame::drawingTelephone)

#undef VANTREL_GAME_OPERATIONS

} // namespace vantrel
