// The identity, avatar, message, signal and annotation routes of LocalHttpServer.
#include "infrastructure/http/http_json_body.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_route_error.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/message_refused_error.h"
#include "infrastructure/peer/peer_request.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/errors.h"

#include <QFileInfo>

namespace vantrel {

using peer_request::trimmedText;

namespace {

// Body of the short answers; the handlers below send it only once their signal has been emitted.
Json status(const char *code)
{
    return Json{{"status", code}};
}

// Returns the error rather than throwing it, so a call site reads as a throw and the compiler sees
// the path end there. The status is always 400; a refusal with another status, such as the 403 for
// a blocked sender, is built by hand.
HttpRouteError refusal(const char *code)
{
    return HttpRouteError(400, QLatin1String(code));
}

// Goes by the file name alone and never opens the file. The name is lowered first, so "Me.JPG"
// gives image/jpeg; a name with none of the listed endings is sent as image/png.
QByteArray avatarContentType(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
        return "image/jpeg";
    if (lower.endsWith(u".gif"))
        return "image/gif";
    if (lower.endsWith(u".webp"))
        return "image/webp";
    if (lower.endsWith(u".bmp"))
        return "image/bmp";
    return "image/png";
}

} // namespace

// Builds the answer in two steps: the plain identity, then an "identityAuth" block that proves it.
// The block needs a nonce, a signing key and a signature; when one is missing the caller still
// gets the plain identity, not an error.
Json LocalHttpServer::identityAnswer(const std::optional<QString> &challengeNonce) const
{
    Json answer = _identity.toJson();
    const QString instanceId = currentLocalInstanceId();
    if (!instanceId.isEmpty())
        answer["instanceId"] = instanceId;

    // The trimmed nonce is both signed and echoed, so " abc " comes back as "abc". A nonce of
    // blanks counts as none.
    const QString nonce = challengeNonce.value_or(QString()).trimmed();
    const QString signingKey = _identity.signingPublicKey.value_or(QString()).trimmed();
    if (nonce.isEmpty() || signingKey.isEmpty())
        return answer;
    // One optional feeds both the payload and the block below, so the instance id is in both or in
    // neither.
    const std::optional<QString> signedInstance =
        instanceId.isEmpty() ? std::nullopt : std::optional<QString>(instanceId);
    // The payload always names its purpose, so the nonce a caller picks can
    // never make this a signature over anything else.
    const Json payload = DeviceIdentity::identityChallengePayload(
        nonce, _identity.id, signedInstance, _identity.publicKey, signingKey);
    const auto signature = _identity.signCanonicalJson(payload);
    if (!signature || signature->isEmpty())
        return answer;
    // Repeats the values that went into the payload, so that a verifier can rebuild what was
    // signed. A field changed in one place must change in the other.
    Json auth = Json::object();
    auth["algorithm"] = signedPayloadAlgorithm;
    auth["challengeNonce"] = nonce;
    auth["deviceId"] = _identity.id;
    auth["publicKey"] = _identity.publicKey;
    auth["signingPublicKey"] = signingKey;
    auth["signature"] = *signature;
    if (signedInstance)
        auth["instanceId"] = *signedInstance;
    answer["identityAuth"] = auth;
    return answer;
}

QCoro::Task<void> LocalHttpServer::handleIdentity(RequestPtr request, ReplyPtr reply)
{
    const Json sender = readIdentityQuerySender(*request);
    const auto endpoint = request->queryValue(QStringLiteral("senderEndpoint"));
    // Must outlive the call below, which takes a pointer to it. A null pointer says that no
    // endpoint was given, which differs from an empty one.
    const Json endpointJson = endpoint ? Json(*endpoint) : Json();
    emitSenderDevice(sender, endpoint ? &endpointJson : nullptr, observedRemoteHost(*request));
    const QString senderId = trimmedText(sender, "id").value_or(QString());
    const QString session =
        request->queryValue(QStringLiteral("groupSessionId")).value_or(QString()).trimmed();
    // A join needs all three: an endpoint in the query, a sender id and a session that is not
    // blank. Without them the request is still answered as a plain identity query.
    if (endpoint && !senderId.isEmpty() && !session.isEmpty())
        Q_EMIT faceToFaceGroupJoinRequested(session, senderId);
    reply->sendJson(identityAnswer(request->queryValue(QStringLiteral("challengeNonce"))));
    // Nothing here waits, but without a co_return the function would be no coroutine and would
    // have to return a Task itself.
    co_return;
}

QCoro::Task<void> LocalHttpServer::handleAvatar(RequestPtr request, ReplyPtr reply)
{
    Q_UNUSED(request);
    const QString path = _identity.avatarImagePath.value_or(QString()).trimmed();
    // isFile is false for a missing path and for a directory alike; both get a 404 with an empty
    // body.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        reply->setStatus(404);
        reply->send(QByteArray());
        co_return;
    }
    reply->setHeader("content-type", avatarContentType(path));
    reply->setHeader("X-Vantrel-Avatar-Version",
                     _identity.avatarImageVersion().value_or(QString()).toUtf8());
    // Waiting here keeps this coroutine, and with it its hold on the reply, until sendFile is
    // done.
    co_await reply->sendFile(path);
}

