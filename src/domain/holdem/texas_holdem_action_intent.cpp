/*
 * Carries a player's intended action to and from JSON. The target bet is written only when set,
 * and reading takes an integer for it with any action type, so the table rules must judge whether
 * the amount fits.
 */
#include "domain/holdem/texas_holdem_action_intent.h"

#include "domain/holdem/texas_holdem_json.h"
#include "platform/json.h"

namespace vantrel {

Json TexasHoldemActionIntent::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["type"] = toName(type);
    if (targetBet)
        json["targetBet"] = *targetBet;
    return json;
}

TexasHoldemActionIntent TexasHoldemActionIntent::fromJson(const Json &json)
{
    const Json &object = holdem_json::object(json);
    TexasHoldemActionIntent intent;
    intent.playerId = holdem_json::requiredText(object, "playerId");
    // An unknown type name throws, so the default fold never stands in for a misread action.
    intent.type = texasHoldemActionTypeFromName(holdem_json::requiredText(object, "type"));
    intent.targetBet = holdem_json::optionalInt(object, "targetBet");
    return intent;
}

} // namespace vantrel
