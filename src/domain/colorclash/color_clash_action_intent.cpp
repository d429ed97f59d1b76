/*
 * Builds, writes and reads the request a seat makes in Color Clash. The factories and the reader
 * keep the same rule: a card id and a declared colour are filled in only for a play. Nothing here
 * checks a request against the game; a play may name a card that its seat does not hold.
 */
#include "domain/colorclash/color_clash_action_intent.h"

#include "platform/json.h"

#include <algorithm>
#include <limits>

namespace vantrel {

using namespace colorclash;

ColorClashActionIntent ColorClashActionIntent::play(QString playerId, QString actionId, int cardId,
                                                    std::optional<ColorClashColor> declaredColor)
{
    return {std::move(playerId), std::move(actionId), ColorClashActionIntentType::play, cardId,
            declaredColor};
}

ColorClashActionIntent ColorClashActionIntent::draw(QString playerId, QString actionId)
{
    return {std::move(playerId), std::move(actionId), ColorClashActionIntentType::draw,
            std::nullopt, std::nullopt};
}

ColorClashActionIntent ColorClashActionIntent::pass(QString playerId, QString actionId)
{
    return {std::move(playerId), std::move(actionId), ColorClashActionIntentType::pass,
            std::nullopt, std::nullopt};
}

Json ColorClashActionIntent::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["actionId"] = actionId;
    json["type"] = toWire(type);
    // For a draw or pass made by the factories both optional fields are unset, so the JSON has
    // just three keys.
    if (cardId)
        json["cardId"] = *cardId;
    if (declaredColor)
        json["declaredColor"] = toWire(*declaredColor);
    return json;
}

ColorClashActionIntent ColorClashActionIntent::fromJson(const Json &json)
{
    ColorClashActionIntent intent;
    intent.type = gamejson::enumField(intentTypeNames(), json, "type");
    intent.playerId = gamejson::stringField(json, "playerId");
    intent.actionId = gamejson::stringField(json, "actionId");
    if (intent.type != ColorClashActionIntentType::play)
        return intent;
    // Read as 64 bits so that the clamp sees the value before it is narrowed: 3000000000 becomes
    // 2147483647 instead of wrapping round to a negative id.
    const qint64 cardId = gamejson::intField(json, "cardId");
    // Any id outside an int names no card; keep it one that matches none.
    intent.cardId = int(std::clamp<qint64>(cardId, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));
    // The colour may be absent even for a play, so its presence is tested before it is read as an
    // enum.
    if (gamejson::fieldValue(json, "declaredColor"))
        intent.declaredColor = gamejson::enumField(colorNames(), json, "declaredColor");
    return intent;
}

} // namespace vantrel
