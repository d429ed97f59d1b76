/*
 * Asks each known device in turn for its current frame and collects the Werewolf rooms among the
 * answers. Every frame received is first shown to the caller's callback, then turned into an
 * announcement if it is a room frame. The results are gathered by device id and sorted by title at
 * the end.
 */
#include "application/werewolf/werewolf_room_scan.h"

#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/json.h"

#include <algorithm>
#include <map>

namespace vantrel {

namespace {

QString frameType(const Json &frame)
{
    return frame.is_object() && frame.contains("type") && frame["type"].is_string()
               ? frame["type"].get<QString>()
               : QString();
}

// Entries whose value is not a string are skipped and the rest kept: {"a":"x","b":3} gives only a.
// Anything but an object gives an empty map.
InsertionOrderedMap<QString> lenientStringMap(const Json &value)
{
    InsertionOrderedMap<QString> map;
    if (!value.is_object())
        return map;
    for (const auto &[key, item] : value.items()) {
        if (item.is_string())
            map.insert(fromUtf8String(key), item.get<QString>());
    }
    return map;
}

// A pulled room frame as an announcement of its device's room; nothing for
// other frames. Raises for a malformed descriptor.
std::optional<WerewolfLanRoomAnnouncement> announcementFromRoomFrame(const Json &frame,
                                                                     const RemoteDevice &device)
{
    // The type test comes first because it also proves the frame is an object, and each key is
    // checked before it is read.
    if (frameType(frame) != QLatin1String("room") || !frame.contains("packageId") ||
        frame["packageId"] != "werewolf" || !frame.contains("room") || !frame["room"].is_object() ||
        !frame.contains("roomToken") || !frame["roomToken"].is_string())
        return std::nullopt;
    WerewolfLanRoomAnnouncement announcement;
    announcement.room = WerewolfLanRoom::fromJson(frame["room"]);
    announcement.roomToken = frame["roomToken"].get<QString>();
    // The host's id and name come from the device that was pulled, not from what the frame says.
    announcement.hostDeviceId = device.id;
    announcement.hostName = device.name;
    if (frame.contains("playerDeviceIds"))
        announcement.playerDeviceIds = lenientStringMap(frame["playerDeviceIds"]);
    return announcement;
}

} // namespace

QCoro::Task<QList<WerewolfLanRoomAnnouncement>>
scanWerewolfRooms(LanGameLink &link, std::function<void(const WerewolfLanFrame &)> pulled)
{
    const std::weak_ptr<const void> alive = link.lifetime();
    std::map<QString, WerewolfLanRoomAnnouncement> found;
    const QList<RemoteDevice> devices = link.devices();
    for (const RemoteDevice &device : devices) {
        std::optional<Json> frame = co_await link.fetchFrame(device);
        // The link may go away during the pull, so this check must come before it or the callback
        // is used again.
        if (alive.expired())
            co_return {};
        if (!frame)
            continue;
        if (pulled)
            pulled(lanFrameAs<WerewolfLanFrame>(LanGameProtocol::pulledFrame(device, *frame)));
        if (auto announcement = announcementFromRoomFrame(*frame, device))
            found.insert_or_assign(device.id, std::move(*announcement));
    }
    QList<WerewolfLanRoomAnnouncement> rooms;
    for (auto &[id, announcement] : found)
        rooms << std::move(announcement);
    // The map yields rooms by device id, and the stable sort keeps that order for equal titles.
    std::stable_sort(rooms.begin(), rooms.end(),
                     [](const auto &a, const auto &b) { return a.room.title < b.room.title; });
    co_return rooms;
}

} // namespace vantrel
