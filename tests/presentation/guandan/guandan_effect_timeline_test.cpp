/*
 * Pins the numbers behind the table's effects: which layers an effect has, where things stand and
 * how visible they are at a given progress from 0 to 1. A cue or a snapshot first yields a
 * TrickLandingVisual; landingFrame turns that and a progress into the progress of separate layers,
 * and the state functions turn a layer's progress into opacity, scale and offset. Placement,
 * shake, badge flights and card exchanges are worked out from a snapshot and an area size. The
 * tests pass progress, unit and area by hand, so no window or clock takes part and an expected
 * value can be recomputed on paper.
 */
#include "presentation/games/guandan/guandan_effect_timeline.h"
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

// Compares both axes with a small tolerance, because the points come out of floating-point sums
// and products.
void expectPoint(QPointF actual, QPointF expected, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
}

// The second argument of forKind matters most for the five-card bomb. With true it is a missile
// strike across the table that does not shake; with false it stays in the trick area, has no
// missile and shakes. That makes seven visuals out of six kinds.
TEST(GuandanLandingVisualTest, SevenVisualsAndWhichOnesShake)
{
    struct Case
    {
        TrickLandingVisual visual;
        QString title;
        bool missile;
        bool tableWide;
        bool shakes;
    };
    // Missile, table-wide and shaking are independent of each other: the four-card bomb is a
    // table-wide missile without a shake, while the six-card and joker bombs are table-wide and
    // shake without usesMissileImpact.
    const Case cases[] = {
        {TrickLandingVisual::forKind(Kind::normal, true), u"落桌"_s, false, false, false},
        {TrickLandingVisual::forKind(Kind::bombFour, false), u"四炸冲击"_s, true, true, false},
        {TrickLandingVisual::forKind(Kind::bombFive, true), u"五炸烈焰"_s, true, true, false},
        {TrickLandingVisual::forKind(Kind::bombFive, false), u"五炸烈焰"_s, false, false, true},
        {TrickLandingVisual::forKind(Kind::bombSixPlus, true), u"六炸重爆"_s, false, true, true},
        {TrickLandingVisual::forKind(Kind::straightFlush, true), u"同花顺飞牌"_s, false, false,
         false},
        {TrickLandingVisual::forKind(Kind::jokerBomb, true), u"王炸陨石轰炸"_s, false, true, true},
    };
    for (const Case &c : cases) {
        const std::string what = c.title.toStdString();
        EXPECT_EQ(c.visual.title, c.title);
        EXPECT_EQ(c.visual.semanticsLabel.startsWith(u"牌桌特效："_s), true) << what;
        EXPECT_EQ(c.visual.usesMissileImpact, c.missile) << what;
        EXPECT_EQ(c.visual.isTableWide(), c.tableWide) << what;
        EXPECT_EQ(c.visual.usesTableShake(), c.shakes) << what;
    }
    // Compact strikes are smaller.
    EXPECT_EQ(TrickLandingVisual::forKind(Kind::bombFour, true).particleCount(), 22);
    // The larger count belongs to the five-card burst in the trick area, against 22 for the
    // compact four-card strike.
    EXPECT_EQ(TrickLandingVisual::forKind(Kind::bombFive, false).particleCount(), 52);
    EXPECT_DOUBLE_EQ(TrickLandingVisual::forKind(Kind::bombFive, true).impactRingScale(), 2.65);
    EXPECT_TRUE(TrickLandingVisual::forKind(Kind::bombSixPlus, false).usesMissileTrail());
    EXPECT_FALSE(TrickLandingVisual::forKind(Kind::jokerBomb, false).usesMissileTrail());
    // This agrees with the frames further down, where crack and debris are present for the joker
    // bomb and absent for the compact four-card bomb.
    EXPECT_TRUE(TrickLandingVisual::forKind(Kind::jokerBomb, false).usesSurfaceDamage());
    EXPECT_FALSE(TrickLandingVisual::forKind(Kind::bombFour, true).usesSurfaceDamage());
}

