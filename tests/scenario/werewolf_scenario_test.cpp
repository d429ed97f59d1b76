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

} // namespace

TEST(WerewolfScenario, ThreePeopleJoinFromTheGameCenterPlayToAWinnerAndLeave)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer *seats[] = {&programs[1], &programs[2]};

    // The host starts a round of five, the smallest table.
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-werewolf"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/face", "setup")));
    ASSERT_TRUE(host.click(u"werewolf-remove-seat"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", "werewolf-seat-count"}, {"text", "5"}}));
    ASSERT_TRUE(host.click(u"werewolf-start-round"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/face", "moderator")));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/hosting", true)));
    const QString room = host.state(werewolfScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty());

    // Each finds the table in the Game Center, joins it, and is answered
    // with a seat of their own.
    QStringList players;
    for (ProgramPeer *seat : seats) {
        ASSERT_TRUE(seat->clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        ASSERT_TRUE(seat->waitShown(u"game-join-room-"_s + room, 30s));
        ASSERT_TRUE(seat->click(u"game-join-room-"_s + room));
        ASSERT_TRUE(seat->waitFor(werewolfStateIs("/face", "lanSeat"), 30s));
        ASSERT_TRUE(seat->waitFor(
            Json{{"state", werewolfScreen}, {"path", "/localPlayer"}, {"differs", ""}}, 30s));
        ASSERT_TRUE(seat->waitFor(werewolfStateIs("/phase", "night")));
        const Json table = seat->state(werewolfScreen);
        EXPECT_TRUE(table.contains("role")) << table.dump();
        players.append(table.value("localPlayer", QString()));
    }
    EXPECT_NE(players.at(0), players.at(1));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/lanSeats", 2), 30s));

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
    EXPECT_TRUE(seats[0]->waitFor(Json{{"state", werewolfScreen},
                                       {"path", "/status"},
                                       {"contains", "Host closed this table"}},
                                  30s));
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
