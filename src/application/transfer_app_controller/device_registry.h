// The devices the controller lists, by id in the order they were first
// listed, with bounds that hold whatever a LAN sends: the devices nobody here
// knows share a fixed number of places and one address holds only a few of
// them, while a device the person knows (trusted, or in a conversation) takes
// none of those places. A newcomer takes the place of the unknown device heard
// from longest ago (one at its own address first when that address is full);
// when that device was heard from recently the newcomer is not listed, so a
// flood of new ids never pushes out the devices that are around.
//
// The listing in the order screens show it is kept until the next change, and
// a device is found by its id, so walks over the devices and lookups cost the
// same however often they are asked for.
#pragma once

#include "domain/core/remote_device.h"
#include "platform/insertion_ordered_map.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace vantrel {

class DeviceRegistry
{
public:
    // Places the devices nobody here knows share.
    static constexpr qsizetype unknownDeviceLimit = 256;
    // Of those, the places one address holds.
    static constexpr qsizetype unknownDevicesPerAddress = 8;
    // A device heard from this recently keeps its place.
    static constexpr std::chrono::seconds minimumStay{30};

    bool contains(const QString &id) const { return _devices.contains(id); }
    qsizetype size() const { return _devices.size(); }
    const RemoteDevice *find(const QString &id) const { return _devices.find(id); }
    std::optional<RemoteDevice> value(const QString &id) const { return _devices.value(id); }
    // In the order first listed.
    QList<RemoteDevice> values() const { return _devices.values(); }

    // Replaces a listed device in place, else appends it; bounds are the
    // caller's (see admit).
    void insert(const QString &id, RemoteDevice device);
    bool remove(const QString &id);
    std::optional<RemoteDevice> take(const QString &id);
    // Removes every device for which the predicate holds; answers whether any went.
    bool removeIf(const std::function<bool(const RemoteDevice &)> &predicate);

    // The device was heard from at `now` (a sighting, or traffic under its
    // key; not a record's update).
    void heard(const QString &id, const QDateTime &now);
    // When a listed device was last heard from; invalid when never.
    QDateTime heardAt(const QString &id) const { return _heardAt.value(id); }

    struct Admission
    {
        bool admitted = true;
        // Listed devices that give the newcomer their place.
        QStringList evicted;
    };
    // Whether a device not listed yet may be listed at `now`. `knownIds`
    // answers the ids of the devices the person knows; it is asked only once
    // a bound is reached.
    Admission admit(const RemoteDevice &newcomer, const std::function<QSet<QString>()> &knownIds,
                    const QDateTime &now) const;

    // Without the hidden ids, by name (case-insensitive), then platform, then id.
    const QList<RemoteDevice> &listing(const QStringList &hidden) const;

    // A host as addresses are compared: trimmed, lower case, without brackets.
    static QString hostKey(const QString &host);

private:
    void changed() { _listingValid = false; }

    InsertionOrderedMap<RemoteDevice> _devices;
    QHash<QString, QDateTime> _heardAt;
    mutable QList<RemoteDevice> _listing;
    mutable QStringList _listingHidden;
    mutable bool _listingValid = false;
};

} // namespace vantrel
