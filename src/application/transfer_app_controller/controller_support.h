// Small guards the controller's files share: work started from the event loop
// (slots, timers, spawned tasks) never lets an exception escape.
#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// Runs `step`; an exception is logged with `what` and dropped.
void runGuarded(const char *what, const std::function<void()> &step);

// Awaits the task and drops its error (set-up and sound requests that must
// never fail an operation).
QCoro::Task<void> ignoringErrors(QCoro::Task<void> task);

} // namespace vantrel
