/*
 * Converts a room to and from JSON, where roomId is stored as "id" and roomKey as "key". Absent
 * optional values leave their key out.
 */
#include "domain/connection/remote_connection_room.h"

#include "platform/iso_time.h"
#include "platform/json.h"

namespace vantrel {

Json RemoteConnectionRoom::toJson() const
{
    Json json = Json::object();
    json["serverUrl"] = serverUrl;
    json["id"] = roomId;
    if (roomKey)
        json["key"] = *roomKey;
    if (expiresAt)
        json["expiresAt"] = formatIso8601(*expiresAt);
    return json;
}

RemoteConnectionRoom RemoteConnectionRoom::fromJson(const Json &json)
{
    // Checked before any field is read, so a value that is no object fails under the name "room".
    requireObject(json, "room");
    RemoteConnectionRoom room;
    room.serverUrl = readString(json, "serverUrl");
    room.roomId = readString(json, "id");
    room.roomKey = readOptionalString(json, "key");
    if (const auto text = readOptionalString(json, "expiresAt"))
        room.expiresAt = parseIso8601(*text);
    return room;
}

} // namespace vantrel
