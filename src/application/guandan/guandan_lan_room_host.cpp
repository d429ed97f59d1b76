/*
 * Runs one Guandan table for devices on the local network, on top of a session controller that
 * holds the event log. A join is decided by the seat map and then applied to the controller; an
 * event from a seat is checked against the place its sender holds, applied, and sent out again cut
 * for each viewer. The other way round, the controller's signals forward its own events and queue
 * a pass that refreshes robot, seats and lobby. These paths share the room id, the challenge, the
 * seat map and the relayed events. The controller may be null, so methods that use it test for
 * that first.
 */
#include "application/guandan/guandan_lan_room_host.h"

#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_session_controller.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/text_format.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Types only the host of a table makes: a client's copy would rewrite the
// room or its participants.
bool isHostOnlyEvent(GuandanGameEventType type)
{
    switch (type) {
    case GuandanGameEventType::roomCreated:
    case GuandanGameEventType::playerJoined:
    case GuandanGameEventType::roomSettingsChanged:
    case GuandanGameEventType::snapshot:
        return true;
    // Every type not listed passes this test, so a new event type that only the host may make has
    // to be added above, or handleEvent will take it from a client.
    default:
        return false;
    }
}

} // namespace

GuandanLanRoomHost::GuandanLanRoomHost(LanGameLink &link, Options options,
                                       GuandanSessionController *controller, QObject *parent)
    : LanRoomHost(link, options, "Guandan", parent), _sessionNonce(guandan_lan::newNonce()),
      _fillIn(options.clock, options.robotDelay)
{
    setPassword(options.password);
    setController(controller);
    // The room id is read once, here, and not in setController. A controller set later must
    // therefore hold the same room: events with another room id are not forwarded, and joins are
    // still matched against this one.
    if (_controller)
        _roomId = _controller->state().roomId.value_or(QString());
    // The host's own device gets a seat entry too, so it is listed in playerDeviceIds and counts
    // as a seated player when handleEvent looks for an empty table. The parameter hides the base's
    // options(), hence this->options().
    if (const auto &host = this->options().hostDeviceId; host && _controller) {
        if (const auto player = _controller->state().localPlayerId)
            _seats.remember(*host, *player);
    }
}

GuandanLanRoomHost::~GuandanLanRoomHost() = default;

void GuandanLanRoomHost::setController(GuandanSessionController *controller)
{
    // The old connections go first. Otherwise a replaced controller would still feed this table,
    // and setting the same controller twice would send each of its events twice.
    disconnect(_outbound);
    disconnect(_changed);
    _controller = controller;
    _fillIn.setController(controller);
    if (!controller)
        return;
    _outbound = connect(controller, &GuandanSessionController::outboundEvent, this,
                        [this](const GuandanEventPtr &event) {
                            if (event && event->roomId == _roomId)
                                sendToTable(event);
                        });
    // After the nested folds of one change have all published.
    _changed = connect(controller, &GuandanSessionController::changed, this, [this] {
        // Several changes before the event loop runs again end in a single pass: the first sets
        // the flag and queues followTable, the rest return here.
        if (_followQueued)
            return;
        _followQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { followTable(); }, Qt::QueuedConnection);
    });
}

void GuandanLanRoomHost::setPassword(const QString &password)
{
    _password = password.trimmed().left(32);
}

void GuandanLanRoomHost::followTable()
{
    // Cleared before any work, so that a change raised while this pass runs, for instance by the
    // fill-in's play, queues another pass and is not lost.
    _followQueued = false;
    _fillIn.play();
    // The seats get their view of every change; the lobby hears the room
    // again only when what it shows moved, not once per card.
    scheduleSnapshotPush();
    Json room = roomFrame();
    // The frame is built from the challenge, the seat map and the away players as well as the
    // table, so a move in those is also noticed on the next pass.
    if (room == _lastAnnouncedRoom)
        return;
    _lastAnnouncedRoom = std::move(room);
    announce();
}

// Goes from away device to held participant to the player in the session. Watchers and
// participants no longer in the session drop out, and a player held by two away devices is named
// once. The sorting keeps the room frame equal while the same players are away, which
// followTable's comparison relies on.
QStringList GuandanLanRoomHost::awayPlayerIds() const
{
    QStringList away;
    if (!_controller)
        return away;
    const auto &state = _controller->state();
    for (const QString &device : awayDeviceIds()) {
        const auto participant = _seats.participantOf(device);
        const auto player = participant ? state.participantById(*participant) : std::nullopt;
        if (player && player->isPlayer() && !away.contains(player->id))
            away.append(player->id);
    }
    away.sort();
    return away;
}

