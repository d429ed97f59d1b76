/*
 * Converts a room to and from JSON by way of LanRoomDescriptor. Both directions use the same field
 * mapping: toJson writes the descriptor of the room, and fromJson passes the descriptor of a
 * default room to the reader as its defaults. Only the settings are then read by their own type.
 */
#include "domain/drawingtelephone/drawing_telephone_lan_room.h"

#include "domain/gamehub/lan_room_descriptor.h"
#include "platform/json.h"

namespace vantrel {

namespace {

const LanRoomDescriptor::Rules rules{LanRoomDescriptor::Reading::lenient,
                                     DrawingTelephoneLanRoom::maxDevices,
                                     u"Drawing Telephone room counts are out of range."};

LanRoomDescriptor descriptorOf(const DrawingTelephoneLanRoom &room)
{
    LanRoomDescriptor descriptor;
    descriptor.id = room.id;
    descriptor.packageId = room.packageId;
    descriptor.title = room.title;
    descriptor.hostName = room.hostName;
    descriptor.playerCount = room.playerCount;
    descriptor.capacity = room.capacity;
    descriptor.settings = room.settings.toJson();
    descriptor.hostDeviceId = room.hostDeviceId;
    descriptor.statusLabel = room.statusLabel;
    return descriptor;
}

} // namespace

Json DrawingTelephoneLanRoom::toJson() const
{
    return descriptorOf(*this).toJson();
}

DrawingTelephoneLanRoom DrawingTelephoneLanRoom::fromJson(const Json &json)
{
    DrawingTelephoneLanRoom room;
    // Anything but an object is read as an empty object, so it does not fail for its type here.
    const LanRoomDescriptor read = LanRoomDescriptor::fromJson(
        json.is_object() ? json : Json::object(), descriptorOf(room), rules);
    room.id = read.id;
    room.packageId = *read.packageId;
    room.title = read.title;
    room.hostName = read.hostName;
    room.playerCount = int(read.playerCount);
    room.capacity = int(read.capacity);
    // Without settings in the descriptor the room keeps its default ones. A limit below 1 throws
    // ArgumentError from this call.
    if (read.settings)
        room.settings = DrawingTelephoneSettings::fromJson(*read.settings);
    room.hostDeviceId = read.hostDeviceId;
    room.statusLabel = *read.statusLabel;
    return room;
}

} // namespace vantrel
