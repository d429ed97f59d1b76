#include "domain/holdem/texas_holdem_lan_room.h"

#include "domain/holdem/texas_holdem_json.h"
#include "platform/json.h"

namespace vantrel {

Json TexasHoldemLanRoom::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["title"] = title;
    json["hostName"] = hostName;
    json["playerCount"] = playerCount;
    json["capacity"] = capacity;
    if (hostDeviceId)
        json["hostDeviceId"] = *hostDeviceId;
    if (requiresPassword)
        json["requiresPassword"] = true;
    return json;
}

TexasHoldemLanRoom TexasHoldemLanRoom::fromJson(const Json &json)
{
    using namespace holdem_json;
    const Json &o = object(json);
    TexasHoldemLanRoom room;
    room.id = optionalText(o, "id").value_or(QString());
    room.title = optionalText(o, "title").value_or(room.title);
    room.hostName = optionalText(o, "hostName").value_or(room.hostName);
    room.playerCount = optionalInt(o, "playerCount").value_or(0);
    room.capacity = optionalInt(o, "capacity").value_or(10);
    room.hostDeviceId = optionalText(o, "hostDeviceId");
    room.requiresPassword = optionalBool(o, "requiresPassword", false);
    requireRange(room.playerCount, 0, 10, "playerCount");
    requireRange(room.capacity, 0, 10, "capacity");
    return room;
}

} // namespace vantrel
