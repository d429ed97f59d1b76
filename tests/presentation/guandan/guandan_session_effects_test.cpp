// The session screen's effects as a player sees them: every new play of a
// game against robots lands on the table as its cue, a cue leaves once its
// animation has run, and the table's effects button opens the preview page.
#include "domain/guandan/guandan_game_events.h"
#include "presentation/games/guandan/guandan_effect_queue.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "support/fake_clock.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace guandan_session_effects_test {

// Runs the whole session screen on a fake clock and checks its table cues and its effects preview
// from outside. A test opens a room with three robots, then takes turns between advancing the
// clock and settling: the clock lets robots act, and the event loop carries the outcome to the
// table. What a cue should show is read from the controller's event list, so each cue is compared
// with the event behind it.
class GuandanSessionEffectsTest : public ::testing::Test
{
protected:
    GuandanSessionEffectsTest()
    {
        GuandanSessionScreenServices services;
        services.clock = clock;
        services.dealSeeds = GuandanSessionController::derivedDealSeeds();
        // Robot turns wait 1000 ms of fake time, twice the 500 ms step of the play loop below,
        // which keeps successive robot turns in separate steps.
        services.robotTurnDelay = [] { return 1000ms; };
        screen = std::make_unique<GuandanSessionGameScreen>(GuandanSessionScreenInputs{},
                                                            std::move(services));
        screen->resize(1280, 800);
        screen->show();
    }

    const GuandanSessionState &state() const { return screen->controller().state(); }

    void settle()
    {
        // One handled event can queue another, so several rounds run. processEvents does not carry
        // out deferred deletions here, so they are sent separately.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void openTableWithThreeRobots()
    {
        screen->showCreateRoomSettings();
        screen->createRoomSheet()->setRobotCount(3);
        screen->createRoomSheet()->confirm();
        settle();
    }

    // Declared before the screen, so it is ready when the constructor hands it over and is
    // released after the screen is gone.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    std::unique_ptr<GuandanSessionGameScreen> screen;
};

TEST_F(GuandanSessionEffectsTest, EveryNewPlayOfAGameLandsOnTheTableAsItsCue)
{
    openTableWithThreeRobots();
    screen->markLocalReadyIfJoined();
    settle();
    // Nothing below plays a card for the local seat, so delegation has to move it or the game
    // would wait there.
    screen->toggleLocalDelegation();
    // Nothing of the dealing and readying is a play.
    EXPECT_FALSE(screen->table()->visualCue());

    QSet<GuandanVisualEffectKind> kinds;
    int goneOut = 0;
    int exchanges = 0;
    const auto bombSeen = [&] {
        return kinds.contains(GuandanVisualEffectKind::bombFour) ||
               kinds.contains(GuandanVisualEffectKind::bombFive) ||
               kinds.contains(GuandanVisualEffectKind::bombSixPlus);
    };
    qsizetype seen = state().events.size();
    // Stops once a player has gone out, an exchange was shown and a bomb was seen. The 60000 steps
    // of 500 ms, 30000 s of fake time, only bound a game that does not get there.
    for (int step = 0; step < 60000 && state().phase != GuandanGamePhase::finished &&
                       !(goneOut > 0 && exchanges > 0 && bombSeen());
         ++step) {
        // A scored round waits for this call. Tribute belongs to later rounds, so without it no
        // exchange would be counted.
        if (state().phase == GuandanGamePhase::scoring)
            screen->startNextRoundFromSettlement();
        clock->advance(500ms);
        settle();
        // The newest play and exchange among the events of this step.
        const GuandanPlayEvent *play = nullptr;
        const GuandanGameEvent *exchange = nullptr;
        // If a step brings several events, later matches overwrite earlier ones, since the cue on
        // the table is that of the newest.
        for (qsizetype i = seen; i < state().events.size(); ++i) {
            const GuandanGameEvent &event = *state().events[i];
            if (const auto *p = event.as<GuandanPlayEvent>())
                play = p;
            if (event.as<GuandanTributeEvent>() || event.as<GuandanReturnEvent>())
                exchange = &event;
        }
        seen = state().events.size();
        if (play) {
            const auto &cue = screen->table()->visualCue();
            ASSERT_TRUE(cue);
            EXPECT_EQ(cue->eventId, play->eventId);
            EXPECT_EQ(cue->playerId, play->playerId);
            EXPECT_EQ(cue->cards, play->cards);
            EXPECT_EQ(cue->kind, GuandanVisualEffectCue::kindForPlay(play->pattern, play->cards));
            kinds.insert(cue->kind);
            // An empty hand after the step means this play used the player's last cards.
            if (state().handCountFor(play->playerId) == 0)
                ++goneOut;
        }
        if (exchange) {
            ASSERT_TRUE(screen->table()->interactionCue());
            EXPECT_EQ(screen->table()->interactionCue()->eventId, exchange->eventId);
            ++exchanges;
        }
    }
    // These fail if the loop ended without meeting its cases, so the checks inside it cannot pass
    // unexercised.
    EXPECT_GT(goneOut, 0);
    EXPECT_GT(exchanges, 0);
    EXPECT_TRUE(kinds.contains(GuandanVisualEffectKind::normal));
    EXPECT_TRUE(bombSeen());

    // With no new event, the last cue leaves the table after its animation.
    screen->toggleLocalDelegation();
    // Leaving ends the robots' play. At 1000 ms a turn they could otherwise bring fresh cues
    // during the 3 s below.
    screen->leaveLocalRoom();
    settle();
    clock->advance(3s);
    settle();
    EXPECT_FALSE(screen->table()->visualCue());
    EXPECT_FALSE(screen->table()->interactionCue());
}

TEST_F(GuandanSessionEffectsTest, TheTablesEffectsButtonOpensThePreviewAndBackClosesIt)
{
    openTableWithThreeRobots();
    // The upright phone table carries the button.
    screen->resize(390, 844);
    // The button is looked up only after the resize has settled into the phone layout.
    settle();
    auto *button = screen->findChild<QAbstractButton *>(u"guandan-phone-effects-button"_s);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisibleTo(screen.get()));
    button->click();
    GuandanEffectsPreview *preview = screen->effectsPreview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->geometry(), screen->rect());
    // Its table is its own: the running game's table keeps its surface.
    EXPECT_NE(preview->table(), screen->table());
    // The preview uses the tablet surface even inside a screen 390 wide, while the session's own
    // table is still on the phone surface at the end.
    EXPECT_EQ(preview->table()->surface(), GuandanGameSurface::tabletTable);

    auto *back = preview->findChild<QAbstractButton *>(u"guandan-effects-preview-back"_s);
    ASSERT_TRUE(back);
    back->click();
    settle();
    EXPECT_FALSE(screen->effectsPreview());
    EXPECT_EQ(screen->table()->surface(), GuandanGameSurface::phonePlayer);
}

} // namespace guandan_session_effects_test
