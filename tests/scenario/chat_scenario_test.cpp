// Three people on one LAN chat through the window. One writes to a device
// that can no longer be reached and, while that message is still on its way,
// opens another conversation and writes there: that message goes at once;
// the first send's failure is told in its own conversation, in words, beside
// the draft it did not send, and never beside the other conversation's. Then
// the other device's program ends as the person writes to it: they stay in
// its conversation, which tells them there that the message did not go.
#include "support/program_peers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The person renames their device in the settings, so the others tell it apart.
::testing::AssertionResult rename(ProgramPeer &program, const QString &name)
{
    for (const auto &step : std::initializer_list<std::function<::testing::AssertionResult()>>{
             [&] { return program.clickHotspot(u"workspaceRail"_s, u"Settings"_s); },
             [&] { return program.type(u"settingsName"_s, name, true); },
             [&] { return program.click(u"settingsSave"_s); },
             [&] {
                 return program.waitFor(Json{{"name", "settingsDialog"}, {"gone", true}});
             }}) {
        if (auto done = step(); !done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult write(ProgramPeer &program, const QString &to, const QString &text)
{
    if (auto opened = program.clickHotspot(u"deviceTiles"_s, to); !opened)
        return opened;
    if (auto typed = program.type(u"messageField"_s, text); !typed)
        return typed;
    return program.click(u"sendButton"_s);
}

} // namespace

TEST(ChatScenario, AFailedSendStaysInItsConversationAndHoldsUpNoOther)
{
    ProgramPeers programs(3, scenarioPrograms());
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &person = programs[0];
    ASSERT_TRUE(rename(programs[1], u"Mia"_s));
    ASSERT_TRUE(rename(programs[2], u"Noah"_s));
    ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, u"Devices"_s));

    // Just as the person writes to Mia, her device stops answering them: what
    // it would send back to the person's device goes nowhere (its own
    // announcements still go out to everyone).
    ASSERT_TRUE(person.clickHotspot(u"deviceTiles"_s, u"Mia"_s));
    const ProcessResult lost = programs.net().run(
        1, u"ip"_s, {u"route"_s, u"add"_s, u"blackhole"_s, programs.net().address(0) + u"/32"_s});
    ASSERT_EQ(lost.exitCode, 0) << lost.err.toStdString();
    ASSERT_TRUE(write(person, u"Mia"_s, u"are you there, Mia?"_s));

    // Meanwhile Noah's conversation can send at once, and its message goes.
    ASSERT_TRUE(person.clickHotspot(u"deviceTiles"_s, u"Noah"_s));
    ASSERT_TRUE(person.type(u"messageField"_s, u"hello Noah"_s));
    EXPECT_TRUE(person.read(u"sendButton"_s).value("enabled", false))
        << "held up by the message on its way to Mia";
    ASSERT_TRUE(person.click(u"sendButton"_s));
    EXPECT_TRUE(person.waitFor(
        Json{{"name", "chatTimeline"}, {"hotspot", "Copy message"}, {"visible", true}}));

    // Mia's conversation keeps its draft and says in words why it did not
    // go. Her device is let go when it does not answer (her announcements
    // list it again); her conversation stays open all the same.
    const Json failed{{"name", "composerError"}, {"text", "could not be reached"}};
    ASSERT_TRUE(person.clickHotspot(u"deviceTiles"_s, u"Mia"_s));
    EXPECT_TRUE(person.waitFor(failed, 60s));
    EXPECT_EQ(person.read(u"messageField"_s).value("text", std::string()), "are you there, Mia?");

    ASSERT_TRUE(person.clickHotspot(u"deviceTiles"_s, u"Noah"_s));
    EXPECT_TRUE(person.waitFor(Json{{"name", "composerError"}, {"gone", true}}));
    EXPECT_EQ(person.read(u"messageField"_s).value("text", std::string()), "");

    // Noah's program ends while the person writes to him. The person stays
    // where they are: his device leaves the list, and his conversation, still
    // open with its draft, tells them at once that the message did not go.
    programs[2].crash();
    ASSERT_TRUE(person.type(u"messageField"_s, u"still there, Noah?"_s));
    ASSERT_TRUE(person.click(u"sendButton"_s));
    EXPECT_TRUE(person.waitFor(failed, 60s));
    EXPECT_TRUE(
        person.waitFor(Json{{"name", "deviceTiles"}, {"hotspot", "Noah"}, {"gone", true}}, 60s));
    EXPECT_TRUE(person.read(u"composerError"_s).value("found", false));
    EXPECT_TRUE(person.read(u"messageField"_s).value("enabled", false));
    EXPECT_EQ(person.read(u"messageField"_s).value("text", std::string()), "still there, Noah?");
}
