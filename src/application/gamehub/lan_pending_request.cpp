/*
 * Carries one request through two timed sends and then a pull of the table, with settle() ending
 * it at any stage. Each late step checks that the request it began with is still the current one.
 */
#include "application/gamehub/lan_pending_request.h"

#include "platform/async.h"

namespace vantrel {

LanPendingRequest::LanPendingRequest(std::shared_ptr<Clock> clock, std::chrono::milliseconds wait,
                                     Hooks hooks)
    : _clock(std::move(clock)), _wait(wait), _hooks(std::move(hooks))
{
}

LanPendingRequest::~LanPendingRequest() = default;

void LanPendingRequest::start(QString id, Json frame)
{
    _id = std::move(id);
    _frame = std::move(frame);
    _attempts = 1;
    // Armed before the push: the answer may come before the push returns.
    _timer = _clock->startTimer(_wait, false, [this] { timedOut(); });
    if (_hooks.send)
        _hooks.send(_frame);
}

void LanPendingRequest::settle()
{
    _id.reset();
    _frame = Json();
    _attempts = 0;
    _timer.reset();
}

void LanPendingRequest::timedOut()
{
    _timer.reset();
    if (!_id)
        return;
    // Copied because settle(), which a hook may call, resets _id while the id is still needed.
    const QString id = *_id;
    if (_attempts < 2) {
        _attempts = 2;
        _timer = _clock->startTimer(_wait, false, [this] { timedOut(); });
        if (_hooks.send)
            _hooks.send(_frame);
        if (_hooks.stepped)
            _hooks.stepped(Step::resent, id);
        return;
    }
    spawn(pullThenFail(id), QStringLiteral("table request"));
}

QCoro::Task<void> LanPendingRequest::pullThenFail(QString id)
{
    const std::weak_ptr<char> alive = _alive;
    if (_hooks.stepped)
        _hooks.stepped(Step::pulling, id);
    // The hook may have settled or replaced the request, or destroyed this object; `alive` is
    // tested first so that _id is not read after destruction.
    if (alive.expired() || _id != id)
        co_return;
    if (_hooks.pull)
        co_await _hooks.pull();
    // A pulled table past the request settles it through the owner.
    if (alive.expired() || _id != id)
        co_return;
    // Settled before the hook is told, so the owner finds nothing pending and a request it starts
    // from there is not wiped.
    settle();
    if (_hooks.stepped)
        _hooks.stepped(Step::failed, id);
}

} // namespace vantrel
