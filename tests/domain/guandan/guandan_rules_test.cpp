/*
 * These table-driven tests check how GuandanRules names a set of cards, decides whether one play
 * beats another, deals hands and settles a round. Cards are written as short text, turned into
 * card lists by rulesCards and passed to the rules together with a level rank. The beat test sends
 * both plays through recognition first, so a recognition error stops it before any comparison. The
 * deal and settlement tests call the rules directly with seat lists, and refusals are compared by
 * argument name and message.
 */
#include "domain/guandan/guandan_argument_error.h"
#include "domain/guandan/guandan_rules.h"
#include "support/guandan_cards.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Type = GuandanCombinationType;
using Rank = GuandanRulesRank;

GuandanRuleContext at(Rank level)
{
    return {level};
}

// Parses the text and recognizes it at the given level. The level matters because the heart of
// that rank is wild: "H7" is a wild card at level seven but an ordinary seven at the default level
// two, where H2 is wild instead.
std::optional<GuandanCombination> recognize(const char *cards, Rank level = Rank::two)
{
    return GuandanRules::recognize(rulesCards(cards), at(level));
}

// One row of the recognition table. An empty type means that the cards form no combination, and
// primary is then never read, so such rows leave it at its default.
struct RecognitionCase
{
    const char *cards;
    Rank level;
    std::optional<Type> type;
    Rank primary = Rank::two;
};

} // namespace

TEST(GuandanRules, RecognizesTheTenKindsInTheirOrder)
{
    // Several rows have more than one possible reading and fix which one wins. With S5 D5 SK DK H3
    // at level three, the wild H3 could complete the fives or the kings, and the kings are
    // expected. With S3 D3 S4 D4 and two wild nines, threes and fours as triples are expected, not
    // three pairs in a row. In S3 S4 H8 S6 S7 at level eight the wild card stands for S5, which
    // keeps the flush.
    const RecognitionCase cases[] = {
        {"", Rank::two, std::nullopt},
        {"S9", Rank::two, Type::single, Rank::nine},
        {"H7", Rank::seven, Type::single, Rank::seven}, // a wild card alone
        {"bj", Rank::two, Type::single, Rank::bigJoker},
        {"S9 D9", Rank::two, Type::pair, Rank::nine},
        {"H7 H7'", Rank::seven, Type::pair, Rank::seven}, // two wild cards
        {"H7 S7", Rank::seven, Type::pair, Rank::seven},
        {"H5 S7", Rank::five, Type::pair, Rank::seven}, // a wild card and a seven
        {"sj sj'", Rank::two, std::nullopt},            // jokers pair with nothing
        {"sj bj", Rank::two, std::nullopt},
        {"sj sj' bj bj'", Rank::two, Type::jokerBomb, Rank::bigJoker},
        {"S9 D9 C9", Rank::two, Type::triple, Rank::nine},
        {"S9 D9 C9 S4 D4", Rank::two, Type::fullHouse, Rank::nine},
        {"S5 D5 SK DK H3", Rank::three, Type::fullHouse, Rank::king}, // higher triple reading
        {"S3 D3 C3 H9 H9'", Rank::nine, Type::bomb, Rank::three},     // not a full house
        {"S3 D4 C5 S6 D7", Rank::two, Type::straight, Rank::seven},
        {"S3 D4 C5 S6 H9", Rank::nine, Type::straight, Rank::seven}, // wild fills the top
        {"S10 DJ CQ SK H4", Rank::four, Type::straight, Rank::ace},
        {"SA D2 C3 S4 D5", Rank::two, std::nullopt},   // the ace is always high
        {"S2 D3 C4 S5 D6", Rank::seven, std::nullopt}, // a natural two never stands in a run
        {"S7 D8 C9 S10 DJ", Rank::seven, Type::straight, Rank::jack},  // level card at its place
        {"H7 D8 C9 S10 DJ", Rank::seven, Type::straight, Rank::queen}, // the wild card extends up
        {"S3 D4 C5 S6 D7 C8", Rank::two, Type::straight, Rank::eight},
        {"S3 D3 S4 D4", Rank::two, std::nullopt}, // two pairs
        {"S3 D3 S4 D4 S5 D5", Rank::two, Type::pairStraight, Rank::five},
        {"S3 D3 S4 D4 H9 H9'", Rank::nine, Type::tripleStraight, Rank::four},
        {"S3 D3 C3 S4 D4 C4", Rank::two, Type::tripleStraight, Rank::four},
        {"S9 D9 C9 H9", Rank::two, Type::bomb, Rank::nine},
        {"S9 D9 C9 S9' D9' C9' H9' H9", Rank::two, Type::bomb, Rank::nine},
        {"S9 D9 C9 S9' D9' C9' H9 H9' H5 H5'", Rank::five, Type::bomb, Rank::nine},
        {"S3 S4 S5 S6 S7", Rank::two, Type::straightFlush, Rank::seven},
        {"S3 S4 H8 S6 S7", Rank::eight, Type::straightFlush, Rank::seven},
        {"S3 S4 S5 S6 D7", Rank::two, Type::straight, Rank::seven},
        {"S9 D9 C9 bj", Rank::two, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cards);
        const auto combination = recognize(c.cards, c.level);
        // This must be an ASSERT: the lines below dereference both optionals, so a mismatch has to
        // end the test here.
        ASSERT_EQ(combination.has_value(), c.type.has_value());
        // Reached with an empty result only when the row expects none, so there is nothing further
        // to compare.
        if (!combination)
            continue;
        EXPECT_EQ(textForm(combination->type), textForm(*c.type));
        EXPECT_EQ(combination->primaryRank, c.primary);
        // The combination keeps the cards as they were given. A wild card stays in the list as
        // itself and is not replaced by the card it stands for.
        EXPECT_EQ(combination->cards, rulesCards(c.cards));
    }
}

