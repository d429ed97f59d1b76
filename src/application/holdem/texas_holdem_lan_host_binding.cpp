/*
 * Answers and applies the frames of one hosted table on top of a session controller it only refers
 * to. Two maps carry the shared state, device to seat and device to joining key; the frames sent
 * out and the checks on frames received both read them. A received frame must pass the protocol,
 * type and room checks, then the repeat and seat checks, before it reaches the controller. Its id
 * is recorded as handled only after the controller took it, so a refused request does not use up
 * its id here. Repeats, wrong seats and refused moves leave an audit entry.
 */
#include "application/holdem/texas_holdem_lan_host_binding.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/holdem/texas_holdem_json.h"
#include "domain/holdem/texas_holdem_lan_room.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/secure_random.h"

namespace vantrel {

namespace {

// The id is the same constant for each binding, so the token is what tells one table from another.
QString roomId()
{
    return QString::fromUtf16(texasHoldemRoomId);
}

} // namespace

// A blank token counts as none. The argument of value_or is evaluated first, so a fresh token is
// drawn even when one is given and is then dropped. Passing the earlier token keeps frames from
// already joined devices valid across a rebuild.
TexasHoldemLanHostBinding::TexasHoldemLanHostBinding(TexasHoldemSessionController &controller,
                                                     LanSeatMap seats,
                                                     const std::optional<QString> &roomToken,
                                                     InsertionOrderedMap<QString> publicKeys)
    : _controller(controller),
      _roomToken(gamejson::cleanString(roomToken).value_or(newRoomToken())),
      _seats(std::move(seats)), _publicKeys(std::move(publicKeys))
{
}

QString TexasHoldemLanHostBinding::newRoomToken()
{
    return roomId() + u'-' + randomHex(16);
}

// Trims like the code that stores the key, so " dev-a " finds the entry of "dev-a". Nothing comes
// back for a device that was bound without a key.
std::optional<QString> TexasHoldemLanHostBinding::publicKeyForDevice(const QString &deviceId) const
{
    return _publicKeys.value(deviceId.trimmed());
}

// Both ids are checked before either map changes. A blank or absent key leaves the key map alone,
// so binding a device again without one keeps the key it already has.
void TexasHoldemLanHostBinding::bindDeviceToPlayer(const QString &deviceId, const QString &playerId,
                                                   const std::optional<QString> &publicKey)
{
    if (deviceId.trimmed().isEmpty() || playerId.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Device id and player id must be non-empty."));
    _seats.bind(deviceId, playerId);
    if (const auto key = gamejson::cleanString(publicKey))
        _publicKeys.insert(deviceId.trimmed(), *key);
}

// Safe to repeat for a seated device: it gets the same seat back and no second one. Otherwise the
// controller's order decides, so with player-1 and player-2 held and player-3 available the
// newcomer gets player-3. An empty result means either that no seat is open or that the seat is
// held under another key.
std::optional<QString>
TexasHoldemLanHostBinding::bindDeviceToOpenSeat(const QString &deviceId,
                                                const std::optional<QString> &publicKey)
{
    const QString device = deviceId.trimmed();
    if (device.isEmpty())
        throw ArgumentError(QStringLiteral("Device id must be non-empty."));
    if (const auto held = _seats.playerFor(device)) {
        // A seat held for a key is never handed to another.
        const auto heldKey = publicKeyForDevice(device);
        if (heldKey && gamejson::cleanString(publicKey) != heldKey)
            return std::nullopt;
        return held;
    }
    const QSet<QString> taken = _seats.playerIds();
    for (const QString &playerId : _controller.availablePlayerIds()) {
        if (!taken.contains(playerId)) {
            bindDeviceToPlayer(device, playerId, publicKey);
            return playerId;
        }
    }
    return std::nullopt;
}

// The key must go with the seat: left behind, it would still be compared when the device sits down
// again without one. The handled ids go too, as they are kept per device. Returns the player whose
// seat came free, or nothing when the device held none.
std::optional<QString> TexasHoldemLanHostBinding::unbindDevice(const QString &deviceId)
{
    const QString device = deviceId.trimmed();
    if (device.isEmpty())
        throw ArgumentError(QStringLiteral("Device id must be non-empty."));
    _handledActions.dropDevice(device);
    _handledNextHands.dropDevice(device);
    _publicKeys.remove(device);
    return _seats.unbind(device);
}

bool TexasHoldemLanHostBinding::isFrameForRoom(const Json &frame) const
{
    return LanGameProtocol::isFrameForRoom(frame, roomId(), _roomToken);
}

Json TexasHoldemLanHostBinding::header(QStringView type) const
{
    return LanGameProtocol::frameHeader(type, roomId(), _roomToken);
}

// Capacity comes from the session's participants and the player count from the bound seats, so
// seats without a device widen the first but not the second. A room counts as started from its
// first hand on, also between hands.
Json TexasHoldemLanHostBinding::roomFrame(const QString &hostDeviceId, const QString &hostName,
                                          bool requiresPassword, const QString &title) const
{
    TexasHoldemLanRoom room;
    room.id = roomId();
    room.title = title;
    room.hostName = hostName;
    room.playerCount = _seats.playerIds().size();
    room.capacity = qint64(_controller.participants().size());
    room.hostDeviceId = hostDeviceId;
    room.requiresPassword = requiresPassword;
    room.started = _controller.currentHand().has_value();
    Json frame = header(LanFrameType::room);
    frame["room"] = room.toJson();
    frame["playerDeviceIds"] = _seats.playerDeviceIdsJson();
    return frame;
}

Json TexasHoldemLanHostBinding::snapshotFrame(const QString &deviceId) const
{
    Json frame = header(LanFrameType::snapshot);
    frame["snapshot"] = _controller.snapshotFor(_seats.playerFor(deviceId)).toJson();
    return frame;
}

// A missing, blank or different key does not fail the pull; it only lowers the view to the public
// one. A device bound without a key also gets the public view here, unlike in snapshotFrame.
Json TexasHoldemLanHostBinding::snapshotFrameForViewer(const QString &deviceId,
                                                       const QString &publicKey) const
{
    const auto key = gamejson::cleanString(std::optional<QString>(publicKey));
    const bool proven = key && publicKeyForDevice(deviceId) == key;
    Json frame = header(LanFrameType::snapshot);
    frame["snapshot"] =
        _controller.snapshotFor(proven ? _seats.playerFor(deviceId) : std::nullopt).toJson();
    return frame;
}

// The snapshot is held in a local so that the pointer passed on stays valid during the call.
// Before the first hand there is none, and a null pointer is passed instead.
Json TexasHoldemLanHostBinding::joinAcceptedFrame(const QString &deviceId,
                                                  const QString &playerId) const
{
    std::optional<Json> snapshot;
    if (_controller.currentHand())
        snapshot = snapshotFrame(deviceId)["snapshot"];
    return LanGameProtocol::joinAcceptedFrame(
        header(LanFrameType::joinAccepted), std::nullopt, std::nullopt, playerId,
        snapshot ? &*snapshot : nullptr, _seats.playerDeviceIdsJson());
}

Json TexasHoldemLanHostBinding::joinRejectedFrame(const QString &reason) const
{
    return LanGameProtocol::joinRejectedFrame(header(LanFrameType::joinRejected), reason,
                                              std::nullopt, std::nullopt);
}

Json TexasHoldemLanHostBinding::actionAcceptedFrame(const std::optional<QString> &actionId) const
{
    Json frame = header(LanFrameType::actionAccepted);
    if (actionId)
        frame["actionId"] = *actionId;
    return frame;
}

// The reason is the same whatever went wrong; the finer reason goes into the audit entry only.
Json TexasHoldemLanHostBinding::actionRejectedFrame(const std::optional<QString> &actionId) const
{
    Json frame = header(LanFrameType::actionRejected);
    frame["reason"] = QString::fromUtf16(LanRejectionReason::invalidAction);
    if (actionId)
        frame["actionId"] = *actionId;
    return frame;
}

Json TexasHoldemLanHostBinding::roomClosedFrame() const
{
    return header(LanFrameType::roomClosed);
}

QString TexasHoldemLanHostBinding::dedupeKey(const QString &deviceId, const QString &id) const
{
    return LanGameProtocol::actionDedupeKey(deviceId, roomId(), _roomToken, std::nullopt, id);
}

// Without a player id any seat will do, which is how next-hand requests use it. With one, the
// sender must hold exactly that seat, so a device at player-2 cannot act for player-3.
bool TexasHoldemLanHostBinding::holdsSeat(const TexasHoldemLanFrame &envelope,
                                          const std::optional<QString> &playerId) const
{
    const auto seat = _seats.playerFor(envelope.senderDeviceId);
    if (!seat || (playerId && seat != playerId))
        return false;
    // A device that joined with a key acts only under that key.
    const auto joinedKey = publicKeyForDevice(envelope.senderDeviceId);
    return !joinedKey || gamejson::cleanString(envelope.senderPublicKey) == joinedKey;
}

bool TexasHoldemLanHostBinding::handleFrame(const TexasHoldemLanFrame &envelope)
{
    if (!LanGameProtocol::isCurrentProtocolFrame(envelope.frame))
        return false;
    if (LanGameProtocol::hasType(envelope.frame, LanFrameType::actionIntent))
        return handleActionIntent(envelope);
    if (LanGameProtocol::hasType(envelope.frame, u"next-hand-request"))
        return handleNextHandRequest(envelope);
    return false;
}

// Refuses in two ways: false for another room or a repeated id, an exception for a malformed,
// unauthorised or illegal action. The caller relies on the difference, as it answers exceptions
// with a rejection and false with nothing.
bool TexasHoldemLanHostBinding::handleActionIntent(const TexasHoldemLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!isFrameForRoom(frame))
        return false;
    const QString actionId = holdem_json::nonBlankText(frame, "actionId");
    const QString key = dedupeKey(envelope.senderDeviceId, actionId);
    TexasHoldemAuditEvent audit;
    audit.handNumber = _controller.handNumber();
    audit.actionId = actionId;
    audit.senderDeviceId = envelope.senderDeviceId;
    // Looked up before the action is parsed, so the audit entry of a repeat has no player or
    // action type.
    if (_handledActions.contains(key)) {
        audit.type = TexasHoldemAuditEventType::actionIntentRejected;
        audit.reason = QStringLiteral("duplicate_action");
        _controller.appendAuditEvent(audit);
        return false;
    }
    const Json *action = gamejson::fieldValue(frame, "action");
    if (!action || !action->is_object())
        throw FormatError(QStringLiteral("Texas Holdem action frame is missing action."));
    const TexasHoldemActionIntent intent = TexasHoldemActionIntent::fromJson(*action);
    audit.playerId = intent.playerId;
    audit.actionType = intent.type;
    // Reads the hand number again at the moment of refusal. The entry is written before the
    // exception leaves, so each refusal from here on is on record.
    const auto reject = [&](const char *reason) {
        audit.type = TexasHoldemAuditEventType::actionIntentRejected;
        audit.reason = QString::fromLatin1(reason);
        audit.handNumber = _controller.handNumber();
        _controller.appendAuditEvent(audit);
    };
    if (!holdsSeat(envelope, intent.playerId)) {
        reject("unauthorized_player");
        throw StateError(QStringLiteral("Device ") + envelope.senderDeviceId +
                         QStringLiteral(" cannot act for ") + intent.playerId + u'.');
    }
    try {
        _controller.applyIntent(intent);
    } catch (const VantrelError &) {
        reject("invalid_action");
        throw;
    }
    // Must follow applyIntent: recorded earlier, an action the controller refused would count as a
    // duplicate when sent again.
    _handledActions.insert(key);
    audit.type = TexasHoldemAuditEventType::actionIntentAccepted;
    audit.handNumber = _controller.handNumber();
    _controller.appendAuditEvent(audit);
    return true;
}

// Any seated device may ask for the next hand. The audit entry starts out as a rejection, so the
// early exits only fill in a reason, and the type changes once the hand has started.
bool TexasHoldemLanHostBinding::handleNextHandRequest(const TexasHoldemLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!isFrameForRoom(frame))
        return false;
    TexasHoldemAuditEvent audit;
    audit.type = TexasHoldemAuditEventType::nextHandRequestRejected;
    audit.handNumber = _controller.handNumber();
    audit.senderDeviceId = envelope.senderDeviceId;
    // The seat is checked before the request id is required, so a stranger's request is audited
    // even without an id, under a placeholder.
    if (!holdsSeat(envelope, std::nullopt)) {
        audit.requestId = gamejson::cleanString(gamejson::fieldValue(frame, "requestId"))
                              ? gamejson::frameText(frame, "requestId")
                              : QStringLiteral("missing_request_id");
        audit.reason = QStringLiteral("unknown_device");
        _controller.appendAuditEvent(audit);
        return false;
    }
    const QString requestId = holdem_json::nonBlankText(frame, "requestId");
    audit.requestId = requestId;
    const QString key = dedupeKey(envelope.senderDeviceId, requestId);
    if (_handledNextHands.contains(key)) {
        audit.reason = QStringLiteral("duplicate_request");
        _controller.appendAuditEvent(audit);
        return false;
    }
    // Two devices may ask at the same time with different ids. The first starts the hand, and the
    // second then finds it unsettled and is refused, so no hand is skipped.
    const auto &hand = _controller.currentHand();
    if (!hand || (hand->street != TexasHoldemStreet::showdown &&
                  hand->street != TexasHoldemStreet::handComplete)) {
        audit.reason = QStringLiteral("hand_not_settled");
        _controller.appendAuditEvent(audit);
        return false;
    }
    // Taken before startHand, so the entry names the hand that was finished and not the new one.
    const qint64 finished = _controller.handNumber();
    _controller.startHand();
    _handledNextHands.insert(key);
    audit.type = TexasHoldemAuditEventType::nextHandRequestAccepted;
    audit.handNumber = finished;
    _controller.appendAuditEvent(audit);
    return true;
}

} // namespace vantrel
