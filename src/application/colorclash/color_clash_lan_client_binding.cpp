#include "application/colorclash/color_clash_lan_client_binding.h"

#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

#include <algorithm>

namespace vantrel {

namespace {

// The snapshot of a frame when it is one for the expected seat; nothing when
// it is for another seat or shows a hand it must not. Raises when it cannot
// be read at all.
std::optional<ColorClashTableSnapshot> viewerChecked(const Json &frame,
                                                     const std::optional<QString> &expected)
{
    const Json *payload = gamejson::fieldValue(frame, "snapshot");
    if (!payload || !payload->is_object())
        throw FormatError(QStringLiteral("Color Clash snapshot payload is invalid."));
    ColorClashTableSnapshot snapshot = ColorClashTableSnapshot::fromJson(*payload);
    if (snapshot.viewerPlayerId != expected)
        return std::nullopt;
    if (!snapshot.viewerPlayerId && !snapshot.viewerHand.isEmpty())
        return std::nullopt;
    if (snapshot.viewerPlayerId && snapshot.viewerHand.isEmpty()) {
        const auto count = snapshot.handCountFor(*snapshot.viewerPlayerId);
        if (count && *count >= 1)
            return std::nullopt;
    }
    return snapshot;
}

// A "reason" must be a text when present.
std::optional<QString> reasonOf(const Json &frame)
{
    const Json *reason = gamejson::fieldValue(frame, "reason");
    if (!reason)
        return std::nullopt;
    if (!reason->is_string())
        throw FormatError(QStringLiteral("Expected string field reason."));
    return reason->get<QString>();
}

} // namespace

bool ColorClashLanClientBinding::isOlder(const ColorClashTableSnapshot &candidate,
                                         const ColorClashTableSnapshot &held)
{
    if (held.matchWinnerPlayerId) {
        // After a match win the next match starts again at round 1. The first
        // snapshot of it may have been missed, so any lower round counts as
        // the new match rather than as an old one.
        if (candidate.roundNumber < held.roundNumber)
            return false;
        if (candidate.phase == ColorClashPhase::playing && candidate.roundNumber == 1 &&
            candidate.turnSequence == 0)
            return false;
    }
    if (candidate.roundNumber != held.roundNumber)
        return candidate.roundNumber < held.roundNumber;
    return candidate.turnSequence < held.turnSequence;
}

std::optional<QString> ColorClashLanClientBinding::pendingJoinRequestId() const
{
    return _pendingJoin ? std::optional<QString>(_pendingJoin->requestId) : std::nullopt;
}

bool ColorClashLanClientBinding::handleFrame(const LanGameFrame &envelope)
{
    if (!LanGameProtocol::isCurrentProtocolFrame(envelope))
        return false;
    const Json &frame = envelope.frame;
    if (LanGameProtocol::hasType(frame, LanFrameType::room))
        return handleRoom(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::joinAccepted))
        return handleJoinAccepted(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::joinRejected))
        return handleJoinRejected(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::snapshot))
        return handleSnapshot(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::actionAccepted))
        return handleActionAnswer(envelope, true);
    if (LanGameProtocol::hasType(frame, LanFrameType::actionRejected))
        return handleActionAnswer(envelope, false);
    if (LanGameProtocol::hasType(frame, LanFrameType::rematchAccepted))
        return handleRematchAnswer(envelope, true);
    if (LanGameProtocol::hasType(frame, LanFrameType::rematchRejected))
        return handleRematchAnswer(envelope, false);
    if (LanGameProtocol::hasType(frame, LanFrameType::roomClosed))
        return handleRoomClosed(envelope);
    return false;
}

bool ColorClashLanClientBinding::fromActiveHost(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _activeHostDeviceId, _activeRoomId,
                                             _activeRoomToken);
}

bool ColorClashLanClientBinding::matchesPendingJoin(const LanGameFrame &envelope) const
{
    if (!_pendingJoin || envelope.senderDeviceId != _pendingJoin->hostDeviceId)
        return false;
    const Json &frame = envelope.frame;
    return gamejson::frameText(frame, "roomId") == _pendingJoin->roomId &&
           gamejson::frameText(frame, "roomToken") == _pendingJoin->roomToken &&
           LanGameProtocol::repliesTo(frame, _pendingJoin->localDeviceId, _pendingJoin->requestId);
}

