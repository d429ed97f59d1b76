/*
 * Runs one installed mini app: it has the app's files served to a page and answers the JSON
 * requests the page sends back. A request comes from the file server through answerBridge to
 * handleJsonMessageAsync, is parsed, passes the checks in refusal and then reaches the handler for
 * its method. Room methods go to the remote transport when there is one; other requests are
 * answered from this object's own members. Handlers note what they did in a bounded event log that
 * inspect returns with the launch state. startServing also replays the launch intent as an
 * ordinary room request, once per controller.
 */
#include "application/miniapps/mini_app_runtime_controller.h"

#include "application/miniapps/mini_app_runtime_values.h"
#include "application/miniapps/remote_mini_app_room_transport.h"
#include "domain/miniapps/mini_app_paths.h"
#include "infrastructure/miniapps/mini_app_runtime_file_server.h"
#include "infrastructure/peer/remote_room_client.h"
#include "platform/errors.h"
#include "platform/link_uri.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The table doubles as the list of supported methods: refusal answers "unsupported" for a name it
// lacks. A new method needs an entry here and a branch in dispatchLocal. Without the branch it
// would be answered as an error report. Polling shares the permission for room messages.
std::optional<MiniAppPermission> permissionForMethod(const QString &method)
{
    static const QHash<QString, MiniAppPermission> permissions{
        {u"ui.showToast"_s, MiniAppPermission::uiToast},
        {u"ui.setKeepScreenOn"_s, MiniAppPermission::uiKeepScreenOn},
        {u"storage.local.get"_s, MiniAppPermission::storageLocal},
        {u"storage.local.set"_s, MiniAppPermission::storageLocal},
        {u"storage.local.remove"_s, MiniAppPermission::storageLocal},
        {u"room.create"_s, MiniAppPermission::roomCreate},
        {u"room.join"_s, MiniAppPermission::roomJoin},
        {u"room.message"_s, MiniAppPermission::roomMessage},
        {u"room.poll"_s, MiniAppPermission::roomMessage},
        {u"nearby.discoverPeers"_s, MiniAppPermission::nearbyDiscoverPeers},
    };
    const auto found = permissions.constFind(method);
    if (found == permissions.cend())
        return std::nullopt;
    return *found;
}

// These are the methods handed to the transport when there is one, and the same four have local
// handlers in dispatchLocal.
bool isRoomMethod(const QString &method)
{
    return method == u"room.create"_s || method == u"room.join"_s || method == u"room.message"_s ||
           method == u"room.poll"_s;
}

// The id of a request that starts `{"id":"...",` as the bridge script
// writes it, read without parsing the rest; else none.
QString leadingRequestId(const QString &text)
{
    static const QString head = u"{\"id\":\""_s;
    if (!text.startsWith(head))
        return {};
    // 81 characters hold the longest accepted id, 80 characters, plus its closing quote. An id of
    // 80 has its quote at index 80 and is found; with an id of 81 the quote falls outside the
    // window and the result is empty.
    const QString rest = text.mid(head.size(), 81);
    const qsizetype end = rest.indexOf(u'"');
    if (end < 0)
        return {};
    const QString id = rest.left(end);
    return !id.isEmpty() && runtime::isSafeText(id) ? id : QString();
}

MiniAppBridgeResponse storageKeyRefusal(const QString &id)
{
    return MiniAppBridgeResponse::failure(id, MiniAppBridgeStatus::invalidRequest,
                                          u"Storage key must be 1-80 safe characters."_s);
}

// A free coroutine that takes its arguments by value, so they live in its own frame while it
// waits. The QPointer turns null when the controller is deleted, and a late request then gets a
// proper refusal. After the await only the response is used.
QCoro::Task<Json> answerBridge(QPointer<MiniAppRuntimeController> controller, QString body)
{
    if (!controller)
        co_return MiniAppBridgeResponse::failure({}, MiniAppBridgeStatus::invalidRequest,
                                                 u"Mini app runtime is closed."_s)
            .toJson();
    const MiniAppBridgeResponse response = co_await controller->handleJsonMessageAsync(body);
    co_return response.toJson();
}

} // namespace

QString toWire(MiniAppBridgeStatus status)
{
    switch (status) {
    case MiniAppBridgeStatus::ok:
        return u"ok"_s;
    case MiniAppBridgeStatus::invalidRequest:
        return u"invalidRequest"_s;
    case MiniAppBridgeStatus::denied:
        return u"denied"_s;
    case MiniAppBridgeStatus::unsupported:
        // Leaves the switch for the return at the end, which also gives the function a result for
        // a value outside the enumeration.
        break;
    }
    return u"unsupported"_s;
}

