/*
 * Runs player intents and robot turns against small hand-made tables and checks the state they
 * leave behind. An intent goes through applyIntent, which either refuses it and changes just the
 * notice and the last actor and card, or moves cards, logs the action, raises turnSequence and
 * settles who is next unless the round is won. Seeds come from a shared helper that returns them
 * unchanged, which makes reshuffles repeatable. Card totals are compared after penalties, so a
 * card that is lost or doubled shows up.
 */
#include "domain/colorclash/color_clash_tables.h"
#include "domain/colorclash/color_clash_turns.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Returns whether the intent was accepted; the caller's state is changed in place either way.
bool apply(ColorClashSessionState &state, const ColorClashActionIntent &intent)
{
    return ColorClashTurns::applyIntent(state, intent, documentedSeeds());
}

// Seats count from 1 here while currentPlayerIndex counts from 0, so callers add 1 to an index.
ColorClashActionIntent play(int seat, int cardId,
                            std::optional<ColorClashColor> colour = std::nullopt)
{
    return ColorClashActionIntent::play(u"player-"_s + QString::number(seat), u"a"_s, cardId,
                                        colour);
}

// Needs a log with at least one entry. The reference points into the state's log, so read it
// before the next turn is applied.
const ColorClashLastActionSnapshot &lastEntry(const ColorClashSessionState &state)
{
    return *state.actionLog.last();
}

} // namespace

TEST(ColorClashTurns, RefusedIntentsChangeOnlyTheNotice)
{
    // player-1 holds red 1 (1), blue 2 (28), green 9 (67); red 7 (13) on top.
    const ColorClashSessionState start =
        table({cards({1, 28, 67}), cards({3, 4}), cards({5, 6})}, cards({13}), cards({7, 8}));
    // The second row has the right player but a finished round, and still reports notYourTurn.
    // Card 5 lies in player-3's hand, so it isn't recorded as the last card; 28 is held but
    // doesn't fit, so it is.
    const struct
    {
        ColorClashActionIntent intent;
        ColorClashPhase phase;
        ColorClashNotice notice;
        std::optional<int> lastCard;
    } cases[] = {
        {ColorClashActionIntent::draw(u"player-2"_s, u"a"_s), ColorClashPhase::playing,
         ColorClashNotice::notYourTurn, std::nullopt},
        {ColorClashActionIntent::draw(u"player-1"_s, u"a"_s), ColorClashPhase::roundOver,
         ColorClashNotice::notYourTurn, std::nullopt},
        {play(1, 5), ColorClashPhase::playing, ColorClashNotice::cardNotInHand, std::nullopt},
        {play(1, 28), ColorClashPhase::playing, ColorClashNotice::invalidPlay, 28},
    };
    for (const auto &c : cases) {
        ColorClashSessionState state = start;
        state.phase = c.phase;
        EXPECT_FALSE(apply(state, c.intent));
        EXPECT_EQ(state.notice, c.notice);
        EXPECT_EQ(state.lastActorPlayerId, c.intent.playerId);
        EXPECT_EQ(state.lastCard ? std::optional<int>(state.lastCard->id) : std::nullopt,
                  c.lastCard);
        EXPECT_EQ(state.turnSequence, 0);
        EXPECT_EQ(state.currentPlayerIndex, 0);
        EXPECT_EQ(idsOf(state.localHand()), (QList<int>{1, 28, 67}));
        EXPECT_EQ(state.drawPile.size(), 2);
        EXPECT_TRUE(state.actionLog.isEmpty());
    }
}

TEST(ColorClashTurns, WildCardsTakeTheDeclaredOrTheMostCommonRemainingColour)
{
    // The cards left after the prism is played decide: in the first row two blue beat one red.
    // With only a prism left the colour is red, and a declared yellow beats the blue majority.
    const struct
    {
        QList<ColorClashCard> hand;
        std::optional<ColorClashColor> declared;
        ColorClashColor active;
    } cases[] = {
        {cards({100, 26, 27, 1}), std::nullopt, ColorClashColor::blue},
        {cards({100, 101, 3}), std::nullopt, ColorClashColor::red},
        {cards({100, 101}), std::nullopt, ColorClashColor::red},
        {cards({100, 26, 27}), ColorClashColor::yellow, ColorClashColor::yellow},
    };
    for (const auto &c : cases) {
        // The top card 60 is green, a colour no row expects, so the active colour must come from
        // the play.
        ColorClashSessionState state = table({c.hand, cards({5})}, cards({60}));
        ASSERT_TRUE(apply(state, play(1, 100, c.declared)));
        EXPECT_EQ(state.activeColor, c.active);
        EXPECT_EQ(state.notice, ColorClashNotice::choseColor);
        EXPECT_EQ(state.discardPile.last().id, 100);
        EXPECT_EQ(state.turnSequence, 1);
    }
}

