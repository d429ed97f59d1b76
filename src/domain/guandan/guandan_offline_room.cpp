/*
 * Converts a room advert between JSON and its struct. Reading fills a default-constructed room,
 * passing the struct's own texts as fallbacks, and one key that fails its check abandons the whole
 * advert. Writing leaves out unset optionals and a false started, which read back as the same
 * values.
 */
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
    // Checked before the cast to int. Both 0 and 64 pass, while -1 and 65 throw.
    if (*value < 0 || *value > guandan_limits::participants)
        outOfRange(key);
    return int(*value);
}

} // namespace

GuandanOfflineRoom GuandanOfflineRoom::fromJson(const Json &json)
{
    requireObject(json, "Guandan room advert");
    GuandanOfflineRoom room;
    room.id = readStringOr(json, "id");
    room.title = readStringOr(json, "title", room.title);
    room.hostName = readStringOr(json, "hostName", room.hostName);
    room.levelLabel = readStringOr(json, "levelLabel", room.levelLabel);
    room.statusLabel = readStringOr(json, "statusLabel", room.statusLabel);
    room.playerCount = readCount(json, "playerCount", 0);
    // The fallback repeats the struct's default capacity, so the two must change together.
    room.capacity = readCount(json, "capacity", 4);
    room.hostDeviceId = readOptionalString(json, "hostDeviceId");
    room.joinChallengeNonce = readOptionalString(json, "joinChallengeNonce");
    room.assistSettings =
        GuandanRoomAssistSettings::fromValueOrDefaults(presentValue(json, "assistSettings"));
    room.started = readFlag(json, "started");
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
    // A missing key reads as false, so leaving it out loses nothing.
    if (started)
        json["started"] = true;
    return json;
}

} // namespace vantrel