// Without a cue the kind has to be worked out from the cards on the table and the label of the
// player who shows them. The label is looked at as well as the cards, since either alone can miss
// an effect.
TEST(GuandanLandingVisualTest, VisualOfTheLastTrick)
{
    // The snapshot holds a single player showing the same cards as the last trick, so the label
    // can reach the visual through that player alone.
    const auto visualFor = [](const QString &label, const QList<GuandanCard> &cards) {
        GuandanGameSnapshot s;
        s.lastTrickCards = cards;
        s.players = {hud(u"a"_s, {}, cards, label)};
        return TrickLandingVisual::fromSnapshot(s);
    };
    EXPECT_EQ(visualFor({}, {}).kind, Kind::normal);
    // The whole visual is compared here, not just the kind: one made from a snapshot equals
    // forKind with false, so five tens give the burst in the trick area and not the strike.
    EXPECT_EQ(visualFor(u"炸弹"_s, ofRank(R::ten, 4)),
              TrickLandingVisual::forKind(Kind::bombFour, false));
    EXPECT_EQ(visualFor(u"炸弹"_s, ofRank(R::ten, 5)),
              TrickLandingVisual::forKind(Kind::bombFive, false));
    EXPECT_EQ(visualFor(u"炸弹"_s, ofRank(R::ten, 8)).kind, Kind::bombSixPlus);
    // A bomb made with a wild heart is a bomb only by its label.
    const QList<GuandanCard> wild = ofRank(R::ten, 3) + QList{card(S::hearts, R::two)};
    // Three tens and a two are not all of one rank, so the cards alone do not pass for a bomb.
    // With the bomb label, the number of cards, four, picks bombFour.
    EXPECT_EQ(visualFor(u"出牌"_s, wild).kind, Kind::normal);
    EXPECT_EQ(visualFor(u"炸弹"_s, wild).kind, Kind::bombFour);
    // Two tens are no straight flush; the label decides and the cards are not checked against it.
    EXPECT_EQ(visualFor(u"同花顺"_s, ofRank(R::ten, 2)).kind, Kind::straightFlush);
    // The label contains the words for both a straight flush and a joker bomb. The joker bomb must
    // win, so the order in which the words are looked for matters.
    EXPECT_EQ(visualFor(u"同花顺王炸"_s, ofRank(R::ten, 2)).kind, Kind::jokerBomb);
    // The reverse of the wild-heart case: the label says a single card, but six cards of one rank
    // are enough for a bomb.
    EXPECT_EQ(visualFor(u"单张"_s, ofRank(R::ten, 6)).kind, Kind::bombSixPlus);
}

