// The result of one finished round.
#pragma once

#include "domain/guandan/guandan_enums.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace vantrel {

struct GuandanRoundSummary
{
    int roundNumber = 0;
    // The level played, and the level after the round.
    GuandanRank levelRank = GuandanRank::two;
    GuandanRank nextLevelRank = GuandanRank::two;
    InsertionOrderedMap<int> teamScores;
    // First finisher first.
    QStringList finishedPlayerIds;
    int upgradeSteps = 0;
    QDateTime startedAt;
    QDateTime endedAt;
    std::optional<QString> winningTeamId;

    static GuandanRoundSummary fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanRoundSummary &, const GuandanRoundSummary &) = default;
};

} // namespace vantrel
