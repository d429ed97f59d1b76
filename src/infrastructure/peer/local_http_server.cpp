/*
 * Builds the HTTP service that other devices and browsers reach, and holds the rules by which a
 * peer's request is read. The constructor wires the transfer receiver and fills the route table;
 * start() then opens the socket and passes each request to that table. For a peer's body, senderOf
 * finds the sender, knownKeyFor the key its id is held to, and readMaybeEncryptedPayload opens,
 * passes on or refuses the content. Trust and receive settings are shared state: a change has to
 * reach the key map, the known addresses and the receiver's own copy together.
 */
#include "infrastructure/peer/local_http_server.h"

#include "infrastructure/http/http_json_body.h"
#include "infrastructure/http/http_known_peers.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_route_error.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/peer_request.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer/transfer_receiver.h"
#include "infrastructure/peer/workspace/lan_game_network_probe.h"
#include "infrastructure/peer/workspace/web_download_links.h"
#include "infrastructure/peer/workspace/web_upload_page.h"
#include "infrastructure/peer/workspace/web_workspace_status.h"
#include "infrastructure/storage/platform_received_media_saver.h"
#include "platform/errors.h"
#include "platform/lan_address.h"
#include "platform/logging.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace vantrel {

namespace {

const QString get = QStringLiteral("GET");
const QString post = QStringLiteral("POST");

// The text is trimmed and lower-cased before the check, so blanks around it or capital letters do
// no harm. One wrong character or a wrong length empties the whole result; nothing is cut to fit.
QString trimmedHexOrEmpty(const QString &text, int minDigits, int maxDigits)
{
    const QString value = text.trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    // Both bounds are inclusive: with 16 and 64, a text of 15 or 65 digits comes back empty, while
    // 16 or 64 digits are kept.
    if (value.size() < minDigits || value.size() > maxDigits || !hex.match(value).hasMatch())
        return QString();
    return value;
}
} // namespace

// Members are initialised in their declaration order, so the key map is built from the trusted
// devices before `_trustedDevices` moves that list away; swapping the two in the header would read
// a moved-from list. In the body, the receiver must exist before buildRoutes, which lets it
// install its own routes, and the reserved names must exist before installWorkspaceRoutes gives
// them handlers.
LocalHttpServer::LocalHttpServer(Arguments arguments, QObject *parent)
    : QObject(parent), _identity(std::move(arguments.identity)),
      _snapshotProviders(std::move(arguments.snapshotProviders)),
      _receiveDirectory(std::move(arguments.receiveDirectory)),
      _batchReceivePolicy(arguments.batchReceivePolicy),
      _receivePinHash(normalizePinHash(arguments.receivePinHash)),
      _receivePinSalt(normalizePinSalt(arguments.receivePinSalt)),
      _requirePinForUntrustedDevices(arguments.requirePinForUntrustedDevices),
      _trustedPublicKeys(trustedPublicKeysOf(arguments.trustedDevices)),
      _instanceId(std::move(arguments.instanceId)), _isBlocked(std::move(arguments.isBlocked)),
      _isKnownDevice(std::move(arguments.isKnownDevice)),
      _knownPeers(std::make_shared<HttpKnownPeers>()),
      _trustedDevices(std::move(arguments.trustedDevices)),
      _mediaSaver(std::make_unique<PlatformReceivedMediaSaver>()),
      _webDownloads(new WebDownloadLinks({}, this))
{
    TransferReceiver::Services services;
    // Read at each call instead of being copied once, so the receiver also sees an identity set
    // later through setIdentity.
    services.identity = [this] { return _identity; };
    services.publishSender = [this](const Json &sender, const Json *endpoint,
                                    const HttpRequest &request) {
        emitSenderDevice(sender, endpoint, observedRemoteHost(request));
    };
    services.saveReceivedImage = [this](const FileTransferTask &task,
                                        const ReceivedFileType &type) {
        // The save is not awaited here, so the receiver does not wait for the gallery. A missing
        // path, type or extension is passed on as an empty string.
        spawn(_mediaSaver->saveImage(task.localPath.value_or(QString()), task.fileName,
                                     type.mimeType.value_or(QString()),
                                     type.extension.value_or(QString())),
              QStringLiteral("save received image"));
    };
    // Without a callback no device counts as blocked; the test comes first because calling an
    // empty std::function throws.
    services.isBlocked = [this](const QString &deviceId) {
        return _isBlocked && _isBlocked(deviceId);
    };
    // A pointer to a member: `_webUploads` is declared before `_transfers` and therefore destroyed
    // after it, so the pointer stays valid for the receiver's whole life.
    services.webUploadLinks = &_webUploads;
    _transfers = std::make_unique<TransferReceiver>(std::move(services), transferSettings());
    connect(_transfers.get(), &TransferReceiver::transferUpdated, this,
            &LocalHttpServer::transferUpdated);
    connect(_transfers.get(), &TransferReceiver::incomingMessage, this,
            &LocalHttpServer::incomingMessage);
    connect(_transfers.get(), &TransferReceiver::receivePinGuessed, this,
            &LocalHttpServer::receivePinGuessed);
    buildRoutes();
    installWorkspaceRoutes();
    updateKnownPeers();
}

