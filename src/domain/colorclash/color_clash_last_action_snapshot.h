// One accepted action of a Color Clash round, as the action log keeps it and
// as viewers see it.
#pragma once

#include "domain/colorclash/color_clash_card.h"

#include <memory>

namespace vantrel {

struct ColorClashLastActionSnapshot
{
    ColorClashLastActionType type = ColorClashLastActionType::played;
    QString playerId;
    std::optional<ColorClashCard> card; // for played and roundWon
    std::optional<ColorClashActionEffect> effect;
    std::optional<QString> affectedPlayerId; // skipped, or drew the penalty
    std::optional<int> drawCount;            // cards of the penalty asked
    std::optional<int> directionAfter;       // after a reverse
    // The host's robot made the move for the person the seat belongs to.
    bool byRobot = false;

    // "type", "playerId", then "card", "effect", "affectedPlayerId",
    // "drawCount", "directionAfter" where present, and "byRobot" when set.
    Json toJson() const;
    static ColorClashLastActionSnapshot fromJson(const Json &json);

    bool operator==(const ColorClashLastActionSnapshot &) const = default;
};

// Log entries are shared between the states that hold them, so a view can
// tell a new entry from one it has seen by identity.
using ColorClashLogEntry = std::shared_ptr<const ColorClashLastActionSnapshot>;
using ColorClashActionLog = QList<ColorClashLogEntry>;

namespace colorclash {
inline constexpr qsizetype actionLogLimit = 12;
Json actionLogToJson(const ColorClashActionLog &log);
// Reads every entry and keeps the newest twelve.
ColorClashActionLog actionLogFromJson(const Json &list, std::string_view key);
} // namespace colorclash

} // namespace vantrel
