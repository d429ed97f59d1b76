/*
 * Runs the host's end of a Color Clash room: it seats joining devices, applies their frames to the
 * session controller and builds the frames that go back. The seat map ties devices to players, and
 * the away set marks seated devices that are absent for now. Whenever either changes,
 * syncRemoteControlledSeats must run before resumeRobots, so that the controller knows which seats
 * it may play. Handlers report whether a frame was taken, while answers are built by separate
 * methods. Remembered keys let a repeated action or rematch request succeed without running twice.
 */
#include "application/colorclash/color_clash_lan_host_binding.h"

#include "application/colorclash/color_clash_session_controller.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/colorclash/color_clash_lan_room.h"
#include "domain/colorclash/color_clash_table_snapshot.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel {

namespace {

// Trims the id so that binding and unbinding use the same form of it, and throws ArgumentError
// when nothing is left.
QString requireDeviceId(const QString &deviceId)
{
    QString trimmed = deviceId.trimmed();
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("Device id must be non-empty."));
    return trimmed;
}

} // namespace

ColorClashLanHostBinding::ColorClashLanHostBinding(ColorClashSessionController &controller,
                                                   const std::optional<QString> &joinSecret,
                                                   LanSeatMap seats,
                                                   const std::optional<QString> &roomToken)
    : _controller(controller), _joinSecret(gamejson::cleanString(joinSecret)),
      _seats(std::move(seats))
{
    // A missing or blank token is replaced by a new one, so the room has a token before the first
    // frame is built.
    _roomToken = gamejson::cleanString(roomToken).value_or(
        LanGameProtocol::newRoomToken(_controller.state().roomId));
    // Seats passed in may already be bound, so the controller has to learn of them before any join
    // or leave happens.
    syncRemoteControlledSeats();
}

QString ColorClashLanHostBinding::roomId() const
{
    return _controller.state().roomId;
}

Json ColorClashLanHostBinding::header(const char16_t *type) const
{
    return LanGameProtocol::frameHeader(QStringView(type), roomId(), _roomToken);
}

Json ColorClashLanHostBinding::roomFrame(const std::optional<QString> &hostDeviceId,
                                         const QString &hostName, const QString &roomTitle) const
{
    ColorClashLanRoom room;
    room.id = roomId();
    room.packageId = ColorClashLanProtocol::packageId;
    room.title = roomTitle;
    room.hostName = hostName;
    // Counts bound seats only, so robot seats don't add to it, and the host's own seat counts once
    // it is bound.
    room.playerCount = int(_seats.playerIds().size());
    room.capacity = _controller.seatCapacity();
    room.settings = _controller.state().settings;
    room.hostDeviceId = hostDeviceId;
    Json frame = header(LanFrameType::room);
    frame["room"] = room.toJson();
    frame["playerDeviceIds"] = _seats.playerDeviceIdsJson();
    return withAway(std::move(frame));
}

Json ColorClashLanHostBinding::viewerSnapshotJson(const std::optional<QString> &deviceId) const
{
    // The view follows the seat bound to the device. No device, or one without a seat, gets the
    // view made for no player.
    const auto playerId = deviceId ? _seats.playerFor(*deviceId) : std::nullopt;
    return _controller.state().snapshotFor(playerId).toJson();
}

Json ColorClashLanHostBinding::snapshotFrame(const std::optional<QString> &deviceId) const
{
    Json frame = header(LanFrameType::snapshot);
    frame["snapshot"] = viewerSnapshotJson(deviceId);
    return withAway(std::move(frame));
}

Json ColorClashLanHostBinding::joinResponseFrameFor(const LanGameFrame &envelope)
{
    const Json &request = envelope.frame;
    const auto requestId = gamejson::frameText(request, "requestId");
    const QString device = envelope.senderDeviceId;
    // Refusals come before binding, so a refused request never takes a seat.
    if (const auto refusal = joinRefusalFor(request))
        return joinRejectedFrame(*refusal, requestId, device);
    // A blank sender id is answered as a full table here, because bindDeviceToOpenSeat would throw
    // on it.
    const auto seat = device.trimmed().isEmpty() ? std::nullopt : bindDeviceToOpenSeat(device);
    if (!seat) {
        return joinRejectedFrame(QString::fromUtf16(LanRejectionReason::tableFull), requestId,
                                 device);
    }
    return joinAcceptedFrame(device.trimmed(), *seat, requestId);
}

