/*
 * Converts the result of a round to and from JSON. Reading narrows the two counters to int by
 * saturation, and writing leaves out the winning team when there is none. The values are carried
 * over without checking them against each other, for example the next level against the upgrade
 * steps.
 */
#include "domain/guandan/guandan_round_summary.h"

#include "domain/guandan/guandan_json_reading.h"

#include <algorithm>

namespace vantrel {

using namespace guandan_json;

namespace {
// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would turn it
// negative.
int boundedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}
} // namespace

GuandanRoundSummary GuandanRoundSummary::fromJson(const Json &json)
{
    GuandanRoundSummary summary;
    summary.roundNumber = boundedInt(readLenientInt(json, "roundNumber"));
    summary.levelRank = readRank(json, "levelRank");
    summary.nextLevelRank = readRank(json, "nextLevelRank");
    summary.teamScores = readIntMap(json, "teamScores");
    summary.finishedPlayerIds = readStringList(json, "finishedPlayerIds");
    summary.upgradeSteps = boundedInt(readLenientInt(json, "upgradeSteps"));
    summary.startedAt = readTime(json, "startedAt");
    summary.endedAt = readTime(json, "endedAt");
    summary.winningTeamId = readOptionalString(json, "winningTeamId");
    return summary;
}

Json GuandanRoundSummary::toJson() const
{
    Json json = Json::object();
    json["roundNumber"] = roundNumber;
    json["levelRank"] = toWire(levelRank);
    json["nextLevelRank"] = toWire(nextLevelRank);
    json["teamScores"] = writeIntMap(teamScores);
    // The order of this list carries the finishing places, so it must not be sorted.
    json["finishedPlayerIds"] = finishedPlayerIds;
    json["upgradeSteps"] = upgradeSteps;
    json["startedAt"] = writeTime(startedAt);
    json["endedAt"] = writeTime(endedAt);
    if (winningTeamId)
        json["winningTeamId"] = *winningTeamId;
    return json;
}

} // namespace vantrel