MiniAppBridgeResponse MiniAppBridgeResponse::success(const QString &id, Json result)
{
    return {id, MiniAppBridgeStatus::ok, std::move(result), std::nullopt};
}

// The result stays an empty object, which toJson leaves out of the reply.
MiniAppBridgeResponse MiniAppBridgeResponse::failure(const QString &id, MiniAppBridgeStatus status,
                                                     const QString &message)
{
    return {id, status, Json::object(), message};
}

Json MiniAppBridgeResponse::toJson() const
{
    Json reply = Json::object();
    reply["id"] = id;
    reply["ok"] = isOk();
    reply["status"] = toWire(status);
    // An empty result is omitted, so the page must not count on the key being there. The same goes
    // for errorMessage, which is written only when set.
    if (result.is_object() && !result.empty())
        reply["result"] = result;
    if (errorMessage)
        reply["errorMessage"] = *errorMessage;
    return reply;
}

MiniAppRuntimeController::MiniAppRuntimeController(
    InstalledMiniAppPackage package, std::unique_ptr<MiniAppRuntimeFileServer> fileServer,
    std::unique_ptr<RemoteMiniAppRoomTransport> transport,
    std::optional<MiniAppRoomLaunchIntent> initialIntent, QObject *parent)
    : QObject(parent), _package(std::move(package)), _fileServer(std::move(fileServer)),
      _transport(std::move(transport)), _initialIntent(std::move(initialIntent))
{
}

// Defaulted in this file because destroying the unique_ptr members needs the complete types, which
// the includes above supply.
MiniAppRuntimeController::~MiniAppRuntimeController() = default;

QString MiniAppRuntimeController::entryFilePath() const
{
    // An entry that canonicalEntryPath rejects leaves just the install folder and a slash, so this
    // path alone does not show that the entry is valid.
    const QString entry = canonicalEntryPath(_package.manifest.entry).value_or(QString());
    return _package.installPath + u'/' + entry;
}

// The disk is looked at on each call, so an entry file that is removed or restored later changes
// the answer. A rejected entry path counts as missing without a look at the disk.
MiniAppRuntimeState MiniAppRuntimeController::inspect() const
{
    const bool exists =
        !canonicalEntryPath(_package.manifest.entry).value_or(QString()).isEmpty() &&
        QFileInfo(entryFilePath()).isFile();
    return {exists, _launchUri, _launchError, _events};
}

QCoro::Task<MiniAppRuntimeState> MiniAppRuntimeController::startServing()
{
    // The controller can be deleted while this coroutine waits. The QPointer then reads as null,
    // which a plain this pointer could not show, and the caller gets an empty state.
    const QPointer<MiniAppRuntimeController> self(this);
    if (!inspect().entryExists) {
        _launchUri.reset();
        _launchError = u"Entry file is missing."_s;
    } else {
        try {
            // The task is created in its own statement, so the lambda is not a temporary inside a
            // co_await expression. The lambda holds the QPointer, not this, because the server may
            // still call it when the controller is gone.
            auto serving = _fileServer->serve(
                _package, [self](QString body) { return answerBridge(self, std::move(body)); });
            const QUrl uri = co_await serving;
            if (!self)
                co_return MiniAppRuntimeState{};
            _launchUri = uri;
            _launchError.reset();
            // Closed while the server was binding: it must not stay open.
            if (_closed)
                co_await _fileServer->stop();
        } catch (const std::exception &error) {
            // The exception may arrive after the controller was deleted, so this test has to come
            // before the members are written.
            if (!self)
                co_return MiniAppRuntimeState{};
            // Clears the address of an earlier successful start, so that an error never stands
            // beside a stale address.
            _launchUri.reset();
            _launchError = errorText(error);
        }
    }
    if (_initialIntent && !_initialIntentApplied) {
        // Set before the await below, so a second startServing during the wait does not send the
        // intent again. The intent is applied even when serving failed.
        _initialIntentApplied = true;
        Json params = Json::object();
        params["roomId"] = _initialIntent->roomId;
        params["memberId"] = _initialIntent->memberId;
        if (_initialIntent->roomKey)
            params["roomKey"] = *_initialIntent->roomKey;
        Json request = Json::object();
        request["id"] = "initial-room-intent";
        request["method"] =
            _initialIntent->kind == MiniAppRoomLaunchIntentKind::join ? "room.join" : "room.create";
        request["params"] = std::move(params);
        // Sent the way a page request goes, so the manifest's permissions apply here too: an app
        // without the join permission is denied. The reply is dropped; the test on _members below
        // shows whether the member is there.
        co_await handleMessageAsync(std::move(request));
        if (!self)
            co_return MiniAppRuntimeState{};
        // Whoever the page joins as is the device the invitation stood for.
        if (_members.contains(_initialIntent->memberId))
            _standIn = _initialIntent->memberId;
    }
    co_return inspect();
}

