// The effects on the player's own surfaces: the upright phone table and the
// landscape table draw the cues with the seats as the local player sees
// them, and the landscape seats show their last plays as finished landings.
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_landscape_table.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "presentation/games/guandan/guandan_surface_effects.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace guandan_surface_effects_test {

using Kind = GuandanVisualEffectKind;
using S = GuandanSuit;
using R = GuandanRank;

// South is local; east (player-2) is the left opponent, west (player-4) the right.
GuandanGameSnapshot table()
{
    // A round in progress with ten cards left at each seat. The ids run player-1 to player-4 in
    // the order north, east, south, west, so index 2 is south, and it has to match localPlayerId
    // for the seats to turn the right way round.
    GuandanGameSnapshot s;
    s.localPlayerId = u"player-3"_s;
    s.phaseLabel = u"对局中"_s;
    const GuandanSeat seats[] = {GuandanSeat::north, GuandanSeat::east, GuandanSeat::south,
                                 GuandanSeat::west};
    for (int i = 0; i < 4; ++i) {
        GuandanPlayerHud p = hud(u"player-%1"_s.arg(i + 1), seats[i]);
        p.cardsLeft = 10;
        p.isLocal = i == 2;
        s.players.append(p);
    }
    // North, the local player's partner, has just bombed. The trick's cards repeat that player's
    // own cards, and a test that changes one has to change the other.
    s.players[0].cards = ofRank(R::nine, 4);
    s.players[0].actionLabel = u"炸弹"_s;
    s.lastTrickCards = s.players[0].cards;
    return s;
}

// The effects live in different places: on the table itself in landscape, on a separate overlay
// view when upright. The choice depends on the current orientation, so call this after the screen
// has its size. The reference belongs to the screen and must not outlive it.
const GuandanPlayerSurfaceEffects &effectsOf(GuandanGameScreen &screen)
{
    GuandanPhonePlayer *phone = screen.phonePlayer();
    return phone->isLandscape() ? phone->landscapeTable()->effects()
                                : phone->uprightEffects()->effects();
}

TEST(GuandanSurfaceEffectsTest, ABombAimedAtTheRightOpponentFliesFromTheLeftOne)
{
    // The first size gives the landscape table and the second the upright phone, so one cue is
    // checked through both branches of effectsOf.
    for (const QSize size : {QSize(1280, 720), QSize(390, 844)}) {
        GuandanGameScreen screen(table(), GuandanGameSurface::phonePlayer, {});
        screen.resize(size);
        screen.show();
        // From south, west (player-4) sits on the left and east (player-2) on the right.
        screen.setEffectCues(GuandanVisualEffectCue{u"e1"_s, u"player-4"_s, ofRank(R::ten, 4),
                                                    Kind::bombFour, u"player-2"_s},
                             std::nullopt);
        const GuandanPlayerSurfaceEffects &effects = effectsOf(screen);
        GuandanTrickLandingItem *landing = effects.landing();
        // ASSERT leaves the whole test, so a failure at the first size also skips the second; the
        // streamed width tells which one it was.
        ASSERT_TRUE(landing->isVisible()) << size.width();
        EXPECT_TRUE(landing->isRunning());
        // The snapshot already holds north's bomb of nines, so the key shows that this landing
        // comes from the cue and not from the last trick.
        EXPECT_EQ(landing->setup().effectKey, u"e1"_s);
        // Drawn on the right side of the table, the missile starting to its left.
        const QRectF area = landing->scene()->sceneRect();
        const QPointF centre = landing->mapToScene(QPointF(landing->boundingRect().center()));
        // A share of the scene's width lets one bound serve both sizes: in a scene 1000 wide the
        // centre must lie beyond x = 550, clearly past the middle.
        EXPECT_GT(centre.x(), 0.55 * area.width()) << size.width();
        ASSERT_TRUE(landing->setup().missileStart);
        // A negative x places the start to the left of the landing, the side where player-4 sits.
        // The ASSERT before it keeps an unset start from being dereferenced.
        EXPECT_LT(landing->setup().missileStart->x(), 0);

        // The cue cleared: nothing more moves on the layer.
        screen.setEffectCues(std::nullopt, std::nullopt);
        // The same item is read after the cue has gone, so clearing must hide the landing and not
        // delete it.
        EXPECT_FALSE(landing->isVisible());
        // Upright, the overlay as a whole must hide too, not just the item on it.
        if (!screen.phonePlayer()->isLandscape()) {
            EXPECT_FALSE(screen.phonePlayer()->uprightEffects()->isVisible());
        }
    }
}

