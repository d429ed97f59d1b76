/*
 * Keeps this device's seat at a Guandan table that another device hosts over the LAN link. A join
 * records its request id, room and host; takeTrusted takes an answer only when it matches them,
 * and takeAccepted then makes that room the active table. While seated, a local move goes to the
 * host and waits in _pending until its event id comes back, in an event frame or in a log, and
 * what the host sends is applied to the controller. A move that is never echoed sets _retake, so
 * the next room frame with an event list rebuilds the controller from that list.
 */
#include "application/guandan/guandan_lan_table_client.h"

#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_session_controller.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanLanTableClient::GuandanLanTableClient(LanGameLink &link, QString localDeviceId,
                                             QString instanceId,
                                             GuandanSessionController *controller, QObject *parent,
                                             Options options)
    : LanTableClient(link, std::move(localDeviceId), "Guandan",
                     u"The table's host is not reachable."_s, parent, options),
      _instanceId(std::move(instanceId).trimmed()), _controller(controller),
      _clock(options.clock ? options.clock : Clock::system())
{
}

GuandanLanTableClient::~GuandanLanTableClient() = default;

// With a null controller, join refuses, and room, closing and event frames are not taken.
void GuandanLanTableClient::setController(GuandanSessionController *controller)
{
    _controller = controller;
}

bool GuandanLanTableClient::join(const JoinRequest &request, const DeviceIdentity &identity)
{
    // A refusal here changes nothing, so an earlier join or the current table stays as it was.
    if (request.roomId.isEmpty() || !_controller || !link().device(request.hostDeviceId))
        return false;
    // Milliseconds times 1000, then a nonce that keeps two joins in the same millisecond apart:
    // room "r1" at 1700000000000 gives "r1-1700000000000000-" and the nonce.
    const QString requestId = request.roomId + u'-' +
                              QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'-' +
                              guandan_lan::newNonce();
    Json frame = Json::object();
    frame["type"] = QString::fromUtf16(LanFrameType::joinRequest);
    frame["roomId"] = request.roomId;
    frame["participant"] = request.participant.toJson();
    frame["lastSequence"] = _controller->state().lastSequence;
    frame["requestId"] = requestId;
    // Trimmed first, then cut to 32 characters, so leading spaces don't use up the limit. A
    // password of spaces alone sends no field.
    const QString typed = request.password.value_or(QString()).trimmed().left(32);
    if (!typed.isEmpty())
        frame["password"] = typed;
    const QString signingKey = identity.signingPublicKey.value_or(QString()).trimmed();
    const QString nonce = request.nonce.trimmed();
    // The proof is optional: without a signing key, a nonce or a signature the join still goes
    // out, only with no "auth". The signed payload covers the room, the identity's keys, the nonce
    // and the participant, so the fields sent below must be the same values that were signed.
    if (!signingKey.isEmpty() && !nonce.isEmpty()) {
        const Json payload =
            guandan_lan::joinAuthPayload(request.roomId, identity.id, identity.publicKey,
                                         signingKey, nonce, request.participant);
        if (const auto signature = identity.signCanonicalJson(payload);
            signature && !signature->isEmpty()) {
            Json auth = Json::object();
            auth["algorithm"] = guandan_lan::authAlgorithm;
            auth["deviceId"] = identity.id;
            auth["publicKey"] = identity.publicKey;
            auth["signingPublicKey"] = signingKey;
            auth["sessionNonce"] = nonce;
            auth["signature"] = *signature;
            frame["auth"] = auth;
        }
    }
    // Set before the frame is handed over, because repliesToJoin compares the answer with these
    // three.
    _joinRequestId = requestId;
    _joinRoomId = request.roomId;
    _joinHostDeviceId = request.hostDeviceId;
    beginJoin(request.hostDeviceId, std::move(frame));
    return true;
}

void GuandanLanTableClient::leave()
{
    _joinRequestId.reset();
    // The leave event follows: it goes to this table's host.
    leftTable(std::nullopt, std::nullopt);
    // Copied before dropTable clears both. sendEvent uses them to send the leave event that comes
    // after the seat is gone; takeAccepted forgets them at the next table.
    _leftRoomId = _roomId;
    _leftHostDeviceId = _hostDeviceId;
    dropTable();
}

