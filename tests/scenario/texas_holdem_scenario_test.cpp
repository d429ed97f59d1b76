// Three people on one LAN, each with the whole program: one opens Hold'em
// from the Game Center and sets up a table of three, the other two join it
// from the table's card in their Game Center (it waits to start, not yet in
// progress), and they play a hand to its end by clicking check or call, each
// on their own turn; a joiner asks for the next hand. A joiner presses Leave
// mid-hand and the table goes on with a robot in that seat; then the host
// leaves: the other seat is told the table closed, and both are back on
// their start pages, offering no table of their own: no Game Center lists a
// table or offers one to continue, and a start page's close leaves the
// window as the window's exit does. A guest killed on its turn is played by the robot and shown
// away, and started again takes its seat and cards back; a host killed sends every guest back to
// its start page, told why. A group invited from a chat is seated at the table its host set up from
// their invitations' "Join game". A device seated at another's table is listed by no Game Center as
// a host. At every wait the stacks and the pot on each device add up to the chips at the table.
#include "support/program_peers.h"

#include <gtest/gtest.h>

#include <map>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString holdemScreen = u"texas-holdem-session-game-screen"_s;
const QString holdemGate = u"texas-holdem-home-gate"_s;
// Every Hold'em table announces itself under this room id.
const QString holdemRoom = u"phone-demo-holdem"_s;
// The Game Center's card that offers this device's own table to continue.
const QString holdemContinued = u"game-recent-session-local-texas-holdem"_s;
constexpr qint64 holdemChipsAtTable = 3 * 1000;

Json holdemStateIs(const char *path, const Json &value)
{
    return Json{{"state", holdemScreen}, {"path", path}, {"equals", value}};
}

Json holdemStateDiffers(const char *path, const Json &value)
{
    return Json{{"state", holdemScreen}, {"path", path}, {"differs", value}};
}

// The Hold'em window comes back to its start page, saying why the table
// ended there.
::testing::AssertionResult holdemBackHomeTold(ProgramPeer &person, const char *notice,
                                              std::chrono::milliseconds timeout = 20s)
{
    if (auto home = person.waitFor(
            Json{{"state", holdemGate}, {"path", "/page"}, {"equals", "home"}}, timeout);
        !home)
        return home;
    return person.waitFor(Json{{"state", holdemGate}, {"path", "/notice"}, {"equals", notice}});
}

// No Game Center lists a Hold'em table, once refreshed.
void holdemListedNowhere(std::initializer_list<ProgramPeer *> people)
{
    for (ProgramPeer *person : people) {
        if (!person->read(u"game-home-refresh"_s).value("found", false)) {
            ASSERT_TRUE(person->clickHotspot(u"workspaceRail"_s, u"Game Center"_s))
                << "program " << person->index();
        }
        ASSERT_TRUE(person->click(u"game-home-refresh"_s)) << "program " << person->index();
        EXPECT_TRUE(person->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + holdemRoom)}, {"gone", true}}, 30s))
            << "program " << person->index();
    }
}

// What the person's table shows adds up to the chips at the table: every
// stack (bets are in the pot) and the pot in the middle.
::testing::AssertionResult holdemChipsAddUp(ProgramPeer &person)
{
    const Json table = person.state(holdemScreen);
    if (!table.contains("seats"))
        return ::testing::AssertionSuccess() << "no table shown";
    qint64 shown = table.value("pot", qint64(0));
    for (const Json &seat : table["seats"])
        shown += seat.value("stack", qint64(0));
    if (shown == holdemChipsAtTable)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "program " << person.index() << " shows " << shown << " chips: " << table.dump();
}

struct HoldemSeating
{
    ProgramPeer &host;
    // The devices at the table by the player each plays.
    std::map<std::string, ProgramPeer *> byPlayer;
};

