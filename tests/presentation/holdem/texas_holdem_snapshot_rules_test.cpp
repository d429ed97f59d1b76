/*
 * Checks the rules that turn one player's view of a table back into a hand state and read the
 * turn, the raise limits and the summary text from it. The tests play hands on a session
 * controller, take a snapshot for a viewer and pass it to holdemHandFromSnapshot, whose result
 * feeds the other helpers. A hand has to be started before it is read, and settled before its
 * settlement is. Some cases then edit the snapshot directly and rebuild from it, leaving the
 * session as it was.
 */
#include "presentation/games/holdem/texas_holdem_snapshot_rules.h"

#include "application/holdem/texas_holdem_session_controller.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

TexasHoldemSessionController sessionOfSeats(int seats)
{
    std::vector<TexasHoldemParticipant> participants;
    QHash<QString, qint64> stacks;
    // Seat i gets the id player-(i+1), so three seats are player-1 to player-3 at indexes 0 to 2.
    // With four names here, seats may be at most 4.
    const QStringList names = {u"You"_s, u"Ming"_s, u"Kai"_s, u"Nora"_s};
    for (int i = 0; i < seats; ++i) {
        const QString id = u"player-%1"_s.arg(i + 1);
        participants.push_back({u"participant-"_s + id, id, names.at(i), i});
        stacks.insert(id, 1000);
    }
    return TexasHoldemSessionController(participants, stacks, 10, 20, seats - 1);
}

void foldAllButOne(TexasHoldemSessionController &session)
{
    // A fold passes the turn on until the hand has no turn left. The hand is looked up again on
    // each pass and the id is copied out of it, so nothing read before applyIntent is used after
    // it.
    while (session.currentHand()->currentTurnIndex) {
        const auto &hand = *session.currentHand();
        const QString id = hand.seats.at(std::size_t(*hand.currentTurnIndex)).player.id;
        session.applyIntent({id, TexasHoldemActionType::fold, std::nullopt});
    }
}

} // namespace

TEST(TexasHoldemSnapshotRulesTest, TheRebuiltHandHasATurnOnlyForASeatedTurnPlayer)
{
    auto session = sessionOfSeats(3);
    session.startHand(2026);
    // The viewer is player-2, at index 1, which is why two cards are expected at seats[1] and none
    // at seats[0].
    TexasHoldemTableSnapshot snapshot = session.snapshotFor(u"player-2"_s);
    const TexasHoldemHandState state = holdemHandFromSnapshot(snapshot);
    ASSERT_EQ(state.seats.size(), 3u);
    EXPECT_EQ(state.currentTurnIndex, session.currentHand()->currentTurnIndex);
    EXPECT_EQ(state.seats[1].holeCards.size(), 2u);
    EXPECT_TRUE(state.seats[0].holeCards.empty()) << "others' cards stay hidden";
    EXPECT_TRUE(state.deck.empty());
    EXPECT_FALSE(state.shuffleProof);
    // Nobody has acted yet, so the pot is just the two blinds: 10 + 20.
    EXPECT_EQ(state.potTotal(), 30);

    // First no turn player at all, then an id that no seat has. Both must leave the index empty
    // rather than fall back to a seat, or the viewer would be offered a turn.
    for (const std::optional<QString> &turn :
         {std::optional<QString>(), std::optional(u"ghost"_s)}) {
        snapshot.currentTurnPlayerId = turn;
        const auto rebuilt = holdemHandFromSnapshot(snapshot);
        EXPECT_FALSE(rebuilt.currentTurnIndex);
        EXPECT_FALSE(holdemIsViewerTurn(rebuilt, u"player-2"_s));
        EXPECT_FALSE(holdemSnapshotRaiseBounds(rebuilt, u"player-2"_s));
    }

    // A viewer without a seat: the first seat stands in and it never acts.
    snapshot = session.snapshotFor(u"player-3"_s);
    const auto rebuilt = holdemHandFromSnapshot(snapshot);
    EXPECT_EQ(holdemViewerSeat(rebuilt, u"player-9"_s), 0);
    EXPECT_FALSE(holdemIsViewerTurn(rebuilt, u"player-9"_s));
    // The 500 asked for has no effect without a seat; the answer is the smallest raise over the
    // current bet.
    EXPECT_EQ(holdemSnapshotRaiseTarget(rebuilt, u"player-9"_s, 500),
              rebuilt.currentBet + rebuilt.minRaise);
}

