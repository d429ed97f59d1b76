/*
 * Runs a hosted Werewolf room between the LAN link and the game engine. Incoming frames enter at
 * takeFrame, which compares the sender with the link's device list, and then reach the binding
 * through the shared host's overridable steps. Each engine change first plays the parts of seats
 * whose device is away and then schedules new snapshots. Those automatic moves change the engine
 * again, so a flag keeps them from nesting. Outgoing room and seat frames pass through withAway,
 * which names the away seats.
 */
#include "application/werewolf/werewolf_lan_room_host.h"

#include "application/gamehub/lan_game_link.h"
#include "application/werewolf/werewolf_session_controller.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/json.h"

#include <QScopeGuard>
#include <algorithm>

namespace vantrel {

namespace {

// The vote the vote autofill gives the voter: every seat votes out the first
// living werewolf, who votes for the first other living seat.
std::optional<QString> defaultVote(const WerewolfGameState &state, const QString &voterId)
{
    const auto wolf = std::find_if(state.players.cbegin(), state.players.cend(), [](const auto &p) {
        return p.alive && p.role == WerewolfRole::werewolf;
    });
    // Without a living werewolf there is nobody to accuse, so no vote is made.
    if (wolf == state.players.cend())
        return std::nullopt;
    // With p1 a villager, p2 a dead werewolf and p3 a living one, p1 votes for p3. The voter p3
    // would meet itself here, so it falls through to the loop and votes for p1.
    if (wolf->id != voterId)
        return wolf->id;
    for (const WerewolfPlayer &player : state.players) {
        if (player.alive && player.id != voterId)
            return player.id;
    }
    return std::nullopt;
}

} // namespace

// The binding is built from _engine, which is declared before it and so already set. Only the
// sender is moved out of the options, which leaves the room id, token and secret intact for the
// binding.
WerewolfLanRoomHost::WerewolfLanRoomHost(WerewolfSessionController &engine, LanGameLink &link,
                                         Options options, QObject *parent)
    : LanRoomHost(link, options, "werewolf", parent), _engine(engine), _link(link),
      _roomTitle(options.roomTitle), _diagnostics(options.diagnostics),
      _sender(std::move(options.sender)),
      _binding(std::make_unique<WerewolfLanHostBinding>(_engine, options.joinSecret, options.roomId,
                                                        options.roomToken))
{
    connect(&_engine, &WerewolfSessionController::changed, this,
            &WerewolfLanRoomHost::engineChanged);
}

WerewolfLanRoomHost::~WerewolfLanRoomHost() = default;

// Devices are mapped to seats first, and a device without a seat drops out. Walking the engine's
// players then gives seat order whatever order the devices come in: devices holding p4 and p2
// yield p2, p4.
QStringList WerewolfLanRoomHost::awayPlayerIds() const
{
    QSet<QString> away;
    for (const QString &device : awayDeviceIds()) {
        if (const auto seat = _binding->playerIdForDevice(device))
            away.insert(*seat);
    }
    QStringList ordered;
    for (const WerewolfPlayer &player : _engine.state().players) {
        if (away.contains(player.id))
            ordered.append(player.id);
    }
    return ordered;
}

Json WerewolfLanRoomHost::withAway(Json frame, const QString &exceptDeviceId) const
{
    QStringList away = awayPlayerIds();
    // A device being let in again may still be listed as away while its answer is built. With p2
    // and p4 away and p4's device joining, its frame names p2 alone.
    if (const auto seat = _binding->playerIdForDevice(exceptDeviceId))
        away.removeAll(*seat);
    // The field is left out when nobody is away, so its absence means an empty list.
    if (!away.isEmpty()) {
        Json ids = Json::array();
        for (const QString &id : away)
            ids.push_back(id);
        frame["awayPlayerIds"] = std::move(ids);
    }
    return frame;
}

Json WerewolfLanRoomHost::roomFrame() const
{
    return withAway(_binding->roomFrame(options().hostDeviceId.value_or(QString()),
                                        options().hostName, _roomTitle));
}

Json WerewolfLanRoomHost::roomClosedFrame() const
{
    Json frame = _binding->roomClosedFrame();
    // Recorded when the frame is built, not when it goes out, so calling this just to look at the
    // frame would be recorded too.
    if (_diagnostics)
        _diagnostics->recordRoomCloseSend(frame, _sender);
    return frame;
}

Json WerewolfLanRoomHost::snapshotFrameFor(const QString &deviceId) const
{
    // A device with no joined key passes an empty one, which matches no seat, so it gets the view
    // with nothing private.
    Json frame =
        withAway(_binding->snapshotFrame(deviceId, joinedKeyOf(deviceId).value_or(QString())));
    if (_diagnostics && !_answeringPull)
        _diagnostics->recordSnapshotBroadcast(frame, _sender);
    return frame;
}

std::optional<Json> WerewolfLanRoomHost::answerPull(const QString &viewerDeviceId,
                                                    const QString &viewerPublicKey) const
{
    // Tells snapshotFrameFor that a snapshot built during the base call answers a pull, so it is
    // not also recorded as a broadcast. The guard clears the flag even when the base call throws;
    // left set, it would silence the record of later pushes.
    _answeringPull = true;
    const auto done = qScopeGuard([this] { _answeringPull = false; });
    std::optional<Json> answer = LanRoomHost::answerPull(viewerDeviceId, viewerPublicKey);
    if (answer && _diagnostics)
        _diagnostics->recordSnapshotProviderAnswer(
            *answer, _sender, LanGameProtocol::hasType(*answer, LanFrameType::snapshot));
    return answer;
}

QStringList WerewolfLanRoomHost::seatedDeviceIds() const
{
    QStringList devices;
    for (const auto &seat : _binding->playerIdsByDeviceId().entries())
        devices.append(seat.deviceId);
    return devices;
}

// A closed room takes nothing. Frames for this room must come from a listed device under its
// listed key before they go on. Others skip that check, and the binding tests room id and token
// itself before it seats a device or applies an action. An exception in these checks drops the
// frame before handleFrame sees it.
void WerewolfLanRoomHost::takeFrame(const WerewolfLanFrame &envelope)
{
    if (!isOpen())
        return;
    try {
        if (_diagnostics)
            _diagnostics->recordLiveFrame(envelope);
        if (_binding->isFrameForRoom(envelope.frame)) {
            const auto device = _link.device(envelope.senderDeviceId);
            if (!device) {
                Q_EMIT noticed(Notice::peerUnavailable, QString());
                return;
            }
            const QString listedKey = device->publicKey.trimmed();
            // The empty test matters on its own: a device listed without a key and an envelope
            // without one would both give an empty string and compare equal.
            if (listedKey.isEmpty() ||
                listedKey != envelope.senderPublicKey.value_or(QString()).trimmed()) {
                if (_diagnostics)
                    _diagnostics->recordHostKeyCheck(envelope);
                return;
            }
            // Said whatever the seat turns out to be: a device without one too.
            if (LanGameProtocol::hasType(envelope.frame, LanFrameType::leaveRequest))
                Q_EMIT noticed(Notice::playerLeft, envelope.senderName);
        }
    } catch (const std::exception &error) {
        logDropped(envelope, error);
        return;
    }
    handleFrame(envelope);
}

Json WerewolfLanRoomHost::joinResponseFrameFor(const LanGameFrame &envelope)
{
    Json answer = _binding->joinResponseFrameFor(lanFrameAs<WerewolfLanFrame>(envelope));
    // A device let in has its seat back from the fill-in.
    if (LanGameProtocol::hasType(answer, LanFrameType::joinAccepted))
        answer = withAway(std::move(answer), envelope.senderDeviceId);
    if (_diagnostics)
        _diagnostics->recordHostResponseSend(answer, _sender);
    // Sent for a rejected join as well, since the notice says only that an answer was made.
    Q_EMIT noticed(Notice::answered, QString::fromUtf16(LanFrameType::joinRequest));
    return answer;
}

// Answers without binding a seat. A wrong room, a missing key or a wrong secret is reported as
// such, and only a join that would otherwise pass hears duplicateDeviceIdentity.
Json WerewolfLanRoomHost::seatHeldElsewhereFrameFor(const LanGameFrame &envelope)
{
    // The room's own refusals come first.
    const QString reason =
        _binding->joinRefusalFor(lanFrameAs<WerewolfLanFrame>(envelope))
            .value_or(QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
    const Json answer = _binding->joinRejectedFrame(
        reason, gamejson::optionalStringField(envelope.frame, "requestId"),
        envelope.senderDeviceId);
    if (_diagnostics)
        _diagnostics->recordHostResponseSend(answer, _sender);
    return answer;
}

void WerewolfLanRoomHost::handleSeatFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!_binding->isFrameForRoom(frame))
        return;
    const QString &device = envelope.senderDeviceId;
    const WerewolfLanFrame werewolf = lanFrameAs<WerewolfLanFrame>(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest)) {
        // The binding frees the seat first, and the shared host hears of it only if that worked. A
        // leave from a device without a seat, or under the wrong key, changes nothing and gets no
        // answer.
        if (_binding->handleFrame(werewolf))
            seatLeft(device);
        return;
    }
    if (!LanGameProtocol::hasType(frame, LanFrameType::actionIntent))
        return;
    // An action that is no object, or an id that is no text, gets no answer.
    std::optional<QString> actionId;
    // A frame with no action at all is not stopped here: the binding raises for it below and the
    // sender gets action-rejected. An action id of null counts as none given.
    if (const Json *action = gamejson::fieldValue(frame, "action")) {
        if (!action->is_object())
            return;
        if (const Json *id = gamejson::fieldValue(*action, "actionId"); id && !id->is_null()) {
            if (!id->is_string())
                return;
            actionId = id->get<QString>();
        }
    }
    // Stays false when the binding raises, so a malformed or unauthorised intent is logged and
    // still answered with a rejection.
    bool accepted = false;
    try {
        accepted = _binding->handleFrame(werewolf);
    } catch (const std::exception &error) {
        logDropped(envelope, error);
    }
    const Json answer = accepted
                            ? withAway(_binding->actionAcceptedFrame(
                                  actionId, device, envelope.senderPublicKey.value_or(QString())))
                            : _binding->actionRejectedFrame(actionId);
    if (_diagnostics)
        _diagnostics->recordHostResponseSend(answer, _sender);
    reply(device, answer);
    Q_EMIT noticed(Notice::answered, QString::fromUtf16(LanFrameType::actionIntent));
}

