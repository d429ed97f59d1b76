// Failed guesses of one secret (a receive PIN, a room password), counted per
// source (the claimed sender, the remote address) and for the secret in
// total. Addresses and keys cost a guesser on the LAN nothing, so the total
// is what bounds guessing: past its free failures every further guess waits,
// longer each time, whichever source it comes from. A source past its own
// free failures is held back on its own as well, for a growing hold or for
// good. A device that already belongs (the caller knows which) is never
// held back. A success clears the sources it names.
//
// At most `maxSources` sources are remembered; a new one takes the place of
// the one whose last failure is oldest among those that hold nothing back.
// A source that is held back is never pushed out: when all are, the new
// source is not remembered and only the total counts it.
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
    struct Hold
    {
        // Failures before anything is held back.
        int freeFailures = 0;
        // The hold after the first failure past them, doubled with each
        // further one up to `longestHold`; none holds back for good.
        std::optional<std::chrono::milliseconds> firstHold;
        std::chrono::milliseconds longestHold{0};
        // Failures are forgotten after this long without one; zero never
        // forgets.
        std::chrono::milliseconds forgetAfter{0};
    };
    struct Policy
    {
        Hold source;
        Hold total;
    };
    static constexpr qsizetype maxSources = 4096;

    explicit AttemptThrottle(Policy policy) : _policy(policy) {}

    // Whether a guess from these sources waits at `now`: a source of its own
    // is held back, or the secret is. A device that belongs never waits.
    bool isHeld(const QStringList &sources, const QDateTime &now, bool belongs = false) const;
    bool isSourceHeld(const QStringList &sources, const QDateTime &now) const;
    // Counts a wrong guess; true for the one failure that first holds the
    // secret back, so that whoever set it is told once that someone guesses.
    bool recordFailure(const QStringList &sources, const QDateTime &now);
    void recordSuccess(const QStringList &sources);
    // A new secret: its total starts again, and guessing at it is told anew.
    // Sources stay held back as they were.
    void startNewSecret();

    int failures(const QString &source) const { return _sources.value(source).failures; }
    int totalFailures() const { return _total.failures; }
    qsizetype sourceCount() const { return _sources.size(); }
    // When the secret is held back until; none when it is not at `now`.
    std::optional<QDateTime> heldUntil(const QDateTime &now) const;

private:
    struct Record
    {
        int failures = 0;
        QDateTime lastFailure;
    };

    static std::optional<QDateTime> heldUntil(const Hold &hold, const Record &record,
                                              const QDateTime &now);
    static void count(const Hold &hold, Record &record, const QDateTime &now);
    // Makes room for a new source; false when every remembered one holds.
    bool makeRoom(const QDateTime &now);

    Policy _policy;
    QHash<QString, Record> _sources;
    Record _total;
    bool _guessingTold = false;
};

} // namespace vantrel
