// Three people on one LAN, each with the whole program: one opens Drawing
// Telephone from the Game Center and opens a LAN room, the others find it in
// their Game Center and join from its card, and the host starts the round.
// Each writes a prompt, draws the clue they are handed with a mouse drag on
// the sketch pad, and types a guess, pressing Submit each time; every device
// reveals the same chains with every step handed in, the drawings holding
// the strokes that were dragged. A joined person asks for another round and
// it is dealt to all three. Then one's program is killed before its prompt
// and started again, a person closes the screen mid-round, and the host's
// program is killed; each time the others are not kept waiting. A group's
// members join the room its invitation opened from their chats, play a
// round, and the host closes the room once asked, which leaves every Game
// Center.
#include "support/program_peers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString sketchScreen = u"drawing-telephone-game-screen"_s;

Json sketchStateIs(const char *path, const Json &value)
{
    return Json{{"state", sketchScreen}, {"path", path}, {"equals", value}};
}

// A zigzag over the middle of the pad.
const QList<QPointF> sketchZigzag = {{0.2, 0.3}, {0.4, 0.7}, {0.6, 0.3}, {0.8, 0.7}};

::testing::AssertionResult sketchPlayATurn(ProgramPeer &person, const char *step,
                                           const QString &words)
{
    if (auto shown = person.waitFor(sketchStateIs("/step", step), 30s); !shown)
        return shown;
    if (QString::fromLatin1(step) == u"drawing"_s) {
        if (auto drawn = person.drag(u"drawing-telephone-sketch-canvas"_s, sketchZigzag); !drawn)
            return drawn;
        if (auto kept = person.waitFor(sketchStateIs("/strokes", 1)); !kept)
            return kept;
        return person.click(u"drawing-telephone-submit-drawing"_s);
    }
    const bool prompt = QString::fromLatin1(step) == u"prompt"_s;
    if (auto typed = person.type(prompt ? u"drawing-telephone-prompt-field"_s
                                        : u"drawing-telephone-guess-field"_s,
                                 words, true);
        !typed)
        return typed;
    return person.click(prompt ? u"drawing-telephone-submit-prompt"_s
                               : u"drawing-telephone-submit-guess"_s);
}

// Everyone takes each turn before anyone takes the next, to the reveal.
void sketchPlayARound(ProgramPeer *const (&people)[3])
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sketchPlayATurn(*people[i], "prompt", u"a kite over hill %1"_s.arg(i + 1)))
            << i;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sketchPlayATurn(*people[i], "drawing", QString())) << i;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sketchPlayATurn(*people[i], "guess", u"a bird %1"_s.arg(i + 1))) << i;
    for (ProgramPeer *person : people)
        ASSERT_TRUE(person->waitFor(sketchStateIs("/phase", "reveal"), 30s))
            << "program " << person->index();
}

} // namespace

