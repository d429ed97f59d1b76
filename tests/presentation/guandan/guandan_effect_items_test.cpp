/*
 * Drives the animated effects of the table without waiting for real time. A setup holding a
 * visual, cards, a key and an animate flag goes to the landing item, which starts, keeps or ends
 * its run by comparing it with the previous one; frames are then set by hand. The shake and the
 * placement badges are tested alone, and last the tablet stage combines them all: apply() gives it
 * the table and setCues() the effects to play. Reduced motion is a shared setting, so tests switch
 * it on only through a guard.
 */
#include "presentation/games/guandan/guandan_card_item.h"
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_effects;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace {

using Kind = GuandanVisualEffectKind;
using S = GuandanSuit;
using R = GuandanRank;

// Keeps reduced motion set for one scope. The destructor turns it off even when an assertion
// leaves the test early, so later tests run with motion. It doesn't restore the earlier value, so
// guards can't be nested.
struct ReducedMotion
{
    explicit ReducedMotion(bool on) { setReducedMotion(on); }
    ~ReducedMotion() { setReducedMotion(false); }
};

// The key stands for the cue's event: a new key means a new effect, even for the same kind and
// cards. With animate false the setup describes a trick that just lies there. The braces fill
// Setup by position, so their order must follow its fields.
GuandanTrickLandingItem::Setup landing(Kind kind, const QString &key, bool animate)
{
    return {TrickLandingVisual::forKind(kind, true),
            ofRank(R::king, kind == Kind::bombSixPlus ? 6 : 4),
            60,
            std::nullopt,
            key,
            std::nullopt,
            animate};
}

TEST(GuandanEffectItemsTest, LandingRestartsOnlyForAnotherSignature)
{
    GuandanTrickLandingItem item;
    item.setSize({600, 300});
    item.setEffect(landing(Kind::bombSixPlus, u"e1"_s, false));
    EXPECT_DOUBLE_EQ(item.progress(), 1) << "without animation the end state shows at once";
    EXPECT_FALSE(item.isRunning());

    item.setEffect(landing(Kind::bombSixPlus, u"e2"_s, true));
    EXPECT_TRUE(item.isRunning());
    EXPECT_DOUBLE_EQ(item.progress(), 0);
    EXPECT_EQ(item.objectName(), u"guandan-trick-effect-bomb-six-plus"_s);
    // A rebuild with the same cue and a new size keeps it running from where it is.
    item.showFrame(0.4);
    // Only the card width differs. The width isn't part of what identifies an effect, so progress
    // stays at 0.4 instead of going back to 0.
    GuandanTrickLandingItem::Setup same = landing(Kind::bombSixPlus, u"e2"_s, true);
    same.cardWidth = 70;
    item.setEffect(same);
    EXPECT_DOUBLE_EQ(item.progress(), 0.4);
    // The cue gone: the effect jumps to its end.
    item.setEffect(landing(Kind::bombSixPlus, u"e2"_s, true));
    item.setEffect(landing(Kind::bombSixPlus, u"e2"_s, false));
    EXPECT_DOUBLE_EQ(item.progress(), 1);
    // The same kind from a new cue starts over.
    item.setEffect(landing(Kind::bombSixPlus, u"e3"_s, true));
    EXPECT_TRUE(item.isRunning());

    // The guard lasts to the end of the test, so it has to come after the checks that expect a
    // running animation. It wins over the animate flag: the new key e4 would otherwise start from
    // 0.
    const ReducedMotion reduced(true);
    item.setEffect(landing(Kind::jokerBomb, u"e4"_s, true));
    EXPECT_FALSE(item.isRunning());
    EXPECT_DOUBLE_EQ(item.progress(), 1);
}

// Every kind draws its frames without trouble, and the same frame twice alike.
TEST(GuandanEffectItemsTest, LandingFramesAreRepeatable)
{
    for (Kind kind : {Kind::normal, Kind::bombFour, Kind::bombFive, Kind::bombSixPlus,
                      Kind::straightFlush, Kind::jokerBomb}) {
        GuandanTrickLandingItem item;
        item.setSize({480, 260});
        GuandanTrickLandingItem::Setup setup = landing(kind, u"e"_s, false);
        // landing() supplies four kings for this kind, which are no straight flush, so a real run
        // of five spades replaces them.
        if (kind == Kind::straightFlush)
            setup.cards = {card(S::spades, R::nine), card(S::spades, R::ten),
                           card(S::spades, R::jack), card(S::spades, R::queen),
                           card(S::spades, R::king)};
        item.setEffect(setup);
        // Paints the item directly, without a scene, into a fresh transparent image of the item's
        // own size. The null option and widget mean that paint() must not depend on either.
        const auto frame = [&](qreal t) {
            item.showFrame(t);
            QImage image(480, 260, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            item.paint(&p, nullptr, nullptr);
            return image;
        };
        const QImage mid = frame(0.6);
        // The frame is rendered again from scratch, so any randomness in the drawing has to be
        // fixed by the setup and the progress.
        EXPECT_EQ(mid, frame(0.6)) << kindKey(kind).toStdString();
        // Guards against the trivial pass in which nothing is drawn at all, since two empty images
        // would be equal too.
        EXPECT_NE(mid, frame(0.1)) << kindKey(kind).toStdString();
    }
}

TEST(GuandanEffectItemsTest, ShakeFollowsTheCue)
{
    // The list is declared before the shake, so it outlives the callback that writes to it.
    QList<QPointF> moves;
    GuandanTableShake shake([&](QPointF offset) { moves.append(offset); });
    const auto six = TrickLandingVisual::forKind(Kind::bombSixPlus, true);
    shake.set(six, u"e1"_s, 60, true);
    EXPECT_TRUE(shake.isRunning());
    // The same cue at the next rebuild keeps it going.
    shake.set(six, u"e1"_s, 60, true);
    EXPECT_TRUE(shake.isRunning());
    // Cleared: the table snaps back.
    shake.set(six, u"e1"_s, 60, false);
    EXPECT_FALSE(shake.isRunning());
    EXPECT_EQ(shake.offset(), QPointF());
    // Resetting the offset isn't enough: the callback has to hear of the return to zero too, or
    // whoever moves the table would leave it displaced.
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.last(), QPointF());
    // Without a visual the table stays at rest.
    shake.set(std::nullopt, u"e2"_s, 60, true);
    EXPECT_FALSE(shake.isRunning());
}

TEST(GuandanEffectItemsTest, BadgesWaitForTheirTurn)
{
    GuandanPlayerHud last;
    last.id = u"w"_s;
    last.place = 4;
    GuandanPlacementBadgeItem fourth({last, u"k"_s, {500, 300}, {40, 300}, 52});
    EXPECT_TRUE(fourth.isWaiting());
    EXPECT_DOUBLE_EQ(fourth.progress(), 0);
    // The first badge was built with motion on and is already checked. The second gets the same
    // arguments under reduced motion, so it skips both the wait and the flight.
    const ReducedMotion reduced(true);
    GuandanPlacementBadgeItem still({last, u"k"_s, {500, 300}, {40, 300}, 52});
    EXPECT_FALSE(still.isWaiting());
    EXPECT_DOUBLE_EQ(still.progress(), 1);
}

TEST(GuandanEffectItemsTest, TabletStageShowsTheCuedEffects)
{
    GuandanTabletStage stage;
    stage.resize(1100, 640);
    stage.show();
    GuandanGameSnapshot s;
    s.localPlayerId = u"s"_s;
    for (const auto &[id, seat] : {std::pair{u"n"_s, GuandanSeat::north},
                                   {u"e"_s, GuandanSeat::east},
                                   {u"s"_s, GuandanSeat::south},
                                   {u"w"_s, GuandanSeat::west}}) {
        GuandanPlayerHud p;
        p.id = id;
        p.name = id;
        p.seat = seat;
        s.players.append(p);
    }
    // Only players with a place get a badge, so two places among four players give two badges.
    s.players[0].place = 1;
    s.players[1].place = 2;
    s.lastTrickCards = ofRank(R::king, 6);
    stage.apply(s);
    EXPECT_FALSE(stage.landing()->isVisible()) << "no cue: the trick lies still";
    EXPECT_EQ(stage.placementBadges().size(), 2);

    const GuandanVisualEffectCue cue{u"p1"_s, u"e"_s, ofRank(R::king, 6), Kind::bombSixPlus,
                                     std::nullopt};
    const GuandanInteractionEffectCue tribute{u"t1"_s, u"w"_s, u"s"_s, card(S::hearts, R::ace),
                                              GuandanInteractionEffectKind::tribute};
    // The cues come separately from the snapshot and act on the table already applied, so no new
    // apply() is needed for the landing, shake and flight to start.
    stage.setCues(cue, tribute);
    EXPECT_TRUE(stage.landing()->isVisible());
    EXPECT_TRUE(stage.landing()->isRunning());
    EXPECT_TRUE(stage.landing()->setup().visual.isTableWide());
    EXPECT_TRUE(stage.shake()->isRunning()) << "a six-card bomb shakes the table";
    EXPECT_TRUE(stage.interactionFlight()->isVisible());
    // The same badges are kept across rebuilds: each flies once.
    GuandanPlacementBadgeItem *first = stage.placementBadges().first();
    stage.apply(s);
    // Comparing the pointers proves that the badge item itself is reused. A rebuilt item would
    // begin its flight again.
    EXPECT_EQ(stage.placementBadges().first(), first);

    stage.setCues(std::nullopt, std::nullopt);
    EXPECT_FALSE(stage.landing()->isVisible());
    EXPECT_FALSE(stage.interactionFlight()->isVisible());
    // Removing the cue in mid-shake has to bring the table back to its resting place at once, not
    // wherever the last frame left it.
    EXPECT_EQ(stage.shake()->offset(), QPointF());

    // A four-card bomb from a cue strikes but leaves the table still.
    stage.setCues(
        GuandanVisualEffectCue{u"p2"_s, u"e"_s, ofRank(R::king, 4), Kind::bombFour, u"n"_s},
        std::nullopt);
    EXPECT_TRUE(stage.landing()->isRunning());
    EXPECT_FALSE(stage.shake()->isRunning());
}

} // namespace
