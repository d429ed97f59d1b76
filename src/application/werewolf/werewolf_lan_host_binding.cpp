/*
 * Ties LAN devices to the seats of one Werewolf game and turns their frames into engine calls and
 * reply frames. A join passes joinRefusalFor, then binds the device to a seat and stores its
 * public key. Later intents, leaves and private snapshots are matched against that same device and
 * key pair. The seat map and the key map change together, in bindDeviceToOpenSeat and
 * unbindDevice. Game state stays in the controller and is read afresh for each frame, so the
 * binding keeps no copy of it.
 */
#include "application/werewolf/werewolf_lan_host_binding.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_action_intent.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "domain/werewolf/werewolf_lan_room.h"
#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel {

namespace {

using gamejson::cleanString;

// Turns a value that cleans to nothing into an ArgumentError naming the argument, so callers can
// use the result as a plain string. With "deviceId" as the name the message reads "deviceId must
// be non-empty."
QString requiredClean(const QString &value, const char *what)
{
    const auto cleaned = cleanString(std::optional<QString>(value));
    if (!cleaned)
        throw ArgumentError(QString::fromLatin1(what) + QStringLiteral(" must be non-empty."));
    return *cleaned;
}

} // namespace

// The id and token settled here are what header stamps on outgoing frames and isFrameForRoom
// expects back. The fallback of value_or is evaluated in either case, so a new token is made and
// dropped even when the caller supplies one.
WerewolfLanHostBinding::WerewolfLanHostBinding(WerewolfSessionController &controller,
                                               const std::optional<QString> &joinSecret,
                                               const std::optional<QString> &roomId,
                                               const std::optional<QString> &roomToken)
    : _controller(controller),
      _roomId(cleanString(roomId).value_or(QStringLiteral("local-werewolf"))),
      _roomToken(cleanString(roomToken).value_or(
          LanGameProtocol::newRoomToken(QStringLiteral("werewolf-room")))),
      _joinSecret(cleanString(joinSecret))
{
}

Json WerewolfLanHostBinding::header(QStringView type) const
{
    // The variant is read from the engine at each call, so a frame carries the setting in force
    // when it is built.
    return WerewolfLanProtocol::frameHeader(type, _roomId, _roomToken,
                                            _controller.state().settings.variant);
}

bool WerewolfLanHostBinding::isFrameForRoom(const Json &frame) const
{
    // Id and token must both match: a frame with the right room id but the token of another room
    // is not for this one.
    return WerewolfLanProtocol::isCurrentProtocolFrame(frame) &&
           gamejson::frameText(frame, "roomId") == _roomId &&
           gamejson::frameText(frame, "roomToken") == _roomToken;
}

std::optional<QString> WerewolfLanHostBinding::playerIdForDevice(const QString &deviceId) const
{
    return _seats.playerFor(deviceId.trimmed());
}

std::optional<QString> WerewolfLanHostBinding::publicKeyForDevice(const QString &deviceId) const
{
    return _publicKeysByDeviceId.value(deviceId.trimmed());
}

Json WerewolfLanHostBinding::roomFrame(const QString &hostDeviceId, const QString &hostName,
                                       const QString &title) const
{
    WerewolfLanRoom room;
    room.id = _roomId;
    room.title = title;
    room.hostName = hostName;
    // Counts seats held by devices, while capacity counts the players of the game. With eight
    // players and three seated devices the room shows 3 of 8.
    room.playerCount = _seats.playerIds().size();
    room.capacity = qint64(_controller.state().players.size());
    room.settings = _controller.state().settings;
    room.hostDeviceId = hostDeviceId;
    Json frame = header(LanFrameType::room);
    frame["room"] = room.toJson();
    frame["playerDeviceIds"] = _seats.playerDeviceIdsJson();
    return frame;
}

// Decides whose private view a caller may see. A blank device or key, a device that never joined
// (it has no stored key to equal) and a key other than the stored one all give nullopt, and
// snapshotFrame then asks the controller for the view of no player.
std::optional<QString> WerewolfLanHostBinding::viewerPlayerIdFor(const QString &deviceId,
                                                                 const QString &publicKey) const
{
    const auto device = cleanString(std::optional<QString>(deviceId));
    const auto key = cleanString(std::optional<QString>(publicKey));
    if (!device || !key || _publicKeysByDeviceId.value(*device) != key)
        return std::nullopt;
    return _seats.playerFor(*device);
}

