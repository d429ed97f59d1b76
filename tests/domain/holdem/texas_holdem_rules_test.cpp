/*
 * These tests drive Texas Holdem hands through the rules, from the blinds to the showdown or to
 * the last fold. A hand is started with blinds of 10 and 20, and each action takes a state and
 * returns a new one, so tests chain actions by reassigning and can branch from an earlier state.
 * The deck recorded in the shuffle proof shows where each dealt card must come from. Refusals are
 * checked by exception type and exact text.
 */
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"

#include "support/game_test_helpers.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace vantrel;
using Type = TexasHoldemActionType;
using Street = TexasHoldemStreet;

namespace {

// Starts a hand with a fixed seed, so the deal is the same on each run. An empty amounts list
// gives every seat 1000 chips; otherwise the list sets the stacks in seat order.
TexasHoldemHandState start(int n, int dealer, std::vector<qint64> amounts = {}, qint64 seed = 11)
{
    if (amounts.empty())
        amounts.assign(std::size_t(n), 1000);
    return TexasHoldemRules::startHand(test::holdemPlayers(n), dealer, 10, 20,
                                       test::holdemStacks(amounts), seed);
}

// Applies one action for the seat whose turn it is. The target is the total bet to reach, not the
// amount added, and only raises in these tests supply one.
TexasHoldemHandState act(const TexasHoldemHandState &state, Type type,
                         std::optional<qint64> target = std::nullopt)
{
    return TexasHoldemRules::applyAction(state, {type, target});
}

// Adds what the seats still hold to what they have put in. Betting only moves chips between the
// two, so the sum must equal the starting stacks even after the street changes.
qint64 chipsOnTable(const TexasHoldemHandState &state)
{
    qint64 total = 0;
    for (const auto &seat : state.seats)
        total += seat.stack + seat.committedChips;
    return total;
}

} // namespace

TEST(TexasHoldemRules, BlindsAndFirstToActByTableSize)
{
    // The last four fields are the expected seat indexes for the blinds and for the first player
    // to act before and after the flop.
    struct Case
    {
        int seats;
        int dealer;
        int small;
        int big;
        int firstPreflop;
        int firstAfterFlop;
    };
    // With two seats the dealer posts the small blind and acts first before the flop, while the
    // other seat acts first afterwards. From three seats on, the blinds are the next two seats,
    // wrapping at the end: with six seats and dealer 3 they are 4 and 5, seat 0 opens, and seat 4
    // starts the flop.
    const Case cases[] = {
        {2, 0, 0, 1, 0, 1}, {2, 1, 1, 0, 1, 0}, {3, 2, 0, 1, 2, 0},
        {4, 3, 0, 1, 2, 0}, {6, 3, 4, 5, 0, 4}, {10, 9, 0, 1, 2, 0},
    };
    for (const Case &c : cases) {
        // Puts the table size and dealer into one number for failure messages, such as 603 for six
        // seats with dealer 3.
        SCOPED_TRACE(c.seats * 100 + c.dealer);
        TexasHoldemHandState state = start(c.seats, c.dealer);
        EXPECT_EQ(state.seats[c.small].committedChips, 10);
        EXPECT_EQ(state.seats[c.big].committedChips, 20);
        EXPECT_EQ(state.currentTurnIndex, c.firstPreflop);
        EXPECT_EQ(state.currentBet, 20);
        EXPECT_EQ(state.minRaise, 20);
        // Posting the blind does not count as acting. Otherwise the round would end after the
        // calls, before the big blind could check or raise.
        EXPECT_FALSE(state.seats[c.big].hasActed);
        // Everybody calls; the big blind still has its option and checks.
        while (state.street == Street::preflop)
            state =
                act(state, TexasHoldemRules::isLegal(state, Type::call) ? Type::call : Type::check);
        EXPECT_EQ(state.street, Street::flop);
        EXPECT_EQ(state.communityCards.size(), 3u);
        EXPECT_EQ(state.currentTurnIndex, c.firstAfterFlop);
    }
}

TEST(TexasHoldemRules, DealsHoleCardsInListOrderAndBurnsBeforeEachStreet)
{
    const TexasHoldemHandState state = start(3, 1);
    // This is the full shuffled deck before dealing, so the positions below can be checked against
    // it.
    const TexasHoldemCards &deck = state.shuffleProof->cards;
    ASSERT_EQ(deck.size(), 52u);
    // Cards go out one at a time in two rounds, starting from the first seat in the list even
    // though the dealer is seat 1. Seat 0 gets cards 0 and 3, and seat 2 gets cards 2 and 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state.seats[i].holeCards, (TexasHoldemCards{deck[i], deck[3 + i]}));
    EXPECT_EQ(state.deck, TexasHoldemCards(deck.begin() + 6, deck.end()));

    // Calling or checking to the end brings out the whole board. Six hole cards put the first burn
    // at index 6, the flop at 7 to 9, the turn at 11 after burning 10, and the river at 13 after
    // burning 12.
    TexasHoldemHandState played = state;
    while (played.street != Street::showdown)
        played =
            act(played, TexasHoldemRules::isLegal(played, Type::call) ? Type::call : Type::check);
    // burn, flop x3, burn, turn, burn, river.
    EXPECT_EQ(played.communityCards,
              (TexasHoldemCards{deck[7], deck[8], deck[9], deck[11], deck[13]}));
    EXPECT_EQ(played.currentTurnIndex, std::nullopt);
}