std::optional<QString> ColorClashLanHostBinding::joinRefusalFor(const Json &request) const
{
    return LanGameProtocol::joinRefusal(request, roomId(), _roomToken, _joinSecret);
}

// Returns the seat the device already holds, so a repeated join doesn't take a second one.
// Otherwise it binds the first free seat in the controller's order: with p1 as the host's and p2
// taken, the device gets p3. Returns none when no seat is left.
std::optional<QString> ColorClashLanHostBinding::bindDeviceToOpenSeat(const QString &deviceId)
{
    const QString device = requireDeviceId(deviceId);
    if (const auto held = _seats.playerFor(device))
        return held;
    const QSet<QString> taken = _seats.playerIds();
    const QString hostSeat = _controller.state().localPlayerId;
    for (const QString &playerId : _controller.availablePlayerIds()) {
        // The host plays its own seat; a joining device never takes it, even
        // before the host's identity is known and its seat is bound.
        if (playerId == hostSeat || taken.contains(playerId))
            continue;
        _seats.bind(device, playerId);
        // Tells the controller at once that the seat now belongs to a remote player, so that it
        // stops treating it as a robot's.
        syncRemoteControlledSeats();
        return playerId;
    }
    return std::nullopt;
}

Json ColorClashLanHostBinding::joinAcceptedFrame(const QString &deviceId, const QString &playerId,
                                                 const std::optional<QString> &requestId) const
{
    const Json snapshot = _controller.state().snapshotFor(playerId).toJson();
    return withAway(LanGameProtocol::joinAcceptedFrame(header(LanFrameType::joinAccepted), deviceId,
                                                       requestId, playerId, &snapshot,
                                                       _seats.playerDeviceIdsJson()));
}

Json ColorClashLanHostBinding::joinRejectedFrame(const QString &reason,
                                                 const std::optional<QString> &requestId,
                                                 const std::optional<QString> &deviceId) const
{
    return LanGameProtocol::joinRejectedFrame(header(LanFrameType::joinRejected), reason, requestId,
                                              deviceId);
}

bool ColorClashLanHostBinding::isFrameForRoom(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFrameForRoom(envelope.frame, roomId(), _roomToken);
}

// Dispatches by frame type after the protocol check. Join requests are not taken here and return
// false; they go through joinResponseFrameFor. A quick reaction changes nothing on the host, so
// the result only says whether it could be passed on.
bool ColorClashLanHostBinding::handleFrame(const LanGameFrame &envelope)
{
    if (!LanGameProtocol::isCurrentProtocolFrame(envelope))
        return false;
    const Json &frame = envelope.frame;
    if (LanGameProtocol::hasType(frame, LanFrameType::actionIntent))
        return handleActionIntent(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest))
        return handleLeave(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::rematchRequest))
        return handleRematch(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::quickReaction))
        return quickReactionFrameFor(envelope).has_value();
    return false;
}

// Applies a seat's move at most once per round and action id. False means another room or a move
// the controller refused; a missing action object raises FormatError, and acting for a seat the
// sender doesn't hold raises StateError.
bool ColorClashLanHostBinding::handleActionIntent(const LanGameFrame &envelope)
{
    if (!isFrameForRoom(envelope))
        return false;
    const Json *action = gamejson::fieldValue(envelope.frame, "action");
    if (!action || !action->is_object())
        throw FormatError(QStringLiteral("Color Clash action frame is missing action."));
    const ColorClashActionIntent intent = ColorClashActionIntent::fromJson(*action);
    // The key is built before the move is applied, so it carries the round the move was made in.
    // The same action id in a later round counts as new.
    const QString key =
        LanGameProtocol::actionDedupeKey(envelope.senderDeviceId, roomId(), _roomToken,
                                         _controller.state().roundNumber, intent.actionId);
    // A resent action reports success again, so the guest can get its answer even if the first one
    // was lost.
    if (_handledActionKeys.contains(key))
        return true;
    // A device without a seat yields no player, which differs from every player id, so it ends up
    // here too.
    if (_seats.playerFor(envelope.senderDeviceId) != intent.playerId) {
        throw StateError(QStringLiteral("Device ") + envelope.senderDeviceId +
                         QStringLiteral(" cannot act for ") + intent.playerId + u'.');
    }
    if (!_controller.applyIntent(intent))
        return false;
    // Stored only after the controller took the move, so a refused action id can be tried again.
    _handledActionKeys.insert(key);
    return true;
}