TEST(GuandanRules, BeatTestFollowsKindSizeAndRankPower)
{
    // One attempt to play next on top of current. Swapping the two texts gives a different
    // question, and some pairs of plays appear in both directions.
    struct Case
    {
        const char *next;
        const char *current;
        Rank level;
        bool beats;
    };
    // A straight flush and an ordinary bomb do not beat each other in these rows: the flush fails
    // on four aces, and six aces fail on the flush. The joker bomb beats both. A full house is
    // judged by its triple, so 999 44 beats 888 AA although the second pair is higher. The flush 3
    // to 7 beats the plain straight 9 to K because its kind outranks ordinary plays, whatever the
    // ranks.
    const Case cases[] = {
        {"SA", "SK", Rank::ace, true}, // ace is the level: power 15
        {"sj", "SA", Rank::ace, true},
        {"S5", "SA", Rank::five, true}, // a level single beats an ace
        {"S7", "SA", Rank::seven, true},
        {"S5", "D5", Rank::two, false}, // equal loses
        {"S9 D9", "S8 D8", Rank::two, true},
        {"S9 D9", "S8", Rank::two, false}, // another kind
        {"S4 D5 C6 S7 D8 C9", "S3 D4 C5 S6 D7 C8", Rank::two, true},
        {"S4 D5 C6 S7 D8", "S3 D4 C5 S6 D7 C8", Rank::two, false}, // another size
        {"S3 D3 C3 H3", "SA DA CA S10 D10", Rank::two, true},      // bomb on ordinary play
        {"S3 D3 C3 H3 S3'", "SA DA CA HA", Rank::two, true},       // more cards wins
        {"SA DA CA HA", "S3 D3 C3 H3 S3'", Rank::two, false},
        {"S3 D3 C3 H3", "S3' D3' C3' H3'", Rank::two, false}, // equal bombs
        {"S2 D2 C2 H2'", "SA DA CA HA", Rank::two, true},     // level-rank bomb
        {"S3 S4 S5 S6 S7", "SA DA CA HA", Rank::two, false},  // flush never on a bomb
        {"SA DA CA HA SA' DA'", "S3 S4 S5 S6 S7", Rank::two, false},
        {"D4 D5 D6 D7 D8", "S3 S4 S5 S6 S7", Rank::two, true},
        {"S3 S4 S5 S6 S7", "S9 D10 CJ SQ DK", Rank::two, true},
        {"sj sj' bj bj'", "S9 D9 C9 H9 S9' D9' C9' H9'", Rank::two, true},
        {"sj sj' bj bj'", "S3 S4 S5 S6 S7", Rank::two, true},
        {"S9 D9 C9 H9 S9' D9' C9' H9'", "sj sj' bj bj'", Rank::two, false},
        {"S9 D9 C9 S4 D4", "S8 D8 C8 SA DA", Rank::two, true},
        {"S8 D8 C8 SA DA", "SK DK CK S4 D4", Rank::king, false}, // triple of the level wins
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.next) + " over " + c.current);
        const auto next = recognize(c.next, c.level);
        const auto current = recognize(c.current, c.level);
        // canPlayOver takes recognized combinations, so both texts must parse to one before they
        // can be dereferenced.
        ASSERT_TRUE(next && current);
        // The level used for recognition is passed again here, since it also lifts the power of
        // level-rank cards above the ace.
        EXPECT_EQ(GuandanRules::canPlayOver(*next, *current, at(c.level)), c.beats);
    }
}

