// The frame and snapshot routes of the five games in LocalHttpServer.
#include "infrastructure/http/http_json_body.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_route_error.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/peer_request.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/lan_address.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QCoreApplication>

namespace vantrel {

LanFrameSnapshotProvider LocalHttpServer::snapshotProvider(LanGame game) const
{
    const auto it = _snapshotProviders.find(game);
    return it == _snapshotProviders.end() ? LanFrameSnapshotProvider() : it->second;
}

frame_freshness::Stamp LocalHttpServer::takeFreshFrame(LanGame game, const Json &sender,
                                                       const Json &opened,
                                                       const QString &openedWith,
                                                       std::chrono::milliseconds began)
{
    const char *refusal = nullptr;
    const std::optional<frame_freshness::Stamp> stamp = frame_freshness::stampOf(opened);
    const auto claimedInstance = peer_request::trimmedText(sender, "instanceId");
    if (!stamp ||
        (claimedInstance && !claimedInstance->isEmpty() && *claimedInstance != stamp->instanceId)) {
        refusal = "freshness_required";
    } else {
        const auto known = knownKeyFor(sender);
        const bool held = known && *known == openedWith;
        switch (_frameWindow.take(openedWith, *stamp, held, began)) {
        case FrameReplayWindow::Verdict::fresh:
            return *stamp;
        case FrameReplayWindow::Verdict::replayed:
            refusal = "replayed_frame";
            break;
        case FrameReplayWindow::Verdict::busy:
            refusal = "server_busy";
            break;
        }
    }
    // One line a second at most: replays cost a sender nothing.
    const auto now = std::chrono::steady_clock::now();
    if (now - _lastFrameRefusalLog >= std::chrono::seconds(1)) {
        _lastFrameRefusalLog = now;
        qCInfo(lcVantrel).noquote()
            << "frame refused:" << refusal << "game=" << lanGameRoute(game).path << "sender="
            << diagnosticFingerprint(readOptionalString(sender, "id").value_or(QString()));
    }
    throw HttpRouteError(QLatin1String(refusal) == u"server_busy" ? 503 : 400,
                         QString::fromLatin1(refusal));
}

QCoro::Task<void> LocalHttpServer::handleGameFrame(LanGame game, RequestPtr request, ReplyPtr reply)
{
    const LanGameRoute &route = lanGameRoute(game);
    QPointer<LocalHttpServer> self(this);
    // When the frame began to come: a large one still arriving is not late
    // behind a small one sent after it.
    const auto began = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Frames (reveals, whole rooms) may outgrow the JSON limit of the other routes.
    const Json body = co_await readJsonObjectBody(request, maxFrameBodyBytes, maxFrameBodyBytes);
    if (!self)
        co_return;
    const Json &sender = senderOf(body);
    const Json *envelope = findKey(body, "encryptedPayload");
    const Json *keyValue = findKey(sender, "publicKey");
    // Every frame travels sealed, whatever version the sender claims; a key
    // that is no text is no usable key.
    const auto senderKey =
        keyValue && keyValue->is_string()
            ? std::optional<QString>(fromUtf8String(keyValue->get_ref<const std::string &>()))
            : std::nullopt;
    if (!(envelope && envelope->is_object() && senderKey &&
          SecureTransferCodec::canEncrypt(_identity, *senderKey)))
        throw HttpRouteError(400, QStringLiteral("encryption_required"));
    QString openedWith;
    Json opened =
        readMaybeEncryptedPayload(*request, body, route.framePurpose, sender, &openedWith);
    noteSealedSender(sender, openedWith, *request);
    if (game == LanGame::guandan)
        emitSenderDevice(sender, findKey(body, "senderEndpoint"), observedRemoteHost(*request));
    if (!readOptionalObject(opened, "frame"))
        throw HttpRouteError(400, route.refusalCode);
    const frame_freshness::Stamp stamp = takeFreshFrame(game, sender, opened, openedWith, began);
    LanGameFrame published;
    published.senderDeviceId = readOptionalString(sender, "id").value_or(QStringLiteral("unknown"));
    published.senderName =
        readOptionalString(sender, "name").value_or(QStringLiteral("Unknown device"));
    published.frame = std::move(opened["frame"]);
    published.senderEndpoint = readOptionalString(body, "senderEndpoint");
    auto instanceId = readOptionalString(sender, "instanceId");
    if (instanceId) {
        *instanceId = instanceId->trimmed();
        if (instanceId->isEmpty())
            instanceId.reset();
    }
    published.senderInstanceId = instanceId;
    published.senderPlatform = readOptionalString(sender, "platform");
    published.senderPublicKey = senderKey;
    published.remoteAddress = unmappedAddress(request->remoteAddress()).toString();
    published.envelopeNonce = readOptionalString(*envelope, "nonce");
    // Whoever reads the frame can tell it from the sender's older ones.
    published.seal = LanFrameSeal{stamp.instanceId, stamp.sequence};
    // The frame's handlers run on a turn of their own, as queued slots
    // would, but before the reply: until then the request holds the memory
    // its frame takes against the body budget, so frames waiting for their
    // handlers never add up past it.
    Completer<void> turn;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [turn]() mutable { turn.complete(); }, Qt::QueuedConnection);
    co_await turn;
    if (!self)
        co_return;
    Q_EMIT gameFrameReceived(game, published);
    if (!self)
        co_return;
    reply->sendJson(Json{{"status", "ok"}});
}

QCoro::Task<void> LocalHttpServer::handleGameFrameSnapshot(LanGame game, RequestPtr request,
                                                           ReplyPtr reply)
{
    const LanGameRoute &route = lanGameRoute(game);
    const Json sender = readIdentityQuerySender(*request);
    const auto viewerKey = readOptionalString(sender, "publicKey");
    const auto viewerId = readOptionalString(sender, "id");
    if (game == LanGame::guandan) {
        const auto endpoint = request->queryValue(QStringLiteral("senderEndpoint"));
        const Json endpointJson = endpoint ? Json(*endpoint) : Json();
        emitSenderDevice(sender, endpoint ? &endpointJson : nullptr, observedRemoteHost(*request));
    }
    // Every game's provider learns the viewer's key, so that a seat's hidden
    // view can be kept for the key that joined it.
    // The puller's nonce goes into the sealed answer, so that an answer
    // recorded for another pull is refused.
    const auto pullNonce = request->queryValue(QLatin1String(frame_freshness::pullNonceKey));
    if (pullNonce && pullNonce->trimmed().size() > frame_freshness::maxPullNonceLength)
        throw HttpRouteError(400, QStringLiteral("invalid_pull_nonce"));
    const LanFrameSnapshotProvider provider = snapshotProvider(game);
    const std::optional<Json> answer = provider ? provider(viewerId, viewerKey) : std::nullopt;
    if (!answer) {
        reply->sendJson(Json{{"status", "ok"}});
        co_return;
    }
    if (!viewerKey || !SecureTransferCodec::canEncrypt(_identity, *viewerKey))
        throw HttpRouteError(400, QStringLiteral("encryption_required"));
    Json content{{"frame", *answer}};
    if (pullNonce && !pullNonce->trimmed().isEmpty())
        content[frame_freshness::pullNonceKey] = pullNonce->trimmed();
    Json sealed =
        SecureTransferCodec::encryptJson(_identity, route.snapshotPurpose, *viewerKey, content);
    Json result = Json::object();
    result["status"] = "ok";
    result["encryptedPayload"] = std::move(sealed);
    reply->sendJson(result);
}

} // namespace vantrel