// A snapshot of the current fields, filled by position, so the order here must follow that of
// TransferReceiveSettings. Later changes to the fields do not show in it, which is why each update
// method builds a new one and hands it over.
TransferReceiveSettings LocalHttpServer::transferSettings() const
{
    return TransferReceiveSettings{_receiveDirectory,
                                   _batchReceivePolicy,
                                   _receivePinHash,
                                   _receivePinSalt,
                                   _requirePinForUntrustedDevices,
                                   _trustedPublicKeys};
}

void LocalHttpServer::acceptTransfer(const QString &taskId,
                                     const std::optional<QString> &saveAsFileName,
                                     const std::optional<QString> &saveDirectoryPath)
{
    _transfers->acceptTransfer(taskId, saveAsFileName, saveDirectoryPath);
}

void LocalHttpServer::rejectTransfer(const QString &taskId)
{
    _transfers->rejectTransfer(taskId);
}

QCoro::Task<bool> LocalHttpServer::pauseTransfer(QString taskId)
{
    return _transfers->pauseTransfer(std::move(taskId));
}

QCoro::Task<bool> LocalHttpServer::resumeTransfer(QString taskId)
{
    return _transfers->resumeTransfer(std::move(taskId));
}

QCoro::Task<bool> LocalHttpServer::cancelTransfer(QString taskId)
{
    return _transfers->cancelTransfer(std::move(taskId));
}

// Defaulted here and not in the header, because destroying the unique_ptr to TransferReceiver
// needs the complete type, which the header only declares.
LocalHttpServer::~LocalHttpServer() = default;

// A second call after success does nothing. After a failure `_server` is still null, so port()
// keeps answering 0 and start can be called again.
QCoro::Task<void> LocalHttpServer::start()
{
    if (!_server) {
        auto *server = new HttpServer(
            [this](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
                return _router.handle(std::move(request), std::move(reply));
            },
            this);
        // The server already has a parent that would keep it until this object ends; deleting it
        // here stops failed attempts from piling up as children.
        try {
            server->listen();
        } catch (...) {
            delete server;
            throw;
        }
        server->setKnownPeers(_knownPeers);
        // Stored only after listen succeeded, so a non-null `_server` means a listening one.
        _server = server;
    }
    co_return;
}

quint16 LocalHttpServer::port() const
{
    return _server ? _server->port() : 0;
}

// Turns a member handler into the free function the router stores. It captures `this`, so the
// result must not be called once this object is gone.
HttpHandler LocalHttpServer::bind(QCoro::Task<void> (LocalHttpServer::*handler)(RequestPtr,
                                                                                ReplyPtr))
{
    return [this, handler](RequestPtr request, ReplyPtr reply) {
        return (this->*handler)(std::move(request), std::move(reply));
    };
}

