// A round in play: turns, tricks, the play checks, tribute and return.
#include "guandan_test_tables.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

TEST(GuandanRoundCommands, TurnsGoRoundTheSeatsSkippingPlayersWhoAreOut)
{
    // The seats play in the order north, east, south, west, so starting with west tests the step
    // from the last seat back to the first.
    auto table = gdTable(
        {.north = "SA SK", .east = "S5 S6", .south = "S7 S8", .west = "S9 S10", .turn = u"w"_s});
    table->playCardsForPlayer(gdCards("S9"), u"w"_s);
    EXPECT_EQ(table->state().currentTurnPlayerId, u"n"_s); // after west comes north
    table->playCardsForPlayer(gdCards("SK"), u"n"_s);
    table->passTurnForPlayer(u"e"_s);
    table->passTurnForPlayer(u"s"_s);
    table->passTurnForPlayer(u"w"_s);
    // Three passes end the trick and give the lead back to its leader.
    EXPECT_EQ(table->state().currentTurnPlayerId, u"n"_s);
    // Closing the trick clears both the lead and the pass count. A count left at three would end
    // the next trick too early.
    EXPECT_FALSE(table->state().activeTrickLead);
    EXPECT_EQ(table->state().consecutivePassCount, 0);
    // North has the lead again but there is no play on the table, so there is nothing to pass on.
    EXPECT_EQ(gdRefusal([&] { table->passTurnForPlayer(u"n"_s); }),
              u"Cannot pass before a table play is active."_s);
    EXPECT_EQ(gdRefusal([&] { table->playCardsForPlayer(gdCards("S5"), u"e"_s); }),
              u"It is not this player turn."_s);

    // North leads its last card and goes out with the trick: after three
    // passes the lead goes to the next player after north, not to south.
    table->playCardsForPlayer(gdCards("SA"), u"n"_s);
    // North has played its king and now its ace, so its hand is empty and it is listed as first
    // out.
    EXPECT_EQ(table->state().finishedPlayerIds, QStringList{u"n"_s});
    table->passTurnForPlayer(u"e"_s);
    table->passTurnForPlayer(u"s"_s);
    // Three passes are needed although north is out, because east, south and west all still hold
    // cards and none of them leads the trick.
    table->passTurnForPlayer(u"w"_s);
    EXPECT_EQ(table->state().currentTurnPlayerId, u"e"_s);
}

TEST(GuandanRoundCommands, WithTwoPlayersLeftOnePassReturnsTheLead)
{
    // South and west are out; north and east still play.
    auto table =
        gdTable({.north = "S3 S4 S5", .east = "S7 S8", .south = "", .west = "", .turn = u"n"_s});
    table->playCardsForPlayer(gdCards("S3"), u"n"_s);
    // South and west have empty hands, so the turn can only move between north and east.
    EXPECT_EQ(table->state().currentTurnPlayerId, u"e"_s);
    // East is the only other player still in, so its single pass is enough to bring the turn back
    // to north.
    table->passTurnForPlayer(u"e"_s);
    EXPECT_EQ(table->state().currentTurnPlayerId, u"n"_s);
    // The leader who has the turn back gets a refusal of its own, not the one for a table without
    // a play.
    EXPECT_EQ(gdRefusal([&] { table->passTurnForPlayer(u"n"_s); }),
              u"Trick leader must start the next table play."_s);
    table->playCardsForPlayer(gdCards("S4"), u"n"_s); // the leader needs to beat nothing
    EXPECT_EQ(table->state().activeTrickLead->cards, gdCards("S4"));
}