TEST(TexasHoldemRules, SameSeedSameDealAndPinnedDeck)
{
    const auto a = start(4, 0, {}, 2026);
    const auto b = start(4, 0, {}, 2026);
    EXPECT_EQ(a, b);
    // A deal with a given seed records that seed as its nonce, while the unseeded deal below must
    // carry a digest instead.
    EXPECT_EQ(a.shuffleProof->nonce, QStringLiteral("seed:2026"));
    QStringList labels;
    for (int i = 0; i < 8; ++i)
        labels.append(a.shuffleProof->cards[std::size_t(i)].shortLabel());
    // The generator is our own, so this holds on every device and build.
    EXPECT_EQ(labels.join(u' '), QStringLiteral("C9 CA H5 D6 H10 C2 S9 H9"));
    EXPECT_NE(start(4, 0, {}, 2027).shuffleProof->cards, a.shuffleProof->cards);

    // This calls startHand directly because the start helper always passes a seed.
    const auto secure = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                    test::holdemStacks({100, 100}));
    EXPECT_TRUE(texas_holdem_shuffle::isLowercaseDigest(secure.shuffleProof->nonce));
}

TEST(TexasHoldemRules, RaisesSetTheMinimumAndShortAllInsReopenNothing)
{
    // Four seats, dealer 3: seat 2 acts first.
    TexasHoldemHandState state = start(4, 3, {1000, 1000, 1000, 75});
    // A target of 30 is above the current bet of 20 but below the minimum of 40, which is the bet
    // plus the minimum raise of 20. A refused action throws and leaves state as it was, so the
    // same state serves all five checks.
    EXPECT_EQ(test::errorText<ArgumentError>([&] { act(state, Type::raise, 30); }),
              QStringLiteral("Raise must be at least the minimum raise."));
    EXPECT_EQ(test::errorText<ArgumentError>([&] { act(state, Type::raise); }),
              QStringLiteral("Raise requires a targetBet."));
    EXPECT_EQ(test::errorText<ArgumentError>([&] { act(state, Type::raise, 20); }),
              QStringLiteral("Raise target must exceed current bet."));
    EXPECT_EQ(test::errorText<ArgumentError>([&] { act(state, Type::raise, 1001); }),
              QStringLiteral("Raise target exceeds player stack."));
    // An action that is not available throws StateError, while an available raise with a bad
    // target throws ArgumentError.
    EXPECT_EQ(test::errorText<StateError>([&] { act(state, Type::check); }),
              QStringLiteral("Action check is not legal now."));

    state = act(state, Type::raise, 60); // seat 2: 20 -> 60
    // The minimum raise becomes the size of the last full raise: 60 - 20 = 40.
    EXPECT_EQ(state.minRaise, 40);
    EXPECT_EQ(state.currentBet, 60);
    // Seat 3 cannot reach 100: it may only call or go all-in.
    EXPECT_EQ(test::errorText<StateError>([&] { act(state, Type::raise, 75); }),
              QStringLiteral("Action raise is not legal now."));
    state = act(state, Type::allIn); // seat 3 has 75: a short all-in
    // The all-in lifts the bet by 15, less than the minimum raise of 40. The others must match 75,
    // but the minimum raise stays the same.
    EXPECT_EQ(state.currentBet, 75);
    EXPECT_EQ(state.minRaise, 40);
    EXPECT_TRUE(state.seats[3].isAllIn);
    state = act(state, Type::call); // seat 0
    state = act(state, Type::call); // seat 1
    // Seat 2 already acted and the all-in was short: fold, call or all-in only.
    ASSERT_EQ(state.currentTurnIndex, 2);
    EXPECT_EQ(TexasHoldemRules::legalActions(state),
              (std::vector<Type>{Type::fold, Type::call, Type::allIn}));
    // Seat 2 adds the missing 15. The bets are now level at 75, so the round closes and the flop
    // is dealt.
    state = act(state, Type::call);
    EXPECT_EQ(state.street, Street::flop);
    EXPECT_EQ(chipsOnTable(state), 3075);
}

