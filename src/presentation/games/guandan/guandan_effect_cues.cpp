/*
 * Turns game events into effect cues and works out where on the table an effect belongs.
 * fromEvent() looks for the event type it can use and returns nothing for others; for a play,
 * kindForPlay() picks the kind, which in turn fixes the duration. The guandan_effects functions
 * hold the card tests behind that choice and a two-step seat lookup: player to surface index, then
 * index to a point in the area. They keep no state, so their results depend on the arguments
 * alone.
 */
#include "presentation/games/guandan/guandan_effect_cues.h"

#include "domain/guandan/guandan_game_events.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Indexed by the enum's integer value, so the entries must stay in the order in which
// GuandanVisualEffectKind declares its kinds.
const char *const visualKindNames[] = {"normal",      "bombFour",      "bombFive",
                                       "bombSixPlus", "straightFlush", "jokerBomb"};

// Counts below five, even ones below four, give bombFour, while a bomb of seven or eight cards
// shares bombSixPlus with one of six.
GuandanVisualEffectKind bombKindByCount(qsizetype count)
{
    if (count >= 6)
        return GuandanVisualEffectKind::bombSixPlus;
    if (count == 5)
        return GuandanVisualEffectKind::bombFive;
    return GuandanVisualEffectKind::bombFour;
}

// Serves both the tribute and the return event, as it needs nothing but the same four members in
// each. The braces fill the cue by position, so they follow the order of its fields.
template<typename Event>
GuandanInteractionEffectCue exchangeCue(const Event &event, GuandanInteractionEffectKind kind)
{
    return {event.eventId, event.fromPlayerId, event.toPlayerId, event.card, kind};
}

} // namespace

QString toString(GuandanVisualEffectKind kind)
{
    return u"GuandanVisualEffectKind."_s + QLatin1StringView(visualKindNames[int(kind)]);
}

QString toString(GuandanInteractionEffectKind kind)
{
    return u"GuandanInteractionEffectKind."_s +
           (kind == GuandanInteractionEffectKind::tribute ? u"tribute"_s : u"cardReturn"_s);
}

int guandanEffectDuration(GuandanVisualEffectKind kind)
{
    // There is no default label, so a compiler can warn when a new kind is left out; such a kind
    // would run for 820 ms like a normal play.
    switch (kind) {
    case GuandanVisualEffectKind::jokerBomb:
        return 2200;
    case GuandanVisualEffectKind::bombSixPlus:
        return 2050;
    case GuandanVisualEffectKind::bombFour:
    case GuandanVisualEffectKind::bombFive:
        return 1450;
    case GuandanVisualEffectKind::straightFlush:
        return 1180;
    case GuandanVisualEffectKind::normal:
        break;
    }
    return 820;
}

int GuandanVisualEffectCue::duration() const
{
    return guandanEffectDuration(kind);
}

std::optional<GuandanVisualEffectCue>
GuandanVisualEffectCue::fromEvent(const GuandanGameEvent &event,
                                  std::optional<QString> targetPlayerId)
{
    const auto *play = event.as<GuandanPlayEvent>();
    if (!play)
        return std::nullopt;
    return GuandanVisualEffectCue{play->eventId, play->playerId, play->cards,
                                  kindForPlay(play->pattern, play->cards),
                                  std::move(targetPlayerId)};
}

// A named pattern is believed without testing the cards: a "bomb" of six cards is bombSixPlus even
// if one of them shows another rank and isRankBomb() would refuse it. Only an unrecognised pattern
// goes on to the card tests.
GuandanVisualEffectKind GuandanVisualEffectCue::kindForPlay(const QString &pattern,
                                                            const QList<GuandanCard> &cards)
{
    if (pattern == u"joker_bomb"_s)
        return GuandanVisualEffectKind::jokerBomb;
    if (pattern == u"straight_flush"_s)
        return GuandanVisualEffectKind::straightFlush;
    if (pattern == u"bomb"_s)
        return bombKindByCount(cards.size());
    if (guandan_effects::isJokerBomb(cards))
        return GuandanVisualEffectKind::jokerBomb;
    if (guandan_effects::isStraightFlush(cards))
        return GuandanVisualEffectKind::straightFlush;
    if (guandan_effects::isRankBomb(cards))
        return bombKindByCount(cards.size());
    return GuandanVisualEffectKind::normal;
}

std::optional<GuandanInteractionEffectCue>
GuandanInteractionEffectCue::fromEvent(const GuandanGameEvent &event)
{
    if (const auto *tribute = event.as<GuandanTributeEvent>())
        return exchangeCue(*tribute, GuandanInteractionEffectKind::tribute);
    if (const auto *back = event.as<GuandanReturnEvent>())
        return exchangeCue(*back, GuandanInteractionEffectKind::cardReturn);
    return std::nullopt;
}