// The person whose turn it is checks or calls; answers once their own table
// and the host's moved on. A robot's turn is played by the host alone.
::testing::AssertionResult holdemPlayOneTurn(HoldemSeating &table)
{
    const Json hosted = table.host.state(holdemScreen);
    const std::string turn = hosted.value("turn", "");
    const auto actor = table.byPlayer.find(turn);
    const Json moved{
        {"any", Json::array({holdemStateDiffers("/hand", hosted.value("hand", Json())),
                             holdemStateDiffers("/street", hosted.value("street", Json())),
                             holdemStateDiffers("/turn", turn)})}};
    if (actor == table.byPlayer.end())
        return table.host.waitFor(moved);
    ProgramPeer &person = *actor->second;
    // Their own table may show the turn a moment after the host's.
    if (auto shown = person.waitFor(holdemStateIs("/turn", turn), 30s); !shown)
        return shown;
    // The buttons fade, not disable, until an earlier action is confirmed.
    if (auto live = person.waitFor(holdemStateIs("/canAct", true)); !live)
        return live;
    for (const auto &[player, seat] : table.byPlayer) {
        if (auto adds = holdemChipsAddUp(*seat); !adds)
            return adds;
    }
    if (auto acted = person.click(u"texas-holdem-check-call-button"_s); !acted)
        return acted;
    if (auto taken = table.host.waitFor(moved, 30s); !taken)
        return taken;
    return person.waitFor(moved, 30s);
}

// Plays the current hand to its showdown or end on the host's table; every
// device at the table then shows the paid pot and its result.
void holdemPlayHandToItsEnd(HoldemSeating &table)
{
    const Json handOver{{"any", Json::array({holdemStateIs("/street", "showdown"),
                                             holdemStateIs("/street", "handComplete")})}};
    const qint64 hand = table.host.state(holdemScreen).value("hand", qint64(0));
    int turns = 0;
    for (; turns < 40; ++turns) {
        const Json hosted = table.host.state(holdemScreen);
        const std::string street = hosted.value("street", "");
        if (street == "showdown" || street == "handComplete")
            break;
        ASSERT_TRUE(holdemPlayOneTurn(table)) << "turn " << turns;
        ASSERT_EQ(table.host.state(holdemScreen).value("hand", qint64(0)), hand);
    }
    EXPECT_GT(turns, 0) << "the hand was played by nobody";
    for (const auto &[player, person] : table.byPlayer) {
        ASSERT_TRUE(person->waitFor(handOver, 30s)) << player;
        ASSERT_TRUE(person->waitFor(holdemStateIs("/paid", true))) << player;
        EXPECT_TRUE(person->waitFor(holdemStateIs("/pot", 0))) << player;
        EXPECT_TRUE(holdemChipsAddUp(*person)) << player;
        EXPECT_TRUE(person->waitShown(u"texas-holdem-result-label"_s)) << player;
    }
}

// The exit asks first only where it closes a table others sit at, or gives
// up a seat at another device's table.
::testing::AssertionResult holdemLeaveTheWindow(ProgramPeer &person, bool asked = true)
{
    if (auto pressed = person.click(u"texas-holdem-exit-game-button"_s); !pressed)
        return pressed;
    if (asked) {
        if (auto confirmed = person.click(u"game-exit-confirm"_s); !confirmed)
            return confirmed;
    }
    return person.waitFor(Json{{"name", holdemScreen}, {"gone", true}});
}

// The host sets up a table of three in its Hold'em window.
::testing::AssertionResult holdemSetUpATableOfThree(ProgramPeer &host)
{
    if (auto created = host.click(u"texas-holdem-home-create-room-button"_s); !created)
        return created;
    if (auto lobby = host.waitFor(holdemStateIs("/view", "lobby")); !lobby)
        return lobby;
    for (int seats = 10; seats > 3; --seats) {
        if (auto fewer = host.click(u"texas-holdem-seat-count-stepper-minus"_s); !fewer)
            return fewer;
    }
    return host.waitFor(Json{{"name", "texas-holdem-seat-count-stepper-value"}, {"text", "3"}});
}

// Once the host starts the table, each device is dealt the first hand with
// a seat of its own and shows the chips at the table.
void holdemStartTheTable(HoldemSeating &table, std::initializer_list<ProgramPeer *> people)
{
    ASSERT_TRUE(table.host.waitFor(holdemStateIs("/players", 3), 30s));
    ASSERT_TRUE(table.host.click(u"texas-holdem-start-table-button"_s));
    ASSERT_TRUE(table.host.waitFor(holdemStateIs("/view", "hostTable")));
    for (ProgramPeer *person : people) {
        if (person != &table.host) {
            ASSERT_TRUE(person->waitFor(holdemStateIs("/view", "snapshotTable"), 30s));
        }
        ASSERT_TRUE(person->waitFor(holdemStateIs("/hand", 1), 30s));
        const std::string player = person->state(holdemScreen).value("localPlayer", "");
        ASSERT_FALSE(player.empty());
        table.byPlayer[player] = person;
        EXPECT_TRUE(holdemChipsAddUp(*person));
    }
    ASSERT_EQ(table.byPlayer.size(), people.size()) << "each plays a seat of their own";
}

} // namespace