bool ColorClashLanHostBinding::handleLeave(const LanGameFrame &envelope)
{
    if (!isFrameForRoom(envelope) || !_seats.playerFor(envelope.senderDeviceId))
        return false;
    unbindDevice(envelope.senderDeviceId);
    return true;
}

// Starts the next round, or a new match once there is a match winner, for any seated device. It
// needs a request id, the current round and the roundOver phase.
bool ColorClashLanHostBinding::handleRematch(const LanGameFrame &envelope)
{
    if (!isFrameForRoom(envelope) || !_seats.playerFor(envelope.senderDeviceId))
        return false;
    const auto requestId = gamejson::cleanString(gamejson::fieldValue(envelope.frame, "requestId"));
    if (!requestId)
        return false;
    const ColorClashSessionState &state = _controller.state();
    const Json *round = gamejson::fieldValue(envelope.frame, "roundNumber");
    const std::optional<qint64> askedRound = round ? asInt64(*round) : std::nullopt;
    // Keyed by the round the guest asked about. If a request for round 3 has started round 4, its
    // repeat still finds the round 3 key and returns true, before the round check below would turn
    // it down.
    const QString key =
        LanGameProtocol::actionDedupeKey(envelope.senderDeviceId, roomId(), _roomToken,
                                         askedRound.value_or(state.roundNumber), *requestId);
    if (_handledRematchKeys.contains(key))
        return true;
    if (askedRound.value_or(state.roundNumber) != state.roundNumber ||
        state.phase != ColorClashPhase::roundOver)
        return false;
    // The key was computed above because either call moves the state on to another round or match.
    if (state.matchWinnerPlayerId)
        _controller.startNewMatch();
    else if (!_controller.startNextRound())
        return false;
    _handledRematchKeys.insert(key);
    return true;
}

// Frees the device's seat and returns the player it held, or none. Its action keys and away mark
// go too, so a later join starts without them.
std::optional<QString> ColorClashLanHostBinding::unbindDevice(const QString &deviceId)
{
    const QString device = requireDeviceId(deviceId);
    _handledActionKeys.dropDevice(device);
    _awayDevices.remove(device);
    const auto freed = _seats.unbind(device);
    // Must come before resumeRobots: until then the controller still counts the seat as remote and
    // would not play it.
    syncRemoteControlledSeats();
    // The seat plays as a robot again; if it was on turn, it moves now rather
    // than leaving the table waiting for an intent nobody will send.
    _controller.resumeRobots();
    return freed;
}

// Answers with the sender's own view of the table after the move, and echoes the action id so that
// the guest can match it to its pending action.
Json ColorClashLanHostBinding::actionAcceptedFrame(const std::optional<QString> &actionId,
                                                   const QString &deviceId) const
{
    Json frame = header(LanFrameType::actionAccepted);
    if (actionId)
        frame["actionId"] = *actionId;
    frame["snapshot"] = viewerSnapshotJson(deviceId);
    return frame;
}

Json ColorClashLanHostBinding::actionRejectedFrame(const std::optional<QString> &actionId) const
{
    Json frame = header(LanFrameType::actionRejected);
    frame["reason"] = QString::fromUtf16(LanRejectionReason::invalidAction);
    if (actionId)
        frame["actionId"] = *actionId;
    return frame;
}

// Carries only the request id and no snapshot, so the new round has to reach the guest in another
// frame.
Json ColorClashLanHostBinding::rematchAcceptedFrame(const QString &requestId) const
{
    Json frame = header(LanFrameType::rematchAccepted);
    frame["requestId"] = requestId;
    return frame;
}