// The layers of a frame are optional values. An empty one is not drawn at all, while one that
// holds a progress may still be invisible at that moment, so presence and visibility are checked
// separately.
TEST(GuandanLandingTimelineTest, LayersAtChosenMoments)
{
    const qreal unit = 60;
    // A compact four-card bomb: only the strike, the core, the ribbon and cards.
    const auto four = TrickLandingVisual::forKind(Kind::bombFour, true);
    // At 0.2 the missile is still falling. The fall takes the first 34%, so the body is at 0.2 /
    // 0.34, about 0.588 of its way, and the impact has not begun.
    LandingFrame f = landingFrame(four, 0.2, unit);
    EXPECT_TRUE(f.missileMode);
    EXPECT_FALSE(f.particles || f.bombFlash || f.ripple || f.ring || f.bombCore || f.burst ||
                 f.sparks || f.crack || f.debris || f.missileTrail);
    EXPECT_NEAR(*f.missileBody, 0.2 / 0.34, 1e-9);
    EXPECT_FALSE(f.impactStarted);
    EXPECT_FALSE(explosionCoreState(*f.explosionCore).visible) << "core waits for t > 0.36";
    EXPECT_DOUBLE_EQ(*f.cardRow, 0) << "cards appear only after 56%";
    f = landingFrame(four, 0.6, unit);
    // By 0.6 all three thresholds have passed: the body landed at 0.34, the core may show after
    // 0.36 and the cards have begun to appear after 0.56.
    EXPECT_TRUE(explosionCoreState(*f.explosionCore).visible);
    EXPECT_FALSE(missileBodyState(*f.missileBody, unit, missileBodyFor(four.kind), {}).visible)
        << "the body vanishes when it lands";
    EXPECT_GT(*f.cardRow, 0);

    // A six-card bomb has every strike layer and shakes between 36% and 50%.
    const auto six = TrickLandingVisual::forKind(Kind::bombSixPlus, true);
    f = landingFrame(six, 0.1, unit);
    EXPECT_TRUE(f.crack && f.debris && f.missileTrail && f.missileBody && f.explosionCore);
    // Before the impact window the offset is exactly zero, so the table does not drift while the
    // missile falls.
    EXPECT_EQ(f.shake, QPointF());
    EXPECT_NE(landingFrame(six, 0.4, unit).shake, QPointF());
    EXPECT_EQ(landingFrame(six, 0.5, unit).shake, QPointF());
    // A joker bomb: no trail.
    f = landingFrame(TrickLandingVisual::forKind(Kind::jokerBomb, true), 0.5, unit);
    // The falling body is still a layer here although a joker bomb leaves no trail, so the two
    // must not be tied together.
    EXPECT_TRUE(f.crack && f.debris && f.missileBody);
    EXPECT_FALSE(f.missileTrail);

    // A five-card bomb from the cards bursts in the trick area.
    f = landingFrame(TrickLandingVisual::forKind(Kind::bombFive, false), 0.3, unit);
    EXPECT_FALSE(f.missileMode || f.missileBody);
    EXPECT_TRUE(f.particles && f.bombFlash && f.ripple && f.ring && f.bombCore && f.burst &&
                f.sparks && f.cardRow);
    // No rescaling takes place: the flash progress equals the frame progress of 0.3, where a
    // strike would stretch its phases over parts of the run.
    EXPECT_DOUBLE_EQ(*f.bombFlash, 0.3) << "impact runs linearly outside a strike";

    // A straight flush: the flight instead of the row, ribbon and particles.
    f = landingFrame(TrickLandingVisual::forKind(Kind::straightFlush, true), 0.5, unit);
    // The cards are drawn by the flight itself in this effect; a card row next to it would show
    // them twice.
    EXPECT_FALSE(f.ribbon || f.cardRow || f.particles || f.ripple);
    EXPECT_DOUBLE_EQ(*f.flyingCards, 0.5);

    // A finished normal landing: ripple, trail and ribbon at rest.
    f = landingFrame(TrickLandingVisual::forKind(Kind::normal, false), 1, unit);
    EXPECT_DOUBLE_EQ(*f.ribbon, 1);
    EXPECT_DOUBLE_EQ(*f.landingTrail, 1);
    EXPECT_DOUBLE_EQ(*f.cardRow, 1);
    // A ripple that has reached 1 gives 0.34 + 0.24 × 1 = 0.58, so this holds when the ripple has
    // run to its end.
    EXPECT_DOUBLE_EQ(0.34 + 0.24 * *f.ripple, 0.58);
}

TEST(GuandanLandingTimelineTest, StrikeEndStateAndJokerBombTimes)
{
    // The joker bomb: meteor lands at 748 of 2200 ms, cards settle at 1936 ms.
    EXPECT_NEAR(missileFallProgress(748.0 / 2200), 1, 1e-9);
    // One millisecond before the landing at 748 / 2200 = 0.34, the fall is not yet complete, which
    // fixes the boundary from both sides.
    EXPECT_LT(missileFallProgress(747.0 / 2200), 1);
    EXPECT_NEAR(missileCardsProgress(1936.0 / 2200), 1, 1e-9);
    // 792 and 1100 ms are 0.36 and 0.5 of the run. Both ends of the shake window are at rest, so
    // the movement starts and stops without leaving an offset behind.
    EXPECT_EQ(missileImpactShake(792.0 / 2200, 60), QPointF());
    EXPECT_NE(missileImpactShake(900.0 / 2200, 60), QPointF());
    EXPECT_EQ(missileImpactShake(1100.0 / 2200, 60), QPointF());
    // What remains of a strike: the crack at 0.44 and the debris at 0.46.
    EXPECT_NEAR(tableCrackState(missileCrackProgress(1)).opacity, 0.44, 1e-9);
    EXPECT_NEAR(debrisState(missileDebrisProgress(1)).opacity, 0.46, 1e-9);
    EXPECT_FALSE(explosionCoreState(1).visible);
    EXPECT_FALSE(burstAssetState(0).visible);
    EXPECT_FALSE(impactRingState(1).visible);
    // The body starts from its offset and reaches the landing point.
    const MissileBody body = missileBodyFor(Kind::jokerBomb);
    // Offsets are given in units and come out in pixels: with a unit of 10, the start at (-20,
    // -45) is 2 units left of and 4.5 units above the landing point.
    const LayerState start = missileBodyState(0, 10, body, body.start);
    expectPoint(start.offset, {-20, -45}, "meteor start");
    EXPECT_DOUBLE_EQ(start.scale, 0.42);
    // The progress stops just short of 1 because the body is no longer visible once it has landed.
    EXPECT_NEAR(missileBodyState(1 - 1e-6, 10, body, body.start).offset.manhattanLength(), 0, 1e-3);
    // Three cards at rest turn by -0.0525, -0.0175 and 0.0175.
    EXPECT_NEAR(landedCardTurn(0, 3, 1), -0.0525, 1e-12);
    // The turn is (index - count / 2) × 0.035, here (1 - 1.5) × 0.035 = -0.0175. The centre is
    // half the count, so the middle one of three cards is slightly turned too.
    EXPECT_NEAR(landedCardTurn(1, 3, 1), -0.0175, 1e-12);
    EXPECT_NEAR(landedCardTurn(2, 3, 1), 0.0175, 1e-12);
}