void LocalHttpServer::buildRoutes()
{
    using Route = HttpRouter;
    // The count covers the prefix too: with web, upload and 3, a path such as /web/upload/abc
    // fits, and its last segment is the token that handleWebUploadPage reads at index 2.
    const auto segments = [](QStringList prefix, int count) {
        return Route::segments(std::move(prefix), count);
    };
    const auto exact = [](const QString &path) { return Route::paths({path}); };
    // The order is the order of matching. Routes whose handlers belong to the
    // browser workspace and the network probes are reserved here and answer
    // "not_found" until their handlers are set.
    _router.addReserved(QStringLiteral("web.page"), get,
                        Route::paths({QStringLiteral("/web"), QStringLiteral("/web/")}));
    _router.addReserved(QStringLiteral("web.status"), get, exact(QStringLiteral("/web/status")));
    _router.addReserved(QStringLiteral("probe.texasHoldem"), post,
                        exact(QStringLiteral("/texas-holdem/network-probe")));
    _router.addReserved(QStringLiteral("probe.colorClash"), post,
                        exact(QStringLiteral("/color-clash/network-probe")));
    _router.addReserved(QStringLiteral("web.upload"), get,
                        segments({QStringLiteral("web"), QStringLiteral("upload")}, 3));
    _router.addReserved(QStringLiteral("web.download"), get,
                        segments({QStringLiteral("web"), QStringLiteral("download")}, 3));
    _router.add(get, QStringLiteral("/identity"), bind(&LocalHttpServer::handleIdentity));
    _router.add(get, QStringLiteral("/avatar"), bind(&LocalHttpServer::handleAvatar));
    _router.add(post, QStringLiteral("/message"), bind(&LocalHttpServer::handleMessage));
    _router.add(post, QStringLiteral("/call/signal"), bind(&LocalHttpServer::handleCallSignal));
    _router.add(post, QStringLiteral("/group-call/signal"),
                bind(&LocalHttpServer::handleGroupCallSignal));
    _router.add(post, QStringLiteral("/annotation/event"),
                bind(&LocalHttpServer::handleAnnotationEvent));
    for (const LanGameRoute &route : lanGameRoutes()) {
        // Copied out so that the handlers capture the plain enum value and not a reference to the
        // loop's route.
        const LanGame game = route.game;
        _router.add(post, route.path, [this, game](RequestPtr request, ReplyPtr reply) {
            return handleGameFrame(game, std::move(request), std::move(reply));
        });
        _router.add(get, route.path, [this, game](RequestPtr request, ReplyPtr reply) {
            return handleGameFrameSnapshot(game, std::move(request), std::move(reply));
        });
    }
    // The receiver's routes go in before the reserved download route, so where both could fit a
    // path, the receiver's are tried first.
    _transfers->install(_router);
    _router.addReserved(QStringLiteral("transfer.download"), get,
                        segments({QStringLiteral("transfer"), QStringLiteral("download")}, 3));
}

// Setting a handler by name keeps the place the route was given in buildRoutes, and so its rank in
// matching. The names must be spelled exactly as they were reserved there.
void LocalHttpServer::installWorkspaceRoutes()
{
    WebDownloadLinks *downloads = _webDownloads; // a child: lives as long as the router
    const auto downloadFile = [downloads](RequestPtr request, ReplyPtr reply) {
        return downloads->handleFile(std::move(request), std::move(reply));
    };
    _router.setHandler(QStringLiteral("web.download"),
                       [downloads](RequestPtr request, ReplyPtr reply) {
                           return downloads->handlePage(std::move(request), std::move(reply));
                       });
    _router.setHandler(QStringLiteral("transfer.download"), downloadFile);
    // A download password comes in a form body rather than in the address.
    _router.add(post,
                HttpRouter::segments({QStringLiteral("transfer"), QStringLiteral("download")}, 3),
                downloadFile);
    _router.setHandler(QStringLiteral("web.page"),
                       [](RequestPtr, ReplyPtr reply) -> QCoro::Task<void> {
                           reply->sendHtml(WebUploadPage::html());
                           co_return;
                       });
    _router.setHandler(QStringLiteral("web.upload"), bind(&LocalHttpServer::handleWebUploadPage));
    // A coroutine lambda does not keep its captures alive across a suspension. This one reads
    // `_identity` through `this` without awaiting anything; code that awaits belongs in a member
    // handler, as with the probes below.
    _router.setHandler(QStringLiteral("web.status"),
                       [this](RequestPtr, ReplyPtr reply) -> QCoro::Task<void> {
                           reply->sendJson(WebWorkspaceStatus::document(_identity));
                           co_return;
                       });
    _router.setHandler(
        QStringLiteral("probe.texasHoldem"), [this](RequestPtr request, ReplyPtr reply) {
            return handleNetworkProbe(std::move(request), std::move(reply),
                                      QStringLiteral("texas-holdem-lan-network-probe"));
        });
    _router.setHandler(
        QStringLiteral("probe.colorClash"), [this](RequestPtr request, ReplyPtr reply) {
            return handleNetworkProbe(std::move(request), std::move(reply),
                                      QStringLiteral("color-clash-lan-network-probe"));
        });
}

