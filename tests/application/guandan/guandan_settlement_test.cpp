// The end of a round and the deal of the next one.
#include "domain/guandan/guandan_rules.h"
#include "guandan_test_tables.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Brings the table to a round in play through a deal event instead of a snapshot of the round. The
// log then holds the deal from which a round's history starts. The hands can be any size, so a
// round can end after a few single cards.
std::unique_ptr<GuandanSessionController> dealtTable(const char *north, const char *east,
                                                     const char *south, const char *west,
                                                     GuandanRank level = GuandanRank::two)
{
    auto table = gdTable({.level = level, .phase = GuandanGamePhase::ready, .turn = {}});
    // Sequence 2 follows the event that set the table up, so the first play is at index 2 of the
    // log. A later test counts on this.
    auto deal = gdEvent<GuandanDealEvent>(u"deal-1"_s, u"n"_s, 2);
    deal->dealerPlayerId = u"n"_s;
    deal->currentTurnPlayerId = u"n"_s;
    deal->levelRank = level;
    deal->handsByPlayerId = {{u"n"_s, gdCards(north)},
                             {u"e"_s, gdCards(east)},
                             {u"s"_s, gdCards(south)},
                             {u"w"_s, gdCards(west)}};
    table->applyPublicEvent(deal);
    return table;
}

using Hands = QHash<QString, QList<GuandanCard>>;

// A shuffle seed whose deal to n, e, s, w satisfies `wanted`.
quint64 seedWhere(const std::function<bool(const Hands &)> &wanted)
{
    // A seed that is found holds only for these ids, seats and this order. It predicts the
    // controller's deal as long as the table has the same four players.
    const QList<GuandanPlayer> players = {{u"n"_s, GuandanRulesSeat::north},
                                          {u"e"_s, GuandanRulesSeat::east},
                                          {u"s"_s, GuandanRulesSeat::south},
                                          {u"w"_s, GuandanRulesSeat::west}};
    // There is no upper limit, so the condition must be one that some deal can meet. There are
    // only two big jokers, and asking for three would never end.
    for (quint64 seed = 0;; ++seed) {
        // Made new for each seed, as the cards are appended and would otherwise pile up on those
        // of the seed before.
        Hands hands;
        for (const auto &[player, cards] : GuandanRules::dealForPlayers(players, seed)) {
            for (const auto &card : cards)
                hands[player.id].append(fromRulesCard(card));
        }
        if (wanted(hands))
            return seed;
    }
}

int bigJokers(const QList<GuandanCard> &hand)
{
    return int(std::count_if(hand.begin(), hand.end(),
                             [](const auto &card) { return card.rank == GuandanRank::bigJoker; }));
}

// The source ignores its argument and gives the same seed each time. Set it before startNextRound,
// which makes the deal.
void useSeed(GuandanSessionController &table, quint64 seed)
{
    table.setDealSeedSource([seed](quint64) { return seed; });
}

// The last event must be a deal, so call this straight after startNextRound, before a tribute or
// play is logged. The reference points to the event in the table's log and is not a copy.
const GuandanDealEvent &lastDeal(const GuandanSessionController &table)
{
    return *table.state().events.last()->as<GuandanDealEvent>();
}

} // namespace

