// The Guandan rooms other devices advertise, as a lobby lists them, bounded
// whatever the devices send: every text cut to what a screen shows, ending
// in an ellipsis where it was cut (a room
// or host id too long to be real is not listed), a few rooms per host (its
// newest win), a total across hosts (the room heard from least recently
// goes first), and a room no longer advertised goes once it is stale. Rooms
// keep the order they were first listed in; a newer advert of a listed room
// replaces it in place. A room its host closed goes at once, and an advert
// its host made before the close, however late the network brings it, never
// lists it again.
#pragma once

#include "domain/gamehub/lan_game_frame.h"
#include "domain/guandan/guandan_offline_room.h"
#include "platform/insertion_ordered_map.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace vantrel {

class GuandanLobbyRooms
{
public:
    static constexpr int roomsPerHost = 2;
    static constexpr int maxRooms = 64;
    // Hosts advertise every 2 s (a crowded LAN's lobby devices every few
    // rounds); a room missing half a minute of adverts is gone.
    static constexpr std::chrono::seconds staleAfter{30};
    static constexpr qsizetype maxIdLength = 128;
    static constexpr qsizetype maxTitleLength = 48;
    static constexpr qsizetype maxLabelLength = 24;
    static constexpr qsizetype maxNonceLength = 64;

    // The room as a lobby keeps it; none when an id is too long to list.
    static std::optional<GuandanOfflineRoom> listable(GuandanOfflineRoom room);

    // Where a frame stands among its host's: a pushed one by the seal it came
    // under, a pulled one by the closes this lobby had taken when its pull
    // began (closes()). A frame with neither is taken as the newest.
    struct Heard
    {
        std::optional<LanFrameSeal> seal;
        std::optional<quint64> pulledAfter;
    };
    static Heard pushed(const LanGameFrame &envelope) { return {envelope.seal, std::nullopt}; }
    static Heard pulled(quint64 closesBefore) { return {std::nullopt, closesBefore}; }

    // Lists the room its host advertised at `now`; false when it cannot be
    // listed, or when its host closed it after making this advert. The ids
    // of the rooms that went to make room are added to `gone`.
    bool put(const GuandanOfflineRoom &room, const QString &hostDeviceId, const QDateTime &now,
             QStringList *gone = nullptr, const Heard &heard = {});
    // Its host closed the room with the frame `heard` tells of: it goes, and
    // only a frame the host made after that one lists it again. False when it
    // was not listed.
    bool close(const QString &roomId, const QString &hostDeviceId, const Heard &heard);
    // The closes taken so far.
    quint64 closes() const { return _closes; }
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
    // A close kept, so that the host's older frames still under way are told
    // from its newer ones: a few per host and a total (the oldest go first).
    struct Closed
    {
        QString hostDeviceId;
        std::optional<LanFrameSeal> seal;
        // The close's number among those taken here.
        quint64 number = 0;
    };
    static bool madeBefore(const Heard &heard, const Closed &closed);
    void dropOldestClosed(const std::function<bool(const Closed &)> &among);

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
    QHash<QString, Closed> _closed;
    quint64 _closes = 0;
};

} // namespace vantrel
