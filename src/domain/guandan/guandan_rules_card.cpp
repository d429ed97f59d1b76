/*
 * Gives the short texts for ranks, suits, teams and cards, and builds the two full decks that the
 * deal shuffles. The label functions rest on the enum values, and the order in which the decks are
 * built is part of what a seed reproduces.
 */
#include "domain/guandan/guandan_rules_card.h"

namespace vantrel {

using namespace Qt::StringLiterals;

QString shortLabel(GuandanRulesRank rank)
{
    // Indexed by the rank's value, so the order must follow the enum, with both jokers after ace.
    static const std::array<QString, guandanRulesRankCount> labels = {
        u"2"_s,  u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s,  u"8"_s, u"9"_s,
        u"10"_s, u"J"_s, u"Q"_s, u"K"_s, u"A"_s, u"SJ"_s, u"BJ"_s};
    return labels[size_t(rank)];
}

QString symbol(GuandanRulesSuit suit)
{
    switch (suit) {
    case GuandanRulesSuit::spades:
        return u"♠"_s;
    case GuandanRulesSuit::hearts:
        return u"♥"_s;
    case GuandanRulesSuit::clubs:
        return u"♣"_s;
    case GuandanRulesSuit::diamonds:
        return u"♦"_s;
    }
    // Reached only for a value outside the four suits.
    return {};
}

QString textForm(GuandanTeam team)
{
    return team == GuandanTeam::northSouth ? u"GuandanTeam.northSouth"_s
                                           : u"GuandanTeam.eastWest"_s;
}

QString GuandanRulesCard::shortLabel() const
{
    // Jokers are built without a suit, so the label is the rank alone.
    if (!suit)
        return vantrel::shortLabel(rank);
    return symbol(*suit) + vantrel::shortLabel(rank);
}

// Two decks of 4 times 13 cards plus 2 jokers make 108. The deck number tells the two copies of a
// card apart. Reordering the loops would change the deal for each seed.
QList<GuandanRulesCard> GuandanRulesCard::standardDecks()
{
    QList<GuandanRulesCard> cards;
    cards.reserve(108);
    for (int deck = 0; deck < 2; ++deck) {
        for (const auto suit : {GuandanRulesSuit::spades, GuandanRulesSuit::hearts,
                                GuandanRulesSuit::clubs, GuandanRulesSuit::diamonds}) {
            for (int rank = int(GuandanRulesRank::two); rank <= int(GuandanRulesRank::ace); ++rank)
                cards.append({GuandanRulesRank(rank), suit, deck});
        }
        cards.append({GuandanRulesRank::smallJoker, std::nullopt, deck});
        cards.append({GuandanRulesRank::bigJoker, std::nullopt, deck});
    }
    return cards;
}

} // namespace vantrel
