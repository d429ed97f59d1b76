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

private:
    struct State
    {
        Write write;
        bool writing = false;
        std::optional<T> next;
        Completer<void> nextDone;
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
    }

    std::shared_ptr<State> _state;
};

} // namespace vantrel
