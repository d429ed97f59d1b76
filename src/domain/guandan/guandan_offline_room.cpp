#include "domain/guandan/guandan_offline_room.h"

#include "domain/core/record_json.h"
#include "domain/guandan/guandan_json_reading.h"
#include "platform/json.h"

namespace vantrel {

using namespace guandan_json;

namespace {

int readCount(const Json &json, std::string_view key, int fallback)
{
    const auto value = readOptionalInt(json, key);
    if (!value)
        return fallback;
    if (*value < 0 || *value > guandan_limits::participants)
        outOfRange(key);
    return int(*value);
}

} // namespace

GuandanOfflineRoom GuandanOfflineRoom::fromJson(const Json &json)
{
    requireObject(json, "Guandan room advert");
    GuandanOfflineRoom room;
    room.id = readText(json, "id");
    room.title = readText(json, "title", room.title);
    room.hostName = readText(json, "hostName", room.hostName);
    room.levelLabel = readText(json, "levelLabel", room.levelLabel);
    room.statusLabel = readText(json, "statusLabel", room.statusLabel);
    room.playerCount = readCount(json, "playerCount", 0);
    room.capacity = readCount(json, "capacity", 4);
    room.hostDeviceId = readOptionalText(json, "hostDeviceId");
    room.joinChallengeNonce = readOptionalText(json, "joinChallengeNonce");
    room.assistSettings =
        GuandanRoomAssistSettings::fromValueOrDefaults(presentValue(json, "assistSettings"));
    return room;
}

Json GuandanOfflineRoom::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["title"] = title;
    json["hostName"] = hostName;
    json["levelLabel"] = levelLabel;
    json["statusLabel"] = statusLabel;
    json["playerCount"] = playerCount;
    json["capacity"] = capacity;
    if (hostDeviceId)
        json["hostDeviceId"] = *hostDeviceId;
    if (joinChallengeNonce)
        json["joinChallengeNonce"] = *joinChallengeNonce;
    json["assistSettings"] = assistSettings.toJson();
    return json;
}

} // namespace vantrel