// Works out the whole set of away players anew instead of adding or removing one, so a seat that
// went away and a seat that came back take the same path.
void GuandanLanRoomHost::syncFillIn()
{
    const QStringList away = awayPlayerIds();
    _fillIn.setRobots(QSet<QString>(away.begin(), away.end()));
    _fillIn.play();
}

Json GuandanLanRoomHost::roomFrame() const
{
    // Stands in when there is no controller or no advert can be made: the frame then still has its
    // room object, with the room id and zero players.
    GuandanOfflineRoom room;
    room.id = _roomId;
    room.playerCount = 0;
    if (_controller) {
        const auto advert =
            guandan_lan::advert(_controller->state(), options().hostName,
                                options().hostDeviceId.value_or(QString()), _sessionNonce);
        if (advert)
            room = *advert;
    }
    Json frame = Json::object();
    frame["type"] = QString::fromUtf16(LanFrameType::room);
    frame["room"] = room.toJson();
    frame["playerDeviceIds"] = _seats.playerDeviceIds();
    // The key is left out when nobody is away, so a reader has to take a missing key as an empty
    // list.
    if (const QStringList away = awayPlayerIds(); !away.isEmpty()) {
        Json ids = Json::array();
        for (const QString &id : away)
            ids.push_back(id);
        frame["awayPlayerIds"] = ids;
    }
    return frame;
}

Json GuandanLanRoomHost::roomClosedFrame() const
{
    Json frame = Json::object();
    frame["type"] = QString::fromUtf16(LanFrameType::roomClosed);
    frame["roomId"] = _roomId;
    return frame;
}

Json GuandanLanRoomHost::logFor(const std::optional<QString> &viewerParticipantId) const
{
    Json events = Json::array();
    if (!_controller)
        return events;
    for (const auto &event : _controller->state().events) {
        // Where the event came in from a client, the copy kept in _relayed is cut in place of the
        // one in the log; for other events the log's own copy is the fallback.
        const GuandanEventPtr whole = _relayed.value(event->eventId, event);
        events.push_back(_controller->publicEventForViewer(whole, viewerParticipantId)->toJson());
    }
    return events;
}

Json GuandanLanRoomHost::tableFrameFor(const QString &deviceId) const
{
    Json frame = roomFrame();
    frame["events"] = logFor(_seats.participantOf(deviceId));
    return frame;
}

Json GuandanLanRoomHost::snapshotFrameFor(const QString &deviceId) const
{
    return tableFrameFor(deviceId);
}

// Adds the log to the advert for a device only if it holds a place and its present key equals the
// key it joined with. Any other device gets the plain room frame.
Json GuandanLanRoomHost::advertFor(const RemoteDevice &device, const Json &roomFrame) const
{
    // A seat's copy of the table goes only to the key it is held for.
    const auto key = joinedKeyOf(device.id);
    const auto participant = _seats.participantOf(device.id);
    if (!participant || !key || *key != device.publicKey.trimmed())
        return roomFrame;
    // Works on a copy: the frame passed in is the general one, and a log cut for this seat must
    // not end up in another device's advert.
    Json frame = roomFrame;
    frame["events"] = logFor(participant);
    return frame;
}

QStringList GuandanLanRoomHost::seatedDeviceIds() const
{
    return _seats.assignments().keys();
}

bool GuandanLanRoomHost::isCurrentFrame(const Json &frame) const
{
    // The wire carries no protocol version.
    Q_UNUSED(frame);
    return true;
}

// Builds the part that accepted and rejected answers share. The asker's instance and request id
// are handed back so that it can match the answer to its request; each is left out when the
// request had none.
Json GuandanLanRoomHost::joinReply(const LanGameFrame &request, QStringView type) const
{
    Json reply = Json::object();
    reply["type"] = type.toString();
    reply["roomId"] = _roomId;
    reply["targetDeviceId"] = request.senderDeviceId;
    if (const QString instance = request.senderInstanceId.value_or(QString()).trimmed();
        !instance.isEmpty())
        reply["targetInstanceId"] = instance;
    if (const QString requestId = guandan_lan::frameText(request.frame, "requestId");
        !requestId.isEmpty())
        reply["requestId"] = requestId;
    return reply;
}

