/*
 * Checks the coroutine helpers: time-outs, completers, waits tied to an owner, queues per key and
 * detached tasks. Short timers play the part of slow work, and test::await or test::waitUntil runs
 * the event loop until a result shows. A limit of 30 s means that the time-out should not strike,
 * one of 20 ms that it should. Several coroutines refer to locals of their test, so a test has to
 * wait for them to end before it returns.
 */
#include "platform/async.h"
#include "platform/owned_wait.h"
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

// The error is stored in the task and surfaces where the task is awaited, not where it is created.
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
    // A coroutine lambda keeps its captures in the lambda object, not in the frame, so "slow" must
    // stay alive until the sleep is over.
    auto slow = [&]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(150ms);
        finished = true;
    };
    EXPECT_THROW(test::await(withTimeout(slow(), 20ms)), TimeoutError);
    // The wait gave up at about 20 ms, while the task still had some 130 ms to sleep.
    EXPECT_FALSE(finished);
    // Shows that the task ran on, and keeps "finished" alive until it has been written.
    EXPECT_TRUE(test::waitUntil([&] { return finished; }));
}

// An answer that never comes leaves nobody suspended: the completer itself
// ends with the time-out, for every waiter, and a late answer is ignored.
TEST(Async, WithTimeoutOnACompleterEndsTheCompleterItself)
{
    Completer<int> answered;
    QTimer::singleShot(5ms, [&] { answered.complete(3); });
    EXPECT_EQ(test::await(withTimeout(answered, 30s)), 3);

    Completer<int> silent;
    bool otherTimedOut = false;
    // A second waiter with no time limit of its own; it can end only if the completer does.
    auto other = [&]() -> QCoro::Task<void> {
        try {
            co_await silent.future();
        } catch (const TimeoutError &) {
            otherTimedOut = true;
        }
    };
    spawn(other());
    try {
        test::await(withTimeout(silent, 20ms, QStringLiteral("No answer.")));
        FAIL() << "expected a time-out";
    } catch (const TimeoutError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("No answer."));
    }
    // Nobody gave a value, so it was the time-out that completed it.
    EXPECT_TRUE(silent.isCompleted());
    EXPECT_TRUE(test::waitUntil([&] { return otherTimedOut; }));
    // The result is false because the completer has already ended; the value 4 is dropped.
    EXPECT_FALSE(silent.complete(4));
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
    // The error comes before the task is awaited and must be kept until then.
    failing.completeError(StateError(QStringLiteral("No.")));
    EXPECT_THROW(test::await(std::move(failed)), StateError);
}

// A wait bound to an owner delivers while the owner lives and ends, frame
// freed (the sanitizer preset reports a leak otherwise), once the owner goes,
// even when the completer is never completed or completes later.
TEST(Async, WhileAliveDeliversOrEndsWithItsOwner)
{
    // Held by shared_ptr so the test can read it after the coroutine is gone. "ended" tells a wait
    // that finished with nothing from one still pending, as "value" is empty in both.
    struct Outcome
    {
        bool ended = false;
        std::optional<int> value;
    };
    // Captures nothing and takes its arguments by value, so the frame holds what it needs after
    // the temporary task is gone. Copies of a Completer share one state, which is why completing
    // the test's own copy reaches this wait.
    auto watch = [](Completer<int> completer, const QObject *owner,
                    std::shared_ptr<Outcome> outcome) -> QCoro::Task<void> {
        auto waiting = whileAlive(owner, completer);
        outcome->value = co_await waiting;
        outcome->ended = true;
    };

    auto owner = std::make_unique<QObject>();
    Completer<int> delivered;
    auto first = std::make_shared<Outcome>();
    spawn(watch(delivered, owner.get(), first));
    delivered.complete(4);
    EXPECT_TRUE(test::waitUntil([&] { return first->ended; }));
    EXPECT_EQ(first->value, 4);

    Completer<int> never;
    Completer<int> late;
    auto abandoned = std::make_shared<Outcome>();
    auto overtaken = std::make_shared<Outcome>();
    spawn(watch(never, owner.get(), abandoned));
    spawn(watch(late, owner.get(), overtaken));
    // Both waits end inside this call, with no turn of the event loop. Code after such a wait
    // therefore has to look at the value before it touches the owner, which may be in the middle
    // of its destruction.
    owner.reset();
    EXPECT_TRUE(abandoned->ended) << "ends inside the owner's destruction";
    EXPECT_TRUE(overtaken->ended);
    EXPECT_EQ(abandoned->value, std::nullopt);
    // The waiter has already ended; this value must not resume it a second time.
    late.complete(5);

    // Completed first, owner gone before the resumption: still nothing.
    auto another = std::make_unique<QObject>();
    Completer<int> raced;
    auto racing = std::make_shared<Outcome>();
    spawn(watch(raced, another.get(), racing));
    raced.complete(6);
    another.reset();
    EXPECT_TRUE(test::waitUntil([&] { return racing->ended; }));
    EXPECT_EQ(racing->value, std::nullopt);
    // Checked here because the wait above ran the event loop, so a stray delivery of 5 would have
    // had its chance to arrive.
    EXPECT_EQ(overtaken->value, std::nullopt);

    // With the owner alive, an error passes through the bound wait just as a value does.
    Completer<int> failing;
    auto third = std::make_unique<QObject>();
    bool threw = false;
    auto failed = [&]() -> QCoro::Task<void> {
        try {
            auto waiting = whileAlive(third.get(), failing);
            co_await waiting;
        } catch (const StateError &) {
            threw = true;
        }
    };
    spawn(failed());
    failing.completeError(StateError(QStringLiteral("No.")));
    EXPECT_TRUE(test::waitUntil([&] { return threw; }));
}

