// The rooms a client binding knows: one announcement per key (the announcing
// host device, or the room id where a game keys its rooms so), replaced in
// place by each newer room frame. `Announcement` has `room` (with `id` and
// `title`) and `hostDeviceId`.
//
// Bounded whatever devices announce: texts are cut to what a screen shows,
// a cut one ending in an ellipsis (an announcement whose ids are too long to be real, or whose
// settings are larger than any game's, is not kept), one host keeps a few rooms (its newest win)
// and all hosts together a total (the room heard from least recently goes first).
#pragma once

#include "platform/insertion_ordered_map.h"
#include "platform/json.h"
#include "platform/text_format.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>

namespace vantrel {

namespace lan_room_bounds {

inline constexpr int roomsPerHost = 2;
inline constexpr int maxRooms = 64;
inline constexpr qsizetype maxIdLength = 128;
inline constexpr qsizetype maxTitleLength = 48;
inline constexpr qsizetype maxLabelLength = 24;
inline constexpr qsizetype maxSettingsBytes = 16 * 1024;

inline void clip(QString &text, qsizetype length)
{
    text = cutWithEllipsis(text, length);
}
inline void clip(std::optional<QString> &text, qsizetype length)
{
    if (text)
        clip(*text, length);
}

} // namespace lan_room_bounds

template<typename Announcement> class LanRoomList
{
public:
    // False when the announcement is not kept.
    bool put(const QString &key, Announcement announcement)
    {
        using namespace lan_room_bounds;
        auto &room = announcement.room;
        if (key.size() > maxIdLength || room.id.size() > maxIdLength ||
            announcement.hostDeviceId.size() > maxIdLength)
            return false;
        if constexpr (requires { room.settings->dump(); }) {
            if (room.settings && compactJson(*room.settings).size() > maxSettingsBytes)
                return false;
        }
        clip(room.title, maxTitleLength);
        if constexpr (requires { room.hostName; })
            clip(room.hostName, maxTitleLength);
        if constexpr (requires { room.statusLabel; })
            clip(room.statusLabel, maxLabelLength);
        const QString host = announcement.hostDeviceId;
        _rooms.insert(key, std::move(announcement));
        _heard.insert(key, ++_lastHeard);
        qsizetype hostRooms = 0;
        for (const auto &[k, other] : _rooms)
            hostRooms += other.hostDeviceId == host ? 1 : 0;
        for (; hostRooms > roomsPerHost; --hostRooms)
            remove(leastRecent(key, host));
        while (_rooms.size() > maxRooms)
            remove(leastRecent(key, std::nullopt));
        return true;
    }
    const Announcement *find(const QString &key) const { return _rooms.find(key); }
    bool remove(const QString &key)
    {
        _heard.remove(key);
        return _rooms.remove(key);
    }
    template<typename Predicate> void removeIf(Predicate predicate)
    {
        _rooms.removeIf([&](const auto &entry) {
            if (!predicate(entry.second))
                return false;
            _heard.remove(entry.first);
            return true;
        });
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
    // The key, other than `keep`, heard from least recently (of `host`'s
    // rooms when given).
    QString leastRecent(const QString &keep, const std::optional<QString> &host) const
    {
        QString oldest;
        quint64 oldestAt = 0;
        for (const auto &[key, room] : _rooms) {
            if (key == keep || (host && room.hostDeviceId != *host))
                continue;
            const quint64 at = _heard.value(key);
            if (oldest.isEmpty() || at < oldestAt) {
                oldest = key;
                oldestAt = at;
            }
        }
        return oldest;
    }

    InsertionOrderedMap<Announcement> _rooms;
    QHash<QString, quint64> _heard;
    quint64 _lastHeard = 0;
};

} // namespace vantrel
