// The enumerations of Color Clash. Each travels in JSON by its value name; the
// declaration order is the order every table and reader follows.
#pragma once

#include "domain/gamehub/game_json_fields.h"

#include <array>

namespace vantrel {

enum class ColorClashColor : quint8
{
    red,
    blue,
    green,
    yellow
};
enum class ColorClashRank : quint8
{
    zero,
    one,
    two,
    three,
    four,
    five,
    six,
    seven,
    eight,
    nine
};
enum class ColorClashAction : quint8
{
    skip,
    reverse,
    drawTwo
};
enum class ColorClashWild : quint8
{
    prism,
    prismDrawFour
};
enum class ColorClashPhase : quint8
{
    playing,
    roundOver
};

enum class ColorClashNotice : quint8
{
    none,          // a round has just started, or a person played a coloured card
    invalidPlay,   // a person tried a card that does not fit
    notYourTurn,   // an intent from a seat not on turn, or no round is being played
    cardNotInHand, // a person named a card that is not in their hand
    choseColor,    // a person played a wild card
    drewCard,
    passed,
    botPlayed,
    botDrew,
    roundWon, // a play emptied a hand
};

enum class ColorClashLastActionType : quint8
{
    played,
    drew,
    passed,
    roundWon
};
enum class ColorClashActionEffect : quint8
{
    skipped,
    reversed,
    drawPenalty
};
enum class ColorClashActionIntentType : quint8
{
    play,
    draw,
    pass
};

namespace colorclash {

template<typename E> using Names = std::span<const gamejson::EnumName<E>>;

inline constexpr std::array<ColorClashColor, 4> allColors{
    ColorClashColor::red, ColorClashColor::blue, ColorClashColor::green, ColorClashColor::yellow};

Names<ColorClashColor> colorNames();
Names<ColorClashRank> rankNames();
Names<ColorClashAction> actionNames();
Names<ColorClashWild> wildNames();
Names<ColorClashPhase> phaseNames();
Names<ColorClashNotice> noticeNames();
Names<ColorClashLastActionType> lastActionTypeNames();
Names<ColorClashActionEffect> actionEffectNames();
Names<ColorClashActionIntentType> intentTypeNames();

template<typename E> QString nameOf(Names<E> names, E value)
{
    return gamejson::enumName(names, value);
}

QString toWire(ColorClashColor value);
QString toWire(ColorClashRank value);
QString toWire(ColorClashAction value);
QString toWire(ColorClashWild value);
QString toWire(ColorClashPhase value);
QString toWire(ColorClashNotice value);
QString toWire(ColorClashLastActionType value);
QString toWire(ColorClashActionEffect value);
QString toWire(ColorClashActionIntentType value);

// The text printed on a number card ("0" to "9") and what it scores (0 to 9).
QString rankLabel(ColorClashRank rank);
int rankPoints(ColorClashRank rank);

} // namespace colorclash
} // namespace vantrel
