// People on one LAN, each with the whole program: one opens the Game Center
// and starts a Guandan table without robots, the others find it in their Game
// Center (or in Guandan's own list of tables) and join it from its card, and
// everyone takes a seat and presses Ready. Played on, the deal starts on all
// four tables; the first to play takes the hint and plays it, and with the
// auto-play switch on for everyone the round runs to its settlement, which all
// four tables show alike. A person leaves a seated table and comes back to it;
// another played a table against robots before joining.
//
// A step that a known table fault stops today ends its test as skipped, with
// the fault named, so the steps before it keep running in CI and the rest
// runs as soon as the fault is mended. A group's members join the table its
// invitation opened from the invitation card in their chat. A device killed
// mid-round is played by the host's robot and, started again, takes its seat
// back; a host who leaves, or whose program is killed, takes the table with
// it, mid-round or at the settlement, and its guests go back to their lobbies. A person who watched
// a table and left it sits at the next table; one who left mid-round stays gone; and a table after
// a first starts with nobody robot-played.
#include "support/await.h"
#include "support/program_peers.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString guandanScreen = u"guandan-session-screen"_s;

// The rail's Game Center button and a card's state as the programs'
// language names them.
QString gameCenter = u"Game Center"_s;
QString waitingToStart = u"Waiting to start"_s;
QString inProgress = u"In progress"_s;

// The programs of a test speak Chinese while it lasts.
struct InChinese
{
    InChinese()
    {
        gameCenter = u"游戏中心"_s;
        waitingToStart = u"等待开局"_s;
        inProgress = u"进行中"_s;
    }
    ~InChinese()
    {
        gameCenter = u"Game Center"_s;
        waitingToStart = u"Waiting to start"_s;
        inProgress = u"In progress"_s;
    }
    QStringList options() const { return {u"--language"_s, u"zh"_s}; }
};

// The Game Center card of the room says whether its table was dealt.
Json roomCardSays(const QString &roomId, const QString &text)
{
    return Json{{"name", QString(u"game-active-room-"_s + roomId).toStdString()},
                {"text", text.toStdString()}};
}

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

// Takes the steps in order and stops at the first that fails.
::testing::AssertionResult
inTurn(std::initializer_list<std::function<::testing::AssertionResult()>> steps)
{
    for (const auto &step : steps) {
        if (auto taken = step(); !taken)
            return taken;
    }
    return ::testing::AssertionSuccess();
}

// The person opens Guandan from the Game Center and starts a table: without
// robots for the LAN, or with three for a table of their own.
::testing::AssertionResult openTable(ProgramPeer &person, int robots)
{
    return inTurn({
        [&] { return person.clickHotspot(u"workspaceRail"_s, gameCenter); },
        [&] { return person.click(u"game-home-open-guandan"_s); },
        [&] { return person.click(u"guandan-create-room-button"_s); },
        [&] { return person.click(u"guandan-robot-count-%1"_s.arg(robots)); },
        [&] { return person.click(u"guandan-create-room-confirm-button"_s); },
        // The host sits at south at a LAN table, anywhere among robots.
        [&] { return person.waitFor(guandanStateHas("/players", "player-3")); },
    });
}

// Leaves the table by its back button and the confirmation, to the lobby.
::testing::AssertionResult leaveTable(ProgramPeer &person)
{
    return inTurn({
        [&] { return person.click(u"guandan-landscape-back-button"_s); },
        [&] { return person.click(u"guandan-leave-table-confirm"_s); },
        [&] { return person.waitFor(guandanStateIs("/surface", "lobby")); },
    });
}

// The person whose turn it is takes the hint and plays it; answers once
// their hand has shrunk.
::testing::AssertionResult playTheHint(ProgramPeer &person)
{
    const int held = person.state(guandanScreen).value("hand", 0);
    return inTurn({
        [&] { return person.click(u"guandan-hint-action-button"_s); },
        [&] { return person.click(u"guandan-primary-action-button"_s); },
        [&] {
            return person.waitFor(
                Json{{"state", guandanScreen}, {"path", "/hand"}, {"differs", held}});
        },
    });
}

using People = std::vector<ProgramPeer *>;

// The programs from `first` to before `end`.
People peopleOf(ProgramPeers &programs, int first, int end)
{
    People people;
    for (int i = first; i < end; ++i)
        people.push_back(&programs[i]);
    return people;
}