// The signature names one landing by event id, kind and cards, and the seed derived from a text
// drives the random numbers. Both have to be repeatable, or the same landing would look different
// from one paint to the next.
TEST(GuandanLandingTimelineTest, SignatureAndSeeds)
{
    const QList<GuandanCard> cards = {card(S::hearts, R::ten)};
    // Without an event id the first field stays empty but its separator remains, so the other
    // fields keep their positions.
    EXPECT_EQ(landingSignature({}, Kind::normal, cards), u"|normal|0_hearts_10"_s);
    EXPECT_EQ(landingSignature(u"e9"_s, Kind::bombFour, ofRank(R::two, 2)),
              u"e9|bomb-four|0_hearts_2|0_diamonds_2"_s);
    // FNV-1a kept to 31 bits: "a" is 0xE40C292C & 0x7FFFFFFF.
    EXPECT_EQ(stableSeed(u"a"_s), 0x640C292Cu);
    // With no characters to mix in, the hash is still the FNV-1a start value, cut to 31 bits like
    // any other result.
    EXPECT_EQ(stableSeed({}), 2166136261u & 0x7FFFFFFF);
    SeededRandom a(42);
    SeededRandom b(42);
    // Two generators with the same seed must agree at each step, and the values must lie in the
    // range from 0 up to but not including 1.
    for (int i = 0; i < 5; ++i) {
        const qreal x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 1);
    }
}

// Cards start staggered but land together at the end, and the resting fan is laid out around its
// middle card.
TEST(GuandanStraightFlushFlightTest, CardsLeaveOneAfterAnother)
{
    const QSizeF size(1000, 600);
    const qreal u = 80;
    // The last of five cards starts at 0.28 and lands at 1.
    EXPECT_DOUBLE_EQ(flyingCardState(4, 5, 0.28, u, size).opacity, 0);
    EXPECT_GT(flyingCardState(4, 5, 0.30, u, size).opacity, 0);
    // Card 4 of five is two places right of the middle: x is 2 × 0.84 × 80 = 134.4 and y is 0.05 ×
    // 80 = 4, measured from the centre of the stage.
    const FlyingCardState last = flyingCardState(4, 5, 1, u, size);
    EXPECT_NEAR(last.progress, 1, 1e-12);
    EXPECT_NEAR(last.trailOpacity, 0, 1e-12) << "the ghost is gone on landing";
    expectPoint(last.centre, {2 * 0.84 * u, (0.09 - 0.04) * u}, "fan end");
    EXPECT_NEAR(last.turn, 0.11, 1e-12);
    EXPECT_NEAR(last.scale, 1, 1e-12);
    // A single card ends in the middle, unturned.
    const FlyingCardState one = flyingCardState(0, 1, 1, u, size);
    expectPoint(one.centre, {0, -0.04 * u}, "single card");
    EXPECT_NEAR(one.turn, 0, 1e-12);
    // The start is near the upper left.
    expectPoint(straightFlushCardOffset(0, size, u, 2, 0), {-620, -216 - 0.36 * u}, "start");
    // The title comes in between 42% and 76%.
    EXPECT_DOUBLE_EQ(straightFlushTitleState(0.42, u, size).opacity, 0);
    EXPECT_NEAR(straightFlushTitleState(0.76, u, size).opacity, 1, 1e-12);
    // The title box ends above the centre line: 600 / 2 - 1.34 × 80 = 192.8.
    EXPECT_NEAR(straightFlushTitleState(1, u, size).box.top(), 300 - 1.34 * u, 1e-9);
}

