/*
 * These tests check the Texas Holdem evaluator against sources that do not depend on it. Every
 * five-card hand is counted against the known totals, random hands of five to seven cards are
 * compared with a slower reference, and a few fixed hands pin down comparisons and refusals. The
 * reference tries each five-card choice and ranks it by plain counting. Agreement covers the type,
 * the tie-break ranks and the exact cards chosen, so card order matters throughout.
 */
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

using namespace vantrel;

namespace {

// Builds a card from its label by taking the first character as the suit and the rest as the rank,
// which lets "H10" work like "H2".
TexasHoldemCard card(const char *label)
{
    // "SA", "H10", "D2" as the short labels write them.
    const QString text = QString::fromLatin1(label);
    const QString rank = text.mid(1);
    // The position of a letter here becomes the enum value of the suit, so this string must stay
    // in the order of TexasHoldemSuit.
    const QString suits = QStringLiteral("SHCD");
    for (int r = 0; r < 13; ++r) {
        if (rankLabel(TexasHoldemRank(r)) == rank)
            return {TexasHoldemRank(r), TexasHoldemSuit(suits.indexOf(text.at(0)))};
    }
    // Records a failure without stopping, so the caller still receives a default card and the test
    // carries on, already marked as failed.
    ADD_FAILURE() << "bad card " << label;
    return {};
}

// Keeps the cards in the order of the labels. Tests that compare the evaluator's chosen cards rely
// on this.
TexasHoldemCards cards(std::initializer_list<const char *> labels)
{
    TexasHoldemCards out;
    for (const char *label : labels)
        out.push_back(card(label));
    return out;
}

// A plain reading of the five-card rule, written apart from the evaluator:
// group counts, flush, straight with the wheel, then the table of types.
std::pair<int, std::vector<int>> referenceFive(const TexasHoldemCards &five)
{
    std::vector<int> values;
    for (const auto &c : five)
        values.push_back(rankValue(c.rank));
    // Sorting through reverse iterators puts the highest value first, the order in which flushes
    // and high cards are compared.
    std::sort(values.rbegin(), values.rend());
    std::map<int, int> counts;
    for (int v : values)
        ++counts[v];
    std::vector<std::pair<int, int>> groups; // (count, value)
    for (auto [v, c] : counts)
        groups.push_back({c, v});
    // Sorts by count first and value second, both descending. K K 9 9 A becomes (2,13), (2,9),
    // (1,14), so the pairs come before the higher ace.
    std::sort(groups.rbegin(), groups.rend());
    const bool flush = std::all_of(five.begin(), five.end(),
                                   [&](const auto &c) { return c.suit == five[0].suit; });
    std::set<int> distinct(values.begin(), values.end());
    // The ace also counts as 1. For A 2 3 4 5 the scan below finds no 13 under the 14, moves on to
    // 5, finds 4, 3, 2 and 1, and sets the high card to 5.
    if (distinct.count(14))
        distinct.insert(1);
    int straightHigh = 0;
    for (auto it = distinct.rbegin(); it != distinct.rend() && !straightHigh; ++it) {
        const int v = *it;
        if (distinct.count(v - 1) && distinct.count(v - 2) && distinct.count(v - 3) &&
            distinct.count(v - 4))
            straightHigh = v;
    }
    // Returns the unpaired values as kickers. They come out highest first because groups is
    // already sorted.
    auto singles = [&] {
        std::vector<int> out;
        for (auto [c, v] : groups)
            if (c == 1)
                out.push_back(v);
        return out;
    };
    // The numbers returned here match the evaluator's enum values, from 0 for a high card to 9 for
    // a royal flush. A straight flush up to the ace is 9 and any lower one is 8, including the
    // wheel with high card 5.
    if (flush && straightHigh)
        return {straightHigh == 14 ? 9 : 8, {straightHigh}};
    if (groups[0].first == 4)
        return {7, {groups[0].second, groups[1].second}};
    // Reading groups[1] is valid because three equal cards out of five leave at least one other
    // rank.
    if (groups[0].first == 3 && groups[1].first == 2)
        return {6, {groups[0].second, groups[1].second}};
    // Tested after four of a kind and the full house, and before the plain straight at the end, so
    // a hand gets its strongest type.
    if (flush)
        return {5, values};
    if (!straightHigh && groups[0].first == 3) {
        std::vector<int> r{groups[0].second};
        for (int v : singles())
            r.push_back(v);
        return {3, r};
    }
    if (!straightHigh && groups[0].first == 2 && groups[1].first == 2)
        return {2, {groups[0].second, groups[1].second, groups[2].second}};
    if (!straightHigh && groups[0].first == 2) {
        std::vector<int> r{groups[0].second};
        for (int v : singles())
            r.push_back(v);
        return {1, r};
    }
    if (!straightHigh)
        return {0, values};
    return {4, {straightHigh}};
}

// Best of every five-card combination in position order, the first kept on a tie.
std::tuple<int, std::vector<int>, TexasHoldemCards> referenceBest(const TexasHoldemCards &hand)
{
    const int n = int(hand.size());
    // A type of -1 is below every real type, so the first combination always replaces it.
    std::pair<int, std::vector<int>> best{-1, {}};
    TexasHoldemCards bestCards;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c)
                for (int d = c + 1; d < n; ++d)
                    for (int e = d + 1; e < n; ++e) {
                        // The indexes rise, so the five cards keep their order from the hand. This
                        // makes the result directly comparable with the cards the evaluator
                        // returns.
                        const TexasHoldemCards five{hand[a], hand[b], hand[c], hand[d], hand[e]};
                        const auto value = referenceFive(five);
                        // Pairs compare by type first and then by the ranks from left to right,
                        // which is the poker order because the ranks are stored with the most
                        // important first.
                        if (value > best) {
                            best = value;
                            bestCards = five;
                        }
                    }
    return {best.first, best.second, bestCards};
}

} // namespace

