// The record of frames taken per sender key and run: what it refuses as
// played back, and how it stays bounded when keys come by the thousand.
#include "infrastructure/peer/sealed_frame_freshness.h"
#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using Verdict = FrameReplayWindow::Verdict;
using frame_freshness::Stamp;

const char *nameOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::fresh:
        return "fresh";
    case Verdict::replayed:
        return "replayed";
    case Verdict::busy:
        return "busy";
    }
    return "?";
}

} // namespace

TEST(FrameFreshness, EachSealedFrameCarriesItsRunAndANewCounter)
{
    const Json first = frame_freshness::sealedFrame(Json{{"type", "x"}}, QStringLiteral(" run "));
    const Json second = frame_freshness::sealedFrame(Json{{"type", "y"}}, QStringLiteral("run"));
    EXPECT_EQ(first["frame"], (Json{{"type", "x"}}));
    const auto a = frame_freshness::stampOf(parseJson(compactJson(first)));
    const auto b = frame_freshness::stampOf(parseJson(compactJson(second)));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->instanceId, u"run");
    EXPECT_LT(a->sequence, b->sequence);
    // A sender that names no run seals one of its process's.
    const auto unnamed = frame_freshness::stampOf(frame_freshness::sealedFrame(Json(), {}));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->instanceId.size(), 32);

    for (const Json &malformed :
         {Json{{"frame", Json::object()}}, Json{{"instanceId", "r"}, {"sequence", 0}},
          Json{{"instanceId", "r"}, {"sequence", -3}}, Json{{"instanceId", "r"}, {"sequence", 1.5}},
          Json{{"instanceId", " "}, {"sequence", 1}},
          Json{{"instanceId", std::string(65, 'r')}, {"sequence", 1}},
          Json{{"instanceId", 4}, {"sequence", 1}}})
        EXPECT_FALSE(frame_freshness::stampOf(malformed)) << malformed.dump();
}

// One sender's frames in turn: late ones are taken while the record still
// tells them apart, a repeat never; a run pushed out by newer runs stays over.
TEST(FrameReplayWindow, TakesEachCounterOfARunOnce)
{
    FrameReplayWindow window;
    const auto take = [&](const char *run, qint64 sequence) {
        return nameOf(window.take(QStringLiteral("key"), Stamp{QString::fromLatin1(run), sequence},
                                  true, 0ms));
    };
    struct Step
    {
        const char *run;
        qint64 sequence;
        const char *verdict;
    };
    const qint64 width = FrameReplayWindow::takenPerRun;
    const std::vector<Step> steps{
        {"a", 5, "fresh"},
        {"a", 5, "replayed"},
        {"a", 3, "fresh"},
        {"a", 100, "fresh"},
        {"a", 4, "fresh"},
        {"a", 3, "replayed"},
        // Counters of other runs and keys are their own.
        {"b", 5, "fresh"},
        {"c", 5, "fresh"},
        {"d", 5, "fresh"},
        // A fifth run pushes out the one heard from longest ago ("a"):
        // its frames are no longer new.
        {"e", 1, "fresh"},
        {"a", 101, "replayed"},
        {"b", 6, "fresh"},
    };
    for (const Step &step : steps)
        EXPECT_STREQ(take(step.run, step.sequence), step.verdict)
            << step.run << ' ' << step.sequence;

    // Past the record's width, what lies below it is refused.
    for (qint64 n = 1000; n < 1000 + width + 1; ++n)
        ASSERT_STREQ(take("c", n), "fresh") << n;
    EXPECT_STREQ(take("c", 999), "replayed");
    EXPECT_STREQ(take("c", 1000), "replayed");
    EXPECT_STREQ(take("c", 1000 + width + 5), "fresh");
}

// A frame a newer one of its run overtook is still taken while it is merely
// late, not once it was kept back for longer.
TEST(FrameReplayWindow, AFrameKeptBackPastTheLateLimitIsRefused)
{
    FrameReplayWindow window;
    const auto take = [&](qint64 sequence, std::chrono::milliseconds now) {
        return nameOf(
            window.take(QStringLiteral("key"), Stamp{QStringLiteral("run"), sequence}, true, now));
    };
    const auto limit = FrameReplayWindow::lateFrameLimit;
    EXPECT_STREQ(take(10, 0ms), "fresh");
    EXPECT_STREQ(take(8, limit), "fresh");
    EXPECT_STREQ(take(7, limit + 1ms), "replayed");
    EXPECT_STREQ(take(11, limit + 2ms), "fresh");
    EXPECT_STREQ(take(9, limit + 3ms), "fresh");
}

// Keys nobody here holds share a bounded number of places, and a flood of
// them turns itself away rather than pushing out a key heard lately; keys
// the registry holds always get in, and a place unheard for a while is taken.
TEST(FrameReplayWindow, KeysNobodyHoldsShareABoundedNumberOfPlaces)
{
    FrameReplayWindow window;
    const Stamp stamp{QStringLiteral("run"), 1};
    for (qsizetype i = 0; i < FrameReplayWindow::otherKeyLimit; ++i)
        ASSERT_EQ(window.take(u"flood-%1"_s.arg(i), stamp, false, 0ms), Verdict::fresh) << i;
    EXPECT_EQ(window.take(QStringLiteral("one-more"), stamp, false, 1s), Verdict::busy);
    EXPECT_EQ(window.take(QStringLiteral("held"), stamp, true, 1s), Verdict::fresh);
    // Still there: the flooding keys' own frames are recognised.
    EXPECT_EQ(window.take(QStringLiteral("flood-0"), stamp, false, 2s), Verdict::replayed);

    const auto later = FrameReplayWindow::minimumStay + 3s;
    EXPECT_EQ(window.take(QStringLiteral("one-more"), stamp, false, later), Verdict::fresh);
    EXPECT_EQ(window.keyCount(), FrameReplayWindow::otherKeyLimit + 1);
    // The held key kept its record through it all.
    EXPECT_EQ(window.take(QStringLiteral("held"), stamp, false, later), Verdict::replayed);

    for (qsizetype i = 0; i < FrameReplayWindow::heldKeyLimit + 10; ++i)
        ASSERT_EQ(window.take(u"held-%1"_s.arg(i), stamp, true, later), Verdict::fresh) << i;
    EXPECT_EQ(window.keyCount(),
              FrameReplayWindow::otherKeyLimit + FrameReplayWindow::heldKeyLimit);
}