// The three guests at the host's table take their places one after another,
// as each sees the others' places taken, and press Ready; the host last.
void seatTheGuestsAndGetReady(ProgramPeer &host, const People &guests)
{
    for (ProgramPeer *person : guests) {
        ProgramPeer &guest = *person;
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

void seatTheGuestsAndGetReady(ProgramPeers &programs)
{
    seatTheGuestsAndGetReady(programs[0], peopleOf(programs, 1, 4));
}

// Everyone hands their turns to the robot and the round runs to its
// settlement on every table.
void playToTheSettlement(const People &people)
{
    for (ProgramPeer *person : people) {
        ASSERT_TRUE(person->click(u"guandan-robot-delegation-button"_s));
        ASSERT_TRUE(person->waitFor(guandanStateIs("/delegated", true))) << person->index();
    }
    for (ProgramPeer *person : people) {
        ASSERT_TRUE(person->waitFor(guandanStateIs("/rounds", 1), 120s)) << person->index();
        EXPECT_TRUE(person->waitShown(u"guandan-round-settlement-overlay"_s)) << person->index();
    }
}

// The guest whose turn it is, once the host has played its own turns on the
// hint; none when no guest's turn came.
ProgramPeer *guestOnTurn(ProgramPeer &host, const People &guests)
{
    for (int turns = 0; turns < 4; ++turns) {
        const std::string turn = host.state(guandanScreen).value("turn", "");
        for (ProgramPeer *guest : guests) {
            if (guest->state(guandanScreen).value("localPlayer", "") == turn)
                return guest->waitFor(guandanStateIs("/myTurn", true)) ? guest : nullptr;
        }
        if (!host.waitFor(guandanStateIs("/myTurn", true)) || !playTheHint(host))
            return nullptr;
    }
    return nullptr;
}

// The guests of a table its host closed are back in their lobby, which
// lists the table no more.
void guestsAreBackInTheirLobby(const People &guests, const std::string &room)
{
    for (ProgramPeer *guest : guests) {
        const int i = guest->index();
        ASSERT_TRUE(guest->waitFor(guandanStateIs("/surface", "lobby"), 30s)) << i;
        EXPECT_TRUE(guest->waitFor(guandanStateIs("/room", ""))) << i;
        EXPECT_TRUE(guest->waitFor(Json{{"name", "guandan-room-" + room}, {"gone", true}})) << i;
    }
}

enum class LastJoins
{
    fromGameCenter,
    fromGuandanLobby
};

// The host opens a table from the Game Center; the others join it from its
// card; each takes their place and presses Ready, the host last. The last
// guest may already be in Guandan's lobby and join from its list there.
void sitFourPeopleAtOneTable(ProgramPeers &programs, LastJoins last = LastJoins::fromGameCenter)
{
    ProgramPeer &host = programs[0];
    ASSERT_TRUE(openTable(host, 0));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/south", "player-3")));
    const std::string room = host.state(guandanScreen).value("room", "");
    ASSERT_FALSE(room.empty());
    const QString roomId = QString::fromStdString(room);

    for (int i = 1; i < 4; ++i) {
        ProgramPeer &guest = programs[i];
        if (i == 3 && last == LastJoins::fromGuandanLobby) {
            ASSERT_TRUE(guest.waitShown(u"guandan-room-"_s + roomId, 30s));
            ASSERT_TRUE(guest.click(u"guandan-room-"_s + roomId));
        } else {
            ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, gameCenter));
            ASSERT_TRUE(guest.waitShown(u"game-join-room-"_s + roomId, 30s));
            EXPECT_TRUE(guest.waitFor(roomCardSays(roomId, waitingToStart)))
                << guest.read(u"game-active-room-"_s + roomId).dump();
            ASSERT_TRUE(guest.click(u"game-join-room-"_s + roomId));
        }
        ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));
    }
    ASSERT_NO_FATAL_FAILURE(seatTheGuestsAndGetReady(programs));
}

} // namespace