Json GuandanLanRoomHost::joinResponseFrameFor(const LanGameFrame &envelope)
{
    // An empty room id is refused as well, because a join that names no room would otherwise equal
    // it.
    if (!_controller || guandan_lan::frameText(envelope.frame, "roomId") != _roomId ||
        _roomId.isEmpty())
        return Json();
    GuandanLanSeats::JoinRequest request;
    request.roomId = _roomId;
    request.senderDeviceId = envelope.senderDeviceId;
    request.senderPublicKey = envelope.senderPublicKey.value_or(QString()).trimmed();
    request.sourceKey = guandan_lan::sourceKey(envelope.senderEndpoint, envelope.senderInstanceId);
    request.frame = envelope.frame;
    // These keys come from the link's own device list, not from the frame, so that admission has
    // something to compare the signed keys with. For an unlisted device they stay unset and that
    // comparison is skipped.
    if (const auto listed = link().device(envelope.senderDeviceId)) {
        request.registryPublicKey = listed->publicKey;
        request.registrySigningPublicKey = listed->signingPublicKey;
    }
    request.remoteAddress = envelope.remoteAddress;
    request.knownDevice = link().isKnownDevice(request.senderDeviceId, request.senderPublicKey);
    // The clock is read once, so the check for a held-back guesser and the record of a new failure
    // use the same moment.
    const GuandanLanSeats::HostTable table{&_controller->state(), _sessionNonce, _password,
                                           clock().now()};
    const GuandanLanSeats::Decision decision = _seats.admit(request, table);
    const QString from = diagnosticFingerprint(envelope.senderDeviceId);
    if (decision.ignored) {
        qCInfo(lcVantrel).noquote()
            << "Guandan LAN join dropped:" << decision.ignored << "from=" << from;
        return Json();
    }
    if (decision.challengeSpent) {
        // The attempt spent the advertised challenge; the asking device
        // learns the next one before its answer.
        _sessionNonce = guandan_lan::newNonce();
        reply(envelope.senderDeviceId, roomFrame());
        Q_EMIT changed();
    }
    // Must come before the return for a rejection: the notice is only ever set on a decision that
    // also has a reason.
    if (decision.guessingNoticed)
        Q_EMIT passwordGuessed();
    if (decision.reason) {
        qCInfo(lcVantrel).noquote()
            << "Guandan LAN join rejected: from=" << from << "reason=" << *decision.reason;
        Json rejected = joinReply(envelope, LanFrameType::joinRejected);
        rejected["reason"] = *decision.reason;
        return rejected;
    }
    // admit fills in the participant whenever it sets neither ignored nor reason, so there is a
    // value to read here.
    const GuandanParticipant participant = *decision.participant;
    // The old place is given up before the new one is joined. A watcher who gets a free seat first
    // leaves as a watcher and then joins as a player, so the session does not hold the device
    // twice.
    if (decision.vacated)
        _controller->leaveLocalParticipant(*decision.vacated);
    // A device coming back to its place is already in the session, and joining it again is
    // skipped.
    if (decision.isNew)
        _controller->joinLocalParticipant(participant, _roomId);
    qCInfo(lcVantrel).noquote() << "Guandan LAN join accepted: from=" << from;
    Json accepted = joinReply(envelope, LanFrameType::joinAccepted);
    // Read back after the join, so that the answer carries the participant as the session now has
    // it.
    const auto current = _controller->state().participantById(participant.id);
    accepted["participant"] = current.value_or(participant).toJson();
    accepted["playerDeviceIds"] = _seats.playerDeviceIds();
    accepted["events"] = logFor(participant.id);
    // Told once the answer has gone out ahead of what follows it.
    QMetaObject::invokeMethod(
        this,
        [this, device = envelope.senderDeviceId, participant] {
            Q_EMIT joined(device, participant);
        },
        Qt::QueuedConnection);
    return accepted;
}

bool GuandanLanRoomHost::takesSeatFromLiveCopy(const LanGameFrame &join) const
{
    // The person typed the password again where it was refused: that copy
    // may take the place over from the one holding it.
    return _controller && _controller->state().assistSettings.requiresPassword &&
           _seats.wasRefusedPassword(
               join.senderDeviceId,
               guandan_lan::sourceKey(join.senderEndpoint, join.senderInstanceId));
}

Json GuandanLanRoomHost::seatHeldElsewhereFrameFor(const LanGameFrame &envelope)
{
    Json rejected = joinReply(envelope, LanFrameType::joinRejected);
    rejected["reason"] = QString::fromLatin1(guandan_lan::duplicateDeviceIdentity);
    return rejected;
}

void GuandanLanRoomHost::handleSeatFrame(const LanGameFrame &envelope)
{
    if (guandan_lan::frameText(envelope.frame, "type") == QLatin1String(guandan_lan::eventFrame))
        handleEvent(envelope);
}

