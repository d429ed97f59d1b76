// Who holds a seat at a table this device hosts, and whether each holder is
// still there. A seat is held for the key its device joined with, not for
// the device id: a device that falls off the device list, or whose id
// another key claims, keeps its seat for its own key, and only that key
// takes it back. A holder is heard by its frames. One silent past the bound
// is away (the game's fill-in plays for it) until it is heard again or joins
// again; one that answers but let its turn stand is away until it acts, or
// says it is there once the fill-in has played that turn, or joins again.
// A second running copy of a device (another instance under the same key,
// the program started again) takes the seat over only once the copy holding
// it has gone quiet.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace vantrel {

class LanSeatPresence
{
public:
    // What a join from a device would be to the seats held.
    enum class Claim
    {
        // The device holds no seat.
        free,
        // The copy holding the seat asks again (a resent join).
        holder,
        // The same key from another copy while the holder is away or silent,
        // or the holder itself back from away: the seat goes back to it.
        comeBack,
        // The same key from another copy while the holder still answers.
        contested,
        // Another key than the one the seat is held for.
        otherKey,
    };

    // Records the device's seat for `key`, heard now. A device that already
    // holds one keeps its key.
    void seat(const QString &deviceId, const QString &key, const std::optional<QString> &instance,
              const QDateTime &now);
    // The device gave its seat up, or the table forgot it.
    void release(const QString &deviceId);
    void clear();

    Claim claim(const QString &deviceId, const QString &key, const std::optional<QString> &instance,
                const QDateTime &now, std::chrono::milliseconds silence) const;
    // The seat comes back to the claiming copy: it holds it from now on.
    void takeBack(const QString &deviceId, const std::optional<QString> &instance,
                  const QDateTime &now);
    enum class Heard
    {
        // Not the holding copy under the held key: nothing noted.
        ignored,
        noted,
        // The holder was away and is back.
        cameBack,
        // The holder, away for a turn it let stand, says it is there; it is
        // back once the table has moved past that turn (comeBack()).
        idleHere,
    };
    // A frame of the device; `presence` when it only says the device is
    // there (which does not bring back a device whose turn stood).
    Heard heard(const QString &deviceId, const QString &key, const std::optional<QString> &instance,
                const QDateTime &now, bool presence);
    // Marks the seated devices silent past `silence` away and returns those
    // that were not away before, in seat order.
    QStringList sweep(const QDateTime &now, std::chrono::milliseconds silence);
    // Marks the device away, its turn having stood too long; false when it
    // holds no seat or was away already.
    bool markAway(const QString &deviceId);
    // The away device plays its own seat again; false when it was not away.
    bool comeBack(const QString &deviceId);

    bool holds(const QString &deviceId) const { return _seats.contains(deviceId); }
    // Whether a frame under `key` from `instance` is the holding copy's.
    bool isHolder(const QString &deviceId, const QString &key,
                  const std::optional<QString> &instance) const;
    bool isAway(const QString &deviceId) const;
    std::optional<QString> keyOf(const QString &deviceId) const;
    // In the order the seats were taken.
    QStringList deviceIds() const { return _order; }
    QStringList awayDeviceIds() const;

private:
    enum class Away
    {
        no,
        silent,
        idle,
    };
    struct Holder
    {
        QString key;
        std::optional<QString> instance;
        QDateTime heardAt;
        Away away = Away::no;
    };

    static bool sameCopy(const std::optional<QString> &held, const std::optional<QString> &asking);

    QHash<QString, Holder> _seats;
    QStringList _order;
};

} // namespace vantrel
