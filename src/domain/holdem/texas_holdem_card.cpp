/*
 * Converts cards between rank and suit enums, a deck index from 0 to 51, and the text labels used
 * in JSON. The label tables are indexed by enum value and parsing searches those same tables, so
 * writing and reading agree as long as table order follows the enums' declaration order.
 */
#include "domain/holdem/texas_holdem_card.h"

#include "domain/holdem/texas_holdem_json.h"
#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel {

namespace {

constexpr const char16_t *suitSymbols[] = {u"S", u"H", u"C", u"D"};
constexpr const char16_t *rankLabels[] = {u"2", u"3",  u"4", u"5", u"6", u"7", u"8",
                                          u"9", u"10", u"J", u"Q", u"K", u"A"};

} // namespace

QString suitSymbol(TexasHoldemSuit suit)
{
    return QString::fromUtf16(suitSymbols[int(suit)]);
}

QString rankLabel(TexasHoldemRank rank)
{
    return QString::fromUtf16(rankLabels[int(rank)]);
}

TexasHoldemCard TexasHoldemCard::fromIndex(int index)
{
    // Inverse of index(): 23 gives rank 23 % 13 = 10 (queen) and suit 23 / 13 = 1 (hearts). The
    // index is not checked and must lie in 0..51.
    return {TexasHoldemRank(index % 13), TexasHoldemSuit(index / 13)};
}

QString TexasHoldemCard::shortLabel() const
{
    return suitSymbol(suit) + rankLabel(rank);
}

std::vector<TexasHoldemCard> TexasHoldemCard::standardDeck()
{
    std::vector<TexasHoldemCard> deck;
    deck.reserve(52);
    for (int i = 0; i < 52; ++i)
        deck.push_back(fromIndex(i));
    return deck;
}

Json TexasHoldemCard::toJson() const
{
    Json json = Json::object();
    json["rank"] = rankLabel(rank);
    json["suit"] = suitSymbol(suit);
    return json;
}

TexasHoldemCard TexasHoldemCard::fromJson(const Json &json)
{
    const Json &object = holdem_json::object(json);
    // Both texts are fetched before either is looked up, so a missing suit is reported ahead of an
    // unknown rank.
    const QString rank = holdem_json::requiredText(object, "rank");
    const QString suit = holdem_json::requiredText(object, "suit");
    TexasHoldemCard card;
    bool found = false;
    for (int r = 0; r < 13 && !found; ++r) {
        // Labels must match exactly: "10" is found at position 8, but "T" or a lower-case "q" is
        // not found.
        if (rank == QString::fromUtf16(rankLabels[r])) {
            card.rank = TexasHoldemRank(r);
            found = true;
        }
    }
    if (!found)
        throw FormatError(QStringLiteral("Unknown Holdem card rank ") + rank + u'.');
    // Without this reset the suit loop would not run, and the card would keep its default spades.
    found = false;
    for (int s = 0; s < 4 && !found; ++s) {
        if (suit == QString::fromUtf16(suitSymbols[s])) {
            card.suit = TexasHoldemSuit(s);
            found = true;
        }
    }
    if (!found)
        throw FormatError(QStringLiteral("Unknown Holdem card suit ") + suit + u'.');
    return card;
}

Json cardsToJson(const TexasHoldemCards &cards)
{
    // Starting from an explicit array makes an empty card list come out as [] and not as null.
    Json list = Json::array();
    for (const TexasHoldemCard &card : cards)
        list.push_back(card.toJson());
    return list;
}

} // namespace vantrel
