// Three people on one LAN, each with the whole program: one opens Werewolf
// from the Game Center and starts a round of five, which the others find in
// their Game Center and join from the table's card; the host seats them and
// moderates with the game's own fill-in for the seats nobody holds. The
// joined seats cast their own votes by clicking; the round plays to its
// winner, which every table shows, and the host deals a new game. A seat
// leaves, then the host, once asked: the other seat is told the table
// closed, and the table leaves every Game Center. A Game Center that was
// open all along, on a device that never sits, lists the table as it starts,
// follows its seats and lets it go when it closes.
#include "support/program_peers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString werewolfScreen = u"werewolf-game-screen"_s;

Json werewolfStateIs(const char *path, const Json &value)
{
    return Json{{"state", werewolfScreen}, {"path", path}, {"equals", value}};
}

Json werewolfStateHas(const char *path, const Json &value)
{
    return Json{{"state", werewolfScreen}, {"path", path}, {"contains", value}};
}

// The names shown that begin with `prefix`.
QStringList werewolfShownNames(ProgramPeer &person, const QString &prefix)
{
    const Json listed = person.command(Json{{"cmd", "list"}, {"prefix", prefix}});
    QStringList names;
    if (listed.contains("names")) {
        for (const Json &entry : listed["names"])
            names.append(entry.value("name", QString()));
    }
    return names;
}

// A joined seat that is alive votes for the first player it is offered and
// sees its vote taken by the host.
::testing::AssertionResult werewolfSeatVotes(ProgramPeer &seat)
{
    if (auto shown = seat.waitFor(werewolfStateIs("/phase", "voting"), 30s); !shown)
        return shown;
    // An eliminated seat is offered the vote too, and the host refuses it.
    if (!seat.state(werewolfScreen).value("localAlive", false))
        return ::testing::AssertionSuccess() << "eliminated";
    const QStringList targets = werewolfShownNames(seat, u"werewolf-lan-target-"_s);
    if (targets.isEmpty())
        return ::testing::AssertionFailure() << "a living seat is offered no vote";
    if (auto voted = seat.click(targets.first()); !voted)
        return voted;
    return seat.waitFor(werewolfStateIs("/chosen", "taken"), 30s);
}

// A person joins the table from the card the Game Center shows for it and
// is answered with a seat of their own at its first night; their player id.
::testing::AssertionResult werewolfJoinFromTheGameCenter(ProgramPeer &seat, const QString &room,
                                                         QString &player)
{
    const QString card = u"game-join-room-"_s + room;
    for (auto step :
         {seat.waitShown(card, 60s), seat.click(card),
          seat.waitFor(werewolfStateIs("/face", "lanSeat"), 30s),
          seat.waitFor(Json{{"state", werewolfScreen}, {"path", "/localPlayer"}, {"differs", ""}},
                       30s)}) {
        if (!step)
            return step;
    }
    const Json table = seat.state(werewolfScreen);
    if (!table.contains("role"))
        return ::testing::AssertionFailure() << "a seat shows no role: " << table.dump();
    player = table.value("localPlayer", QString());
    return ::testing::AssertionSuccess();
}

