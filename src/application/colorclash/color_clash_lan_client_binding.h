// The client side of the Color Clash rooms of one device: the rooms hosts
// announce, the one join under way, the table the device joined with its last
// accepted viewer snapshot and the seats its host says are away, and the one
// action and one rematch that wait for the host's answer. It builds the
// frames a client sends and takes only the host frames that come from the
// right host for the right room. It sends nothing and checks no device keys:
// its users check each sender first.
#pragma once

#include "application/gamehub/lan_client_seat.h"
#include "application/gamehub/lan_room_list.h"
#include "domain/colorclash/color_clash_action_intent.h"
#include "domain/colorclash/color_clash_lan_room_announcement.h"
#include "domain/colorclash/color_clash_table_snapshot.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace vantrel {

class ColorClashLanClientBinding
{
public:
    explicit ColorClashLanClientBinding(qint64 nextJoinRequestNumber = 1)
        : _seat(nextJoinRequestNumber)
    {
    }

    // True when the frame changed the binding. Raises the format errors of a
    // malformed host frame before changing anything.
    bool handleFrame(const LanGameFrame &envelope);

    // The announcements sorted by their room's title (by UTF-16 code units).
    QList<ColorClashLanRoomAnnouncement> rooms() const;
    // Forgets rooms whose host is not in the set; leaves the active table when
    // its host is not in it.
    void pruneRoomsForHostDeviceIds(const QSet<QString> &deviceIds);
    // Clears the active table, the last rejection and every pending slot.
    void leaveActiveTable();

    // Records the pending join and returns its join-request.
    Json joinRequestFrameFor(const ColorClashLanRoomAnnouncement &announcement,
                             const std::optional<QString> &localDeviceId);
    static Json joinRequestFrame(const std::optional<QString> &joinSecret,
                                 const std::optional<QString> &requestId, const QString &roomId,
                                 const QString &roomToken);
    // StateError without a table, for another seat, or with an action pending.
    Json actionIntentFrame(const ColorClashActionIntent &intent);
    Json leaveRequestFrame() const;
    // StateError without a table.
    Json presenceFrame() const;
    // StateError without a table, with a pending action or rematch, or before
    // the round is over.
    Json rematchRequestFrame(const QString &requestId);
    Json quickReactionFrame(const QString &reactionEventId, const QString &reactionId) const;
    void forgetPendingAction();
    void forgetPendingRematch() { _pendingRematchRequestId.reset(); }

    bool hasActiveTable() const { return _seat.isSeated(); }
    const std::optional<QString> &activeHostDeviceId() const { return _seat.activeHostDeviceId(); }
    const std::optional<QString> &activeRoomId() const { return _seat.activeRoomId(); }
    const std::optional<QString> &activeRoomToken() const { return _seat.activeRoomToken(); }
    const std::optional<QString> &activePlayerId() const { return _seat.activePlayerId(); }
    const std::optional<ColorClashTableSnapshot> &activeSnapshot() const { return _activeSnapshot; }
    // The seats the host's fill-in plays while their devices are away, as
    // the host's last frame of the active table said.
    const QStringList &awayPlayerIds() const { return _awayPlayerIds; }
    const std::optional<QString> &lastRejectionReason() const { return _lastRejectionReason; }
    const std::optional<QString> &pendingActionId() const { return _pendingActionId; }
    const std::optional<QString> &pendingRematchRequestId() const
    {
        return _pendingRematchRequestId;
    }
    bool hasPendingJoin() const { return _seat.pendingJoin().has_value(); }
    std::optional<QString> pendingJoinRequestId() const;
    qint64 nextJoinRequestNumber() const { return _seat.nextJoinRequestNumber(); }

    // True when `candidate` must not replace `held` (an older snapshot).
    static bool isOlder(const ColorClashTableSnapshot &candidate,
                        const ColorClashTableSnapshot &held);

private:
    bool handleRoom(const LanGameFrame &envelope);
    bool handleJoinAccepted(const LanGameFrame &envelope);
    bool handleJoinRejected(const LanGameFrame &envelope);
    bool handleSnapshot(const LanGameFrame &envelope);
    bool handleActionAnswer(const LanGameFrame &envelope, bool accepted);
    bool handleRematchAnswer(const LanGameFrame &envelope, bool accepted);
    bool handleRoomClosed(const LanGameFrame &envelope);
    Json header(const char16_t *type) const;

    LanRoomList<ColorClashLanRoomAnnouncement> _rooms;
    LanClientSeat _seat;
    std::optional<ColorClashTableSnapshot> _activeSnapshot;
    QStringList _awayPlayerIds;
    std::optional<QString> _lastRejectionReason;
    std::optional<QString> _pendingActionId;
    // The round and turn of the table the pending action was sent from.
    std::optional<std::pair<int, int>> _pendingActionMoment;
    std::optional<QString> _pendingRematchRequestId;
};

} // namespace vantrel
