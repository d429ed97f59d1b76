// The event log on the LAN: a client's events to the host until it echoes
// them, the host's checks and echo, and the seats a leaving device gives up.
#include "application/guandan/guandan_lan_session.h"

#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_session_parts.h"
#include "application/guandan/guandan_session_controller.h"
#include "platform/async.h"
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
    default:
        return false;
    }
}

} // namespace

void GuandanLanSession::broadcastEvent(const GuandanEventPtr &event)
{
    if (!event || !_controller)
        return;
    Json frame = Json::object();
    frame["type"] = guandan_lan::eventFrame;
    frame["event"] = event->toJson();
    // Only the devices at the table use its events.
    if (isHostForRoom(event->roomId)) {
        sendToTable(frame);
        return;
    }
    // Every device settles its round and scores it itself.
    if (event->type() == GuandanGameEventType::score)
        return;
    // Only the host hears a client's event: a client's deal holds every hand.
    if (!hostOf(event->roomId))
        return;
    trackPending(event->eventId, event->roomId, frame);
    sendToHost(event->roomId, frame);
}

void GuandanLanSession::handleEvent(const LanGameFrame &envelope)
{
    const Json *eventJson = findKey(envelope.frame, "event");
    if (!eventJson || !eventJson->is_object())
        throw FormatError(u"Expected an object at event"_s);
    const GuandanEventPtr event = GuandanGameEvent::fromJson(*eventJson);
    const QString &roomId = event->roomId;
    const bool fromHost = !roomId.isEmpty() && isFromHost(roomId, envelope);
    const bool amHost = isHostForRoom(roomId);
    if (!fromHost && !amHost)
        throw LanFrameRefused{"event not from the room's host"};
    if (amHost) {
        const auto participant = _seats.participantOf(envelope.senderDeviceId);
        if (!participant)
            throw LanFrameRefused{"event from a device without a place at the table"};
        if (event->senderId != *participant)
            throw LanFrameRefused{"event acts for another participant"};
        if (!fromHoldingCopy(envelope))
            throw LanFrameRefused{"event from another copy of a seated device"};
        if (isHostOnlyEvent(event->type()))
            throw LanFrameRefused{"host-only event from a client"};
        const auto &state = _controller->state();
        if (const auto *left = event->as<GuandanPlayerLeftEvent>();
            left && isLanRoundPhase(state.phase) &&
            state.handsByPlayerId.contains(left->playerId)) {
            // The round goes on: this host plays the seat it can see.
            abandonSeat(envelope.senderDeviceId);
            return;
        }
    }
    // The host took it, even when this device has left the table since (a
    // watcher's goodbye).
    if (fromHost)
        acknowledge(event->eventId);
    if (!amHost && !holdsPlaceAt(roomId))
        // Before the host takes this device in, the room's events come whole
        // and in order with its answer; one applied early could land before
        // the event it follows and be lost for good.
        return;
    const bool applied = _controller->applyPublicEvent(event);
    if (!amHost)
        return;
    const bool known = lanLogContains(_controller->state(), event->eventId);
    if (applied || known) {
        _relayed.insert(event->eventId, event);
        // The echo the sending client waits for.
        Json frame = Json::object();
        frame["type"] = guandan_lan::eventFrame;
        frame["event"] = event->toJson();
        sendToTable(frame);
    }
    if (const auto *left = event->as<GuandanPlayerLeftEvent>())
        _seats.release(left->playerId);
    if (!closeRoomIfEmpty(roomId))
        scheduleRoomAdvertisement();
}

bool GuandanLanSession::holdsPlaceAt(const QString &roomId) const
{
    const auto local = localDeviceId();
    const auto held = local ? _seats.participantOf(*local) : std::nullopt;
    const auto &state = _controller->state();
    return held && state.roomId == roomId && state.participantById(*held).has_value();
}

void GuandanLanSession::abandonSeat(const QString &deviceId)
{
    if (!_controller || !isHostForCurrentRoom())
        return;
    const auto participant = _seats.participantOf(deviceId);
    if (!participant || deviceId == localDeviceId())
        return;
    const auto &state = _controller->state();
    const auto player = state.participantById(*participant);
    if (!player || !player->isPlayer() || !isLanRoundPhase(state.phase))
        return;
    _seats.setAway(deviceId);
    qCInfo(lcVantrel).noquote() << "Guandan seat taken over by a robot: player="
                                << diagnosticFingerprint(*participant);
    if (_hooks.seatAbandoned)
        _hooks.seatAbandoned(*participant);
    advertiseRoom(false);
}