// Checks the event against the sender's seat, applies it and echoes it. Each refusal is thrown
// before anything has changed, so the caller has to expect exceptions from a bad frame.
void GuandanLanRoomHost::handleEvent(const LanGameFrame &envelope)
{
    if (!_controller)
        return;
    const Json *eventJson = findKey(envelope.frame, "event");
    if (!eventJson || !eventJson->is_object())
        throw FormatError(u"Expected an object at event"_s);
    const GuandanEventPtr event = GuandanGameEvent::fromJson(*eventJson);
    if (event->roomId != _roomId)
        throw StateError(u"event of another room"_s);
    const auto participant = _seats.participantOf(envelope.senderDeviceId);
    if (!participant)
        throw StateError(u"event from a device without a place at the table"_s);
    if (event->senderId != *participant)
        throw StateError(u"event acts for another participant"_s);
    if (isHostOnlyEvent(event->type()))
        throw StateError(u"host-only event from a client"_s);
    const auto &state = _controller->state();
    // During a round, a leave by a player with a hand is not applied: the seat entry stays and
    // nothing is echoed. A watcher has no hand, so its leave takes the ordinary path below even in
    // mid-round.
    if (const auto *left = event->as<GuandanPlayerLeftEvent>();
        left && guandan_lan::isRoundPhase(state.phase) &&
        state.handsByPlayerId.contains(left->playerId)) {
        // The round goes on: the fill-in plays the seat its device left,
        // until the device joins again.
        seatAbandoned(envelope.senderDeviceId);
        return;
    }
    const bool applied = _controller->applyPublicEvent(event);
    // An event sent twice is not applied again, but as it is already in the log it is echoed
    // again, which helps a sender that missed the first echo. An event neither applied nor logged
    // gets no echo.
    if (applied || guandan_lan::logContains(_controller->state(), event->eventId)) {
        _relayed.insert(event->eventId, event);
        // The echo the sending device waits for.
        sendToTable(event);
    }
    const auto *left = event->as<GuandanPlayerLeftEvent>();
    if (!left)
        return;
    // Released before the count below, which would otherwise still find the seat that was just
    // left.
    _seats.release(left->playerId);
    seatLeft(envelope.senderDeviceId);
    // Robots sit in seats no device holds; they play only while a device
    // sits at the table with them.
    const auto &now = _controller->state();
    // One device holding a player is enough to keep the table going. If only watchers' devices
    // remain, the loop runs through and the table counts as empty.
    for (const auto &[device, held] : _seats.assignments()) {
        if (const auto player = now.participantById(held); player && player->isPlayer())
            return;
    }
    Q_EMIT emptied();
}

void GuandanLanRoomHost::sendToTable(const GuandanEventPtr &event)
{
    if (!_controller || !isOpen())
        return;
    const GuandanEventPtr whole = _relayed.value(event->eventId, event);
    const auto host = options().hostDeviceId;
    for (const auto &[device, participant] : _seats.assignments()) {
        // The host's device is skipped because its controller already has the event. With no host
        // device id set, the comparison is never true and each seat is sent to.
        if (device == host)
            continue;
        Json frame = Json::object();
        frame["type"] = guandan_lan::eventFrame;
        frame["event"] = _controller->publicEventForViewer(whole, participant)->toJson();
        replyToSeat(device, std::move(frame));
    }
}

// The seat entry is kept. syncFillIn reads the base's list of away devices and not this id, so
// that list has to be up to date before this is called.
void GuandanLanRoomHost::seatWentAway(const QString &deviceId)
{
    if (const auto participant = _seats.participantOf(deviceId))
        qCInfo(lcVantrel).noquote() << "Guandan seat played by the host's robot: player="
                                    << diagnosticFingerprint(*participant);
    syncFillIn();
}

void GuandanLanRoomHost::seatCameBack(const QString &deviceId)
{
    Q_UNUSED(deviceId);
    syncFillIn();
}

std::optional<LanRoomHost::AwaitedTurn> GuandanLanRoomHost::awaitedTurn() const
{
    if (!_controller)
        return std::nullopt;
    const auto &state = _controller->state();
    if (state.phase != GuandanGamePhase::playing || !state.currentTurnPlayerId)
        return std::nullopt;
    const auto device = _seats.deviceOf(*state.currentTurnPlayerId);
    if (!device)
        return std::nullopt;
    // The sequence number tells turns of one device apart: the same player to move at 41 and again
    // at 45 gives two different turns. A seat held by no device has been ruled out above, as there
    // is nobody to wait for.
    return AwaitedTurn{*device, QString::number(state.lastSequence)};
}

// Returns false when there is no controller, when the device holds no place, or when the robot
// made no move. The list of away players is not touched, so the next turn is the device's again.
bool GuandanLanRoomHost::playStoodTurn(const QString &deviceId)
{
    // The robot's own choice for the seat, this turn only.
    const auto participant = _seats.participantOf(deviceId);
    return _controller && participant && _fillIn.playTurnNow(*participant);
}

} // namespace vantrel