void GuandanLanTableClient::sendEvent(const GuandanEventPtr &event)
{
    if (!event || event->roomId.isEmpty())
        return;
    Json frame = Json::object();
    frame["type"] = guandan_lan::eventFrame;
    frame["event"] = event->toJson();
    const auto *left = event->as<GuandanPlayerLeftEvent>();
    // Events for another room, or sent with no seat, are dropped here, except the leave of the
    // table just left.
    if (!_seated || event->roomId != _roomId) {
        // The leave of the table this device just left still reaches its host.
        if (left && event->roomId == _leftRoomId && !_leftHostDeviceId.isEmpty())
            leftTable(_leftHostDeviceId, std::move(frame));
        return;
    }
    // Every device settles its round and scores it itself.
    if (event->type() == GuandanGameEventType::score)
        return;
    // This device's own leave arriving while still seated ends the seat here, without a call to
    // leave(). The host is copied first because dropTable clears it, and the frame goes through
    // leftTable since _pending is emptied with the table.
    if (left && _controller && left->playerId == localParticipantId()) {
        const QString host = _hostDeviceId;
        dropTable();
        leftTable(host, std::move(frame));
        return;
    }
    const QString id = event->eventId;
    // An event without an id could never be matched to its echo, and one already waiting must not
    // start a second request.
    if (id.isEmpty() || _pending.contains(id))
        return;
    auto request = std::make_unique<LanPendingRequest>(
        _clock, timing().replyWait,
        LanPendingRequest::Hooks{
            .send = [this](const Json &pushed) { sendQuietly(pushed); },
            .pull = [this] { return pullTable(); },
            .stepped = [this](LanPendingRequest::Step step,
                              const QString &eventId) { eventStepped(step, eventId); }});
    LanPendingRequest &pending = *request;
    // The map owns the request before it starts, so an echo can find it. The reference stays good
    // because only the pointer moves, not the request.
    _pending.emplace(id, std::move(request));
    pending.start(id, std::move(frame));
}

// A spectator is known by the viewer id, a player by the player id; empty when that id is unset.
// Reads _controller unchecked, so the caller must test it first.
QString GuandanLanTableClient::localParticipantId() const
{
    const auto &state = _controller->state();
    const auto &id =
        state.role == GuandanParticipantRole::spectator ? state.localViewerId : state.localPlayerId;
    return id.value_or(QString());
}

QCoro::Task<void> GuandanLanTableClient::pullTable()
{
    try {
        co_await pullActiveTable();
    } catch (const std::exception &) {
        // No answer: the host watch decides whether the host has gone.
    }
}

void GuandanLanTableClient::eventStepped(LanPendingRequest::Step step, const QString &eventId)
{
    if (step != LanPendingRequest::Step::failed)
        return;
    // The host never took it: the table here shows it as done, so the host's
    // next table replaces it. A host that has gone sends none, and the watch
    // takes this device back to its lobby.
    qCWarning(lcVantrel).noquote()
        << "Guandan event never echoed by the host: event=" << diagnosticFingerprint(eventId);
    // Stays set until a room frame brings an event list, or the table is dropped.
    _retake = true;
    // Not from inside the request's own step.
    QMetaObject::invokeMethod(
        this, [this, eventId] { _pending.erase(eventId); }, Qt::QueuedConnection);
}

// Called for each event received, including other players', so an unknown id is normal and
// ignored.
void GuandanLanTableClient::acknowledge(const QString &eventId)
{
    const auto found = _pending.find(eventId);
    if (found == _pending.end())
        return;
    found->second->settle();
    _pending.erase(found);
}

// Also clears _retake: the rebuild it asks for belongs to the table whose events are dropped here.
void GuandanLanTableClient::dropPendingEvents()
{
    for (auto &[id, request] : _pending)
        request->settle();
    _pending.clear();
    _retake = false;
}

// Leaves the join and left-table fields alone: takeAccepted still needs the join's room after
// dropping the old table, and a late leave event still needs its host.
void GuandanLanTableClient::dropTable()
{
    _seated = false;
    _roomId.clear();
    _hostDeviceId.clear();
    _seats.clear();
    _away.clear();
    dropPendingEvents();
}

std::optional<QString> GuandanLanTableClient::activeHostDeviceId() const
{
    // The seat comes first: while a join to another table is open, the current host remains the
    // active one until the join is accepted.
    if (_seated)
        return _hostDeviceId;
    if (_joinRequestId)
        return _joinHostDeviceId;
    return std::nullopt;
}

bool GuandanLanTableClient::isFromActiveTable(const LanGameFrame &envelope) const
{
    // Both must match: the same host may speak of another room, and another device may name this
    // one.
    return _seated && envelope.senderDeviceId == _hostDeviceId &&
           guandan_lan::frameRoomId(envelope.frame) == _roomId;
}

Json GuandanLanTableClient::presenceFrame() const
{
    Json frame = Json::object();
    frame["type"] = QString::fromUtf16(LanFrameType::presence);
    frame["roomId"] = _roomId;
    return frame;
}

void GuandanLanTableClient::forgetJoin()
{
    qCInfo(lcVantrel) << "Guandan LAN join unanswered: given up";
    _joinRequestId.reset();
}

void GuandanLanTableClient::forgetTable()
{
    dropTable();
}

bool GuandanLanTableClient::repliesToJoin(const LanGameFrame &envelope) const
{
    const Json &frame = envelope.frame;
    if (!_joinRequestId || envelope.senderDeviceId != _joinHostDeviceId ||
        guandan_lan::frameText(frame, "roomId") != _joinRoomId)
        return false;
    const QString instance = guandan_lan::frameText(frame, "targetInstanceId");
    // Tells apart instances that share a device. It refuses only when both ids are known and
    // differ: "a" against "b" fails, while an empty id on either side passes.
    if (!instance.isEmpty() && !_instanceId.isEmpty() && instance != _instanceId)
        return false;
    return LanGameProtocol::repliesTo(frame, localDeviceId(), _joinRequestId);
}