namespace guandan_effects {

bool isJokerBomb(const QList<GuandanCard> &cards)
{
    if (cards.size() != 4)
        return false;
    int small = 0;
    int big = 0;
    for (const GuandanCard &c : cards) {
        if (!c.isJoker())
            return false;
        // Each comparison adds 0 or 1. Both counts are needed because four jokers split three to
        // one must not pass.
        small += c.rank == GuandanRank::smallJoker;
        big += c.rank == GuandanRank::bigJoker;
    }
    return small == 2 && big == 2;
}

// The range test and the subtraction both need three to ace to be declared in rising order without
// gaps.
std::optional<int> rankNaturalValue(GuandanRank rank)
{
    if (rank >= GuandanRank::three && rank <= GuandanRank::ace)
        return int(rank) - int(GuandanRank::three) + 3;
    return std::nullopt;
}

// The ranks may come in any order, since their values are sorted first. Ten to ace gives 10, 11,
// 12, 13, 14 and passes; ace, two, three, four, five fails because two has no value. An empty list
// or a single valued rank counts as consecutive.
bool isConsecutiveNatural(const QList<GuandanRank> &ranks)
{
    QList<int> values;
    for (GuandanRank rank : ranks) {
        const auto value = rankNaturalValue(rank);
        if (!value)
            return false;
        values.append(*value);
    }
    std::sort(values.begin(), values.end());
    if (std::adjacent_find(values.begin(), values.end()) != values.end())
        return false;
    for (qsizetype i = 1; i < values.size(); ++i) {
        if (values[i] != values[i - 1] + 1)
            return false;
    }
    return true;
}

bool isStraightFlush(const QList<GuandanCard> &cards)
{
    // Besides fixing the length, this makes sure cards.first() exists in the loop below.
    if (cards.size() != 5)
        return false;
    QList<GuandanRank> ranks;
    for (const GuandanCard &c : cards) {
        if (c.isJoker() || c.suit != cards.first().suit)
            return false;
        ranks.append(c.rank);
    }
    return isConsecutiveNatural(ranks);
}

bool isRankBomb(const QList<GuandanCard> &cards)
{
    // Also keeps an empty list away from all_of, which would accept it.
    if (cards.size() < 4)
        return false;
    return std::all_of(cards.begin(), cards.end(), [&](const GuandanCard &c) {
        return !c.isJoker() && c.rank == cards.first().rank;
    });
}

std::optional<GuandanSeat> effectiveSeatForPlayer(const GuandanPlayerHud &player)
{
    if (player.seat)
        return player.seat;
    return guandanSeatFromWire(player.id);
}

int tableSurfaceIndexForSeat(GuandanSeat seat)
{
    return int(seat);
}

// The local player's partner is at the top, and the indices then run clockwise: right 1, local 2,
// left 3.
int relativePlayerSurfaceIndex(const GuandanGameSnapshot &snapshot, const QString &playerId)
{
    const guandan_table::RelativeSeats seats = guandan_table::relativeSeats(snapshot);
    if (playerId == seats.partner.id)
        return 0;
    if (playerId == seats.right.id)
        return 1;
    if (playerId == seats.local.id)
        return 2;
    if (playerId == seats.left.id)
        return 3;
    return -1;
}

int tableSurfaceIndexForPlayer(const GuandanGameSnapshot &snapshot, const QString &playerId,
                               bool useRelativePlayerPositions)
{
    if (useRelativePlayerPositions)
        return relativePlayerSurfaceIndex(snapshot, playerId);
    for (qsizetype i = 0; i < snapshot.players.size(); ++i) {
        const GuandanPlayerHud &p = snapshot.players[i];
        // A player without a seat is placed by position in the list, so the second entry gets
        // index 1, the right side.
        if (p.id == playerId)
            return p.seat ? tableSurfaceIndexForSeat(*p.seat) : int(i);
    }
    return -1;
}

QPointF tableOffsetForPlayerIndex(int index, QSizeF size)
{
    // Offsets from the centre in half-widths and half-heights. In an area of 400 by 200, index 1
    // gives x = 200 + 0.78 * 200 = 356 and y = 100; an index outside 0 to 3 gives the centre, 200
    // and 100.
    static constexpr QPointF alignments[] = {{0, -0.78}, {0.78, 0}, {0, 0.78}, {-0.78, 0}};
    const QPointF a = index >= 0 && index < 4 ? alignments[index] : QPointF();
    const qreal w = size.width() / 2;
    const qreal h = size.height() / 2;
    return {w + a.x() * w, h + a.y() * h};
}

QPointF tableOffsetForPlayer(const GuandanGameSnapshot &snapshot, const QString &playerId,
                             QSizeF size, bool useRelativePlayerPositions)
{
    return tableOffsetForPlayerIndex(
        tableSurfaceIndexForPlayer(snapshot, playerId, useRelativePlayerPositions), size);
}

} // namespace guandan_effects

} // namespace vantrel
