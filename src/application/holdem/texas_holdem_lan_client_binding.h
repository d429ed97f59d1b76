// The joining side of a Hold'em table: the rooms hosts announced, the table
// this device sits at with its last accepted snapshot, the pending action and
// the deck commitment seen for each hand. A snapshot is taken only when it
// hides what the player may not see yet, keeps its hand's commitment, proves
// the deck once settled, and is not older than the one held. No output.
#pragma once

#include "application/gamehub/lan_room_list.h"
#include "domain/gamehub/lan_request_ids.h"
#include "domain/holdem/texas_holdem_action_intent.h"
#include "domain/holdem/texas_holdem_lan_frame.h"
#include "domain/holdem/texas_holdem_lan_room.h"
#include "domain/holdem/texas_holdem_table_snapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace vantrel {

class TexasHoldemLanClientBinding
{
public:
    // Action and request ids are "<roomId>-action-<instance>-<n>" and
    // "<roomId>-next-hand-<instance>-<n>", the instance drawn per binding (or
    // given), so a reopened screen's first action is never an old one.
    TexasHoldemLanClientBinding();
    explicit TexasHoldemLanClientBinding(const QString &instance);

    // Sorted by title (UTF-16 code units).
    QList<TexasHoldemLanRoomAnnouncement> rooms() const;
    // True when taken; raises for a malformed frame, which the owner drops.
    bool handleFrame(const TexasHoldemLanFrame &envelope);
    // Forgets the table, its snapshot, the pending action and the commitments.
    void leaveActiveTable();
    void pruneRoomsForHostDeviceIds(const QSet<QString> &hostDeviceIds);
    // Forgets the rooms of the hosts not in the set; the table stays.
    void keepRoomsOf(const QSet<QString> &hostDeviceIds) { _rooms.keepHosts(hostDeviceIds); }
    // Forgets the room that host announced (it answered a pull without one);
    // a table joined there stays.
    void forgetRoomOf(const QString &hostDeviceId);

    static Json joinRequestFrame(const std::optional<QString> &password, const QString &roomId,
                                 const QString &roomToken);
    // StateError without a table, for another player or while one is pending.
    Json actionIntentFrame(const TexasHoldemActionIntent &intent);
    Json leaveRequestFrame() const;
    Json nextHandRequestFrame();
    // The reply did not come in time; the screen pulls the host's frame instead.
    void clearPendingActionForRecovery() { _pendingActionId.reset(); }

    bool isAtTable() const { return _activeHostDeviceId && _ownPlayerId; }
    const std::optional<QString> &activeHostDeviceId() const { return _activeHostDeviceId; }
    const std::optional<QString> &activeRoomId() const { return _activeRoomId; }
    const std::optional<QString> &activeRoomToken() const { return _activeRoomToken; }
    const std::optional<QString> &ownPlayerId() const { return _ownPlayerId; }
    const std::optional<TexasHoldemTableSnapshot> &snapshot() const { return _snapshot; }
    const std::optional<QString> &pendingActionId() const { return _pendingActionId; }

    // Whether a snapshot may be shown to `ownPlayerId` given the commitments
    // seen so far (privacy, commitment continuity, proof).
    bool isAcceptableSnapshot(const TexasHoldemTableSnapshot &snapshot,
                              const QString &ownPlayerId) const;

private:
    bool matchesActiveRoom(const TexasHoldemLanFrame &envelope) const;
    std::optional<TexasHoldemTableSnapshot> acceptedSnapshot(const Json &frame,
                                                             const QString &ownPlayerId) const;
    bool isStale(const TexasHoldemTableSnapshot &snapshot) const;
    void rememberCommitment(const TexasHoldemTableSnapshot &snapshot);
    bool handleRoomFrame(const TexasHoldemLanFrame &envelope);
    bool handleJoinRejected(const TexasHoldemLanFrame &envelope) const;
    bool handleJoinAccepted(const TexasHoldemLanFrame &envelope);
    bool handleSnapshot(const TexasHoldemLanFrame &envelope);
    bool handleActionResponse(const TexasHoldemLanFrame &envelope);
    bool handleRoomClosed(const TexasHoldemLanFrame &envelope);
    Json header(QStringView type) const;

    LanRoomList<TexasHoldemLanRoomAnnouncement> _rooms;
    std::optional<QString> _activeHostDeviceId;
    std::optional<QString> _activeRoomId;
    std::optional<QString> _activeRoomToken;
    std::optional<QString> _ownPlayerId;
    std::optional<TexasHoldemTableSnapshot> _snapshot;
    std::optional<QString> _pendingActionId;
    QHash<qint64, QString> _commitmentsByHand;
    LanRequestIds _ids;
};

} // namespace vantrel
