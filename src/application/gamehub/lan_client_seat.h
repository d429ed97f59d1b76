// A client's way into one hosted room, the same in every room game: the one
// join request under way and the table it joined (host device, room id and
// token, own seat). It says which host frames answer the join and which come
// from the active table; the game's client binding keeps the rest.
#pragma once

#include "domain/gamehub/lan_game_frame.h"

#include <QString>
#include <optional>

namespace vantrel {

class LanClientSeat
{
public:
    struct PendingJoin
    {
        QString hostDeviceId;
        QString roomId;
        QString roomToken;
        std::optional<QString> localDeviceId;
        QString requestId;
    };

    explicit LanClientSeat(qint64 nextJoinRequestNumber = 1)
        : _nextJoinRequestNumber(nextJoinRequestNumber)
    {
    }

    // Records the pending join (the local device id trimmed, blank as none)
    // and returns its request id.
    QString beginJoin(const QString &hostDeviceId, const QString &roomId, const QString &roomToken,
                      const std::optional<QString> &localDeviceId);
    // The frame comes from the pending join's host with its room id and token,
    // and its "targetDeviceId" and "requestId" agree with the join.
    bool answersPendingJoin(const LanGameFrame &envelope) const;
    void endPendingJoin() { _pendingJoin.reset(); }
    // Takes the seat the pending join's host gave and ends the join.
    void sit(const QString &playerId);
    // The sender is the active host and the frame names the active room and token.
    bool isFromActiveHost(const LanGameFrame &envelope) const;
    // Leaves the table and drops the pending join.
    void leave();

    bool isSeated() const { return _activeRoomId && _activeRoomToken && _activePlayerId; }
    const std::optional<PendingJoin> &pendingJoin() const { return _pendingJoin; }
    const std::optional<QString> &activeHostDeviceId() const { return _activeHostDeviceId; }
    const std::optional<QString> &activeRoomId() const { return _activeRoomId; }
    const std::optional<QString> &activeRoomToken() const { return _activeRoomToken; }
    const std::optional<QString> &activePlayerId() const { return _activePlayerId; }
    qint64 nextJoinRequestNumber() const { return _nextJoinRequestNumber; }

private:
    std::optional<PendingJoin> _pendingJoin;
    std::optional<QString> _activeHostDeviceId;
    std::optional<QString> _activeRoomId;
    std::optional<QString> _activeRoomToken;
    std::optional<QString> _activePlayerId;
    qint64 _nextJoinRequestNumber;
};

} // namespace vantrel
