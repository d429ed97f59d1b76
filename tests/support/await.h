// Awaits a task from test code: runs the event loop until the task ends or the
// time-out passes, and rethrows the task's error. (QCoro::waitFor hangs on a
// task that throws after suspending.)
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace vantrel::test {

// The sanitizer build (Debug as well) runs a whole multi-process game up to
// about ten times slower, more beside other work; every wait below scales by
// this (one whose condition holds early ends then anyway).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int sanitizerSlowdown = 8;
#else
inline constexpr int sanitizerSlowdown = 1;
#endif

// Under the sanitizers freed memory waits in their quarantine and every block
// carries red zones: a process's resident memory says nothing there of what
// it keeps, so bounds on it hold in the other builds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool residentMemoryIsTheProcesssOwn = false;
#else
inline constexpr bool residentMemoryIsTheProcesssOwn = true;
#endif

// Where a test drags a window through many sizes (the resize sweep), the
// sanitizer build takes fewer of them: each step costs several times as much
// there, and a layout changes only where a width crosses its breakpoint.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sweepsTakeEverySize = false;
#else
inline constexpr bool sweepsTakeEverySize = true;
#endif

// The sanitizer build checks for leaks as each test process ends.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool leakCheckRuns = true;
#else
inline constexpr bool leakCheckRuns = false;
#endif

// The time left of the running test case before ctest's limit for it
// (VANTREL_TEST_TIMEOUT), less a minute to end its programs and print what
// they said. A test of many long steps caps its waits by it, so the step
// that hangs fails with its logs instead of the whole test being stopped
// without a word. watchTestLimit() starts the clock at each case.
std::chrono::milliseconds timeLeftInTest();
void watchTestLimit();

template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto finish = [&] {
        done = true;
        loop.quit();
    };
    // The closure must outlive the coroutine, which reads its captures.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                value.emplace(true);
            } else {
                value.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        finish();
    };
    auto continuation = body();
    if (!done) {
        QTimer::singleShot(timeout * sanitizerSlowdown, &loop, [&] { loop.quit(); });
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("timed out awaiting a task");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Runs the event loop until `condition` holds or the time-out passes.
template<typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeout * sanitizerSlowdown, &loop, [&] { loop.quit(); });
    if (condition())
        return true;
    poll.start(5);
    loop.exec();
    return condition();
}

} // namespace vantrel::test