TEST(Async, SerialQueueRunsOnePieceAfterAnotherPerKey)
{
    SerialQueue queue;
    QStringList order;
    auto piece = [&](QString name, std::chrono::milliseconds delay, bool fail) {
        // Name, delay and failure are copied into the returned function, which uses them after the
        // sleep. The queue has to keep that function alive until its coroutine ends.
        return [&order, name, delay, fail]() -> QCoro::Task<void> {
            order << name + QStringLiteral(":start");
            co_await QCoro::sleepFor(delay);
            order << name + QStringLiteral(":end");
            if (fail)
                throw VantrelError(QStringLiteral("Piece failed."));
        };
    };
    // "a" is slow and fails while "b" is quick, so without the queue "b" would start long before
    // "a" ends.
    auto a = queue.run(QStringLiteral("task"), piece(QStringLiteral("a"), 40ms, true));
    auto b = queue.run(QStringLiteral("task"), piece(QStringLiteral("b"), 5ms, false));
    auto other = queue.run(QStringLiteral("other"), piece(QStringLiteral("x"), 5ms, false));
    EXPECT_THROW(test::await(std::move(a)), VantrelError);
    // The failure belongs to "a" alone; awaiting "b" must not throw.
    test::await(std::move(b));
    test::await(std::move(other));
    // "x" ran beside "a"; "b" started only after "a" ended, despite its failure.
    EXPECT_LT(order.indexOf(QStringLiteral("x:start")), order.indexOf(QStringLiteral("a:end")));
    EXPECT_LT(order.indexOf(QStringLiteral("a:end")), order.indexOf(QStringLiteral("b:start")));
    // Once its last piece has ended, the key no longer counts as busy.
    EXPECT_FALSE(queue.isBusy(QStringLiteral("task")));
}

TEST(Async, SpawnLogsErrorsInsteadOfLosingThem)
{
    bool logged = false;
    // Qt takes a plain function pointer as message handler, so the lambda can't capture; it
    // reaches "logged" through this static pointer.
    static bool *flag = nullptr;
    flag = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                    const QString &text) {
        // Both the label given to spawn and the error's own text must appear in one message.
        if (text.contains(QStringLiteral("spawned-work")) && text.contains(QStringLiteral("Boom.")))
            *flag = true;
    });
    spawn(failAfter(1ms), QStringLiteral("spawned-work"));
    EXPECT_TRUE(test::waitUntil([&] { return logged; }));
    // Put back before "logged" goes out of scope, since a later matching message would otherwise
    // write through a dangling pointer.
    qInstallMessageHandler(previous);
}
