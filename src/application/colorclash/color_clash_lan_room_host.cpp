/*
 * Hosts one Color Clash room by standing between the shared room host and the binding. Frames of
 * seated devices arrive through the overrides, the binding judges them against the engine and
 * builds the answers, and these go back out through the base class. Table changes take another
 * path: the engine's changed signal schedules a push of fresh views, but only when a key made of
 * the table's position differs from the last one. The away marks live in the binding; the last
 * known names of seated devices live here, so a seat keeps its name after its device has left the
 * list.
 */
#include "application/colorclash/color_clash_lan_room_host.h"

#include "application/colorclash/color_clash_session_controller.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel {

namespace {

// With no usable host device id the map stays empty, so the host's seat then has no device bound
// to it.
LanSeatMap initialSeats(const std::optional<QString> &hostDeviceId, const QString &hostSeat)
{
    LanSeatMap seats;
    if (const auto host = gamejson::cleanString(hostDeviceId))
        seats.bind(*host, hostSeat);
    return seats;
}

} // namespace

ColorClashLanRoomHost::ColorClashLanRoomHost(ColorClashSessionController &engine, LanGameLink &link,
                                             Options options, QObject *parent)
    : LanRoomHost(link, options, "color clash", parent), _engine(engine),
      _roomTitle(options.roomTitle)
{
    // Built before the connection below, so a change the engine announces while the binding is
    // being set up does not reach the push handler.
    _binding = std::make_unique<ColorClashLanHostBinding>(
        _engine, options.joinSecret,
        initialSeats(this->options().hostDeviceId, _engine.state().localPlayerId),
        options.roomToken);
    connect(&_engine, &ColorClashSessionController::changed, this, [this] {
        // A refused intent changes only the notice: the seats keep their view,
        // and a refused device keeps the rejection it was sent.
        const ColorClashSessionState &state = _engine.state();
        // For room r1, round 2, turn 7 the key begins "r1|2|7|". A refused intent leaves every
        // part equal and stops at the comparison; turn 8 makes a new key and a push. A change
        // outside these five parts pushes nothing from here and has to schedule its own push.
        const QString moved = state.roomId + u'|' + QString::number(state.roundNumber) + u'|' +
                              QString::number(state.turnSequence) + u'|' +
                              QString::number(int(state.phase)) + u'|' +
                              QString::fromStdString(state.settings.toJson().dump());
        if (moved == _lastPushedTable)
            return;
        _lastPushedTable = moved;
        scheduleSnapshotPush();
    });
    // The reaction limiter is fed from this timer, and elapsed() has no defined value before
    // start().
    _clock.start();
}

ColorClashLanRoomHost::~ColorClashLanRoomHost() = default;

Json ColorClashLanRoomHost::roomFrame() const
{
    Json frame = _binding->roomFrame(options().hostDeviceId, options().hostName, _roomTitle);
    Json names = Json::object();
    for (const auto &seat : _binding->playerIdsByDeviceId().entries()) {
        if (seat.deviceId == options().hostDeviceId)
            continue;
        // The name listed now wins over the remembered one. A seat with neither gets no entry at
        // all, rather than an empty name.
        QString name = link().listedName(seat.deviceId);
        if (name.isEmpty())
            name = _seatNames.value(seat.deviceId);
        if (!name.isEmpty())
            names[seat.playerId.toStdString()] = name;
    }
    // Absent while only the host sits: the frame stays as it always was.
    if (!names.empty())
        frame["playerNames"] = std::move(names);
    return frame;
}

void ColorClashLanRoomHost::noteSeatName(const QString &deviceId)
{
    const QString name = link().listedName(deviceId);
    // An empty listing must not wipe the name noted earlier: that is the one roomFrame() falls
    // back on.
    if (!name.isEmpty())
        _seatNames.insert(deviceId, name);
}

Json ColorClashLanRoomHost::roomClosedFrame() const
{
    return _binding->roomClosedFrame();
}

Json ColorClashLanRoomHost::snapshotFrameFor(const QString &deviceId) const
{
    return _binding->snapshotFrame(deviceId);
}

QStringList ColorClashLanRoomHost::seatedDeviceIds() const
{
    QStringList devices;
    for (const auto &seat : _binding->playerIdsByDeviceId().entries())
        devices.append(seat.deviceId);
    return devices;
}

Json ColorClashLanRoomHost::joinResponseFrameFor(const LanGameFrame &envelope)
{
    // Only a device entitled to its seat gets here: joined again, it is back,
    // and its answer already shows it so.
    const QString &device = envelope.senderDeviceId;
    const bool away = _binding->isDeviceAway(device);
    if (away)
        _binding->setDeviceAway(device, false);
    Json answer = _binding->joinResponseFrameFor(envelope);
    const bool accepted = LanGameProtocol::hasType(answer, LanFrameType::joinAccepted);
    // The mark was lifted before the answer was built, so a rejection has to put it back, or the
    // robot would stop playing for a device that did not get in.
    if (away && !accepted)
        _binding->setDeviceAway(device, true);
    if (accepted)
        noteSeatName(device);
    return answer;
}