TEST(TexasHoldemSnapshotRulesTest, RaiseTargetsOfTheViewerSnapToItsBounds)
{
    auto session = sessionOfSeats(2);
    session.startHand(2026);
    const auto &hand = *session.currentHand();
    const QString toAct = hand.seats.at(std::size_t(*hand.currentTurnIndex)).player.id;
    const auto state = holdemHandFromSnapshot(session.snapshotFor(toAct));
    const auto bounds = holdemSnapshotRaiseBounds(state, toAct);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(holdemSnapshotRaiseTarget(state, toAct, std::nullopt), bounds->lowest);
    // A target between steps is moved to one: 11 above the lowest becomes 20 above it. A million
    // is far over the stacks of 1000 and is cut to the highest.
    EXPECT_EQ(holdemSnapshotRaiseTarget(state, toAct, bounds->lowest + 11), bounds->lowest + 20);
    EXPECT_EQ(holdemSnapshotRaiseTarget(state, toAct, 1'000'000), bounds->highest);
}

TEST(TexasHoldemSnapshotRulesTest, SettledSummariesNameTheWinnerAndTheHand)
{
    // Won by folds: no showdown, no hand type.
    auto folds = sessionOfSeats(3);
    folds.startHand(2026);
    foldAllButOne(folds);
    folds.settleCurrentHand();
    QString winnerId;
    // Only a positive amount marks the winner, so an entry of zero is passed over.
    for (const auto &[id, amount] : folds.settlement()->winnings) {
        if (amount > 0)
            winnerId = id;
    }
    TexasHoldemTableSnapshot snapshot = folds.snapshotFor(winnerId);
    auto state = holdemHandFromSnapshot(snapshot);
    HoldemSettlementSummary summary = holdemSnapshotSummary(snapshot, state, winnerId);
    EXPECT_TRUE(summary.label.startsWith(u"You win "_s));
    EXPECT_EQ(summary.handLine, u"Waiting for host to start next hand"_s);
    EXPECT_FALSE(summary.winningCards);
    EXPECT_FALSE(holdemShowdownFromSnapshotState(state));

    // Any seat but the winner's will do, and player-1 and player-2 cannot both be the winner.
    const QString loser = winnerId == u"player-1"_s ? u"player-2"_s : u"player-1"_s;
    snapshot = folds.snapshotFor(loser);
    summary = holdemSnapshotSummary(snapshot, holdemHandFromSnapshot(snapshot), loser);
    EXPECT_EQ(summary.label, u"Hand complete"_s);
    EXPECT_TRUE(summary.winnerLine.contains(u" +"_s));

    // The flag is set on the copy alone, so the line for a finished table is checked without
    // playing one to its end.
    snapshot.tableComplete = true;
    EXPECT_EQ(holdemSnapshotSummary(snapshot, holdemHandFromSnapshot(snapshot), loser).handLine,
              u"Table complete"_s);
    // The settlement stays in place with nobody named in it, which must give the pending text and
    // not an empty line.
    snapshot.settlement->winnerPlayerIds.clear();
    EXPECT_EQ(holdemSnapshotSummary(snapshot, holdemHandFromSnapshot(snapshot), loser).winnerLine,
              u"Winner pending"_s);

    // At a showdown every live hand is shown: the hand type and its cards.
    auto showdown = sessionOfSeats(3);
    showdown.startHand(2027);
    // The predicate accepts every id, so robots play all three seats. The assertion on the street
    // stops the test if their play ended in folds, since the checks below need a showdown.
    playHoldemRobotTurns(showdown, [](const QString &) { return true; });
    ASSERT_EQ(showdown.currentHand()->street, TexasHoldemStreet::showdown);
    showdown.settleCurrentHand();
    snapshot = showdown.snapshotFor(u"player-1"_s);
    state = holdemHandFromSnapshot(snapshot);
    ASSERT_TRUE(holdemShowdownFromSnapshotState(state));
    summary = holdemSnapshotSummary(snapshot, state, u"player-1"_s);
    EXPECT_TRUE(summary.handLine.startsWith(u"Winning hand: "_s)) << summary.handLine.toStdString();
    ASSERT_TRUE(summary.winningCards);
    // A poker hand is five cards, however they are split between the player's own and the board.
    EXPECT_EQ(summary.winningCards->holeCards.size() + summary.winningCards->boardCards.size(), 5u);
}
