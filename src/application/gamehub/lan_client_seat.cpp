/*
 * Carries a client from asking for a place in a host's room to holding it. beginJoin records one
 * pending request, answersPendingJoin tests a reply against it, and sit turns it into the active
 * seat that isFromActiveHost then checks frames against. Pending and active state are separate, so
 * a new join leaves the current seat in force until sit replaces it.
 */
#include "application/gamehub/lan_client_seat.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel {

QString LanClientSeat::beginJoin(const QString &hostDeviceId, const QString &roomId,
                                 const QString &roomToken,
                                 const std::optional<QString> &localDeviceId)
{
    const auto device = gamejson::cleanString(localDeviceId);
    // The number keeps rising across joins, as leave() does not reset it.
    const QString requestId =
        LanGameProtocol::joinRequestId(roomId, device, _nextJoinRequestNumber++);
    // Replaces a join still unanswered, so just the latest request can be matched.
    _pendingJoin = PendingJoin{hostDeviceId, roomId, roomToken, device, requestId};
    return requestId;
}

bool LanClientSeat::answersPendingJoin(const LanGameFrame &envelope) const
{
    if (!_pendingJoin || envelope.senderDeviceId != _pendingJoin->hostDeviceId)
        return false;
    const Json &frame = envelope.frame;
    return gamejson::frameText(frame, "roomId") == _pendingJoin->roomId &&
           gamejson::frameText(frame, "roomToken") == _pendingJoin->roomToken &&
           LanGameProtocol::repliesTo(frame, _pendingJoin->localDeviceId, _pendingJoin->requestId);
}

void LanClientSeat::sit(const QString &playerId)
{
    // With nothing pending, a repeated call leaves the existing seat and its player id unchanged.
    if (!_pendingJoin)
        return;
    _activeHostDeviceId = _pendingJoin->hostDeviceId;
    _activeRoomId = _pendingJoin->roomId;
    _activeRoomToken = _pendingJoin->roomToken;
    _activePlayerId = playerId;
    _pendingJoin.reset();
}

bool LanClientSeat::isFromActiveHost(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _activeHostDeviceId, _activeRoomId,
                                             _activeRoomToken);
}

void LanClientSeat::leave()
{
    _activeHostDeviceId.reset();
    _activeRoomId.reset();
    _activeRoomToken.reset();
    _activePlayerId.reset();
    _pendingJoin.reset();
}

} // namespace vantrel
