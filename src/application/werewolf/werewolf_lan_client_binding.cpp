#include "application/werewolf/werewolf_lan_client_binding.h"

#include "application/gamehub/lan_frame_routes.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_json.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

namespace {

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

QStringList werewolfAwayPlayerIds(const Json &frame, const WerewolfTableSnapshot &snapshot)
{
    QStringList away;
    const Json *listed = gamejson::fieldValue(frame, "awayPlayerIds");
    if (!listed)
        return away;
    if (!listed->is_array())
        throw FormatError(QStringLiteral("Expected list field awayPlayerIds."));
    for (const Json &item : *listed) {
        const bool seated =
            item.is_string() && std::any_of(snapshot.players.cbegin(), snapshot.players.cend(),
                                            [&](const WerewolfPublicPlayer &player) {
                                                return player.id == item.get<QString>();
                                            });
        if (!seated || away.contains(item.get<QString>()))
            throw FormatError(QStringLiteral("Werewolf frame names an unknown away seat."));
        away.append(item.get<QString>());
    }
    return away;
}

bool WerewolfLanClientBinding::handleFrame(const WerewolfLanFrame &envelope)
{
    if (!WerewolfLanProtocol::isCurrentProtocolFrame(envelope.frame))
        return false;
    return routeLanFrame(
        envelope.frame,
        {
            {LanFrameType::room, [&] { return handleRoomFrame(envelope); }},
            {LanFrameType::joinAccepted, [&] { return handleJoinAccepted(envelope); }},
            {LanFrameType::joinRejected, [&] { return handleJoinRejected(envelope); }},
            {LanFrameType::snapshot, [&] { return handleSnapshot(envelope); }},
            {LanFrameType::actionAccepted, [&] { return handleActionResponse(envelope, true); }},
            {LanFrameType::actionRejected, [&] { return handleActionResponse(envelope, false); }},
            {LanFrameType::roomClosed, [&] { return handleRoomClosed(envelope); }},
        });
}

QList<WerewolfLanRoomAnnouncement> WerewolfLanClientBinding::rooms() const
{
    return _rooms.byTitle();
}

void WerewolfLanClientBinding::pruneRoomsForHostDeviceIds(const QSet<QString> &hostDeviceIds)
{
    _rooms.keepHosts(hostDeviceIds);
    if (activeHostDeviceId() && !hostDeviceIds.contains(*activeHostDeviceId()))
        leaveActiveTable();
}

void WerewolfLanClientBinding::clearPendingAction()
{
    _pendingActionId.reset();
    _pendingActionMoment.reset();
    _lastActionRejectionReason.reset();
}

void WerewolfLanClientBinding::leaveActiveTable()
{
    _seat.leave();
    _activeSnapshot.reset();
    _awayPlayerIds.clear();
    _lastJoinRejectionReason.reset();
    clearPendingAction();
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
    const bool reopened =
        activeHostDeviceId() == envelope.senderDeviceId &&
        (announcement.room.id != activeRoomId() || announcement.roomToken != activeRoomToken());
    _rooms.put(envelope.senderDeviceId, std::move(announcement));
    if (reopened)
        leaveActiveTable(); // the host opened a new room
    return true;
}

bool WerewolfLanClientBinding::handleJoinAccepted(const WerewolfLanFrame &envelope)
{
    if (!_seat.answersPendingJoin(envelope))
        return false;
    const QString playerId = gamejson::stringField(envelope.frame, "playerId");
    std::optional<WerewolfTableSnapshot> snapshot = snapshotFromFrame(envelope.frame, playerId);
    if (!snapshot)
        return false;
    QStringList away = werewolfAwayPlayerIds(envelope.frame, *snapshot);
    _seat.sit(playerId);
    _activeSnapshot = std::move(snapshot);
    _awayPlayerIds = std::move(away);
    _lastJoinRejectionReason.reset();
    return true;
}

bool WerewolfLanClientBinding::handleJoinRejected(const WerewolfLanFrame &envelope)
{
    if (!_seat.answersPendingJoin(envelope))
        return false;
    _lastJoinRejectionReason = gamejson::optionalStringField(envelope.frame, "reason");
    _seat.endPendingJoin();
    return true;
}

bool WerewolfLanClientBinding::handleSnapshot(const WerewolfLanFrame &envelope)
{
    if (!_seat.isFromActiveHost(envelope) || !activePlayerId())
        return false;
    std::optional<WerewolfTableSnapshot> snapshot =
        snapshotFromFrame(envelope.frame, *activePlayerId());
    if (!snapshot || isStale(*snapshot))
        return false;
    QStringList away = werewolfAwayPlayerIds(envelope.frame, *snapshot);
    takeSnapshot(std::move(*snapshot), std::move(away));
    return true;
}

void WerewolfLanClientBinding::takeSnapshot(WerewolfTableSnapshot snapshot, QStringList away)
{
    // The host answers an action once; when its answer was lost the table has
    // moved on by the time another round or phase shows, so stop waiting.
    if (_pendingActionMoment &&
        *_pendingActionMoment != std::pair(snapshot.roundNumber, snapshot.phase)) {
        _pendingActionId.reset();
        _pendingActionMoment.reset();
    }
    _activeSnapshot = std::move(snapshot);
    _awayPlayerIds = std::move(away);
}

bool WerewolfLanClientBinding::handleActionResponse(const WerewolfLanFrame &envelope, bool accepted)
{
    if (!_seat.isFromActiveHost(envelope))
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
        activePlayerId() ? snapshotFromFrame(envelope.frame, *activePlayerId()) : std::nullopt;
    if (!snapshot || isStale(*snapshot))
        return false;
    QStringList away = werewolfAwayPlayerIds(envelope.frame, *snapshot);
    _activeSnapshot = std::move(snapshot);
    _awayPlayerIds = std::move(away);
    return true;
}

bool WerewolfLanClientBinding::handleRoomClosed(const WerewolfLanFrame &envelope)
{
    if (!_seat.isFromActiveHost(envelope))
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
    return LanGameProtocol::joinRequestFrame(
        WerewolfLanProtocol::frameHeader(LanFrameType::joinRequest, roomId, roomToken,
                                         settings.variant),
        joinSecret, requestId);
}

Json WerewolfLanClientBinding::joinRequestFrameFor(const WerewolfLanRoomAnnouncement &announcement,
                                                   const std::optional<QString> &localDeviceId)
{
    const QString requestId = _seat.beginJoin(announcement.hostDeviceId, announcement.room.id,
                                              announcement.roomToken, localDeviceId);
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

Json WerewolfLanClientBinding::presenceFrame() const
{
    if (!activeRoomId() || !activeRoomToken() || !_activeSnapshot)
        throw StateError(QStringLiteral("Join a Werewolf table before acting."));
    return WerewolfLanProtocol::frameHeader(LanFrameType::presence, *activeRoomId(),
                                            *activeRoomToken(), _activeSnapshot->variant);
}

Json WerewolfLanClientBinding::actionIntentFrame(const WerewolfActionIntent &intent)
{
    if (!activeRoomId() || !activeRoomToken() || !activePlayerId() || !_activeSnapshot)
        throw StateError(QStringLiteral("Join a Werewolf table before acting."));
    if (_pendingActionId)
        throw StateError(QStringLiteral("Wait for the current Werewolf action response."));
    if (intent.playerId != *activePlayerId())
        throw StateError(QStringLiteral("Client can only act for its assigned Werewolf player."));
    if (intent.roundNumber != _activeSnapshot->roundNumber)
        throw StateError(QStringLiteral("Werewolf action is for a stale round."));
    if (requiresTarget(intent.type) && !intent.targetPlayerId)
        throw StateError(QStringLiteral("Werewolf action requires a target."));
    _pendingActionId = intent.actionId;
    _pendingActionMoment = std::pair(_activeSnapshot->roundNumber, _activeSnapshot->phase);
    _lastActionRejectionReason.reset();
    Json frame = WerewolfLanProtocol::frameHeader(LanFrameType::actionIntent, *activeRoomId(),
                                                  *activeRoomToken(), _activeSnapshot->variant);
    frame["action"] = intent.toJson();
    return frame;
}

} // namespace vantrel
