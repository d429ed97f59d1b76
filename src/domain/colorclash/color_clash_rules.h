// The rules of Color Clash as pure functions: the 108-card deck, the deal,
// whether a card may be played, scoring and the robots' colour choice.
#pragma once

#include "domain/colorclash/color_clash_card.h"
#include "domain/colorclash/color_clash_player.h"

#include <QHash>
#include <QList>

namespace vantrel {

struct ColorClashDeal
{
    QHash<QString, QList<ColorClashCard>> hands; // in the order dealt
    QList<ColorClashCard> drawPile;              // the last card is drawn first
    QList<ColorClashCard> discardPile;           // the one starting card
    ColorClashColor startingColor = ColorClashColor::red;
};

class ColorClashRules
{
public:
    static constexpr int deckSize = 108;

    // Per colour red, blue, green, yellow: a zero, two of each rank one to
    // nine, two skips, two reverses, two draw-twos (ids 0-99); then four
    // prisms (100-103) and four prism draw-fours (104-107).
    static QList<ColorClashCard> standardDeck();
    static const QList<ColorClashCard> &sharedDeck();

    // Shuffles with the seed, deals round-robin from the end of the list and
    // turns up the frontmost number card of the rest. ArgumentError for 2-6
    // seats, unique ids, a positive hand size and enough cards; the same seed,
    // seats and hand size always give the same deal.
    static ColorClashDeal deal(const QList<ColorClashPlayer> &players, int cardsPerPlayer,
                               qint64 seed);

    // A wild card always; else the active colour, or the top card's rank or action.
    static bool canPlay(ColorClashColor activeColor, const ColorClashCard &card,
                        const ColorClashCard &topDiscard);
    static QList<ColorClashCard> playableCards(ColorClashColor activeColor,
                                               const QList<ColorClashCard> &hand,
                                               const ColorClashCard &topDiscard);
    // Rank points for number cards, 20 for an action card, 50 for a wild card.
    static int scoreHand(const QList<ColorClashCard> &cards);
    // The most frequent colour among the coloured cards; ties go red, blue,
    // green, yellow; red without any coloured card.
    static ColorClashColor chooseMostCommonColor(const QList<ColorClashCard> &cards);
};

} // namespace vantrel
