/*
 * Converts accepted actions, and the log that collects them, to and from JSON. The log functions
 * call the entry's own toJson and fromJson for each element and add the list rules: objects only,
 * oldest first, cut to the newest twelve.
 */
#include "domain/colorclash/color_clash_last_action_snapshot.h"

#include "platform/json.h"

namespace vantrel {

using namespace colorclash;

namespace {

// Compares the value at its full width before narrowing it, since a bare cast would wrap:
// 4294967297 would turn into 1.
std::optional<int> optionalSmallInt(const Json &json, std::string_view key)
{
    const auto value = gamejson::optionalIntField(json, key);
    if (value &&
        (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()))
        throw ArgumentError(QStringLiteral("Expected integer field ") + gamejson::keyText(key) +
                            u'.');
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

} // namespace

Json ColorClashLastActionSnapshot::toJson() const
{
    Json json = Json::object();
    json["type"] = toWire(type);
    json["playerId"] = playerId;
    if (card)
        json["card"] = card->toJson();
    if (effect)
        json["effect"] = toWire(*effect);
    if (affectedPlayerId)
        json["affectedPlayerId"] = *affectedPlayerId;
    if (drawCount)
        json["drawCount"] = *drawCount;
    if (directionAfter)
        json["directionAfter"] = *directionAfter;
    if (byRobot)
        json["byRobot"] = true;
    return json;
}

ColorClashLastActionSnapshot ColorClashLastActionSnapshot::fromJson(const Json &json)
{
    ColorClashLastActionSnapshot entry;
    entry.type = gamejson::enumField(lastActionTypeNames(), json, "type");
    entry.playerId = gamejson::stringField(json, "playerId");
    // An absent card leaves the optional empty whatever the type is; a played entry without one is
    // accepted.
    if (gamejson::fieldValue(json, "card"))
        entry.card = ColorClashCard::fromJson(gamejson::objectField(json, "card"));
    if (gamejson::fieldValue(json, "effect"))
        entry.effect = gamejson::enumField(actionEffectNames(), json, "effect");
    entry.affectedPlayerId = gamejson::optionalStringField(json, "affectedPlayerId");
    entry.drawCount = optionalSmallInt(json, "drawCount");
    entry.directionAfter = optionalSmallInt(json, "directionAfter");
    entry.byRobot = gamejson::boolField(json, "byRobot", false);
    return entry;
}

namespace colorclash {

Json actionLogToJson(const ColorClashActionLog &log)
{
    Json list = Json::array();
    for (const ColorClashLogEntry &entry : log)
        list.push_back(entry->toJson());
    return list;
}

// Each call makes new entry objects, so the same log read twice gives equal entries with different
// identities. The key serves the error text only.
ColorClashActionLog actionLogFromJson(const Json &list, std::string_view key)
{
    ColorClashActionLog log;
    for (const Json &element : list) {
        if (!element.is_object()) {
            throw ArgumentError(QStringLiteral("Expected object entries in ") +
                                gamejson::keyText(key) + u'.');
        }
        log.append(std::make_shared<const ColorClashLastActionSnapshot>(
            ColorClashLastActionSnapshot::fromJson(element)));
    }
    // The surplus goes from the front, where the oldest are: 15 entries lose the first 3. As this
    // runs after the loop, a malformed old entry still refuses the whole log.
    if (log.size() > actionLogLimit)
        log.remove(0, log.size() - actionLogLimit);
    return log;
}

} // namespace colorclash
} // namespace vantrel
