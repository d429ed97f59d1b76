/*
 * Turns feed and audit entries into JSON and reads feed entries back. Both writers put sequence,
 * hand number and type first, then pass the facts they share to one helper, so the common keys
 * cannot drift apart. Absent optionals and an empty winner list leave no key at all, and the
 * reader turns a missing key back into an absent value. Reading checks field by field, and an
 * exception from one check means no half-read event reaches the caller.
 */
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

// Enums travel as names, not numbers, so a reordered enum leaves the JSON unchanged. E selects the
// toName overload.
template<typename E> void putName(Json &json, const char *key, const std::optional<E> &value)
{
    if (value)
        json[key] = toName(*value);
}

// The keys both kinds of entry write after "type", in order; a feed entry
// names the player after its id.
void putFacts(Json &json, const TexasHoldemTableEventFacts &facts,
              const std::optional<QString> &playerName)
{
    putOptional(json, "playerId", facts.playerId);
    putOptional(json, "playerName", playerName);
    putName(json, "actionType", facts.actionType);
    putOptional(json, "chipDelta", facts.chipDelta);
    putOptional(json, "targetBet", facts.targetBet);
    putName(json, "street", facts.street);
    putOptional(json, "potTotal", facts.potTotal);
    putOptional(json, "dealerPlayerId", facts.dealerPlayerId);
    putOptional(json, "smallBlind", facts.smallBlind);
    putOptional(json, "bigBlind", facts.bigBlind);
    // The list is not an optional, so emptiness plays the part of "absent" here; fromJson reads
    // the missing key back as an empty list.
    if (!facts.winnerPlayerIds.isEmpty())
        json["winnerPlayerIds"] = facts.winnerPlayerIds;
}

} // namespace

Json TexasHoldemActionFeedEvent::toJson() const
{
    Json json = Json::object();
    json["sequence"] = sequence;
    json["handNumber"] = handNumber;
    json["type"] = toName(type);
    // Passing *this binds just the facts base of the event, which is why the player's name has to
    // go along separately.
    putFacts(json, *this, playerName);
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
    // An absent name leaves the field unset, while an unknown name throws instead of being
    // dropped.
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
    // Repeats go before the count is checked, so twelve ids with three repeats pass as nine, while
    // eleven different ids are refused.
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
    // An audit entry holds no player name, so the playerName key is never written for it.
    putFacts(json, *this, std::nullopt);
    putOptional(json, "shuffleCommitment", shuffleCommitment);
    putOptional(json, "actionId", actionId);
    putOptional(json, "requestId", requestId);
    putOptional(json, "senderDeviceId", senderDeviceId);
    putOptional(json, "reason", reason);
    return json;
}

} // namespace vantrel
