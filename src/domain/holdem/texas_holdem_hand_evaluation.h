// The rank of the best five-card hand within five to seven cards.
#pragma once

#include "domain/holdem/texas_holdem_card.h"
#include "domain/holdem/texas_holdem_enums.h"

#include <vector>

namespace vantrel {

struct TexasHoldemHandEvaluation
{
    TexasHoldemHandType type = TexasHoldemHandType::highCard;
    // Rank values (2..14) that break ties within the type, most significant first.
    std::vector<int> ranks;
    // The five cards of the hand, in the order they stood in the evaluated list.
    TexasHoldemCards cards;

    // Negative, 0 or positive: type strength first, then the rank lists.
    int compareTo(const TexasHoldemHandEvaluation &other) const;

    bool operator==(const TexasHoldemHandEvaluation &) const = default;
};

namespace texas_holdem_evaluator {

// The strength of the best five of `count` (5 to 7) distinct card indexes
// (TexasHoldemCard::index) as one integer: comparing two keys compares the
// hands exactly as TexasHoldemHandEvaluation::compareTo does. No checks: the
// hot path of every showdown.
quint32 strengthKey(const quint8 *cardIndexes, int count);

// The type and tie-break ranks a key stands for.
TexasHoldemHandType typeOfKey(quint32 key);
std::vector<int> ranksOfKey(quint32 key);

// Checked evaluation with the hand's five cards chosen as the first
// combination (by position) that makes the best hand.
TexasHoldemHandEvaluation evaluate(const TexasHoldemCards &cards);

} // namespace texas_holdem_evaluator

} // namespace vantrel