// An aimed bomb gets a box around its target and a missile that starts from the player who threw
// it. The box size follows the number of cards but is clamped, and the box is then pushed back
// inside the area.
TEST(GuandanTableWideEffectTest, AimedBombsLandAtTheTarget)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"s"_s;
    // South is the one seat showing cards, and they equal the play. The fallback further down
    // relies on this to find the playing seat when the target is unknown.
    s.players = {hud(u"n"_s, GuandanSeat::north), hud(u"e"_s, GuandanSeat::east),
                 hud(u"s"_s, GuandanSeat::south, ofRank(R::ten, 4)),
                 hud(u"w"_s, GuandanSeat::west)};
    const QSizeF area(1000, 600);
    const qreal u = 50;
    GuandanVisualEffectCue cue{u"e1"_s, u"s"_s, ofRank(R::ten, 4), Kind::bombFour, u"n"_s};
    const auto four = TrickLandingVisual::fromCue(cue);
    TrickPlacement p = tableWideTrickPlacement(s, four, cue.cards, u, cue, area, false);
    ASSERT_TRUE(p.targeted);
    // North sits at (500, 66); the box is four cards wide (4.2 to 5.8 units),
    // 3.15 units high and kept 0.2 units from the top.
    EXPECT_NEAR(p.box.width(), 4 * 58, 1e-9);
    EXPECT_NEAR(p.box.left(), 500 - 116, 1e-9);
    EXPECT_NEAR(p.box.height(), 157.5, 1e-9);
    // Centred on north the box would start at 66 - 78.75 = -12.75, outside the area, so it is
    // moved down to 0.2 × 50 = 10.
    EXPECT_NEAR(p.box.top(), 10, 1e-9);
    // Two cards still make a box of 4.2 units; near the bottom it stays inside.
    cue.cards = ofRank(R::ten, 2);
    // Two cards would be 116 wide, below the lower limit of 210.
    EXPECT_NEAR(tableWideTrickPlacement(s, four, cue.cards, u, cue, area, false).box.width(), 210,
                1e-9);
    cue.cards = ofRank(R::ten, 4);
    // From south (534) to north (66): 9.36 units up, clamped to 4.2.
    expectPoint(*p.missileStart, {0, 4.2}, "start from the player who played");

    // A target not at the table: the seat whose shown cards equal the play.
    expectPoint(tableOffsetForTrickTarget(s, u"nobody"_s, cue.cards, area, false), {500, 534},
                "the playing seat");
    // The box is now centred on south at y = 534 and would reach 534 + 78.75 = 612.75, so it is
    // pushed up to end at 600.
    cue.targetPlayerId = u"nobody"_s;
    p = tableWideTrickPlacement(s, four, cue.cards, u, cue, area, false);
    EXPECT_NEAR(p.box.bottom(), 600, 1e-9) << "kept inside the bottom edge";
    // With no shown cards left to match, neither the target nor the playing seat can be found, and
    // the centre of the area is the last resort.
    s.players[2].cards.clear();
    expectPoint(tableOffsetForTrickTarget(s, u"nobody"_s, cue.cards, area, false), {500, 300},
                "the middle");

    // No target, or a visual made from the cards: the whole area.
    cue.targetPlayerId.reset();
    EXPECT_FALSE(tableWideTrickPlacement(s, four, cue.cards, u, cue, area, false).targeted);
    EXPECT_EQ(tableWideTrickPlacement(s, four, cue.cards, u, cue, area, false).box,
              QRectF(0, 0, 1000, 600));
    // A unit of zero has to give no offset at all, since distances are otherwise divided by it.
    EXPECT_EQ(playerTargetedMissileStartOffsetScale({0, 0}, {100, 100}, 0), QPointF());
    // The offset runs from the landing point back to the start, in units: (0 - 1000) / 10 = -100
    // is clamped to -5.2, while (0 - 10) / 10 = -1 is within the limits and stays.
    expectPoint(playerTargetedMissileStartOffsetScale({0, 0}, {1000, 10}, 10), {-5.2, -1},
                "clamped start");
}