TEST(GuandanScenario, FourPeopleHostJoinFromTheGameCenterTakeSeatsAndGetReady)
{
    ProgramPeers programs(4, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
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

// The last person to join first played a table of their own against three
// robots (taking the hint on their first turn) and left it; the round at the
// LAN table opens on a hint, loses a guest for a while, and runs on auto-play
// to its settlement.
TEST(GuandanScenario, FourPeoplePlayARoundToItsSettlementOnHintsAndAutoPlay)
{
    ProgramPeers programs(4, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());

    ProgramPeer &robotsFirst = programs[3];
    ASSERT_TRUE(openTable(robotsFirst, 3));
    ASSERT_TRUE(robotsFirst.click(u"guandan-ready-button"_s));
    ASSERT_TRUE(robotsFirst.waitFor(guandanStateIs("/hand", 27), 30s));
    ASSERT_TRUE(robotsFirst.waitFor(guandanStateIs("/myTurn", true), 30s));
    ASSERT_TRUE(playTheHint(robotsFirst));
    ASSERT_TRUE(leaveTable(robotsFirst));

    ASSERT_NO_FATAL_FAILURE(sitFourPeopleAtOneTable(programs, LastJoins::fromGuandanLobby));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/phase", "playing"), 30s)) << i;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/hand", 27))) << i;

    // The first to play takes the hint and plays it.
    const std::string first = programs[0].state(guandanScreen).value("turn", "");
    ProgramPeer *opener = nullptr;
    for (int i = 0; i < 4; ++i) {
        if (programs[i].state(guandanScreen).value("localPlayer", "") == first)
            opener = &programs[i];
    }
    ASSERT_NE(opener, nullptr) << first;
    ASSERT_TRUE(opener->waitFor(guandanStateIs("/myTurn", true)));
    ASSERT_TRUE(playTheHint(*opener));

    // A guest leaves mid-round and comes back from the list to their place;
    // meanwhile a robot plays it, and back there they hold their hand again.
    ProgramPeer &leaver = programs[2];
    const std::string room = programs[0].state(guandanScreen).value("room", "");
    const std::string seat = seatOfPlayer.at(leaver.state(guandanScreen).value("localPlayer", ""));
    ASSERT_TRUE(leaveTable(leaver));
    ASSERT_TRUE(leaver.waitShown(u"guandan-room-"_s + QString::fromStdString(room), 30s));
    ASSERT_TRUE(leaver.click(u"guandan-room-"_s + QString::fromStdString(room)));
    ASSERT_TRUE(leaver.waitFor(
        Json{{"state", guandanScreen}, {"path", "/surface"}, {"differs", "lobby"}}, 30s));
    // The host keeps the place a device left mid-round and hands it back.
    ASSERT_TRUE(leaver.waitFor(
        Json{{"state", guandanScreen}, {"path", "/localPlayer"}, {"differs", ""}}, 30s));
    const std::string back = leaver.state(guandanScreen).value("localPlayer", "");
    ASSERT_TRUE(programs[0].waitFor(guandanStateIs("/seats/" + seat, back), 30s));
    ASSERT_TRUE(leaver.waitFor(Json{{"state", guandanScreen}, {"path", "/hand"}, {"differs", 0}}));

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

// Two people at a table: the guest sits, gets ready, leaves by the back
// button and comes back to the table from Guandan's list and to the same
// place, which the host's table shows taken again.
TEST(GuandanScenario, APersonLeavesASeatedTableAndComesBackToTheirPlace)
{
    ProgramPeers programs(2, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    ASSERT_TRUE(openTable(host, 0));
    const std::string room = host.state(guandanScreen).value("room", "");
    const QString roomId = QString::fromStdString(room);
    ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, gameCenter));
    ASSERT_TRUE(guest.click(u"game-join-room-"_s + roomId));
    ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));
    ASSERT_TRUE(guest.click(u"guandan-landscape-seat-north"_s));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/north", "player-1"), 30s));
    ASSERT_TRUE(guest.click(u"guandan-ready-button"_s));
    ASSERT_TRUE(host.waitFor(guandanStateHas("/ready", "player-1"), 30s));

    ASSERT_TRUE(leaveTable(guest));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats", Json{{"south", "player-3"}}), 30s));

    ASSERT_TRUE(guest.waitShown(u"guandan-room-"_s + roomId, 30s));
    ASSERT_TRUE(guest.click(u"guandan-room-"_s + roomId));
    ASSERT_TRUE(guest.waitFor(
        Json{{"state", guandanScreen}, {"path", "/surface"}, {"differs", "lobby"}}, 30s))
        << "a person who left a seated table joins it again from the list";
    ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));
    const std::string player = guest.state(guandanScreen).value("localPlayer", "");
    ASSERT_FALSE(player.empty());
    ASSERT_TRUE(guest.click(u"guandan-landscape-seat-north"_s));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/north", player), 30s))
        << "a person who left a seated table takes a place again";
    EXPECT_TRUE(guest.waitFor(guandanStateIs("/seats/north", player)));
}

