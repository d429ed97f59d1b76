/*
 * Works out how much time the running test case has left, from one shared clock that a listener
 * restarts at each test.
 */
#include "support/await.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace vantrel::test {

namespace {

QElapsedTimer &testClock()
{
    static QElapsedTimer clock;
    return clock;
}

// Starts the clock as each test case starts.
class TestClock : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { testClock().start(); }
};

} // namespace

void watchTestLimit()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestClock);
}

std::chrono::milliseconds timeLeftInTest()
{
    using namespace std::chrono;
    // Before the first test starts there is no limit.
    if (!testClock().isValid())
        return milliseconds::max();
    // With a limit of 300 seconds and 50 elapsed, 190 remain; the result never goes below zero.
    const milliseconds left =
        seconds(VANTREL_TEST_TIMEOUT_SECONDS) - minutes(1) - milliseconds(testClock().elapsed());
    return std::max(left, milliseconds(0));
}

} // namespace vantrel::test
