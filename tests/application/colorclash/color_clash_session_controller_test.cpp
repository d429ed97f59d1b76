/*
 * Plays Color Clash rounds through the session controller, with finishRound choosing the local
 * seat's moves by legalMove and the controller playing the robot seats inside the same call. Most
 * tests start from the documented seeds, so a local hand can be dealt again with
 * ColorClashRules::deal and compared card by card. The tests of totals and match wins build on
 * finishRound. Others count the changed signal with a spy, to tie it to operations and not to
 * single moves.
 */
#include "application/colorclash/color_clash_session_controller.h"
#include "color_clash_moves.h"
#include "domain/colorclash/color_clash_rules.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the cards, so equal lists mean the same cards dealt in the same order.
QList<int> ids(const QList<ColorClashCard> &cards)
{
    QList<int> list;
    for (const ColorClashCard &card : cards)
        list.append(card.id);
    return list;
}

// The local seat plays first-fit until the round is over; robots do the rest.
void finishRound(ColorClashSessionController &engine)
{
    // The guard ends a round that never finishes, and the phase check after the loop then fails.
    // An ASSERT leaves only this helper, so the calling test runs on after a failure here.
    for (int guard = 0; guard < 2000 && engine.state().phase == ColorClashPhase::playing; ++guard) {
        ASSERT_TRUE(engine.state().isLocalTurn());
        engine.applyIntent(legalMove(engine.state(), u"player-1"_s, u"x"_s));
    }
    ASSERT_EQ(engine.state().phase, ColorClashPhase::roundOver);
}

} // namespace

TEST(ColorClashSessionController, ANewTableHasFourSeatsAndTheDocumentedDeal)
{
    ColorClashSessionController engine(u"room"_s, ColorClashSessionController::documentedSeeds());
    const ColorClashSessionState &state = engine.state();
    EXPECT_EQ(state.roundNumber, 1);
    EXPECT_EQ(engine.availablePlayerIds(),
              (QStringList{u"player-1"_s, u"player-2"_s, u"player-3"_s, u"player-4"_s}));
    QStringList names;
    for (const auto &player : state.players)
        names.append(player.name);
    EXPECT_EQ(names, (QStringList{u"You"_s, u"Nova"_s, u"Kai"_s, u"Mina"_s}));
    EXPECT_FALSE(state.players[0].isBot);
    EXPECT_TRUE(state.players[3].isBot);
    EXPECT_EQ(state.turnSequence, 0);
    EXPECT_EQ(state.notice, ColorClashNotice::none);
    EXPECT_TRUE(state.isLocalTurn());
    EXPECT_EQ(state.cardCount(), 108);
    for (const auto &player : state.players) {
        EXPECT_EQ(state.handCountFor(player.id), 7);
        EXPECT_EQ(state.scoreFor(player.id), 0);
    }
    const ColorClashDeal deal = ColorClashRules::deal(state.players, 7, 20260618);
    EXPECT_EQ(ids(state.localHand()), ids(deal.hands.value(u"player-1"_s)));
    EXPECT_EQ(state.roomId, u"room"_s);
}

TEST(ColorClashSessionController, RoundsCarryTotalsAndUseTheirSeeds)
{
    ColorClashSessionController engine(u"room"_s, ColorClashSessionController::documentedSeeds());
    finishRound(engine);
    // A copy, to compare with the state after the next deal; the positive round score keeps that
    // comparison from passing on a round that scored nothing.
    const auto totals = engine.state().scoresByPlayerId;
    ASSERT_GT(engine.state().roundScore, 0);
    ASSERT_TRUE(engine.startNextRound());
    EXPECT_EQ(engine.state().roundNumber, 2);
    EXPECT_EQ(engine.state().scoresByPlayerId, totals);
    // Round 2 uses the first seed plus 9973, that is 20270591.
    const ColorClashDeal deal = ColorClashRules::deal(engine.state().players, 7, 20260618 + 9973);
    EXPECT_EQ(ids(engine.state().localHand()), ids(deal.hands.value(u"player-1"_s)));

    // Round 2 is left unfinished and round 3 dealt over it. startDemoGame then moves the number on
    // to 4 but clears the scores and returns to the first seed; startNewMatch sets the number back
    // to 1.
    ASSERT_TRUE(engine.startNextRound());
    engine.startDemoGame(ColorClashRoomSettings());
    EXPECT_EQ(engine.state().roundNumber, 4);
    for (const auto &[player, total] : engine.state().scoresByPlayerId)
        EXPECT_EQ(total, 0) << player.toStdString();
    const ColorClashDeal first = ColorClashRules::deal(engine.state().players, 7, 20260618);
    EXPECT_EQ(ids(engine.state().localHand()), ids(first.hands.value(u"player-1"_s)));
    engine.startNewMatch();
    EXPECT_EQ(engine.state().roundNumber, 1);
}