Json WerewolfLanHostBinding::snapshotFrame(const QString &deviceId, const QString &publicKey) const
{
    Json frame = header(LanFrameType::snapshot);
    frame["snapshot"] = _controller.snapshotFor(viewerPlayerIdFor(deviceId, publicKey)).toJson();
    return frame;
}

// Joining again under the same key is harmless: the device gets the seat it already has and
// nothing is changed. A blank device id or key raises ArgumentError before either map is touched.
std::optional<QString> WerewolfLanHostBinding::bindDeviceToOpenSeat(const QString &deviceId,
                                                                    const QString &publicKey)
{
    const QString device = requiredClean(deviceId, "deviceId");
    const QString key = requiredClean(publicKey, "publicKey");
    std::optional<QString> seat = _seats.playerFor(device);
    if (seat) {
        // A seat belongs to the key that joined it: another key gets nothing.
        if (_publicKeysByDeviceId.value(device) != key)
            return std::nullopt;
        return seat;
    }
    // Free seats are searched in the engine's player order. With p1, p2 and p3 in the game and p1
    // and p3 held, the device gets p2, so a seat freed by a leave goes to a later joiner.
    const QSet<QString> held = _seats.playerIds();
    for (const WerewolfPlayer &player : _controller.state().players) {
        if (!held.contains(player.id)) {
            seat = player.id;
            break;
        }
    }
    if (!seat)
        return std::nullopt;
    // Seat and key must be stored together: a seat without its key would fail every later key
    // comparison, and its own device could neither act nor leave.
    _seats.bind(device, *seat);
    _publicKeysByDeviceId.insert(device, key);
    return seat;
}

// Clears all that was kept under the device id. With its handled action keys gone, an action id
// reused after a new join in the same round is applied rather than taken for a repeat, and the
// device may come back under another key.
std::optional<QString> WerewolfLanHostBinding::unbindDevice(const QString &deviceId)
{
    const QString device = requiredClean(deviceId, "deviceId");
    _handledActionKeys.dropDevice(device);
    _publicKeysByDeviceId.remove(device);
    return _seats.unbind(device);
}

Json WerewolfLanHostBinding::joinAcceptedFrame(const QString &deviceId, const QString &playerId,
                                               const QString &publicKey,
                                               const std::optional<QString> &requestId) const
{
    // Only the inner snapshot is taken, since the answer has its own header. It is held by value
    // because the frame it is read from is a temporary and the call below needs its address.
    const Json snapshot = snapshotFrame(deviceId, publicKey)["snapshot"];
    return LanGameProtocol::joinAcceptedFrame(header(LanFrameType::joinAccepted), deviceId,
                                              requestId, playerId, &snapshot,
                                              _seats.playerDeviceIdsJson());
}

Json WerewolfLanHostBinding::joinRejectedFrame(const QString &reason,
                                               const std::optional<QString> &requestId,
                                               const std::optional<QString> &deviceId) const
{
    return LanGameProtocol::joinRejectedFrame(header(LanFrameType::joinRejected), reason, requestId,
                                              deviceId);
}

// Build this after the intent was applied, as the snapshot is taken from the engine now and should
// show the sender the result of its action. The action id is left out when the sender gave none.
Json WerewolfLanHostBinding::actionAcceptedFrame(const std::optional<QString> &actionId,
                                                 const QString &deviceId,
                                                 const QString &publicKey) const
{
    Json frame = header(LanFrameType::actionAccepted);
    if (actionId)
        frame["actionId"] = *actionId;
    frame["snapshot"] = snapshotFrame(deviceId, publicKey)["snapshot"];
    return frame;
}