void GuandanLanSession::noteHeardFrom(const LanGameFrame &envelope)
{
    if (!_controller || !isHostForCurrentRoom())
        return;
    const QString &device = envelope.senderDeviceId;
    if (!_seats.heard(device, trimmedOr(envelope.senderPublicKey), runningCopyOf(envelope),
                      _env.clock->now()))
        return;
    settleContestedJoin(device, true);
}

std::optional<QString> GuandanLanSession::runningCopyOf(const LanGameFrame &envelope)
{
    return guandan_lan::runningCopy(envelope.senderEndpoint, envelope.senderInstanceId);
}

bool GuandanLanSession::fromHoldingCopy(const LanGameFrame &envelope) const
{
    // Another copy of the device (started again, or a second one) is not
    // the one holding the place.
    return _seats.isHoldingCopy(envelope.senderDeviceId, trimmedOr(envelope.senderPublicKey),
                                runningCopyOf(envelope));
}

void GuandanLanSession::tick()
{
    broadcastRoomAdvertisement();
    sendPresence();
    checkSeats();
    checkTableHost();
    maintainVoiceRoom();
}

void GuandanLanSession::noteTableHostHeard(const LanGameFrame &envelope)
{
    if (_hostWatch.isWatching() && envelope.senderDeviceId == _hostWatch.hostDeviceId() &&
        isFromHost(_watchedRoomId, envelope) && lanFrameRoomId(envelope.frame) == _watchedRoomId)
        _hostWatch.heard(_env.clock->now());
}

void GuandanLanSession::checkTableHost()
{
    if (!_controller || isHostForCurrentRoom()) {
        stopWatchingHost();
        return;
    }
    const QDateTime now = _env.clock->now();
    const auto roomId = _controller->state().roomId;
    const auto host = roomId ? hostOf(*roomId) : std::nullopt;
    // Watched from when this device is seen at the table, and on while it
    // takes the table again from the host (after an event the host never
    // took, or asking for its seat back): only leaving the table ends it.
    if (roomId && host && *roomId != _watchedRoomId && !_pendingJoinRequestId &&
        holdsPlaceAt(*roomId)) {
        _watchedRoomId = *roomId;
        _hostWatch.watch(*host, now);
        return;
    }
    switch (_hostWatch.check(now, _env.timing)) {
    case LanHostWatch::Step::nothing:
        break;
    case LanHostWatch::Step::ask:
        pullDevice(_hostWatch.hostDeviceId());
        break;
    case LanHostWatch::Step::gone:
        leaveTableOfGoneHost(QString(_watchedRoomId), "its host has gone quiet");
        break;
    }
}

void GuandanLanSession::stopWatchingHost()
{
    _hostWatch.stop();
    _watchedRoomId.clear();
}

void GuandanLanSession::tableHostAnswered(const QString &hostDeviceId, const QDateTime &askedAt,
                                          bool withTable)
{
    // An answer without the table means the host closed it, and its
    // room-closed never came.
    if (!_hostWatch.isWatching() || hostDeviceId != _hostWatch.hostDeviceId())
        return;
    if (_hostWatch.answered(withTable, askedAt, _env.clock->now()) == LanHostWatch::Step::gone)
        leaveTableOfGoneHost(QString(_watchedRoomId), "its host holds it no more");
}

void GuandanLanSession::leaveTableOfGoneHost(const QString &roomId, const char *why)
{
    qCInfo(lcVantrel) << "Guandan table left:" << why;
    if (_hooks.leaveVoiceRoom)
        _hooks.leaveVoiceRoom(roomId);
    removeNearbyRoom(roomId);
    leaveClosedTable(roomId);
}

void GuandanLanSession::sendPresence()
{
    if (!_controller || _closing || isHostForCurrentRoom())
        return;
    const auto &roomId = _controller->state().roomId;
    if (!roomId || !holdsPlaceAt(*roomId))
        return;
    Json frame = Json::object();
    frame["type"] = guandan_lan::presenceFrame;
    frame["roomId"] = *roomId;
    sendToHost(*roomId, frame);
}

void GuandanLanSession::checkSeats()
{
    if (!_controller || !isHostForCurrentRoom())
        return;
    const QDateTime now = _env.clock->now();
    const auto local = localDeviceId();
    for (const QString &device : _contestedJoins.keys()) {
        const LanGameFrame &request = _contestedJoins[device];
        if (_seats.claim(device, trimmedOr(request.senderPublicKey), runningCopyOf(request), now,
                         _env.timing.seatSilence) != LanSeatPresence::Claim::contested)
            settleContestedJoin(device, false);
    }
    if (!_controller || !isLanRoundPhase(_controller->state().phase)) {
        _awaitedTurn.clear();
        return;
    }
    // Silence counts in a round: a seat waited on by nobody keeps its device.
    for (const QString &device : _seats.sweepSilent(now, _env.timing.seatSilence)) {
        if (device != local)
            abandonSeat(device);
    }
    // A device that answers but lets its turn run out is played too.
    const auto &state = _controller->state();
    const auto turn =
        state.phase == GuandanGamePhase::playing ? state.currentTurnPlayerId : std::nullopt;
    const auto holder = turn ? _seats.deviceOf(*turn) : std::nullopt;
    if (!holder || holder == local) {
        _awaitedTurn.clear();
        return;
    }
    const QString awaited =
        QStringList{state.roomId.value_or(QString()), QString::number(state.lastSequence), *turn}
            .join(u':');
    if (awaited != _awaitedTurn) {
        _awaitedTurn = awaited;
        _awaitedSince = now;
        return;
    }
    if (_awaitedSince.msecsTo(now) >= qint64(_env.timing.unplayedTurn.count()))
        abandonSeat(*holder);
}

