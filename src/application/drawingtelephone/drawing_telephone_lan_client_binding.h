// The client side of the Drawing Telephone rooms of one device: the rooms
// announced (one per room id, in the order first seen), the room it asked to
// join, and the pending join request. It builds the frames a client sends;
// callers check every sender's key first. Room frames and closings are taken
// only from the device that announced the room.
#pragma once

#include "application/gamehub/lan_room_list.h"
#include "domain/drawingtelephone/drawing_telephone_lan_room.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/json.h"

#include <QList>
#include <QSet>
#include <optional>

namespace vantrel {

class DrawingTelephoneLanClientBinding
{
public:
    // Join requests are numbered from firstJoinNumber under the instance part
    // (one per screen and run), so that a late answer to an earlier join of
    // the same device is never taken for a newer one.
    explicit DrawingTelephoneLanClientBinding(QString instance = {}, qint64 firstJoinNumber = 1);

    // Whether the frame concerned this binding; raises FormatError when a key
    // that must hold a text holds another kind of value or the room's
    // settings cannot be read.
    bool handleFrame(const LanGameFrame &envelope);

    // In the order first announced.
    QList<DrawingTelephoneLanRoomAnnouncement> rooms() const { return _rooms.inOrder(); }
    void pruneRoomsForHostDeviceIds(const QSet<QString> &deviceIds);

    // Records the joined room and the pending join "<device>-join-<instance>-<n>"
    // ("<device>-join-<n>" without an instance part).
    Json joinRequestFrame(const DrawingTelephoneLanRoomAnnouncement &announcement,
                          const QString &localDeviceId, const QString &playerName);
    Json leaveRequestFrame(const QString &deviceId) const;
    // Tells the host of the joined room this device is still there.
    Json presenceFrame() const;
    Json newRoundRequestFrame(const QString &deviceId) const;
    Json submitStepFrame(const QString &chainId, const QString &deviceId, const QString &stepKind,
                         const QString &payload, const QString &playerId, int stepIndex) const;

    const std::optional<QString> &joinedRoomId() const { return _joinedRoomId; }
    const std::optional<QString> &joinedRoomToken() const { return _joinedRoomToken; }
    const std::optional<QString> &joinedHostDeviceId() const { return _joinedHostDeviceId; }
    const std::optional<QString> &pendingJoin() const { return _pendingJoin; }
    // The host refused the join: nothing more is waited for.
    void endPendingJoin() { _pendingJoin.reset(); }
    // The joined room is over for this device (left, or its host gone).
    void forgetJoinedRoom();
    qint64 nextJoinNumber() const { return _nextJoinNumber; }

private:
    Json header(const char16_t *type) const;
    bool isJoinedRoom(const QString &roomId, const QString &roomToken) const;
    bool isMeantForMe(const Json &frame) const;

    LanRoomList<DrawingTelephoneLanRoomAnnouncement> _rooms; // by room id
    std::optional<QString> _joinedRoomId;
    std::optional<QString> _joinedRoomToken;
    std::optional<QString> _joinedHostDeviceId;
    std::optional<QString> _localDeviceId;
    std::optional<QString> _pendingJoin;
    QString _instance;
    qint64 _nextJoinNumber = 1;
};

} // namespace vantrel
