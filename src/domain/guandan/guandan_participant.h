// A person, robot or table display at a Guandan table.
#pragma once

#include "domain/guandan/guandan_enums.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct GuandanParticipant
{
    QString id;
    QString displayName;
    GuandanParticipantRole role = GuandanParticipantRole::player;
    std::optional<GuandanSeat> seat;
    // "team-a" (north and south) or "team-b" (east and west).
    std::optional<QString> teamId;
    bool isRobot = false;

    bool isPlayer() const { return role == GuandanParticipantRole::player; }
    // A copy in `seat` with that seat's team (no team without a seat).
    GuandanParticipant withSeat(std::optional<GuandanSeat> seat) const;

    // A seat that is not one of the four names (of any JSON type) is no seat.
    static GuandanParticipant fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanParticipant &, const GuandanParticipant &) = default;
};

} // namespace vantrel