TEST(GuandanRoundCommands, PlaysAreCheckedInOrder)
{
    // At level seven a seven ranks above the ace, which lets the weak-looking S7 beat west's lead
    // later on.
    auto table = gdTable({.north = "S7 D5 DA",
                          .east = "C5 C6",
                          .south = "S8",
                          .west = "S9",
                          .level = GuandanRank::seven,
                          .lead = gdTurn(u"w"_s, "SA")});
    // The checks run in the order hand, pattern, strength, and each entry fails at one of them.
    // "S7 S7" asks for two copies when north holds one. C5 belongs to east. "S7 D5" is held but is
    // no pattern. DA is a valid single that only equals the ace on the table.
    const std::pair<const char *, QString> refusals[] = {
        {"S7 S7", u"Selected cards are not in the local hand."_s},
        {"C5", u"Selected cards are not in the local hand."_s},
        {"S7 D5", u"Selected cards do not form a supported Guandan play."_s},
        {"DA", u"Selected cards cannot beat the current table play."_s},
    };
    // A refused play changes nothing, so one table can serve all four entries.
    for (const auto &[cards, text] : refusals)
        EXPECT_EQ(gdRefusal([&] { table->playLocalCards(gdCards(cards)); }), text) << cards;
    table->playLocalCards({}); // nothing
    EXPECT_EQ(table->state().activeTrickLead->playerId, u"w"_s);
    table->playLocalCards(gdCards("S7")); // the level seven beats an ace
    const auto *play = table->state().events.last()->as<GuandanPlayEvent>();
    EXPECT_EQ(play->pattern, u"single"_s);
    EXPECT_EQ(play->primaryRank, GuandanRank::seven);
    EXPECT_EQ(play->nextPlayerId, u"e"_s);
    // East holds C5 and has the turn, so only the strength check can refuse it: a five does not
    // beat the level seven.
    EXPECT_EQ(gdRefusal([&] { table->playCardsForPlayer(gdCards("C5"), u"e"_s); }),
              u"Selected cards cannot beat the current table play."_s);

    auto handless = gdTable({.north = "S3", .east = "S4", .south = "S5", .west = "S6"});
    // Despite the variable name, this is player n's own session. It is built by hand because the
    // snapshot has to be changed before it is applied.
    auto spectator =
        std::make_unique<GuandanSessionController>(u"n"_s, GuandanParticipantRole::player);
    auto plain = gdSnapshot({.north = "S3", .east = "S4", .south = "S5", .west = "S6"});
    // Without these entries the session may use only n's own hand, although the snapshot was made
    // with all four.
    plain->handVisibilityByViewerId.clear();
    spectator->applyPublicEvent(plain);
    // The turn is checked before the hand. While n has the turn, e is refused for the turn; once n
    // has played S3, the same call gets as far as the hand that is not available.
    EXPECT_EQ(gdRefusal([&] { spectator->playCardsForPlayer(gdCards("S4"), u"e"_s); }),
              u"It is not this player turn."_s);
    spectator->playLocalCards(gdCards("S3"));
    EXPECT_EQ(gdRefusal([&] { spectator->playCardsForPlayer(gdCards("S4"), u"e"_s); }),
              u"Local hand is not available for this player."_s);
}

TEST(GuandanRoundCommands, ActionsAfterSettlementAreRefusedNotSilentlyDropped)
{
    // In the scoring phase nobody has the turn, so the refusals must come from the phase and not
    // from the turn check.
    auto table = gdTable({.north = "S3",
                          .east = "S4",
                          .south = "S5",
                          .west = "S6",
                          .phase = GuandanGamePhase::scoring,
                          .turn = std::nullopt});
    const QString settled = u"Round actions wait until the next round is dealt."_s;
    EXPECT_EQ(gdRefusal([&] { table->playLocalCards(gdCards("S3")); }), settled);
    EXPECT_EQ(gdRefusal([&] { table->tributeCardForPlayer(gdCard(u"S4"), u"e"_s, u"n"_s); }),
              settled);
    EXPECT_EQ(gdRefusal([&] { table->returnCardForPlayer(gdCard(u"S3"), u"n"_s, u"e"_s); }),
              settled);
    // Still the one event the table started with: a refused action must not reach the log.
    EXPECT_EQ(table->state().events.size(), 1);
}