Json ColorClashLanRoomHost::seatHeldElsewhereFrameFor(const LanGameFrame &envelope)
{
    // The room's own refusals come first.
    const QString reason =
        _binding->joinRefusalFor(envelope.frame)
            .value_or(QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
    // A request that fails the room's own check and also names a held seat is told the room's
    // reason; the duplicate identity is the answer only when joinRefusalFor() finds nothing.
    return _binding->joinRejectedFrame(reason, gamejson::frameText(envelope.frame, "requestId"),
                                       envelope.senderDeviceId);
}

bool ColorClashLanRoomHost::taken(const LanGameFrame &envelope)
{
    // The binding raises for a malformed intent or one for another seat. Turned into false here,
    // it still gets the sender a rejection.
    try {
        return _binding->handleFrame(envelope);
    } catch (const std::exception &error) {
        logDropped(envelope, error);
        return false;
    }
}

void ColorClashLanRoomHost::handleSeatFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString &device = envelope.senderDeviceId;
    noteSeatName(device);
    if (LanGameProtocol::hasType(frame, LanFrameType::actionIntent)) {
        // The id is read before the binding judges the frame, so a rejection can name the action
        // it answers; without an action object the id stays empty.
        const Json *action = gamejson::fieldValue(frame, "action");
        const auto actionId =
            action ? gamejson::frameText(*action, "actionId") : std::optional<QString>();
        // An action already applied counts as taken too, so a device that repeats an intent
        // because the answer was lost is accepted again.
        const bool accepted = taken(envelope);
        reply(device, accepted ? _binding->actionAcceptedFrame(actionId, device)
                               : _binding->actionRejectedFrame(actionId));
        Q_EMIT actionAnswered(accepted);
        return;
    }
    if (LanGameProtocol::hasType(frame, LanFrameType::rematchRequest)) {
        const auto requestId = gamejson::cleanString(gamejson::fieldValue(frame, "requestId"));
        // The accepted frame needs an id, so a request without one is rejected whatever the
        // binding said; this also guards the dereference below.
        const bool accepted = taken(envelope) && requestId;
        reply(device, accepted ? _binding->rematchAcceptedFrame(*requestId)
                               : _binding->rematchRejectedFrame(requestId));
        Q_EMIT rematchAnswered(accepted);
        return;
    }
    if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest)) {
        // The limiter's record and the name are dropped only once the binding has taken the leave;
        // otherwise the seat keeps both.
        if (_binding->handleFrame(envelope)) {
            _reactionLimiter.forget(device);
            _seatNames.remove(device);
            seatLeft(device);
        }
        return;
    }
    if (LanGameProtocol::hasType(frame, LanFrameType::quickReaction)) {
        // Admission comes before the binding's check, so a reaction the binding then turns down
        // has passed through the limiter as well. Neither refusal is answered.
        if (!_reactionLimiter.admit(device, _clock.elapsed()))
            return;
        const auto relay = _binding->quickReactionFrameFor(envelope);
        if (!relay)
            return;
        // Read from the relay, not from the incoming frame, so the host shows what the seats are
        // sent.
        Q_EMIT reactionRelayed(gamejson::frameText(*relay, "playerId").value_or(QString()),
                               gamejson::frameText(*relay, "reactionId").value_or(QString()));
        replyToSeats(*relay);
    }
}

void ColorClashLanRoomHost::seatWentAway(const QString &deviceId)
{
    _binding->setDeviceAway(deviceId, true);
}

void ColorClashLanRoomHost::seatCameBack(const QString &deviceId)
{
    _binding->setDeviceAway(deviceId, false);
    // The other seats see it back with their next view.
    scheduleSnapshotPush();
}

std::optional<LanRoomHost::AwaitedTurn> ColorClashLanRoomHost::awaitedTurn() const
{
    const ColorClashSessionState &state = _engine.state();
    const ColorClashPlayer *current = state.currentPlayer();
    if (state.phase != ColorClashPhase::playing || !current)
        return std::nullopt;
    // A seat without a device yields no awaited turn. The key, such as "r1|2|7", leaves out phase
    // and settings: it names the turn, not the whole table.
    const auto device = _binding->playerIdsByDeviceId().deviceFor(current->id);
    if (!device)
        return std::nullopt;
    return AwaitedTurn{*device, state.roomId + u'|' + QString::number(state.roundNumber) + u'|' +
                                    QString::number(state.turnSequence)};
}

bool ColorClashLanRoomHost::playStoodTurn(const QString &deviceId)
{
    return _binding->playStoodTurn(deviceId);
}

bool ColorClashLanRoomHost::relayOwnReaction(const QString &reactionEventId,
                                             const QString &reactionId)
{
    // The frame is built before replyToSeats() is entered, so when the binding refuses it no seat
    // gets anything.
    try {
        replyToSeats(_binding->quickReactionFrame(_engine.state().localPlayerId, reactionEventId,
                                                  reactionId));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace vantrel
