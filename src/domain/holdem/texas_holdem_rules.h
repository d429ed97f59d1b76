// The rules of one hand of no-limit Hold'em for two to ten seats. Stateless:
// every operation takes a hand state and returns a new one.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"

#include <QHash>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

class TexasHoldemRules
{
public:
    // Shuffles (seeded, else from the secure source), commits to the deck,
    // deals two cards a seat in list order and posts the blinds. Raises
    // ArgumentError for bad blinds, players, dealer index or stacks.
    static TexasHoldemHandState startHand(const std::vector<TexasHoldemPlayer> &players,
                                          int dealerIndex, qint64 smallBlind, qint64 bigBlind,
                                          const QHash<QString, qint64> &stacks,
                                          std::optional<qint64> seed = std::nullopt);

    // What the seat to act may do, in the order fold, check, call, raise, allIn.
    static std::vector<TexasHoldemActionType> legalActions(const TexasHoldemHandState &state);
    static bool isLegal(const TexasHoldemHandState &state, TexasHoldemActionType type);

    // The seat to act takes `action`. StateError when nobody acts or the action
    // is not legal; ArgumentError for a bad raise target.
    static TexasHoldemHandState applyAction(const TexasHoldemHandState &state,
                                            const TexasHoldemAction &action);

    // Folds a player whether or not it is its turn (a player who left).
    static TexasHoldemHandState foldPlayer(const TexasHoldemHandState &state,
                                           const QString &playerId);

    static TexasHoldemHandEvaluation evaluate(const TexasHoldemCards &cards);

    // One pot per contribution level, main pot first. A level that only folded
    // players reached forms no pot (see settleHand for its chips).
    static std::vector<TexasHoldemPot>
    buildPots(const std::vector<TexasHoldemContribution> &contributions);

    static TexasHoldemShowdownResult showdown(const TexasHoldemHandState &state);

    // Pays every pot; odd chips of a split go to the lowest seat indexes first.
    static TexasHoldemSettlementResult settleHand(const TexasHoldemHandState &state);
    // The chips settleHand hands back: those of levels no live player
    // reached, by the player who put them in (positive amounts only).
    static InsertionOrderedMap<qint64> returnedChips(const TexasHoldemHandState &state);
    // What the one player still in the hand who put in the most put in beyond
    // everyone else: a bet nobody matched, which the pot it makes gives back
    // to its player uncontested. Nothing when two or more put in the most
    // (or that player folded: returnedChips has it then).
    static std::optional<std::pair<QString, qint64>> uncalledBet(const TexasHoldemHandState &state);

    static TexasHoldemCards
    shuffledDeckForEntropy(const TexasHoldemEntropyContributions &contributions);
};

} // namespace vantrel