TEST(GuandanRoundCommands, TributeAndReturnCards)
{
    // East owes north a card. At level seven both its heart sevens are wild, which leaves the two
    // kings as its highest eligible cards.
    auto table = gdTable({.north = "S3 S4",
                          .east = "H7 H7' SK DK C3",
                          .south = "S5",
                          .west = "S6 DJ SK' bj",
                          .level = GuandanRank::seven,
                          .phase = GuandanGamePhase::tribute,
                          .pendingTributes = {{u"e"_s, u"n"_s}}});
    // The level-rank hearts are wild and never paid; any copy of the highest rank is.
    EXPECT_EQ(gdRefusal([&] { table->tributeCardForPlayer(gdCard(u"H7"), u"e"_s); }),
              u"Tribute card must be the highest eligible card."_s);
    EXPECT_EQ(gdRefusal([&] { table->tributeCardForPlayer(gdCard(u"C3"), u"e"_s); }),
              u"Tribute card must be the highest eligible card."_s);
    // The card itself is allowed here, so the refusals for west, east's partner, and for east
    // itself come from the target.
    EXPECT_EQ(gdRefusal([&] { table->tributeCardForPlayer(gdCard(u"DK"), u"e"_s, u"w"_s); }),
              u"Cannot tribute to a teammate."_s);
    EXPECT_EQ(gdRefusal([&] { table->tributeCardForPlayer(gdCard(u"DK"), u"e"_s, u"e"_s); }),
              u"No valid tribute target is available."_s);
    // Without a target the card goes to the player the pending tribute names, north.
    table->tributeCardForPlayer(gdCard(u"DK"), u"e"_s);
    // Paying turns the debt round: north now owes east a card. North's hand grows from two cards
    // to three, and the phase stays at tribute until the return is made.
    EXPECT_EQ(table->state().pendingReturnTargetsByPlayerId.valueOr(u"n"_s, {}), u"e"_s);
    EXPECT_EQ(table->state().phase, GuandanGamePhase::tribute);
    EXPECT_EQ(table->state().handCountFor(u"n"_s), 3);
    // North holds 3, 4 and the king: any card of two to ten may go back.
    EXPECT_EQ(gdRefusal([&] { table->returnLocalCard(gdCard(u"DK")); }),
              u"Return card must be rank 10 or lower when available."_s);
    EXPECT_EQ(gdRefusal([&] { table->returnCardForPlayer(gdCard(u"S4"), u"n"_s, u"s"_s); }),
              u"Cannot return tribute to a teammate."_s);
    table->returnLocalCard(gdCard(u"S4"));
    EXPECT_EQ(table->state().phase, GuandanGamePhase::playing);
    // East has lost the diamond king and received S4, which is added at the end of its hand.
    EXPECT_EQ(table->state().handsByPlayerId.valueOr(u"e"_s, {}), gdCards("H7 H7' SK C3 S4"));

    // A hand of only jacks and higher returns its lowest rank, any copy.
    auto high = gdTable({.north = "SA DJ SQ DJ'",
                         .east = "S4",
                         .south = "S5",
                         .west = "S6",
                         .phase = GuandanGamePhase::tribute,
                         .pendingReturns = {{u"n"_s, u"e"_s}}});
    EXPECT_EQ(gdRefusal([&] { high->returnLocalCard(gdCard(u"SQ")); }),
              u"Return card must be rank 10 or lower when available."_s);
    // Between two equal jacks the suggestion is the first one listed. With a card of ten or lower
    // in the hand, as in the next line, that card is chosen over the jack.
    EXPECT_EQ(*high->preferredReturnCard(gdCards("SA DJ SQ DJ'")), gdCard(u"DJ"));
    EXPECT_EQ(*high->preferredReturnCard(gdCards("SK S6 SJ")), gdCard(u"S6"));
    // The suggestion does not bind the player: the other jack has the same rank and is accepted
    // too.
    high->returnLocalCard(gdCard(u"DJ'"));
    EXPECT_EQ(high->state().phase, GuandanGamePhase::playing);

    // A teammate exchange arriving from another device is dropped by the fold.
    auto exchange = gdEvent<GuandanTributeEvent>(u"t-team"_s, u"s"_s, 50);
    exchange->fromPlayerId = u"s"_s;
    exchange->toPlayerId = u"n"_s;
    exchange->card = gdCard(u"S5");
    EXPECT_FALSE(high->applyPublicEvent(exchange));
}
