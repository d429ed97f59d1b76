/*
 * Converts a hosted table to and from JSON by way of the shared LanRoomDescriptor, with "started"
 * as the one key handled here.
 */
#include "domain/holdem/texas_holdem_lan_room.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_room_descriptor.h"
#include "platform/json.h"

namespace vantrel {

namespace {

const LanRoomDescriptor::Rules rules{LanRoomDescriptor::Reading::typed, 10, nullptr};

// A field shared with the descriptor needs a line here and another in fromJson, or it is lost in
// one direction.
LanRoomDescriptor descriptorOf(const TexasHoldemLanRoom &room)
{
    LanRoomDescriptor descriptor;
    descriptor.id = room.id;
    descriptor.title = room.title;
    descriptor.hostName = room.hostName;
    descriptor.playerCount = room.playerCount;
    descriptor.capacity = room.capacity;
    descriptor.hostDeviceId = room.hostDeviceId;
    descriptor.requiresPassword = room.requiresPassword;
    return descriptor;
}

} // namespace

Json TexasHoldemLanRoom::toJson() const
{
    Json json = descriptorOf(*this).toJson();
    // Left out when false; fromJson reads the absent key as false.
    if (started)
        json["started"] = true;
    return json;
}

TexasHoldemLanRoom TexasHoldemLanRoom::fromJson(const Json &json)
{
    TexasHoldemLanRoom room;
    // The still untouched room supplies the defaults, such as capacity 10.
    const LanRoomDescriptor read = LanRoomDescriptor::fromJson(json, descriptorOf(room), rules);
    room.id = read.id;
    room.title = read.title;
    room.hostName = read.hostName;
    room.playerCount = read.playerCount;
    room.capacity = read.capacity;
    room.hostDeviceId = read.hostDeviceId;
    room.requiresPassword = read.requiresPassword;
    room.started = gamejson::boolField(json, "started", false);
    return room;
}

} // namespace vantrel