// Ready pressed without a place first takes the person's place and then
// marks them ready, on the host's table as on their own.
TEST(GuandanScenario, ReadyWithoutAPlaceSeatsThePersonAndMarksThemReady)
{
    ProgramPeers programs(2, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    ASSERT_TRUE(openTable(host, 0));
    const std::string room = host.state(guandanScreen).value("room", "");
    ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, gameCenter));
    ASSERT_TRUE(guest.click(u"game-join-room-"_s + QString::fromStdString(room)));
    ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));

    ASSERT_TRUE(guest.click(u"guandan-ready-button"_s));

    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/north", "player-1"), 30s));
    EXPECT_TRUE(guest.waitFor(guandanStateHas("/ready", "player-1")));
    EXPECT_TRUE(host.waitFor(guandanStateHas("/ready", "player-1"), 30s))
        << "the host keeps the readiness of a person it seated on Ready";
}

// Four people in a group chat: one makes the group, starts Guandan from the
// chat's game button and so hosts the invited table; the others open the
// invitation card in the group's chat, join it, take their places and get
// ready, and the deal comes to all four.
TEST(GuandanScenario, AGroupInvitationOpensTheTableItsMembersJoinFromTheirChats)
{
    ProgramPeers programs(4, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    const QString group = u"Friday cards"_s;
    ASSERT_TRUE(inviteNewGroup(host, group, u"guandan"_s));
    ASSERT_TRUE(host.waitFor(guandanStateIs("/seats/south", "player-3"), 30s));
    const std::string room = host.state(guandanScreen).value("room", "");
    ASSERT_FALSE(room.empty());

    for (int i = 1; i < 4; ++i) {
        ProgramPeer &member = programs[i];
        ASSERT_TRUE(joinGroupInvitation(member, group));
        ASSERT_TRUE(member.waitFor(guandanStateIs("/room", room), 30s)) << i;
    }
    ASSERT_NO_FATAL_FAILURE(seatTheGuestsAndGetReady(programs));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(programs[i].waitFor(guandanStateIs("/phase", "playing"), 30s)) << i;
        EXPECT_TRUE(programs[i].waitFor(guandanStateIs("/hand", 27))) << i;
    }
}

