// What the rules make of cards: the ten kinds of play, a recognised play, the
// level-rank context that ranks compare under, and the settlement records.
#pragma once

#include "domain/guandan/guandan_rules_card.h"

namespace vantrel {

// The order is significant: pattern names follow it.
enum class GuandanCombinationType
{
    single,
    pair,
    triple,
    fullHouse,
    straight,
    pairStraight,
    tripleStraight,
    bomb,
    straightFlush,
    jokerBomb
};

constexpr bool isBombLike(GuandanCombinationType type)
{
    return type == GuandanCombinationType::bomb || type == GuandanCombinationType::straightFlush ||
           type == GuandanCombinationType::jokerBomb;
}
// Kinds whose primary rank is the top of a run, compared by natural value.
constexpr bool isSequenceKind(GuandanCombinationType type)
{
    return type == GuandanCombinationType::straight ||
           type == GuandanCombinationType::pairStraight ||
           type == GuandanCombinationType::tripleStraight ||
           type == GuandanCombinationType::straightFlush;
}
// "GuandanCombinationType.fullHouse".
QString textForm(GuandanCombinationType type);
// The name a play event carries: "single", "pair", "triple", "full_house",
// "straight", "pair_straight", "triple_straight", "bomb", "straight_flush",
// "joker_bomb".
QString patternName(GuandanCombinationType type);

struct GuandanCombination
{
    GuandanCombinationType type = GuandanCombinationType::single;
    // Every card of the play in the order given, wild cards included.
    QList<GuandanRulesCard> cards;
    GuandanRulesRank primaryRank = GuandanRulesRank::two;
};

// Ranks compare by power under the table's level rank: big joker 17, small
// joker 16, the level rank 15, every other rank its natural value.
struct GuandanRuleContext
{
    GuandanRulesRank levelRank = GuandanRulesRank::two;

    int rankPower(GuandanRulesRank rank) const
    {
        if (rank == GuandanRulesRank::bigJoker)
            return 17;
        if (rank == GuandanRulesRank::smallJoker)
            return 16;
        if (rank == levelRank)
            return 15;
        return naturalValue(rank);
    }
    int compareRanks(GuandanRulesRank a, GuandanRulesRank b) const
    {
        return rankPower(a) - rankPower(b);
    }
    // The hearts of the level rank, one in each deck.
    bool isWild(const GuandanRulesCard &card) const
    {
        return card.rank == levelRank && card.suit == GuandanRulesSuit::hearts;
    }
};

struct GuandanPlayer
{
    QString id;
    GuandanRulesSeat seat = GuandanRulesSeat::north;
};

struct GuandanRoundPlacement
{
    int place = 1;
    GuandanRulesSeat seat = GuandanRulesSeat::north;
    GuandanTeam team() const { return teamOfSeat(seat); }
};

struct GuandanRoundSettlement
{
    GuandanTeam winningTeam = GuandanTeam::northSouth;
    int upgradeSteps = 1;
    GuandanRulesRank nextLevelRank = GuandanRulesRank::two;
    bool completesGame = false;
};

} // namespace vantrel