// One reason serves for every refusal, so the sender is not told whether the phase, its role or
// its target was at fault. No snapshot is attached.
Json WerewolfLanHostBinding::actionRejectedFrame(const std::optional<QString> &actionId) const
{
    Json frame = header(LanFrameType::actionRejected);
    frame["reason"] = QString::fromUtf16(LanRejectionReason::invalidAction);
    if (actionId)
        frame["actionId"] = *actionId;
    return frame;
}

Json WerewolfLanHostBinding::roomClosedFrame() const
{
    return header(LanFrameType::roomClosed);
}

std::optional<QString>
WerewolfLanHostBinding::joinRefusalFor(const WerewolfLanFrame &envelope) const
{
    const Json &frame = envelope.frame;
    // The first pass leaves the secret out, and whatever it refuses is answered as invalidRoom.
    // The order decides the answer: a sender with neither a key nor the right secret hears
    // "identity_required", and the secret is judged only once a key is present.
    if (!WerewolfLanProtocol::isCurrentProtocolFrame(frame) ||
        LanGameProtocol::joinRefusal(frame, _roomId, _roomToken, std::nullopt))
        return QString::fromUtf16(LanRejectionReason::invalidRoom);
    const auto key = cleanString(envelope.senderPublicKey);
    if (!key)
        return QStringLiteral("identity_required");
    if (const auto refusal = LanGameProtocol::joinRefusal(frame, _roomId, _roomToken, _joinSecret))
        return refusal;
    const auto device = cleanString(std::optional<QString>(envelope.senderDeviceId));
    // A device already seated under another key does not prove that seat.
    if (device && _seats.playerFor(*device) && _publicKeysByDeviceId.value(*device) != key)
        return QStringLiteral("identity_required");
    return std::nullopt;
}

Json WerewolfLanHostBinding::joinResponseFrameFor(const WerewolfLanFrame &envelope)
{
    const std::optional<QString> requestId =
        gamejson::optionalStringField(envelope.frame, "requestId");
    const auto reject = [&](const QString &reason) {
        return joinRejectedFrame(reason, requestId, envelope.senderDeviceId);
    };
    if (const auto refusal = joinRefusalFor(envelope))
        return reject(*refusal);
    // The dereference relies on joinRefusalFor having passed, which refuses an envelope without a
    // usable key.
    const QString key = *cleanString(envelope.senderPublicKey);
    const auto seat = bindDeviceToOpenSeat(envelope.senderDeviceId, key);
    // A seat held under another key was refused above, so an empty result here means that no seat
    // is free.
    if (!seat)
        return reject(QString::fromUtf16(LanRejectionReason::tableFull));
    return joinAcceptedFrame(envelope.senderDeviceId, *seat, key, requestId);
}

// The sender must hold exactly the seat it wants to act for and present the key stored when it
// joined. A missing key fails before any comparison, so it cannot equal a missing stored key.
bool WerewolfLanHostBinding::isAuthorizedDevice(const WerewolfLanFrame &envelope,
                                                const QString &playerId) const
{
    const auto key = cleanString(envelope.senderPublicKey);
    return key && _seats.playerFor(envelope.senderDeviceId) == playerId &&
           _publicKeysByDeviceId.value(envelope.senderDeviceId) == key;
}

bool WerewolfLanHostBinding::handleFrame(const WerewolfLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    // Intents go on without a room check because handleActionIntent makes its own. Of the other
    // frames only a leave for this room is handled.
    if (LanGameProtocol::hasType(frame, LanFrameType::actionIntent))
        return handleActionIntent(envelope);
    if (!LanGameProtocol::hasType(frame, LanFrameType::leaveRequest) || !isFrameForRoom(frame))
        return false;
    const auto seat = _seats.playerFor(envelope.senderDeviceId);
    // The seat compared is the sender's own, so for a leave this comes down to the key: knowing a
    // device id is not enough to free its seat.
    if (!seat || !isAuthorizedDevice(envelope, *seat))
        return false;
    unbindDevice(envelope.senderDeviceId);
    return true;
}

