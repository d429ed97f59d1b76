/*
 * Checks how table events become effect cues and where on the table those effects belong. An event
 * is written to JSON, read back and offered to the two cue makers, each of which answers only to
 * its own kinds of event and otherwise returns nothing. The pattern and cards of a play decide the
 * visual kind, and the kind decides the duration. The seat tests then map player ids to positions
 * 0 to 3, clockwise from the top, and those positions to points in an area.
 */
#include "domain/guandan/guandan_game_events.h"
#include "platform/json.h"
#include "presentation/games/guandan/guandan_effect_cues.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_effects;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace {

using Kind = GuandanVisualEffectKind;
using S = GuandanSuit;
using R = GuandanRank;

// Builds cards of one suit from ranks alone, in the order given, so that the straight cases below
// differ only in their ranks.
QList<GuandanCard> hearts(std::initializer_list<R> ranks)
{
    QList<GuandanCard> cards;
    for (R r : ranks)
        cards.append(card(S::hearts, r));
    return cards;
}

// The order is small, big, small, big, and cases below rely on it: mid(0, 3) takes three jokers,
// while indexes 0 and 2 are the two small ones. The last argument tells the second pair from the
// first.
const QList<GuandanCard> jokers = {card(S::joker, R::smallJoker), card(S::joker, R::bigJoker),
                                   card(S::joker, R::smallJoker, 1),
                                   card(S::joker, R::bigJoker, 1)};

// Events go through a JSON write and read, as they arrive from the network.
GuandanEventPtr roundTrip(const GuandanGameEvent &event)
{
    // A field lost in either direction shows up as a wrong cue. Callers dereference the returned
    // pointer inside one expression, which keeps the temporary alive for the whole call.
    return GuandanGameEvent::fromJson(Json::parse(event.toJson().dump()));
}

TEST(GuandanEffectCueTest, PlaysAreClassifiedByPatternThenByCards)
{
    struct Case
    {
        const char *what;
        QString pattern;
        QList<GuandanCard> cards;
        Kind kind;
    };
    // A pattern that names an effect comes first: five tens played as straight_flush are no
    // bombFive, and four tens played as joker_bomb are no bombFour. Otherwise the cards decide:
    // four or more of one rank make a bomb sized by their number, with 6 and 8 both bombSixPlus,
    // and all four jokers make a joker bomb. Four cards alone are not enough, as the cases that
    // mix jokers with tens show.
    const QList<Case> cases = {
        {"bomb of 4", u"bomb"_s, ofRank(R::ten, 4), Kind::bombFour},
        {"bomb of 5", u"bomb"_s, ofRank(R::ten, 5), Kind::bombFive},
        {"bomb of 8", u"bomb"_s, ofRank(R::ten, 8), Kind::bombSixPlus},
        // A wild heart makes these cards no rank bomb; the pattern still says so.
        {"wild bomb", u"bomb"_s, ofRank(R::ten, 3) + hearts({R::two}), Kind::bombFour},
        {"rank bomb as single", u"single"_s, ofRank(R::ten, 4), Kind::bombFour},
        {"rank bomb of 6 as single", u"single"_s, ofRank(R::nine, 6), Kind::bombSixPlus},
        {"joker bomb any pattern", u"pair"_s, jokers, Kind::jokerBomb},
        {"joker pattern wins", u"joker_bomb"_s, ofRank(R::ten, 4), Kind::jokerBomb},
        {"three jokers", u"single"_s, jokers.mid(0, 3), Kind::normal},
        {"two small jokers and two tens",
         u"single"_s,
         {jokers[0], jokers[2], card(S::hearts, R::ten), card(S::spades, R::ten)},
         Kind::normal},
        {"royal straight flush", u"straight"_s,
         hearts({R::ten, R::jack, R::queen, R::king, R::ace}), Kind::straightFlush},
        {"ace-low run", u"straight"_s, hearts({R::ace, R::two, R::three, R::four, R::five}),
         Kind::normal},
        {"repeated rank", u"straight"_s, hearts({R::three, R::four, R::four, R::five, R::six}),
         Kind::normal},
        {"mixed suits", u"straight"_s,
         hearts({R::three, R::four, R::five, R::six}) + QList{card(S::spades, R::seven)},
         Kind::normal},
        {"pattern straight flush", u"straight_flush"_s, ofRank(R::ten, 5), Kind::straightFlush},
        {"triple and joker", u"triple"_s, ofRank(R::ten, 3) + QList{jokers[0]}, Kind::normal},
        {"triple", u"triple"_s, ofRank(R::ten, 3), Kind::normal},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuandanVisualEffectCue::kindForPlay(c.pattern, c.cards), c.kind) << c.what;
}

