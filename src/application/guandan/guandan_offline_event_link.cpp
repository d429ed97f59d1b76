/*
 * Runs the Guandan nearby link over a routed peer transport. start() stores who this device is,
 * subscribes to the transport, then advertises and discovers; from there handleTransportEvent()
 * drives the rest, asking for connections, accepting them and sending a hello on each new one.
 * Bytes that come in go through handleBytes(), which turns hellos into the peers signal and
 * encrypted event frames into the events signal. Connected endpoints and known peers are kept by
 * endpoint id and dropped together in forget(). After stop() has finished, start() answers false.
 */
#include "application/guandan/guandan_offline_event_link.h"

#include "domain/core/record_json.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/async.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Logs the endpoint only as a fingerprint, so its id stays out of the log.
void dropFrame(const QString &endpointId, const QString &reason)
{
    qCInfo(lcVantrel).noquote() << "Guandan nearby frame dropped endpoint="
                                << diagnosticFingerprint(endpointId) << "reason=" << reason;
}

// Makes an empty string count as absent, so the value_or fallbacks in the peer reader cover both
// cases.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

void GuandanOfflineSessionBinding::cancel()
{
    // The list is emptied before the connections are cut, so a second cancel finds nothing to do.
    for (const auto &subscription : std::exchange(_subscriptions, {}))
        QObject::disconnect(subscription);
}

// Answers none only when the sender is missing or not an object; absent fields get a fallback
// instead. A sender holding just deviceName "Tablet" on endpoint "e1" becomes device "e1", shown
// as "Tablet", in the player role.
std::optional<GuandanOfflinePeer> readGuandanOfflinePeer(const QString &endpointId,
                                                         const Json *sender)
{
    if (!sender || !sender->is_object())
        return std::nullopt;
    GuandanOfflinePeer peer;
    peer.endpointId = endpointId;
    peer.deviceId = nonBlank(readOptionalString(*sender, "deviceId")).value_or(endpointId);
    const auto participantName = nonBlank(readOptionalString(*sender, "participantName"));
    const auto deviceName = nonBlank(readOptionalString(*sender, "deviceName"));
    peer.displayName = participantName.value_or(deviceName.value_or(endpointId));
    const QString role = readOptionalString(*sender, "role").value_or(QString());
    // An absent or unknown role reads as player.
    peer.role = role == u"spectator"_s       ? GuandanParticipantRole::spectator
                : role == u"table_display"_s ? GuandanParticipantRole::tableDisplay
                                             : GuandanParticipantRole::player;
    peer.participantId = readOptionalString(*sender, "participantId");
    if (const Json *seat = presentValue(*sender, "seat"); seat && seat->is_string())
        peer.seat = guandanSeatFromWire(fromUtf8String(seat->get_ref<const std::string &>()));
    peer.teamId = readOptionalString(*sender, "teamId");
    // A room without an id is left out, and the peer itself is still returned.
    if (const Json *room = readOptionalObject(*sender, "room")) {
        GuandanOfflineRoom advert = GuandanOfflineRoom::fromJson(*room);
        if (!advert.id.isEmpty())
            peer.room = std::move(advert);
    }
    peer.publicKey = readOptionalString(*sender, "publicKey");
    readOptionalString(*sender, "signingPublicKey");
    readOptionalString(*sender, "instanceId");
    return peer;
}

// The transport is made a child of the link, so Qt deletes it along with the link. The static
// local registers the peer type once, however many links are made, so that queued signals can
// carry it.
GuandanOfflineEventLink::GuandanOfflineEventLink(QList<OfflinePeerTransport *> candidates,
                                                 QObject *parent)
    : QObject(parent), _transport(new RoutedOfflinePeerTransport(std::move(candidates), this))
{
    static const int registered = qRegisterMetaType<GuandanOfflinePeer>();
    Q_UNUSED(registered);
}

GuandanOfflineEventLink::~GuandanOfflineEventLink()
{
    // Cut before the members go, so that a late transport event cannot reach a half-destroyed
    // link.
    disconnect(_subscription);
}

Json GuandanOfflineEventLink::helloMetadata() const
{
    // Stays an empty object until start() has set both identity and participant. Optional fields
    // are left out rather than written as null. The keys are the ones readGuandanOfflinePeer()
    // looks for on the other side, so the two must change together.
    Json metadata = Json::object();
    if (!_identity || !_participant)
        return metadata;
    metadata["deviceId"] = _identity->id;
    metadata["deviceName"] = _identity->name;
    metadata["platform"] = _identity->platform;
    metadata["publicKey"] = _identity->publicKey;
    if (_identity->signingPublicKey)
        metadata["signingPublicKey"] = *_identity->signingPublicKey;
    if (const QString instance = _identity->instanceId.trimmed(); !instance.isEmpty())
        metadata["instanceId"] = instance;
    metadata["participantId"] = _participant->id;
    metadata["participantName"] = _participant->displayName;
    metadata["role"] = toWire(_participant->role);
    if (_participant->seat)
        metadata["seat"] = toWire(*_participant->seat);
    if (_participant->teamId)
        metadata["teamId"] = *_participant->teamId;
    if (_room)
        metadata["room"] = _room->toJson();
    return metadata;
}

