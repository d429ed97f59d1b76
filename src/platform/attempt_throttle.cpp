#include "platform/attempt_throttle.h"

#include <algorithm>

namespace vantrel {

bool AttemptThrottle::isHeld(const Record &record, const QDateTime &now) const
{
    const int past = record.failures - _policy.freeFailures;
    if (past <= 0)
        return false;
    if (!_policy.firstHold)
        return true;
    // Doubling stops well before it could overflow.
    const int doublings = std::min(past - 1, 30);
    const auto hold = std::min<std::chrono::milliseconds>(
        _policy.longestHold, std::chrono::milliseconds(_policy.firstHold->count() << doublings));
    return now < record.lastFailure.addMSecs(hold.count());
}

bool AttemptThrottle::isHeld(const QStringList &keys, const QDateTime &now) const
{
    return std::any_of(keys.begin(), keys.end(), [&](const QString &key) {
        const auto found = _records.constFind(key);
        return found != _records.constEnd() && isHeld(*found, now);
    });
}

void AttemptThrottle::recordFailure(const QStringList &keys, const QDateTime &now)
{
    for (const QString &key : keys) {
        if (!_records.contains(key) && _records.size() >= maxKeys) {
            const auto oldest = std::min_element(
                _records.begin(), _records.end(),
                [](const Record &a, const Record &b) { return a.lastFailure < b.lastFailure; });
            _records.erase(oldest);
        }
        Record &record = _records[key];
        ++record.failures;
        record.lastFailure = now;
    }
}

void AttemptThrottle::recordSuccess(const QStringList &keys)
{
    for (const QString &key : keys)
        _records.remove(key);
}

} // namespace vantrel