QCoro::Task<QString> LocalHttpServer::createWebUploadToken()
{
    co_return _webUploads.create(_receivePinHash, _receivePinSalt);
}

QCoro::Task<void> LocalHttpServer::handleWebUploadPage(RequestPtr request, ReplyPtr reply)
{
    // value() gives an empty string when the segment is missing, so a short path ends in the
    // lookup and not in an index error.
    const QString token = request->segments().value(2);
    const WebUploadLinks::Link *link = nullptr;
    // `link` is used only when there is no refusal. It points at an entry of the link table, and
    // nothing is awaited between the lookup and its use, so the table has no chance to change in
    // between.
    if (const auto refusal = _webUploads.lookup(token, &link)) {
        reply->setStatus(refusal->statusCode);
        reply->sendHtml(WebUploadPage::unavailableHtml(refusal->message));
        co_return;
    }
    reply->sendHtml(WebUploadPage::htmlFor(token, link->requiresPin()));
}

QCoro::Task<void> LocalHttpServer::handleNetworkProbe(RequestPtr request, ReplyPtr reply,
                                                      QString purpose)
{
    // Copied before the first await: setIdentity may run while the body is still arriving, and the
    // probe should work with one identity from start to end.
    const DeviceIdentity identity = _identity;
    // The two limits apply separately: 196608 bytes and 65536 characters, which leaves room for
    // three bytes per character.
    const Json body = co_await readJsonObjectBody(request, maxJsonBodyBytes, maxJsonBodyCharacters);
    reply->sendJson(co_await LanGameNetworkProbe::run(identity, body, purpose));
}

QCoro::Task<QString> LocalHttpServer::createWebDownloadToken(QString file, QString password)
{
    return _webDownloads->createToken(std::move(file), std::move(password));
}

QCoro::Task<QString> LocalHttpServer::createWebDownloadArchiveToken(QStringList entities,
                                                                    QString archiveName,
                                                                    QString password)
{
    return _webDownloads->createArchiveToken(std::move(entities), std::move(archiveName),
                                             std::move(password));
}

QString LocalHttpServer::currentLocalInstanceId() const
{
    const QString given = _instanceId.trimmed();
    return given.isEmpty() ? _identity.instanceId.trimmed() : given;
}

// The list must be stored before updateKnownPeers, which reads it, and the key map before
// transferSettings, which copies it.
void LocalHttpServer::updateTrustedDevices(const QList<TrustedDevice> &trustedDevices)
{
    _trustedPublicKeys = trustedPublicKeysOf(trustedDevices);
    _trustedDevices = trustedDevices;
    updateKnownPeers();
    _transfers->updateSettings(transferSettings());
}