TEST(DrawingTelephoneScenario, ThreePeoplePlayAndNoOneWaitsOnADeviceKilledOrLeavingOrAKilledHost)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer *people[] = {&programs[0], &programs[1], &programs[2]};

    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-drawing_telephone"_s));
    ASSERT_TRUE(host.click(u"drawing-telephone-create-lan-room"_s));
    ASSERT_TRUE(host.waitFor(sketchStateIs("/mode", "lanHost")));
    const QString room = host.state(sketchScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty());

    for (ProgramPeer *guest : {people[1], people[2]}) {
        ASSERT_TRUE(guest->clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
        ASSERT_TRUE(guest->waitShown(u"game-join-room-"_s + room, 30s));
        ASSERT_TRUE(guest->click(u"game-join-room-"_s + room));
        ASSERT_TRUE(guest->waitFor(sketchStateIs("/joined", true), 30s));
    }
    ASSERT_TRUE(host.waitFor(sketchStateIs("/lanPlayers", 3), 30s));
    ASSERT_TRUE(host.click(u"drawing-telephone-start-round"_s));

    ASSERT_NO_FATAL_FAILURE(sketchPlayARound(people));
    EXPECT_TRUE(host.waitShown(u"drawing-telephone-again"_s));
    const Json revealed = host.state(sketchScreen)["chains"];
    ASSERT_EQ(revealed.size(), 3u) << revealed.dump();
    for (const Json &chain : revealed) {
        ASSERT_EQ(chain.size(), 3u) << chain.dump();
        EXPECT_EQ(chain[0].value("kind", ""), "prompt");
        EXPECT_TRUE(chain[0].value("text", "").starts_with("a kite over hill")) << chain.dump();
        EXPECT_EQ(chain[1].value("kind", ""), "drawing");
        EXPECT_EQ(chain[1].value("strokes", 0), 1) << chain.dump();
        // Every step of the drag is in the stroke, its start included.
        EXPECT_GE(chain[1].value("points", 0), 20) << chain.dump();
        EXPECT_EQ(chain[2].value("kind", ""), "guess");
        EXPECT_TRUE(chain[2].value("text", "").starts_with("a bird")) << chain.dump();
    }
    for (ProgramPeer *person : {people[1], people[2]})
        EXPECT_EQ(person->state(sketchScreen)["chains"], revealed) << person->index();

    // A joined person asks for another round; all three get their prompt.
    ASSERT_TRUE(people[1]->click(u"drawing-telephone-again"_s));
    for (ProgramPeer *person : people) {
        EXPECT_TRUE(person->waitFor(sketchStateIs("/step", "prompt"), 30s))
            << "program " << person->index();
        EXPECT_TRUE(person->waitFor(sketchStateIs("/phase", "prompting")));
    }
    EXPECT_TRUE(host.waitFor(sketchStateIs("/round", 1)));

    // A guest's program is killed before its prompt: once it is silent the
    // round goes on without it (its prompt and drawing go in empty), and
    // both others show it away.
    ProgramPeer &killed = *people[2];
    const std::string killedId = killed.id().toStdString();
    killed.crash();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sketchPlayATurn(*people[i], "prompt", u"a hat %1"_s.arg(i + 1))) << i;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(people[i]->waitFor(sketchStateIs("/away", Json::array({killedId})), 30s))
            << "program " << i;
        EXPECT_TRUE(people[i]->waitFor(sketchStateIs("/phase", "drawing"), 30s)) << "program " << i;
    }

    // Started again on the same home, it joins from its Game Center card and
    // has its chain back: no one shows it away, and its guess comes to it.
    ASSERT_TRUE(killed.startAgain()) << killed.error().toStdString();
    ASSERT_TRUE(killed.seesDevice(host.id(), 60s));
    ASSERT_TRUE(killed.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(killed.waitShown(u"game-join-room-"_s + room, 60s));
    ASSERT_TRUE(killed.click(u"game-join-room-"_s + room));
    ASSERT_TRUE(killed.waitFor(sketchStateIs("/joined", true), 30s));
    EXPECT_TRUE(killed.waitFor(sketchStateIs("/phase", "drawing"), 30s));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(people[i]->waitFor(sketchStateIs("/away", Json::array()), 30s))
            << "program " << i;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sketchPlayATurn(*people[i], "drawing", QString())) << i;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sketchPlayATurn(*people[i], "guess", u"a cap %1"_s.arg(i + 1))) << i;
    for (ProgramPeer *person : people)
        ASSERT_TRUE(person->waitFor(sketchStateIs("/phase", "reveal"), 30s))
            << "program " << person->index();
    const Json again = host.state(sketchScreen)["chains"];
    int skipped = 0;
    for (const Json &chain : again) {
        for (const Json &step : chain) {
            if (step.value("player", "") == killedId)
                skipped += step.value("text", "x").empty() || step.value("strokes", 1) == 0;
        }
    }
    EXPECT_EQ(skipped, 2) << again.dump();
    EXPECT_EQ(killed.state(sketchScreen)["chains"], again);

    // A person closes the screen mid-round: the round goes on without them.
    ASSERT_TRUE(people[1]->click(u"drawing-telephone-again"_s));
    ASSERT_TRUE(people[1]->waitFor(sketchStateIs("/step", "prompt"), 30s));
    ASSERT_TRUE(people[1]->click(u"drawing-telephone-close-button"_s));
    ASSERT_TRUE(people[1]->waitFor(Json{{"name", sketchScreen}, {"gone", true}}));
    EXPECT_TRUE(host.waitFor(sketchStateIs("/lanPlayers", 2), 30s));
    for (ProgramPeer *person : {people[0], people[2]})
        ASSERT_TRUE(sketchPlayATurn(*person, "prompt", u"a fox"_s)) << person->index();
    EXPECT_TRUE(host.waitFor(sketchStateIs("/phase", "drawing"), 30s));

    // The host's program is killed: the one still in the room is told, is
    // out of the round, and no Game Center lists the room.
    host.crash();
    EXPECT_TRUE(killed.waitFor(sketchStateIs("/joined", false), 30s));
    EXPECT_TRUE(
        killed.waitFor(sketchStateIs("/notice", "The host has gone quiet. This room is over.")));
    EXPECT_TRUE(killed.waitFor(Json{{"name", "drawing-telephone-room-heading"},
                                    {"text", "The host has gone quiet. This room is over."}}));
    EXPECT_FALSE(killed.state(sketchScreen).contains("phase")) << killed.state(sketchScreen).dump();
    ASSERT_TRUE(killed.click(u"drawing-telephone-close-button"_s));
    for (ProgramPeer *person : {people[1], people[2]}) {
        ASSERT_TRUE(person->clickHotspot(u"workspaceRail"_s, u"Game Center"_s))
            << "program " << person->index();
        EXPECT_TRUE(person->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + room)}, {"gone", true}}, 30s))
            << "program " << person->index();
    }
}

