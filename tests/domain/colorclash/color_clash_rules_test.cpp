/*
 * Pins down the Color Clash rules that need no running game: the deck, the deal, which cards may
 * be played, scoring, and the JSON readers for cards and room settings. Deck ids tie the cases
 * together, since a card's id is its position in the standard deck and the helpers fetch cards by
 * it. The deal test repeats the seeded shuffle itself and works out the hands and piles from it.
 * Refusals are compared by their full error text, so a reworded message fails here.
 */
#include "domain/colorclash/color_clash_room_settings.h"
#include "domain/colorclash/color_clash_rules.h"
#include "domain/colorclash/color_clash_tables.h"
#include "domain/gamehub/seeded_random.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include "support/game_frames.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

QList<ColorClashPlayer> seats(int count)
{
    QList<ColorClashPlayer> players;
    for (int i = 1; i <= count; ++i)
        players.append({u"player-"_s + QString::number(i), u"P"_s, false});
    return players;
}

} // namespace

TEST(ColorClashRules, StandardDeckHasTheDocumentedOrder)
{
    const QList<ColorClashCard> deck = ColorClashRules::standardDeck();
    ASSERT_EQ(deck.size(), 108);
    // Each colour has one zero, two each of one to nine and two of each action: 19 numbers and 6
    // actions, times four gives 76 and 24, and 8 wild cards make 108.
    int numbers = 0, zeros = 0, actions = 0, wilds = 0;
    for (qsizetype i = 0; i < deck.size(); ++i) {
        EXPECT_EQ(deck[i].id, i);
        numbers += deck[i].rank ? 1 : 0;
        zeros += deck[i].rank == ColorClashRank::zero ? 1 : 0;
        actions += deck[i].action ? 1 : 0;
        wilds += deck[i].wild ? 1 : 0;
    }
    EXPECT_EQ(numbers, 76);
    EXPECT_EQ(zeros, 4);
    EXPECT_EQ(actions, 24);
    EXPECT_EQ(wilds, 8);
    // Ids 9 and 10 are the two red fives; the id at the end keeps their codes apart.
    EXPECT_EQ(deck[9].stableCode(), u"red-5-9"_s);
    EXPECT_EQ(deck[10].stableCode(), u"red-5-10"_s);
    EXPECT_EQ(deck[19].action, ColorClashAction::skip);
    EXPECT_EQ(deck[24].action, ColorClashAction::drawTwo);
    EXPECT_EQ(deck[25].stableCode(), u"blue-0-25"_s);
    EXPECT_EQ(deck[44].stableCode(), u"blue-skip-44"_s);
    EXPECT_EQ(deck[100].stableCode(), u"prism-100"_s);
    EXPECT_EQ(deck[107].stableCode(), u"prismDrawFour-107"_s);
}

TEST(ColorClashRules, DealRefusesWhatCannotBeDealt)
{
    // Three seats keep the player count legal, so the repeated id is what gets refused.
    QList<ColorClashPlayer> twins = seats(3);
    twins[2].id = twins[0].id;
    const struct
    {
        QList<ColorClashPlayer> players;
        int cards;
        QString error;
    } cases[] = {
        {seats(1), 7, u"Color Clash supports 2 to 6 players."_s},
        {seats(7), 7, u"Color Clash supports 2 to 6 players."_s},
        {twins, 7, u"Player ids must be unique."_s},
        {seats(2), 0, u"cardsPerPlayer must be positive."_s},
        {seats(6), 18, u"Not enough cards to deal this many hands."_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorText<ArgumentError>([&] { ColorClashRules::deal(c.players, c.cards, 1); }),
                  c.error);
    }
    // Six hands of 17 take 102 of the 108 cards, leaving one to turn up and 5 to draw. Hands of 18
    // would use the whole deck and leave no starting card, hence the refusal above.
    const ColorClashDeal full = ColorClashRules::deal(seats(6), 17, 5);
    EXPECT_EQ(full.discardPile.size(), 1);
    EXPECT_EQ(full.drawPile.size(), 5);
}

