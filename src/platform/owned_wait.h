// whileAlive(owner, completer): awaits a completer only as long as a QObject
// lives. A spawned wait on a completer that may never complete (a future that
// is replaced or dropped) would otherwise keep its frame forever; this one ends
// with its owner.
#pragma once

#include "platform/async.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <optional>

namespace vantrel {

template<typename T> class OwnedWait
{
    using Inner = typename Completer<T>::Awaiter;
    using Value = typename detail::CompleterState<T>::Value;

public:
    OwnedWait(Inner inner, const QObject *owner) : _inner(std::move(inner)), _owner(owner) {}
    ~OwnedWait() { QObject::disconnect(_ended); }

    bool await_ready() const noexcept { return _inner.await_ready() || !_owner; }

    // The owner's destruction withdraws the wait and resumes it at once, inside
    // that destruction: a later turn of the event loop may never come.
    void await_suspend(std::coroutine_handle<> handle)
    {
        _inner.await_suspend(handle);
        _ended = QObject::connect(_owner, &QObject::destroyed, [state = _inner.state, handle] {
            auto &waiters = state->waiters;
            const auto it = std::find(waiters.begin(), waiters.end(), handle);
            // Not there: the completion has already scheduled the resumption.
            if (it == waiters.end())
                return;
            waiters.erase(it);
            handle.resume();
        });
    }

    // The value, or nothing once the owner is gone (also when the completion
    // came first but the owner went before the resumption).
    std::optional<Value> await_resume()
    {
        QObject::disconnect(_ended);
        if (!_owner || !_inner.state->completed)
            return std::nullopt;
        if (_inner.state->error)
            std::rethrow_exception(_inner.state->error);
        return _inner.state->value;
    }

private:
    Inner _inner;
    QPointer<const QObject> _owner;
    QMetaObject::Connection _ended;
};

template<typename T> OwnedWait<T> whileAlive(const QObject *owner, const Completer<T> &completer)
{
    return OwnedWait<T>(completer.operator co_await(), owner);
}

} // namespace vantrel
