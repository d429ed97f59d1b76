// What a robot plays: the candidates, the fixed score and the teammate cover.
#include "guandan_test_tables.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// One table position seen from north: `hand` is north's hand and `lead` is the play on the table,
// with no lead meaning that north opens the trick.
struct RobotCase
{
    const char *name;
    const char *hand;
    std::optional<GuandanPlayedTurn> lead;
    // Cards left in the other hands (teammate s, opponents e and w).
    int teammateCards = 10;
    int opponentCards = 10;
    // Expected play, or nothing to pass.
    const char *expected;
};

// Always asks for player n. The counts go in separately from the hands because the cover rules
// depend on how close each side is to going out, with east and west sharing one number.
std::optional<QList<GuandanCard>> recommend(const RobotCase &c)
{
    GuandanTableSetup setup;
    setup.north = c.hand;
    setup.lead = c.lead;
    setup.counts = {
        {u"s"_s, c.teammateCards}, {u"e"_s, c.opponentCards}, {u"w"_s, c.opponentCards}};
    auto table = gdTable(setup);
    return table->recommendedPlayCardsForPlayer(u"n"_s);
}

} // namespace

TEST(GuandanRobot, ChoosesTheLowestScoringAllowedCandidate)
{
    const auto pairStraight = gdTurn(u"e"_s, "S3 D3 S4 D4 S5 D5", u"pair_straight"_s);
    // With the teammate's eight on the table and ten cards in each other hand, a nine or ten
    // covers but a jack does not. At five opponent cards the jack covers and the queen still
    // passes. At three teammate cards only a play that empties north's hand covers.
    const RobotCase cases[] = {
        {"leads its lowest single", "S3 D3 SK bj", std::nullopt, 10, 10, "S3"},
        {"leads a single even from a pair", "S5 D5", std::nullopt, 10, 10, "S5"},
        {"follows with the lowest beating play", "SJ SA S5 D5 C5 H5", gdTurn(u"e"_s, "S10"), 10, 10,
         "SJ"},
        {"a bomb that empties the hand is played", "S7 D7 C7 H7", gdTurn(u"e"_s, "S10"), 10, 10,
         "S7 D7 C7 H7"},
        {"passes when nothing beats", "S3 S4", gdTurn(u"e"_s, "SA"), 10, 10, nullptr},
        {"pair straights are no candidates", "S6 D6 S7 D7 S8 D8 SA", pairStraight, 10, 10, nullptr},
        {"unless they are the whole hand", "S6 D6 S7 D7 S8 D8", pairStraight, 10, 10,
         "S6 D6 S7 D7 S8 D8"},
        // The teammate's single eight holds the trick.
        {"covers with a nine", "S9 SK", gdTurn(u"s"_s, "S8"), 10, 10, "S9"},
        {"covers with a ten", "S10 SK", gdTurn(u"s"_s, "S8"), 10, 10, "S10"},
        {"no cover with a jack", "SJ SK", gdTurn(u"s"_s, "S8"), 10, 10, nullptr},
        {"a jack covers when an opponent is close", "SJ SK", gdTurn(u"s"_s, "S8"), 10, 5, "SJ"},
        {"a queen never covers an eight", "SQ SK", gdTurn(u"s"_s, "S8"), 10, 5, nullptr},
        {"no cover when the teammate is nearly out", "S9 SK", gdTurn(u"s"_s, "S8"), 3, 10, nullptr},
        {"the whole hand covers a teammate nearly out", "S9", gdTurn(u"s"_s, "S8"), 3, 10, "S9"},
        {"a triple covers only as the whole hand", "S9 D9 C9 SK",
         gdTurn(u"s"_s, "S8 D8 C8", u"triple"_s), 10, 10, nullptr},
        {"the whole hand as a triple", "S9 D9 C9", gdTurn(u"s"_s, "S8 D8 C8", u"triple"_s), 10, 10,
         "S9 D9 C9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cards = recommend(c);
        // ASSERT leaves the test on a mismatch, so `c.expected` is not null when gdCards reads it
        // below.
        ASSERT_EQ(cards.has_value(), c.expected != nullptr);
        if (cards) {
            // The lists compare in order, so the expected text must name the cards in the order
            // the robot returns them.
            EXPECT_EQ(*cards, gdCards(c.expected));
        }
    }
}

TEST(GuandanRobot, NoHandNoRecommendation)
{
    // West is seated but holds no cards, while "nobody" has no seat at all; both must give an
    // empty result.
    auto table = gdTable({.north = "S3", .east = "S4", .south = "S5", .west = ""});
    EXPECT_FALSE(table->recommendedPlayCardsForPlayer(u"w"_s));
    EXPECT_FALSE(table->recommendedPlayCardsForPlayer(u"nobody"_s));
    // The two kings tie for the highest rank. The heart two is passed over because it is wild
    // here, although a level card outranks a king.
    EXPECT_EQ(*table->highestTributeCard(gdCards("S3 SK DK' H2")), gdCard(u"SK"));
    EXPECT_FALSE(table->highestTributeCard(gdCards("H2 H2'"))); // only the wild hearts
}
