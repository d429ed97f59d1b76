/*
 * Checks what a player's screen makes of the snapshots a Hold'em session produces for that player.
 * A real session is played forward in the test, a snapshot is taken for one seat and passed
 * through JSON, and the result goes either to the screen or straight to the functions that turn it
 * into a hand state or a view model. The screen never changes the session: it reports presses
 * through callbacks, and the test applies them. Settled summaries need settleCurrentHand() before
 * the snapshot is taken.
 */
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"

#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/holdem/texas_holdem_action_intent.h"
#include "platform/json.h"
#include "presentation/games/holdem/holdem_action_panel.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Ids count from 1 while seat indexes count from 0, so "player-2" sits at index 1. Each player
// starts with 1000 and the blinds are 10 and 20. There are four names, so seats must not exceed 4.
TexasHoldemSessionController sessionOfSeats(int seats)
{
    std::vector<TexasHoldemParticipant> participants;
    QHash<QString, qint64> stacks;
    const QStringList names = {u"You"_s, u"Ming"_s, u"Kai"_s, u"Nora"_s};
    for (int i = 0; i < seats; ++i) {
        const QString id = u"player-%1"_s.arg(i + 1);
        participants.push_back({u"participant-"_s + id, id, names.at(i), i});
        stacks.insert(id, 1000);
    }
    return TexasHoldemSessionController(participants, stacks, 10, 20, seats - 1);
}

// The snapshot a seat receives: written to JSON and read back.
TexasHoldemTableSnapshot snapshotFor(const TexasHoldemSessionController &session,
                                     const QString &playerId)
{
    // The round trip drops whatever the JSON does not carry, so the tests see what another device
    // would see and not the session's own objects.
    return TexasHoldemTableSnapshot::fromJson(
        Json::parse(session.snapshotFor(playerId).toJson().dump()));
}

// Folds whoever has the turn until nobody has it; with three seats that takes two folds. The id is
// copied before the intent is applied, because hand refers to state the intent changes. The loop
// counts on each fold being accepted, since a refused one would leave the turn where it was.
void foldAllButOne(TexasHoldemSessionController &session)
{
    while (session.currentHand()->currentTurnIndex) {
        const auto &hand = *session.currentHand();
        const QString id = hand.seats.at(std::size_t(*hand.currentTurnIndex)).player.id;
        session.applyIntent({id, TexasHoldemActionType::fold, std::nullopt});
    }
}

} // namespace

TEST(TexasHoldemSnapshotPlayerScreenTest, TheRebuiltHandHasATurnOnlyForASeatedTurnPlayer)
{
    auto session = sessionOfSeats(3);
    session.startHand(2026);
    TexasHoldemTableSnapshot snapshot = snapshotFor(session, u"player-2"_s);
    const TexasHoldemHandState state = holdemStateFromSnapshot(snapshot);
    ASSERT_EQ(state.seats.size(), 3u);
    // The snapshot names the turn by player id, so the index has to be found again among the
    // rebuilt seats.
    EXPECT_EQ(state.currentTurnIndex, session.currentHand()->currentTurnIndex);
    EXPECT_EQ(state.seats[1].holeCards.size(), 2u);
    EXPECT_TRUE(state.seats[0].holeCards.empty()) << "others' cards stay hidden";
    EXPECT_TRUE(state.deck.empty());
    EXPECT_FALSE(state.shuffleProof);
    // The two blinds are all that has been bet: 10 + 20.
    EXPECT_EQ(state.potTotal(), 30);

    TexasHoldemSnapshotPlayerScreen screen({});
    // No turn at all and a turn held by someone who is not seated must come out the same: no
    // index, no raise bounds and a disabled raise button.
    for (const std::optional<QString> &turn :
         {std::optional<QString>(), std::optional(u"ghost"_s)}) {
        snapshot.currentTurnPlayerId = turn;
        EXPECT_FALSE(holdemStateFromSnapshot(snapshot).currentTurnIndex);
        screen.apply(snapshot, u"player-2"_s);
        EXPECT_FALSE(screen.tableView()->raiseBounds());
        EXPECT_FALSE(screen.tableView()->actionPanel()->raiseButton()->isActionEnabled());
    }

    // A viewer without a seat never acts.
    snapshot = snapshotFor(session, u"player-3"_s);
    // The snapshot was made for player-3 but is shown to an id that has no seat in it, which gives
    // the seat index -1.
    screen.apply(snapshot, u"player-9"_s);
    EXPECT_EQ(screen.tableView()->viewerSeatIndex(), -1);
    EXPECT_FALSE(screen.tableView()->raiseBounds());
}

