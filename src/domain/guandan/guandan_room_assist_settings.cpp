/*
 * Reads, writes, copies and hashes the options of a table. Each way of making settings from other
 * data passes the robot count through one clamp, while toJson writes the field as it stands. A
 * missing or non-object value falls back to the member defaults, which match the defaults given to
 * the flag reader.
 */
#include "domain/guandan/guandan_room_assist_settings.h"

#include "domain/core/record_json.h"
#include "domain/guandan/guandan_json_reading.h"

#include <QHashFunctions>
#include <algorithm>

namespace vantrel {

using namespace guandan_json;

namespace {
// Clamps while the value is still 64 bits wide, so narrowing cannot wrap: 4294967297 gives 3, not
// 1, and -2 gives 0.
int clampRobots(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, 3));
}
} // namespace

GuandanRoomAssistSettings GuandanRoomAssistSettings::copyWith(const Changes &changes) const
{
    GuandanRoomAssistSettings copy = *this;
    // A change left unset keeps the current value, so false can still be told apart from "not
    // changed".
    copy.allowSpectators = changes.allowSpectators.value_or(allowSpectators);
    copy.isLocked = changes.isLocked.value_or(isLocked);
    // The field is public and may have been set out of range, so the copy is clamped again.
    copy.robotCount = clampRobots(robotCount);
    return copy;
}

GuandanRoomAssistSettings GuandanRoomAssistSettings::fromJson(const Json &json)
{
    GuandanRoomAssistSettings settings;
    settings.allowHints = readFlag(json, "allowHints", true);
    settings.allowCardCounting = readFlag(json, "allowCardCounting", true);
    settings.allowStrangers = readFlag(json, "allowStrangers", true);
    settings.allowSpectators = readFlag(json, "allowSpectators", true);
    settings.isLocked = readFlag(json, "isLocked", false);
    settings.requiresPassword = readFlag(json, "requiresPassword", false);
    settings.robotCount = clampRobots(readLenientInt(json, "robotCount"));
    return settings;
}

GuandanRoomAssistSettings GuandanRoomAssistSettings::fromValueOrDefaults(const Json *value)
{
    return value && value->is_object() ? fromJson(*value) : GuandanRoomAssistSettings{};
}

Json GuandanRoomAssistSettings::toJson() const
{
    Json json = Json::object();
    json["allowHints"] = allowHints;
    json["allowCardCounting"] = allowCardCounting;
    json["allowStrangers"] = allowStrangers;
    json["allowSpectators"] = allowSpectators;
    json["isLocked"] = isLocked;
    json["requiresPassword"] = requiresPassword;
    json["robotCount"] = robotCount;
    return json;
}

// Mixes the same seven fields that operator== compares, so equal settings hash alike.
size_t qHash(const GuandanRoomAssistSettings &settings, size_t seed) noexcept
{
    return qHashMulti(seed, settings.allowHints, settings.allowCardCounting,
                      settings.allowStrangers, settings.allowSpectators, settings.isLocked,
                      settings.requiresPassword, settings.robotCount);
}

} // namespace vantrel
