// The rules library's own card family: ranks, suits, seats, teams and one
// physical card of the two decks. The event model has its own card
// (guandan_card.h); the two meet only by value name.
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace vantrel {

enum class GuandanRulesRank
{
    two,
    three,
    four,
    five,
    six,
    seven,
    eight,
    nine,
    ten,
    jack,
    queen,
    king,
    ace,
    smallJoker,
    bigJoker
};
inline constexpr int guandanRulesRankCount = 15;

enum class GuandanRulesSuit
{
    spades,
    hearts,
    clubs,
    diamonds
};

enum class GuandanRulesSeat
{
    north,
    east,
    south,
    west
};
inline constexpr std::array<GuandanRulesSeat, 4> guandanRulesSeats = {
    GuandanRulesSeat::north, GuandanRulesSeat::east, GuandanRulesSeat::south,
    GuandanRulesSeat::west};

enum class GuandanTeam
{
    northSouth,
    eastWest
};

// Two (2) to ace (14); the rules never read a joker's natural value.
constexpr int naturalValue(GuandanRulesRank rank)
{
    return int(rank) + 2;
}
constexpr bool isJokerRank(GuandanRulesRank rank)
{
    return rank == GuandanRulesRank::smallJoker || rank == GuandanRulesRank::bigJoker;
}
// A two or a joker never stands in a natural sequence.
constexpr bool canBeInNaturalSequence(GuandanRulesRank rank)
{
    return rank != GuandanRulesRank::two && !isJokerRank(rank);
}
constexpr GuandanTeam teamOfSeat(GuandanRulesSeat seat)
{
    return seat == GuandanRulesSeat::north || seat == GuandanRulesSeat::south
               ? GuandanTeam::northSouth
               : GuandanTeam::eastWest;
}

QString shortLabel(GuandanRulesRank rank);
QString symbol(GuandanRulesSuit suit);
// "GuandanTeam.northSouth".
QString textForm(GuandanTeam team);

struct GuandanRulesCard
{
    GuandanRulesRank rank = GuandanRulesRank::two;
    // None for the two jokers.
    std::optional<GuandanRulesSuit> suit;
    // Which of the two decks (0 or 1) the card comes from.
    int deckIndex = 0;

    bool isJoker() const { return isJokerRank(rank); }
    // The suit's symbol followed by the rank's label; the label alone for a joker.
    QString shortLabel() const;

    // The 108 cards in the fixed order the shuffle starts from: per deck, each
    // suit from two to ace, then the small and the big joker.
    static QList<GuandanRulesCard> standardDecks();

    friend bool operator==(const GuandanRulesCard &, const GuandanRulesCard &) = default;
};

} // namespace vantrel
