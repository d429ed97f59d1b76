#include "platform/async.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace vantrel;

// Awaiting a completer's future must not give up the completer's hold on its
// state: the last copy going away after the wait frees it exactly once.
TEST(CompleterFuture, WaitingThroughTheFutureKeepsTheSharedStateAlive)
{
    auto state = std::make_unique<Completer<int>>();
    auto task = state->future();
    QMetaObject::invokeMethod(
        qApp, [&] { state->complete(7); }, Qt::QueuedConnection);
    EXPECT_EQ(test::await(std::move(task)), 7);
    for (int round = 0; round < 3; ++round) {
        Completer<int> completer;
        auto copy = completer;
        auto waiting = withTimeout(completer.future(), std::chrono::seconds(5));
        copy.complete(round);
        EXPECT_EQ(test::await(std::move(waiting)), round);
        EXPECT_TRUE(copy.isCompleted()) << "the state is still there to ask";
    }
}
