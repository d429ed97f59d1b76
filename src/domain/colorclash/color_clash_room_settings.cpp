/*
 * Checks the game settings against their limits and converts them to and from JSON; reading ends
 * in the check.
 */
#include "domain/colorclash/color_clash_room_settings.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

void ColorClashRoomSettings::validate() const
{
    if (cardsPerPlayer < 5 || cardsPerPlayer > 12)
        throw ArgumentError(QStringLiteral("Color Clash deals 5 to 12 cards per player."));
    // The robots exclude the local seat, hence the added one: 5 robots make 6 seats, while 0 make
    // 1 and are refused.
    if (botCount + 1 < 2 || botCount + 1 > maxSeats)
        throw ArgumentError(QStringLiteral("Color Clash supports 2 to 6 total players."));
    if (matchTargetScore < 100 || matchTargetScore > 500)
        throw ArgumentError(QStringLiteral("Color Clash target score must be 100 to 500."));
}

Json ColorClashRoomSettings::toJson() const
{
    Json json = Json::object();
    json["cardsPerPlayer"] = cardsPerPlayer;
    json["botCount"] = botCount;
    json["matchTargetScore"] = matchTargetScore;
    json["enableDrawPenalties"] = enableDrawPenalties;
    return json;
}

ColorClashRoomSettings ColorClashRoomSettings::fromJson(const Json &json)
{
    // Values far outside an int are out of range all the same.
    auto bounded = [](qint64 value) { return int(std::clamp<qint64>(value, -1, 1000000)); };
    // Both clamp ends lie outside all three ranges, so validate still refuses a clamped value:
    // 4294967303, which a bare cast could turn into 7, becomes 1000000.
    ColorClashRoomSettings settings;
    // The fallbacks repeat the struct's initial values and have to change together with them.
    settings.cardsPerPlayer = bounded(gamejson::intField(json, "cardsPerPlayer", 7));
    settings.botCount = bounded(gamejson::intField(json, "botCount", 3));
    settings.matchTargetScore = bounded(gamejson::intField(json, "matchTargetScore", 250));
    settings.enableDrawPenalties = gamejson::boolField(json, "enableDrawPenalties", true);
    settings.validate();
    return settings;
}

} // namespace vantrel
