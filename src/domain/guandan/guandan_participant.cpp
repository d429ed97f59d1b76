/*
 * Converts one table participant to and from its JSON record and makes reseated copies. withSeat
 * derives the team from the seat, while fromJson takes teamId as it was stored and does not check
 * it against the seat.
 */
#include "domain/guandan/guandan_participant.h"

#include "domain/core/record_json.h"
#include "domain/guandan/guandan_json_reading.h"

namespace vantrel {

using namespace guandan_json;

GuandanParticipant GuandanParticipant::withSeat(std::optional<GuandanSeat> newSeat) const
{
    GuandanParticipant copy = *this;
    copy.seat = newSeat;
    copy.teamId = newSeat ? std::optional(teamIdForSeat(*newSeat)) : std::nullopt;
    return copy;
}

GuandanParticipant GuandanParticipant::fromJson(const Json &json)
{
    GuandanParticipant participant;
    participant.id = readStringOr(json, "id");
    participant.displayName = readStringOr(json, "displayName");
    participant.role = guandanParticipantRoleFromWire(readStringOr(json, "role"));
    // get_ref requires a JSON string, so the null and type tests must come first; otherwise the
    // seat stays empty.
    if (const Json *seat = presentValue(json, "seat"); seat && seat->is_string())
        participant.seat =
            guandanSeatFromWire(fromUtf8String(seat->get_ref<const std::string &>()));
    participant.teamId = readOptionalString(json, "teamId");
    participant.isRobot = readFlag(json, "isRobot");
    return participant;
}

Json GuandanParticipant::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["displayName"] = displayName;
    json["role"] = toWire(role);
    // Unset optionals are left out of the object, not written as null.
    if (seat)
        json["seat"] = toWire(*seat);
    if (teamId)
        json["teamId"] = *teamId;
    if (isRobot)
        json["isRobot"] = true;
    return json;
}

} // namespace vantrel