// The table moves by the strike's own shake, scaled by a factor per kind: 0.7 for six cards and
// 0.82 for the joker bomb. It therefore shares the strike's time window and is still at 0.2.
TEST(GuandanTableShakeTest, OnlyHeavyBombsMoveTheTable)
{
    const auto six = TrickLandingVisual::forKind(Kind::bombSixPlus, false);
    EXPECT_EQ(tableShakeDuration(six), 2050);
    // No effect means a duration of zero, so there is nothing to run.
    EXPECT_EQ(tableShakeDuration(std::nullopt), 0);
    const QPointF jolt = tableShakeOffset(six, 0.4, 60);
    expectPoint(jolt, missileImpactShake(0.4, 60) * 0.7, "six-card factor");
    EXPECT_EQ(tableShakeOffset(six, 0.2, 60), QPointF());
    EXPECT_EQ(tableShakeOffset(TrickLandingVisual::forKind(Kind::normal, false), 0.4, 60),
              QPointF());
    EXPECT_DOUBLE_EQ(shakeFactor(Kind::jokerBomb), 0.82);
}

TEST(GuandanPlacementFlightTest, BadgesFlyInPlaceOrderToTheAvatars)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"me"_s;
    GuandanPlayerHud loose = hud(u"loose"_s);
    loose.place = 2;
    GuandanPlayerHud east = hud(u"e"_s, GuandanSeat::east);
    east.place = 1;
    // List order and finishing order differ on purpose: the unseated player in second place stands
    // before east, who finished first. North and the local player have no place and must get no
    // badge.
    s.players = {hud(u"n"_s, GuandanSeat::north), hud(u"me"_s, GuandanSeat::south), loose, east};
    const QSizeF tablet(1000, 600);
    const auto flights = placementFlights(s, PlacementFlightSurface::tabletTable, tablet);
    ASSERT_EQ(flights.size(), 2);
    // The key joins player id and place, so the same player with another place counts as a
    // different flight.
    EXPECT_EQ(flights[0].key, u"guandan-placement-flight-e-1"_s);
    expectPoint(flights[0].target, {824, 256}, "east panel");
    expectPoint(flights[0].start, {500, 300}, "centre");
    EXPECT_DOUBLE_EQ(flights[0].size, 52);
    // Without a seat, list position 2 flies to the south panel.
    expectPoint(flights[1].target, {(1000 - 310) / 2.0 + 40, 600 - 27 - 92 + 2}, "south");
    // An area without size has no sensible target, so no flights are made.
    EXPECT_TRUE(placementFlights(s, PlacementFlightSurface::tabletTable, {0, 0}).isEmpty());
    s.players = {hud(u"n"_s, GuandanSeat::north)};
    EXPECT_TRUE(placementFlights(s, PlacementFlightSurface::tabletTable, tablet).isEmpty());
    // A tiny layer pulls every target 12 inside.
    expectPoint(clampedStagePoint({-5, 500}, {20, 20}), {12, 12}, "tiny layer");

    // Phone tiles and the landscape seats.
    GuandanPlayerHud westTile = hud(u"w"_s, GuandanSeat::west);
    // Two tiles share the width after 38 is taken off: (400 - 38) / 2 = 181. The west badge is
    // therefore expected at x = 181 + 10 + 31 = 222, inside the right-hand tile.
    const qreal tile = (400 - 38) / 2.0;
    expectPoint(phonePreviewPlacementTarget(s, westTile, {400, 800}),
                {tile + 10 + 31, 108 + tile / 2.8 + 10 + 5}, "phone west tile");
    // The local player is now north, so south is the partner and appears at the top: seats are
    // placed as seen by the local player, not by compass.
    s.localPlayerId = u"n"_s;
    s.players = {hud(u"n"_s, GuandanSeat::north), hud(u"s"_s, GuandanSeat::south)};
    expectPoint(landscapePlacementTarget(s, s.players[1], {900, 400}), {(900 - 194) / 2.0 + 35, 39},
                "partner at the top");
}