void LocalHttpServer::updateReceiveSettings(BatchReceivePolicy batchReceivePolicy,
                                            const QString &receiveDirectory,
                                            const QString &receivePinHash,
                                            const QString &receivePinSalt,
                                            bool requirePinForUntrustedDevices,
                                            const QList<TrustedDevice> &trustedDevices)
{
    _receiveDirectory = receiveDirectory;
    _batchReceivePolicy = batchReceivePolicy;
    // Normalised as in the constructor, so a malformed hash is stored as empty, never as given.
    _receivePinHash = normalizePinHash(receivePinHash);
    _receivePinSalt = normalizePinSalt(receivePinSalt);
    _requirePinForUntrustedDevices = requirePinForUntrustedDevices;
    _trustedPublicKeys = trustedPublicKeysOf(trustedDevices);
    _trustedDevices = trustedDevices;
    updateKnownPeers();
    // Comes last, since the snapshot is taken from the fields assigned above; an assignment moved
    // below this line would not reach the receiver until the next update.
    _transfers->updateSettings(transferSettings());
}

QString LocalHttpServer::normalizePinHash(const QString &text)
{
    return trimmedHexOrEmpty(text, 64, 64);
}

QString LocalHttpServer::normalizePinSalt(const QString &text)
{
    return trimmedHexOrEmpty(text, 16, 64);
}

QHash<QString, QString>
LocalHttpServer::trustedPublicKeysOf(const QList<TrustedDevice> &trustedDevices)
{
    QHash<QString, QString> keys;
    for (const TrustedDevice &device : trustedDevices) {
        const QString id = device.id.trimmed();
        const QString key = device.publicKey.trimmed();
        // A blank key must not get in: knownKeyFor would report it as the known key, and any real
        // key the device sends would then be refused as a mismatch.
        if (!id.isEmpty() && !key.isEmpty())
            keys.insert(id, key);
    }
    return keys;
}

int LocalHttpServer::readProtocolVersion(const Json &body)
{
    return peer_request::protocolVersion(body);
}

// Returns a reference into `body`, which must outlive its use. A missing sender gives a shared
// static empty object, so callers can look up fields without a null check.
const Json &LocalHttpServer::senderOf(const Json &body)
{
    static const Json empty = Json::object();
    const Json *sender = readOptionalObject(body, "sender");
    return sender ? *sender : empty;
}

// Looks in a fixed order: this device's own id, then the trusted keys, then the keys pinned in
// this run. The first hit decides, so a pin cannot override the key of a trusted device.
std::optional<QString> LocalHttpServer::knownKeyFor(const Json &sender) const
{
    const auto id = peer_request::trimmedText(sender, "id");
    if (!id)
        return std::nullopt;
    // Another copy of this very device holds its private key and can prove it.
    if (*id == _identity.id)
        return _identity.publicKey.trimmed();
    if (const auto it = _trustedPublicKeys.constFind(*id); it != _trustedPublicKeys.constEnd())
        return *it;
    if (const auto it = _seenPublicKeys.constFind(*id); it != _seenPublicKeys.constEnd())
        return *it;
    return std::nullopt;
}

// Trimmed the same way as the id that knownKeyFor looks up, otherwise the pin would not be found.
// Pinning the same id again replaces the earlier key; a blank id or key changes nothing.
void LocalHttpServer::pinSeenDeviceKey(const QString &deviceId, const QString &publicKey)
{
    const QString id = deviceId.trimmed();
    const QString key = publicKey.trimmed();
    if (id.isEmpty() || key.isEmpty())
        return;
    _seenPublicKeys.insert(id, key);
}

bool LocalHttpServer::senderRequiresEncryption(const Json &sender,
                                               std::optional<int> protocolVersion) const
{
    // A device known by its key (one the user trusts, one this run has seen
    // with a key, or this device itself):
    // only a sealed request proves that it comes from that device, whatever
    // version it claims.
    if (const auto known = knownKeyFor(sender);
        known && SecureTransferCodec::canEncrypt(_identity, *known))
        return true;
    // Reached for senders without a known key, and for known ones whose key cannot be used to
    // encrypt; here the sender's own statements and the version decide.
    return peer_request::senderMustSeal(_identity, sender, protocolVersion);
}