TEST(TexasHoldemScenario, ThreePeoplePlayHandsAJoinerLeavesAndTheHostsExitClosesTheTable)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &stays = programs[1];
    ProgramPeer &leaves = programs[2];

    // The host sets up a table of three from the Game Center.
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-texas_holdem"_s));
    ASSERT_TRUE(holdemSetUpATableOfThree(host));

    // Both find the table in their Game Center, waiting to start, and join
    // it from its card.
    const QString card = u"game-active-room-"_s + holdemRoom;
    for (ProgramPeer *guest : {&stays, &leaves}) {
        ASSERT_TRUE(guest->clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        ASSERT_TRUE(guest->waitShown(u"game-join-room-"_s + holdemRoom, 30s));
        EXPECT_TRUE(guest->waitFor(Json{{"name", card}, {"text", "Waiting to start"}}))
            << guest->read(card).dump();
        ASSERT_TRUE(guest->click(u"game-join-room-"_s + holdemRoom));
        ASSERT_TRUE(guest->waitFor(holdemStateIs("/view", "waitingForStart"), 30s));
    }
    HoldemSeating table{host, {}};
    ASSERT_NO_FATAL_FAILURE(holdemStartTheTable(table, {&host, &stays, &leaves}));
    EXPECT_EQ(host.state(holdemScreen)["seats"].size(), 3u);

    ASSERT_NO_FATAL_FAILURE(holdemPlayHandToItsEnd(table));

    // A joiner asks for the next hand; it is dealt on every table.
    ASSERT_TRUE(stays.click(u"texas-holdem-next-hand"_s));
    for (const auto &[player, person] : table.byPlayer) {
        ASSERT_TRUE(person->waitFor(holdemStateIs("/hand", 2), 30s)) << player;
        EXPECT_TRUE(person->waitFor(holdemStateIs("/paid", false))) << player;
        EXPECT_TRUE(holdemChipsAddUp(*person)) << player;
    }

    // A joiner presses Leave mid-hand: a robot plays the seat and the hand
    // goes on; the one who left is back on its start page.
    const std::string leaver = leaves.state(holdemScreen).value("localPlayer", "");
    ASSERT_TRUE(leaves.click(u"texas-holdem-leave-room-button"_s));
    ASSERT_TRUE(holdemBackHomeTold(leaves, "leftTable"));
    table.byPlayer.erase(leaver);
    ASSERT_NO_FATAL_FAILURE(holdemPlayHandToItsEnd(table));
    ASSERT_TRUE(stays.click(u"texas-holdem-next-hand"_s));
    for (const auto &[player, person] : table.byPlayer) {
        ASSERT_TRUE(person->waitFor(holdemStateIs("/hand", 3), 30s)) << player;
        EXPECT_TRUE(holdemChipsAddUp(*person)) << player;
    }
    // The table still runs, so the one who left sees it in progress in the
    // Game Center. Its own start page's close leaves the window, as the
    // window's exit does, and it has no table of its own to continue.
    ASSERT_TRUE(leaves.click(u"texas-holdem-home-close-button"_s));
    EXPECT_TRUE(leaves.waitFor(Json{{"name", holdemGate}, {"gone", true}}));
    ASSERT_TRUE(leaves.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(leaves.waitShown(u"game-join-room-"_s + holdemRoom, 30s));
    EXPECT_TRUE(leaves.waitFor(Json{{"name", card}, {"text", "In progress"}}))
        << leaves.read(card).dump();
    EXPECT_EQ(leaves.read(card).value("matches", 0), 1) << leaves.read(card).dump();
    EXPECT_FALSE(leaves.read(holdemContinued).value("found", true))
        << leaves.read(holdemContinued).dump();

    // The host leaves: the seat left is told the table closed and is back on
    // its start page. Nobody offers a table now: no Game Center lists one,
    // however often it looks.
    ASSERT_TRUE(holdemLeaveTheWindow(host));
    ASSERT_TRUE(holdemBackHomeTold(stays, "tableClosed", 30s));
    ASSERT_TRUE(stays.click(u"texas-holdem-home-close-button"_s));
    ASSERT_NO_FATAL_FAILURE(holdemListedNowhere({&host, &stays, &leaves}));
    for (ProgramPeer *person : {&host, &stays}) {
        EXPECT_FALSE(person->read(holdemContinued).value("found", true))
            << "program " << person->index() << ": " << person->read(holdemContinued).dump();
    }
}

// A guest's program is killed on its turn: within 30 s the table moves on
// with the robot in its seat, shown away on every device. Started again on
// the same home, it joins from its Game Center card and has its seat, its
// cards and its chips back. Then the host's program is killed: within 30 s
// every guest is told the host has gone and is back on its start page, and
// no Game Center lists the table.
TEST(TexasHoldemScenario, AKilledGuestComesBackToItsSeatAndAKilledHostSendsEveryoneHome)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-texas_holdem"_s));
    ASSERT_TRUE(holdemSetUpATableOfThree(host));
    for (ProgramPeer *guest : {&programs[1], &programs[2]}) {
        ASSERT_TRUE(guest->clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        ASSERT_TRUE(guest->waitShown(u"game-join-room-"_s + holdemRoom, 30s));
        ASSERT_TRUE(guest->click(u"game-join-room-"_s + holdemRoom));
        ASSERT_TRUE(guest->waitFor(holdemStateIs("/view", "waitingForStart"), 30s));
    }
    HoldemSeating table{host, {}};
    ASSERT_NO_FATAL_FAILURE(holdemStartTheTable(table, {&host, &programs[1], &programs[2]}));

    // Played on until it is a guest's turn.
    ProgramPeer *killed = nullptr;
    for (int turn = 0; turn < 20 && !killed; ++turn) {
        const std::string toAct = host.state(holdemScreen).value("turn", "");
        const auto seat = table.byPlayer.find(toAct);
        if (seat != table.byPlayer.end() && seat->second != &host) {
            killed = seat->second;
            break;
        }
        ASSERT_TRUE(holdemPlayOneTurn(table)) << "turn " << turn;
    }
    ASSERT_TRUE(killed) << "no guest's turn came";
    ProgramPeer &other = killed == &programs[1] ? programs[2] : programs[1];
    ASSERT_TRUE(killed->waitFor(holdemStateIs("/canAct", true)));
    const Json before = killed->state(holdemScreen);
    const std::string player = before.value("localPlayer", "");
    const qint64 hand = before.value("hand", qint64(0));
    killed->crash();

    // The robot plays the seat, shown away on every device.
    for (ProgramPeer *person : {&host, &other}) {
        EXPECT_TRUE(person->waitFor(
            Json{{"state", holdemScreen}, {"path", "/away"}, {"contains", player}}, 30s))
            << "program " << person->index();
    }
    EXPECT_TRUE(host.waitFor(holdemStateDiffers("/turn", player), 30s));

    // The others play on, never folding, up to the host's turn, where the
    // hand waits: the seat comes back to the hand it was dealt.
    const std::string hostPlayer = host.state(holdemScreen).value("localPlayer", "");
    HoldemSeating present{host, table.byPlayer};
    present.byPlayer.erase(player);
    for (int turn = 0; turn < 12; ++turn) {
        const Json hosted = host.state(holdemScreen);
        ASSERT_EQ(hosted.value("hand", qint64(0)), hand) << "the hand ended without the host";
        if (hosted.value("turn", "") == hostPlayer)
            break;
        ASSERT_TRUE(holdemPlayOneTurn(present)) << "turn " << turn;
    }
    ASSERT_EQ(host.state(holdemScreen).value("turn", ""), hostPlayer);

    // Started again, it joins from its Game Center card: its seat, its cards
    // and its chips are back, and nobody shows it away.
    ASSERT_TRUE(killed->startAgain()) << killed->error().toStdString();
    ASSERT_TRUE(killed->seesDevice(host.id(), 60s));
    ASSERT_TRUE(killed->clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(killed->waitShown(u"game-join-room-"_s + holdemRoom, 60s));
    ASSERT_TRUE(killed->click(u"game-join-room-"_s + holdemRoom));
    ASSERT_TRUE(killed->waitFor(holdemStateIs("/localPlayer", player), 30s))
        << killed->state(holdemScreen).dump();
    ASSERT_TRUE(killed->waitFor(holdemStateIs("/hand", hand)));
    const Json back = killed->state(holdemScreen);
    EXPECT_EQ(back["holeCards"].size(), 2u) << back.dump();
    EXPECT_EQ(back["holeCards"], before["holeCards"]);
    const Json hosted = host.state(holdemScreen);
    for (const Json &seat : hosted["seats"]) {
        if (seat.value("id", "") == player) {
            for (const Json &shown : back["seats"]) {
                if (shown.value("id", "") == player) {
                    EXPECT_EQ(shown["stack"], seat["stack"]);
                }
            }
        }
    }
    for (ProgramPeer *person : {&host, &other, killed})
        EXPECT_TRUE(person->waitFor(holdemStateIs("/away", Json::array()), 30s))
            << "program " << person->index();

    // The host's program is killed: every guest is told and sent home.
    host.crash();
    for (ProgramPeer *guest : {&other, killed}) {
        EXPECT_TRUE(holdemBackHomeTold(*guest, "hostGone", 30s)) << "program " << guest->index();
        ASSERT_TRUE(guest->click(u"texas-holdem-home-close-button"_s));
    }
    ASSERT_NO_FATAL_FAILURE(holdemListedNowhere({&other, killed}));
}

// A device that joins a table from its Game Center card sits there and hosts
// nothing: a Game Center open all along lists only the host's table, and so
// does the host's own.
TEST(TexasHoldemScenario, ADeviceSeatedAtAnotherTableIsListedByNobodyAsAHost)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    ProgramPeer &watcher = programs[2];
    const QString card = u"game-active-room-"_s + holdemRoom;
    ASSERT_TRUE(watcher.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(watcher.waitShown(u"game-home-screen"_s));

    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-texas_holdem"_s));
    ASSERT_TRUE(host.click(u"texas-holdem-home-create-room-button"_s));
    ASSERT_TRUE(host.waitFor(holdemStateIs("/view", "lobby")));

    ASSERT_TRUE(guest.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(guest.click(u"game-join-room-"_s + holdemRoom));
    ASSERT_TRUE(guest.waitFor(holdemStateIs("/view", "waitingForStart"), 30s));
    ASSERT_TRUE(host.waitFor(holdemStateIs("/players", 2), 30s));

    // The host's table, with both at it, is the only one listed.
    ASSERT_TRUE(watcher.waitFor(Json{{"name", card}, {"text", "2/10"}}, 30s));
    EXPECT_EQ(watcher.read(card).value("matches", 0), 1) << watcher.read(card).dump();
    // The host's own Game Center lists no table at all.
    ASSERT_TRUE(host.click(u"texas-holdem-close-button"_s));
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.waitShown(u"game-home-screen"_s));
    EXPECT_FALSE(host.read(card).value("found", true)) << host.read(card).dump();
}

// The host makes a group and invites it to Hold'em from its chat, then sets
// up a table in the window the invitation opened; the members press the
// invitation's "Join game" in their chats and are seated at that table. A
// hand is dealt and played, the chips adding up on every device.
TEST(TexasHoldemScenario, AGroupInvitationSeatsItsMembersAtTheHostsTableFromTheirChats)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    const QString group = u"Poker night"_s;
    ASSERT_TRUE(inviteNewGroup(host, group, u"texas_holdem"_s));
    ASSERT_TRUE(host.waitShown(u"texas-holdem-home-screen"_s, 30s));
    ASSERT_TRUE(holdemSetUpATableOfThree(host));

    for (int i = 1; i < 3; ++i) {
        ProgramPeer &member = programs[i];
        ASSERT_TRUE(joinGroupInvitation(member, group));
        ASSERT_TRUE(member.waitFor(holdemStateIs("/view", "waitingForStart"), 30s))
            << member.state(holdemScreen).dump();
    }
    HoldemSeating table{host, {}};
    ASSERT_NO_FATAL_FAILURE(holdemStartTheTable(table, {&host, &programs[1], &programs[2]}));
    ASSERT_NO_FATAL_FAILURE(holdemPlayHandToItsEnd(table));
}
