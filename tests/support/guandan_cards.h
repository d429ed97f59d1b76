// Cards written the short way in tests: "H7" is the seven of hearts of the
// first deck, "H7'" the same card of the second deck, "S10", "DJ", "CA";
// "sj" and "bj" are the small and the big joker.
#pragma once

#include "domain/guandan/guandan_card.h"

#include <QStringList>
#include <stdexcept>

namespace vantrel::test {

inline GuandanCard gdCard(QStringView text)
{
    GuandanCard card;
    if (text.endsWith(u'\'')) {
        card.deckIndex = 1;
        text.chop(1);
    }
    if (text == u"sj" || text == u"bj") {
        card.suit = GuandanSuit::joker;
        card.rank = text == u"sj" ? GuandanRank::smallJoker : GuandanRank::bigJoker;
        return card;
    }
    switch (text.front().unicode()) {
    case 'S':
        card.suit = GuandanSuit::spades;
        break;
    case 'H':
        card.suit = GuandanSuit::hearts;
        break;
    case 'C':
        card.suit = GuandanSuit::clubs;
        break;
    case 'D':
        card.suit = GuandanSuit::diamonds;
        break;
    default:
        throw std::invalid_argument("bad suit");
    }
    card.rank = guandanRankFromWire(text.mid(1));
    if (toWire(card.rank) != text.mid(1))
        throw std::invalid_argument("bad rank");
    return card;
}

inline QList<GuandanCard> gdCards(const char *text)
{
    QList<GuandanCard> cards;
    for (const auto &part : QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts))
        cards.append(gdCard(part));
    return cards;
}

inline QList<GuandanRulesCard> rulesCards(const char *text)
{
    return toRulesCards(gdCards(text));
}

} // namespace vantrel::test
