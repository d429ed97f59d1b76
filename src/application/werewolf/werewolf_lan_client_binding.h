// The joining side of a Werewolf room: the rooms hosts announced, the one join
// request in flight, the table this device sits at with its latest viewer
// snapshot and the seats its host names away, and the one action in flight.
// It decides which received frames to take and builds the join, leave,
// presence and action frames. No timers, no output.
#pragma once

#include "application/gamehub/lan_client_seat.h"
#include "application/gamehub/lan_room_list.h"
#include "domain/werewolf/werewolf_action_intent.h"
#include "domain/werewolf/werewolf_lan_frame.h"
#include "domain/werewolf/werewolf_lan_room.h"
#include "domain/werewolf/werewolf_table_snapshot.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

class WerewolfLanClientBinding
{
public:
    // True when the frame changed or confirmed the binding. Raises for a
    // malformed frame, before changing anything (action answers excepted:
    // their pending action is cleared first).
    bool handleFrame(const WerewolfLanFrame &envelope);

    // Sorted by title (UTF-16 code units).
    QList<WerewolfLanRoomAnnouncement> rooms() const;
    // Forgets rooms of other hosts; leaves the table of a host not in the set.
    void pruneRoomsForHostDeviceIds(const QSet<QString> &hostDeviceIds);
    // Clears the table, both rejection reasons, the pending action and join.
    void leaveActiveTable();

    // Records the pending join and returns its join-request frame.
    Json joinRequestFrameFor(const WerewolfLanRoomAnnouncement &announcement,
                             const std::optional<QString> &localDeviceId);
    static Json joinRequestFrame(const std::optional<QString> &joinSecret, const QString &requestId,
                                 const QString &roomId, const QString &roomToken,
                                 const WerewolfRoomSettings &settings);
    Json leaveRequestFrameFor(const WerewolfLanRoomAnnouncement &announcement) const;
    // Tells the host of the active table that this seat is still there;
    // StateError without a table.
    Json presenceFrame() const;
    // Records the pending action; StateError when not seated, when an action
    // is pending, for another seat, a stale round or a missing target.
    Json actionIntentFrame(const WerewolfActionIntent &intent);
    void clearPendingAction();

    bool isAtTable() const
    {
        return _seat.activeHostDeviceId() && _seat.activePlayerId() && _activeSnapshot;
    }
    const std::optional<QString> &activeHostDeviceId() const { return _seat.activeHostDeviceId(); }
    const std::optional<QString> &activeRoomId() const { return _seat.activeRoomId(); }
    const std::optional<QString> &activeRoomToken() const { return _seat.activeRoomToken(); }
    const std::optional<QString> &activePlayerId() const { return _seat.activePlayerId(); }
    const std::optional<WerewolfTableSnapshot> &activeSnapshot() const { return _activeSnapshot; }
    // The seats of the active table its host plays with its fill-in, as the
    // latest snapshot's frame named them.
    const QStringList &awayPlayerIds() const { return _awayPlayerIds; }
    const std::optional<QString> &lastJoinRejectionReason() const
    {
        return _lastJoinRejectionReason;
    }
    const std::optional<QString> &lastActionRejectionReason() const
    {
        return _lastActionRejectionReason;
    }
    const std::optional<QString> &pendingActionId() const { return _pendingActionId; }
    bool hasPendingJoin() const { return _seat.pendingJoin().has_value(); }

private:
    bool handleRoomFrame(const WerewolfLanFrame &envelope);
    bool handleJoinAccepted(const WerewolfLanFrame &envelope);
    bool handleJoinRejected(const WerewolfLanFrame &envelope);
    bool handleSnapshot(const WerewolfLanFrame &envelope);
    bool handleActionResponse(const WerewolfLanFrame &envelope, bool accepted);
    bool handleRoomClosed(const WerewolfLanFrame &envelope);
    std::optional<WerewolfTableSnapshot> snapshotFromFrame(const Json &frame,
                                                           const QString &expectedPlayerId) const;
    bool isStale(const WerewolfTableSnapshot &snapshot) const;
    void takeSnapshot(WerewolfTableSnapshot snapshot, QStringList away);

    LanRoomList<WerewolfLanRoomAnnouncement> _rooms;
    LanClientSeat _seat;
    std::optional<WerewolfTableSnapshot> _activeSnapshot;
    QStringList _awayPlayerIds;
    std::optional<QString> _lastJoinRejectionReason;
    std::optional<QString> _lastActionRejectionReason;
    std::optional<QString> _pendingActionId;
    // Where the table stood when the pending action was built: once a snapshot
    // shows another round or phase, its answer no longer matters.
    std::optional<std::pair<int, WerewolfPhase>> _pendingActionMoment;
};

// Whether the viewer-side rules of the snapshot hold as seen from the snapshot
// itself: no team counts or others' roles before the end, no wolf list for a
// non-wolf, no seer check for a non-seer.
bool werewolfSnapshotRespectsViewerPrivacy(const WerewolfTableSnapshot &snapshot);

// The away seats a frame of a table names ("awayPlayerIds", none when
// absent): FormatError unless each is a distinct seat of the snapshot.
QStringList werewolfAwayPlayerIds(const Json &frame, const WerewolfTableSnapshot &snapshot);

} // namespace vantrel
