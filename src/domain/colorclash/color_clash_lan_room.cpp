/*
 * Turns a room into JSON and back by way of the shared LanRoomDescriptor. Both directions pass
 * through descriptorOf: toJson to fill the descriptor it writes, fromJson to hand the values of a
 * fresh room to the reader as defaults. The settings travel inside the descriptor as plain JSON
 * and are parsed here by their own reader.
 */
#include "domain/colorclash/color_clash_lan_room.h"

#include "domain/gamehub/lan_room_descriptor.h"
#include "platform/errors.h"

namespace vantrel {

namespace {

const LanRoomDescriptor::Rules rules{LanRoomDescriptor::Reading::strict,
                                     ColorClashRoomSettings::maxSeats,
                                     u"Color Clash room counts are out of range."};

LanRoomDescriptor descriptorOf(const ColorClashLanRoom &room)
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
    descriptor.requiresPassword = room.requiresPassword;
    return descriptor;
}

} // namespace

Json ColorClashLanRoom::toJson() const
{
    return descriptorOf(*this).toJson();
}

ColorClashLanRoom ColorClashLanRoom::fromJson(const Json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("Color Clash room frame is missing room."));
    ColorClashLanRoom room;
    // The room is still untouched here, so the defaults are the struct's own initial values.
    const LanRoomDescriptor read = LanRoomDescriptor::fromJson(json, descriptorOf(room), rules);
    room.id = read.id;
    room.packageId = *read.packageId;
    room.title = read.title;
    room.hostName = read.hostName;
    room.playerCount = int(read.playerCount);
    room.capacity = int(read.capacity);
    // Without settings the room keeps the default ones; given ones are validated and can throw
    // ArgumentError.
    if (read.settings)
        room.settings = ColorClashRoomSettings::fromJson(*read.settings);
    room.hostDeviceId = read.hostDeviceId;
    room.requiresPassword = read.requiresPassword;
    return room;
}

} // namespace vantrel
