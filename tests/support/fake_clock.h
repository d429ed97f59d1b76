// A clock whose time moves only when the test says so. Timers fire inside
// advance(), in the order of their due times, each with now() set to its due
// time; work they start on the event loop runs once the test lets it.
#pragma once

#include "platform/clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vantrel::test {

class FakeClock : public Clock, public std::enable_shared_from_this<FakeClock>
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC));

    QDateTime now() const override { return _now; }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, bool repeating,
                                           std::function<void()> callback) override;

    // Moves the time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds by);
    // Timers that are still running.
    int activeTimers() const;

private:
    struct Entry
    {
        quint64 id = 0;
        QDateTime due;
        std::chrono::milliseconds interval{0};
        bool repeating = false;
        std::function<void()> callback;
    };
    class Timer;

    QDateTime _now;
    quint64 _nextId = 1;
    std::vector<Entry> _entries;
};

} // namespace vantrel::test