// Follows one raise from the slider to the callback, then into the session and back to the screen
// as a new turn. The chosen target survives a repeated snapshot of the same turn but not a change
// of turn.
TEST(TexasHoldemSnapshotPlayerScreenTest, ARaiseGoesOutWithTheChosenTargetWhichLastsOneTurn)
{
    auto session = sessionOfSeats(3);
    session.startHand(2026);
    const auto &hand = *session.currentHand();
    // Copied, because hand follows the session and the turn will have moved by the time the id is
    // used again.
    const QString toAct = hand.seats.at(std::size_t(*hand.currentTurnIndex)).player.id;
    std::vector<TexasHoldemAction> sent;
    int nextHandRequests = 0;
    TexasHoldemSnapshotPlayerScreen screen(
        {[&](const TexasHoldemAction &action) { sent.push_back(action); },
         [&] { ++nextHandRequests; }});
    screen.resize(1280, 820);
    screen.show();
    screen.apply(snapshotFor(session, toAct), toAct);
    HoldemTableView *view = screen.tableView();
    const auto bounds = view->raiseBounds();
    ASSERT_TRUE(bounds);
    EXPECT_EQ(view->raiseTarget(), bounds->lowest);
    // The target moves in steps counted from the lowest raise, not with each slider value: 11
    // above the lowest comes out as 20 above it.
    view->actionPanel()->raiseControl()->slider()->setValue(int(bounds->lowest + 11));
    EXPECT_EQ(view->raiseTarget(), bounds->lowest + 20);

    // The same turn again keeps the choice; the press sends it.
    screen.apply(snapshotFor(session, toAct), toAct);
    EXPECT_EQ(view->raiseTarget(), bounds->lowest + 20);
    QTest::mouseClick(view->actionPanel()->raiseButton(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, TexasHoldemActionType::raise);
    EXPECT_EQ(sent[0].targetBet, bounds->lowest + 20);

    // Once the host applied it the turn moved on; the next seat starts at its lowest.
    session.applyIntent({toAct, sent[0].type, sent[0].targetBet});
    const auto &after = *session.currentHand();
    const QString next = after.seats.at(std::size_t(*after.currentTurnIndex)).player.id;
    // The same screen now shows another player, so a target left over from the previous turn would
    // be noticed here.
    screen.apply(snapshotFor(session, next), next);
    ASSERT_TRUE(view->raiseBounds());
    EXPECT_EQ(view->raiseTarget(), view->raiseBounds()->lowest);

    // A settled hand offers the next-hand request, which goes to the owner.
    foldAllButOne(session);
    // The result panel with its next-hand button belongs to a settled hand, so settling comes
    // before the snapshot.
    session.settleCurrentHand();
    screen.apply(snapshotFor(session, next), next);
    QWidget *button = view->actionPanel()->snapshotResultPanel()->nextHandButton();
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(nextHandRequests, 1);
}

TEST(TexasHoldemSnapshotPlayerScreenTest, SettledSummariesNameTheWinnerAndTheHand)
{
    // Won by folds: no showdown, no hand type.
    auto folds = sessionOfSeats(3);
    folds.startHand(2026);
    foldAllButOne(folds);
    folds.settleCurrentHand();
    QString winnerId;
    // After a win by folds one player collects the pot, so the entry above zero names the winner.
    for (const auto &[id, amount] : folds.settlement()->winnings) {
        if (amount > 0)
            winnerId = id;
    }
    TexasHoldemTableSnapshot snapshot = snapshotFor(folds, winnerId);
    HoldemTableViewModel model = HoldemTableView::modelForSnapshot(snapshot, winnerId);
    ASSERT_TRUE(model.snapshotSummary);
    EXPECT_TRUE(model.snapshotSummary->label.startsWith(u"You win "_s));
    EXPECT_EQ(model.snapshotSummary->handLine, u"Waiting for host to start next hand"_s);
    EXPECT_FALSE(model.table.winningHandCards);
    EXPECT_FALSE(model.table.showdown);

    // Picks a seat that did not win: player-1, or player-2 if player-1 is the winner.
    const QString loser = winnerId == u"player-1"_s ? u"player-2"_s : u"player-1"_s;
    snapshot = snapshotFor(folds, loser);
    model = HoldemTableView::modelForSnapshot(snapshot, loser);
    EXPECT_EQ(model.snapshotSummary->label, u"Hand complete"_s);
    EXPECT_TRUE(model.snapshotSummary->winnerLine.contains(u" +"_s));

    // The snapshot is edited by hand to reach states this session is not in: first a finished
    // table, then a settlement without winners, which must still give a readable line.
    snapshot.tableComplete = true;
    EXPECT_EQ(HoldemTableView::modelForSnapshot(snapshot, loser).snapshotSummary->handLine,
              u"Table complete"_s);
    snapshot.settlement->winnerPlayerIds.clear();
    EXPECT_EQ(HoldemTableView::modelForSnapshot(snapshot, loser).snapshotSummary->winnerLine,
              u"Winner pending"_s);

    // At a showdown every live hand is shown: the hand type and its cards.
    auto showdown = sessionOfSeats(3);
    showdown.startHand(2027);
    // The predicate accepts every id, so all three seats are played as robots until nobody has to
    // act. The assertion below makes sure that this hand got to a showdown and did not end in
    // folds.
    playHoldemRobotTurns(showdown, [](const QString &) { return true; });
    ASSERT_EQ(showdown.currentHand()->street, TexasHoldemStreet::showdown);
    showdown.settleCurrentHand();
    model = HoldemTableView::modelForSnapshot(snapshotFor(showdown, u"player-1"_s), u"player-1"_s);
    ASSERT_TRUE(model.table.showdown);
    EXPECT_TRUE(model.snapshotSummary->handLine.startsWith(u"Winning hand: "_s))
        << model.snapshotSummary->handLine.toStdString();
    ASSERT_TRUE(model.table.winningHandCards);
    // The split between hole and board cards depends on the hand, for example 2 + 3 or 1 + 4, so
    // the test checks the sum.
    EXPECT_EQ(model.table.winningHandCards->holeCards.size() +
                  model.table.winningHandCards->boardCards.size(),
              5u);
}
