// What one player may know of a Hold'em table at one moment: the public hand,
// the own hole cards, others' cards only once the showdown decided the hand,
// the deck commitment, and the deck itself once the hand is settled.
#pragma once

#include "domain/holdem/texas_holdem_action_feed_event.h"
#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"
#include "platform/insertion_ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

inline constexpr char16_t texasHoldemRoomId[] = u"phone-demo-holdem";

struct TexasHoldemSeatSnapshot
{
    QString playerId;
    QString name;
    qint64 seatIndex = 0;
    qint64 stack = 0;
    qint64 currentBet = 0;
    qint64 committedChips = 0;
    // Given even when the cards are hidden.
    qint64 holeCardCount = 0;
    bool hasFolded = false;
    bool isAllIn = false;
    bool hasActed = false;
    // Empty when hidden from the viewer.
    TexasHoldemCards holeCards;

    static TexasHoldemSeatSnapshot fromSeat(const TexasHoldemSeatState &seat, bool reveal);
    Json toJson() const;
    static TexasHoldemSeatSnapshot fromJson(const Json &json);

    bool operator==(const TexasHoldemSeatSnapshot &) const = default;
};

struct TexasHoldemSnapshotShuffleProof
{
    QString algorithm;
    QString commitment;
    std::optional<QString> nonce;
    TexasHoldemCards cards;
    TexasHoldemEntropyContributions entropyContributions;

    bool isRevealed() const { return nonce.has_value() && !cards.empty(); }
    // False until revealed; then the commitment is recomputed from the deck.
    bool verify() const;

    static TexasHoldemSnapshotShuffleProof fromProof(const TexasHoldemShuffleProof &proof,
                                                     bool revealed);
    Json toJson() const;
    static TexasHoldemSnapshotShuffleProof fromJson(const Json &json);

    bool operator==(const TexasHoldemSnapshotShuffleProof &) const = default;
};

struct TexasHoldemSnapshotSettlement
{
    QStringList winnerPlayerIds;
    // Every seated player of the hand with what it won (0 for the others).
    InsertionOrderedMap<qint64> winningsByPlayerId;

    static TexasHoldemSnapshotSettlement fromSettlement(const TexasHoldemSettlementResult &result);
    Json toJson() const;
    static TexasHoldemSnapshotSettlement fromJson(const Json &json);

    bool operator==(const TexasHoldemSnapshotSettlement &) const = default;
};

struct TexasHoldemTableSnapshot
{
    QString roomId;
    qint64 handNumber = 0;
    TexasHoldemStreet street = TexasHoldemStreet::preflop;
    TexasHoldemCards communityCards;
    // The dealer's position in the hand's seat list.
    qint64 dealerIndex = 0;
    qint64 smallBlind = 0;
    qint64 bigBlind = 0;
    qint64 currentBet = 0;
    qint64 minRaise = 0;
    qint64 potTotal = 0;
    QList<TexasHoldemSeatSnapshot> seats;
    std::optional<QString> currentTurnPlayerId;
    std::optional<QString> viewerPlayerId;
    std::optional<TexasHoldemSnapshotSettlement> settlement;
    std::optional<TexasHoldemSnapshotShuffleProof> shuffleProof;
    bool tableComplete = false;
    QStringList eliminatedPlayerIds;
    QList<TexasHoldemActionFeedEvent> actionFeedEvents;

    // Builds the view of `viewerPlayerId` (none: the public view). Others'
    // cards show only when the settlement has a showdown; the deck only when a
    // settlement is given.
    static TexasHoldemTableSnapshot
    fromHostState(const QList<TexasHoldemActionFeedEvent> &actionFeed,
                  const QStringList &eliminatedPlayerIds, qint64 handNumber,
                  const std::optional<TexasHoldemSettlementResult> &settlement,
                  const TexasHoldemHandState &hand, bool tableComplete,
                  const std::optional<QString> &viewerPlayerId);

    Json toJson() const;
    // Strict reader; besides the field types it refuses counts and positions
    // that no table can have.
    static TexasHoldemTableSnapshot fromJson(const Json &json);

    bool operator==(const TexasHoldemTableSnapshot &) const = default;
};

} // namespace vantrel