TEST(GuandanRules, SameSeedDealsTheSameTwoDecks)
{
    const QList<GuandanRulesSeat> seats = {GuandanRulesSeat::south, GuandanRulesSeat::west,
                                           GuandanRulesSeat::north, GuandanRulesSeat::east};
    const auto first = GuandanRules::dealForSeats(seats, 42);
    const auto again = GuandanRules::dealForSeats(seats, 42);
    const auto other = GuandanRules::dealForSeats(seats, 43);
    // The size is asserted before the loop below uses the same index for both lists.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Collecting ids in a set exposes duplicates. Four hands of 27 cards give 108 ids, which is
    // two decks of 54, so the set reaches 108 only if the two copies of a card have different ids
    // and no card is dealt twice.
    QSet<QString> all;
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].first, seats[i]);
        ASSERT_EQ(first[i].second.size(), 27);
        for (const auto &card : first[i].second)
            all.insert(fromRulesCard(card).id());
    }
    EXPECT_EQ(all.size(), 108);

    // The players are listed in a seat order that differs from the one used above, so the check
    // below shows that hands follow the order of the list passed in.
    const QList<GuandanPlayer> players = {{u"b"_s, GuandanRulesSeat::west},
                                          {u"a"_s, GuandanRulesSeat::north},
                                          {u"c"_s, GuandanRulesSeat::east},
                                          {u"d"_s, GuandanRulesSeat::south}};
    const auto byPlayer = GuandanRules::dealForPlayers(players, 7);
    const auto bySeat =
        GuandanRules::dealForSeats({GuandanRulesSeat::west, GuandanRulesSeat::north,
                                    GuandanRulesSeat::east, GuandanRulesSeat::south},
                                   7);
    // With the same seed and the same seat order, dealing to players must give position i the same
    // hand as dealing to seats.
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(byPlayer[i].first.id, players[i].id);
        EXPECT_EQ(byPlayer[i].second, bySeat[i].second);
    }
}