TEST(ColorClashSessionController, AMatchEndsAtItsTargetAndThenOnlyANewMatchDeals)
{
    ColorClashSessionController engine(u"room"_s, ColorClashSessionController::documentedSeeds());
    // The third setting, 100, is the score that wins the match, as checked below.
    engine.startDemoGame({5, 2, 100, true});
    for (int rounds = 0; rounds < 50 && !engine.state().matchWinnerPlayerId; ++rounds) {
        finishRound(engine);
        if (!engine.state().matchWinnerPlayerId) {
            ASSERT_TRUE(engine.startNextRound());
        }
    }
    ASSERT_TRUE(engine.state().matchWinnerPlayerId.has_value());
    EXPECT_GE(engine.state().scoreFor(*engine.state().matchWinnerPlayerId), 100);
    const int round = engine.state().roundNumber;
    QSignalSpy changed(&engine, &ColorClashSessionController::changed);
    EXPECT_FALSE(engine.startNextRound());
    EXPECT_EQ(engine.state().roundNumber, round);
    EXPECT_EQ(changed.count(), 0);
    engine.startNewMatch();
    EXPECT_EQ(engine.state().roundNumber, 1);
    EXPECT_FALSE(engine.state().matchWinnerPlayerId.has_value());
    EXPECT_EQ(engine.state().scoreFor(u"player-1"_s), 0);
}

TEST(ColorClashSessionController, InvalidSettingsChangeNothing)
{
    ColorClashSessionController engine(u"room"_s);
    const int round = engine.state().roundNumber;
    // Refused settings throw and leave the table as it was: same round number, still four seats.
    EXPECT_THROW(engine.startDemoGame({7, 0, 250, true}), ArgumentError);
    EXPECT_EQ(engine.state().roundNumber, round);
    EXPECT_EQ(engine.seatCapacity(), 4);
}

TEST(ColorClashSessionController, ListenersHearOncePerOperation)
{
    ColorClashSessionController engine(u"room"_s, ColorClashSessionController::documentedSeeds());
    QSignalSpy changed(&engine, &ColorClashSessionController::changed);
    ASSERT_TRUE(engine.drawCard());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_GT(engine.state().turnSequence, 1); // the robots moved inside that one operation
    EXPECT_TRUE(engine.state().isLocalTurn());
    // A move out of turn is refused, yet it still signals, so the count goes from 1 to 2; naming
    // remote seats afterwards leaves it at 2.
    EXPECT_FALSE(engine.applyIntent(ColorClashActionIntent::pass(u"player-3"_s, u"a"_s)));
    EXPECT_EQ(changed.count(), 2);
    engine.setRemoteControlledPlayerIds({u"player-2"_s});
    EXPECT_EQ(changed.count(), 2);
}

TEST(ColorClashSessionController, RemoteSeatsWaitForTheirIntentsAndFreedSeatsPlayOn)
{
    ColorClashSessionController engine(u"room"_s, ColorClashSessionController::documentedSeeds());
    engine.setRemoteControlledPlayerIds({u"player-2"_s});
    ASSERT_TRUE(engine.drawCard());
    EXPECT_EQ(engine.state().currentPlayer()->id, u"player-2"_s);
    EXPECT_EQ(engine.state().turnSequence, 1);
    EXPECT_FALSE(engine.resumeRobots()); // a remote seat is not a robot's to play

    // The remote draw takes the count from 1 to 2, and at least two robot moves follow before the
    // local seat is on turn again, hence 4 or more.
    ASSERT_TRUE(engine.applyIntent(ColorClashActionIntent::draw(u"player-2"_s, u"r-1"_s)));
    EXPECT_TRUE(engine.state().isLocalTurn());
    EXPECT_GE(engine.state().turnSequence, 4);

    // The device of player-2 leaves while its seat is on turn.
    ASSERT_TRUE(engine.drawCard());
    ASSERT_EQ(engine.state().currentPlayer()->id, u"player-2"_s);
    // Freeing the seat leaves its turn open; resumeRobots is what plays it, with one signal for
    // the whole run.
    engine.setRemoteControlledPlayerIds({});
    QSignalSpy changed(&engine, &ColorClashSessionController::changed);
    EXPECT_TRUE(engine.resumeRobots());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(engine.state().isLocalTurn() || engine.state().phase == ColorClashPhase::roundOver);
}

TEST(ColorClashSessionController, TablesOthersJoinAreDealtFromTheSecureSource)
{
    ColorClashSessionController first(u"room"_s);
    ColorClashSessionController second(u"room"_s);
    // Hand and draw pile together form one long order, so two tables matching by chance is
    // practically ruled out.
    EXPECT_NE(ids(first.state().localHand()) + ids(first.state().drawPile),
              ids(second.state().localHand()) + ids(second.state().drawPile));
}
