// People on one LAN, each with the whole program, play Color Clash by
// clicking their cards and the draw and pass buttons. Two join a table from
// its card in their Game Center, play a round to its end and the next after
// a joiner's rematch; one leaves and a robot plays the seat on; the host's
// exit asks first and, confirmed, closes the room for the seat still there
// and takes the table off every Game Center. A group invited from a chat
// joins the invited room from its invitation and plays a round. A guest's
// program killed on its turn is played by the robot and, started again,
// takes its seat back; the host's program killed sends every guest back to
// its Game Center with word of it.
#include "support/await.h"
#include "support/program_peers.h"

#include <gtest/gtest.h>

#include <map>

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

// The devices at a table by the seat each plays.
using ClashSeating = std::map<std::string, ProgramPeer *>;

// The seat `player` on the host's table, as the summary lists it.
Json clashSeat(const Json &table, const std::string &player)
{
    for (const Json &seat : table.value("players", Json::array())) {
        if (seat.value("id", "") == player)
            return seat;
    }
    return Json::object();
}

// Plays moves on the host's table until `done` holds for it or the round is
// over: the person whose turn it is moves; a robot's turn (a seat nobody
// holds) is the host's alone.
void playUntil(ProgramPeer &host, const ClashSeating &seats,
               const std::function<bool(const Json &)> &done)
{
    for (int move = 0; move < 300; ++move) {
        const Json table = host.state(clashScreen);
        if (table.value("phase", "") == "roundOver" || done(table))
            return;
        const auto person = seats.find(table.value("turn", ""));
        if (person == seats.end()) {
            ASSERT_TRUE(
                host.waitFor(Json{{"any", Json::array({Json{{"state", clashScreen},
                                                            {"path", "/turnSequence"},
                                                            {"differs", table["turnSequence"]}},
                                                       stateIs("/phase", "roundOver")})}}))
                << "a robot's move, move " << move;
            continue;
        }
        ASSERT_TRUE(playOneMove(*person->second)) << person->first << ", move " << move;
    }
    FAIL() << "the round never ended";
}

// Plays the current round to its end; every device at the table then shows
// the same result.
void playRoundToItsEnd(ProgramPeer &host, const ClashSeating &seats)
{
    ASSERT_NO_FATAL_FAILURE(playUntil(host, seats, [](const Json &) { return false; }));
    const Json hosted = host.state(clashScreen);
    ASSERT_TRUE(hosted.contains("winner")) << hosted.dump();
    for (const auto &[player, person] : seats) {
        ASSERT_TRUE(person->waitFor(stateIs("/phase", "roundOver"), 30s)) << player;
        EXPECT_TRUE(person->waitShown(u"color-clash-round-result-summary"_s)) << player;
        const Json shown = person->state(clashScreen);
        EXPECT_EQ(shown["winner"], hosted["winner"]) << player;
        EXPECT_EQ(shown["players"], hosted["players"]) << player;
    }
}

// The host opens Color Clash from the Game Center and starts a LAN table for
// the host and `people` others with five cards each; answers the room's id.
QString hostALanTableFromTheGameCenter(ProgramPeer &host, int people)
{
    EXPECT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    EXPECT_TRUE(host.click(u"game-home-open-color_clash"_s));
    EXPECT_TRUE(host.click(u"color-clash-create-lan-room"_s));
    EXPECT_TRUE(host.click(u"color-clash-settings-button"_s));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(host.click(u"color-clash-stepper-cards-minus"_s));
    // Three robots at first; each other person takes a robot's seat.
    for (int robots = 3; robots > people; --robots)
        EXPECT_TRUE(host.click(u"color-clash-stepper-bots-minus"_s));
    EXPECT_TRUE(host.click(u"color-clash-settings-apply"_s));
    EXPECT_TRUE(host.waitFor(stateIs("/mode", "host")));
    return QString::fromStdString(host.state(clashScreen).value("room", ""));
}

