// Asynchronous helpers on the Qt event loop, built on QCoro tasks.
//
// - Completer<T>: a value or an error delivered later; awaiting it resumes on
//   a later turn of the event loop, never inside complete().
// - withTimeout(task, duration): throws TimeoutError when the task takes longer;
//   the task itself goes on (its later result or error is dropped quietly).
//   The time is measured on the system clock unless a Clock is given.
// - withTimeout(completer, duration): the same for a completer, which itself
//   ends with the TimeoutError, so nothing is left waiting on it.
// - spawn(task, what): fire-and-forget; an error is logged, never lost.
// - SerialQueue: one piece of work after another per key.
#pragma once

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace vantrel {

namespace detail {

inline void resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

template<typename T> struct CompleterState
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool completed = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish()
    {
        completed = true;
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto handle : pending)
            resumeLater(handle);
    }
};

} // namespace detail

template<typename T> class Completer
{
    using State = detail::CompleterState<T>;

public:
    Completer() : _state(std::make_shared<State>()) {}

    bool isCompleted() const { return _state->completed; }
    // Whether both deliver the same value (copies of one completer).
    bool isSameAs(const Completer &other) const { return _state == other._state; }

    // Each completes at most once; later calls are ignored and answer false.
    template<typename U = T>
    requires(!std::is_void_v<U>) bool complete(U value)
    {
        if (_state->completed)
            return false;
        _state->value.emplace(std::move(value));
        _state->finish();
        return true;
    }
    template<typename U = T>
    requires std::is_void_v<U>
    bool complete()
    {
        if (_state->completed)
            return false;
        _state->value.emplace();
        _state->finish();
        return true;
    }
    bool completeError(std::exception_ptr error)
    {
        if (_state->completed)
            return false;
        _state->error = std::move(error);
        _state->finish();
        return true;
    }
    template<typename E> bool completeError(E error)
    {
        return completeError(std::make_exception_ptr(std::move(error)));
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->completed; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume()
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

    // A task that finishes with the completer's value or error.
    QCoro::Task<T> future() const
    {
        // A named awaiter: g++ 12 destroys a temporary awaiter in
        // "co_return co_await" twice.
        Awaiter awaiter{_state};
        co_return co_await awaiter;
    }

private:
    std::shared_ptr<State> _state;
};

namespace detail {

template<typename T> QCoro::Task<void> forwardTo(QCoro::Task<T> task, Completer<T> completer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            completer.complete();
        } else {
            completer.complete(co_await task);
        }
    } catch (...) {
        completer.completeError(std::current_exception());
    }
}

template<typename T> QCoro::Task<void> runSpawned(QCoro::Task<T> task, QString what)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "task failed:" << what << "error=" << errorText(error);
    } catch (...) {
        qCWarning(lcVantrel).noquote() << "task failed:" << what << "error=unknown";
    }
}

} // namespace detail

// Measures the time-out on `clock` (tests move a fake one by hand).
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout,
                           QString timeoutText, std::shared_ptr<Clock> clock)
{
    Completer<T> completer;
    detail::forwardTo(std::move(task), completer);
    if (completer.isCompleted())
        co_return co_await completer;
    const auto timer = clock->startTimer(timeout, false, [completer, timeoutText]() mutable {
        completer.completeError(TimeoutError(timeoutText));
    });
    co_return co_await completer;
}

template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout,
                           QString timeoutText = QStringLiteral("The operation timed out."))
{
    return withTimeout(std::move(task), timeout, std::move(timeoutText), Clock::system());
}

// A wait on a completer that may never complete (an answer that does not
// come): on time-out the completer is completed with the TimeoutError, so no
// frame stays suspended on it. Later completions are ignored.
template<typename T>
QCoro::Task<T> withTimeout(Completer<T> completer, std::chrono::milliseconds timeout,
                           QString timeoutText, std::shared_ptr<Clock> clock)
{
    std::unique_ptr<ClockTimer> timer;
    if (!completer.isCompleted()) {
        timer = clock->startTimer(timeout, false, [completer, timeoutText]() mutable {
            completer.completeError(TimeoutError(timeoutText));
        });
    }
    auto awaiter = completer.operator co_await();
    co_return co_await awaiter;
}

template<typename T>
QCoro::Task<T> withTimeout(Completer<T> completer, std::chrono::milliseconds timeout,
                           QString timeoutText = QStringLiteral("The operation timed out."))
{
    return withTimeout(std::move(completer), timeout, std::move(timeoutText), Clock::system());
}

// Starts work that nobody awaits. Errors are logged with `what`.
template<typename T> void spawn(QCoro::Task<T> task, QString what = QStringLiteral("background"))
{
    detail::runSpawned(std::move(task), std::move(what));
}

// Work chains keyed by text: a piece runs once the pieces queued before it
// under the same key have finished (whatever their outcome).
class SerialQueue
{
public:
    template<typename Work> auto run(QString key, Work work) -> decltype(work())
    {
        return runImpl(_chains, std::move(key), std::move(work));
    }

    bool isBusy(const QString &key) const
    {
        const auto it = _chains->find(key);
        return it != _chains->end() && it->pending > 0;
    }

private:
    struct Chain
    {
        Completer<void> tail;
        int pending = 0;
    };
    using Chains = QHash<QString, Chain>;

    template<typename Work>
    static auto runImpl(std::shared_ptr<Chains> chains, QString key, Work work) -> decltype(work())
    {
        using Result = typename decltype(work())::value_type;
        Chain &chain = (*chains)[key];
        Completer<void> previous = chain.tail;
        Completer<void> mine;
        chain.tail = mine;
        ++chain.pending;
        if (chain.pending == 1)
            previous.complete();
        try {
            co_await previous;
        } catch (...) {
        }
        const auto release = [&] {
            mine.complete();
            auto it = chains->find(key);
            if (it != chains->end() && --it->pending == 0)
                chains->erase(it);
        };
        try {
            if constexpr (std::is_void_v<Result>) {
                co_await work();
                release();
                co_return;
            } else {
                Result result = co_await work();
                release();
                co_return result;
            }
        } catch (...) {
            release();
            throw;
        }
    }

    std::shared_ptr<Chains> _chains = std::make_shared<Chains>();
};

} // namespace vantrel