// The host starts a round of five, the smallest table, from its Game
// Center; the two others find it in theirs and sit at it. The room's id.
QString seatTwoAtAHostedTableOfFive(ProgramPeers &programs, QStringList &players)
{
    ProgramPeer &host = programs[0];
    EXPECT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    EXPECT_TRUE(host.click(u"game-home-open-werewolf"_s));
    EXPECT_TRUE(host.waitFor(werewolfStateIs("/face", "setup")));
    EXPECT_TRUE(host.click(u"werewolf-remove-seat"_s));
    EXPECT_TRUE(host.waitFor(Json{{"name", "werewolf-seat-count"}, {"text", "5"}}));
    EXPECT_TRUE(host.click(u"werewolf-start-round"_s));
    EXPECT_TRUE(host.waitFor(werewolfStateIs("/face", "moderator")));
    EXPECT_TRUE(host.waitFor(werewolfStateIs("/hosting", true)));
    const QString room = host.state(werewolfScreen).value("room", QString());
    if (room.isEmpty() || ::testing::Test::HasFailure())
        return {};
    for (int i : {1, 2}) {
        QString player;
        EXPECT_TRUE(programs[i].clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        EXPECT_TRUE(werewolfJoinFromTheGameCenter(programs[i], room, player)) << "program " << i;
        EXPECT_TRUE(programs[i].waitFor(werewolfStateIs("/phase", "night")));
        players.append(player);
    }
    EXPECT_NE(players.value(0), players.value(1));
    EXPECT_TRUE(host.waitFor(werewolfStateIs("/lanSeats", 2), 30s));
    return ::testing::Test::HasFailure() ? QString() : room;
}

} // namespace

TEST(WerewolfScenario, ThreePeopleJoinFromTheGameCenterPlayToAWinnerAndLeave)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer *seats[] = {&programs[1], &programs[2]};
    QStringList players;
    const QString room = seatTwoAtAHostedTableOfFive(programs, players);
    ASSERT_FALSE(room.isEmpty());

    for (int round = 0; round < 5; ++round) {
        const Json hosted = host.state(werewolfScreen);
        if (hosted.value("phase", "") == "resolved")
            break;
        ASSERT_EQ(hosted.value("phase", ""), "night") << hosted.dump();
        ASSERT_TRUE(host.click(u"werewolf-autofill-night"_s));
        ASSERT_TRUE(host.click(u"werewolf-resolve-night"_s));
        ASSERT_TRUE(
            host.waitFor(Json{{"any", Json::array({werewolfStateIs("/phase", "dayDiscussion"),
                                                   werewolfStateIs("/phase", "resolved")})}}));
        if (host.state(werewolfScreen).value("phase", "") == "resolved")
            break;
        ASSERT_TRUE(host.click(u"werewolf-finish-discussion"_s));
        ASSERT_TRUE(host.click(u"werewolf-begin-voting"_s));
        for (ProgramPeer *seat : seats)
            ASSERT_TRUE(werewolfSeatVotes(*seat)) << "program " << seat->index();
        ASSERT_TRUE(host.click(u"werewolf-autofill-votes"_s));
        ASSERT_TRUE(host.click(u"werewolf-resolve-vote"_s));
        ASSERT_TRUE(
            host.waitFor(Json{{"any", Json::array({werewolfStateIs("/phase", "night"),
                                                   werewolfStateIs("/phase", "resolved")})}}));
    }
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/phase", "resolved")));
    const Json hosted = host.state(werewolfScreen);
    ASSERT_TRUE(hosted.contains("winner")) << hosted.dump();
    EXPECT_TRUE(host.waitShown(u"werewolf-winner"_s));
    for (ProgramPeer *seat : seats) {
        ASSERT_TRUE(seat->waitFor(werewolfStateIs("/phase", "resolved"), 30s));
        EXPECT_TRUE(seat->waitFor(werewolfStateIs("/winner", hosted["winner"])));
        EXPECT_TRUE(seat->waitShown(u"werewolf-lan-winner"_s));
    }

    // A new game at the same table: the seats are dealt into its first night.
    ASSERT_TRUE(host.click(u"werewolf-play-again"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/phase", "night")));
    for (ProgramPeer *seat : seats) {
        EXPECT_TRUE(seat->waitFor(werewolfStateIs("/phase", "night"), 30s));
        EXPECT_TRUE(seat->waitFor(werewolfStateIs("/round", 1)));
    }

    // A seat leaves the table: the host no longer counts it.
    ASSERT_TRUE(seats[1]->click(u"werewolf-exit-button"_s));
    ASSERT_TRUE(seats[1]->waitFor(Json{{"name", werewolfScreen}, {"gone", true}}));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/lanSeats", 1), 30s));

    // The host leaves: the seat still there is told the table closed, and
    // once it leaves too no Game Center lists the table.
    // A seat is still taken: the host is asked first.
    ASSERT_TRUE(host.click(u"werewolf-exit-button"_s));
    ASSERT_TRUE(host.click(u"game-exit-confirm"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", werewolfScreen}, {"gone", true}}));
    EXPECT_TRUE(seats[0]->waitFor(werewolfStateHas("/status", "Host closed this table"), 30s));
    // Nothing waits on the closed table: the seat is back at the form.
    EXPECT_TRUE(seats[0]->waitFor(werewolfStateIs("/face", "setup")));
    ASSERT_TRUE(seats[0]->click(u"werewolf-exit-button"_s));
    for (ProgramPeer *person : {&host, seats[0], seats[1]}) {
        // A table joined from the Game Center leaves back to it.
        if (!person->read(u"game-home-screen"_s).value("found", false)) {
            ASSERT_TRUE(person->clickHotspot(u"workspaceRail"_s, u"Game Center"_s))
                << "program " << person->index();
        }
        ASSERT_TRUE(person->waitShown(u"game-home-screen"_s));
        EXPECT_TRUE(person->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + room)}, {"gone", true}}, 30s))
            << "program " << person->index();
    }
}