void GuandanLanSession::applyLog(const Json *events)
{
    if (!events || !events->is_array() || !_controller)
        return;
    for (const auto &element : *events) {
        if (!element.is_object())
            continue;
        const GuandanEventPtr event = GuandanGameEvent::fromJson(element);
        acknowledge(event->eventId);
        _controller->applyPublicEvent(event);
    }
}

void GuandanLanSession::trackPending(const QString &eventId, const QString &roomId,
                                     const Json &frame)
{
    if (eventId.isEmpty() || roomId.isEmpty() || _pendingEvents.contains(eventId))
        return;
    _pendingEvents.insert(eventId, PendingEvent{roomId, frame, 0});
    if (!_retryTimer)
        _retryTimer = _env.clock->startTimer(eventRetryPeriod, true, [this] { retryPending(); });
}

void GuandanLanSession::acknowledge(const QString &eventId)
{
    if (_pendingEvents.remove(eventId) && _pendingEvents.isEmpty())
        _retryTimer.reset();
}

void GuandanLanSession::dropPendingEvents()
{
    _pendingEvents.clear();
    _retryTimer.reset();
}

void GuandanLanSession::retryPending()
{
    QList<std::pair<QString, QString>> givenUp;
    for (const auto &id : _pendingEvents.keys()) {
        PendingEvent *pending = _pendingEvents.find(id);
        if (pending->resends < eventResends) {
            ++pending->resends;
            sendToHost(pending->roomId, pending->frame);
            continue;
        }
        givenUp.append({id, pending->roomId});
        _pendingEvents.remove(id);
    }
    if (_pendingEvents.isEmpty())
        _retryTimer.reset();
    for (const auto &[id, room] : givenUp)
        giveUpEvent(id, room);
}

void GuandanLanSession::giveUpEvent(const QString &eventId, const QString &roomId)
{
    if (!_controller || _controller->state().roomId != roomId || isHostForRoom(roomId))
        return;
    const auto &state = _controller->state();
    if (!lanLogContains(state, eventId) || !state.localPlayerId ||
        !state.participantById(*state.localPlayerId))
        return;
    // The host never took it: the table here shows it as done, so it starts
    // again from the host's log.
    qCWarning(lcVantrel).noquote()
        << "Guandan event never echoed by the host: event=" << diagnosticFingerprint(eventId);
    const QString player = *state.localPlayerId;
    _controller->reset();
    _controller->setLocalPlayerId(player);
    _pendingJoinRoomId = roomId;
    if (_hooks.notice)
        _hooks.notice(u"这步操作没有送到房主，已重新同步牌桌"_s, std::nullopt);
    pullFromHost(roomId);
}

bool GuandanLanSession::closeRoomIfEmpty(const QString &roomId)
{
    if (roomId.isEmpty() || !_controller)
        return false;
    // Robots sit in seats no device holds; they play only while a device
    // sits at the table with them.
    const auto &state = _controller->state();
    for (const auto &[device, participant] : _seats.assignments()) {
        if (const auto held = state.participantById(participant); held && held->isPlayer())
            return false;
    }
    closeRoom(roomId);
    return true;
}

void GuandanLanSession::closeHostedRoom(const QString &roomId)
{
    const auto local = localDeviceId();
    if (_controller && local && !roomId.isEmpty() && hostOf(roomId) == local)
        closeRoom(roomId);
}

void GuandanLanSession::closeRoom(const QString &roomId)
{
    Json frame = Json::object();
    frame["type"] = guandan_lan::roomClosedFrame;
    frame["roomId"] = roomId;
    // Sent while the devices at the table are still known as such.
    broadcastFrame(frame);
    _nearbyRooms.remove(roomId);
    _hostDeviceIds.remove(roomId);
    if (_hostedRoomId == roomId)
        _hostedRoomId.reset();
    _seats.clear();
    _contestedJoins.clear();
    _awaitedTurn.clear();
    notifyChanged();
}

} // namespace vantrel
