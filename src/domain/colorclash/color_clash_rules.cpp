/*
 * Builds the deck, deals a round from a seed, and decides which cards fit, what a hand scores and
 * which colour is held most. Nothing is kept between calls except the one constant deck, which
 * deal copies before shuffling. The card tests rest on a card's optional colour, rank, action and
 * wild fields: whichever is set decides how the card matches and scores.
 */
#include "domain/colorclash/color_clash_rules.h"

#include "domain/gamehub/seeded_random.h"
#include "platform/errors.h"

#include <QSet>

namespace vantrel {

QList<ColorClashCard> ColorClashRules::standardDeck()
{
    return sharedDeck();
}

// The list is built on the first call and then shared by reference. Ids follow the order of the
// loops, so reordering them would give the cards other ids and the same seed another deal.
const QList<ColorClashCard> &ColorClashRules::sharedDeck()
{
    static const QList<ColorClashCard> deck = [] {
        QList<ColorClashCard> cards;
        cards.reserve(deckSize);
        // Each colour takes 1 + 18 + 6 = 25 ids, so blue starts at 25 and the wild cards at 100.
        int id = 0;
        for (ColorClashColor color : colorclash::allColors) {
            cards.append(ColorClashCard::number(id++, color, ColorClashRank::zero));
            for (int rank = 1; rank <= 9; ++rank) {
                for (int copy = 0; copy < 2; ++copy)
                    cards.append(ColorClashCard::number(id++, color, ColorClashRank(rank)));
            }
            for (ColorClashAction action :
                 {ColorClashAction::skip, ColorClashAction::reverse, ColorClashAction::drawTwo}) {
                for (int copy = 0; copy < 2; ++copy)
                    cards.append(ColorClashCard::actionCard(id++, color, action));
            }
        }
        for (ColorClashWild wild : {ColorClashWild::prism, ColorClashWild::prismDrawFour}) {
            for (int copy = 0; copy < 4; ++copy)
                cards.append(ColorClashCard::wildCard(id++, wild));
        }
        return cards;
    }();
    return deck;
}

ColorClashDeal ColorClashRules::deal(const QList<ColorClashPlayer> &players, int cardsPerPlayer,
                                     qint64 seed)
{
    if (players.size() < 2 || players.size() > 6)
        throw ArgumentError(QStringLiteral("Color Clash supports 2 to 6 players."));
    QSet<QString> ids;
    for (const ColorClashPlayer &player : players) {
        if (ids.contains(player.id))
            throw ArgumentError(QStringLiteral("Player ids must be unique."));
        ids.insert(player.id);
    }
    if (cardsPerPlayer < 1)
        throw ArgumentError(QStringLiteral("cardsPerPlayer must be positive."));
    // The comparison includes equality so that at least one card is left to turn up: six hands of
    // 18 use all 108 and are refused, six of 17 leave 6. The product is taken in 64 bits so a huge
    // hand size cannot overflow it.
    if (qint64(cardsPerPlayer) * players.size() >= deckSize)
        throw ArgumentError(QStringLiteral("Not enough cards to deal this many hands."));

    // Shuffling works on this copy; the shared deck keeps its order.
    QList<ColorClashCard> cards = standardDeck();
    SeededRandom random(seed);
    random.shuffle(cards);

    ColorClashDeal deal;
    QList<QList<ColorClashCard>> hands(players.size());
    for (auto &hand : hands)
        hand.reserve(cardsPerPlayer + 16);
    for (int round = 0; round < cardsPerPlayer; ++round) {
        for (qsizetype seat = 0; seat < players.size(); ++seat)
            hands[seat].append(cards.takeLast());
    }
    for (qsizetype seat = 0; seat < players.size(); ++seat)
        deal.hands.insert(players[seat].id, hands[seat]);

    qsizetype start = -1;
    // The search runs from the front, while drawing takes from the back. Action and wild cards
    // passed over stay where they are in the draw pile.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards[i].color && cards[i].rank) {
            start = i;
            break;
        }
    }
    // Large hands can lead here: the 6 cards left by six hands of 17 may all be action or wild
    // cards.
    if (start < 0)
        throw StateError(QStringLiteral("Deck did not contain a number card for the first turn."));
    const ColorClashCard first = cards.takeAt(start);
    deal.discardPile = {first};
    deal.startingColor = *first.color;
    deal.drawPile = std::move(cards);
    return deal;
}

bool ColorClashRules::canPlay(ColorClashColor activeColor, const ColorClashCard &card,
                              const ColorClashCard &topDiscard)
{
    if (card.wild)
        return true;
    // The active colour counts, not the top card's own, because a wild card on top has none. With
    // red active on a red 5, a blue 5 fits by rank but a blue skip does not.
    if (card.color && *card.color == activeColor)
        return true;
    if (card.rank && topDiscard.rank && *card.rank == *topDiscard.rank)
        return true;
    return card.action && topDiscard.action && *card.action == *topDiscard.action;
}

QList<ColorClashCard> ColorClashRules::playableCards(ColorClashColor activeColor,
                                                     const QList<ColorClashCard> &hand,
                                                     const ColorClashCard &topDiscard)
{
    QList<ColorClashCard> playable;
    for (const ColorClashCard &card : hand) {
        if (canPlay(activeColor, card, topDiscard))
            playable.append(card);
    }
    return playable;
}

// Adds up the hand card by card: a red 7, a blue skip and a prism give 7 + 20 + 50 = 77.
int ColorClashRules::scoreHand(const QList<ColorClashCard> &cards)
{
    int total = 0;
    for (const ColorClashCard &card : cards) {
        if (card.rank)
            total += colorclash::rankPoints(*card.rank);
        else if (card.action)
            total += 20;
        else if (card.wild)
            total += 50;
    }
    return total;
}

ColorClashColor ColorClashRules::chooseMostCommonColor(const QList<ColorClashCard> &cards)
{
    // Indexed by the colour's enum value, so the size and the loop bound below must match the
    // number of colours.
    int counts[4] = {0, 0, 0, 0};
    for (const ColorClashCard &card : cards) {
        if (card.color)
            ++counts[static_cast<int>(*card.color)];
    }
    int best = 0;
    for (int colour = 1; colour < 4; ++colour) {
        // Only a strictly larger count replaces the best, which leaves ties with the earlier
        // colour: counts 0, 2, 0, 2 give blue.
        if (counts[colour] > counts[best])
            best = colour;
    }
    return ColorClashColor(best);
}

} // namespace vantrel
