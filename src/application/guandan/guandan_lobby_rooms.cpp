/*
 * Keeps three tables keyed by room id. An advert that put() accepts is written to both the room
 * table and the host table, and remove() takes it out of both, so the two hold the same ids.
 * close() numbers and stores a close before removing the room, and put() weighs later adverts from
 * that host against it. Both trim after inserting, so the limits hold again when they return.
 */
#include "application/guandan/guandan_lobby_rooms.h"

#include "application/gamehub/lan_room_list.h"

namespace vantrel {

std::optional<GuandanOfflineRoom> GuandanLobbyRooms::listable(GuandanOfflineRoom room)
{
    if (room.id.isEmpty() || room.id.size() > maxIdLength ||
        room.hostDeviceId.value_or(QString()).size() > maxIdLength)
        return std::nullopt;
    lan_room_bounds::clip(room.title, maxTitleLength);
    lan_room_bounds::clip(room.hostName, maxTitleLength);
    lan_room_bounds::clip(room.levelLabel, maxLabelLength);
    lan_room_bounds::clip(room.statusLabel, maxLabelLength);
    // A challenge no host draws could never be signed over usefully.
    if (room.joinChallengeNonce && room.joinChallengeNonce->size() > maxNonceLength)
        room.joinChallengeNonce.reset();
    return room;
}

bool GuandanLobbyRooms::put(const GuandanOfflineRoom &advertised, const QString &hostDeviceId,
                            const QDateTime &now, QStringList *gone, const Heard &heard)
{
    auto room = listable(advertised);
    if (!room || hostDeviceId.isEmpty() || hostDeviceId.size() > maxIdLength)
        return false;
    // Copied out because the room is moved into the table below while its id is still needed.
    const QString id = room->id;
    // An advert that was under way when its host closed the room.
    if (const auto closed = _closed.constFind(id);
        closed != _closed.cend() && closed->hostDeviceId == hostDeviceId) {
        // An advert made after the close erases the stored close, so the host's next adverts pass
        // without this test.
        if (madeBefore(heard, *closed))
            return false;
        _closed.erase(closed);
    }
    // A room that moved to another host leaves the old host's share.
    _rooms.insert(id, std::move(*room));
    _hosts.insert(id, {hostDeviceId, now});
    const auto drop = [&](const std::optional<QString> &roomId) {
        if (!roomId)
            return false;
        remove(*roomId);
        if (gone)
            gone->append(*roomId);
        return true;
    };
    const auto ofHost = [&](const Listing &listing) {
        return listing.hostDeviceId == hostDeviceId;
    };
    qsizetype hostRooms = 0;
    for (const Listing &listing : std::as_const(_hosts))
        hostRooms += ofHost(listing) ? 1 : 0;
    // The count already includes the new room: a host's third room makes it 3 against a limit of
    // 2, so one goes. The new id is passed as the one to keep.
    for (; hostRooms > roomsPerHost; --hostRooms) {
        if (!drop(leastRecent(id, ofHost)))
            break;
    }
    while (_rooms.size() > maxRooms) {
        if (!drop(leastRecent(id, [](const Listing &) { return true; })))
            break;
    }
    return true;
}

bool GuandanLobbyRooms::madeBefore(const Heard &heard, const Closed &closed)
{
    // A pull begun after 3 closes is older than close number 4 (3 < 4); one begun after 4 is not.
    // Seals compare only within the same run; otherwise the advert counts as newer.
    if (heard.pulledAfter)
        return *heard.pulledAfter < closed.number;
    return heard.seal && closed.seal && heard.seal->run == closed.seal->run &&
           heard.seal->sequence < closed.seal->sequence;
}

bool GuandanLobbyRooms::close(const QString &roomId, const QString &hostDeviceId,
                              const Heard &heard)
{
    if (roomId.size() <= maxIdLength && !hostDeviceId.isEmpty() &&
        hostDeviceId.size() <= maxIdLength) {
        // Stored even when the room is not listed, so a late first advert is still refused.
        // Numbers start at 1, which puts a pull begun at 0 before the first close.
        _closed.insert(roomId, {hostDeviceId, heard.seal, ++_closes});
        qsizetype hostClosed = 0;
        for (const Closed &closed : std::as_const(_closed))
            hostClosed += closed.hostDeviceId == hostDeviceId ? 1 : 0;
        for (; hostClosed > roomsPerHost; --hostClosed)
            dropOldestClosed([&](const Closed &c) { return c.hostDeviceId == hostDeviceId; });
        while (_closed.size() > maxRooms)
            dropOldestClosed([](const Closed &) { return true; });
    }
    return remove(roomId);
}

void GuandanLobbyRooms::dropOldestClosed(const std::function<bool(const Closed &)> &among)
{
    auto oldest = _closed.end();
    for (auto it = _closed.begin(); it != _closed.end(); ++it) {
        if (among(*it) && (oldest == _closed.end() || it->number < oldest->number))
            oldest = it;
    }
    if (oldest != _closed.end())
        _closed.erase(oldest);
}

bool GuandanLobbyRooms::remove(const QString &roomId)
{
    _hosts.remove(roomId);
    return _rooms.remove(roomId);
}

QStringList GuandanLobbyRooms::removeStale(const QDateTime &now)
{
    // A room heard from exactly 30 seconds ago stays; only an older one goes.
    const QDateTime oldest = now.addSecs(-staleAfter.count());
    QStringList gone;
    for (auto it = _hosts.cbegin(); it != _hosts.cend(); ++it) {
        if (it->heardAt < oldest)
            gone.append(it.key());
    }
    // Removed after the walk, since remove() changes the table being walked.
    for (const QString &roomId : std::as_const(gone))
        remove(roomId);
    return gone;
}

void GuandanLobbyRooms::clear()
{
    _rooms.clear();
    _hosts.clear();
    // The close counter keeps running, so a pull begun before the clear still compares rightly
    // with closes taken after it.
    _closed.clear();
}

std::optional<QString> GuandanLobbyRooms::hostOf(const QString &roomId) const
{
    const auto found = _hosts.constFind(roomId);
    return found == _hosts.constEnd() ? std::nullopt : std::optional<QString>(found->hostDeviceId);
}

} // namespace vantrel
