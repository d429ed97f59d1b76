// Calls to an endpoint that does not answer back off and end: after a failed
// call the endpoint is left alone for a while, twice as long after each
// further failure in a row, and after a few failures it has ended, to be tried
// again only once a rest has passed. An answer makes it fresh again. The
// endpoints followed are bounded (the oldest records go first), so many
// endpoints never grow this without end.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>

namespace vantrel {

class EndpointBackoff
{
public:
    static constexpr std::chrono::milliseconds firstDelay{1000};
    // Failures in a row that end an endpoint.
    static constexpr int failuresToEnd = 5;
    // An ended endpoint is tried again after this long.
    static constexpr std::chrono::milliseconds restAfterEnd{60000};
    static constexpr qsizetype endpointLimit = 1024;

    // Whether a call may go out to the endpoint at `now`.
    bool mayCall(const QString &endpoint, const QDateTime &now) const;
    // A call failed as an endpoint that does not answer fails; answers
    // whether the endpoint has ended with it.
    bool failed(const QString &endpoint, const QDateTime &now);
    // The endpoint answered.
    void answered(const QString &endpoint) { _records.remove(endpoint); }
    bool hasEnded(const QString &endpoint) const;

private:
    struct Record
    {
        int failures = 0;
        QDateTime retryAt;
        QDateTime lastFailureAt;
    };

    QHash<QString, Record> _records;
};

} // namespace vantrel
