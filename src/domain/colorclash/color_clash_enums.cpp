/*
 * Holds the text of every Color Clash enum value, one table per enum, and serves both directions
 * from it. Writing goes through the toWire overloads, where the argument's type selects the table;
 * reading code such as the card and intent parsers takes the table from the matching names
 * function. Since both sides share a row, a text cannot differ between them, and a new enumerator
 * needs a row here before it can be written or read.
 */
#include "domain/colorclash/color_clash_enums.h"

namespace vantrel::colorclash {

namespace {

using gamejson::EnumName;

// These texts end up in JSON and, for colours, in a card's stable code. Changing one means that
// data written with the old text no longer matches.
constexpr EnumName<ColorClashColor> colors[] = {
    {ColorClashColor::red, u"red"},
    {ColorClashColor::blue, u"blue"},
    {ColorClashColor::green, u"green"},
    {ColorClashColor::yellow, u"yellow"},
};
// Ranks are spelled as words here; the digit form comes from rankLabel.
constexpr EnumName<ColorClashRank> ranks[] = {
    {ColorClashRank::zero, u"zero"},   {ColorClashRank::one, u"one"},
    {ColorClashRank::two, u"two"},     {ColorClashRank::three, u"three"},
    {ColorClashRank::four, u"four"},   {ColorClashRank::five, u"five"},
    {ColorClashRank::six, u"six"},     {ColorClashRank::seven, u"seven"},
    {ColorClashRank::eight, u"eight"}, {ColorClashRank::nine, u"nine"},
};
// The action text is also the middle part of a stable code, as in "red-drawTwo-30".
constexpr EnumName<ColorClashAction> actions[] = {
    {ColorClashAction::skip, u"skip"},
    {ColorClashAction::reverse, u"reverse"},
    {ColorClashAction::drawTwo, u"drawTwo"},
};
// A wild card's stable code starts with this text, so "prismDrawFour" with id 104 gives
// "prismDrawFour-104".
constexpr EnumName<ColorClashWild> wilds[] = {
    {ColorClashWild::prism, u"prism"},
    {ColorClashWild::prismDrawFour, u"prismDrawFour"},
};
constexpr EnumName<ColorClashPhase> phases[] = {
    {ColorClashPhase::playing, u"playing"},
    {ColorClashPhase::roundOver, u"roundOver"},
};
constexpr EnumName<ColorClashNotice> notices[] = {
    {ColorClashNotice::none, u"none"},
    {ColorClashNotice::invalidPlay, u"invalidPlay"},
    {ColorClashNotice::notYourTurn, u"notYourTurn"},
    {ColorClashNotice::cardNotInHand, u"cardNotInHand"},
    {ColorClashNotice::choseColor, u"choseColor"},
    {ColorClashNotice::drewCard, u"drewCard"},
    {ColorClashNotice::passed, u"passed"},
    {ColorClashNotice::botPlayed, u"botPlayed"},
    {ColorClashNotice::botDrew, u"botDrew"},
    {ColorClashNotice::roundWon, u"roundWon"},
};
// Close to texts in other tables but not interchangeable: a draw is "drew" here, "drewCard" as a
// notice and "draw" as an intent.
constexpr EnumName<ColorClashLastActionType> lastActionTypes[] = {
    {ColorClashLastActionType::played, u"played"},
    {ColorClashLastActionType::drew, u"drew"},
    {ColorClashLastActionType::passed, u"passed"},
    {ColorClashLastActionType::roundWon, u"roundWon"},
};
constexpr EnumName<ColorClashActionEffect> effects[] = {
    {ColorClashActionEffect::skipped, u"skipped"},
    {ColorClashActionEffect::reversed, u"reversed"},
    {ColorClashActionEffect::drawPenalty, u"drawPenalty"},
};
// The intent reader looks up "type" in this table first, and only "play" makes it go on to the
// card id and colour.
constexpr EnumName<ColorClashActionIntentType> intentTypes[] = {
    {ColorClashActionIntentType::play, u"play"},
    {ColorClashActionIntentType::draw, u"draw"},
    {ColorClashActionIntentType::pass, u"pass"},
};

} // namespace

// The tables are private to this file and reached through these functions. They have static
// storage, so whatever refers to one stays valid for the whole run.
Names<ColorClashColor> colorNames()
{
    return colors;
}
Names<ColorClashRank> rankNames()
{
    return ranks;
}
Names<ColorClashAction> actionNames()
{
    return actions;
}
Names<ColorClashWild> wildNames()
{
    return wilds;
}
Names<ColorClashPhase> phaseNames()
{
    return phases;
}
Names<ColorClashNotice> noticeNames()
{
    return notices;
}
Names<ColorClashLastActionType> lastActionTypeNames()
{
    return lastActionTypes;
}
Names<ColorClashActionEffect> actionEffectNames()
{
    return effects;
}
Names<ColorClashActionIntentType> intentTypeNames()
{
    return intentTypes;
}

QString toWire(ColorClashColor value)
{
    return nameOf(colorNames(), value);
}
QString toWire(ColorClashRank value)
{
    return nameOf(rankNames(), value);
}
QString toWire(ColorClashAction value)
{
    return nameOf(actionNames(), value);
}
QString toWire(ColorClashWild value)
{
    return nameOf(wildNames(), value);
}
QString toWire(ColorClashPhase value)
{
    return nameOf(phaseNames(), value);
}
QString toWire(ColorClashNotice value)
{
    return nameOf(noticeNames(), value);
}
QString toWire(ColorClashLastActionType value)
{
    return nameOf(lastActionTypeNames(), value);
}
QString toWire(ColorClashActionEffect value)
{
    return nameOf(actionEffectNames(), value);
}
QString toWire(ColorClashActionIntentType value)
{
    return nameOf(intentTypeNames(), value);
}

// Gives the digit shown in stable codes, so five yields "5" where toWire yields "five".
QString rankLabel(ColorClashRank rank)
{
    return QString::number(rankPoints(rank));
}

// The enumerator's integer value is the score, so nine has to equal 9. Reordering the ranks or
// inserting one in between would change both the points and the labels made from them.
int rankPoints(ColorClashRank rank)
{
    return static_cast<int>(rank);
}

} // namespace vantrel::colorclash