bool ColorClashLanClientBinding::handleRoom(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const Json *descriptor = gamejson::fieldValue(frame, "room");
    if (!descriptor || !descriptor->is_object())
        throw FormatError(QStringLiteral("Color Clash room frame is missing room."));
    ColorClashLanRoom room = ColorClashLanRoom::fromJson(*descriptor);
    if (room.hostDeviceId && *room.hostDeviceId != envelope.senderDeviceId)
        return false;
    ColorClashLanRoomAnnouncement announcement;
    announcement.roomToken = gamejson::nonEmptyFrameString(frame, "roomToken");
    if (const Json *players = gamejson::fieldValue(frame, "playerDeviceIds"))
        announcement.playerDeviceIds = gamejson::stringMap(*players);
    announcement.room = std::move(room);
    announcement.hostDeviceId = envelope.senderDeviceId;
    announcement.hostName = envelope.senderName;
    for (auto &[host, held] : _roomsByHostDeviceId) {
        if (host == envelope.senderDeviceId) {
            held = std::move(announcement);
            return true;
        }
    }
    _roomsByHostDeviceId.append({envelope.senderDeviceId, std::move(announcement)});
    return true;
}

bool ColorClashLanClientBinding::handleJoinAccepted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString roomId = gamejson::nonEmptyFrameString(frame, "roomId");
    const QString roomToken = gamejson::nonEmptyFrameString(frame, "roomToken");
    const QString playerId = gamejson::nonEmptyFrameString(frame, "playerId");
    if (!matchesPendingJoin(envelope) || _activeRoomId || _activeRoomToken || _activePlayerId ||
        _activeHostDeviceId || _activeSnapshot)
        return false;
    auto snapshot = viewerChecked(frame, playerId);
    if (!snapshot)
        return false;
    _activeHostDeviceId = envelope.senderDeviceId;
    _activeRoomId = roomId;
    _activeRoomToken = roomToken;
    _activePlayerId = playerId;
    _activeSnapshot = std::move(snapshot);
    _lastRejectionReason.reset();
    _pendingJoin.reset();
    return true;
}

bool ColorClashLanClientBinding::handleJoinRejected(const LanGameFrame &envelope)
{
    const auto reason = reasonOf(envelope.frame);
    if (!matchesPendingJoin(envelope))
        return false;
    _lastRejectionReason = reason.value_or(QString::fromUtf16(LanRejectionReason::joinRejected));
    _pendingJoin.reset();
    return true;
}

bool ColorClashLanClientBinding::handleSnapshot(const LanGameFrame &envelope)
{
    if (!fromActiveHost(envelope))
        return false;
    auto snapshot = viewerChecked(envelope.frame, _activePlayerId);
    if (!snapshot || (_activeSnapshot && isOlder(*snapshot, *_activeSnapshot)))
        return false;
    _activeSnapshot = std::move(snapshot);
    return true;
}

bool ColorClashLanClientBinding::handleActionAnswer(const LanGameFrame &envelope, bool accepted)
{
    const Json &frame = envelope.frame;
    if (!fromActiveHost(envelope) || !_pendingActionId ||
        gamejson::frameText(frame, "actionId") != *_pendingActionId)
        return false;
    if (accepted) {
        if (gamejson::fieldValue(frame, "snapshot")) {
            auto snapshot = viewerChecked(frame, _activePlayerId);
            if (!snapshot)
                return false;
            if (!_activeSnapshot || !isOlder(*snapshot, *_activeSnapshot))
                _activeSnapshot = std::move(snapshot);
        }
    } else {
        _lastRejectionReason = reasonOf(frame);
    }
    _pendingActionId.reset();
    return true;
}

bool ColorClashLanClientBinding::handleRematchAnswer(const LanGameFrame &envelope, bool accepted)
{
    const Json &frame = envelope.frame;
    if (!fromActiveHost(envelope) || !_pendingRematchRequestId ||
        gamejson::frameText(frame, "requestId") != *_pendingRematchRequestId)
        return false;
    if (!accepted)
        _lastRejectionReason = reasonOf(frame);
    _pendingRematchRequestId.reset();
    return true;
}

bool ColorClashLanClientBinding::handleRoomClosed(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    auto forgetSender = [&] {
        _roomsByHostDeviceId.removeIf(
            [&](const auto &entry) { return entry.first == envelope.senderDeviceId; });
    };
    if (fromActiveHost(envelope)) {
        forgetSender();
        leaveActiveTable();
        return true;
    }
    for (const auto &[host, announcement] : _roomsByHostDeviceId) {
        if (host == envelope.senderDeviceId &&
            gamejson::frameText(frame, "roomId") == announcement.room.id &&
            gamejson::frameText(frame, "roomToken") == announcement.roomToken) {
            forgetSender();
            return true;
        }
    }
    if (matchesPendingJoin(envelope)) {
        forgetSender();
        _pendingJoin.reset();
        return true;
    }
    return false;
}

QList<ColorClashLanRoomAnnouncement> ColorClashLanClientBinding::rooms() const
{
    QList<ColorClashLanRoomAnnouncement> list;
    list.reserve(_roomsByHostDeviceId.size());
    for (const auto &[host, announcement] : _roomsByHostDeviceId)
        list.append(announcement);
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return QStringView(a.room.title).compare(QStringView(b.room.title), Qt::CaseSensitive) < 0;
    });
    return list;
}

