/*
 * Keeps device and player pairs in a list searched from the front, with the device id as the
 * unique key. The constructor fills the list through bind(), so given entries follow that rule
 * too.
 */
#include "domain/gamehub/lan_seat_map.h"

namespace vantrel {

LanSeatMap::LanSeatMap(QList<Entry> entries)
{
    // Entries (a, p1), (b, p2), (a, p3) end up as (a, p3), (b, p2).
    for (const Entry &entry : entries)
        bind(entry.deviceId, entry.playerId);
}

std::optional<QString> LanSeatMap::playerFor(const QString &deviceId) const
{
    for (const Entry &entry : _entries) {
        if (entry.deviceId == deviceId)
            return entry.playerId;
    }
    return std::nullopt;
}

std::optional<QString> LanSeatMap::deviceFor(const QString &playerId) const
{
    for (const Entry &entry : _entries) {
        if (entry.playerId == playerId)
            return entry.deviceId;
    }
    return std::nullopt;
}

QSet<QString> LanSeatMap::playerIds() const
{
    QSet<QString> ids;
    for (const Entry &entry : _entries)
        ids.insert(entry.playerId);
    return ids;
}

void LanSeatMap::bind(const QString &deviceId, const QString &playerId)
{
    // Reseating edits the entry in place, so the device keeps its position in the binding order.
    for (Entry &entry : _entries) {
        if (entry.deviceId == deviceId) {
            entry.playerId = playerId;
            return;
        }
    }
    _entries.append({deviceId, playerId});
}

std::optional<QString> LanSeatMap::unbind(const QString &deviceId)
{
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        // Removal shifts the later entries, but the loop ends here.
        if (_entries[i].deviceId == deviceId)
            return _entries.takeAt(i).playerId;
    }
    return std::nullopt;
}

Json LanSeatMap::playerDeviceIdsJson() const
{
    Json map = Json::object();
    for (const Entry &entry : _entries)
        map[toUtf8String(entry.playerId)] = entry.deviceId;
    return map;
}

} // namespace vantrel