TEST(ColorClashRules, DealsRoundRobinFromTheEndAndTurnsUpTheFrontmostNumberCard)
{
    const qint64 seed = 20260618;
    // Repeats the deal's own shuffle, so it must start from the same deck order and the same seed.
    QList<ColorClashCard> shuffled = ColorClashRules::standardDeck();
    SeededRandom(seed).shuffle(shuffled);
    const ColorClashDeal deal = ColorClashRules::deal(seats(2), 7, seed);

    QList<ColorClashCard> first, second;
    // Player 1 gets indexes 107, 105 down to 95 and player 2 gets 106, 104 down to 94, one card
    // each per round.
    for (int i = 0; i < 7; ++i) {
        first.append(shuffled[shuffled.size() - 1 - 2 * i]);
        second.append(shuffled[shuffled.size() - 2 - 2 * i]);
    }
    EXPECT_EQ(idsOf(deal.hands.value(u"player-1"_s)), idsOf(first));
    EXPECT_EQ(idsOf(deal.hands.value(u"player-2"_s)), idsOf(second));

    QList<ColorClashCard> rest = shuffled.mid(0, shuffled.size() - 14);
    qsizetype start = 0;
    // Action and wild cards are passed over and keep their places in the draw pile. The search
    // must end, as the deck has 76 number cards and only 14 cards were dealt.
    while (!(rest[start].color && rest[start].rank))
        ++start;
    EXPECT_EQ(deal.discardPile.first().id, rest[start].id);
    EXPECT_EQ(deal.startingColor, *rest[start].color);
    rest.removeAt(start);
    EXPECT_EQ(idsOf(deal.drawPile), idsOf(rest));

    const ColorClashDeal again = ColorClashRules::deal(seats(2), 7, seed);
    EXPECT_EQ(idsOf(again.drawPile), idsOf(deal.drawPile));
    const ColorClashDeal other = ColorClashRules::deal(seats(2), 7, seed + 1);
    EXPECT_NE(idsOf(other.drawPile), idsOf(deal.drawPile));
}

TEST(ColorClashRules, PlayableCardsFollowColourRankAndAction)
{
    // The active colour is separate from the top card because a prism has none of its own: green 7
    // on card 100 is playable or not by the named colour alone.
    const struct
    {
        ColorClashColor active;
        int card;
        int top;
        bool playable;
    } cases[] = {
        {ColorClashColor::red, 63, 13, true},    // green 7 on red 7: rank
        {ColorClashColor::red, 69, 19, true},    // green skip on red skip: action
        {ColorClashColor::green, 63, 100, true}, // green 7 on a prism named green
        {ColorClashColor::red, 63, 100, false},  // ... named red
        {ColorClashColor::red, 63, 101, false},  // a wild top allows only colour
        {ColorClashColor::blue, 104, 13, true},  // wild on anything
        {ColorClashColor::red, 26, 13, false},   // blue 1 on red 7
        {ColorClashColor::red, 26, 1, true},     // blue 1 on red 1
        {ColorClashColor::red, 73, 23, true},    // green draw-two on red draw-two
        {ColorClashColor::red, 71, 23, false},   // green reverse on red draw-two
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ColorClashRules::canPlay(c.active, card(c.card), card(c.top)), c.playable)
            << c.card << " on " << c.top;
    }
    // On red 1, the blue 1 (26) fits by rank, the red 2 (3) by colour and the prism as a wild
    // card; the blue 3 (30) is dropped and the hand's order is kept.
    EXPECT_EQ(idsOf(ColorClashRules::playableCards(ColorClashColor::red, cards({26, 3, 100, 30}),
                                                   card(1))),
              (QList<int>{26, 3, 100}));
}

TEST(ColorClashRules, ScoresAndColourChoice)
{
    EXPECT_EQ(ColorClashRules::scoreHand(cards({9, 48, 100})), 75);
    EXPECT_EQ(ColorClashRules::scoreHand({}), 0);
    // One blue and one green card tie and blue is returned. Wild cards have no colour to count, so
    // a lone prism gives red, as an empty hand does.
    EXPECT_EQ(ColorClashRules::chooseMostCommonColor(cards({26, 53, 100})), ColorClashColor::blue);
    EXPECT_EQ(ColorClashRules::chooseMostCommonColor(cards({100})), ColorClashColor::red);
    EXPECT_EQ(ColorClashRules::chooseMostCommonColor({}), ColorClashColor::red);
    EXPECT_EQ(ColorClashRules::chooseMostCommonColor(cards({76, 77, 26})), ColorClashColor::yellow);
}