// The host makes a group and invites it to Drawing Telephone: the host's
// screen opens the invited room, the members press the invitation's "Join
// game" in their chats and are in it, and a round plays to its reveal.
TEST(DrawingTelephoneScenario, AGroupInvitationOpensTheRoomItsMembersJoinAndItsHostCloses)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer *const people[] = {&programs[0], &programs[1], &programs[2]};
    const QString group = u"Sketch club"_s;
    ASSERT_TRUE(inviteNewGroup(host, group, u"drawing_telephone"_s));
    ASSERT_TRUE(host.waitFor(sketchStateIs("/mode", "lanHost"), 30s))
        << host.state(sketchScreen).dump();
    const QString room = host.state(sketchScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty()) << host.state(sketchScreen).dump();

    for (ProgramPeer *member : {people[1], people[2]}) {
        ASSERT_TRUE(joinGroupInvitation(*member, group));
        ASSERT_TRUE(member->waitFor(sketchStateIs("/room", room), 30s))
            << member->state(sketchScreen).dump();
        ASSERT_TRUE(member->waitFor(sketchStateIs("/joined", true), 30s))
            << member->state(sketchScreen).dump();
    }
    ASSERT_TRUE(host.waitFor(sketchStateIs("/lanPlayers", 3), 30s));
    ASSERT_TRUE(host.click(u"drawing-telephone-start-round"_s));
    ASSERT_NO_FATAL_FAILURE(sketchPlayARound(people));

    // Others still sit in the room: the host is asked before it closes, and
    // then no member is in it and no Game Center lists it.
    ASSERT_TRUE(host.click(u"drawing-telephone-close-button"_s));
    ASSERT_TRUE(host.click(u"game-exit-confirm"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", sketchScreen}, {"gone", true}}));
    // Each member reads that the host closed it (not that it went quiet)
    // before any Game Center is looked at.
    for (ProgramPeer *member : {people[1], people[2]}) {
        EXPECT_TRUE(member->waitFor(Json{{"name", "drawing-telephone-room-heading"},
                                         {"text", "The host closed this room."}},
                                    30s))
            << member->index();
        EXPECT_TRUE(member->waitFor(sketchStateIs("/joined", false))) << member->index();
        ASSERT_TRUE(member->click(u"drawing-telephone-close-button"_s)) << member->index();
    }
    for (ProgramPeer *person : people) {
        ASSERT_TRUE(person->clickHotspot(u"workspaceRail"_s, u"Game Center"_s))
            << "program " << person->index();
        EXPECT_TRUE(person->waitFor(
            Json{{"name", QString(u"game-join-room-"_s + room)}, {"gone", true}}, 30s))
            << "program " << person->index();
    }
}
