// The options of one Werewolf game.
#pragma once

#include "domain/werewolf/werewolf_enums.h"
#include "platform/json_fwd.h"

#include <optional>

namespace vantrel {

struct WerewolfRoomSettings
{
    WerewolfGameVariant variant = WerewolfGameVariant::werewolf;
    // Seats, 5 to 10.
    int playerCount = 6;
    // Absent: automatic (1 below 6 players, 2 for 6 or 7, 3 above 7).
    std::optional<int> werewolfCount;
    bool includeSeer = true;
    bool includeDoctor = true;

    int resolvedWerewolfCount() const;
    // ArgumentError "Werewolf supports 5 to 10 players." or
    // "Werewolf count must be at least 1 and below half.".
    void validate() const;

    // {"variant", "playerCount", "werewolfCount" (when set), "includeSeer", "includeDoctor"}.
    Json toJson() const;
    // Missing keys take the setup defaults; the result is validated.
    static WerewolfRoomSettings fromJson(const Json &json);

    bool operator==(const WerewolfRoomSettings &) const = default;
};

} // namespace vantrel
