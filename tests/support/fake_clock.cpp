/*
 * Keeps pending timers as entries in a list that only advance() fires; the handle from
 * startTimer() merely carries an id into that list. Destroying the handle removes the entry, so a
 * caller holds it for as long as the timer should run. The earliest entry is looked up afresh
 * after each callback, since callbacks may change the list.
 */
#include "support/fake_clock.h"

#include <algorithm>

namespace vantrel::test {

class FakeClock::Timer : public ClockTimer
{
public:
    Timer(std::weak_ptr<FakeClock> clock, quint64 id) : _clock(std::move(clock)), _id(id) {}
    ~Timer() override
    {
        if (const auto clock = _clock.lock()) {
            std::erase_if(clock->_entries, [this](const Entry &entry) { return entry.id == _id; });
        }
    }

private:
    std::weak_ptr<FakeClock> _clock;
    quint64 _id;
};

FakeClock::FakeClock(QDateTime start) : _now(std::move(start)) {}

std::unique_ptr<ClockTimer> FakeClock::startTimer(std::chrono::milliseconds delay, bool repeating,
                                                  std::function<void()> callback)
{
    const quint64 id = _nextId++;
    _entries.push_back(
        Entry{id, _now.addMSecs(delay.count()), delay, repeating, std::move(callback)});
    return std::make_unique<Timer>(weak_from_this(), id);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const QDateTime end = _now.addMSecs(by.count());
    for (;;) {
        const auto next =
            std::min_element(_entries.begin(), _entries.end(), [](const Entry &a, const Entry &b) {
                // Timers due at the same moment fire in the order they were started, as ids only
                // grow.
                return a.due < b.due || (a.due == b.due && a.id < b.id);
            });
        if (next == _entries.end() || next->due > end)
            break;
        _now = next->due;
        // The callback may start or cancel timers, so it runs on a copy.
        const std::function<void()> callback = next->callback;
        // With a 1000 ms interval, advance(2500) fires at 1000 and 2000 and leaves the entry due
        // at 3000. The floor of 1 ms keeps a zero interval from looping here forever.
        if (next->repeating)
            next->due = next->due.addMSecs(std::max<qint64>(next->interval.count(), 1));
        else
            _entries.erase(next);
        callback();
    }
    _now = end;
}

int FakeClock::activeTimers() const
{
    return int(_entries.size());
}

} // namespace vantrel::test