TEST(ColorClashTurns, CardEffectsMoveTheTurn)
{
    // Red reverse 21, red skip 19, red draw-two 23, prism draw-four 104; red 7 (13) on top.
    const struct
    {
        int seats;
        int current;
        int cardId;
        bool penalties;
        int nextSeat;
        int direction;
        std::optional<ColorClashActionEffect> effect;
        std::optional<QString> affected;
        int victimCards; // cards of the seat after the player, after the play
    } cases[] = {
        {4, 2, 21, true, 1, -1, ColorClashActionEffect::reversed, std::nullopt, 1},
        {4, 3, 19, true, 1, 1, ColorClashActionEffect::skipped, u"player-1"_s, 1},
        {4, 0, 23, true, 2, 1, ColorClashActionEffect::drawPenalty, u"player-2"_s, 3},
        {4, 0, 23, false, 1, 1, std::nullopt, std::nullopt, 1},
        {4, 0, 104, true, 2, 1, ColorClashActionEffect::drawPenalty, u"player-2"_s, 5},
        {2, 0, 19, true, 0, 1, ColorClashActionEffect::skipped, u"player-2"_s, 1},
        {2, 0, 23, true, 0, 1, ColorClashActionEffect::drawPenalty, u"player-2"_s, 3},
        {2, 0, 21, true, 1, -1, ColorClashActionEffect::reversed, std::nullopt, 1},
    };
    // In the skip row for four seats, index 3 plays, index 0 is passed over and index 1 is next.
    // With two seats a skip or draw-two returns the turn to the player, but a reverse hands it to
    // the other seat. Switching penalties off takes away both the drawn cards and the skip.
    for (const auto &c : cases) {
        QList<QList<ColorClashCard>> hands;
        for (int seat = 0; seat < c.seats; ++seat)
            hands.append(cards({30 + seat}));
        // The extra card 40 keeps the hand from running empty, which would end the round and
        // cancel the effect.
        hands[c.current] = cards({c.cardId, 40});
        ColorClashSessionState state =
            table(hands, cards({13}), cards({50, 51, 52, 53, 54, 55}), c.current);
        state.settings.enableDrawPenalties = c.penalties;
        ASSERT_TRUE(apply(state, play(c.current + 1, c.cardId, ColorClashColor::red)));
        EXPECT_EQ(state.currentPlayerIndex, c.nextSeat) << c.cardId;
        EXPECT_EQ(state.direction, c.direction) << c.cardId;
        const ColorClashLastActionSnapshot &entry = lastEntry(state);
        EXPECT_EQ(entry.type, ColorClashLastActionType::played);
        EXPECT_EQ(entry.card->id, c.cardId);
        EXPECT_EQ(entry.effect, c.effect) << c.cardId;
        EXPECT_EQ(entry.affectedPlayerId, c.affected) << c.cardId;
        EXPECT_EQ(entry.directionAfter,
                  c.cardId == 21 ? std::optional<int>(-1) : std::optional<int>());
        if (entry.effect == ColorClashActionEffect::drawPenalty) {
            EXPECT_EQ(entry.drawCount, c.cardId == 104 ? 4 : 2);
        }
        const int after = (c.current + 1) % c.seats;
        if (after != c.current) {
            EXPECT_EQ(state.handCountFor(state.players[after].id), c.victimCards) << c.cardId;
        }
        // The player starts with two cards and the others with one, so the hands add up to seats +
        // 1; the top discard and six draw cards complete the sum, 12 for four seats.
        EXPECT_EQ(state.cardCount(), 1 + c.seats + 1 + 6);
    }
}

TEST(ColorClashTurns, DrawingRecyclesTheDiscardPileAndStopsWhenDry)
{
    // The lone discard has to stay as the top card, so nothing can be recycled; the draw is still
    // accepted and uses up the turn.
    ColorClashSessionState dry = table({cards({1}), cards({2})}, cards({13}));
    ASSERT_TRUE(apply(dry, ColorClashActionIntent::draw(u"player-1"_s, u"a"_s)));
    EXPECT_EQ(dry.localHand().size(), 1);
    EXPECT_EQ(dry.notice, ColorClashNotice::drewCard);
    EXPECT_EQ(dry.currentPlayerIndex, 1);
    EXPECT_EQ(dry.turnSequence, 1);

    // Card 13 stays on top, the other four discards become the draw pile and one is drawn, leaving
    // three.
    ColorClashSessionState recycle = table({cards({1}), cards({2})}, cards({3, 4, 5, 6, 13}));
    ASSERT_TRUE(apply(recycle, ColorClashActionIntent::draw(u"player-1"_s, u"a"_s)));
    EXPECT_EQ(idsOf(recycle.discardPile), (QList<int>{13}));
    EXPECT_EQ(recycle.drawPile.size(), 3);
    EXPECT_EQ(recycle.localHand().size(), 2);
    EXPECT_EQ(recycle.activeColor, ColorClashColor::red);

    // A draw-four against an almost empty table delivers what there is.
    ColorClashSessionState penalty = table({cards({104, 1}), cards({2})}, cards({13}), cards({3}));
    ASSERT_TRUE(apply(penalty, play(1, 104, ColorClashColor::blue)));
    // Card 3 comes from the draw pile and 13 is recycled from under the 104, so two of four cards
    // arrive and the hand grows from 1 to 3. The log keeps the full penalty of 4.
    EXPECT_EQ(penalty.handCountFor(u"player-2"_s), 3);
    EXPECT_EQ(lastEntry(penalty).drawCount, 4);
    EXPECT_EQ(penalty.cardCount(), 5);
}