TEST(ColorClashCard, JsonFormsAndReaderCases)
{
    EXPECT_EQ(compactJson(card(9).toJson()), R"({"id":9,"color":"red","rank":"five"})");
    EXPECT_EQ(compactJson(card(44).toJson()), R"({"id":44,"color":"blue","action":"skip"})");
    EXPECT_EQ(compactJson(card(104).toJson()), R"({"id":104,"wild":"prismDrawFour"})");

    // When keys compete, rank wins over action and wild wins over colour. The colour's type is
    // still checked on a wild card, so the number 5 fails in the last row.
    const struct
    {
        const char *json;
        QString stableCode; // or the error
    } cases[] = {
        {R"({"id":3,"color":"red","rank":"two","action":"skip"})", u"red-2-3"_s},
        {R"({"id":3,"color":"red","wild":"prism"})", u"prism-3"_s},
        {R"({"id":3,"rank":"two"})", u"Missing enum field color."_s},
        {R"({"id":3,"color":"red"})",
         u"Color Clash card json must include rank, action, or wild."_s},
        {R"({"id":3,"color":"purple","rank":"two"})", u"Unknown color value: purple."_s},
        {R"({"id":3,"color":"red","rank":"2"})", u"Unknown rank value: 2."_s},
        {R"({"id":"3","color":"red","rank":"two"})", u"Expected integer field id."_s},
        {R"({"id":3.0,"color":"red","rank":"two"})", u"Expected integer field id."_s},
        {R"({"id":3,"color":5,"wild":"prism"})", u"Expected string field color."_s},
    };
    for (const auto &c : cases) {
        QString outcome;
        try {
            outcome = ColorClashCard::fromJson(parse(c.json)).stableCode();
        } catch (const ArgumentError &error) {
            outcome = error.text();
        }
        EXPECT_EQ(outcome, c.stableCode) << c.json;
    }
    // A changed colour leaves the cards equal as long as the id matches.
    ColorClashCard other = card(9);
    other.color = ColorClashColor::blue;
    EXPECT_EQ(other, card(9));
}

TEST(ColorClashRoomSettings, ReaderTakesDefaultsAndRefusesWhatIsOutOfRange)
{
    EXPECT_EQ(ColorClashRoomSettings::fromJson(parse("{}")), ColorClashRoomSettings());
    EXPECT_EQ(
        compactJson(ColorClashRoomSettings().toJson()),
        R"({"cardsPerPlayer":7,"botCount":3,"matchTargetScore":250,"enableDrawPenalties":true})");
    // One person joins the robots, so botCount 0 means 1 player and 6 means 7, both outside 2 to
    // 6. The largest signed 64-bit integer must get the range error, not a type error.
    const struct
    {
        const char *json;
        QString error;
    } cases[] = {
        {R"({"botCount":0})", u"Color Clash supports 2 to 6 total players."_s},
        {R"({"botCount":6})", u"Color Clash supports 2 to 6 total players."_s},
        {R"({"cardsPerPlayer":4})", u"Color Clash deals 5 to 12 cards per player."_s},
        {R"({"cardsPerPlayer":13})", u"Color Clash deals 5 to 12 cards per player."_s},
        {R"({"matchTargetScore":99})", u"Color Clash target score must be 100 to 500."_s},
        {R"({"matchTargetScore":9223372036854775807})",
         u"Color Clash target score must be 100 to 500."_s},
        {R"({"enableDrawPenalties":"yes"})", u"Expected boolean field enableDrawPenalties."_s},
        {R"({"botCount":2.5})", u"Expected integer field botCount."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            errorText<ArgumentError>([&] { ColorClashRoomSettings::fromJson(parse(c.json)); }),
            c.error)
            << c.json;
    // Sits on the limits, 12 cards, 1 robot and a target of 500, to show that they are allowed.
    const ColorClashRoomSettings custom{12, 1, 500, false};
    EXPECT_EQ(ColorClashRoomSettings::fromJson(overTheWire(custom.toJson())), custom);
}