bool GuandanLanTableClient::takeTrusted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!frame.is_object())
        throw FormatError(u"Expected an object at frame"_s);
    const QString type = guandan_lan::frameText(frame, "type");
    // Join answers are handled before the active-table test, since the answering host usually has
    // no seat here yet.
    if (type == QStringView(LanFrameType::joinAccepted) ||
        type == QStringView(LanFrameType::joinRejected)) {
        if (!repliesToJoin(envelope))
            return false;
        if (type == QStringView(LanFrameType::joinAccepted))
            takeAccepted(envelope);
        else
            takeRefused(envelope);
        return true;
    }
    if (!isFromActiveTable(envelope) || !_controller)
        return false;
    if (type == QStringView(LanFrameType::room)) {
        takeRoom(frame);
        return true;
    }
    if (type == QStringView(LanFrameType::roomClosed)) {
        // Kept for the signal, as dropTable clears _roomId before listeners are told.
        const QString room = _roomId;
        qCInfo(lcVantrel) << "Guandan table left: its host closed it";
        dropTable();
        Q_EMIT closed(room);
        return true;
    }
    if (type == QLatin1String(guandan_lan::eventFrame)) {
        const Json *event = findKey(frame, "event");
        if (!event || !event->is_object())
            throw FormatError(u"Expected an object at event"_s);
        const GuandanEventPtr taken = GuandanGameEvent::fromJson(*event);
        // The echo of this device's own event ends its wait and is still passed to the controller.
        acknowledge(taken->eventId);
        _controller->applyPublicEvent(taken);
        return true;
    }
    return false;
}

void GuandanLanTableClient::takeAccepted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const Json *participantJson = findKey(frame, "participant");
    if (!participantJson || !participantJson->is_object())
        throw FormatError(u"Expected an object at participant"_s);
    const GuandanParticipant participant = GuandanParticipant::fromJson(*participantJson);
    // Without a participant id the answer is ignored and the join stays open.
    if (participant.id.isEmpty())
        return;
    _joinRequestId.reset();
    // Accepted again into the same room, the moves still waiting for an echo are kept; a different
    // room drops them with the old table.
    if (_roomId != _joinRoomId)
        dropTable();
    _seated = true;
    _roomId = _joinRoomId;
    _hostDeviceId = envelope.senderDeviceId;
    _leftRoomId.clear();
    _leftHostDeviceId.clear();
    _seats.clear();
    _seats.learn(frame.value("playerDeviceIds", Json::object()));
    _seats.remember(localDeviceId(), participant.id);
    // Listeners learn of the seat before the first event of the log is applied.
    Q_EMIT joined(participant, _roomId);
    applyLog(findKey(frame, "events"));
}

void GuandanLanTableClient::takeRefused(const LanGameFrame &envelope)
{
    const QString reason = guandan_lan::frameText(envelope.frame, "reason");
    _joinRequestId.reset();
    qCInfo(lcVantrel).noquote() << "Guandan LAN join rejected by host: reason="
                                << diagnosticFingerprint(reason);
    Q_EMIT refused(reason, _joinRoomId);
}

void GuandanLanTableClient::takeRoom(const Json &frame)
{
    // Seats and away players are replaced, not merged, so a player missing from this frame is
    // forgotten.
    _seats.clear();
    _seats.learn(frame.value("playerDeviceIds", Json::object()));
    _away.clear();
    if (const Json *away = findKey(frame, "awayPlayerIds"); away && away->is_array()) {
        for (const Json &id : *away) {
            if (id.is_string() && _away.size() < guandan_lan::capacity)
                _away.append(
                    fromUtf8String(id.get<std::string>()).left(GuandanLanSeats::maxIdLength));
        }
    }
    const Json *events = findKey(frame, "events");
    // A room frame without an event list can't rebuild the table, so _retake waits for a later
    // one.
    if (_retake && events && events->is_array()) {
        // The table is the host's again, from its whole log.
        _retake = false;
        dropPendingEvents();
        // A copy taken before the reset, then put back so the replayed log is read from the same
        // player's seat.
        const auto player = _controller->state().localPlayerId;
        _controller->reset();
        if (player)
            _controller->setLocalPlayerId(*player);
        applyLog(events);
        Q_EMIT resynced();
        return;
    }
    applyLog(events);
}

void GuandanLanTableClient::applyLog(const Json *events)
{
    if (!events || !events->is_array() || !_controller)
        return;
    for (const auto &element : *events) {
        // Elements that aren't objects are skipped. If reading an event throws, the loop ends
        // there and the events before it stay applied.
        if (!element.is_object())
            continue;
        const GuandanEventPtr event = GuandanGameEvent::fromJson(element);
        acknowledge(event->eventId);
        _controller->applyPublicEvent(event);
    }
}

} // namespace vantrel
