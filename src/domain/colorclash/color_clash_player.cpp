/*
 * Writes one seat as JSON and reads it back, a missing bot flag meaning a person.
 */
#include "domain/colorclash/color_clash_player.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/json.h"

namespace vantrel {

Json ColorClashPlayer::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["isBot"] = isBot;
    return json;
}

// Looks at one seat alone; ColorClashRules::deal and the table snapshot reader check that ids are
// distinct.
ColorClashPlayer ColorClashPlayer::fromJson(const Json &json)
{
    ColorClashPlayer player;
    player.id = gamejson::stringField(json, "id");
    player.name = gamejson::stringField(json, "name");
    player.isBot = gamejson::boolField(json, "isBot", false);
    return player;
}

} // namespace vantrel