// Ends in one of three ways: the opened inner object, the body itself when a plain request is
// acceptable, or an exception. The key check comes first, so a sender using a known id with
// another key is refused whether or not the request is sealed.
Json LocalHttpServer::readMaybeEncryptedPayload(HttpRequest &request, const Json &body,
                                                const QString &purpose, const Json &sender,
                                                QString *openedWith) const
{
    const Json *sealed = findKey(body, "encryptedPayload");
    const auto senderKey = readOptionalString(sender, "publicKey");
    const auto known = knownKeyFor(sender);
    if (known && senderKey && senderKey->trimmed() != *known)
        throw VantrelError(QStringLiteral("The sender's key does not match the trusted device."));
    if (sealed && sealed->is_object() && senderKey) {
        // When both keys exist they are equal by now apart from blanks around them, so the known
        // one is simply the trimmed form. An unknown sender's envelope is opened with the key it
        // sent along.
        const QString key = known.value_or(*senderKey);
        Json opened = SecureTransferCodec::decryptJson(
            _identity, purpose, key, *sealed,
            [&](qint64 valueBytes) { request.holdBuiltBytes(valueBytes); });
        // Set only after decryptJson has returned, and left alone for a plain body.
        // noteSealedSender relies on this: a non-empty key there means that an envelope really
        // opened under it.
        if (openedWith)
            *openedWith = key.trimmed();
        return opened;
    }
    // An envelope that is not an object, or that comes without a sender key, was not opened above
    // and is judged here like a plain request.
    if (senderRequiresEncryption(sender))
        throw HttpRouteError(400, QStringLiteral("encryption_required"));
    return body;
}

// A missing group and an explicit null both mean that there is no group; any other value has to be
// an object.
std::optional<GroupConversation> LocalHttpServer::readGroup(const Json &object)
{
    const Json *group = findKey(object, "group");
    if (!group || group->is_null())
        return std::nullopt;
    requireObject(*group, "group");
    return GroupConversation::fromJson(*group);
}

// Gives the query the same shape as the sender object in a JSON body, so the same readers serve
// both: senderId=abc becomes an object with id abc. Parameters that are absent leave their key
// out, so readers can tell missing from empty.
Json LocalHttpServer::readIdentityQuerySender(const HttpRequest &request)
{
    static const std::pair<const char *, const char *> names[] = {
        {"senderId", "id"},
        {"senderName", "name"},
        {"senderPlatform", "platform"},
        {"senderPublicKey", "publicKey"},
        {"senderSigningPublicKey", "signingPublicKey"},
        {"senderAvatarEmoji", "avatarEmoji"},
        {"senderAvatarImageVersion", "avatarImageVersion"},
        {"senderVersion", "version"},
        {"senderInstanceId", "instanceId"},
    };
    Json sender = Json::object();
    for (const auto &[parameter, key] : names) {
        if (const auto value = request.queryValue(QLatin1String(parameter)))
            sender[key] = *value;
    }
    return sender;
}

// For loopback, link-local, multicast or null addresses there is no answer, and readSenderDevice
// then falls back to the host in the sender's endpoint.
std::optional<QString> LocalHttpServer::observedRemoteHost(const HttpRequest &request)
{
    const QHostAddress &address = request.remoteAddress();
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isMulticast())
        return std::nullopt;
    return unmappedAddress(address).toString();
}

// Takes two steps: the id or the public key must be this device's, and the instance id must match
// too. With local instance a, a sender with the same id and instance b is another running copy and
// counts as a peer. Without an instance id on either side the answer is false.
bool LocalHttpServer::isOwnSenderIdentity(const QString &id,
                                          const std::optional<QString> &publicKey,
                                          const std::optional<QString> &instanceId) const
{
    const bool localDevice = id == _identity.id || (publicKey && !publicKey->isEmpty() &&
                                                    *publicKey == _identity.publicKey);
    if (!localDevice)
        return false;
    const QString local = currentLocalInstanceId();
    return instanceId && !local.isEmpty() && *instanceId == local;
}