TEST(GuandanRules, DealAndSettlementRefuseBrokenSeatLists)
{
    using Seat = GuandanRulesSeat;
    // Runs the call and returns "name: text" from the error it throws. A call that throws nothing
    // gives an empty string, which matches none of the expected texts, so a missing refusal fails
    // the check.
    const auto message = [](auto call) -> QString {
        try {
            call();
        } catch (const GuandanArgumentError &error) {
            return error.name() + u": "_s + error.text();
        }
        return QString();
    };
    EXPECT_EQ(message([] {
                  GuandanRules::dealForSeats({Seat::north, Seat::east}, 1);
              }),
              u"seats: must contain all four seats"_s);
    // Four entries satisfy the count rule, so this list gets as far as the duplicate rule. East
    // appears twice and south is absent.
    EXPECT_EQ(message([] {
                  GuandanRules::dealForSeats({Seat::north, Seat::east, Seat::east, Seat::west}, 1);
              }),
              u"seats: must not contain duplicate seats"_s);
    // The same mistake made through the player overload is reported under the name of its own
    // argument, players, not seats.
    EXPECT_EQ(message([] {
                  GuandanRules::dealForPlayers({{u"a"_s, Seat::north},
                                                {u"b"_s, Seat::north},
                                                {u"c"_s, Seat::east},
                                                {u"d"_s, Seat::west}},
                                               1);
              }),
              u"players: must not contain duplicate seats"_s);
    EXPECT_EQ(message([] { GuandanRules::settleFinishedRound({Seat::north}, {Rank::two}); }),
              u"finishOrder: must contain all four seats in finished order"_s);
    EXPECT_EQ(message([] { GuandanRules::advanceLevel(Rank::two, -1); }),
              u"steps: must not be negative"_s);
    // A joker is a value of the rank type but cannot be a level, so it is refused even with a
    // valid step count.
    EXPECT_EQ(message([] { GuandanRules::advanceLevel(Rank::bigJoker, 1); }),
              u"current: must be a playable level rank"_s);
    // The display text carries only the message. The argument name "steps" and the value "-1" do
    // not appear in it.
    const GuandanArgumentError error(u"steps"_s, u"must not be negative"_s, u"-1"_s);
    EXPECT_EQ(error.displayText(), u"Invalid argument(s): must not be negative"_s);
}

TEST(GuandanRules, SettlementStepsFollowThePartnersPlace)
{
    using Seat = GuandanRulesSeat;
    // One finished round: the finishing order and current level go in, and the other four fields
    // are the expected settlement.
    struct Case
    {
        QList<Seat> order;
        Rank level;
        GuandanTeam winner;
        int steps;
        Rank next;
        bool completes;
    };
    // The team of the first finisher wins, and the partner's place sets the steps: second gives 3,
    // third gives 2, fourth gives 1. From two, 3 steps lead to five. From queen, 3 steps would
    // pass the ace, so the level stops there and the game is not yet complete. Only the row that
    // already starts at level ace completes the game, and its next level remains ace.
    const Case cases[] = {
        {{Seat::north, Seat::south, Seat::east, Seat::west},
         Rank::two,
         GuandanTeam::northSouth,
         3,
         Rank::five,
         false},
        {{Seat::north, Seat::east, Seat::south, Seat::west},
         Rank::two,
         GuandanTeam::northSouth,
         2,
         Rank::four,
         false},
        {{Seat::north, Seat::east, Seat::west, Seat::south},
         Rank::two,
         GuandanTeam::northSouth,
         1,
         Rank::three,
         false},
        {{Seat::west, Seat::east, Seat::north, Seat::south},
         Rank::queen,
         GuandanTeam::eastWest,
         3,
         Rank::ace,
         false},
        {{Seat::east, Seat::north, Seat::south, Seat::west},
         Rank::ace,
         GuandanTeam::eastWest,
         1,
         Rank::ace,
         true},
    };
    for (const auto &c : cases) {
        const auto settlement = GuandanRules::settleFinishedRound(c.order, {c.level});
        EXPECT_EQ(settlement.winningTeam, c.winner);
        EXPECT_EQ(settlement.upgradeSteps, c.steps);
        EXPECT_EQ(settlement.nextLevelRank, c.next);
        EXPECT_EQ(settlement.completesGame, c.completes);
    }
    EXPECT_EQ(textForm(GuandanTeam::eastWest), u"GuandanTeam.eastWest"_s);
}