TEST(TexasHoldemEvaluation, EveryFiveCardHandFallsIntoTheKnownCategoriesAndClasses)
{
    std::array<int, 10> counts{};
    std::set<std::pair<int, std::vector<int>>> classes;
    // One hand of fixed size is overwritten on each pass. The rising indexes visit each set of
    // five cards once, 2,598,960 hands in total.
    TexasHoldemCards five(5);
    for (int a = 0; a < 52; ++a)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        five[0] = TexasHoldemCard::fromIndex(a);
                        five[1] = TexasHoldemCard::fromIndex(b);
                        five[2] = TexasHoldemCard::fromIndex(c);
                        five[3] = TexasHoldemCard::fromIndex(d);
                        five[4] = TexasHoldemCard::fromIndex(e);
                        const TexasHoldemHandEvaluation evaluation =
                            TexasHoldemRules::evaluate(five);
                        ++counts[std::size_t(evaluation.type)];
                        classes.insert({int(evaluation.type), evaluation.ranks});
                        // With only five cards there is nothing to choose, so the evaluator must
                        // return the input in its original order.
                        ASSERT_EQ(evaluation.cards, five);
                    }
    // The totals are indexed by type, from high card to royal flush, and add up to 2,598,960. The
    // last two split the 40 straight flushes into 36 ordinary ones and 4 royal ones.
    const std::array<int, 10> expected{1302540, 1098240, 123552, 54912, 10200,
                                       5108,    3744,    624,    36,    4};
    EXPECT_EQ(counts, expected);
    // There are 7462 distinct strengths of five-card hands. Fewer would mean that ranks drops a
    // value that decides ties, and more would mean that it separates equal hands.
    EXPECT_EQ(classes.size(), 7462u);
}

TEST(TexasHoldemEvaluation, SevenCardHandsAgreeWithTheCombinationRule)
{
    // The fixed seed makes the run repeatable with one standard library. The result of
    // std::shuffle may differ between libraries, but the comparison holds for any hand.
    std::mt19937 random(7);
    std::vector<int> deck(52);
    for (int i = 0; i < 52; ++i)
        deck[std::size_t(i)] = i;
    for (int round = 0; round < 60000; ++round) {
        std::shuffle(deck.begin(), deck.end(), random);
        // Cycles through 5, 6 and 7 cards, so the 60000 rounds give 20000 hands of each size.
        const int size = 5 + round % 3;
        TexasHoldemCards hand;
        for (int i = 0; i < size; ++i)
            hand.push_back(TexasHoldemCard::fromIndex(deck[std::size_t(i)]));
        const auto [type, ranks, best] = referenceBest(hand);
        const TexasHoldemHandEvaluation evaluation = TexasHoldemRules::evaluate(hand);
        ASSERT_EQ(int(evaluation.type), type);
        ASSERT_EQ(evaluation.ranks, ranks);
        // When several choices are equally strong, the evaluator must pick the same one as the
        // reference: the first in position order.
        ASSERT_EQ(evaluation.cards, best);
    }
}

