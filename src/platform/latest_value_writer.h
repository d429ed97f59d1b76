// Writes a document whose content keeps changing. A write starts at once when
// none runs; the requests made while one runs are merged into one next write
// of the newest content, so the file always ends with the latest state and
// never with a mix. Each request completes once a write of its content (or of
// newer content) has finished, with that write's error.
#pragma once

#include "platform/async.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vantrel {

template<typename T> class LatestValueWriter
{
public:
    using Write = std::function<QCoro::Task<void>(T)>;

    explicit LatestValueWriter(Write write) : _state(std::make_shared<State>())
    {
        _state->write = std::move(write);
    }

    QCoro::Task<void> save(T value)
    {
        const Completer<void> done = request(std::move(value));
        co_await done;
    }
    // A save nobody waits for; a failure is logged with `what`.
    void saveInBackground(T value, QString what) { spawn(save(std::move(value)), std::move(what)); }
    bool isWriting() const { return _state->writing; }
    // Completes once every save requested before it has been written or has failed.
    QCoro::Task<void> idle()
    {
        if (!_state->writing)
            co_return;
        const Completer<void> idle = _state->idle;
        co_await idle;
    }

    // The newest value requested and not yet being written, with what its
    // requests wait for, taken over by a caller that writes it itself (when
    // the event loop will not run again).
    struct Pending
    {
        T value;
        Completer<void> done;
    };
    std::optional<Pending> takePending()
    {
        if (!_state->next)
            return std::nullopt;
        Pending pending{std::move(*_state->next), std::exchange(_state->nextDone, {})};
        _state->next.reset();
        return pending;
    }

private:
    struct State
    {
        Write write;
        bool writing = false;
        std::optional<T> next;
        Completer<void> nextDone;
        Completer<void> idle;
    };

    Completer<void> request(T value)
    {
        _state->next = std::move(value);
        const Completer<void> done = _state->nextDone;
        if (!_state->writing)
            spawn(drain(_state), QStringLiteral("document write"));
        return done;
    }

    static QCoro::Task<void> drain(std::shared_ptr<State> state)
    {
        state->writing = true;
        while (state->next) {
            T value = std::move(*state->next);
            state->next.reset();
            Completer<void> done = state->nextDone;
            state->nextDone = Completer<void>();
            try {
                co_await state->write(std::move(value));
                done.complete();
            } catch (...) {
                done.completeError(std::current_exception());
            }
        }
        state->writing = false;
        std::exchange(state->idle, {}).complete();
    }

    std::shared_ptr<State> _state;
};

} // namespace vantrel