// One device keeps its Game Center open and never sits: the table shows up
// there as it starts, its card follows the seats taken, and it goes as the
// host closes it, without a refresh.
TEST(WerewolfScenario, AnOpenGameCenterFollowsATableFromItsStartToItsClose)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &seat = programs[1];
    ProgramPeer &watcher = programs[2];
    ASSERT_TRUE(watcher.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(watcher.waitShown(u"game-home-screen"_s));

    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-werewolf"_s));
    ASSERT_TRUE(host.click(u"werewolf-remove-seat"_s));
    ASSERT_TRUE(host.click(u"werewolf-start-round"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/hosting", true)));
    const QString room = host.state(werewolfScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty());
    const QString card = u"game-active-room-"_s + room;
    EXPECT_TRUE(watcher.waitFor(Json{{"name", card}, {"text", "0/5"}}, 30s));

    ASSERT_TRUE(seat.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(seat.click(u"game-join-room-"_s + room));
    ASSERT_TRUE(seat.waitFor(werewolfStateIs("/face", "lanSeat"), 30s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/lanSeats", 1), 30s));
    EXPECT_TRUE(watcher.waitFor(Json{{"name", card}, {"text", "1/5"}}, 30s));

    ASSERT_TRUE(host.click(u"werewolf-exit-button"_s));
    ASSERT_TRUE(host.click(u"game-exit-confirm"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", werewolfScreen}, {"gone", true}}));
    // The seat is told the host closed the table (not that it went quiet),
    // and the card leaves the Game Center with it, not with the rooms a
    // Game Center drops once they fall silent.
    EXPECT_TRUE(seat.waitFor(werewolfStateHas("/status", "Host closed this table"), 30s));
    EXPECT_TRUE(watcher.waitFor(Json{{"name", card}, {"gone", true}}, 30s));
}

// The host makes a group and invites it to a round of five; the members press
// the invitation's "Join game" in their chats and are seated at that table.
TEST(WerewolfScenario, AGroupInvitationOpensTheTableItsMembersJoinFromTheirChats)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    const QString group = u"Friday night"_s;
    ASSERT_TRUE(inviteNewGroup(host, group, u"werewolf"_s));
    // The variant: the first row, Werewolf.
    ASSERT_TRUE(host.click(u"game-picker-row-0"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/face", "setup"), 30s));
    ASSERT_TRUE(host.click(u"werewolf-remove-seat"_s));
    ASSERT_TRUE(host.click(u"werewolf-start-round"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/hosting", true), 30s))
        << host.state(werewolfScreen).dump();
    const QString room = host.state(werewolfScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty()) << host.state(werewolfScreen).dump();

    for (int i = 1; i < 3; ++i) {
        ProgramPeer &member = programs[i];
        ASSERT_TRUE(joinGroupInvitation(member, group));
        ASSERT_TRUE(member.waitFor(werewolfStateIs("/room", room), 30s))
            << member.state(werewolfScreen).dump();
        ASSERT_TRUE(member.waitFor(werewolfStateIs("/face", "lanSeat"), 30s))
            << member.state(werewolfScreen).dump();
    }
    EXPECT_TRUE(host.waitFor(werewolfStateIs("/lanSeats", 2), 30s))
        << host.state(werewolfScreen).dump();
}

// A seated device's program is killed at night: once it has been quiet, the
// moderator's table and the other seat show its player away, and the night
// is resolved without it. Started again on the same home, it joins from its
// Game Center card and holds its seat, role and life again. Then the host's
// program is killed: each seat is told the host has gone and is back at the
// Werewolf form, and no Game Center lists the table any more.
TEST(WerewolfScenario, ASeatKilledIsShownAwayAndRetakenAndAKilledHostSendsEveryoneBack)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &other = programs[1];
    ProgramPeer &killed = programs[2];
    QStringList players;
    const QString room = seatTwoAtAHostedTableOfFive(programs, players);
    ASSERT_FALSE(room.isEmpty());
    const QString player = players.at(1);
    const Json role = killed.state(werewolfScreen)["role"];

    killed.crash();
    for (ProgramPeer *person : {&host, &other})
        ASSERT_TRUE(person->waitFor(werewolfStateHas("/away", player), 30s))
            << "program " << person->index();
    // The table moves on without it.
    ASSERT_TRUE(host.click(u"werewolf-autofill-night"_s));
    ASSERT_TRUE(host.click(u"werewolf-resolve-night"_s));
    ASSERT_TRUE(host.waitFor(Json{{"any", Json::array({werewolfStateIs("/phase", "dayDiscussion"),
                                                       werewolfStateIs("/phase", "resolved")})}}));
    const Json moved = host.state(werewolfScreen);
    EXPECT_TRUE(other.waitFor(werewolfStateIs("/phase", moved["phase"]), 30s));

    // Started again, it joins from its Game Center card: its seat, role and
    // the table as it stands now, and nobody shows it away any more.
    ASSERT_TRUE(killed.startAgain()) << killed.error().toStdString();
    ASSERT_TRUE(killed.seesDevice(host.id(), 60s));
    ASSERT_TRUE(killed.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    QString again;
    ASSERT_TRUE(werewolfJoinFromTheGameCenter(killed, room, again));
    EXPECT_EQ(again, player);
    EXPECT_TRUE(killed.waitFor(werewolfStateIs("/role", role)));
    EXPECT_TRUE(killed.waitFor(werewolfStateIs("/phase", moved["phase"])));
    EXPECT_TRUE(killed.waitFor(werewolfStateIs("/alive", moved["alive"])));
    for (ProgramPeer *person : {&host, &other, &killed})
        EXPECT_TRUE(person->waitFor(werewolfStateIs("/away", Json::array()), 30s))
            << "program " << person->index();

    // The host's program is killed: each seat is told and is back at the
    // form; the table leaves every Game Center.
    host.crash();
    for (ProgramPeer *seat : {&other, &killed}) {
        EXPECT_TRUE(seat->waitFor(werewolfStateHas("/status", "The host has gone"), 30s))
            << "program " << seat->index();
        EXPECT_TRUE(seat->waitFor(werewolfStateIs("/face", "setup")));
    }
    for (ProgramPeer *seat : {&other, &killed}) {
        ASSERT_TRUE(seat->click(u"werewolf-exit-button"_s));
        ASSERT_TRUE(seat->waitShown(u"game-home-screen"_s)) << "program " << seat->index();
        EXPECT_TRUE(seat->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + room)}, {"gone", true}}, 30s))
            << "program " << seat->index();
    }
}
