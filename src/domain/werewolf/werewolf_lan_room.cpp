#include "domain/werewolf/werewolf_lan_room.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/werewolf/werewolf_json.h"
#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel {

Json WerewolfLanRoom::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["packageId"] = packageId;
    json["title"] = title;
    json["titleKey"] = titleKey;
    json["hostName"] = hostName;
    json["playerCount"] = playerCount;
    json["capacity"] = capacity;
    json["settings"] = settings.toJson();
    if (hostDeviceId)
        json["hostDeviceId"] = *hostDeviceId;
    if (requiresPassword)
        json["requiresPassword"] = true;
    return json;
}

WerewolfLanRoom WerewolfLanRoom::fromJson(const Json &json)
{
    using werewolf_json::stringFieldOr;
    WerewolfLanRoom room;
    room.id = stringFieldOr(json, "id", QString());
    room.packageId = stringFieldOr(json, "packageId", room.packageId);
    room.title = stringFieldOr(json, "title", room.title);
    room.titleKey = stringFieldOr(json, "titleKey", room.titleKey);
    room.hostName = stringFieldOr(json, "hostName", room.hostName);
    room.playerCount =
        werewolf_json::bounded(gamejson::intField(json, "playerCount", 0), 0, 10, "playerCount");
    room.capacity =
        werewolf_json::bounded(gamejson::intField(json, "capacity", 10), 0, 10, "capacity");
    if (const Json *settings = werewolf_json::optionalObjectField(json, "settings"))
        room.settings = WerewolfRoomSettings::fromJson(*settings);
    room.hostDeviceId = gamejson::optionalStringField(json, "hostDeviceId");
    room.requiresPassword = gamejson::boolField(json, "requiresPassword", false);
    return room;
}

} // namespace vantrel