void WerewolfLanRoomHost::seatWentAway(const QString &deviceId)
{
    Q_UNUSED(deviceId);
    // The device id is not needed, because the fill-in works through the whole list of away seats
    // and skips parts already played.
    fillInAwaySeats();
}

void WerewolfLanRoomHost::engineChanged()
{
    // A new phase or deal asks the away seats for their part again.
    fillInAwaySeats();
    // Scheduled after the fill-in. Changes made by the fill-in come through here too: their nested
    // fill-in returns at once, but each still asks for a push.
    scheduleSnapshotPush();
}

void WerewolfLanRoomHost::fillInAwaySeats()
{
    // Each step the fill-in takes changes the engine, which calls back here.
    if (_fillingIn)
        return;
    _fillingIn = true;
    const auto done = qScopeGuard([this] { _fillingIn = false; });
    // The list is taken once, while fillIn reads the engine again for each seat and so sees what
    // the seats before it did.
    for (const QString &playerId : awayPlayerIds())
        fillIn(playerId);
}

void WerewolfLanRoomHost::fillIn(const QString &playerId)
{
    // Copies: every engine operation replaces the state these are read from.
    const WerewolfGameState state = _engine.state();
    // Points into the local copy, so it stays valid through the engine calls below.
    const WerewolfPlayer *seat = state.findPlayer(playerId);
    if (!seat || !seat->alive)
        return;
    if (state.phase == WerewolfPhase::voting) {
        // A vote cast before the device went away stands. The test also keeps the fill-in from
        // voting again at every engine change.
        if (state.votesByVoterId.contains(playerId))
            return;
        if (const auto target = defaultVote(state, playerId))
            _engine.castVote(*target, playerId);
        return;
    }
    if (state.phase != WerewolfPhase::night)
        return;
    const WerewolfNightActions &night = state.nightActions;
    switch (seat->role) {
    case WerewolfRole::seer:
        // The submitted flag is tested because a skip names no target, so the lack of one would
        // not show that the part was played.
        if (!night.seerSubmitted)
            _engine.chooseSeerTarget(std::nullopt);
        return;
    case WerewolfRole::doctor:
        if (!night.doctorSubmitted)
            _engine.chooseDoctorProtection(std::nullopt);
        return;
    case WerewolfRole::werewolf: {
        // The wolves share one target. When two wolves are away, the first sets it and the second
        // finds it set and stops here.
        if (night.werewolfTargetId)
            return;
        // A wolf still at its device, or one the moderator plays, chooses.
        const QStringList away = awayPlayerIds();
        // Dead players and other roles do not count against this. With wolves p2 away and p5 at
        // its device nothing is chosen; once p5 goes away too, seatWentAway runs the fill-in again
        // and the choice is made.
        const bool wolvesAway =
            std::all_of(state.players.cbegin(), state.players.cend(), [&](const auto &player) {
                return !player.alive || player.role != WerewolfRole::werewolf ||
                       away.contains(player.id);
            });
        const WerewolfPlayers targets = _engine.selectableNightTargets();
        // The first selectable player is taken, so the choice is predictable. With no selectable
        // player the target stays open.
        if (wolvesAway && !targets.empty())
            _engine.chooseWerewolfTarget(targets.front().id);
        return;
    }
    case WerewolfRole::villager:
        return;
    }
}

} // namespace vantrel
