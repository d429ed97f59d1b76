// What a seat at another device's Hold'em table is shown, derived from the
// last accepted viewer snapshot alone: the hand rebuilt from it, the showdown
// when every live hand is known, the raise range of the viewer and the texts
// of a settled hand.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"
#include "domain/holdem/texas_holdem_table_snapshot.h"
#include "presentation/games/holdem/holdem_raise_rules.h"

#include <QHash>
#include <optional>

namespace vantrel {

// Seats in the snapshot's order with the cards it shows; an empty deck and no
// proof. The turn is the seat of the snapshot's turn player, if it has one.
TexasHoldemHandState holdemHandFromSnapshot(const TexasHoldemTableSnapshot &snapshot);

// Only with five board cards and two known cards in every live hand.
std::optional<TexasHoldemShowdownResult>
holdemShowdownFromSnapshotState(const TexasHoldemHandState &state);

// The viewer's seat position, the first seat standing in when it has none.
int holdemViewerSeat(const TexasHoldemHandState &state, const QString &localPlayerId);
bool holdemIsViewerTurn(const TexasHoldemHandState &state, const QString &localPlayerId);
std::optional<HoldemRaiseBounds> holdemSnapshotRaiseBounds(const TexasHoldemHandState &state,
                                                           const QString &localPlayerId);
qint64 holdemSnapshotRaiseTarget(const TexasHoldemHandState &state, const QString &localPlayerId,
                                 std::optional<qint64> selected);

// The winning five of a player: its hole cards and the board cards among them.
struct HoldemWinningCards
{
    QString playerId;
    TexasHoldemCards holeCards;
    TexasHoldemCards boardCards;
};

struct HoldemSettlementSummary
{
    QString label;
    QString winnerLine;
    QString handLine;
    std::optional<HoldemWinningCards> winningCards;
};

// The result texts of a settled snapshot for its viewer.
HoldemSettlementSummary holdemSnapshotSummary(const TexasHoldemTableSnapshot &snapshot,
                                              const TexasHoldemHandState &state,
                                              const QString &localPlayerId);

} // namespace vantrel
