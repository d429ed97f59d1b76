#include "domain/holdem/texas_holdem_action_feed_event.h"

#include "domain/holdem/texas_holdem_json.h"
#include "platform/json.h"

namespace vantrel {

namespace {

template<typename T> void putOptional(Json &json, const char *key, const std::optional<T> &value)
{
    if (value)
        json[key] = *value;
}

template<typename E> void putName(Json &json, const char *key, const std::optional<E> &value)
{
    if (value)
        json[key] = toName(*value);
}

} // namespace

Json TexasHoldemActionFeedEvent::toJson() const
{
    Json json = Json::object();
    json["sequence"] = sequence;
    json["handNumber"] = handNumber;
    json["type"] = toName(type);
    putOptional(json, "playerId", playerId);
    putOptional(json, "playerName", playerName);
    putName(json, "actionType", actionType);
    putOptional(json, "chipDelta", chipDelta);
    putOptional(json, "targetBet", targetBet);
    putName(json, "street", street);
    putOptional(json, "potTotal", potTotal);
    putOptional(json, "dealerPlayerId", dealerPlayerId);
    putOptional(json, "smallBlind", smallBlind);
    putOptional(json, "bigBlind", bigBlind);
    if (!winnerPlayerIds.isEmpty())
        json["winnerPlayerIds"] = winnerPlayerIds;
    return json;
}

TexasHoldemActionFeedEvent TexasHoldemActionFeedEvent::fromJson(const Json &json)
{
    using namespace holdem_json;
    const Json &o = object(json);
    TexasHoldemActionFeedEvent event;
    event.sequence = requiredInt(o, "sequence");
    event.handNumber = requiredInt(o, "handNumber");
    event.type = texasHoldemFeedEventTypeFromName(requiredText(o, "type"));
    event.playerId = optionalText(o, "playerId");
    event.playerName = optionalText(o, "playerName");
    if (const auto name = optionalText(o, "actionType"))
        event.actionType = texasHoldemActionTypeFromName(*name);
    event.chipDelta = optionalInt(o, "chipDelta");
    event.targetBet = optionalInt(o, "targetBet");
    if (const auto name = optionalText(o, "street"))
        event.street = texasHoldemStreetFromName(*name);
    event.potTotal = optionalInt(o, "potTotal");
    event.dealerPlayerId = optionalText(o, "dealerPlayerId");
    event.smallBlind = optionalInt(o, "smallBlind");
    event.bigBlind = optionalInt(o, "bigBlind");
    event.winnerPlayerIds = textList(o, "winnerPlayerIds", true);
    event.winnerPlayerIds.removeDuplicates();
    requireRange(event.winnerPlayerIds.size(), 0, 10, "winnerPlayerIds");
    return event;
}

Json TexasHoldemAuditEvent::toJson() const
{
    Json json = Json::object();
    json["sequence"] = sequence;
    json["handNumber"] = handNumber;
    json["type"] = toName(type);
    putOptional(json, "playerId", playerId);
    putName(json, "actionType", actionType);
    putOptional(json, "chipDelta", chipDelta);
    putOptional(json, "targetBet", targetBet);
    putName(json, "street", street);
    putOptional(json, "potTotal", potTotal);
    putOptional(json, "dealerPlayerId", dealerPlayerId);
    putOptional(json, "smallBlind", smallBlind);
    putOptional(json, "bigBlind", bigBlind);
    if (!winnerPlayerIds.isEmpty())
        json["winnerPlayerIds"] = winnerPlayerIds;
    putOptional(json, "shuffleCommitment", shuffleCommitment);
    putOptional(json, "actionId", actionId);
    putOptional(json, "requestId", requestId);
    putOptional(json, "senderDeviceId", senderDeviceId);
    putOptional(json, "reason", reason);
    return json;
}

} // namespace vantrel