std::optional<GuandanOfflinePeer> GuandanOfflineEventLink::peer(const QString &endpointId) const
{
    for (const auto &known : _peers) {
        if (known.endpointId == endpointId)
            return known;
    }
    return std::nullopt;
}

// On a link already running this is a refresh: the new identity, participant and room replace the
// old ones, and each connected endpoint gets another hello carrying them. Otherwise it answers
// true only once both advertising and discovery have started.
QCoro::Task<bool> GuandanOfflineEventLink::start(DeviceIdentity identity,
                                                 GuandanParticipant participant,
                                                 std::optional<GuandanOfflineRoom> room)
{
    // The link may be deleted while this coroutine waits, so self is checked after each wait
    // before a member is touched again.
    QPointer<GuandanOfflineEventLink> self(this);
    _identity = std::move(identity);
    _participant = std::move(participant);
    _room = std::move(room);
    if (_closed)
        co_return false;
    if (_running) {
        // A copy, since the connected list can change while a hello is being sent.
        const QStringList endpoints = _connected;
        for (const auto &endpoint : endpoints) {
            co_await sendHello(endpoint);
            if (!self)
                co_return false;
        }
        co_return true;
    }
    try {
        const bool available = co_await _transport->isAvailable();
        if (!self || !available)
            co_return false;
        // Subscribed before advertising begins, so that a peer that answers at once is not missed.
        // The return above comes before this and has nothing to undo.
        _subscription = connect(_transport, &OfflinePeerTransport::eventReceived, this,
                                &GuandanOfflineEventLink::handleTransportEvent);
        const QString id = QString::fromLatin1(serviceId);
        co_await _transport->startAdvertising(id, _identity->name,
                                              ChannelValue::fromJson(helloMetadata()));
        if (!self)
            co_return false;
        co_await _transport->startDiscovery(id, ChannelValue::fromJson(helloMetadata()));
        if (!self)
            co_return false;
        _running = true;
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        qCInfo(lcVantrel).noquote() << "Guandan nearby link did not start:" << errorText(error);
    }
    // Reached only after an exception. Dropping the subscription here keeps a later start() from
    // handling each transport event twice.
    disconnect(_subscription);
    _subscription = {};
    _running = false;
    co_return false;
}

// The subscription goes before the wait, so events raised while the transport stops are not
// handled. A transport that throws still leaves the link closed.
QCoro::Task<void> GuandanOfflineEventLink::stop()
{
    QPointer<GuandanOfflineEventLink> self(this);
    _running = false;
    disconnect(_subscription);
    _subscription = {};
    try {
        co_await _transport->stop();
    } catch (const std::exception &) {
        // The transport's own failure to stop changes nothing here.
    }
    if (self)
        _closed = true;
}

GuandanOfflineSessionBinding
GuandanOfflineEventLink::bindSession(std::function<void(const GuandanOfflinePeer &)> onPeer)
{
    GuandanOfflineSessionBinding binding;
    // The link itself is the connection's context, so Qt ends the connection when the link goes,
    // not when something onPeer refers to does. Peers already known are not announced again to a
    // new binding.
    binding._subscriptions.append(
        connect(this, &GuandanOfflineEventLink::peers, this, std::move(onPeer)));
    return binding;
}

void GuandanOfflineEventLink::handleTransportEvent(const OfflinePeerEvent &event)
{
    if (_closed)
        return;
    if (const auto *found = std::get_if<OfflinePeerFound>(&event)) {
        // This handler cannot wait, so the transport's coroutines are spawned and run on their
        // own.
        spawn(_transport->requestConnection(found->peer.endpointId,
                                            ChannelValue::fromJson(helloMetadata())),
              u"Guandan nearby connection request"_s);
    } else if (const auto *changed = std::get_if<OfflinePeerConnectionChanged>(&event)) {
        switch (changed->state) {
        case OfflinePeerConnectionState::connecting:
            break;
        case OfflinePeerConnectionState::awaitingAcceptance:
            spawn(_transport->acceptConnection(changed->endpointId, true),
                  u"Guandan nearby connection acceptance"_s);
            break;
        case OfflinePeerConnectionState::connected:
            // A connection reported twice is listed once, yet it gets a hello each time.
            if (!_connected.contains(changed->endpointId))
                _connected.append(changed->endpointId);
            spawn(sendHello(changed->endpointId), u"Guandan nearby hello"_s);
            break;
        case OfflinePeerConnectionState::disconnected:
        case OfflinePeerConnectionState::failed:
            forget(changed->endpointId);
            break;
        }
    } else if (const auto *lost = std::get_if<OfflinePeerLost>(&event)) {
        forget(lost->endpointId);
    } else if (const auto *bytes = std::get_if<OfflinePeerBytesReceived>(&event)) {
        handleBytes(bytes->endpointId, bytes->payload);
    }
}

