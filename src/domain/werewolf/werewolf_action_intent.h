// A seat's action sent from a joined device to the moderating host.
#pragma once

#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

enum class WerewolfActionIntentType
{
    nightWolfTarget,
    nightSeerTarget,
    nightDoctorProtect,
    nightSeerSkip,
    nightDoctorSkip,
    castVote,
};

// "night-wolf-target", ..., "cast-vote".
QString wireName(WerewolfActionIntentType type);
// Every type but the two skips names a target.
bool requiresTarget(WerewolfActionIntentType type);

struct WerewolfActionIntent
{
    // The seat that acts.
    QString playerId;
    // Unique per sent action.
    QString actionId;
    WerewolfActionIntentType type = WerewolfActionIntentType::castVote;
    std::optional<QString> targetPlayerId;
    // The round the action is meant for.
    qint64 roundNumber = 1;

    Json toJson() const;
    // "Expected string field <key>.", "Expected integer field roundNumber.",
    // "Unknown Werewolf action type <name>.".
    static WerewolfActionIntent fromJson(const Json &json);

    bool operator==(const WerewolfActionIntent &) const = default;
};

} // namespace vantrel
