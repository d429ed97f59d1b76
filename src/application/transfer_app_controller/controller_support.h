// Small guards the controller's files share: work started from the event loop
// (slots, timers, spawned tasks) never lets an exception escape.
#pragma once

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// Runs `step`; an exception is logged with `what` and dropped.
void runGuarded(const char *what, const std::function<void()> &step);

// Awaits the task and drops its error (set-up and sound requests that must
// never fail an operation).
QCoro::Task<void> ignoringErrors(QCoro::Task<void> task);

// Connects a sender's output to a handler of `receiver` (a member function, or
// a function taking the receiver first) that never lets an exception out of
// the event loop.
template<typename Receiver, typename Sender, typename Signal, typename Handler>
void listen(Receiver *receiver, Sender *sender, Signal signal, const char *what, Handler handler,
            Qt::ConnectionType type = Qt::AutoConnection)
{
    QObject::connect(
        sender, signal, receiver,
        [receiver, what, handler](const auto &...values) {
            runGuarded(what, [&] { std::invoke(handler, receiver, values...); });
        },
        type);
}

} // namespace vantrel