// Takes the endpoint by value because the coroutine can outlast its caller's string. The metadata
// is built at the moment of sending, so it reflects the latest start(). No member is used after
// the wait, so no check on the link is needed.
QCoro::Task<void> GuandanOfflineEventLink::sendHello(QString endpointId)
{
    Json frame = Json::object();
    frame["type"] = helloFrameType;
    frame["sentAt"] = formatIso8601(QDateTime::currentDateTime());
    frame["sender"] = helloMetadata();
    try {
        co_await _transport->sendBytes(endpointId, compactJson(frame));
    } catch (const std::exception &) {
        // A hello that does not arrive is sent again on the next connection.
    }
}

void GuandanOfflineEventLink::forget(const QString &endpointId)
{
    _connected.removeAll(endpointId);
    _peers.removeIf([&](const auto &peer) { return peer.endpointId == endpointId; });
    // Emitted even for an endpoint that was not known. A disconnect followed by a loss reports the
    // same endpoint twice, so receivers must accept repeats.
    Q_EMIT lostPeers(endpointId);
}

// Keeps one entry per endpoint: a newer peer replaces the old one in its place in the list. The
// signal goes out for replacements too, so listeners hear of a peer again with each hello and each
// opened event.
void GuandanOfflineEventLink::remember(const GuandanOfflinePeer &peer)
{
    bool replaced = false;
    for (auto &known : _peers) {
        if (known.endpointId == peer.endpointId) {
            known = peer;
            replaced = true;
        }
    }
    if (!replaced)
        _peers.append(peer);
    if (!_closed)
        Q_EMIT peers(peer);
}

void GuandanOfflineEventLink::handleBytes(const QString &endpointId, const QByteArray &bytes)
{
    Json frame;
    try {
        frame = parseJson(bytes);
    } catch (const std::exception &) {
        // The parser's message quotes the bytes; keep them out of the log.
        return dropFrame(endpointId, u"not UTF-8 JSON"_s);
    }
    // Covers everything after parsing, including decryption and reading the event, so that an
    // exception becomes a dropped frame and does not escape into the transport's signal.
    try {
        if (!frame.is_object())
            return dropFrame(endpointId, u"not an object"_s);
        const Json *type = presentValue(frame, "type");
        if (!type || !type->is_string())
            return dropFrame(endpointId, u"no type"_s);
        // A frame of another type, or a hello whose sender is not an object, is passed over
        // without a log line.
        if (*type == helloFrameType) {
            if (const auto peer = readGuandanOfflinePeer(endpointId, presentValue(frame, "sender")))
                remember(*peer);
        } else if (*type == eventFrameType) {
            handleEventFrame(endpointId, frame);
        }
    } catch (const std::exception &error) {
        dropFrame(endpointId, errorText(error));
    }
}

void GuandanOfflineEventLink::handleEventFrame(const QString &endpointId, const Json &frame)
{
    const Json *payload = readOptionalObject(frame, "encryptedPayload");
    if (!payload)
        return dropFrame(endpointId, u"no encrypted payload"_s);
    const auto sender = readGuandanOfflinePeer(endpointId, presentValue(frame, "sender"));
    if (!_identity || !sender || !sender->publicKey)
        return dropFrame(endpointId, u"no key to open the payload"_s);
    const Json clear = SecureTransferCodec::decryptJson(*_identity, purpose::guandanEvent,
                                                        *sender->publicKey, *payload);
    // Comes after decryption, so a payload that throws there leaves the known peer as it was. It
    // also means listeners get the peer before its event.
    remember(*sender);
    const Json *event = presentValue(clear, "event");
    if (!event || !event->is_object())
        return;
    const GuandanEventPtr read = GuandanGameEvent::fromJson(*event);
    // Listeners to the peers signal have run since the closed flag was last checked on entry, so
    // it is checked again.
    if (!_closed)
        Q_EMIT events(read);
}

} // namespace vantrel