TEST(GuandanEffectCueTest, CuesComeFromTheirEventsOnly)
{
    GuandanPlayEvent play;
    play.eventId = u"e1"_s;
    play.playerId = u"player-2"_s;
    play.cards = ofRank(R::king, 5);
    play.pattern = u"bomb"_s;
    // The second argument isn't part of the event. It comes back unchanged as the cue's target
    // player.
    const auto cue = GuandanVisualEffectCue::fromEvent(*roundTrip(play), u"player-1"_s);
    // The cue is optional, so the test has to stop here when there is none, before the fields are
    // read.
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->eventId, u"e1"_s);
    EXPECT_EQ(cue->playerId, u"player-2"_s);
    EXPECT_EQ(cue->cards, play.cards);
    EXPECT_EQ(cue->kind, Kind::bombFive);
    EXPECT_EQ(cue->targetPlayerId, u"player-1"_s);
    EXPECT_EQ(cue->duration(), 1450);
    EXPECT_EQ(toString(cue->kind), u"GuandanVisualEffectKind.bombFive"_s);
    EXPECT_FALSE(GuandanInteractionEffectCue::fromEvent(*roundTrip(play)));

    GuandanReturnEvent back;
    back.eventId = u"e2"_s;
    back.fromPlayerId = u"player-1"_s;
    back.toPlayerId = u"player-4"_s;
    back.card = card(S::clubs, R::three);
    const auto exchange = GuandanInteractionEffectCue::fromEvent(*roundTrip(back));
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->kind, GuandanInteractionEffectKind::cardReturn);
    EXPECT_EQ(exchange->fromPlayerId, u"player-1"_s);
    EXPECT_EQ(exchange->toPlayerId, u"player-4"_s);
    EXPECT_EQ(exchange->card, back.card);
    EXPECT_FALSE(GuandanVisualEffectCue::fromEvent(*roundTrip(back)));

    // Only the giver is filled in. The tribute still survives the round trip and is recognised by
    // its event type, so the empty receiver and default card don't matter.
    GuandanTributeEvent tribute;
    tribute.fromPlayerId = u"a"_s;
    EXPECT_EQ(GuandanInteractionEffectCue::fromEvent(*roundTrip(tribute))->kind,
              GuandanInteractionEffectKind::tribute);

    // A pass moves no cards, so neither maker gives a cue.
    GuandanPassEvent pass;
    EXPECT_FALSE(GuandanVisualEffectCue::fromEvent(*roundTrip(pass)));
    EXPECT_FALSE(GuandanInteractionEffectCue::fromEvent(*roundTrip(pass)));
}

TEST(GuandanEffectCueTest, DurationsByKind)
{
    // Bombs of four and five cards last equally long, and the straight flush is shorter than
    // either. Only normal plays stay below a second.
    const std::pair<Kind, int> cases[] = {{Kind::normal, 820},         {Kind::bombFour, 1450},
                                          {Kind::bombFive, 1450},      {Kind::bombSixPlus, 2050},
                                          {Kind::straightFlush, 1180}, {Kind::jokerBomb, 2200}};
    for (const auto &[kind, ms] : cases)
        EXPECT_EQ(guandanEffectDuration(kind), ms) << toString(kind).toStdString();
}