bool WerewolfLanHostBinding::handleActionIntent(const WerewolfLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!isFrameForRoom(frame))
        return false;
    const Json *action = gamejson::fieldValue(frame, "action");
    if (!action || !action->is_object())
        throw FormatError(QStringLiteral("Werewolf action frame is missing action."));
    const WerewolfActionIntent intent = WerewolfActionIntent::fromJson(*action);
    const int round = _controller.state().roundNumber;
    // The key holds the engine's current round, not the one the intent names. An action applied in
    // round 2 and sent again in round 2 is found below and reported accepted without a second
    // engine call. Sent again in round 3 it has a different key, and the round check refuses it.
    const QString key = LanGameProtocol::actionDedupeKey(envelope.senderDeviceId, _roomId,
                                                         _roomToken, round, intent.actionId);
    if (_handledActionKeys.contains(key))
        return true;
    if (!isAuthorizedDevice(envelope, intent.playerId))
        throw StateError(QStringLiteral("Device ") + envelope.senderDeviceId +
                         QStringLiteral(" cannot act for ") + intent.playerId + u'.');
    if (intent.roundNumber != round)
        return false;
    if (!applyIntent(intent))
        return false;
    // Recorded only after success, so a refused intent can be sent again under the same action id,
    // for instance once its phase has begun.
    _handledActionKeys.insert(key);
    return true;
}

// Raises for ids that name no player and for a missing or dead target, and returns false for a
// move that does not fit the actor's state, role or the phase. The room host answers both as
// action-rejected, but logs the raised ones.
bool WerewolfLanHostBinding::applyIntent(const WerewolfActionIntent &intent)
{
    using Type = WerewolfActionIntentType;
    const WerewolfGameState &state = _controller.state();
    const WerewolfPlayer *actor = state.findPlayer(intent.playerId);
    if (!actor)
        throw ArgumentError(QStringLiteral("Unknown Werewolf player ") + intent.playerId + u'.');
    if (!actor->alive)
        return false;
    const WerewolfPlayer *target = nullptr;
    if (requiresTarget(intent.type)) {
        if (!intent.targetPlayerId)
            throw FormatError(QStringLiteral("Werewolf action frame is missing target."));
        target = state.findPlayer(*intent.targetPlayerId);
        if (!target)
            throw ArgumentError(QStringLiteral("Unknown Werewolf player ") +
                                *intent.targetPlayerId + u'.');
        if (!target->alive)
            throw StateError(QStringLiteral("Werewolf action target is not alive."));
    }
    // Copies: every engine operation replaces the state these point into.
    const bool night = state.phase == WerewolfPhase::night;
    const QString actorId = actor->id;
    const WerewolfRole role = actor->role;
    const QString targetId = target ? target->id : QString();
    const bool targetIsWolf = target && target->role == WerewolfRole::werewolf;
    switch (intent.type) {
    // Wolves cannot pick one of their own.
    case Type::nightWolfTarget:
        if (!night || role != WerewolfRole::werewolf || targetIsWolf)
            return false;
        _controller.chooseWerewolfTarget(targetId);
        break;
    // The seer may not check itself; the doctor's case below has no such test, so protecting
    // oneself reaches the controller.
    case Type::nightSeerTarget:
        if (!night || role != WerewolfRole::seer || targetId == actorId)
            return false;
        _controller.chooseSeerTarget(targetId);
        break;
    case Type::nightDoctorProtect:
        if (!night || role != WerewolfRole::doctor)
            return false;
        _controller.chooseDoctorProtection(targetId);
        break;
    // A skip is handed on as a choice without a target, the same call the room host makes for an
    // away seer.
    case Type::nightSeerSkip:
        if (!night || role != WerewolfRole::seer)
            return false;
        _controller.chooseSeerTarget(std::nullopt);
        break;
    case Type::nightDoctorSkip:
        if (!night || role != WerewolfRole::doctor)
            return false;
        _controller.chooseDoctorProtection(std::nullopt);
        break;
    // Every living role may vote, so only the phase is tested. The controller takes the target
    // first and the voter second.
    case Type::castVote:
        if (state.phase != WerewolfPhase::voting)
            return false;
        _controller.castVote(targetId, actorId);
        break;
    }
    // The engine may still refuse a move that passed the tests above, and shows it through its
    // notice, which must therefore be read after the call.
    return _controller.notice() != WerewolfNotice::invalidAction;
}

} // namespace vantrel