TEST(TexasHoldemRules, ShortBlindsAllInAndRunOuts)
{
    // The big blind has less than the small blind: all-in for it.
    const auto shortBig = start(3, 0, {1000, 1000, 5});
    EXPECT_TRUE(shortBig.seats[2].isAllIn);
    // The small blind's 10 is now the highest bet, since the big blind could post only 5. The bet
    // to match follows the chips actually posted, not the nominal 20.
    EXPECT_EQ(shortBig.currentBet, 10);

    // Heads-up, both covered by their blinds: straight to the showdown.
    const auto both = start(2, 0, {10, 15});
    // The stacks of 10 and 15 are used up by the blinds, so nobody can act and startHand itself
    // deals the full board.
    EXPECT_EQ(both.street, Street::showdown);
    EXPECT_EQ(both.communityCards.size(), 5u);
    EXPECT_EQ(both.currentTurnIndex, std::nullopt);

    // All-in and a call: the board is dealt at once.
    TexasHoldemHandState state = start(2, 0, {300, 500});
    // Seat 0 puts in 300 and seat 1 calls with 200 chips left. With no opponent able to bet, the
    // remaining streets need no actions.
    state = act(state, Type::allIn);
    state = act(state, Type::call);
    EXPECT_EQ(state.street, Street::showdown);
    EXPECT_EQ(state.communityCards.size(), 5u);
    EXPECT_EQ(chipsOnTable(state), 800);

    // A raise that takes the whole stack makes the seat all-in.
    TexasHoldemHandState raise = start(2, 0, {100, 500});
    // The target of 100 includes the 10 already posted as the small blind, so the raise costs the
    // remaining 90 and empties the stack.
    raise = act(raise, Type::raise, 100);
    EXPECT_TRUE(raise.seats[0].isAllIn);
}

TEST(TexasHoldemRules, FoldsEndTheHandAndFoldPlayerKeepsTheTurn)
{
    TexasHoldemHandState state = start(3, 2);
    EXPECT_EQ(TexasHoldemRules::legalActions(state).front(), Type::fold);
    // Seat 2 folds first, then seat 0, which leaves only the big blind. The hand ends as
    // handComplete, not as a showdown, and no board is dealt.
    const auto afterFold = act(act(state, Type::fold), Type::fold);
    EXPECT_EQ(afterFold.street, Street::handComplete);
    EXPECT_TRUE(afterFold.communityCards.empty());
    EXPECT_TRUE(TexasHoldemRules::legalActions(afterFold).empty());

    // Folding a seat that is not to act leaves the turn where it was.
    ASSERT_EQ(state.currentTurnIndex, 2);
    const auto away = TexasHoldemRules::foldPlayer(state, QStringLiteral("p1"));
    EXPECT_TRUE(away.seats[1].hasFolded);
    EXPECT_EQ(away.currentTurnIndex, 2);
    // Folding a seat that has already folded changes nothing and is not an error.
    EXPECT_EQ(TexasHoldemRules::foldPlayer(away, QStringLiteral("p1")), away);
    // Folding the seat to act moves the turn like a fold.
    EXPECT_EQ(TexasHoldemRules::foldPlayer(state, QStringLiteral("p2")), act(state, Type::fold));
    EXPECT_EQ(test::errorText<StateError>(
                  [&] { TexasHoldemRules::foldPlayer(state, QStringLiteral("x")); }),
              QStringLiteral("Unknown Texas Holdem player x."));
    EXPECT_EQ(test::errorText<StateError>([&] { act(afterFold, Type::fold); }),
              QStringLiteral("No player is currently acting."));
}

TEST(TexasHoldemRules, StartHandRefusesBadInput)
{
    // Both lists start out valid and then get one collision with the first player, in the id or in
    // the seat index, so each breaks a single rule.
    auto dupIds = test::holdemPlayers(3);
    dupIds[1].id = QStringLiteral("p0");
    auto dupSeats = test::holdemPlayers(3);
    dupSeats[1].seatIndex = 0;
    // The calls are stored as functions and run in the loop below. The rows that capture by
    // reference read dupIds and dupSeats at that point, so both must outlive the table.
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[] {
             TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 20, 20,
                                         test::holdemStacks({100, 100}));
         },
         "Blinds must be positive and big blind must be higher."},
        {[] {
             TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 0, 20,
                                         test::holdemStacks({100, 100}));
         },
         "Blinds must be positive and big blind must be higher."},
        {[] {
             TexasHoldemRules::startHand(test::holdemPlayers(1), 0, 10, 20,
                                         test::holdemStacks({100}));
         },
         "Texas Holdem supports 2 to 10 players."},
        {[] { TexasHoldemRules::startHand(test::holdemPlayers(11), 0, 10, 20, {}); },
         "Texas Holdem supports 2 to 10 players."},
        {[&] {
             TexasHoldemRules::startHand(dupIds, 0, 10, 20, test::holdemStacks({1, 1, 1}));
         },
         "Player ids must be unique."},
        {[&] {
             TexasHoldemRules::startHand(dupSeats, 0, 10, 20, test::holdemStacks({1, 1, 1}));
         },
         "Seat indexes must be unique."},
        {[] {
             // Dealer indexes start at 0, so 2 is the first invalid one for two players.
             TexasHoldemRules::startHand(test::holdemPlayers(2), 2, 10, 20,
                                         test::holdemStacks({100, 100}));
         },
         "Dealer index is outside the player list."},
        {[] {
             TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                         test::holdemStacks({100, 0}));
         },
         "Every player must have a positive stack."},
        {[] {
             // The second player has no stack entry at all, and this is refused with the same
             // message as a stack of zero.
             TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                         test::holdemStacks({100}));
         },
         "Every player must have a positive stack."},
    };
    for (const auto &[call, text] : cases)
        EXPECT_EQ(test::errorText<ArgumentError>(call), QString::fromLatin1(text));
}
