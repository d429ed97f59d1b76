/*
 * Carries a Werewolf room to and from JSON by way of the shared LanRoomDescriptor, and builds the
 * room frame from an announcement. The descriptor does the reading and writing of keys; the code
 * here copies fields across and lets WerewolfRoomSettings handle the settings.
 */
#include "domain/werewolf/werewolf_lan_room.h"

#include "domain/gamehub/lan_game_protocol.h"
#include "domain/gamehub/lan_room_descriptor.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "platform/json.h"

namespace vantrel {

namespace {

const LanRoomDescriptor::Rules rules{LanRoomDescriptor::Reading::typed, 10, nullptr};

// Serves both directions: toJson writes its result, and fromJson passes it a default room to
// obtain the fallbacks. A new field has to be copied here and in fromJson.
LanRoomDescriptor descriptorOf(const WerewolfLanRoom &room)
{
    LanRoomDescriptor descriptor;
    descriptor.id = room.id;
    descriptor.packageId = room.packageId;
    descriptor.title = room.title;
    descriptor.titleKey = room.titleKey;
    descriptor.hostName = room.hostName;
    descriptor.playerCount = room.playerCount;
    descriptor.capacity = room.capacity;
    descriptor.settings = room.settings.toJson();
    descriptor.hostDeviceId = room.hostDeviceId;
    descriptor.requiresPassword = room.requiresPassword;
    return descriptor;
}

} // namespace

Json WerewolfLanRoom::toJson() const
{
    return descriptorOf(*this).toJson();
}

WerewolfLanRoom WerewolfLanRoom::fromJson(const Json &json)
{
    WerewolfLanRoom room;
    const LanRoomDescriptor read = LanRoomDescriptor::fromJson(json, descriptorOf(room), rules);
    room.id = read.id;
    room.packageId = *read.packageId;
    room.title = read.title;
    room.titleKey = *read.titleKey;
    room.hostName = read.hostName;
    room.playerCount = read.playerCount;
    room.capacity = read.capacity;
    // Invalid settings throw, so the whole room is then rejected.
    if (read.settings)
        room.settings = WerewolfRoomSettings::fromJson(*read.settings);
    room.hostDeviceId = read.hostDeviceId;
    room.requiresPassword = read.requiresPassword;
    return room;
}

Json WerewolfLanRoomAnnouncement::roomFrame() const
{
    Json frame =
        WerewolfLanProtocol::frameHeader(LanFrameType::room, room.id, roomToken, std::nullopt);
    frame["room"] = room.toJson();
    // Starts as an object so that a room without bound seats still sends {}.
    Json seats = Json::object();
    for (const auto &[player, device] : playerDeviceIds)
        seats[toUtf8String(player)] = device;
    frame["playerDeviceIds"] = std::move(seats);
    return frame;
}

} // namespace vantrel
