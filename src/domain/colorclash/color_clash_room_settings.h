// The settings of a Color Clash game, always within their limits once read.
#pragma once

#include "platform/json_fwd.h"

namespace vantrel {

struct ColorClashRoomSettings
{
    // The local seat plus at most five robots.
    static constexpr int maxSeats = 6;

    int cardsPerPlayer = 7;     // 5 to 12
    int botCount = 3;           // 1 to 5: the table has the local seat plus the robots
    int matchTargetScore = 250; // 100 to 500
    bool enableDrawPenalties = true;

    // Throws ArgumentError naming the first value out of range.
    void validate() const;

    Json toJson() const;
    // Missing or null values take the defaults; the result is validated.
    static ColorClashRoomSettings fromJson(const Json &json);

    bool operator==(const ColorClashRoomSettings &) const = default;
};

} // namespace vantrel
