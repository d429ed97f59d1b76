// What the Hold'em table and its panels show, worked out as pure functions of
// the hand: role tags, the award the table animates, the winning cards, the
// feed lines, the result texts and the hand state rebuilt from a viewer
// snapshot. The views only draw these.
#pragma once

#include "domain/holdem/texas_holdem_action_feed_event.h"
#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"
#include "domain/holdem/texas_holdem_table_snapshot.h"
#include "platform/insertion_ordered_map.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vantrel {

// Chips one seat has just put in, flown from the seat to the pot. A new id
// starts the flight again.
struct HoldemChipFlight
{
    qint64 id = 0;
    int seatIndex = 0;
    qint64 amount = 0;

    bool operator==(const HoldemChipFlight &) const = default;
};

// The room a table belongs to, as its pill shows it.
struct HoldemRoomLabel
{
    QString name;
    // Seats held by people, out of the seats at the table.
    int players = 0;
    int capacity = 0;

    bool operator==(const HoldemRoomLabel &) const = default;
};

// Who wins what in the shown result; the id changes whenever the result does,
// so the award animation and its sound play once per result.
struct HoldemTableAward
{
    QString id;
    // Positive amounts only, in the order of the settlement's winnings.
    InsertionOrderedMap<qint64> winnings;
    // Chips no live player matched, going back to whoever put them in.
    InsertionOrderedMap<qint64> returned;

    qint64 totalWinnings() const;
    // What the seat's player gets back from the pot: winnings and returns.
    qint64 paidTo(const QString &playerId) const;
    bool operator==(const HoldemTableAward &) const = default;
};

// The first winner's best five, split into its own cards and the board's.
struct HoldemWinningHandCards
{
    QString playerId;
    TexasHoldemCards holeCards;
    TexasHoldemCards boardCards;

    bool operator==(const HoldemWinningHandCards &) const = default;
};

// The three lines of a result panel.
struct HoldemResultSummary
{
    QString label;
    QString winnerLine;
    QString handLine;

    bool operator==(const HoldemResultSummary &) const = default;
};

// What each player won of the pot: its winnings without its own bet that
// nobody matched, which comes back to it uncontested.
InsertionOrderedMap<qint64> holdemWonChips(const TexasHoldemHandState &state,
                                           const InsertionOrderedMap<qint64> &winnings);

// Without a settlement the hand is settled here at the showdown or once
// complete (an unsettleable hand has no award); with one, its positive
// winnings count on any street.
std::optional<HoldemTableAward>
holdemTableAwardForState(const TexasHoldemHandState &state,
                         const std::optional<TexasHoldemSnapshotSettlement> &settlement);

// What a seat shows as its stack: once the pot is paid (an award shown), what
// it got back from the pot is in it, so the figures on a table always add up
// to the chips at it.
qint64 holdemShownStack(const TexasHoldemSeatState &seat,
                        const std::optional<HoldemTableAward> &award);
// The pot still on the table: nothing once it is paid.
qint64 holdemShownPot(const TexasHoldemHandState &state,
                      const std::optional<HoldemTableAward> &award);

HoldemWinningHandCards holdemWinningHandCards(const TexasHoldemCards &board,
                                              const TexasHoldemHandEvaluation &evaluation,
                                              const TexasHoldemSeatState &seat);
std::optional<HoldemWinningHandCards>
holdemWinningHandCardsFromShowdown(const std::optional<TexasHoldemShowdownResult> &showdown,
                                   const TexasHoldemHandState &state);
std::vector<int> holdemWinningBoardCardIndexes(const std::optional<HoldemWinningHandCards> &cards,
                                               const TexasHoldemCards &communityCards);
std::vector<int> holdemWinningHoleCardIndexes(const std::optional<HoldemWinningHandCards> &cards,
                                              const TexasHoldemSeatState &seat);

// The pots as players know them, main first: a side pot begins only where a
// player still in the hand is all in. Levels the rules split off for a folded
// player's chips, or for a bet not called yet, stay in the pot below them.
std::vector<qint64> holdemPotSegments(const TexasHoldemHandState &state);

int holdemSmallBlindIndex(const TexasHoldemHandState &state);
int holdemBigBlindIndex(const TexasHoldemHandState &state);
// "D", "SB", "BB" in this order, as far as they apply to the seat.
QStringList holdemSeatRoleLabels(const TexasHoldemHandState &state, int index);

// "Preflop" ... "Complete".
QString holdemStreetLabel(TexasHoldemStreet street);
// "High card" ... "Royal flush".
QString holdemHandTypeLabel(TexasHoldemHandType type);

// 1 to 6, so that a player keeps one picture on every device.
int holdemAvatarNumberForPlayerId(const QString &playerId);
QString holdemAvatarAssetForPlayerId(const QString &playerId);

// The feed lines are English whatever the interface language.
QString holdemPlayerActionFeedLine(const TexasHoldemActionFeedEvent &event);
QString holdemWinnerNames(const QStringList &winnerPlayerIds,
                          const QHash<QString, QString> &namesById);
QString holdemActionFeedLine(const TexasHoldemActionFeedEvent &event,
                             const QHash<QString, QString> &namesById);
// The last three entries, oldest first.
QList<TexasHoldemActionFeedEvent>
holdemShownFeedEvents(const QList<TexasHoldemActionFeedEvent> &events);
QHash<QString, QString> holdemPlayerNamesById(const TexasHoldemHandState &state);
// The LAN roster names the host's own seat "You". Only its own viewer may read
// it so; on every other screen that seat, and its feed lines, read "Host".
void holdemNameSeatsForViewer(TexasHoldemHandState &state, QList<TexasHoldemActionFeedEvent> &feed,
                              const QString &viewerId);

// The hand a viewer snapshot describes: its seats as given (hidden cards
// stay empty), no deck and no proof; nobody to act when the snapshot's
// player to act has no seat.
TexasHoldemHandState holdemStateFromSnapshot(const TexasHoldemTableSnapshot &snapshot);

HoldemResultSummary holdemOutOfChipsSummary();
// A hand at its showdown that the owner has not settled yet: it is settled
// here for the amounts.
HoldemResultSummary holdemSummaryFromShowdown(bool eliminated, const TexasHoldemSeatState &seat,
                                              const TexasHoldemShowdownResult &showdown,
                                              const TexasHoldemHandState &hand, bool tableComplete);
HoldemResultSummary holdemSummaryFromSettlement(bool eliminated, const TexasHoldemSeatState &seat,
                                                const TexasHoldemSettlementResult &settlement,
                                                const TexasHoldemHandState &hand,
                                                bool tableComplete);

} // namespace vantrel