TEST(GuandanPlacementFlightTest, BadgeFrames)
{
    EXPECT_EQ(placementFlightDelay(4), 390);
    EXPECT_EQ(placementFlightDelay(std::nullopt), 0) << "a missing place starts at once";
    EXPECT_EQ(placementBadgeFor(std::nullopt).label, u"末游"_s);
    // A place outside the table's range falls back to the last-place badge, just like a missing
    // one.
    EXPECT_EQ(placementBadgeFor(9).label, u"末游"_s);
    EXPECT_EQ(placementBadgeFor(2).label, u"二游"_s);
    GuandanPlayerHud me = hud(u"me"_s);
    me.name = u"我"_s;
    me.place = 1;
    EXPECT_EQ(placementBadgeLabel(me), u"我头游头饰飞向头像"_s);
    const QPointF start(500, 300);
    const QPointF target(100, 200);
    // Later places arc higher: 84 above the higher point for first, 108 for the last.
    expectPoint(placementFlightControlPoint(start, target, 1), {300, 116}, "first");
    // The control point lies halfway across, (500 + 100) / 2 = 300, and above the higher of both
    // ends: 200 - 84 = 116 for first place and 200 - 108 = 92 for fourth.
    expectPoint(placementFlightControlPoint(start, target, 4), {300, 92}, "last");
    EXPECT_DOUBLE_EQ(placementBadgeFrame(0, start, target, 1).opacity, 0);
    EXPECT_DOUBLE_EQ(placementBadgeFrame(0.5, start, target, 1).opacity, 1);
    // The badge is already half faded shortly before arrival and is gone when it reaches the
    // avatar.
    EXPECT_NEAR(placementBadgeFrame(0.92, start, target, 1).opacity, 0.5, 1e-9);
    const BadgeFrame end = placementBadgeFrame(1, start, target, 1);
    expectPoint(end.centre, target, "lands on the avatar");
    EXPECT_NEAR(end.opacity, 0, 1e-12);
    EXPECT_NEAR(placementBadgeFrame(0.5, start, target, 1).scale, 0.94, 1e-12);
}

// Seats are again seen from the local player, so moving the local seat would move both ends of the
// flight.
TEST(GuandanInteractionFlightTest, TheCardFliesFromGiverToReceiver)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"s"_s;
    s.players = {hud(u"n"_s, GuandanSeat::north), hud(u"e"_s, GuandanSeat::east),
                 hud(u"s"_s, GuandanSeat::south), hud(u"w"_s, GuandanSeat::west)};
    const QSizeF area(1000, 500);
    // From south the left opponent is west: a tribute from it to the local player.
    const GuandanInteractionEffectCue cue{u"t1"_s, u"w"_s, u"s"_s, card(S::hearts, R::ace),
                                          GuandanInteractionEffectKind::tribute};
    InteractionFrame f = interactionFrame(s, cue, 0, 50, area, true);
    expectPoint(f.from, {110, 250}, "left edge");
    expectPoint(f.to, {500, 445}, "bottom centre");
    EXPECT_DOUBLE_EQ(f.opacity, 0);
    f = interactionFrame(s, cue, 0.5, 50, area, true);
    // The path point is the plain midpoint of both ends, (110 + 500) / 2 = 305 and (250 + 445) / 2
    // = 347.5. The arc is not part of it but is added to the corner at which the card is drawn.
    expectPoint(f.point, {305, 347.5}, "half way");
    EXPECT_NEAR(f.scale, 1.04, 1e-12);
    EXPECT_NEAR(f.opacity, 1, 1e-12);
    expectPoint(f.topLeft, {280, 347.5 - 36 - 80}, "at the top of its arc");
    // A giver not at the table starts from the centre.
    GuandanInteractionEffectCue away = cue;
    // The exchange is still shown if one side cannot be found, rather than being dropped.
    away.fromPlayerId = u"gone"_s;
    expectPoint(interactionFrame(s, away, 0, 50, area, false).from, {500, 250}, "centre");
    EXPECT_EQ(interactionBadgeText(GuandanInteractionEffectKind::cardReturn), u"还贡"_s);
    EXPECT_EQ(interactionColor(GuandanInteractionEffectKind::tribute).rgba(), 0xFFF1C453u);
}

} // namespace
