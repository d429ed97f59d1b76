// The Guandan rooms other devices advertise, as a lobby lists them, bounded
// whatever the devices send: every text cut to what a screen shows, ending
// in an ellipsis where it was cut (a room
// or host id too long to be real is not listed), a few rooms per host (its
// newest win), a total across hosts (the room heard from least recently
// goes first), and a room no longer advertised goes once it is stale. Rooms
// keep the order they were first listed in; a newer advert of a listed room
// replaces it in place.
#pragma once

#include "domain/guandan/guandan_offline_room.h"
#include "platform/insertion_ordered_map.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <optional>

namespace vantrel {

class GuandanLobbyRooms
{
public:
    static constexpr int roomsPerHost = 2;
    static constexpr int maxRooms = 64;
    // Hosts advertise every 2 s; a room missing a quarter of a minute of
    // adverts is gone.
    static constexpr std::chrono::seconds staleAfter{30};
    static constexpr qsizetype maxIdLength = 128;
    static constexpr qsizetype maxTitleLength = 48;
    static constexpr qsizetype maxLabelLength = 24;
    static constexpr qsizetype maxNonceLength = 64;

    // The room as a lobby keeps it; none when an id is too long to list.
    static std::optional<GuandanOfflineRoom> listable(GuandanOfflineRoom room);

    // Lists the room its host advertised at `now`; false when it cannot be
    // listed. The ids of the rooms that went to make room are added to `gone`.
    bool put(const GuandanOfflineRoom &room, const QString &hostDeviceId, const QDateTime &now,
             QStringList *gone = nullptr);
    bool remove(const QString &roomId);
    // Drops the rooms not heard from for `staleAfter` at `now`; answers their ids.
    QStringList removeStale(const QDateTime &now);
    // Drops the rooms of the hosts `keep` refuses; answers their ids.
    template<typename Keep> QStringList removeHostsUnless(Keep keep)
    {
        QStringList gone;
        for (auto it = _hosts.cbegin(); it != _hosts.cend(); ++it) {
            if (!keep(it->hostDeviceId))
                gone.append(it.key());
        }
        for (const QString &roomId : std::as_const(gone))
            remove(roomId);
        return gone;
    }
    void clear();

    bool contains(const QString &roomId) const { return _rooms.contains(roomId); }
    const GuandanOfflineRoom *find(const QString &roomId) const { return _rooms.find(roomId); }
    std::optional<QString> hostOf(const QString &roomId) const;
    const InsertionOrderedMap<GuandanOfflineRoom> &rooms() const { return _rooms; }
    qsizetype size() const { return _rooms.size(); }

private:
    struct Listing
    {
        QString hostDeviceId;
        QDateTime heardAt;
    };

    // The room, other than `keep`, heard from least recently among those
    // `among` accepts.
    template<typename Among> std::optional<QString> leastRecent(const QString &keep, Among among)
    {
        std::optional<QString> oldest;
        QDateTime oldestAt;
        for (auto it = _hosts.cbegin(); it != _hosts.cend(); ++it) {
            if (it.key() == keep || !among(*it))
                continue;
            if (!oldest || it->heardAt < oldestAt) {
                oldest = it.key();
                oldestAt = it->heardAt;
            }
        }
        return oldest;
    }

    InsertionOrderedMap<GuandanOfflineRoom> _rooms;
    QHash<QString, Listing> _hosts;
};

} // namespace vantrel