TEST(GuandanSettlement, PartnersOutFirstWinThreeStepsAndBothOpponentsPay)
{
    // North goes out with its ace, east passes, and south goes out with the big joker. The round
    // ends there, with east and west still holding two cards each, because both partners are out.
    auto table = dealtTable("SA", "S3 S4", "bj", "S5 S6");
    table->playLocalCards(gdCards("SA"));
    table->passTurnForPlayer(u"e"_s);
    table->playCardsForPlayer(gdCards("bj"), u"s"_s);
    const auto &state = table->state();
    ASSERT_EQ(state.phase, GuandanGamePhase::scoring);
    // East before west on equal cards.
    EXPECT_EQ(state.finishedPlayerIds, (QStringList{u"n"_s, u"s"_s, u"e"_s, u"w"_s}));
    // The round was played at level two, and three steps lead to five.
    EXPECT_EQ(state.levelRank, GuandanRank::five);
    EXPECT_EQ(state.teamScores.keys(), (QStringList{u"team-b"_s, u"team-a"_s}));
    EXPECT_EQ(state.teamScores.valueOr(u"team-a"_s, {}), 3);
    EXPECT_FALSE(state.currentTurnPlayerId);
    const auto *score = state.events.last()->as<GuandanScoreEvent>();
    ASSERT_TRUE(score);
    EXPECT_EQ(score->senderId, u"n"_s);
    EXPECT_EQ(score->roundSummary->upgradeSteps, 3);
    // The play, the pass and the play. The deal before them and the score after them are not
    // entries.
    EXPECT_EQ(score->roundArchive->entries.size(), 3);
    EXPECT_EQ(score->roundArchive->entries.first().eventType, GuandanGameEventType::play);
    EXPECT_EQ(state.roundArchives.size(), 1);

    // Both opponents pay: the stronger highest card pays the first out and leads.
    const quint64 seed = seedWhere(
        [](const Hands &hands) { return bigJokers(hands[u"e"_s]) + bigJokers(hands[u"w"_s]) < 2; });
    // Two big jokers between the payers would cancel the tribute, so the seed leaves them with at
    // most one together.
    useSeed(*table, seed);
    table->startNextRound();
    const auto &deal = lastDeal(*table);
    // The highest cards are compared at the new level five, the level of this deal and not of the
    // round just scored. The wild hearts are left out by highestTributeCard.
    const auto strength = [&](const QString &id) {
        return ruleContextFor(GuandanRank::five)
            .rankPower(
                toRulesRank(table->highestTributeCard(deal.handsByPlayerId.valueOr(id, {}))->rank));
    };
    // With equal cards east counts as the stronger payer, because only a strictly higher west
    // takes its place.
    const QString stronger = strength(u"w"_s) > strength(u"e"_s) ? u"w"_s : u"e"_s;
    const QString weaker = stronger == u"w"_s ? u"e"_s : u"w"_s;
    EXPECT_EQ(deal.dealerPlayerId, u"n"_s);
    EXPECT_EQ(deal.currentTurnPlayerId, stronger);
    // The stronger payer owes north, who went out first, and the weaker one owes south, who went
    // out second.
    EXPECT_EQ(deal.tributeTargetsByPlayerId,
              (GuandanTextMap{{stronger, u"n"_s}, {weaker, u"s"_s}}));
    // Two players owe a card, but this field names only the one who also leads.
    EXPECT_EQ(deal.tributeFromPlayerId, stronger);
    EXPECT_EQ(deal.levelRank, GuandanRank::five);
    EXPECT_EQ(table->state().phase, GuandanGamePhase::tribute);
    // Takes the last two parts between dashes, so the check does not depend on the sender or the
    // number before them.
    EXPECT_EQ(table->state().events.last()->eventId.section(u'-', -2), u"deal-next"_s);
}