// The shared first half of the message, signal and annotation routes: read the body, find the
// sender, open the payload. A refusal is thrown; an empty result means only that the server went
// away during the read, so callers must stop without replying.
QCoro::Task<std::optional<LocalHttpServer::SealedRequest>>
LocalHttpServer::openPeerRequest(RequestPtr request, QString purpose)
{
    // Taken before the wait, since the server may be destroyed while the body arrives. No member
    // may be touched afterwards until this is checked.
    QPointer<LocalHttpServer> self(this);
    SealedRequest sealed;
    sealed.body = co_await readJsonObjectBody(request, maxJsonBodyBytes, maxJsonBodyCharacters);
    if (!self)
        co_return std::nullopt;
    sealed.sender = senderOf(sealed.body);
    const Json *envelope = findKey(sealed.body, "encryptedPayload");
    if (senderRequiresEncryption(sealed.sender) && !(envelope && envelope->is_object()))
        throw refusal("encryption_required");
    sealed.inner = readMaybeEncryptedPayload(*request, sealed.body, purpose, sealed.sender,
                                             &sealed.sealedWithKey);
    // Must follow the opening, which fills in sealedWithKey.
    noteSealedSender(sealed.sender, sealed.sealedWithKey, *request);
    co_return sealed;
}

QCoro::Task<void> LocalHttpServer::handleMessage(RequestPtr request, ReplyPtr reply)
{
    QPointer<LocalHttpServer> self(this);
    // Both checks are needed: the first covers a server lost during the read, the second one lost
    // before this coroutine resumes.
    const auto sealed = co_await openPeerRequest(request, purpose::message);
    if (!sealed || !self)
        co_return;
    const QString content = trimmedText(sealed->inner, "content").value_or(QString());
    const auto group = readGroup(sealed->inner);
    // Comes before the checks below, so a sender whose message is then refused as empty or blocked
    // has been passed on all the same.
    emitSenderDevice(sealed->sender, findKey(sealed->body, "senderEndpoint"),
                     observedRemoteHost(*request));
    if (content.isEmpty())
        throw refusal("content_required");
    const QString senderId =
        readOptionalString(sealed->sender, "id").value_or(QStringLiteral("unknown"));
    // Refused rather than dropped in silence: the sender must not show it as sent.
    if (_isBlocked && _isBlocked(senderId))
        throw HttpRouteError(403, QLatin1String(peer_refusal::senderBlocked));
    IncomingMessage message;
    message.id = IncomingMessage::newId();
    message.deviceId = senderId;
    message.deviceName =
        readOptionalString(sealed->sender, "name").value_or(QStringLiteral("Unknown device"));
    message.kind = messageKindFromWire(
        readOptionalString(sealed->inner, "type").value_or(QStringLiteral("text")));
    // The trimmed text is what is delivered: "  hi " arrives as "hi".
    message.content = content;
    message.receivedAt = QDateTime::currentDateTime();
    message.isOutbound = false;
    if (group) {
        message.groupId = group->id;
        message.groupName = group->name;
        message.groupMembers = group->members;
    }
    message.sealedWithKey = sealed->sealedWithKey;
    // Directly connected slots run before the reply goes out. Nothing after this line uses the
    // server, so it needs no further check of self.
    Q_EMIT incomingMessage(message);
    reply->sendJson(status("ok"));
}

