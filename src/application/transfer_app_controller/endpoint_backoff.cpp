/*
 * Keeps one record per failing endpoint, from its first failure until it answers or is pushed out
 * by newer ones. Callers ask mayCall before a call and report the outcome through failed or
 * answered. The end of a rest does not clear the record, so hasEnded stays true until then.
 */
#include "application/transfer_app_controller/endpoint_backoff.h"

#include <algorithm>

namespace vantrel {

bool EndpointBackoff::mayCall(const QString &endpoint, const QDateTime &now) const
{
    const auto record = _records.constFind(endpoint);
    return record == _records.constEnd() || now >= record->retryAt;
}

bool EndpointBackoff::failed(const QString &endpoint, const QDateTime &now)
{
    if (!_records.contains(endpoint) && _records.size() >= endpointLimit) {
        const auto oldest = std::min_element(
            _records.begin(), _records.end(),
            [](const Record &a, const Record &b) { return a.lastFailureAt < b.lastFailureAt; });
        _records.erase(oldest);
    }
    Record &record = _records[endpoint];
    // Calls that went out before the last failure was heard count as one.
    if (record.failures > 0 && now < record.retryAt)
        return record.failures >= failuresToEnd;
    // Delays run 1, 2, 4 and 8 s, then 60 s from the fifth failure on. The count stops at 5, so
    // one failure after a rest starts another full rest.
    record.failures = std::min(record.failures + 1, failuresToEnd);
    record.lastFailureAt = now;
    const std::chrono::milliseconds delay =
        record.failures >= failuresToEnd ? restAfterEnd : firstDelay * (1 << (record.failures - 1));
    record.retryAt = now.addMSecs(delay.count());
    return record.failures >= failuresToEnd;
}

bool EndpointBackoff::hasEnded(const QString &endpoint) const
{
    const auto record = _records.constFind(endpoint);
    return record != _records.constEnd() && record->failures >= failuresToEnd;
}

} // namespace vantrel
