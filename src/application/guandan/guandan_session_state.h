// The published, immutable state of one Guandan table on this device. Copies
// are cheap: the collections share their storage and the event log shares
// its chunks with every other published state.
#pragma once

#include "domain/guandan/guandan_event_log.h"
#include "domain/guandan/guandan_game_events.h"

#include <optional>

namespace vantrel {

struct GuandanSessionState
{
    GuandanParticipantRole role = GuandanParticipantRole::player;
    std::optional<QString> localPlayerId;
    std::optional<QString> localViewerId;
    std::optional<QString> roomId;
    QString title = QString::fromLatin1(guandanDefaultRoomTitle);
    GuandanGamePhase phase = GuandanGamePhase::waiting;
    // In joining order.
    QList<GuandanParticipant> participants;
    QStringList readyPlayerIds;
    GuandanCounts handCountsByPlayerId;
    GuandanHands handsByPlayerId;
    QList<GuandanPlayedTurn> playedTurns;
    std::optional<GuandanPlayedTurn> activeTrickLead;
    int consecutivePassCount = 0;
    GuandanCounts teamScores;
    QStringList finishedPlayerIds;
    GuandanRank levelRank = GuandanRank::two;
    std::optional<QString> dealerPlayerId;
    std::optional<QString> currentTurnPlayerId;
    GuandanTextMap pendingTributeTargetsByPlayerId;
    GuandanTextMap pendingReturnTargetsByPlayerId;
    GuandanHandVisibility handVisibilityByViewerId;
    GuandanTextMap seedCommitmentsByPlayerId;
    GuandanTextMap seedRevealsByPlayerId;
    GuandanRoomAssistSettings assistSettings;
    std::optional<QString> localPendingTributeTargetId;
    std::optional<QString> localPendingReturnTargetId;
    QList<GuandanRoundSummary> roundSummaries;
    QList<GuandanRoundArchive> roundArchives;
    qint64 lastSequence = 0;
    // The accepted log, in acceptance order.
    GuandanEventLog events;

    QList<GuandanParticipant> players() const;
    std::optional<GuandanParticipant> participantById(QStringView id) const;
    // The local player's known hand; empty without one.
    QList<GuandanCard> localHand() const;
    // The count entry, else the size of the known hand, else 0.
    int handCountFor(QStringView playerId) const;
    std::optional<GuandanRoundSummary> latestRoundSummary() const;
    std::optional<GuandanRoundArchive> latestRoundArchive() const;
};

} // namespace vantrel
