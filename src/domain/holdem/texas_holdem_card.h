// One playing card of the Hold'em deck and the standard deck order.
#pragma once

#include "platform/json_fwd.h"

#include <QString>
#include <vector>

namespace vantrel {

enum class TexasHoldemSuit
{
    spades,
    hearts,
    clubs,
    diamonds
};

enum class TexasHoldemRank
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
    ace
};

// "S", "H", "C", "D".
QString suitSymbol(TexasHoldemSuit suit);
// "2" ... "10", "J", "Q", "K", "A".
QString rankLabel(TexasHoldemRank rank);
// 2 for two up to 14 for ace.
inline int rankValue(TexasHoldemRank rank)
{
    return int(rank) + 2;
}

struct TexasHoldemCard
{
    TexasHoldemRank rank = TexasHoldemRank::two;
    TexasHoldemSuit suit = TexasHoldemSuit::spades;

    // Position in the standard deck: suits outermost, then ranks two to ace.
    int index() const { return int(suit) * 13 + int(rank); }
    static TexasHoldemCard fromIndex(int index);

    // Suit symbol then rank label: "SA", "H10", "D2".
    QString shortLabel() const;

    // The 52 cards: spades, hearts, clubs, diamonds; two to ace within a suit.
    static std::vector<TexasHoldemCard> standardDeck();

    // {"rank": label, "suit": symbol}.
    Json toJson() const;
    static TexasHoldemCard fromJson(const Json &json);

    bool operator==(const TexasHoldemCard &) const = default;
};

using TexasHoldemCards = std::vector<TexasHoldemCard>;

Json cardsToJson(const TexasHoldemCards &cards);

} // namespace vantrel