TEST(GuandanSettlement, StepsAndTributesFollowThePartnersPlace)
{
    struct Case
    {
        const char *name;
        // Cards: each plays its single in turn, n first; the last listed stays.
        const char *north, *east, *south, *west;
        QStringList order;
        int steps;
        std::optional<QString> payer;
        QString lead;
    };
    // North is first out in both cases, so its partner's place decides. South in third place gives
    // two steps, and south in fourth place gives one.
    const Case cases[] = {
        // N, E, S out: west pays north and leads.
        {"two steps",
         "S3",
         "S4",
         "S5",
         "S6 S7",
         {u"n"_s, u"e"_s, u"s"_s, u"w"_s},
         2,
         u"w"_s,
         u"w"_s},
        // N, E, W out: eastWest is out but north won; south is north's partner: no tribute.
        {"one step",
         "S3",
         "S4",
         "S6 S7",
         "S5'",
         {u"n"_s, u"e"_s, u"w"_s, u"s"_s},
         1,
         std::nullopt,
         u"n"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto table = dealtTable(c.north, c.east, c.south, c.west);
        table->playLocalCards(gdCards(c.north));
        table->playCardsForPlayer(gdCards(c.east), u"e"_s);
        // The third player out picks the path. For west to be third, south has to pass, which
        // hands the turn on so that west can beat S4 with its five.
        if (c.order[2] == u"s"_s) {
            table->playCardsForPlayer(gdCards(c.south), u"s"_s);
        } else {
            table->passTurnForPlayer(u"s"_s);
            table->playCardsForPlayer(gdCards(c.west), u"w"_s);
        }
        ASSERT_EQ(table->state().phase, GuandanGamePhase::scoring);
        EXPECT_EQ(table->state().finishedPlayerIds, c.order);
        EXPECT_EQ(table->state().roundSummaries.last().upgradeSteps, c.steps);
        // Keeps both big jokers away from west, who pays in the first case. In the second case
        // nobody pays, so the choice of seed does not affect the result.
        useSeed(*table, seedWhere([](const Hands &hands) { return bigJokers(hands[u"w"_s]) < 2; }));
        table->startNextRound();
        const auto &deal = lastDeal(*table);
        // The payer leads the new round. Without a tribute the lead goes to north, the first out
        // of the round before.
        EXPECT_EQ(deal.currentTurnPlayerId, c.lead);
        EXPECT_EQ(deal.tributeFromPlayerId, c.payer);
    }
}

TEST(GuandanSettlement, BigJokersCancelTheTribute)
{
    // West is fourth and is dealt both big jokers.
    auto single = dealtTable("S3", "S4", "S5", "S6 S7");
    single->playLocalCards(gdCards("S3"));
    single->playCardsForPlayer(gdCards("S4"), u"e"_s);
    single->playCardsForPlayer(gdCards("S5"), u"s"_s);
    // The opposite of the condition used elsewhere in these tests: the single payer must hold both
    // big jokers.
    useSeed(*single, seedWhere([](const Hands &hands) { return bigJokers(hands[u"w"_s]) == 2; }));
    single->startNextRound();
    EXPECT_TRUE(lastDeal(*single).tributeTargetsByPlayerId.isEmpty());
    EXPECT_EQ(lastDeal(*single).currentTurnPlayerId, u"n"_s);
    // The round goes straight into play, as there is no card to pay or return.
    EXPECT_EQ(single->state().phase, GuandanGamePhase::playing);

    // In a double win, one big joker with each payer is enough.
    auto twice = dealtTable("S3", "S4 S8", "S5", "S6 S7");
    twice->playLocalCards(gdCards("S3"));
    twice->passTurnForPlayer(u"e"_s);
    twice->playCardsForPlayer(gdCards("S5"), u"s"_s);
    // Makes sure that this was a double win, with both partners out first, since only then do east
    // and west both pay.
    ASSERT_EQ(twice->state().finishedPlayerIds.mid(0, 2), (QStringList{u"n"_s, u"s"_s}));
    // The jokers are counted over both payers. One each adds up to two, although neither could
    // cancel the tribute alone.
    useSeed(*twice, seedWhere([](const Hands &hands) {
        return bigJokers(hands[u"e"_s]) == 1 && bigJokers(hands[u"w"_s]) == 1;
    }));
    twice->startNextRound();
    EXPECT_TRUE(lastDeal(*twice).tributeTargetsByPlayerId.isEmpty());
    EXPECT_EQ(lastDeal(*twice).currentTurnPlayerId, u"n"_s);
}

TEST(GuandanSettlement, TheRoundAtAceFinishesTheGame)
{
    // A double win gives three steps, but from queen the ace is only two away, so the level stops
    // at ace. Reaching it does not end the game: the phase is scoring, and the next round is the
    // one played at ace.
    auto table = dealtTable("S3", "S4", "S5", "S6 S7", GuandanRank::queen);
    table->playLocalCards(gdCards("S3"));
    table->passTurnForPlayer(u"e"_s);
    table->playCardsForPlayer(gdCards("S5"), u"s"_s);
    EXPECT_EQ(table->state().levelRank, GuandanRank::ace);
    EXPECT_EQ(table->state().phase, GuandanGamePhase::scoring);
    EXPECT_EQ(gdRefusal([&] { table->playLocalCards(gdCards("S3")); }),
              u"Round actions wait until the next round is dealt."_s);
    table->startNextRound();
    EXPECT_EQ(lastDeal(*table).levelRank, GuandanRank::ace);

    // North is first and south last, so north's side wins by a single step. The round was already
    // at ace, which is what ends the game here.
    auto ace = dealtTable("S3", "S4", "S5 S7", "S6", GuandanRank::ace);
    ace->playLocalCards(gdCards("S3"));
    ace->playCardsForPlayer(gdCards("S4"), u"e"_s);
    ace->passTurnForPlayer(u"s"_s);
    ace->playCardsForPlayer(gdCards("S6"), u"w"_s);
    EXPECT_EQ(ace->state().phase, GuandanGamePhase::finished); // eastWest lost, still finished
    EXPECT_EQ(ace->state().levelRank, GuandanRank::ace);
    ace->startNextRound(); // a next round may follow; its level stays ace
    EXPECT_EQ(lastDeal(*ace).levelRank, GuandanRank::ace);
    // The deal has moved the table out of the phase that allows a new round, so a second call is
    // refused.
    EXPECT_EQ(gdRefusal([&] { ace->startNextRound(); }),
              u"Next round can only start after scoring."_s);
}

TEST(GuandanSettlement, EveryDeviceSettlesItselfAndDropsTheOthersScore)
{
    auto first = dealtTable("S3", "S4", "S5", "S6 S7");
    // The second session belongs to e and starts before the deal. It receives the deal and all
    // plays as events from the first.
    auto second = gdTable({.phase = GuandanGamePhase::ready, .turn = {}}, u"e"_s);
    for (const auto &event : first->state().events)
        second->applyPublicEvent(event);
    first->playLocalCards(gdCards("S3"));
    first->passTurnForPlayer(u"e"_s);
    // The setup and the deal, indexes 0 and 1, were replayed above. This sends only the play by n
    // and the pass by e.
    for (qsizetype i = 2; i < first->state().events.size(); ++i)
        second->applyPublicEvent(first->state().events[i]);
    first->playCardsForPlayer(gdCards("S5"), u"s"_s);
    // The play that ends the round logs two events on the first device, the play and then the
    // score, so the play is the last but one.
    const GuandanEventPtr completing = first->state().events[first->state().events.size() - 2];
    const GuandanEventPtr score = first->state().events.last();
    // The play alone is enough for the second device to settle the round; it does not wait for a
    // score from the first.
    EXPECT_TRUE(second->applyPublicEvent(completing));
    EXPECT_EQ(second->state().phase, GuandanGamePhase::scoring);
    // By now the round is settled here, so the score that arrives is refused. Taking it would add
    // a second summary and count the steps twice. The two devices agree on the scores even though
    // their score events have different ids.
    EXPECT_FALSE(second->applyPublicEvent(score));
    EXPECT_NE(second->state().events.last()->eventId, score->eventId);
    EXPECT_EQ(second->state().roundSummaries.size(), 1);
    EXPECT_EQ(second->state().teamScores, first->state().teamScores);
}

TEST(GuandanSettlement, HistoryStartsAtTheRoundsDealWithTributesFirst)
{
    auto table = dealtTable("S3", "S4", "S5", "S6 S7");
    table->playLocalCards(gdCards("S3"));
    table->playCardsForPlayer(gdCards("S4"), u"e"_s);
    table->playCardsForPlayer(gdCards("S5"), u"s"_s);
    // West went out last and owes north a card; with both big jokers it would owe nothing, and the
    // history would hold no tribute.
    useSeed(*table, seedWhere([](const Hands &hands) { return bigJokers(hands[u"w"_s]) < 2; }));
    table->startNextRound();
    // Reads the hand afresh at each call, so north's hand below already contains the card that
    // west has paid.
    const auto hand = [&](const QString &id) {
        return table->state().handsByPlayerId.valueOr(id, {});
    };
    table->tributeCardForPlayer(*table->highestTributeCard(hand(u"w"_s)), u"w"_s);
    table->returnLocalCard(*table->preferredReturnCard(hand(u"n"_s)));
    ASSERT_EQ(table->state().phase, GuandanGamePhase::playing);
    ASSERT_EQ(table->state().currentTurnPlayerId, u"w"_s);
    // Play the round out with the robot choice until it is scored.
    for (int guard = 0; guard < 500 && table->state().phase == GuandanGamePhase::playing; ++guard) {
        const QString turn = *table->state().currentTurnPlayerId;
        // No recommendation means a pass. Both are logged, so each turn adds an entry to the
        // round's history.
        if (const auto cards = table->recommendedPlayCardsForPlayer(turn))
            table->playCardsForPlayer(*cards, turn);
        else
            table->passTurnForPlayer(turn);
    }
    ASSERT_EQ(table->state().phase, GuandanGamePhase::scoring);
    const auto &entries = table->state().roundArchives.last().entries;
    // Needed before the indexing below, and it leaves at least one entry for the loop that starts
    // at 2.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[0].eventType, GuandanGameEventType::tribute);
    EXPECT_EQ(entries[0].fromPlayerId, u"w"_s);
    EXPECT_EQ(entries[0].cards.size(), 1);
    EXPECT_EQ(entries[0].reason, u"tribute"_s);
    EXPECT_EQ(entries[1].eventType, GuandanGameEventType::cardReturn);
    // After the tribute and the return come only plays and passes. Neither the deal nor the score
    // may show up among the entries.
    for (qsizetype i = 2; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i].eventType == GuandanGameEventType::play ||
                    entries[i].eventType == GuandanGameEventType::pass);
    }
    EXPECT_EQ(table->state().roundSummaries.last().startedAt,
              table->state().roundArchives.last().summary.startedAt);
}

