#include "domain/drawingtelephone/drawing_telephone_lan_room.h"

#include "platform/errors.h"
#include "platform/json.h"

#include <cmath>

namespace vantrel {

namespace {

QString textOr(const Json &json, std::string_view key, const QString &fallback)
{
    const auto value = gamejson::cleanString(gamejson::fieldValue(json, key));
    return value.value_or(fallback);
}

int countOr(const Json &json, std::string_view key, int fallback)
{
    const Json *value = gamejson::fieldValue(json, key);
    if (!value || !value->is_number())
        return fallback;
    const double number = value->is_number_integer()
                              ? (value->is_number_unsigned() ? double(value->get<quint64>())
                                                             : double(value->get<qint64>()))
                              : std::trunc(value->get<double>());
    if (!(number >= 0 && number <= DrawingTelephoneLanRoom::maxDevices))
        throw FormatError(QStringLiteral("Drawing Telephone room counts are out of range."));
    return int(number);
}

} // namespace

Json DrawingTelephoneLanRoom::toJson() const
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
    json["statusLabel"] = statusLabel;
    return json;
}

DrawingTelephoneLanRoom DrawingTelephoneLanRoom::fromJson(const Json &json)
{
    DrawingTelephoneLanRoom room;
    room.id = textOr(json, "id", room.id);
    room.packageId = textOr(json, "packageId", room.packageId);
    room.title = textOr(json, "title", room.title);
    room.hostName = textOr(json, "hostName", room.hostName);
    room.playerCount = countOr(json, "playerCount", room.playerCount);
    room.capacity = countOr(json, "capacity", room.capacity);
    if (const Json *settings = gamejson::fieldValue(json, "settings"))
        room.settings =
            DrawingTelephoneSettings::fromJson(settings->is_object() ? *settings : Json::object());
    if (const Json *host = gamejson::fieldValue(json, "hostDeviceId")) {
        if (!host->is_string())
            throw FormatError(QStringLiteral("Expected string field hostDeviceId."));
        room.hostDeviceId = host->get<QString>();
    }
    room.statusLabel = textOr(json, "statusLabel", room.statusLabel);
    return room;
}

} // namespace vantrel
