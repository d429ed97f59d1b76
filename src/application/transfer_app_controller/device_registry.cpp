/*
 * Holds the devices in insertion order beside a separate record of when they were last heard from,
 * and builds the sorted listing on demand. admit only decides: removing the evicted ids and
 * inserting the newcomer are left to the caller, and heard has to come after the insert because it
 * ignores ids that are not listed. A change to the devices drops the cached listing through
 * changed(); hearing from a device does not, as the listing's order does not depend on it.
 */
#include "application/transfer_app_controller/device_registry.h"

#include <algorithm>

namespace vantrel {

QString DeviceRegistry::hostKey(const QString &host)
{
    // Trimming comes first so that brackets sit at the ends when they are tested: " [Host] " and
    // "host" give the same key.
    QString cleaned = host.trimmed().toLower();
    if (cleaned.startsWith(u'[') && cleaned.endsWith(u']'))
        cleaned = cleaned.mid(1, cleaned.size() - 2);
    return cleaned;
}

void DeviceRegistry::insert(const QString &id, RemoteDevice device)
{
    _devices.insert(id, std::move(device));
    changed();
}

bool DeviceRegistry::remove(const QString &id)
{
    // Dropped before the early return, so no time stays behind for an id that is not listed.
    _heardAt.remove(id);
    if (!_devices.remove(id))
        return false;
    changed();
    return true;
}

std::optional<RemoteDevice> DeviceRegistry::take(const QString &id)
{
    std::optional<RemoteDevice> taken = _devices.value(id);
    remove(id);
    return taken;
}

bool DeviceRegistry::removeIf(const std::function<bool(const RemoteDevice &)> &predicate)
{
    // The ids are collected first because their times in _heardAt must go too, and so the
    // predicate is asked once per device.
    QStringList gone;
    for (const auto &[id, device] : _devices) {
        if (predicate(device))
            gone.append(id);
    }
    if (gone.isEmpty())
        return false;
    const QSet<QString> ids(gone.cbegin(), gone.cend());
    _devices.removeIf([&](const auto &entry) { return ids.contains(entry.first); });
    for (const QString &id : std::as_const(gone))
        _heardAt.remove(id);
    changed();
    return true;
}

void DeviceRegistry::heard(const QString &id, const QDateTime &now)
{
    // Keeps _heardAt from growing with ids that were refused or never listed.
    if (_devices.contains(id))
        _heardAt.insert(id, now);
}

DeviceRegistry::Admission DeviceRegistry::admit(const RemoteDevice &newcomer,
                                                const std::function<QSet<QString>()> &knownIds,
                                                const QDateTime &now) const
{
    if (_devices.contains(newcomer.id))
        return {};
    const QString address = hostKey(newcomer.host);
    const auto countAt = [&](const QSet<QString> *known) {
        qsizetype count = 0;
        for (const auto &[id, device] : _devices) {
            if ((!known || !known->contains(id)) && hostKey(device.host) == address)
                ++count;
        }
        return count;
    };
    // Most sightings stop here: known devices count too, so no bound is passed.
    if (_devices.size() < unknownDeviceLimit && countAt(nullptr) < unknownDevicesPerAddress)
        return {};
    const QSet<QString> known = knownIds();
    // A known newcomer gets in without evicting anyone, even when both bounds are full.
    if (known.contains(newcomer.id))
        return {};
    qsizetype unknown = 0;
    qsizetype atAddress = 0;
    const QString *stalest = nullptr;
    const QString *stalestHere = nullptr;
    QDateTime stalestAt;
    QDateTime stalestHereAt;
    for (const auto &[id, device] : _devices) {
        if (known.contains(id))
            continue;
        ++unknown;
        const QDateTime at = _heardAt.value(id);
        // The strict comparison leaves the device listed first as the choice when times are equal.
        if (!stalest || at < stalestAt) {
            stalest = &id;
            stalestAt = at;
        }
        if (hostKey(device.host) != address)
            continue;
        ++atAddress;
        if (!stalestHere || at < stalestHereAt) {
            stalestHere = &id;
            stalestHereAt = at;
        }
    }
    // The newcomer's own address gives up a place first.
    const bool addressFull = atAddress >= unknownDevicesPerAddress;
    if (!addressFull && unknown < unknownDeviceLimit)
        return {};
    // Never null here: a full address has at least 8 entries to choose from, and otherwise at
    // least 256 unknown devices were walked.
    const QString *victim = addressFull ? stalestHere : stalest;
    const QDateTime victimAt = addressFull ? stalestHereAt : stalestAt;
    // A device last heard from 29 s ago keeps its place and the newcomer is refused; at exactly 30
    // s it gives way. A device with no recorded time has no such protection.
    if (victimAt.isValid() &&
        victimAt.msecsTo(now) < std::chrono::milliseconds(minimumStay).count())
        return {false, {}};
    return {true, {*victim}};
}

const QList<RemoteDevice> &DeviceRegistry::listing(const QStringList &hidden) const
{
    // The returned reference is to this one cache, so a later call after a change, or with other
    // hidden ids, rewrites what an earlier caller still holds.
    if (_listingValid && hidden == _listingHidden)
        return _listing;
    _listing.clear();
    _listing.reserve(_devices.size());
    for (const auto &[id, device] : _devices) {
        if (!hidden.contains(id))
            _listing.append(device);
    }
    std::stable_sort(_listing.begin(), _listing.end(),
                     [](const RemoteDevice &a, const RemoteDevice &b) {
                         const QString nameA = a.name.toLower();
                         const QString nameB = b.name.toLower();
                         if (nameA != nameB)
                             return nameA < nameB;
                         const QString platformA = a.platform.toLower();
                         const QString platformB = b.platform.toLower();
                         if (platformA != platformB)
                             return platformA < platformB;
                         return a.id < b.id;
                     });
    _listingHidden = hidden;
    _listingValid = true;
    return _listing;
}

} // namespace vantrel