// Gives a device only when the endpoint, id, name and platform are not blank and a public key
// field is present; that key itself may be blank. Otherwise, and for this very copy's own
// requests, it gives nothing.
std::optional<RemoteDevice>
LocalHttpServer::readSenderDevice(const Json &sender, const Json *endpoint,
                                  const std::optional<QString> &observedHost) const
{
    const bool endpointGiven =
        endpoint && endpoint->is_string() &&
        !fromUtf8String(endpoint->get_ref<const std::string &>()).trimmed().isEmpty();
    if (!endpointGiven)
        return std::nullopt;
    using peer_request::trimmedText;
    const QString id = trimmedText(sender, "id").value_or(QString());
    const QString name = trimmedText(sender, "name").value_or(QString());
    const QString platform = trimmedText(sender, "platform").value_or(QString());
    const auto publicKey = trimmedText(sender, "publicKey");
    auto instanceId = trimmedText(sender, "instanceId");
    // A blank instance id is treated as none, so the published device never carries an empty one.
    if (instanceId && instanceId->isEmpty())
        instanceId.reset();
    if (id.isEmpty() || name.isEmpty() || platform.isEmpty() || !publicKey)
        return std::nullopt;
    if (isOwnSenderIdentity(id, publicKey, instanceId))
        return std::nullopt;

    // Non-blank text can still fail to be a usable address, hence this second check on the
    // endpoint.
    const auto address = peer_request::endpointUrl(endpoint);
    if (!address)
        return std::nullopt;
    const QUrl &url = *address;

    RemoteDevice device;
    device.id = id;
    device.name = name;
    device.platform = platform;
    // The address seen on the connection is preferred to the one the sender claims. The port has
    // to come from the endpoint, because the connection's source port is not the one the peer
    // listens on.
    device.host = observedHost.value_or(url.host());
    device.port = url.port();
    device.publicKey = *publicKey;
    device.version = peer_request::versionOf(findKey(sender, "version"));
    device.lastSeenAt = QDateTime::currentDateTime();
    device.avatarEmoji =
        readOptionalString(sender, "avatarEmoji").value_or(QString::fromUtf16(defaultAvatarEmoji));
    device.signingPublicKey = readOptionalString(sender, "signingPublicKey").value_or(QString());
    device.avatarImageVersion = readOptionalString(sender, "avatarImageVersion");
    device.scheme = url.scheme();
    device.expiresWhenStale = false;
    device.discoverySource = QStringLiteral("lan");
    device.instanceId = instanceId;
    return device;
}

void LocalHttpServer::updateKnownPeers()
{
    // A trusted record's address moves only once the device answered the
    // identity challenge there.
    QList<QHostAddress> addresses;
    for (const TrustedDevice &device : std::as_const(_trustedDevices)) {
        // QHostAddress parses literal addresses and does not resolve names, so a device stored
        // under a host name gives a null address and is skipped.
        const QHostAddress address(device.host.trimmed());
        if (!address.isNull())
            addresses.append(address);
    }
    // The whole list is handed over on each call, built anew from the devices now trusted.
    _knownPeers->setTrusted(addresses);
}

// Does nothing for plain requests, whose sender has proven nothing. For sealed ones it compares
// the key that opened the envelope, not merely the id, with what is known of the device.
void LocalHttpServer::noteSealedSender(const Json &sender, const QString &openedWith,
                                       const HttpRequest &request)
{
    if (openedWith.isEmpty())
        return;
    const QString id = peer_request::trimmedText(sender, "id").value_or(QString());
    const auto trusted = _trustedPublicKeys.constFind(id);
    // A key that is only pinned in `_seenPublicKeys` does not count here; such a device needs the
    // callback to vouch for it. The trusted map is asked first, so the callback is skipped when
    // the key matches there.
    const bool known = (trusted != _trustedPublicKeys.constEnd() && *trusted == openedWith) ||
                       (_isKnownDevice && _isKnownDevice(id, openedWith));
    if (known)
        _knownPeers->noteProven(request.remoteAddress());
}

// Emits nothing when readSenderDevice gives no device, so requests without an endpoint or from
// this same copy leave the device list untouched.
void LocalHttpServer::emitSenderDevice(const Json &sender, const Json *endpoint,
                                       const std::optional<QString> &observedHost)
{
    if (auto device = readSenderDevice(sender, endpoint, observedHost))
        Q_EMIT deviceSeen(*device);
}

} // namespace vantrel
