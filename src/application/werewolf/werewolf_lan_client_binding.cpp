#include "application/werewolf/werewolf_lan_client_binding.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_json.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

namespace {

using gamejson::cleanString;

bool isNewDeal(const WerewolfTableSnapshot &snapshot)
{
    return snapshot.roundNumber == 1 && snapshot.phase == WerewolfPhase::night &&
           !snapshot.lastNightEliminatedPlayerId && !snapshot.lastVoteResult && !snapshot.winner;
}

} // namespace

bool werewolfSnapshotRespectsViewerPrivacy(const WerewolfTableSnapshot &snapshot)
{
    const bool resolved = snapshot.phase == WerewolfPhase::resolved;
    if (!resolved && (snapshot.aliveWerewolfCount || snapshot.aliveVillageCount))
        return false;
    if (snapshot.viewerRole != WerewolfRole::werewolf && !snapshot.knownWerewolfPlayerIds.isEmpty())
        return false;
    if (snapshot.viewerRole != WerewolfRole::seer && snapshot.seerResult)
        return false;
    if (!resolved) {
        for (const auto &player : snapshot.players) {
            if (player.role && player.id != snapshot.viewerPlayerId)
                return false;
        }
    }
    return true;
}

bool WerewolfLanClientBinding::handleFrame(const WerewolfLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!WerewolfLanProtocol::isCurrentProtocolFrame(frame))
        return false;
    if (LanGameProtocol::hasType(frame, LanFrameType::room))
        return handleRoomFrame(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::joinAccepted))
        return handleJoinAccepted(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::joinRejected))
        return handleJoinRejected(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::snapshot))
        return handleSnapshot(envelope);
    if (LanGameProtocol::hasType(frame, LanFrameType::actionAccepted))
        return handleActionResponse(envelope, true);
    if (LanGameProtocol::hasType(frame, LanFrameType::actionRejected))
        return handleActionResponse(envelope, false);
    if (LanGameProtocol::hasType(frame, LanFrameType::roomClosed))
        return handleRoomClosed(envelope);
    return false;
}

QList<WerewolfLanRoomAnnouncement> WerewolfLanClientBinding::rooms() const
{
    QList<WerewolfLanRoomAnnouncement> out;
    for (const auto &[host, announcement] : _roomsByHostDeviceId)
        out.append(announcement);
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a.room.title < b.room.title; });
    return out;
}

void WerewolfLanClientBinding::pruneRoomsForHostDeviceIds(const QSet<QString> &hostDeviceIds)
{
    std::erase_if(_roomsByHostDeviceId,
                  [&](const auto &entry) { return !hostDeviceIds.contains(entry.first); });
    if (_activeHostDeviceId && !hostDeviceIds.contains(*_activeHostDeviceId))
        leaveActiveTable();
}

void WerewolfLanClientBinding::forgetPendingJoin()
{
    _pendingJoinHostDeviceId.reset();
    _pendingJoinRoomId.reset();
    _pendingJoinRoomToken.reset();
    _pendingJoinLocalDeviceId.reset();
    _pendingJoinRequestId.reset();
}

void WerewolfLanClientBinding::clearPendingAction()
{
    _pendingActionId.reset();
    _pendingActionMoment.reset();
    _lastActionRejectionReason.reset();
}

void WerewolfLanClientBinding::leaveActiveTable()
{
    _activeHostDeviceId.reset();
    _activeRoomId.reset();
    _activeRoomToken.reset();
    _activePlayerId.reset();
    _activeSnapshot.reset();
    _lastJoinRejectionReason.reset();
    clearPendingAction();
    forgetPendingJoin();
}

bool WerewolfLanClientBinding::isFromActiveHost(const WerewolfLanFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _activeHostDeviceId, _activeRoomId,
                                             _activeRoomToken);
}

bool WerewolfLanClientBinding::handleRoomFrame(const WerewolfLanFrame &envelope)
{
    const Json *room = gamejson::fieldValue(envelope.frame, "room");
    if (!room || !room->is_object())
        throw FormatError(QStringLiteral("Werewolf room frame is missing room."));
    WerewolfLanRoomAnnouncement announcement;
    announcement.room = WerewolfLanRoom::fromJson(*room);
    announcement.roomToken = gamejson::stringField(envelope.frame, "roomToken");
    announcement.playerDeviceIds = werewolf_json::stringMap(envelope.frame, "playerDeviceIds");
    announcement.hostDeviceId = envelope.senderDeviceId;
    announcement.hostName = envelope.senderName;
    _roomsByHostDeviceId.insert_or_assign(envelope.senderDeviceId, announcement);
    if (_activeHostDeviceId == envelope.senderDeviceId &&
        (announcement.room.id != _activeRoomId || announcement.roomToken != _activeRoomToken))
        leaveActiveTable(); // the host opened a new room
    return true;
}

