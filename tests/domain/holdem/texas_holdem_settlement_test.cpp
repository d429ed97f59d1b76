/*
 * Checks that the chips put into a hold'em hand are split into pots by commitment level, and that
 * settling the hand pays out or returns the full amount. Some tests drive a hand from startHand
 * through applyAction to showdown or handComplete and then call settleHand; one fills in a
 * TexasHoldemHandState directly to fix which seats tie. The expected amounts follow from the
 * stacks and blinds, so a change to the blind order or the odd-chip rule shows up here as a wrong
 * number.
 */
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"

#include "support/game_test_helpers.h"

#include <gtest/gtest.h>

#include <random>

using namespace vantrel;
using Type = TexasHoldemActionType;
using Street = TexasHoldemStreet;

namespace {

qint64 sum(const InsertionOrderedMap<qint64> &map)
{
    qint64 total = 0;
    for (const auto &[key, value] : map)
        total += value;
    return total;
}

TexasHoldemCard card(TexasHoldemRank rank, TexasHoldemSuit suit)
{
    return {rank, suit};
}

} // namespace

TEST(TexasHoldemPots, LevelsMakeTheMainAndSidePots)
{
    // The levels are the distinct non-zero commitments 50, 100 and 200. The first takes 50 from A,
    // B and C, so 150; the next takes 50 more from B and C, so 100; the last takes C's remaining
    // 100. B's chips count although it folded, but B is eligible for nothing, and D makes no
    // level. The last two pots have the same eligible player and still stay separate.
    const auto pots = TexasHoldemRules::buildPots({{QStringLiteral("A"), 50, false},
                                                   {QStringLiteral("B"), 100, true},
                                                   {QStringLiteral("C"), 200, false},
                                                   {QStringLiteral("D"), 0, false}});
    const std::vector<TexasHoldemPot> expected{
        {150, {QStringLiteral("A"), QStringLiteral("C")}},
        {100, {QStringLiteral("C")}},
        {100, {QStringLiteral("C")}},
    };
    EXPECT_EQ(pots, expected);
}

TEST(TexasHoldemPots, TenSeatAllInShowdownPaysEachPotToItsBestEligibleHand)
{
    std::vector<qint64> stackList;
    QHash<QString, qint64> stacks;
    for (int i = 0; i < 10; ++i) {
        // Stacks run from 100 to 1000 in steps of 100, so each seat is all-in at a level of its
        // own and the chips add up to 5500.
        stacks.insert(QStringLiteral("p%1").arg(i), 100 * (i + 1));
        stackList.push_back(100 * (i + 1));
    }
    for (qint64 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        TexasHoldemHandState state =
            TexasHoldemRules::startHand(test::holdemPlayers(10), 9, 10, 20, stacks, seed);
        while (state.street != Street::showdown)
            state = TexasHoldemRules::applyAction(state, {Type::allIn, std::nullopt});
        const auto pots = state.pots();
        ASSERT_EQ(pots.size(), 10u);
        for (std::size_t level = 0; level < pots.size(); ++level) {
            // Level k is reached by the ten minus k shortest stacks' betters.
            EXPECT_EQ(pots[level].amount, 100 * qint64(10 - level));
            EXPECT_EQ(pots[level].eligiblePlayerIds.size(), qsizetype(10 - level));
            // The shortest stacks drop out first: at level 3, p0 to p2 are gone and p3 leads the
            // list, which is in seat order.
            EXPECT_EQ(pots[level].eligiblePlayerIds.front(), QStringLiteral("p%1").arg(level));
        }
        const TexasHoldemSettlementResult result = TexasHoldemRules::settleHand(state);
        ASSERT_TRUE(result.showdown);
        EXPECT_EQ(sum(result.winnings), 5500);
        EXPECT_EQ(sum(result.finalStacks), 5500);
        for (std::size_t level = 0; level < pots.size(); ++level) {
            // Every winner of a pot holds the best hand among its eligible players.
            const TexasHoldemHandEvaluation *best = nullptr;
            for (const QString &id : pots[level].eligiblePlayerIds) {
                const auto *evaluation = result.showdown->evaluations.find(id);
                // The first evaluation is taken without a comparison. On a tie the earlier pointer
                // stays, which is enough because it is used only for compareTo.
                if (!best || evaluation->compareTo(*best) > 0)
                    best = evaluation;
            }
            for (const auto &[id, share] : result.potAwards[level].shares) {
                EXPECT_EQ(result.showdown->evaluations.find(id)->compareTo(*best), 0);
                // Integer division gives the least a winner may get; when a split does not come
                // out even, some shares are larger by the odd chips.
                EXPECT_GE(share, pots[level].amount / result.potAwards[level].shares.size());
            }
        }
    }
}

