// Completer::future() awaited before the completer completes (run under the
// sanitizer preset: the awaiter must be destroyed exactly once).
#include "platform/async.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(CompleterFuture, DeliversALaterValueToEachOfSeveralAwaits)
{
    auto body = []() -> QCoro::Task<int> {
        int sum = 0;
        for (int i = 1; i <= 3; ++i) {
            Completer<int> completer;
            QTimer::singleShot(0, [completer, i]() mutable { completer.complete(i); });
            sum += co_await completer.future();
        }
        Completer<void> done;
        QTimer::singleShot(0, [done]() mutable { done.complete(); });
        co_await done.future();
        co_return sum;
    };
    EXPECT_EQ(test::await(body()), 6);
}