QCoro::Task<void> MiniAppRuntimeController::close()
{
    // Set before the server is stopped, so a startServing still waiting for its address sees it on
    // resuming and stops the server again.
    _closed = true;
    co_await _fileServer->stop();
}

QCoro::Task<MiniAppBridgeResponse> MiniAppRuntimeController::handleJsonMessageAsync(QString text)
{
    // Past the limit nothing is parsed: the answer HTTP's 413 gives the page,
    // under the id the bridge script writes first, so the call settles.
    if (text.size() > MiniAppRuntimeFileServer::maxBridgeCharacters)
        co_return MiniAppBridgeResponse{leadingRequestId(text), MiniAppBridgeStatus::invalidRequest,
                                        Json::object(), std::nullopt};
    Json message;
    try {
        message = parseJson(text.toUtf8());
    } catch (const std::exception &) {
        // Nothing could be parsed, so there is no id to send back and the reply's id is empty. The
        // same holds for valid JSON that is not an object.
        co_return MiniAppBridgeResponse::failure({}, MiniAppBridgeStatus::invalidRequest,
                                                 u"Bridge message must be valid JSON."_s);
    }
    if (!message.is_object())
        co_return MiniAppBridgeResponse::failure({}, MiniAppBridgeStatus::invalidRequest,
                                                 u"Bridge message must be a JSON object."_s);
    co_return co_await handleMessageAsync(std::move(message));
}

// Checks a message and fills the request as it goes; none means the request is complete and may be
// dispatched. The order matters: the id comes first so that the later refusals can carry it, and
// the permission comes last because it depends on the method. After a refusal the request may be
// half filled and must not be used.
std::optional<MiniAppBridgeResponse> MiniAppRuntimeController::refusal(const Json &message,
                                                                       Request &request) const
{
    const Json empty = Json::object();
    // A message that is not an object is treated as an empty one and so fails at the id test, with
    // no branch of its own.
    const Json &object = message.is_object() ? message : empty;
    const auto id = runtime::readText(object, "id");
    if (!id || id->size() > 80 || !runtime::isSafeText(*id))
        return MiniAppBridgeResponse::failure(
            {}, MiniAppBridgeStatus::invalidRequest,
            u"Bridge message id must be 1-80 safe request characters."_s);
    request.id = *id;
    const auto method = runtime::readText(object, "method");
    if (!method || !runtime::isDottedName(*method))
        return MiniAppBridgeResponse::failure(
            request.id, MiniAppBridgeStatus::invalidRequest,
            u"Mini app bridge method must be a safe dotted name."_s);
    request.method = *method;
    const auto params = object.find("params");
    // Missing params, or params of another type, become an empty object, so the handlers can look
    // up keys without testing the type first.
    request.params = params != object.end() && params->is_object() ? *params : Json::object();
    // Error reports need no permission, so an app that was granted nothing can still report a
    // failure. That is why the method has to be caught before the table lookup, where it has no
    // entry.
    if (request.method == u"diagnostics.reportError"_s)
        return std::nullopt;
    const auto permission = permissionForMethod(request.method);
    if (!permission)
        return MiniAppBridgeResponse::failure(request.id, MiniAppBridgeStatus::unsupported,
                                              u"Unsupported mini app bridge method."_s);
    // What counts is the manifest of the installed package; nothing in the message can widen it.
    if (!_package.manifest.permissions.contains(*permission))
        return MiniAppBridgeResponse::failure(request.id, MiniAppBridgeStatus::denied,
                                              u"Mini app permission "_s + toWire(*permission) +
                                                  u" is not granted."_s);
    return std::nullopt;
}

