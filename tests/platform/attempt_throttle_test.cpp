// Guesses at one secret: each source waits on its own past a few failures,
// and the secret as a whole makes every guess wait once many sources have
// failed, whoever they are; a flood of new sources never pushes out the
// ones that are held back.
#include "platform/attempt_throttle.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

QStringList source(int n)
{
    return {u"address:"_s + QString::number(n)};
}

TEST(AttemptThrottle, EveryGuessWaitsLongerOnceManySourcesFailedButADeviceThatBelongsDoesNot)
{
    AttemptThrottle throttle({.source = {.freeFailures = 2, .firstHold = 10s, .longestHold = 60s},
                              .total = {3, 1s, 4s, 1h}});
    QDateTime now = start;
    int next = 0;
    // Each guess from a source never seen before.
    const auto guess = [&](int afterMs) {
        now = now.addMSecs(afterMs);
        const QStringList fresh = source(++next);
        if (throttle.isHeld(fresh, now))
            return "waits";
        return throttle.recordFailure(fresh, now) ? "checked, told" : "checked";
    };
    struct Step
    {
        const char *what;
        int afterMs;
        const char *outcome;
    };
    const Step steps[] = {
        {"free", 0, "checked"},
        {"free", 0, "checked"},
        {"free", 0, "checked"},
        {"the failure that holds the secret, told once", 0, "checked, told"},
        {"within 1 s", 999, "waits"},
        {"after it", 1, "checked"},
        {"within 2 s", 1999, "waits"},
        {"after them", 1, "checked"},
        {"within 4 s", 3999, "waits"},
        {"after them, not told again", 1, "checked"},
        {"the longest hold stays 4 s", 3999, "waits"},
        {"after it", 1, "checked"},
        {"forgotten after an hour of quiet", 3600 * 1000, "checked"},
        {"counted from none again", 0, "checked"},
    };
    for (const Step &step : steps)
        EXPECT_STREQ(guess(step.afterMs), step.outcome) << step.what;

    // While the secret holds, a device that belongs is not held back.
    throttle.recordFailure(source(++next), now);
    throttle.recordFailure(source(++next), now);
    ASSERT_TRUE(throttle.isHeld(source(1000), now));
    EXPECT_FALSE(throttle.isHeld(source(1000), now, true));
}

TEST(AttemptThrottle, ASourceWaitsOnItsOwnAndASuccessClearsIt)
{
    AttemptThrottle throttle({.source = {.freeFailures = 2, .firstHold = 10s, .longestHold = 15s},
                              .total = {100, 1s, 1s}});
    const QStringList guesser{u"device:a"_s, u"address:1"_s};
    QDateTime now = start;
    for (int i = 0; i < 3; ++i)
        throttle.recordFailure(guesser, now);
    EXPECT_TRUE(throttle.isSourceHeld({u"address:1"_s}, now.addSecs(9)));
    EXPECT_FALSE(throttle.isSourceHeld({u"address:1"_s}, now.addSecs(10)));
    throttle.recordFailure(guesser, now = now.addSecs(10));
    EXPECT_TRUE(throttle.isSourceHeld({u"device:a"_s}, now.addSecs(14)));
    EXPECT_FALSE(throttle.isSourceHeld({u"device:a"_s}, now.addSecs(15)));
    throttle.recordSuccess(guesser);
    EXPECT_EQ(throttle.failures(u"device:a"_s), 0);

    // Without a first hold, a source past its free failures waits for good.
    AttemptThrottle forGood({.source = {.freeFailures = 1}, .total = {100, 1s, 1s}});
    forGood.recordFailure(guesser, start);
    forGood.recordFailure(guesser, start);
    EXPECT_TRUE(forGood.isSourceHeld(guesser, start.addYears(1)));
}

TEST(AttemptThrottle, AFloodOfNewSourcesNeverPushesOutTheOnesHeldBack)
{
    AttemptThrottle throttle({.source = {.freeFailures = 1}, .total = {1 << 30, 1s, 1s}});
    QDateTime now = start;
    // A guesser held back for good, then as many new sources as are
    // remembered and more, each once (none of them held).
    const QStringList held{u"address:held"_s};
    throttle.recordFailure(held, now);
    throttle.recordFailure(held, now);
    ASSERT_TRUE(throttle.isSourceHeld(held, now));
    for (int i = 0; i < 2 * AttemptThrottle::maxSources; ++i)
        throttle.recordFailure(source(i), now = now.addMSecs(1));
    EXPECT_TRUE(throttle.isSourceHeld(held, now));
    EXPECT_LE(throttle.sourceCount(), AttemptThrottle::maxSources);
    // The newest of the unheld ones are those remembered.
    EXPECT_EQ(throttle.failures(source(2 * AttemptThrottle::maxSources - 1).first()), 1);
    EXPECT_EQ(throttle.failures(source(0).first()), 0);

    // When every remembered source is held, a new one is not remembered
    // (the secret's total still counts it), and none of those held goes.
    AttemptThrottle full({.source = {.freeFailures = 1}, .total = {1 << 30, 1s, 1s}});
    for (int i = 0; i < AttemptThrottle::maxSources; ++i) {
        full.recordFailure(source(i), start);
        full.recordFailure(source(i), start);
    }
    const QStringList late{u"address:late"_s};
    full.recordFailure(late, start);
    full.recordFailure(late, start);
    EXPECT_FALSE(full.isSourceHeld(late, start));
    EXPECT_EQ(full.totalFailures(), 2 * AttemptThrottle::maxSources + 2);
    for (const int i : {0, 1, int(AttemptThrottle::maxSources) - 1})
        EXPECT_TRUE(full.isSourceHeld(source(i), start)) << i;
}

} // namespace