TEST(GuandanEffectSeatsTest, ScreenPositionsSeenFromTheLocalPlayer)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"w"_s;
    s.players = {hud(u"n"_s, GuandanSeat::north), hud(u"e"_s, GuandanSeat::east),
                 hud(u"s"_s, GuandanSeat::south), hud(u"w"_s, GuandanSeat::west)};
    // From west: partner east on top, south on the right, north on the left.
    struct Case
    {
        QString id;
        int relative;
        int absolute;
    };
    // The absolute position follows the seat: north 0, east 1, south 2, west 3. The relative one
    // turns the table until the local player is at 2: (absolute - local + 2) modulo 4. For west at
    // 3 this gives east 1 - 3 + 2 = 0 and north 0 - 3 + 2 = -1, which wraps to 3. An unknown id
    // gives -1, and so does empty-north, because north is taken.
    const Case cases[] = {{u"e"_s, 0, 1}, {u"s"_s, 1, 2},        {u"w"_s, 2, 3},
                          {u"n"_s, 3, 0}, {u"nobody"_s, -1, -1}, {u"empty-north"_s, -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(relativePlayerSurfaceIndex(s, c.id), c.relative) << c.id.toStdString();
        // With the last argument true the function has to agree with the relative index. Left out,
        // it gives the absolute one.
        EXPECT_EQ(tableSurfaceIndexForPlayer(s, c.id, true), c.relative) << c.id.toStdString();
        EXPECT_EQ(tableSurfaceIndexForPlayer(s, c.id), c.absolute) << c.id.toStdString();
    }

    // Nobody listed as the local player: the table is seen from the south,
    // as the shared table shows it (south's seat at the bottom), and the
    // seats nobody holds are placeholders that match no player.
    GuandanGameSnapshot alone;
    alone.localPlayerId = u"ghost"_s;
    alone.players = {hud(u"n"_s, GuandanSeat::north), hud(u"x"_s, GuandanSeat::east)};
    EXPECT_EQ(relativePlayerSurfaceIndex(alone, u"n"_s), 0);
    EXPECT_EQ(relativePlayerSurfaceIndex(alone, u"x"_s), 1) << "east is on the right";
    EXPECT_EQ(relativePlayerSurfaceIndex(alone, u"me"_s), -1) << "the viewer has no seat";
    // Placeholder ids are "empty-" and the seat name. They resolve here because south and west are
    // free, unlike empty-north in the full table above.
    EXPECT_EQ(relativePlayerSurfaceIndex(alone, u"empty-south"_s), 2);
    EXPECT_EQ(relativePlayerSurfaceIndex(alone, u"empty-west"_s), 3);

    // Players named after seats, without seats (the effects preview's table).
    GuandanGameSnapshot preview;
    // The ids themselves supply the seats, for the local player too, so north is again opposite
    // and east on the right. The match is case-sensitive: "West" yields no seat.
    preview.localPlayerId = u"south"_s;
    preview.players = {hud(u"north"_s), hud(u"east"_s), hud(u"south"_s), hud(u"west"_s)};
    EXPECT_EQ(relativePlayerSurfaceIndex(preview, u"north"_s), 0);
    EXPECT_EQ(relativePlayerSurfaceIndex(preview, u"east"_s), 1);
    EXPECT_EQ(effectiveSeatForPlayer(hud(u"west"_s)), GuandanSeat::west);
    EXPECT_FALSE(effectiveSeatForPlayer(hud(u"West"_s)));
    // Without a seat, the absolute position is the list position.
    preview.players = {hud(u"b"_s), hud(u"a"_s)};
    EXPECT_EQ(tableSurfaceIndexForPlayer(preview, u"a"_s), 1);
}

TEST(GuandanEffectSeatsTest, PointsOfScreenPositions)
{
    const QSizeF area(400, 300);
    // Each position lies 39% of the area's side from the centre (200, 150): 0.39 * 300 = 117 up or
    // down gives 33 and 267, and 0.39 * 400 = 156 sideways gives 356 and 44. Indexes outside 0 to
    // 3 fall back to the centre.
    const std::pair<int, QPointF> cases[] = {{-1, {200, 150}}, {0, {200, 33}}, {1, {356, 150}},
                                             {2, {200, 267}},  {3, {44, 150}}, {7, {200, 150}}};
    for (const auto &[index, point] : cases) {
        const QPointF p = tableOffsetForPlayerIndex(index, area);
        // The points are products of fractions, so a tiny tolerance absorbs floating-point
        // rounding.
        EXPECT_NEAR(p.x(), point.x(), 1e-9) << index;
        EXPECT_NEAR(p.y(), point.y(), 1e-9) << index;
    }
}

} // namespace