// The synchronous way in. It goes straight to the local handlers, so room methods stay local here
// even when a transport exists.
MiniAppBridgeResponse MiniAppRuntimeController::handleMessage(const Json &message)
{
    Request request;
    if (auto refused = refusal(message, request))
        return *refused;
    return dispatchLocal(request);
}

QCoro::Task<MiniAppBridgeResponse> MiniAppRuntimeController::handleMessageAsync(Json message)
{
    Request request;
    if (auto refused = refusal(message, request))
        co_return *refused;
    // The transport is asked only after refusal has passed the request, so remote rooms need the
    // same permissions as local ones.
    if (_transport && isRoomMethod(request.method))
        co_return co_await dispatchRoomAsync(std::move(request));
    co_return dispatchLocal(request);
}

MiniAppBridgeResponse MiniAppRuntimeController::dispatchLocal(const Request &request)
{
    const QString &method = request.method;
    if (method == u"ui.showToast"_s)
        return showToast(request);
    if (method == u"ui.setKeepScreenOn"_s)
        return setKeepScreenOn(request);
    if (method == u"storage.local.get"_s)
        return storageGet(request);
    if (method == u"storage.local.set"_s)
        return storageSet(request);
    if (method == u"storage.local.remove"_s)
        return storageRemove(request);
    if (method == u"room.create"_s)
        return roomCreate(request);
    if (method == u"room.join"_s)
        return roomJoin(request);
    if (method == u"room.message"_s)
        return roomMessage(request);
    if (method == u"room.poll"_s)
        return roomPoll(request);
    if (method == u"nearby.discoverPeers"_s)
        return discoverPeers(request);
    // Only diagnostics.reportError is left at this point: refusal lets through that name and the
    // names in the permission table, and each of those has a branch above.
    return reportError(request);
}

// Newest first: an event goes in at the front and the overflow is dropped from the back, so the
// oldest are lost once maxEvents is passed. Details that are not an object are stored as an empty
// one.
void MiniAppRuntimeController::record(const QString &method, const QString &message, Json details)
{
    _events.prepend({method, message, QDateTime::currentDateTimeUtc(),
                     details.is_object() ? std::move(details) : Json::object()});
    while (_events.size() > maxEvents)
        _events.removeLast();
}

MiniAppBridgeResponse MiniAppRuntimeController::showToast(const Request &request)
{
    // "message" takes precedence, and "text" is read only when the first gives nothing.
    auto message = runtime::readText(request.params, "message");
    if (!message)
        message = runtime::readText(request.params, "text");
    if (!message || message->size() > maxToastCharacters)
        return MiniAppBridgeResponse::failure(request.id, MiniAppBridgeStatus::invalidRequest,
                                              u"Toast message must be concise text."_s);
    record(u"ui.showToast"_s, u"Toast requested."_s);
    return MiniAppBridgeResponse::success(request.id, Json{{"displayed", true}});
}

MiniAppBridgeResponse MiniAppRuntimeController::setKeepScreenOn(const Request &request)
{
    // Only the JSON value true switches it on. A missing key, the string "true" or the number 1
    // all count as off, and the request still succeeds.
    const auto enabled = request.params.find("enabled");
    const bool on =
        enabled != request.params.end() && enabled->is_boolean() && enabled->get<bool>();
    record(u"ui.setKeepScreenOn"_s,
           on ? u"Keep screen on requested."_s : u"Keep screen on cleared."_s);
    return MiniAppBridgeResponse::success(request.id, Json{{"enabled", on}});
}

MiniAppBridgeResponse MiniAppRuntimeController::storageGet(const Request &request)
{
    const auto key = runtime::readSafeText(request.params, "key", 80);
    if (!key)
        return storageKeyRefusal(request.id);
    const auto found = _storage.constFind(*key);
    Json result = Json::object();
    result["key"] = *key;
    // An unknown key is no failure: the value is null, which the page can tell from a stored empty
    // text.
    result["value"] = found == _storage.cend() ? Json(nullptr) : Json(*found);
    // Reads are logged too, so the diagnostics can tell that storage answered.
    record(u"storage.local.get"_s, *key);
    return MiniAppBridgeResponse::success(request.id, std::move(result));
}

