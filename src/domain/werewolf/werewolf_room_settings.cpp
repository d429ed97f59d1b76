/*
 * Resolves, checks and converts the options of a game. validate() tests the resolved wolf count,
 * so automatic and explicit counts meet the same rule. fromJson ends with that check, while
 * settings filled in by code stay unchecked until someone calls it, as WerewolfRules::deal does.
 */
#include "domain/werewolf/werewolf_room_settings.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/werewolf/werewolf_json.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

int WerewolfRoomSettings::resolvedWerewolfCount() const
{
    if (werewolfCount)
        return *werewolfCount;
    if (playerCount < 6)
        return 1;
    return playerCount <= 7 ? 2 : 3;
}

void WerewolfRoomSettings::validate() const
{
    if (playerCount < 5 || playerCount > 10)
        throw ArgumentError(QStringLiteral("Werewolf supports 5 to 10 players."));
    const int wolves = resolvedWerewolfCount();
    // Strictly below half, compared as doubles so that 2 wolves pass for 5 seats (2 < 2.5), while
    // 5 wolves fail for 10.
    if (wolves < 1 || double(wolves) >= double(playerCount) / 2.0)
        throw ArgumentError(QStringLiteral("Werewolf count must be at least 1 and below half."));
}

Json WerewolfRoomSettings::toJson() const
{
    Json json = Json::object();
    json["variant"] = wireName(variant);
    json["playerCount"] = playerCount;
    // Leaving the key out keeps the count automatic after a round trip.
    if (werewolfCount)
        json["werewolfCount"] = *werewolfCount;
    json["includeSeer"] = includeSeer;
    json["includeDoctor"] = includeDoctor;
    return json;
}

WerewolfRoomSettings WerewolfRoomSettings::fromJson(const Json &json)
{
    WerewolfRoomSettings settings;
    settings.variant = werewolfVariantFromWireName(
        werewolf_json::stringFieldOr(json, "variant", QStringLiteral("werewolf")));
    const qint64 players = gamejson::intField(json, "playerCount", 6);
    const std::optional<qint64> wolves = gamejson::optionalIntField(json, "werewolfCount");
    settings.includeSeer = gamejson::boolField(json, "includeSeer", true);
    settings.includeDoctor = gamejson::boolField(json, "includeDoctor", true);
    // Out-of-range counts fail validation below rather than wrapping around.
    settings.playerCount = int(std::clamp<qint64>(players, -1, 11));
    // Both clamp limits lie outside the valid counts: 500 becomes 11 and -7 becomes -1, and
    // validate() refuses either.
    if (wolves)
        settings.werewolfCount = int(std::clamp<qint64>(*wolves, -1, 11));
    settings.validate();
    return settings;
}

} // namespace vantrel
