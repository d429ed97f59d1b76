// Two people on one LAN, each with the whole program: one opens the Game
// Center, starts a Color Clash table for the LAN with a short deal, the other
// sees the table in their Game Center and joins it from its card, and both
// play the round to its end by clicking their cards and the draw and pass
// buttons. Both tables end on the same winner and scores.
#include "support/await.h"
#include "support/program_peers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString clashScreen = u"color-clash-game-screen"_s;

Json stateIs(const char *path, const Json &value)
{
    return Json{{"state", clashScreen}, {"path", path}, {"equals", value}};
}

// One move of the person whose turn it is: a playable card, else a draw,
// else a pass; answers once the table has taken it.
::testing::AssertionResult playOneMove(ProgramPeer &person)
{
    // The person's own table may show the turn a moment after the host's.
    if (auto shown = person.waitFor(
            Json{{"any", Json::array({stateIs("/myTurn", true), stateIs("/phase", "roundOver")})}});
        !shown)
        return shown;
    const Json table = person.state(clashScreen);
    if (table.value("phase", "") == "roundOver")
        return ::testing::AssertionSuccess();
    const Json &playable = table["playable"];
    ::testing::AssertionResult acted = ::testing::AssertionSuccess();
    if (!playable.empty())
        acted = person.click(u"color-clash-card-%1"_s.arg(playable[0].get<int>()));
    else if (person.read(u"color-clash-draw-button"_s).value("enabled", false))
        acted = person.click(u"color-clash-draw-button"_s);
    else
        acted = person.click(u"color-clash-pass-button"_s);
    if (!acted)
        return acted;
    return person.waitFor(Json{{"any", Json::array({Json{{"state", clashScreen},
                                                         {"path", "/turnSequence"},
                                                         {"differs", table["turnSequence"]}},
                                                    stateIs("/phase", "roundOver")})}});
}

} // namespace

TEST(ColorClashScenario, TwoPeopleHostJoinFromTheGameCenterAndPlayARoundByClicks)
{
    ProgramPeers programs(2, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];

    // The host opens the Game Center from the rail and starts a LAN table.
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-color_clash"_s));
    ASSERT_TRUE(host.click(u"color-clash-create-lan-room"_s));
    // A short deal: five cards each, one robot beside the two people.
    ASSERT_TRUE(host.click(u"color-clash-settings-button"_s));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(host.click(u"color-clash-stepper-cards-minus"_s));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(host.click(u"color-clash-stepper-bots-minus"_s));
    ASSERT_TRUE(host.click(u"color-clash-settings-apply"_s));
    ASSERT_TRUE(host.waitFor(stateIs("/mode", "host")));
    const QString room = QString::fromStdString(host.state(clashScreen).value("room", ""));
    ASSERT_FALSE(room.isEmpty());

    // The guest finds the table in their Game Center and joins from its card.
    ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(guest.waitShown(u"game-join-room-"_s + room, 30s));
    ASSERT_TRUE(guest.click(u"game-join-room-"_s + room));
    ASSERT_TRUE(guest.waitFor(stateIs("/status", "joined"), 30s));
    // The guest holds the robot's seat: no robot moves at this table.
    ASSERT_TRUE(guest.waitFor(stateIs("/localPlayer", "player-2")));

    ProgramPeer *people[] = {&host, &guest};
    QString hostPlayer = QString::fromStdString(host.state(clashScreen).value("localPlayer", ""));
    for (int move = 0; move < 300; ++move) {
        const Json table = host.state(clashScreen);
        if (table.value("phase", "") == "roundOver")
            break;
        ProgramPeer &person =
            QString::fromStdString(table.value("turn", "")) == hostPlayer ? host : guest;
        ASSERT_TRUE(playOneMove(person)) << "move " << move;
    }

    for (ProgramPeer *person : people) {
        ASSERT_TRUE(person->waitFor(stateIs("/phase", "roundOver"), 30s));
        EXPECT_TRUE(person->waitShown(u"color-clash-round-result-summary"_s));
    }
    const Json hosted = host.state(clashScreen);
    const Json joined = guest.state(clashScreen);
    ASSERT_TRUE(hosted.contains("winner")) << hosted.dump();
    EXPECT_EQ(hosted["winner"], joined["winner"]);
    EXPECT_EQ(hosted["players"], joined["players"]);
    // The winner emptied their hand and scored what the other still holds.
    for (const Json &seat : hosted["players"]) {
        if (seat["id"] == hosted["winner"]) {
            EXPECT_EQ(seat["cards"], 0);
            EXPECT_GT(seat["score"].get<int>(), 0);
        }
    }
}