// Judges the storage as it would be after the write. Say 100 bytes are in use, 12 of them by this
// key and its old value, and the new pair takes 32: then 100 - 12 + 32 = 120 is held against the
// limit. Landing exactly on the limit is allowed.
std::optional<QString> MiniAppRuntimeController::storageQuotaError(const QString &key,
                                                                   const QString &value) const
{
    const auto existing = _storage.constFind(key);
    // Only a new key can hit the limit on their number, so existing values can still be replaced
    // when storage is full of keys.
    if (existing == _storage.cend() && _storage.size() >= maxStorageKeys)
        return u"Storage quota exceeded: too many keys."_s;
    // Keys count as well as values, and in UTF-8 bytes: "é" is one character for size() but two
    // bytes here. The limit on a single value counts characters, so the two can differ.
    const auto entryBytes = [](const QString &k, const QString &v) {
        return qint64(k.toUtf8().size()) + qint64(v.toUtf8().size());
    };
    qint64 total = 0;
    for (auto it = _storage.cbegin(); it != _storage.cend(); ++it)
        total += entryBytes(it.key(), it.value());
    if (existing != _storage.cend())
        total -= entryBytes(key, *existing);
    if (total + entryBytes(key, value) > maxStorageBytes)
        return u"Storage quota exceeded: total storage is limited."_s;
    return std::nullopt;
}

MiniAppBridgeResponse MiniAppRuntimeController::storageSet(const Request &request)
{
    const auto key = runtime::readSafeText(request.params, "key", 80);
    if (!key)
        return storageKeyRefusal(request.id);
    const auto value = runtime::readText(request.params, "value");
    if (!value || value->size() > maxStorageValueCharacters)
        return MiniAppBridgeResponse::failure(request.id, MiniAppBridgeStatus::invalidRequest,
                                              u"Storage value must be concise text."_s);
    // Checked before the insert, so a refused write leaves the old value in place and adds no
    // event.
    if (const auto quota = storageQuotaError(*key, *value))
        return MiniAppBridgeResponse::failure(request.id, MiniAppBridgeStatus::invalidRequest,
                                              *quota);
    _storage.insert(*key, *value);
    record(u"storage.local.set"_s, *key);
    return MiniAppBridgeResponse::success(request.id, Json{{"key", *key}});
}

MiniAppBridgeResponse MiniAppRuntimeController::storageRemove(const Request &request)
{
    const auto key = runtime::readSafeText(request.params, "key", 80);
    if (!key)
        return storageKeyRefusal(request.id);
    // Removing a key that is not stored changes nothing and is still answered with success.
    _storage.remove(*key);
    record(u"storage.local.remove"_s, *key);
    return MiniAppBridgeResponse::success(request.id, Json{{"key", *key}});
}

MiniAppBridgeResponse MiniAppRuntimeController::discoverPeers(const Request &request)
{
    record(u"nearby.discoverPeers"_s, u"Nearby peer discovery requested."_s);
    return MiniAppBridgeResponse::success(request.id, Json{{"queued", true}});
}

MiniAppBridgeResponse MiniAppRuntimeController::reportError(const Request &request)
{
    // Only the kind reaches the event log, and an unknown or missing one becomes "runtime", so
    // other text in the report is not recorded.
    auto kind = runtime::readText(request.params, "kind");
    if (!kind || !runtime::isErrorKind(*kind))
        kind = u"runtime"_s;
    record(u"diagnostics.reportError"_s, u"Mini app runtime error reported ("_s + *kind + u")."_s);
    return MiniAppBridgeResponse::success(request.id, Json{{"reported", true}});
}

std::shared_ptr<MiniAppRuntimeController>
defaultMiniAppRuntimeController(const InstalledMiniAppPackage &package,
                                const std::optional<QString> &roomServerUrl,
                                const std::optional<MiniAppRoomLaunchIntent> &initialIntent)
{
    // A null transport is a normal outcome and means that dispatchLocal handles the room methods.
    // It stays null for a missing or blank address, for one without a scheme or host, and when
    // creating the client throws.
    std::unique_ptr<RemoteMiniAppRoomTransport> transport;
    const QString address = roomServerUrl.value_or(QString()).trimmed();
    if (const auto uri = LinkUri::parse(address);
        uri && !uri->scheme.isEmpty() && !uri->host.isEmpty()) {
        try {
            transport = std::make_unique<RemoteMiniAppRoomTransport>(
                std::make_shared<RemoteRoomClient>(address));
        } catch (const std::exception &) {
            // An address the client cannot use: rooms stay local.
        }
    }
    return std::make_shared<MiniAppRuntimeController>(
        package, std::make_unique<MiniAppRuntimeFileServer>(), std::move(transport), initialIntent);
}

} // namespace vantrel