TEST(GuandanSettlement, NextRoundSeedsAndRefusals)
{
    // North keeps a card and nobody has played, so the round is still in progress and a new one is
    // refused.
    auto table = dealtTable("S3 S4", "S5", "S6", "S7");
    EXPECT_EQ(gdRefusal([&] { table->startNextRound(); }),
              u"Next round can only start after scoring."_s);
    auto twin = dealtTable("S3 S4", "S5", "S6", "S7");
    EXPECT_EQ(table->stableRoundSeed(), twin->stableRoundSeed());
    // The phrase changes no hand and no turn, yet the seed changes. It therefore depends on more
    // than the cards and cannot be predicted from the hands alone.
    twin->playLocalBanterPhrase(u"hi"_s);
    EXPECT_NE(table->stableRoundSeed(), twin->stableRoundSeed());

    // A player without a seat cannot be placed: the round stays as it was.
    auto seatless = gdTable({});
    auto snapshot = gdSnapshot({.north = "S3", .east = "S4", .south = "", .west = "S6"});
    // The new id and the next sequence make this a second event for the table, not a repeat of its
    // first snapshot.
    snapshot->eventId = u"snapshot-2"_s;
    snapshot->sequence = 2;
    // One participant loses its seat, and the next line empties west's count. After north plays
    // its last card the round could end, but the final places cannot be worked out.
    snapshot->participants[2].seat.reset();
    snapshot->handCountsByPlayerId.insert(u"w"_s, 0);
    seatless->applyPublicEvent(snapshot);
    // Copied before the play changes the list. Afterwards it may have grown by n alone, with no
    // further places filled in and no score.
    const QStringList before = seatless->state().finishedPlayerIds;
    seatless->playLocalCards(gdCards("S3"));
    EXPECT_EQ(seatless->state().phase, GuandanGamePhase::playing);
    EXPECT_EQ(seatless->state().finishedPlayerIds, before + QStringList{u"n"_s});
}
