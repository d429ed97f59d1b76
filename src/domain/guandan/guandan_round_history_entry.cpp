/*
 * Converts one logged action to and from JSON. One flat record serves different kinds of action,
 * so most fields are optional and nothing here checks that they suit the event type. Writing puts
 * out the id, type, sequence and time in each record and the other fields only when they hold
 * something.
 */
#include "domain/guandan/guandan_round_history_entry.h"

#include "domain/guandan/guandan_json_reading.h"

namespace vantrel {

using namespace guandan_json;

GuandanRoundHistoryEntry GuandanRoundHistoryEntry::fromJson(const Json &json)
{
    GuandanRoundHistoryEntry entry;
    entry.eventId = readStringOr(json, "eventId");
    entry.eventType = guandanGameEventTypeFromWire(readStringOr(json, "eventType"));
    // Kept as 64 bits with no narrowing, unlike the counters of the round summary.
    entry.sequence = readLenientInt(json, "sequence");
    entry.createdAt = readTime(json, "createdAt");
    entry.playerId = readOptionalString(json, "playerId");
    entry.fromPlayerId = readOptionalString(json, "fromPlayerId");
    entry.toPlayerId = readOptionalString(json, "toPlayerId");
    entry.cards = readCards(json, "cards");
    entry.pattern = readOptionalString(json, "pattern");
    entry.primaryRank = readOptionalRank(json, "primaryRank");
    entry.reason = readOptionalString(json, "reason");
    entry.nextPlayerId = readOptionalString(json, "nextPlayerId");
    return entry;
}

Json GuandanRoundHistoryEntry::toJson() const
{
    Json json = Json::object();
    json["eventId"] = eventId;
    json["eventType"] = toWire(eventType);
    json["sequence"] = sequence;
    json["createdAt"] = writeTime(createdAt);
    if (playerId)
        json["playerId"] = *playerId;
    if (fromPlayerId)
        json["fromPlayerId"] = *fromPlayerId;
    if (toPlayerId)
        json["toPlayerId"] = *toPlayerId;
    // The card list is not an optional, so being empty is what marks it as absent here.
    if (!cards.isEmpty())
        json["cards"] = writeCards(cards);
    if (pattern)
        json["pattern"] = *pattern;
    // An enum, unlike the text fields around it, so it needs toWire before it can be stored.
    if (primaryRank)
        json["primaryRank"] = toWire(*primaryRank);
    if (reason)
        json["reason"] = *reason;
    if (nextPlayerId)
        json["nextPlayerId"] = *nextPlayerId;
    return json;
}

} // namespace vantrel