TEST(TexasHoldemPots, OddChipsGoByAscendingSeatIndex)
{
    // Five seats put in 5 each; p3 and p1 play a royal flush on the board.
    TexasHoldemHandState state;
    const int seatIndexes[] = {3, 5, 1, 6, 7};
    for (int i = 0; i < 5; ++i) {
        TexasHoldemSeatState seat;
        seat.player = {QStringLiteral("p%1").arg(seatIndexes[i]), QString(), seatIndexes[i]};
        seat.committedChips = 5;
        // Folds indexes 1, 3 and 4, which are seats 5, 6 and 7, and leaves p3 and p1 to share the
        // 25 chips.
        seat.hasFolded = i == 1 || i >= 3;
        seat.holeCards = {card(TexasHoldemRank(i), TexasHoldemSuit::clubs),
                          card(TexasHoldemRank(i), TexasHoldemSuit::diamonds)};
        state.seats.push_back(seat);
    }
    for (int r = 8; r < 13; ++r)
        state.communityCards.push_back(card(TexasHoldemRank(r), TexasHoldemSuit::spades));
    state.street = Street::showdown;
    const auto result = TexasHoldemRules::settleHand(state);
    // 25 / 2 is 12 with one chip over. It goes to p1, whose seat index 1 is lower than 3, although
    // p3 stands first in state.seats.
    EXPECT_EQ(result.winnings.valueOr(QStringLiteral("p1"), -1), 13);
    EXPECT_EQ(result.winnings.valueOr(QStringLiteral("p3"), -1), 12);
    EXPECT_EQ(result.winnings.keys().front(), QStringLiteral("p3")); // seat order kept
}

TEST(TexasHoldemPots, AWinByFoldsTakesEveryPotAndAnUncalledLevelGoesBack)
{
    // Everybody folds to the big blind.
    TexasHoldemHandState folds = TexasHoldemRules::startHand(
        test::holdemPlayers(3), 2, 10, 20, test::holdemStacks({500, 500, 500}), 3);
    // p0 has posted 10 and p1 has posted 20, so p2 folds first and then p0. p1 ends with 500 - 20
    // + 30 = 510.
    folds = TexasHoldemRules::applyAction(folds, {Type::fold, std::nullopt});
    folds = TexasHoldemRules::applyAction(folds, {Type::fold, std::nullopt});
    ASSERT_EQ(folds.street, Street::handComplete);
    const auto won = TexasHoldemRules::settleHand(folds);
    EXPECT_FALSE(won.showdown);
    EXPECT_EQ(won.winnings.valueOr(QStringLiteral("p1"), 0), 30);
    EXPECT_EQ(won.finalStacks.valueOr(QStringLiteral("p1"), 0), 510);

    // Heads-up: the small blind is all-in for 15 and the big blind folds its
    // option. Nobody still in the hand reached the big blind's last 5 chips.
    TexasHoldemHandState dead = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                            test::holdemStacks({15, 300}), 4);
    dead = TexasHoldemRules::applyAction(dead, {Type::allIn, std::nullopt});
    dead = TexasHoldemRules::applyAction(dead, {Type::fold, std::nullopt});
    ASSERT_EQ(dead.street, Street::handComplete);
    const auto settled = TexasHoldemRules::settleHand(dead);
    // Both seats reached 15, which makes a pot of 30 for p0. p1 posted 20 and gets the unmatched 5
    // back, so it ends with 300 - 20 + 5 = 285.
    EXPECT_EQ(settled.winnings.valueOr(QStringLiteral("p0"), 0), 30);
    // The default of -1 tells a stored 0 from a missing key: p1 must be listed in winnings, with
    // the returned 5 kept out of them.
    EXPECT_EQ(settled.winnings.valueOr(QStringLiteral("p1"), -1), 0);
    EXPECT_EQ(settled.finalStacks.valueOr(QStringLiteral("p0"), 0), 30);
    EXPECT_EQ(settled.finalStacks.valueOr(QStringLiteral("p1"), 0), 285);
    EXPECT_EQ(settled.returnedChips.valueOr(QStringLiteral("p1"), 0), 5);
}

TEST(TexasHoldemPots, RandomHandsWithLeaversNeverLoseAChip)
{
    // With a fixed seed mt19937 gives the same numbers on each run, so a failing round can be
    // repeated. The round number also seeds the deck.
    std::mt19937 random(26);
    for (int round = 0; round < 3000; ++round) {
        const int n = 2 + int(random() % 9);
        QHash<QString, qint64> stacks;
        qint64 total = 0;
        for (int i = 0; i < n; ++i) {
            // Stacks from 1 to 400 against blinds of 5 and 10 include seats that cannot cover a
            // blind.
            const qint64 stack = 1 + qint64(random() % 400);
            stacks.insert(QStringLiteral("p%1").arg(i), stack);
            total += stack;
        }
        TexasHoldemHandState state = TexasHoldemRules::startHand(
            test::holdemPlayers(n), int(random() % n), 5, 10, stacks, round);
        while (state.street != Street::showdown && state.street != Street::handComplete) {
            if (random() % 12 == 0) {
                // The leaver is drawn from the whole table, so it may be a seat that is not due to
                // act or has already folded; foldPlayer has to take both.
                state =
                    TexasHoldemRules::foldPlayer(state, QStringLiteral("p%1").arg(random() % n));
                // The fold may have ended the hand, so the loop condition must be checked before
                // legalActions is asked again.
                continue;
            }
            const auto legal = TexasHoldemRules::legalActions(state);
            const Type type = legal[random() % legal.size()];
            std::optional<qint64> target;
            if (type == Type::raise)
                target = state.currentBet + state.minRaise;
            state = TexasHoldemRules::applyAction(state, {type, target});
        }
        const auto result = TexasHoldemRules::settleHand(state);
        ASSERT_EQ(sum(result.finalStacks), total) << round;
    }
}
