// What a hosting table keeps against guesses at its room password, for every
// game with one. Wrong passwords count per device and per address with a
// growing hold, and for the table in total: past a few from anyone, every
// further guess waits, longer each time, so that new devices and addresses
// buy a guesser nothing and a 4-digit password takes days. The host is told
// once per table. A device admitted to this table before (under the key it
// comes with) or one the user knows never waits. A join is one guess: its
// sealed envelope cannot be sent again for another.
#pragma once

#include "platform/attempt_throttle.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <optional>

namespace vantrel {

class LanJoinPasswordGuard
{
public:
    // One join as far as the guard looks at it.
    struct Join
    {
        QString deviceId;
        // The key the join came under (proven by its envelope).
        QString publicKey;
        // The address its request came from, when the service saw it.
        std::optional<QString> remoteAddress;
        // The user knows the device under that key (trusted, or in a conversation).
        bool knownDevice = false;
    };

    // Wrong passwords a device or address may give before it waits, its
    // first wait and its longest.
    static constexpr int freeDeviceFailures = 3;
    static constexpr std::chrono::milliseconds firstDeviceHold{2000};
    static constexpr std::chrono::milliseconds longestDeviceHold{10 * 60 * 1000};
    // Wrong passwords from everyone before each further guess waits, the
    // first wait and the longest, and the quiet time after which they are
    // forgotten.
    static constexpr int freeTableFailures = 5;
    static constexpr std::chrono::milliseconds firstTableHold{1000};
    static constexpr std::chrono::milliseconds longestTableHold{60 * 1000};
    static constexpr std::chrono::milliseconds tableFailuresForgotten{60 * 60 * 1000};
    // Devices remembered as admitted, and envelopes remembered as spent.
    static constexpr qsizetype maxAdmitted = 64;
    static constexpr qsizetype maxSpentEnvelopes = 4096;

    // Whether the device was admitted to this table before under that key,
    // or the user knows it.
    bool belongs(const Join &join) const;
    // Whether the join must wait before its password is looked at.
    bool isHeld(const Join &join, const QDateTime &now) const;
    // A wrong password; true for the one that first makes every guess wait
    // (the moment to tell the host).
    bool recordFailure(const Join &join, const QDateTime &now);
    // A right password: the device's and the address's failures go.
    void recordSuccess(const Join &join);
    // The device took a place at the table under its key.
    void rememberAdmitted(const Join &join);
    // Spends the envelope a join came in (its nonce); false when it was
    // spent before, and the join is a copy of an earlier one.
    bool spendEnvelope(const QString &nonce);
    // A new password: guesses at it count from none, and are told anew.
    void startNewSecret();
    // A new table: a new password, and nobody admitted yet.
    void startNewTable();

private:
    static QStringList sourcesOf(const Join &join);

    AttemptThrottle _attempts{{
        .source = {freeDeviceFailures, firstDeviceHold, longestDeviceHold},
        .total = {freeTableFailures, firstTableHold, longestTableHold, tableFailuresForgotten},
    }};
    QHash<QString, QString> _admitted;
    QSet<QString> _spent;
    std::deque<QString> _spentOrder;
};

} // namespace vantrel
