// One Hold'em table of many hands on the hosting device: participants, stacks
// between hands, blinds, dealer rotation, the current hand and its settlement,
// the hand's action feed and the session's append-only audit log. Every rule
// of a hand belongs to TexasHoldemRules; this only chains hands together.
//
// No listeners: every operation returns at once and the caller reads the
// controller again.
#pragma once

#include "domain/holdem/texas_holdem_action_feed_event.h"
#include "domain/holdem/texas_holdem_action_intent.h"
#include "domain/holdem/texas_holdem_participant.h"
#include "domain/holdem/texas_holdem_rules.h"
#include "domain/holdem/texas_holdem_table_snapshot.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace vantrel {

class TexasHoldemSessionController
{
public:
    // ArgumentError for 2 > participants > 10 or repeated participant ids,
    // player ids or seat indexes. Blinds are checked by the first hand.
    TexasHoldemSessionController(std::vector<TexasHoldemParticipant> participants,
                                 QHash<QString, qint64> startingStacks, qint64 smallBlind,
                                 qint64 bigBlind, int firstDealerIndex);

    QString roomId() const { return QString::fromUtf16(texasHoldemRoomId); }
    qint64 smallBlind() const { return _smallBlind; }
    qint64 bigBlind() const { return _bigBlind; }
    const std::vector<TexasHoldemParticipant> &participants() const { return _participants; }

    // Settles a finished hand first, then deals the next one with the next
    // dealer. Without a seed the deck comes from the secure source. When fewer
    // than two participants hold chips the last hand is returned unchanged.
    TexasHoldemHandState startHand(std::optional<qint64> seed = std::nullopt);
    // One action of the player whose turn it is; nothing changes when refused.
    TexasHoldemHandState applyIntent(const TexasHoldemActionIntent &intent);
    // Folds a player out of turn (a seat whose device left).
    TexasHoldemHandState foldPlayer(const QString &playerId);
    // Settles and stores the finished hand; a stored settlement is returned as is.
    TexasHoldemSettlementResult settleCurrentHand();

    QHash<QString, qint64> stacksByPlayerId() const { return _stacks; }
    // Participants holding chips, in seat order.
    QStringList availablePlayerIds() const;
    // Participants without chips, in seat order.
    QStringList eliminatedPlayerIds() const;

    const std::optional<TexasHoldemHandState> &currentHand() const { return _hand; }
    const std::optional<TexasHoldemSettlementResult> &settlement() const { return _settlement; }
    bool tableComplete() const { return _tableComplete; }
    qint64 handNumber() const { return _handNumber; }
    QList<TexasHoldemActionFeedEvent> actionFeed() const { return _feed; }
    QList<TexasHoldemAuditEvent> auditLog() const { return _audit; }

    // Appends an entry made by the host binding with the next audit sequence;
    // the caller sets its hand number.
    void appendAuditEvent(TexasHoldemAuditEvent event);

    // The viewer snapshot of the table (none: the public view). At an
    // unsettled showdown a settlement is computed for it alone.
    TexasHoldemTableSnapshot snapshotFor(const std::optional<QString> &viewerPlayerId) const;

private:
    const TexasHoldemHandState &requireHand() const;
    bool holdsChips(const TexasHoldemParticipant &participant) const;
    int nextActiveParticipantFrom(int start) const;
    int participantIndexOf(const QString &playerId) const;
    void appendFeed(TexasHoldemActionFeedEvent event);
    void appendAudit(TexasHoldemAuditEvent event);
    // One feed entry and one audit entry telling the same facts.
    void record(TexasHoldemActionFeedEventType feedType, TexasHoldemAuditEventType auditType,
                const TexasHoldemTableEventFacts &facts,
                const std::optional<QString> &playerName = std::nullopt);
    void recordPlayerAction(const TexasHoldemSeatState &seat, TexasHoldemActionType type,
                            qint64 chipDelta, std::optional<qint64> targetBet);
    void recordStreetChange(TexasHoldemStreet before);

    std::vector<TexasHoldemParticipant> _participants;
    QHash<QString, qint64> _stacks;
    qint64 _smallBlind;
    qint64 _bigBlind;
    int _nextDealerIndex;
    bool _tableComplete = false;
    qint64 _feedSequence = 0;
    qint64 _auditSequence = 0;
    std::optional<TexasHoldemHandState> _hand;
    std::optional<TexasHoldemSettlementResult> _settlement;
    QList<TexasHoldemActionFeedEvent> _feed;
    QList<TexasHoldemAuditEvent> _audit;
    qint64 _handNumber = 0;
};

} // namespace vantrel
