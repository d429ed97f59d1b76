// Cards and hands the Guandan table tests share.
#pragma once

#include "domain/guandan/guandan_card.h"
#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <QList>

namespace vantrel::guandan_test {

inline GuandanCard card(GuandanSuit suit, GuandanRank rank, int deck = 0)
{
    return GuandanCard{suit, rank, deck};
}

// `count` cards of one rank, suits in turn, the second deck after four.
inline QList<GuandanCard> ofRank(GuandanRank rank, int count)
{
    static constexpr GuandanSuit suits[] = {GuandanSuit::hearts, GuandanSuit::diamonds,
                                            GuandanSuit::spades, GuandanSuit::clubs};
    QList<GuandanCard> cards;
    for (int i = 0; i < count; ++i)
        cards.append(card(suits[i % 4], rank, i / 4));
    return cards;
}

// A player by id (its name too), with a seat, shown cards and action label.
inline GuandanPlayerHud hud(const QString &id, std::optional<GuandanSeat> seat = {},
                            QList<GuandanCard> cards = {}, QString actionLabel = {})
{
    GuandanPlayerHud p;
    p.id = id;
    p.name = id;
    p.seat = seat;
    p.cards = std::move(cards);
    p.actionLabel = std::move(actionLabel);
    return p;
}

// 27 cards: a spade and a heart of every rank two to ace, and the big joker.
inline QList<GuandanCard> fullHand()
{
    QList<GuandanCard> hand;
    for (int r = 0; r < 13; ++r) {
        hand.append(card(GuandanSuit::spades, GuandanRank(r)));
        hand.append(card(GuandanSuit::hearts, GuandanRank(r)));
    }
    hand.append(card(GuandanSuit::joker, GuandanRank::bigJoker));
    return hand;
}

} // namespace vantrel::guandan_test