TEST(GuandanSurfaceEffectsTest, ATributeFliesBetweenTheRelativeSeats)
{
    GuandanGameScreen screen(table(), GuandanGameSurface::phonePlayer, {});
    screen.resize(390, 844);
    // A widget reports itself visible only once its ancestors are shown, so the checks on the view
    // below depend on this call.
    screen.show();
    screen.setEffectCues(std::nullopt,
                         GuandanInteractionEffectCue{u"t1"_s, u"player-2"_s, u"player-3"_s,
                                                     card(S::hearts, R::ace),
                                                     GuandanInteractionEffectKind::tribute});
    GuandanPlayerSurfaceEffectView *view = screen.phonePlayer()->uprightEffects();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), view->parentWidget()->rect());
    // The overlay spans its whole parent, so without this attribute it would take the taps meant
    // for the table beneath.
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    GuandanInteractionFlightItem *flight = view->effects().interactionFlight();
    ASSERT_TRUE(flight->isVisible());
    // The flight item is as large as the view, which leaves the card room to travel between two
    // seats without leaving the item's bounds.
    EXPECT_EQ(flight->boundingRect().size(), QSizeF(view->size()));
    // The two cues are independent: a tribute alone must not start a landing, even with a bomb
    // lying in the snapshot's last trick.
    EXPECT_FALSE(view->effects().landing()->isVisible());
}

TEST(GuandanSurfaceEffectsTest, LandscapeSeatsShowTheirLastPlayLandedAndStill)
{
    GuandanGameScreen screen(table(), GuandanGameSurface::phonePlayer, {});
    screen.resize(1280, 720);
    screen.show();
    GuandanLandscapeTable *landscape = screen.phonePlayer()->landscapeTable();
    // Spot 0 is the partner's, here north, whose four nines are in the snapshot.
    GuandanTrickLandingItem *partner = landscape->playedNearSeat(0);
    ASSERT_TRUE(partner->isVisible());
    EXPECT_FALSE(partner->isRunning());
    EXPECT_DOUBLE_EQ(partner->progress(), 1);
    EXPECT_FALSE(partner->setup().animate);
    // Worked out from the cards, a four-card bomb in its landed form.
    EXPECT_EQ(partner->setup().visual.kind, Kind::bombFour);
    EXPECT_EQ(partner->setup().cards, ofRank(R::nine, 4));
    // The other players have no cards in the snapshot, so their spots must stay empty.
    for (int spot : {1, 2, 3, 4})
        EXPECT_FALSE(landscape->playedNearSeat(spot)->isVisible()) << spot;

    // A new play replaces it, still without animating.
    GuandanGameSnapshot next = table();
    // The action label still says bomb, as table() set it, yet a single three must come out as a
    // normal play: the cards decide the kind, not the label.
    next.players[0].cards = {card(S::spades, R::three)};
    next.lastTrickCards = next.players[0].cards;
    screen.apply(next, GuandanGameSurface::phonePlayer);
    // The pointer from before the update is used again, so apply must refresh the existing item
    // and not replace it.
    EXPECT_EQ(partner->setup().visual.kind, Kind::normal);
    EXPECT_DOUBLE_EQ(partner->progress(), 1);
}

TEST(GuandanSurfaceEffectsTest, PlaceBadgesFlyOnTheLandscapeTableOncePerPlace)
{
    GuandanGameSnapshot s = table();
    s.players[0].place = 1;
    s.players[2].place = 2;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, {});
    screen.resize(1280, 720);
    screen.show();
    // A reference, not a copy, so the checks after the second apply read the list as it then
    // stands.
    const auto &badges = screen.phonePlayer()->landscapeTable()->effects().placementBadges();
    ASSERT_EQ(badges.size(), 2);
    GuandanPlacementBadgeItem *first = badges[0];
    // The key joins the player's id and the place, here player-1 and 1, so the same player with
    // the same place gives the same key.
    EXPECT_EQ(first->flight().key, u"guandan-placement-flight-player-1-1"_s);
    // Applying an unchanged snapshot must add no third badge and must keep the first one's
    // address; a new object would start its flight again.
    screen.apply(s, GuandanGameSurface::phonePlayer);
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[0], first) << "a rebuild keeps the flying badge";
}

} // namespace guandan_surface_effects_test
