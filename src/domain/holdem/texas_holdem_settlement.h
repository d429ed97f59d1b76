// What a finished Hold'em hand comes to: pots, the showdown and the payout.
#pragma once

#include "domain/holdem/texas_holdem_hand_evaluation.h"
#include "platform/insertion_ordered_map.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vantrel {

struct TexasHoldemContribution
{
    QString playerId;
    qint64 amount = 0;
    bool folded = false;
};

struct TexasHoldemPot
{
    qint64 amount = 0;
    // Players who put chips in this pot and have not folded, in seat order.
    QStringList eligiblePlayerIds;

    bool operator==(const TexasHoldemPot &) const = default;
};

struct TexasHoldemShowdownResult
{
    // One per player who has not folded, in seat order.
    InsertionOrderedMap<TexasHoldemHandEvaluation> evaluations;
    // Every player whose evaluation equals the best one.
    QStringList winnerIds;
};

struct TexasHoldemPotAward
{
    // Winner id to the chips it takes from the pot, in payout order.
    InsertionOrderedMap<qint64> shares;
};

struct TexasHoldemSettlementResult
{
    // Every seat in seat order, 0 for a player who won nothing.
    InsertionOrderedMap<qint64> winnings;
    // Stack after the hand: stack plus winnings plus returned chips, every seat.
    InsertionOrderedMap<qint64> finalStacks;
    std::optional<TexasHoldemShowdownResult> showdown;
    std::vector<TexasHoldemPotAward> potAwards;
    // Chips of a contribution level that no live player reached, handed back to
    // the players who put them in (a bet nobody called). Not winnings.
    InsertionOrderedMap<qint64> returnedChips;
};

} // namespace vantrel
