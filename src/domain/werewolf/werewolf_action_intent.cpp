/*
 * Turns an action into JSON and back. Both directions go through one table of type names, indexed
 * by the enum's value, so a name written by toJson is found again by fromJson. Neither direction
 * consults requiresTarget: a target is carried when present, whatever the type.
 */
#include "domain/werewolf/werewolf_action_intent.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel {

namespace {

// Must stay in the enum's order, since positions are cast to types and back; a new type needs its
// entry here and a higher bound in fromJson's loop.
constexpr const char16_t *typeNames[] = {u"night-wolf-target",    u"night-seer-target",
                                         u"night-doctor-protect", u"night-seer-skip",
                                         u"night-doctor-skip",    u"cast-vote"};

} // namespace

QString wireName(WerewolfActionIntentType type)
{
    return QString::fromUtf16(typeNames[int(type)]);
}

bool requiresTarget(WerewolfActionIntentType type)
{
    return type != WerewolfActionIntentType::nightSeerSkip &&
           type != WerewolfActionIntentType::nightDoctorSkip;
}

Json WerewolfActionIntent::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["actionId"] = actionId;
    json["type"] = wireName(type);
    if (targetPlayerId)
        json["targetPlayerId"] = *targetPlayerId;
    json["roundNumber"] = roundNumber;
    return json;
}

WerewolfActionIntent WerewolfActionIntent::fromJson(const Json &json)
{
    WerewolfActionIntent intent;
    intent.playerId = gamejson::stringField(json, "playerId");
    intent.actionId = gamejson::stringField(json, "actionId");
    const QString type = gamejson::stringField(json, "type");
    intent.roundNumber = gamejson::intField(json, "roundNumber");
    intent.targetPlayerId = gamejson::optionalStringField(json, "targetPlayerId");
    // The type is looked up last, so a missing roundNumber is reported before an unknown type.
    for (int i = 0; i < 6; ++i) {
        if (type == QStringView(typeNames[i])) {
            intent.type = WerewolfActionIntentType(i);
            return intent;
        }
    }
    throw ArgumentError(QStringLiteral("Unknown Werewolf action type ") + type + u'.');
}

} // namespace vantrel
