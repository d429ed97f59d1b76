// One person walks the Game Center: each of the five games opens from its
// card, shows its first page and describes it, and closes again through the
// control a person uses to leave it (with its confirmation where the game
// asks for one), back to the dashboard, from where the Game Center opens the
// next.
#include "support/program_peers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct GameVisit
{
    const char *package;
    // Pressed on the first page before the screen describes itself.
    QStringList firstSteps;
    const char *screen;
    const char *path;
    Json shows;
    // Pressed in order to leave the game.
    QStringList exitSteps;
};

} // namespace

TEST(GameCenterScenario, EveryGameOpensFromItsCardDescribesItselfAndCloses)
{
    ProgramPeers programs(1, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &person = programs[0];

    const GameVisit visits[] = {
        {"color_clash",
         {},
         "color-clash-game-screen",
         "/mode",
         "picker",
         {u"color-clash-close-button"_s}},
        {"werewolf", {}, "werewolf-game-screen", "/face", "setup", {u"werewolf-exit-button"_s}},
        {"drawing_telephone",
         {},
         "drawing-telephone-game-screen",
         "/mode",
         "none",
         {u"drawing-telephone-close-button"_s}},
        {"texas_holdem",
         {u"texas-holdem-home-create-room-button"_s},
         "texas-holdem-session-game-screen",
         "/view",
         "lobby",
         // Nobody else sits at the table: nothing to confirm.
         {u"texas-holdem-exit-game-button"_s}},
        {"guandan",
         {},
         "guandan-session-screen",
         "/surface",
         "lobby",
         // No table yet: nothing to confirm.
         {u"guandan-overlay-controls-reveal"_s, u"guandan-window-exit"_s}},
    };
    for (const GameVisit &visit : visits) {
        SCOPED_TRACE(visit.package);
        const QString screen = QString::fromLatin1(visit.screen);
        ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        ASSERT_TRUE(person.click(u"game-home-open-"_s + QString::fromLatin1(visit.package)));
        for (const QString &step : visit.firstSteps)
            ASSERT_TRUE(person.click(step));
        EXPECT_TRUE(
            person.waitFor(Json{{"state", screen}, {"path", visit.path}, {"equals", visit.shows}}));
        for (const QString &step : visit.exitSteps)
            ASSERT_TRUE(person.click(step));
        EXPECT_TRUE(person.waitFor(Json{{"name", screen}, {"gone", true}}));
        EXPECT_TRUE(person.waitFor(Json{{"name", "game-home-screen"}, {"gone", true}}));
    }
}