Json LocalHttpServer::signalObject(const SealedRequest &sealed) const
{
    // The signal speaks for the device whose request (and key) carried it: a
    // payload that names another sender is refused, and the sender fields
    // come from the request's sender.
    Json object = sealed.inner;
    const Json &sender = sealed.sender;
    // Gives the first key that holds a value, so senderDeviceId is preferred to senderId. It reads
    // object, so it must be called before the aliases are erased.
    const auto claimed =
        [&](std::initializer_list<std::string_view> keys) -> std::optional<QString> {
        for (const auto key : keys) {
            if (auto value = readOptionalString(object, key))
                return value;
        }
        return std::nullopt;
    };
    const auto senderId = readOptionalString(sender, "id");
    const auto senderKey = readOptionalString(sender, "publicKey");
    const auto claimedId = claimed({"senderDeviceId", "senderId"});
    const auto claimedKey = claimed({"senderPublicKey"});
    // Only two present values can clash; one missing on either side is no conflict.
    if ((senderId && claimedId && *claimedId != *senderId) ||
        (senderKey && claimedKey && *claimedKey != *senderKey))
        throw VantrelError(QStringLiteral("The signal names another sender than the request."));
    struct Alias
    {
        const char *nested;
        const char *keys[2];
    };
    // Pairs each sender field with the flat names a payload may use for it; nullptr fills the
    // unused second place.
    static constexpr Alias aliases[] = {
        {"id", {"senderDeviceId", "senderId"}},
        {"name", {"senderDeviceName", "senderName"}},
        {"platform", {"senderPlatform", nullptr}},
        {"publicKey", {"senderPublicKey", nullptr}},
        {"avatarEmoji", {"senderAvatarEmoji", nullptr}},
    };
    for (const Alias &alias : aliases) {
        // A flat name goes only when the sender has that field itself. With sender id "A" and a
        // payload holding senderDeviceId "A" and senderId "B", both flat names are erased and the
        // nested "A" remains.
        if (!readOptionalString(sender, alias.nested))
            continue;
        for (const char *key : alias.keys) {
            // The padding must be skipped: a null pointer is no valid key for erase.
            if (key)
                object.erase(key);
        }
    }
    object["sender"] = sender;
    // The endpoint comes from the request's outer body alone; one inside the payload is
    // overwritten or removed.
    if (const Json *endpoint = findKey(sealed.body, "senderEndpoint"))
        object["senderEndpoint"] = *endpoint;
    else
        object.erase("senderEndpoint");
    return object;
}

QCoro::Task<void> LocalHttpServer::handleCallSignal(RequestPtr request, ReplyPtr reply)
{
    QPointer<LocalHttpServer> self(this);
    const auto sealed = co_await openPeerRequest(request, purpose::callSignal);
    if (!sealed || !self)
        co_return;
    emitSenderDevice(sealed->sender, findKey(sealed->body, "senderEndpoint"),
                     observedRemoteHost(*request));
    // Checked on the opened payload before the signal is built, so a blank id gets its own error
    // code.
    if (trimmedText(sealed->inner, "callId").value_or(QString()).isEmpty())
        throw refusal("call_id_required");
    const LanCallSignal signal = LanCallSignal::fromJson(signalObject(*sealed));
    Q_EMIT callSignalReceived(signal);
    reply->sendJson(status("ok"));
}

QCoro::Task<void> LocalHttpServer::handleGroupCallSignal(RequestPtr request, ReplyPtr reply)
{
    QPointer<LocalHttpServer> self(this);
    const auto sealed = co_await openPeerRequest(request, purpose::groupCallSignal);
    if (!sealed || !self)
        co_return;
    emitSenderDevice(sealed->sender, findKey(sealed->body, "senderEndpoint"),
                     observedRemoteHost(*request));
    // Checked in this order, and the first blank one names the error: with roomId and
    // participantId both missing the answer is room_id_required.
    for (const auto &[key, code] :
         {std::pair{"callId", "call_id_required"}, std::pair{"roomId", "room_id_required"},
          std::pair{"participantId", "participant_id_required"}}) {
        if (trimmedText(sealed->inner, key).value_or(QString()).isEmpty())
            throw refusal(code);
    }
    const LanGroupCallSignal signal = LanGroupCallSignal::fromJson(signalObject(*sealed));
    Q_EMIT groupCallSignalReceived(signal);
    reply->sendJson(status("ok"));
}

QCoro::Task<void> LocalHttpServer::handleAnnotationEvent(RequestPtr request, ReplyPtr reply)
{
    QPointer<LocalHttpServer> self(this);
    const auto sealed = co_await openPeerRequest(request, purpose::annotationEvent);
    if (!sealed || !self)
        co_return;
    emitSenderDevice(sealed->sender, findKey(sealed->body, "senderEndpoint"),
                     observedRemoteHost(*request));
    // Both ids share one code, so the answer does not tell which was blank.
    if (trimmedText(sealed->inner, "sessionId").value_or(QString()).isEmpty() ||
        trimmedText(sealed->inner, "assetId").value_or(QString()).isEmpty())
        throw refusal("annotation_target_required");
    // The opened request is const, so the sender id is filled in on a copy.
    Json object = sealed->inner;
    object["senderDeviceId"] =
        readOptionalString(sealed->inner, "senderDeviceId")
            .value_or(readOptionalString(sealed->sender, "id").value_or(QStringLiteral("unknown")));
    const AnnotationEvent event = AnnotationEvent::fromJson(object);
    Q_EMIT annotationEventReceived(event);
    reply->sendJson(status("ok"));
}

} // namespace vantrel