TEST(ColorClashTurns, EmptyingAHandWinsTheRoundWithoutTheCardsEffect)
{
    // Others hold red 5 (9), blue draw-two (48) and a prism (100): 75 points.
    ColorClashSessionState state =
        table({cards({104}), cards({9, 48}), cards({100})}, cards({13}), cards({3, 4, 5}));
    state.scoresByPlayerId = {{u"player-1"_s, 175}, {u"player-2"_s, 0}, {u"player-3"_s, 0}};
    state.settings.matchTargetScore = 250;
    ASSERT_TRUE(apply(state, play(1, 104, ColorClashColor::green)));
    EXPECT_EQ(state.phase, ColorClashPhase::roundOver);
    EXPECT_EQ(state.notice, ColorClashNotice::roundWon);
    EXPECT_EQ(state.winnerPlayerId, u"player-1"_s);
    EXPECT_EQ(state.roundScore, 75);
    EXPECT_EQ(state.scoreFor(u"player-1"_s), 250);
    EXPECT_EQ(state.matchWinnerPlayerId, u"player-1"_s); // exactly the target
    EXPECT_EQ(state.handCountFor(u"player-2"_s), 2);     // no penalty drawn
    // The winning play counts as a turn but doesn't pass it on.
    EXPECT_EQ(state.currentPlayerIndex, 0);
    EXPECT_EQ(state.turnSequence, 1);
    ASSERT_EQ(state.actionLog.size(), 1);
    EXPECT_EQ(lastEntry(state).type, ColorClashLastActionType::roundWon);
    // Player-3 still holds a single card, but a finished round lists nobody as being on the last
    // card.
    EXPECT_TRUE(state.lastCardPlayerIds().isEmpty());

    // Reopens the finished round with a score of 0: winning 75 stays short of 250, so no match
    // winner may be set. The old one is cleared first to keep it out of the check.
    ColorClashSessionState shy = state;
    shy.scoresByPlayerId = {{u"player-1"_s, 0}};
    shy.matchWinnerPlayerId.reset();
    shy.phase = ColorClashPhase::playing;
    shy.hands[u"player-1"_s] = cards({105});
    ASSERT_TRUE(apply(shy, play(1, 105)));
    EXPECT_FALSE(shy.matchWinnerPlayerId.has_value());
}

TEST(ColorClashTurns, TheLogKeepsTheNewestTwelveActions)
{
    ColorClashSessionState state = table({cards({1}), cards({2})}, cards({13}));
    // Two seats take turns, so player-1 makes the first pass. The 13th pushes that one out,
    // leaving player-2's pass as the oldest.
    for (int i = 0; i < 13; ++i) {
        const QString seat = state.currentPlayer()->id;
        ASSERT_TRUE(apply(state, ColorClashActionIntent::pass(seat, u"a"_s)));
    }
    EXPECT_EQ(state.actionLog.size(), 12);
    EXPECT_EQ(state.turnSequence, 13);
    EXPECT_EQ(state.actionLog.first()->playerId, u"player-2"_s);
}

TEST(ColorClashTurns, RobotsPlayTheirLowestColouredCardAndStopAtPeopleAndRemoteSeats)
{
    // Robot 2 holds a prism, red 9 (18) and red 3 (5): it plays red 3.
    ColorClashSessionState state =
        table({cards({1, 2}), cards({100, 18, 5}), cards({26}), cards({27})}, cards({13}),
              cards({40, 41, 42, 43}), 1);
    // Robot 2 plays and robot 3 draws, because its blue 1 fits neither the colour nor the rank of
    // red 3. Player-4 is set up as a robot too, but naming it in the call stops the run there.
    const int turns = ColorClashTurns::runRobots(state, {u"player-4"_s}, 80, documentedSeeds());
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(state.actionLog[0]->card->id, 5);
    EXPECT_EQ(state.notice, ColorClashNotice::botDrew); // robot 3 had nothing
    EXPECT_EQ(state.currentPlayer()->id, u"player-4"_s);
    EXPECT_EQ(ColorClashTurns::runRobots(state, {u"player-4"_s}, 80, documentedSeeds()), 0);
}
