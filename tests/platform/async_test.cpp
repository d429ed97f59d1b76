#include "platform/async.h"
#include "support/await.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;
using namespace vantrel;

namespace {

QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value)
{
    co_await QCoro::sleepFor(delay);
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    throw VantrelError(QStringLiteral("Boom."));
}

} // namespace

TEST(Async, WithTimeoutPassesValuesAndErrorsThrough)
{
    EXPECT_EQ(test::await(withTimeout(valueAfter(5ms, 7), 30s)), 7);
    try {
        test::await(withTimeout(failAfter(5ms), 30s));
        FAIL() << "expected an error";
    } catch (const VantrelError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Boom."));
    }
}

TEST(Async, WithTimeoutThrowsButDoesNotCancelTheTask)
{
    bool finished = false;
    auto slow = [&]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(150ms);
        finished = true;
    };
    EXPECT_THROW(test::await(withTimeout(slow(), 20ms)), TimeoutError);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(test::waitUntil([&] { return finished; }));
}

TEST(Async, CompleterResumesAwaitersWithValueOrError)
{
    Completer<QString> completer;
    auto task = completer.future();
    QTimer::singleShot(5ms, [&] { completer.complete(QStringLiteral("done")); });
    EXPECT_EQ(test::await(std::move(task)), QStringLiteral("done"));
    EXPECT_FALSE(completer.complete(QStringLiteral("again")));

    Completer<void> failing;
    auto failed = failing.future();
    failing.completeError(StateError(QStringLiteral("No.")));
    EXPECT_THROW(test::await(std::move(failed)), StateError);
}

TEST(Async, SerialQueueRunsOnePieceAfterAnotherPerKey)
{
    SerialQueue queue;
    QStringList order;
    auto piece = [&](QString name, std::chrono::milliseconds delay, bool fail) {
        return [&order, name, delay, fail]() -> QCoro::Task<void> {
            order << name + QStringLiteral(":start");
            co_await QCoro::sleepFor(delay);
            order << name + QStringLiteral(":end");
            if (fail)
                throw VantrelError(QStringLiteral("Piece failed."));
        };
    };
    auto a = queue.run(QStringLiteral("task"), piece(QStringLiteral("a"), 40ms, true));
    auto b = queue.run(QStringLiteral("task"), piece(QStringLiteral("b"), 5ms, false));
    auto other = queue.run(QStringLiteral("other"), piece(QStringLiteral("x"), 5ms, false));
    EXPECT_THROW(test::await(std::move(a)), VantrelError);
    test::await(std::move(b));
    test::await(std::move(other));
    // "x" ran beside "a"; "b" started only after "a" ended, despite its failure.
    EXPECT_LT(order.indexOf(QStringLiteral("x:start")), order.indexOf(QStringLiteral("a:end")));
    EXPECT_LT(order.indexOf(QStringLiteral("a:end")), order.indexOf(QStringLiteral("b:start")));
    EXPECT_FALSE(queue.isBusy(QStringLiteral("task")));
}

TEST(Async, SpawnLogsErrorsInsteadOfLosingThem)
{
    bool logged = false;
    static bool *flag = nullptr;
    flag = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                    const QString &text) {
        if (text.contains(QStringLiteral("spawned-work")) && text.contains(QStringLiteral("Boom.")))
            *flag = true;
    });
    spawn(failAfter(1ms), QStringLiteral("spawned-work"));
    EXPECT_TRUE(test::waitUntil([&] { return logged; }));
    qInstallMessageHandler(previous);
}
