// Four people on one LAN, each with the whole program: one opens the Game
// Center and starts a Guandan table without robots, the three others find it
// in their Game Center and join it from its card, and everyone takes a seat
// and presses Ready. Played on, the deal starts on all four tables and, with
// the auto-play switch on for everyone, the round runs to its settlement,
// which all four tables show alike.
#include "support/await.h"
#include "support/program_peers.h"

#include <gtest/gtest.h>

#include <map>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString guandanScreen = u"guandan-session-screen"_s;

Json guandanStateIs(const std::string &path, const Json &value)
{
    return Json{{"state", guandanScreen}, {"path", path}, {"equals", value}};
}

Json guandanStateHas(const std::string &path, const Json &value)
{
    return Json{{"state", guandanScreen}, {"path", path}, {"contains", value}};
}

// The table's place of each joining person: the host sits at south and hands
// out the other player ids in joining order.
const std::map<std::string, std::string> seatOfPlayer = {
    {"player-1", "north"}, {"player-2", "east"}, {"player-4", "west"}};

// The host opens a table from the Game Center; the others join it from its
// card; each takes their place and presses Ready, the host last.
void sitFourPeopleAtOneTable(ProgramPeers &programs)
{
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-guandan"_s));
    ASSERT_TRUE(host.click(u"guandan-create-room-button"_s));
    ASSERT_TRUE(host.click(u"guandan-robot-count-0"_s));
    ASSERT_TRUE(host.click(u"guandan-create-room-confirm-button"_s));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/south", "player-3")));
    const std::string room = host.state(guandanScreen).value("room", "");
    ASSERT_FALSE(room.empty());

    for (int i = 1; i < 4; ++i) {
        ProgramPeer &guest = programs[i];
        ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        ASSERT_TRUE(guest.click(u"game-join-room-"_s + QString::fromStdString(room)));
        ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));
    }
    // One after another, as each sees the others' places taken.
    for (int i = 1; i < 4; ++i) {
        ProgramPeer &guest = programs[i];
        const std::string player = guest.state(guandanScreen).value("localPlayer", "");
        ASSERT_TRUE(seatOfPlayer.contains(player)) << player;
        const std::string seat = seatOfPlayer.at(player);
        ASSERT_TRUE(guest.click(u"guandan-landscape-seat-"_s + QString::fromStdString(seat)));
        ASSERT_TRUE(guest.waitFor(guandanStateIs("/seats/" + seat, player), 30s));
        ASSERT_TRUE(guest.click(u"guandan-ready-button"_s));
        ASSERT_TRUE(host.waitFor(guandanStateHas("/ready", player), 30s));
    }
    ASSERT_TRUE(host.click(u"guandan-ready-button"_s));
}

} // namespace

TEST(GuandanScenario, FourPeopleHostJoinFromTheGameCenterTakeSeatsAndGetReady)
{
    ProgramPeers programs(4, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(sitFourPeopleAtOneTable(programs));
    // Every table shows the same four places, and all four ready.
    const Json places{
        {"east", "player-2"}, {"north", "player-1"}, {"south", "player-3"}, {"west", "player-4"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(programs[i].waitFor(guandanStateIs("/seats", places))) << i;
        for (const char *player : {"player-1", "player-2", "player-3", "player-4"})
            EXPECT_TRUE(programs[i].waitFor(guandanStateHas("/ready", player))) << i << player;
    }
}

// Fails today: now and then the table stays in its ready phase with all four
// ready and nothing is dealt; when the deal comes, only some joined devices
// get their own cards' faces (the others see 27 backs), so their auto-play
// never moves and the round stalls on their turn.
TEST(GuandanScenario, DISABLED_FourPeoplePlayARoundToItsSettlementOnAutoPlay)
{
    ProgramPeers programs(4, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(sitFourPeopleAtOneTable(programs));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/phase", "playing"), 30s)) << i;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/hand", 27))) << i;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(programs[i].click(u"guandan-robot-delegation-button"_s));
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/delegated", true))) << i;
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/rounds", 1), 120s)) << i;
        EXPECT_TRUE(programs[i].waitShown(u"guandan-round-settlement-overlay"_s)) << i;
    }
    const Json hosted = programs[0].state(guandanScreen);
    EXPECT_GE(hosted["finished"].size(), 2u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(programs[i].state(guandanScreen)["finished"], hosted["finished"]) << i;
}

// Fails today, often: Ready without a place first takes the person's place
// and then marks them ready; the host takes the place but drops the
// readiness, while the person's own table keeps showing them ready.
TEST(GuandanScenario, DISABLED_ReadyWithoutAPlaceSeatsThePersonAndMarksThemReady)
{
    ProgramPeers programs(2, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-guandan"_s));
    ASSERT_TRUE(host.click(u"guandan-create-room-button"_s));
    ASSERT_TRUE(host.click(u"guandan-create-room-confirm-button"_s));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/south", "player-3")));
    const std::string room = host.state(guandanScreen).value("room", "");
    ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(guest.click(u"game-join-room-"_s + QString::fromStdString(room)));
    ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));

    ASSERT_TRUE(guest.click(u"guandan-ready-button"_s));

    EXPECT_TRUE(host.waitFor(guandanStateIs("/seats/north", "player-1"), 30s));
    EXPECT_TRUE(host.waitFor(guandanStateHas("/ready", "player-1"), 30s));
}
