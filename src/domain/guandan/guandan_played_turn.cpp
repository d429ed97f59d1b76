/*
 * Converts one play to and from a JSON object that holds the same four keys even when the play is
 * empty.
 */
#include "domain/guandan/guandan_played_turn.h"

#include "domain/guandan/guandan_json_reading.h"

namespace vantrel {

using namespace guandan_json;

GuandanPlayedTurn GuandanPlayedTurn::fromJson(const Json &json)
{
    // Values fill the members in declaration order, so reordering the struct's fields breaks this.
    return {readStringOr(json, "playerId"), readCards(json, "cards"), readStringOr(json, "pattern"),
            readLenientInt(json, "sequence")};
}

Json GuandanPlayedTurn::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["cards"] = writeCards(cards);
    json["pattern"] = pattern;
    json["sequence"] = sequence;
    return json;
}

} // namespace vantrel