void ColorClashLanClientBinding::pruneRoomsForHostDeviceIds(const QSet<QString> &deviceIds)
{
    _roomsByHostDeviceId.removeIf(
        [&](const auto &entry) { return !deviceIds.contains(entry.first); });
    if (hasActiveTable() && _activeHostDeviceId && !deviceIds.contains(*_activeHostDeviceId))
        leaveActiveTable();
}

void ColorClashLanClientBinding::leaveActiveTable()
{
    _activeHostDeviceId.reset();
    _activeRoomId.reset();
    _activeRoomToken.reset();
    _activePlayerId.reset();
    _activeSnapshot.reset();
    _lastRejectionReason.reset();
    _pendingActionId.reset();
    _pendingRematchRequestId.reset();
    _pendingJoin.reset();
}

Json ColorClashLanClientBinding::joinRequestFrameFor(
    const ColorClashLanRoomAnnouncement &announcement, const std::optional<QString> &localDeviceId)
{
    const auto device = gamejson::cleanString(localDeviceId);
    const QString requestId =
        LanGameProtocol::joinRequestId(announcement.room.id, device, _nextJoinRequestNumber);
    ++_nextJoinRequestNumber;
    const auto secret = gamejson::cleanString(announcement.joinSecret);
    _pendingJoin = PendingJoin{announcement.hostDeviceId,
                               announcement.room.id,
                               announcement.roomToken,
                               secret,
                               device,
                               requestId};
    return joinRequestFrame(secret, requestId, announcement.room.id, announcement.roomToken);
}

Json ColorClashLanClientBinding::joinRequestFrame(const std::optional<QString> &joinSecret,
                                                  const std::optional<QString> &requestId,
                                                  const QString &roomId, const QString &roomToken)
{
    Json frame = LanGameProtocol::frameHeader(LanFrameType::joinRequest, roomId, roomToken);
    if (const auto secret = gamejson::cleanString(joinSecret))
        frame["joinSecret"] = *secret;
    if (const auto request = gamejson::cleanString(requestId))
        frame["requestId"] = *request;
    return frame;
}

Json ColorClashLanClientBinding::header(const char16_t *type) const
{
    return LanGameProtocol::frameHeader(QStringView(type), _activeRoomId.value_or(QString()),
                                        _activeRoomToken.value_or(QString()));
}

Json ColorClashLanClientBinding::actionIntentFrame(const ColorClashActionIntent &intent)
{
    if (!hasActiveTable())
        throw StateError(QStringLiteral("Join a Color Clash table before acting."));
    if (intent.playerId != *_activePlayerId)
        throw StateError(QStringLiteral("Client can only act for its assigned player."));
    if (_pendingActionId)
        throw StateError(QStringLiteral("Wait for the current Color Clash action response."));
    _pendingActionId = intent.actionId;
    Json frame = header(LanFrameType::actionIntent);
    frame["action"] = intent.toJson();
    return frame;
}

Json ColorClashLanClientBinding::leaveRequestFrame() const
{
    if (!_activeRoomId || !_activeRoomToken)
        throw StateError(QStringLiteral("Join a Color Clash table before leaving."));
    return header(LanFrameType::leaveRequest);
}

Json ColorClashLanClientBinding::rematchRequestFrame(const QString &requestId)
{
    if (!_activeRoomId || !_activeRoomToken)
        throw StateError(QStringLiteral("Join a Color Clash table before requesting rematch."));
    if (_pendingActionId || _pendingRematchRequestId)
        throw StateError(QStringLiteral("Wait for the current Color Clash action response."));
    if (!_activeSnapshot || _activeSnapshot->phase != ColorClashPhase::roundOver)
        throw StateError(QStringLiteral("Wait for the current Color Clash round to finish."));
    _pendingRematchRequestId = requestId;
    Json frame = header(LanFrameType::rematchRequest);
    frame["requestId"] = requestId;
    frame["roundNumber"] = _activeSnapshot->roundNumber;
    return frame;
}

Json ColorClashLanClientBinding::quickReactionFrame(const QString &reactionEventId,
                                                    const QString &reactionId) const
{
    if (!hasActiveTable())
        throw StateError(QStringLiteral("Join a Color Clash table before reacting."));
    if (!ColorClashReactionIds::isKnown(reactionId)) {
        throw ArgumentError(QStringLiteral("Unknown Color Clash reaction id ") + reactionId + u'.');
    }
    const QString event = reactionEventId.trimmed();
    if (event.isEmpty())
        throw ArgumentError(QStringLiteral("Reaction event id must be non-empty."));
    Json frame = header(LanFrameType::quickReaction);
    frame["reactionId"] = reactionId;
    frame["reactionEventId"] = event;
    return frame;
}

} // namespace vantrel
