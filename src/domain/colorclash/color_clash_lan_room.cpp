#include "domain/colorclash/color_clash_lan_room.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/json.h"

namespace vantrel {

namespace {

QString textOr(const Json &json, std::string_view key, const QString &fallback)
{
    if (!gamejson::fieldValue(json, key) && !json.contains(key))
        return fallback;
    return gamejson::nonEmptyFrameString(json, key);
}

int countOr(const Json &json, std::string_view key, int fallback)
{
    const Json *value = gamejson::fieldValue(json, key);
    if (!value && !json.contains(key))
        return fallback;
    if (!value || !value->is_number_integer()) {
        throw FormatError(QStringLiteral("Expected integer field ") + gamejson::keyText(key) +
                          u'.');
    }
    // A table has at most six seats.
    const qint64 count = value->is_number_unsigned() ? 7 : value->get<qint64>();
    if (count < 0 || count > 6)
        throw FormatError(QStringLiteral("Color Clash room counts are out of range."));
    return int(count);
}

} // namespace

Json ColorClashLanRoom::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["packageId"] = packageId;
    json["title"] = title;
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

ColorClashLanRoom ColorClashLanRoom::fromJson(const Json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("Color Clash room frame is missing room."));
    ColorClashLanRoom room;
    room.id = textOr(json, "id", room.id);
    room.packageId = textOr(json, "packageId", room.packageId);
    room.title = textOr(json, "title", room.title);
    room.hostName = textOr(json, "hostName", room.hostName);
    room.playerCount = countOr(json, "playerCount", room.playerCount);
    room.capacity = countOr(json, "capacity", room.capacity);
    if (json.contains("settings")) {
        const Json &settings = json["settings"];
        if (!settings.is_object())
            throw FormatError(QStringLiteral("Expected object field settings."));
        room.settings = ColorClashRoomSettings::fromJson(settings);
    }
    if (const Json *host = gamejson::fieldValue(json, "hostDeviceId")) {
        if (!host->is_string())
            throw FormatError(QStringLiteral("Expected string field hostDeviceId."));
        room.hostDeviceId = host->get<QString>();
    }
    if (const Json *password = gamejson::fieldValue(json, "requiresPassword")) {
        if (!password->is_boolean())
            throw FormatError(QStringLiteral("Expected boolean field requiresPassword."));
        room.requiresPassword = password->get<bool>();
    }
    return room;
}

} // namespace vantrel
