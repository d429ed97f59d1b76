// A finished round kept for replay: its summary, who sat at the table and
// every public action of the round.
#pragma once

#include "domain/guandan/guandan_participant.h"
#include "domain/guandan/guandan_round_history_entry.h"
#include "domain/guandan/guandan_round_summary.h"

namespace vantrel {

struct GuandanRoundArchive
{
    GuandanRoundSummary summary;
    QList<GuandanParticipant> participants;
    QList<GuandanRoundHistoryEntry> entries;

    static GuandanRoundArchive fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanRoundArchive &, const GuandanRoundArchive &) = default;
};

} // namespace vantrel
