/*
 * Gives a card its id and JSON form and translates it to and from the rules library's types. The
 * two sides differ in how they hold jokers: here joker is a suit of its own, there the suit is
 * left empty. Ranks pass through a plain cast and suits through a switch, and toRulesCard and
 * fromRulesCard must stay inverse to each other.
 */
#include "domain/guandan/guandan_card.h"

#include "domain/guandan/guandan_json_reading.h"

namespace vantrel {

using namespace Qt::StringLiterals;

QString GuandanCard::id() const
{
    // The deck index tells the two copies of a card apart, as in "0_hearts_10" and "1_hearts_10".
    return QString::number(deckIndex) + u'_' + toWire(suit) + u'_' + toWire(rank);
}

GuandanCard GuandanCard::fromJson(const Json &json)
{
    GuandanCard card;
    card.suit = guandanSuitFromWire(readStringOr(json, "suit"));
    card.rank = guandanRankFromWire(readStringOr(json, "rank"));
    const qint64 deck = guandan_json::readLenientInt(json, "deckIndex");
    // Checked as 64 bits, before the cast to int could cut a large number down to a valid index.
    if (deck < 0 || deck > 1)
        guandan_json::outOfRange("deckIndex");
    card.deckIndex = int(deck);
    // A joker rank and the joker suit must come together. Hearts with bigJoker fails, and so does
    // the joker suit with an unknown rank, which has been read as two.
    const bool jokerRank =
        card.rank == GuandanRank::smallJoker || card.rank == GuandanRank::bigJoker;
    if (jokerRank != card.isJoker())
        guandan_json::outOfRange("suit");
    return card;
}

Json GuandanCard::toJson() const
{
    Json json = Json::object();
    json["suit"] = toWire(suit);
    json["rank"] = toWire(rank);
    json["deckIndex"] = deckIndex;
    return json;
}

GuandanRulesRank toRulesRank(GuandanRank rank)
{
    // The cast carries the number over, so both enums must give each rank the same value; a rank
    // added to one needs the same place in the other.
    return GuandanRulesRank(int(rank));
}

GuandanRank fromRulesRank(GuandanRulesRank rank)
{
    return GuandanRank(int(rank));
}

GuandanRuleContext ruleContextFor(GuandanRank levelRank)
{
    return {toRulesRank(levelRank)};
}

GuandanRulesCard toRulesCard(const GuandanCard &card)
{
    std::optional<GuandanRulesSuit> suit;
    switch (card.suit) {
    case GuandanSuit::clubs:
        suit = GuandanRulesSuit::clubs;
        break;
    case GuandanSuit::diamonds:
        suit = GuandanRulesSuit::diamonds;
        break;
    case GuandanSuit::hearts:
        suit = GuandanRulesSuit::hearts;
        break;
    case GuandanSuit::spades:
        suit = GuandanRulesSuit::spades;
        break;
    // Leaves the suit empty, which fromRulesCard turns back into joker.
    case GuandanSuit::joker:
        break;
    }
    return {toRulesRank(card.rank), suit, card.deckIndex};
}

GuandanCard fromRulesCard(const GuandanRulesCard &card)
{
    // Stays joker unless the rules card has a suit.
    GuandanSuit suit = GuandanSuit::joker;
    if (card.suit) {
        switch (*card.suit) {
        case GuandanRulesSuit::spades:
            suit = GuandanSuit::spades;
            break;
        case GuandanRulesSuit::hearts:
            suit = GuandanSuit::hearts;
            break;
        case GuandanRulesSuit::clubs:
            suit = GuandanSuit::clubs;
            break;
        case GuandanRulesSuit::diamonds:
            suit = GuandanSuit::diamonds;
            break;
        }
    }
    return {suit, fromRulesRank(card.rank), card.deckIndex};
}

QList<GuandanRulesCard> toRulesCards(const QList<GuandanCard> &cards)
{
    // Order and repeated cards are kept, one result for each card.
    QList<GuandanRulesCard> converted;
    converted.reserve(cards.size());
    for (const auto &card : cards)
        converted.append(toRulesCard(card));
    return converted;
}

} // namespace vantrel