bool WerewolfLanClientBinding::matchesPendingJoin(const WerewolfLanFrame &envelope) const
{
    if (!_pendingJoinHostDeviceId || envelope.senderDeviceId != *_pendingJoinHostDeviceId ||
        gamejson::frameText(envelope.frame, "roomId") != _pendingJoinRoomId ||
        gamejson::frameText(envelope.frame, "roomToken") != _pendingJoinRoomToken)
        return false;
    return LanGameProtocol::repliesTo(envelope.frame, _pendingJoinLocalDeviceId,
                                      _pendingJoinRequestId);
}

bool WerewolfLanClientBinding::handleJoinAccepted(const WerewolfLanFrame &envelope)
{
    if (!matchesPendingJoin(envelope))
        return false;
    const QString playerId = gamejson::stringField(envelope.frame, "playerId");
    std::optional<WerewolfTableSnapshot> snapshot = snapshotFromFrame(envelope.frame, playerId);
    if (!snapshot)
        return false;
    _activeHostDeviceId = envelope.senderDeviceId;
    _activeRoomId = gamejson::frameText(envelope.frame, "roomId");
    _activeRoomToken = gamejson::frameText(envelope.frame, "roomToken");
    _activePlayerId = playerId;
    _activeSnapshot = std::move(snapshot);
    _lastJoinRejectionReason.reset();
    forgetPendingJoin();
    return true;
}

bool WerewolfLanClientBinding::handleJoinRejected(const WerewolfLanFrame &envelope)
{
    if (!matchesPendingJoin(envelope))
        return false;
    _lastJoinRejectionReason = gamejson::optionalStringField(envelope.frame, "reason");
    forgetPendingJoin();
    return true;
}

bool WerewolfLanClientBinding::handleSnapshot(const WerewolfLanFrame &envelope)
{
    if (!isFromActiveHost(envelope) || !_activePlayerId)
        return false;
    std::optional<WerewolfTableSnapshot> snapshot =
        snapshotFromFrame(envelope.frame, *_activePlayerId);
    if (!snapshot || isStale(*snapshot))
        return false;
    takeSnapshot(std::move(*snapshot));
    return true;
}

void WerewolfLanClientBinding::takeSnapshot(WerewolfTableSnapshot snapshot)
{
    // The host answers an action once; when its answer was lost the table has
    // moved on by the time another round or phase shows, so stop waiting.
    if (_pendingActionMoment &&
        *_pendingActionMoment != std::pair(snapshot.roundNumber, snapshot.phase)) {
        _pendingActionId.reset();
        _pendingActionMoment.reset();
    }
    _activeSnapshot = std::move(snapshot);
}

bool WerewolfLanClientBinding::handleActionResponse(const WerewolfLanFrame &envelope, bool accepted)
{
    if (!isFromActiveHost(envelope))
        return false;
    const Json *actionId = gamejson::fieldValue(envelope.frame, "actionId");
    if (actionId && (!_pendingActionId || !actionId->is_string() ||
                     actionId->get<QString>() != *_pendingActionId))
        return false;
    _pendingActionId.reset();
    _pendingActionMoment.reset();
    if (!accepted) {
        _lastActionRejectionReason = gamejson::optionalStringField(envelope.frame, "reason");
        return true;
    }
    _lastActionRejectionReason.reset();
    if (!gamejson::fieldValue(envelope.frame, "snapshot"))
        return true;
    std::optional<WerewolfTableSnapshot> snapshot =
        _activePlayerId ? snapshotFromFrame(envelope.frame, *_activePlayerId) : std::nullopt;
    if (!snapshot || isStale(*snapshot))
        return false;
    _activeSnapshot = std::move(snapshot);
    return true;
}

bool WerewolfLanClientBinding::handleRoomClosed(const WerewolfLanFrame &envelope)
{
    if (!isFromActiveHost(envelope))
        return false;
    leaveActiveTable();
    return true;
}

