// Failed guesses of a secret (a receive PIN, a room password) counted per key
// (the claimed sender, the remote address), so that guessing slows down or
// stops. A key past its free failures is held back: for a hold that doubles
// with each further failure up to a longest one, or for good. A success
// clears the keys it names. Keys are few per guesser; at most `maxKeys` are
// remembered, and the one whose last failure is oldest goes first.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace vantrel {

class AttemptThrottle
{
public:
    struct Policy
    {
        // Failures a key may have before it is held back.
        int freeFailures = 0;
        // The hold after the first failure past them, doubled with each
        // further one up to `longestHold`; none holds the key for good.
        std::optional<std::chrono::milliseconds> firstHold;
        std::chrono::milliseconds longestHold{0};
    };
    static constexpr qsizetype maxKeys = 4096;

    explicit AttemptThrottle(Policy policy) : _policy(policy) {}

    // Whether any of the keys is held back at `now`.
    bool isHeld(const QStringList &keys, const QDateTime &now) const;
    void recordFailure(const QStringList &keys, const QDateTime &now);
    void recordSuccess(const QStringList &keys);
    int failures(const QString &key) const { return _records.value(key).failures; }
    qsizetype size() const { return _records.size(); }

private:
    struct Record
    {
        int failures = 0;
        QDateTime lastFailure;
    };

    bool isHeld(const Record &record, const QDateTime &now) const;

    Policy _policy;
    QHash<QString, Record> _records;
};

} // namespace vantrel
