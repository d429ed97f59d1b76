/*
 * Counts failures per source and in one total, and works out each hold from the count and the last
 * failure instead of storing its end. The caller supplies the time, so no timer runs. Ask isHeld()
 * before an attempt and record the outcome after it. A success clears only the named sources; the
 * total stays until startNewSecret(), or restarts at a failure that comes after forgetAfter.
 */
#include "platform/attempt_throttle.h"

#include <algorithm>
#include <limits>

namespace vantrel {

std::optional<QDateTime> AttemptThrottle::heldUntil(const Hold &hold, const Record &record,
                                                    const QDateTime &now)
{
    if (hold.forgetAfter.count() > 0 && record.lastFailure.isValid() &&
        now >= record.lastFailure.addMSecs(hold.forgetAfter.count()))
        return std::nullopt;
    const int past = record.failures - hold.freeFailures;
    if (past <= 0)
        return std::nullopt;
    // Without a first length the hold has no practical end, though forgetAfter, checked above, can
    // still lift it.
    if (!hold.firstHold)
        return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 2);
    // Doubling stops well before it could overflow.
    const int doublings = std::min(past - 1, 30);
    // With 2 free failures, a first hold of 10 s and a longest of 60 s, failures 3 to 6 hold for
    // 10, 20, 40 and 60 s (80 capped).
    const auto length = std::min<std::chrono::milliseconds>(
        hold.longestHold, std::chrono::milliseconds(hold.firstHold->count() << doublings));
    const QDateTime until = record.lastFailure.addMSecs(length.count());
    return now < until ? std::optional(until) : std::nullopt;
}

void AttemptThrottle::count(const Hold &hold, Record &record, const QDateTime &now)
{
    // The old count goes before the new failure is added, so a failure after the quiet time counts
    // as the first.
    if (hold.forgetAfter.count() > 0 && record.lastFailure.isValid() &&
        now >= record.lastFailure.addMSecs(hold.forgetAfter.count()))
        record.failures = 0;
    ++record.failures;
    record.lastFailure = now;
}

bool AttemptThrottle::isSourceHeld(const QStringList &sources, const QDateTime &now) const
{
    return std::any_of(sources.begin(), sources.end(), [&](const QString &source) {
        const auto found = _sources.constFind(source);
        return found != _sources.constEnd() && heldUntil(_policy.source, *found, now);
    });
}

bool AttemptThrottle::isHeld(const QStringList &sources, const QDateTime &now, bool belongs) const
{
    // Such an attempt passes even while the total or its source is held.
    if (belongs)
        return false;
    return heldUntil(now).has_value() || isSourceHeld(sources, now);
}

std::optional<QDateTime> AttemptThrottle::heldUntil(const QDateTime &now) const
{
    return heldUntil(_policy.total, _total, now);
}

// Makes space by dropping the source with the oldest last failure among those not held. Dropping a
// held one would lift its hold, so the answer is false when all are held.
bool AttemptThrottle::makeRoom(const QDateTime &now)
{
    if (_sources.size() < maxSources)
        return true;
    auto oldest = _sources.end();
    for (auto it = _sources.begin(); it != _sources.end(); ++it) {
        if (heldUntil(_policy.source, *it, now))
            continue;
        if (oldest == _sources.end() || it->lastFailure < oldest->lastFailure)
            oldest = it;
    }
    if (oldest == _sources.end())
        return false;
    _sources.erase(oldest);
    return true;
}

bool AttemptThrottle::recordFailure(const QStringList &sources, const QDateTime &now)
{
    for (const QString &source : sources) {
        // A new source without room goes untracked, but the failure still counts in the total
        // below.
        if (!_sources.contains(source) && !makeRoom(now))
            continue;
        count(_policy.source, _sources[source], now);
    }
    count(_policy.total, _total, now);
    // True is given once per secret, at the first failure that leaves the total held;
    // startNewSecret() rearms it.
    if (_guessingTold || !heldUntil(now))
        return false;
    _guessingTold = true;
    return true;
}

void AttemptThrottle::recordSuccess(const QStringList &sources)
{
    for (const QString &source : sources)
        _sources.remove(source);
}

void AttemptThrottle::startNewSecret()
{
    _total = {};
    _guessingTold = false;
}

} // namespace vantrel
