// The rooms a client binding knows: one announcement per key (the announcing
// host device, or the room id where a game keys its rooms so), replaced in
// place by each newer room frame. `Announcement` has `room.title` and
// `hostDeviceId`.
#pragma once

#include "platform/insertion_ordered_map.h"

#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>

namespace vantrel {

template<typename Announcement> class LanRoomList
{
public:
    void put(const QString &key, Announcement announcement)
    {
        _rooms.insert(key, std::move(announcement));
    }
    const Announcement *find(const QString &key) const { return _rooms.find(key); }
    bool remove(const QString &key) { return _rooms.remove(key); }
    template<typename Predicate> void removeIf(Predicate predicate)
    {
        _rooms.removeIf([&](const auto &entry) { return predicate(entry.second); });
    }
    // Forgets the rooms of hosts that are not in the set.
    void keepHosts(const QSet<QString> &hostDeviceIds)
    {
        removeIf(
            [&](const Announcement &room) { return !hostDeviceIds.contains(room.hostDeviceId); });
    }

    // In the order first announced.
    QList<Announcement> inOrder() const { return _rooms.values(); }
    // Sorted by the room's title (UTF-16 code units), equal titles in the
    // order first announced.
    QList<Announcement> byTitle() const
    {
        QList<Announcement> rooms = _rooms.values();
        std::stable_sort(rooms.begin(), rooms.end(), [](const auto &a, const auto &b) {
            return QStringView(a.room.title).compare(QStringView(b.room.title), Qt::CaseSensitive) <
                   0;
        });
        return rooms;
    }

private:
    InsertionOrderedMap<Announcement> _rooms;
};

} // namespace vantrel