TEST(TexasHoldemEvaluation, ComparisonsOfNamedHands)
{
    struct Case
    {
        TexasHoldemCards better;
        TexasHoldemCards worse; // empty: `better` ties with `tie`
        TexasHoldemHandType betterType;
    };
    // The rows cover close decisions. A six-high straight beats the wheel although the wheel holds
    // an ace, equal two pairs are settled by ace against queen, and three sevens with A K beat
    // three sevens with A Q on the second kicker.
    const Case cases[] = {
        {cards({"S2", "H3", "C4", "D5", "S6"}), cards({"SA", "H2", "C3", "D4", "S5"}),
         TexasHoldemHandType::straight},
        {cards({"SK", "HK", "C9", "D9", "SA"}), cards({"CK", "DK", "H9", "S9", "SQ"}),
         TexasHoldemHandType::twoPair},
        {cards({"S3", "H3", "C3", "D2", "S2"}), cards({"H2", "H4", "H6", "H8", "H10"}),
         TexasHoldemHandType::fullHouse},
        {cards({"S7", "H7", "C7", "DA", "SK"}), cards({"D7", "H7", "C7", "HA", "SQ"}),
         TexasHoldemHandType::threeOfAKind},
        {cards({"H10", "HJ", "HQ", "HK", "HA"}), cards({"S9", "S10", "SJ", "SQ", "SK"}),
         TexasHoldemHandType::royalFlush},
    };
    for (const Case &c : cases) {
        const auto better = TexasHoldemRules::evaluate(c.better);
        const auto worse = TexasHoldemRules::evaluate(c.worse);
        EXPECT_EQ(better.type, c.betterType);
        // Both directions are checked, because compareTo must change sign when the hands are
        // swapped.
        EXPECT_GT(better.compareTo(worse), 0);
        EXPECT_LT(worse.compareTo(better), 0);
    }
    const auto wheel = TexasHoldemRules::evaluate(cards({"SA", "H2", "C3", "D4", "S5"}));
    EXPECT_EQ(wheel.ranks, std::vector<int>{5});
    const auto royalA = TexasHoldemRules::evaluate(cards({"H10", "HJ", "HQ", "HK", "HA"}));
    const auto royalB = TexasHoldemRules::evaluate(cards({"S10", "SJ", "SQ", "SK", "SA"}));
    // Suits never break a tie, so royal flushes in hearts and spades compare as equal.
    EXPECT_EQ(royalA.compareTo(royalB), 0);

    // A flush and a straight in seven cards rank as the flush.
    const auto flushOverStraight =
        TexasHoldemRules::evaluate(cards({"H2", "H7", "S8", "H9", "C10", "HJ", "HK"}));
    EXPECT_EQ(flushOverStraight.type, TexasHoldemHandType::flush);
    // The five hearts come back in their order in the hand, from 2 up to the king, and are not
    // sorted by strength.
    EXPECT_EQ(flushOverStraight.cards, cards({"H2", "H7", "H9", "HJ", "HK"}));
}

TEST(TexasHoldemEvaluation, RefusesWrongCountsAndDuplicates)
{
    // Four and eight cards lie just outside the accepted range. The last row has a valid count of
    // five, so only its repeated S2 can cause the refusal.
    const std::pair<TexasHoldemCards, const char *> cases[] = {
        {cards({"S2", "S3", "S4", "S5"}), "Evaluate requires 5 to 7 cards."},
        {cards({"S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"}),
         "Evaluate requires 5 to 7 cards."},
        {cards({"S2", "S3", "S4", "S5", "S2"}), "A hand cannot contain duplicate cards."},
    };
    for (const auto &[hand, text] : cases) {
        try {
            TexasHoldemRules::evaluate(hand);
            // Reached only when evaluate returns normally, which would mean that the bad hand was
            // accepted.
            ADD_FAILURE() << text;
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.text(), QString::fromLatin1(text));
        }
    }
}
