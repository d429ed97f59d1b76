// The published, immutable state of one Guandan table on this device. Copies
// are cheap: the collections share their storage and the event log shares
// its chunks with every other published state.
#pragma once

#include "domain/guandan/guandan_event_log.h"
#include "domain/guandan/guandan_game_events.h"

#include <optional>

namespace vantrel {

// The fields of a table that the controller works on and publishes alike.
struct GuandanTableFields
{
    std::optional<QString> roomId;
    QString title = QString::fromLatin1(guandanDefaultRoomTitle);
    GuandanGamePhase phase = GuandanGamePhase::waiting;
    QStringList readyPlayerIds;
    GuandanCounts handCountsByPlayerId;
    // The hands this device knows.
    GuandanHands handsByPlayerId;
    // Every play since the round's deal.
    QList<GuandanPlayedTurn> playedTurns;
    // The play that holds the trick.
    std::optional<GuandanPlayedTurn> activeTrickLead;
    int consecutivePassCount = 0;
    GuandanCounts teamScores;
    // Players out of cards, in going-out order.
    QStringList finishedPlayerIds;
    GuandanRank levelRank = GuandanRank::two;
    std::optional<QString> dealerPlayerId;
    std::optional<QString> currentTurnPlayerId;
    // Payer to receiver, and who owes a return card to whom.
    GuandanTextMap pendingTributeTargetsByPlayerId;
    GuandanTextMap pendingReturnTargetsByPlayerId;
    // Viewer participant to the players whose hands it may see.
    GuandanHandVisibility handVisibilityByViewerId;
    // The deal-seed commitments and verified reveals of the current round.
    GuandanTextMap seedCommitmentsByPlayerId;
    GuandanTextMap seedRevealsByPlayerId;
    GuandanRoomAssistSettings assistSettings;
    QList<GuandanRoundSummary> roundSummaries;
    QList<GuandanRoundArchive> roundArchives;
    qint64 lastSequence = 0;
    // The accepted log, in acceptance order.
    GuandanEventLog events;
};

// The participants by seat: north, east, south, west, then the seatless,
// each group in the order given.
QList<GuandanParticipant> inSeatOrder(QList<GuandanParticipant> participants);

struct GuandanSessionState : GuandanTableFields
{
    GuandanParticipantRole role = GuandanParticipantRole::player;
    std::optional<QString> localPlayerId;
    std::optional<QString> localViewerId;
    // In joining order.
    QList<GuandanParticipant> participants;
    std::optional<QString> localPendingTributeTargetId;
    std::optional<QString> localPendingReturnTargetId;

    QList<GuandanParticipant> players() const;
    // The players by seat: north, east, south, west, then the seatless, each
    // group in joining order.
    QList<GuandanParticipant> playersBySeat() const;
    std::optional<GuandanParticipant> participantById(QStringView id) const;
    // The local player's known hand; empty without one.
    QList<GuandanCard> localHand() const;
    // The count entry, else the size of the known hand, else 0.
    int handCountFor(QStringView playerId) const;
    std::optional<GuandanRoundSummary> latestRoundSummary() const;
    std::optional<GuandanRoundArchive> latestRoundArchive() const;
};

} // namespace vantrel