// A guest's program is killed on its turn: the host's robot plays the seat
// and every table shows the player away. Started again on the same home, the
// program joins from its Game Center card and holds its seat and hand again.
// Then the host's program is killed just as a guest plays their turn, which
// the host never echoes: within half a minute every guest, that one too, is
// told the table closed and is back in their lobby, and once out of Guandan
// no Game Center lists the table.
TEST(GuandanScenario, AKilledGuestRetakesItsSeatAndHandAndAKilledHostSendsEveryGuestHome)
{
    // People who read Chinese: the notices come in their language.
    const InChinese chinese;
    ProgramPeers programs(4,
                          scenarioPrograms(QStringList{u"--reduced-motion"_s} + chinese.options()));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ASSERT_NO_FATAL_FAILURE(sitFourPeopleAtOneTable(programs));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/hand", 27), 30s)) << i;
    ProgramPeer &host = programs[0];
    const std::string room = host.state(guandanScreen).value("room", "");
    const People guests = peopleOf(programs, 1, 4);

    // Killed on its turn: the table moves on without it.
    ProgramPeer *onTurn = guestOnTurn(host, guests);
    ASSERT_NE(onTurn, nullptr);
    ProgramPeer &killed = *onTurn;
    const std::string player = killed.state(guandanScreen).value("localPlayer", "");
    ASSERT_FALSE(player.empty());
    killed.crash();
    for (ProgramPeer *person : {&host, guests[0], guests[1], guests[2]}) {
        if (person != &killed) {
            ASSERT_TRUE(person->waitFor(guandanStateHas("/away", player), 30s)) << person->index();
        }
    }
    EXPECT_TRUE(
        host.waitFor(Json{{"state", guandanScreen}, {"path", "/turn"}, {"differs", player}}, 30s))
        << "the table still waits on the killed seat";

    ASSERT_TRUE(killed.startAgain()) << killed.error().toStdString();
    ASSERT_TRUE(killed.seesDevice(host.id(), 60s));
    ASSERT_TRUE(killed.clickHotspot(u"workspaceRail"_s, gameCenter));
    const QString card = u"game-join-room-"_s + QString::fromStdString(room);
    ASSERT_TRUE(killed.waitShown(card, 60s));
    EXPECT_TRUE(killed.waitFor(roomCardSays(QString::fromStdString(room), inProgress)))
        << killed.read(u"game-active-room-"_s + QString::fromStdString(room)).dump();
    ASSERT_TRUE(killed.click(card));
    ASSERT_TRUE(killed.waitFor(guandanStateIs("/localPlayer", player), 30s));
    ASSERT_TRUE(killed.waitFor(Json{{"state", guandanScreen}, {"path", "/hand"}, {"differs", 0}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(programs[i].waitFor(guandanStateIs("/away", Json::array()), 30s)) << i;

    // The host's program is killed on a guest's turn, and the guest plays.
    ProgramPeer *mover = guestOnTurn(host, guests);
    ASSERT_NE(mover, nullptr);
    host.crash();
    ASSERT_TRUE(playTheHint(*mover));

    for (ProgramPeer *guest : guests)
        EXPECT_TRUE(guest->waitFor(guandanStateIs("/message", "房主已离开，牌桌已关闭"), 30s))
            << guest->index();
    ASSERT_NO_FATAL_FAILURE(guestsAreBackInTheirLobby(guests, room));
    // Out of Guandan, no Game Center lists the table.
    for (ProgramPeer *guest : guests) {
        const int i = guest->index();
        ASSERT_TRUE(guest->click(u"guandan-overlay-controls-reveal"_s)) << i;
        ASSERT_TRUE(guest->click(u"guandan-window-exit"_s)) << i;
        ASSERT_TRUE(guest->clickHotspot(u"workspaceRail"_s, gameCenter)) << i;
        ASSERT_TRUE(guest->click(u"game-home-refresh"_s)) << i;
        EXPECT_TRUE(guest->waitFor(Json{{"name", "game-join-room-" + room}, {"gone", true}}, 30s))
            << i;
    }
}

// Five people. Four sit at a table and the fifth watches it from Guandan's
// list, leaves it mid-round, which the host's table shows, and opens a table
// of their own, seated there. A guest leaves mid-round and stays gone
// while the host's robot plays their seat to the settlement, where the host
// ends the game: every guest is back in the lobby. The person who sat north
// hosts the next table, from south; the one who watched joins it from the
// list, and nobody there is robot-played. Its host leaves mid-round, told
// first that the table closes for everyone: again every guest is back in the
// lobby. No Game Center lists either table after its refresh.
TEST(GuandanScenario, AWatcherLeavesAGuestLeavesMidRoundAndTheHostsCloseTwoTablesInTurn)
{
    ProgramPeers programs(5, scenarioPrograms({u"--reduced-motion"_s}));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &watcher = programs[4];
    ASSERT_NO_FATAL_FAILURE(sitFourPeopleAtOneTable(programs));
    const std::string first = host.state(guandanScreen).value("room", "");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(programs[i].waitFor(guandanStateIs("/phase", "playing"), 30s)) << i;

    // The fifth watches the full table from Guandan's list and leaves it.
    ASSERT_TRUE(watcher.clickHotspot(u"workspaceRail"_s, gameCenter));
    ASSERT_TRUE(watcher.click(u"game-home-open-guandan"_s));
    const QString firstRow = u"guandan-room-"_s + QString::fromStdString(first);
    ASSERT_TRUE(watcher.waitShown(firstRow, 30s));
    ASSERT_TRUE(watcher.click(firstRow));
    ASSERT_TRUE(watcher.waitFor(guandanStateIs("/role", "spectator"), 30s));
    ASSERT_TRUE(watcher.waitFor(guandanStateIs("/room", first)));
    ASSERT_TRUE(host.waitFor(
        Json{{"state", guandanScreen}, {"path", "/watchers"}, {"differs", Json::array()}}, 30s));
    ASSERT_TRUE(leaveTable(watcher));
    EXPECT_TRUE(host.waitFor(guandanStateIs("/watchers", Json::array()), 30s))
        << "the host's table keeps the watcher who left";
    // A table of their own among robots, where they sit.
    ASSERT_TRUE(watcher.click(u"guandan-create-room-button"_s));
    ASSERT_TRUE(watcher.click(u"guandan-robot-count-3"_s));
    ASSERT_TRUE(watcher.click(u"guandan-create-room-confirm-button"_s));
    ASSERT_TRUE(watcher.waitFor(guandanStateIs("/localPlayer", "player-3")));
    EXPECT_TRUE(watcher.waitFor(guandanStateHas("/players", "player-3")));
    EXPECT_TRUE(watcher.waitFor(guandanStateIs("/role", "player")));
    ASSERT_TRUE(leaveTable(watcher));

    // A guest leaves mid-round; the others hand their turns to the robot,
    // which plays the leaver's seat to the settlement; the leaver stays in
    // their lobby all the while.
    ProgramPeer &leaver = programs[3];
    const std::string left = leaver.state(guandanScreen).value("localPlayer", "");
    ASSERT_TRUE(leaveTable(leaver));
    ASSERT_TRUE(host.waitFor(guandanStateHas("/away", left), 30s));
    ASSERT_NO_FATAL_FAILURE(playToTheSettlement(peopleOf(programs, 0, 3)));
    EXPECT_TRUE(leaver.waitFor(guandanStateIs("/surface", "lobby")))
        << "a person who left mid-round was sent back to the table";
    EXPECT_TRUE(host.waitFor(guandanStateHas("/away", left)));
    ASSERT_TRUE(host.click(u"guandan-round-settlement-end-button"_s));
    ASSERT_NO_FATAL_FAILURE(guestsAreBackInTheirLobby(peopleOf(programs, 1, 3), first));
    EXPECT_TRUE(leaver.waitFor(Json{{"name", "guandan-room-" + first}, {"gone", true}}, 30s));

    // The next table, hosted by the person who sat north at the first, from
    // south; the others join it from their lobbies, the one who watched too.
    ProgramPeer &north = programs[1];
    // Once the notice that the table closed has gone.
    ASSERT_TRUE(north.waitFor(guandanStateIs("/message", "")));
    ASSERT_TRUE(north.click(u"guandan-create-room-button"_s));
    ASSERT_TRUE(north.click(u"guandan-robot-count-0"_s));
    ASSERT_TRUE(north.click(u"guandan-create-room-confirm-button"_s));
    ASSERT_TRUE(north.waitFor(guandanStateIs("/seats", Json{{"south", "player-3"}})))
        << "the new table's host sits at south";
    const std::string second = north.state(guandanScreen).value("room", "");
    ASSERT_NE(second, first);
    const People guests = {&programs[0], &programs[2], &watcher};
    for (ProgramPeer *guest : guests) {
        const QString listed = u"guandan-room-"_s + QString::fromStdString(second);
        ASSERT_TRUE(guest->waitShown(listed, 60s)) << guest->index();
        ASSERT_TRUE(guest->click(listed));
        ASSERT_TRUE(guest->waitFor(guandanStateIs("/room", second), 30s)) << guest->index();
        EXPECT_TRUE(guest->waitFor(guandanStateIs("/role", "player"))) << guest->index();
    }
    ASSERT_NO_FATAL_FAILURE(seatTheGuestsAndGetReady(north, guests));
    const People table = {&north, &programs[0], &programs[2], &watcher};
    for (ProgramPeer *person : table) {
        ASSERT_TRUE(person->waitFor(guandanStateIs("/phase", "playing"), 30s)) << person->index();
        // Nobody hands their turns to the robot at a new table until they ask.
        EXPECT_TRUE(person->waitFor(guandanStateIs("/delegated", false))) << person->index();
        EXPECT_TRUE(person->waitFor(guandanStateIs("/away", Json::array()))) << person->index();
    }
    const std::string opener = north.state(guandanScreen).value("turn", "");
    for (ProgramPeer *person : table) {
        if (person->state(guandanScreen).value("localPlayer", "") == opener) {
            EXPECT_TRUE(person->waitFor(guandanStateIs("/myTurn", true)));
            EXPECT_EQ(person->state(guandanScreen).value("hand", 0), 27)
                << "the robot played the first turn";
        }
    }

    ASSERT_TRUE(north.click(u"guandan-landscape-back-button"_s));
    EXPECT_TRUE(north.waitFor(Json{{"name", "guandan-leave-table-text"}, {"text", "牌桌会关闭"}}));
    ASSERT_TRUE(north.click(u"guandan-leave-table-confirm"_s));
    ASSERT_NO_FATAL_FAILURE(guestsAreBackInTheirLobby(guests, second));

    // Out of Guandan, every Game Center lists neither table.
    for (int i = 0; i < programs.size(); ++i) {
        ProgramPeer &person = programs[i];
        ASSERT_TRUE(person.click(u"guandan-overlay-controls-reveal"_s)) << i;
        ASSERT_TRUE(person.click(u"guandan-window-exit"_s)) << i;
        ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, gameCenter)) << i;
        ASSERT_TRUE(person.click(u"game-home-refresh"_s)) << i;
        for (const std::string &room : {first, second})
            EXPECT_TRUE(
                person.waitFor(Json{{"name", "game-join-room-" + room}, {"gone", true}}, 30s))
                << i << " lists " << room;
    }
}