// A person finds the table in their Game Center and takes a seat at it.
::testing::AssertionResult joinFromTheGameCenter(ProgramPeer &person, const QString &room)
{
    for (const auto &step : std::initializer_list<std::function<::testing::AssertionResult()>>{
             [&] { return person.clickHotspot(u"workspaceRail"_s, u"Game Center"_s); },
             [&] { return person.waitShown(u"game-join-room-"_s + room, 30s); },
             [&] { return person.click(u"game-join-room-"_s + room); },
             [&] { return person.waitFor(stateIs("/status", "joined"), 30s); },
             [&] { return person.waitFor(stateIs("/room", room)); }}) {
        if (auto done = step(); !done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

// The host starts a table from the Game Center for itself and the guests,
// who join it from their cards; answers the room and who plays which seat.
void seatAtANewTable(ProgramPeer &host, std::initializer_list<ProgramPeer *> guests, QString &room,
                     ClashSeating &seats)
{
    room = hostALanTableFromTheGameCenter(host, int(guests.size()));
    ASSERT_FALSE(room.isEmpty());
    seats[host.state(clashScreen).value("localPlayer", "")] = &host;
    for (ProgramPeer *guest : guests) {
        ASSERT_TRUE(joinFromTheGameCenter(*guest, room)) << "program " << guest->index();
        seats[guest->state(clashScreen).value("localPlayer", "")] = guest;
    }
    ASSERT_EQ(seats.size(), guests.size() + 1) << "each holds a seat of their own";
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

TEST(ColorClashScenario, ThreePlayAgainAJoinerLeavesAndTheHostsConfirmedExitClosesTheRoom)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &stays = programs[1];
    ProgramPeer &leaves = programs[2];

    QString room;
    ClashSeating seats;
    ASSERT_NO_FATAL_FAILURE(seatAtANewTable(host, {&stays, &leaves}, room, seats));
    ASSERT_NO_FATAL_FAILURE(playRoundToItsEnd(host, seats));

    // A joiner asks for the next round with the round-over button (a new
    // match once a score reached the target); the host deals it and every
    // table shows it.
    ASSERT_TRUE(stays.click(u"color-clash-overlay-rematch-button"_s));
    ASSERT_TRUE(host.waitFor(stateIs("/phase", "playing"), 30s));
    const Json dealt = host.state(clashScreen);
    for (const auto &[player, person] : seats) {
        EXPECT_TRUE(person->waitFor(stateIs("/phase", "playing"), 30s)) << player;
        EXPECT_TRUE(person->waitFor(stateIs("/round", dealt["round"]))) << player;
    }

    // A joiner leaves: back in the Game Center, where the table still runs,
    // and a robot plays the seat so the round goes on for the others.
    const std::string leaver = leaves.state(clashScreen).value("localPlayer", "");
    const Json seatLeft = clashSeat(host.state(clashScreen), leaver);
    ASSERT_TRUE(leaves.click(u"color-clash-exit-button"_s));
    ASSERT_TRUE(leaves.waitFor(Json{{"name", clashScreen}, {"gone", true}}));
    ASSERT_TRUE(leaves.waitShown(u"game-home-screen"_s));
    EXPECT_TRUE(leaves.waitShown(u"game-join-room-"_s + room, 30s));
    seats.erase(leaver);
    ASSERT_NO_FATAL_FAILURE(playUntil(host, seats, [&](const Json &table) {
        return clashSeat(table, leaver)["cards"] != seatLeft["cards"];
    }));
    EXPECT_NE(clashSeat(host.state(clashScreen), leaver)["cards"], seatLeft["cards"])
        << "the robot never played the seat left";

    // The host's exit asks first; keeping the table changes nothing.
    ASSERT_TRUE(host.click(u"color-clash-exit-button"_s));
    ASSERT_TRUE(host.waitShown(u"color-clash-close-room-dialog"_s));
    ASSERT_TRUE(host.click(u"color-clash-close-room-cancel"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", "color-clash-close-room-dialog"}, {"gone", true}}));
    EXPECT_TRUE(host.waitFor(stateIs("/mode", "host")));
    ASSERT_TRUE(playOneMove(host.state(clashScreen).value("myTurn", false) ? host : stays));

    // Confirmed, it closes the room: the seat still there is told, and once
    // it leaves too no Game Center lists the table.
    ASSERT_TRUE(host.click(u"color-clash-exit-button"_s));
    ASSERT_TRUE(host.click(u"color-clash-close-room-confirm"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", clashScreen}, {"gone", true}}));
    ASSERT_TRUE(stays.waitFor(stateIs("/status", "roomClosed"), 30s));
    EXPECT_TRUE(stays.waitFor(Json{{"name", "color-clash-lan-status"}, {"text", "Room closed."}}));
    ASSERT_TRUE(stays.click(u"color-clash-lan-leave-button"_s));
    // Opened from the Game Center's own list, the host's table exits to the
    // chats; the joiners' back to the Game Center.
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    for (ProgramPeer *person : {&host, &stays, &leaves}) {
        ASSERT_TRUE(person->waitShown(u"game-home-screen"_s)) << "program " << person->index();
        EXPECT_TRUE(person->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + room)}, {"gone", true}}, 30s))
            << "program " << person->index();
    }
}

// The host makes a group and invites it to Color Clash from its chat: the
// host's table opens on the invited room at once, the members press the
// invitation's "Join game" in their chats, take seats and play a round.
TEST(ColorClashScenario, AGroupInvitationOpensTheRoomItsMembersJoinFromTheirChatsAndPlay)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    const QString group = u"Card night"_s;
    ASSERT_TRUE(inviteNewGroup(host, group, u"color_clash"_s));
    ASSERT_TRUE(host.waitFor(stateIs("/mode", "host"), 30s)) << host.state(clashScreen).dump();
    const QString room = QString::fromStdString(host.state(clashScreen).value("room", ""));
    EXPECT_NE(room, u"local-color-clash"_s) << "the invited room, not the default one";
    // A short deal for the three of them.
    ASSERT_TRUE(host.click(u"color-clash-settings-button"_s));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(host.click(u"color-clash-stepper-cards-minus"_s));
    ASSERT_TRUE(host.click(u"color-clash-stepper-bots-minus"_s));
    ASSERT_TRUE(host.click(u"color-clash-settings-apply"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", "color-clash-settings-apply"}, {"gone", true}}));
    ASSERT_EQ(host.state(clashScreen)["players"].size(), 3u);

    ClashSeating seats;
    seats[host.state(clashScreen).value("localPlayer", "")] = &host;
    for (int i = 1; i < 3; ++i) {
        ProgramPeer &member = programs[i];
        ASSERT_TRUE(joinGroupInvitation(member, group));
        ASSERT_TRUE(member.waitFor(stateIs("/status", "joined"), 30s))
            << member.state(clashScreen).dump();
        ASSERT_TRUE(member.waitFor(stateIs("/room", room)));
        seats[member.state(clashScreen).value("localPlayer", "")] = &member;
    }
    ASSERT_EQ(seats.size(), 3u) << "each holds a seat of their own";
    ASSERT_NO_FATAL_FAILURE(playRoundToItsEnd(host, seats));
}

// A guest's program is killed on its turn: within half a minute the host's
// robot has played the seat and every table shows the player away. Started
// again on the same home, the program joins from its Game Center card and
// holds its seat and hand again. Then the host's program is killed: every
// guest is told so, is back in its Game Center, and no Game Center lists the
// table any more.
TEST(ColorClashScenario, AKilledGuestIsPlayedByTheRobotAndRetakesItsSeatAndAKilledHostSendsAllHome)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &stays = programs[1];
    ProgramPeer &killed = programs[2];

    QString room;
    ClashSeating seats;
    ASSERT_NO_FATAL_FAILURE(seatAtANewTable(host, {&stays, &killed}, room, seats));
    const std::string hostPlayer = host.state(clashScreen).value("localPlayer", "");
    const std::string player = killed.state(clashScreen).value("localPlayer", "");
    ASSERT_NO_FATAL_FAILURE(playUntil(
        host, seats, [&](const Json &table) { return table.value("turn", "") == player; }));
    const Json waiting = host.state(clashScreen);
    ASSERT_EQ(waiting.value("turn", ""), player) << "the round ended first";

    killed.crash();
    for (ProgramPeer *person : {&host, &stays})
        ASSERT_TRUE(person->waitFor(
            Json{{"state", clashScreen}, {"path", "/away"}, {"contains", player}}, 30s))
            << "program " << person->index();
    ASSERT_TRUE(host.waitFor(Json{{"state", clashScreen},
                                  {"path", "/turnSequence"},
                                  {"differs", waiting["turnSequence"]}},
                             30s))
        << "the table still waits on the killed seat";
    // The others play on up to the host's turn, the robot playing the seat.
    seats.erase(player);
    ASSERT_NO_FATAL_FAILURE(playUntil(
        host, seats, [&](const Json &table) { return table.value("turn", "") == hostPlayer; }));
    ASSERT_EQ(host.state(clashScreen).value("phase", ""), "playing");

    ASSERT_TRUE(killed.startAgain()) << killed.error().toStdString();
    ASSERT_TRUE(killed.seesDevice(host.id(), 60s));
    ASSERT_TRUE(joinFromTheGameCenter(killed, room));
    EXPECT_TRUE(killed.waitFor(stateIs("/localPlayer", player)));
    for (ProgramPeer *person : {&host, &stays, &killed})
        EXPECT_TRUE(person->waitFor(stateIs("/away", Json::array()), 30s))
            << "program " << person->index();
    const Json hosted = host.state(clashScreen);
    const Json back = killed.state(clashScreen);
    EXPECT_EQ(back["players"], hosted["players"]);
    EXPECT_EQ(back["hand"].size(), clashSeat(hosted, player)["cards"].get<std::size_t>());

    host.crash();
    for (ProgramPeer *guest : {&stays, &killed})
        EXPECT_TRUE(guest->waitFor(
            Json{{"name", "snackBarText"}, {"text", "The host has gone; this table is closed."}},
            30s))
            << "program " << guest->index();
    for (ProgramPeer *guest : {&stays, &killed}) {
        EXPECT_TRUE(guest->waitFor(Json{{"name", clashScreen}, {"gone", true}}))
            << "program " << guest->index();
        EXPECT_TRUE(guest->waitShown(u"game-home-screen"_s)) << "program " << guest->index();
        EXPECT_TRUE(guest->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + room)}, {"gone", true}}, 30s))
            << "program " << guest->index();
    }
}
