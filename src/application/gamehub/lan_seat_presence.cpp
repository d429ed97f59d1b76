/*
 * Keeps a record per seated device: the trimmed key the seat is held for, the running copy's
 * instance, when it was last heard, and whether it is away as silent or idle. Sweeping marks
 * silence and markAway marks idleness; heard, takeBack and comeBack undo them. The current time is
 * passed in by the caller. _seats and _order must change together, because sweep looks up every
 * ordered id with an operator that would create a missing record.
 */
#include "application/gamehub/lan_seat_presence.h"

namespace vantrel {

bool LanSeatPresence::sameCopy(const std::optional<QString> &held,
                               const std::optional<QString> &asking)
{
    // A device that names no instance is taken as the one copy there is.
    return !held || !asking || *held == *asking;
}

void LanSeatPresence::seat(const QString &deviceId, const QString &key,
                           const std::optional<QString> &instance, const QDateTime &now)
{
    auto at = _seats.find(deviceId);
    if (at != _seats.end()) {
        // Key, instance and away state stay as they were; a seat already held changes its copy
        // only through takeBack.
        at->heardAt = now;
        return;
    }
    _seats.insert(deviceId, Holder{key.trimmed(), instance, now, Away::no});
    _order.append(deviceId);
}

void LanSeatPresence::release(const QString &deviceId)
{
    if (_seats.remove(deviceId))
        _order.removeAll(deviceId);
}

void LanSeatPresence::clear()
{
    _seats.clear();
    _order.clear();
}

LanSeatPresence::Claim LanSeatPresence::claim(const QString &deviceId, const QString &key,
                                              const std::optional<QString> &instance,
                                              const QDateTime &now,
                                              std::chrono::milliseconds silence) const
{
    const auto at = _seats.constFind(deviceId);
    if (at == _seats.constEnd())
        return Claim::free;
    // The key is compared before anything else, so neither silence nor being away opens a seat to
    // another key.
    if (at->key != key.trimmed())
        return Claim::otherKey;
    const bool away = at->away != Away::no;
    if (sameCopy(at->instance, instance))
        return away ? Claim::comeBack : Claim::holder;
    // With a bound of 10 s, another copy asking 4 s after the holder was heard is contested; at
    // exactly 10 s it takes the seat.
    const bool silent = at->heardAt.msecsTo(now) >= qint64(silence.count());
    return away || silent ? Claim::comeBack : Claim::contested;
}

void LanSeatPresence::takeBack(const QString &deviceId, const std::optional<QString> &instance,
                               const QDateTime &now)
{
    auto at = _seats.find(deviceId);
    if (at == _seats.end())
        return;
    // From here the previous copy's frames are ignored, provided both copies name an instance.
    at->instance = instance;
    at->heardAt = now;
    at->away = Away::no;
}

LanSeatPresence::Heard LanSeatPresence::heard(const QString &deviceId, const QString &key,
                                              const std::optional<QString> &instance,
                                              const QDateTime &now, bool presence)
{
    auto at = _seats.find(deviceId);
    // Ignored frames leave heardAt alone, so a second copy cannot keep the holder's seat from
    // falling silent.
    if (at == _seats.end() || at->key != key.trimmed() || !sameCopy(at->instance, instance))
        return Heard::ignored;
    at->heardAt = now;
    // A device that let its turn stand is still there: what it does takes
    // its seat back; its presence does once the fill-in has played the turn.
    if (at->away == Away::silent || (at->away == Away::idle && !presence)) {
        at->away = Away::no;
        return Heard::cameBack;
    }
    return at->away == Away::idle ? Heard::idleHere : Heard::noted;
}

QStringList LanSeatPresence::sweep(const QDateTime &now, std::chrono::milliseconds silence)
{
    QStringList gone;
    for (const QString &deviceId : std::as_const(_order)) {
        Holder &holder = _seats[deviceId];
        // Only seats not yet away are reported, so each absence comes back once, and an idle seat
        // stays idle instead of turning silent.
        if (holder.away == Away::no && holder.heardAt.msecsTo(now) >= qint64(silence.count())) {
            holder.away = Away::silent;
            gone.append(deviceId);
        }
    }
    return gone;
}

bool LanSeatPresence::markAway(const QString &deviceId)
{
    auto at = _seats.find(deviceId);
    // A seat already silent keeps that reason, which lets a mere presence frame bring it back.
    if (at == _seats.end() || at->away != Away::no)
        return false;
    at->away = Away::idle;
    return true;
}

bool LanSeatPresence::comeBack(const QString &deviceId)
{
    auto at = _seats.find(deviceId);
    if (at == _seats.end() || at->away == Away::no)
        return false;
    // Clears either kind of absence but leaves heardAt as it is, so a holder not heard recently
    // would be swept again.
    at->away = Away::no;
    return true;
}

bool LanSeatPresence::isHolder(const QString &deviceId, const QString &key,
                               const std::optional<QString> &instance) const
{
    const auto at = _seats.constFind(deviceId);
    return at != _seats.constEnd() && at->key == key.trimmed() && sameCopy(at->instance, instance);
}

bool LanSeatPresence::isAway(const QString &deviceId) const
{
    const auto at = _seats.constFind(deviceId);
    return at != _seats.constEnd() && at->away != Away::no;
}

std::optional<QString> LanSeatPresence::keyOf(const QString &deviceId) const
{
    const auto at = _seats.constFind(deviceId);
    if (at == _seats.constEnd())
        return std::nullopt;
    return at->key;
}

QStringList LanSeatPresence::awayDeviceIds() const
{
    QStringList away;
    for (const QString &deviceId : _order) {
        if (isAway(deviceId))
            away.append(deviceId);
    }
    return away;
}

} // namespace vantrel
