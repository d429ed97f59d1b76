/*
 * Implements the clock interface with the system time and Qt timers. A started timer belongs to
 * the caller through the returned pointer, and destroying it stops the callbacks.
 */
#include "platform/clock.h"

#include <QTimer>

namespace vantrel {

namespace {

class SystemClockTimer : public ClockTimer
{
public:
    SystemClockTimer(std::chrono::milliseconds delay, bool repeating,
                     std::function<void()> callback)
    {
        _timer.setSingleShot(!repeating);
        // Qt's default coarse timers may be off by 5%, 50 ms on a one-second delay.
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(callback));
        _timer.start(delay);
    }

private:
    QTimer _timer;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, bool repeating,
                                           std::function<void()> callback) override
    {
        return std::make_unique<SystemClockTimer>(delay, repeating, std::move(callback));
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    // Created on the first call, then shared by later callers.
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace vantrel