std::optional<WerewolfTableSnapshot>
WerewolfLanClientBinding::snapshotFromFrame(const Json &frame,
                                            const QString &expectedPlayerId) const
{
    const Json *value = gamejson::fieldValue(frame, "snapshot");
    if (!value || !value->is_object())
        return std::nullopt;
    WerewolfTableSnapshot snapshot = WerewolfTableSnapshot::fromJson(*value);
    if (snapshot.viewerPlayerId != expectedPlayerId ||
        !werewolfSnapshotRespectsViewerPrivacy(snapshot))
        return std::nullopt;
    return snapshot;
}

bool WerewolfLanClientBinding::isStale(const WerewolfTableSnapshot &snapshot) const
{
    if (!_activeSnapshot)
        return false;
    const WerewolfTableSnapshot &held = *_activeSnapshot;
    // "Play again" deals anew under the same room token: after a finished
    // game the fresh night of round 1 is the newer table, not an old one.
    if (held.phase == WerewolfPhase::resolved && isNewDeal(snapshot))
        return false;
    if (snapshot.roundNumber != held.roundNumber)
        return snapshot.roundNumber < held.roundNumber;
    if (snapshot.phase != held.phase)
        return snapshot.phase < held.phase;
    return snapshot.phase == WerewolfPhase::dayDiscussion &&
           snapshot.discussionSpeakerIndex < held.discussionSpeakerIndex;
}

Json WerewolfLanClientBinding::joinRequestFrame(const std::optional<QString> &joinSecret,
                                                const QString &requestId, const QString &roomId,
                                                const QString &roomToken,
                                                const WerewolfRoomSettings &settings)
{
    Json frame = WerewolfLanProtocol::frameHeader(LanFrameType::joinRequest, roomId, roomToken,
                                                  settings.variant);
    if (const auto secret = cleanString(joinSecret))
        frame["joinSecret"] = *secret;
    if (const auto request = cleanString(std::optional<QString>(requestId)))
        frame["requestId"] = *request;
    return frame;
}

Json WerewolfLanClientBinding::joinRequestFrameFor(const WerewolfLanRoomAnnouncement &announcement,
                                                   const std::optional<QString> &localDeviceId)
{
    const auto device = cleanString(localDeviceId);
    const QString requestId =
        LanGameProtocol::joinRequestId(announcement.room.id, device, _nextJoinRequestNumber++);
    _pendingJoinHostDeviceId = announcement.hostDeviceId;
    _pendingJoinRoomId = announcement.room.id;
    _pendingJoinRoomToken = announcement.roomToken;
    _pendingJoinLocalDeviceId = device;
    _pendingJoinRequestId = requestId;
    return joinRequestFrame(announcement.joinSecret, requestId, announcement.room.id,
                            announcement.roomToken, announcement.room.settings);
}

Json WerewolfLanClientBinding::leaveRequestFrameFor(
    const WerewolfLanRoomAnnouncement &announcement) const
{
    const WerewolfGameVariant variant =
        _activeSnapshot ? _activeSnapshot->variant : announcement.room.settings.variant;
    return WerewolfLanProtocol::frameHeader(LanFrameType::leaveRequest, announcement.room.id,
                                            announcement.roomToken, variant);
}

Json WerewolfLanClientBinding::actionIntentFrame(const WerewolfActionIntent &intent)
{
    if (!_activeRoomId || !_activeRoomToken || !_activePlayerId || !_activeSnapshot)
        throw StateError(QStringLiteral("Join a Werewolf table before acting."));
    if (_pendingActionId)
        throw StateError(QStringLiteral("Wait for the current Werewolf action response."));
    if (intent.playerId != *_activePlayerId)
        throw StateError(QStringLiteral("Client can only act for its assigned Werewolf player."));
    if (intent.roundNumber != _activeSnapshot->roundNumber)
        throw StateError(QStringLiteral("Werewolf action is for a stale round."));
    if (requiresTarget(intent.type) && !intent.targetPlayerId)
        throw StateError(QStringLiteral("Werewolf action requires a target."));
    _pendingActionId = intent.actionId;
    _pendingActionMoment = std::pair(_activeSnapshot->roundNumber, _activeSnapshot->phase);
    _lastActionRejectionReason.reset();
    Json frame = WerewolfLanProtocol::frameHeader(LanFrameType::actionIntent, *_activeRoomId,
                                                  *_activeRoomToken, _activeSnapshot->variant);
    frame["action"] = intent.toJson();
    return frame;
}

} // namespace vantrel
