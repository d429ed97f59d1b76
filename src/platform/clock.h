// The time and the timers of code whose behaviour depends on time, behind one
// small interface so that tests can move time by hand (see tests/support).
#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace vantrel {

// A running timer; destroying it cancels it.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
};

class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Calls `callback` on the event loop once after `delay`, or every `delay`
    // when `repeating`, for as long as the returned timer lives.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer>
    startTimer(std::chrono::milliseconds delay, bool repeating, std::function<void()> callback) = 0;

    // The system time and Qt's timers.
    static std::shared_ptr<Clock> system();
};

} // namespace vantrel