Json ColorClashLanHostBinding::rematchRejectedFrame(const std::optional<QString> &requestId) const
{
    Json frame = header(LanFrameType::rematchRejected);
    frame["reason"] = QString::fromUtf16(LanRejectionReason::rematchUnavailable);
    if (requestId)
        frame["requestId"] = *requestId;
    return frame;
}

// Takes the player from the seat map rather than from the frame, so a device can react only as its
// own seat. Bad input gives none here, whereas quickReactionFrame throws on it.
std::optional<Json>
ColorClashLanHostBinding::quickReactionFrameFor(const LanGameFrame &envelope) const
{
    if (!isFrameForRoom(envelope))
        return std::nullopt;
    const auto seat = _seats.playerFor(envelope.senderDeviceId);
    const auto reaction = gamejson::cleanString(gamejson::fieldValue(envelope.frame, "reactionId"));
    const auto event =
        gamejson::cleanString(gamejson::fieldValue(envelope.frame, "reactionEventId"));
    if (!seat || !ColorClashReactionIds::isKnown(reaction) || !event)
        return std::nullopt;
    return quickReactionFrame(*seat, *event, *reaction);
}

Json ColorClashLanHostBinding::quickReactionFrame(const QString &playerId,
                                                  const QString &reactionEventId,
                                                  const QString &reactionId) const
{
    if (!_controller.availablePlayerIds().contains(playerId)) {
        throw ArgumentError(QStringLiteral("Unknown Color Clash player id ") + playerId + u'.');
    }
    if (!ColorClashReactionIds::isKnown(reactionId)) {
        throw ArgumentError(QStringLiteral("Unknown Color Clash reaction id ") + reactionId + u'.');
    }
    const QString event = reactionEventId.trimmed();
    if (event.isEmpty())
        throw ArgumentError(QStringLiteral("Reaction event id must be non-empty."));
    Json frame = header(LanFrameType::quickReaction);
    frame["playerId"] = playerId;
    frame["reactionId"] = reactionId;
    frame["reactionEventId"] = event;
    return frame;
}

Json ColorClashLanHostBinding::roomClosedFrame() const
{
    return header(LanFrameType::roomClosed);
}

void ColorClashLanHostBinding::setDeviceAway(const QString &deviceId, bool away)
{
    // Nothing to do when the mark already stands as asked, or when a device without a seat goes
    // away. Clearing a mark needs no seat.
    if (away == _awayDevices.contains(deviceId) || (away && !_seats.playerFor(deviceId)))
        return;
    if (away)
        _awayDevices.insert(deviceId);
    else
        _awayDevices.remove(deviceId);
    syncRemoteControlledSeats();
    if (away)
        _controller.resumeRobots();
}

QStringList ColorClashLanHostBinding::awayPlayerIds() const
{
    QStringList away;
    for (const LanSeatMap::Entry &seat : _seats.entries()) {
        if (_awayDevices.contains(seat.deviceId))
            away.append(seat.playerId);
    }
    return away;
}

Json ColorClashLanHostBinding::withAway(Json frame) const
{
    // Absent while every device is there: the frames stay as they always were.
    const QStringList away = awayPlayerIds();
    if (away.isEmpty())
        return frame;
    // Binds to the array stored inside the frame, so the loop fills the frame itself: with p2 and
    // p4 away it gains "away": ["p2", "p4"].
    Json &listed = frame["away"] = Json::array();
    for (const QString &seat : away)
        listed.push_back(seat);
    return frame;
}

void ColorClashLanHostBinding::syncRemoteControlledSeats()
{
    // An away device's seat is the robot's until the device is back.
    QSet<QString> remote;
    QSet<QString> standIns;
    for (const LanSeatMap::Entry &seat : _seats.entries())
        (_awayDevices.contains(seat.deviceId) ? standIns : remote).insert(seat.playerId);
    _controller.setRemoteControlledPlayerIds(remote);
    _controller.setStandInPlayerIds(standIns);
}

bool ColorClashLanHostBinding::playStoodTurn(const QString &deviceId)
{
    const auto seat = _seats.playerFor(deviceId);
    return seat && !_awayDevices.contains(deviceId) && _controller.playStoodTurn(*seat);
}

} // namespace vantrel
