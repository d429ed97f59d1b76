// The event log and its fold: acceptance rules, phases, the published state
// and what goes out.
#include "guandan_test_tables.h"
#include "platform/json.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Each test drives a controller for the local player n and reads back its published state. Events
// passed to applyPublicEvent stand for those received from other devices, while the controller's
// own commands create local ones. Whatever it wants delivered arrives through outboundEvent and
// gathers in sent, in the order of emission.
class GuandanFoldTest : public ::testing::Test
{
protected:
    GuandanSessionController table{u"n"_s, GuandanParticipantRole::player};
    QList<GuandanEventPtr> sent;

    void SetUp() override
    {
        QObject::connect(&table, &GuandanSessionController::outboundEvent,
                         [this](const GuandanEventPtr &event) { sent.append(event); });
    }

    // The event id comes from the player id alone, so a second call for the same player repeats
    // the id whatever the sequence. A test that needs two joins of one player has to build the
    // event itself.
    bool join(const QString &id, std::optional<GuandanSeat> seat, qint64 sequence = 1)
    {
        auto event = gdEvent<GuandanPlayerJoinedEvent>(u"join-"_s + id, id, sequence);
        event->participant = gdPlayer(id, seat);
        return table.applyPublicEvent(event);
    }

    // Leaves exactly four events in the log, with sequences 1 to 4 and join-w last. Later counts
    // and indexes build on that, and n, as the creator of the room, becomes its dealer.
    void seatFour()
    {
        // North created the room.
        auto created = gdEvent<GuandanRoomCreatedEvent>(u"join-n"_s, u"n"_s, 1);
        created->host = gdPlayer(u"n"_s, GuandanSeat::north);
        table.applyPublicEvent(created);
        join(u"e"_s, GuandanSeat::east, 2);
        join(u"s"_s, GuandanSeat::south, 3);
        join(u"w"_s, GuandanSeat::west, 4);
    }

    // The sequence is part of the event id, as in ready-e10, so readiness can be changed again for
    // the same player by passing another sequence.
    bool ready(const QString &id, bool isReady = true, qint64 sequence = 10)
    {
        auto event = gdEvent<GuandanPlayerReadyEvent>(u"ready-"_s + id + QString::number(sequence),
                                                      id, sequence);
        event->playerId = id;
        event->isReady = isReady;
        return table.applyPublicEvent(event);
    }
};

} // namespace

TEST_F(GuandanFoldTest, AnEventIsFoldedOnceAndOnlyItsConsequencesGoOut)
{
    // The spy counts publications: the repeated event below must neither grow the log nor announce
    // a change, so one signal is expected for two calls.
    QSignalSpy changed(&table, &GuandanSessionController::changed);
    auto event = gdEvent<GuandanPlayerJoinedEvent>(u"join-e"_s, u"e"_s, 5);
    event->participant = gdPlayer(u"e"_s, GuandanSeat::east);
    EXPECT_TRUE(table.applyPublicEvent(event));
    EXPECT_FALSE(table.applyPublicEvent(event));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(table.state().events.size(), 1);
    // Outbound events are delivered on a later turn of the event loop. Without running it here,
    // the check that nothing was sent would pass even if something were queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent.isEmpty()); // the received event never goes out again

    // A lower sequence is still appended; the highest stays.
    auto older = gdEvent<GuandanBanterEvent>(u"banter-1"_s, u"e"_s, 2);
    older->playerId = u"e"_s;
    EXPECT_TRUE(table.applyPublicEvent(older));
    EXPECT_EQ(table.state().lastSequence, 5);
    // The log keeps the order of arrival, not of sequence: the event numbered 2 stands after the
    // one numbered 5.
    EXPECT_EQ(table.state().events.last()->eventId, u"banter-1"_s);

    // Room ids: empty keeps, another replaces.
    auto blank = gdEvent<GuandanBanterEvent>(u"banter-2"_s, u"e"_s, 6);
    blank->playerId = u"e"_s;
    blank->roomId.clear();
    table.applyPublicEvent(blank);
    EXPECT_EQ(table.state().roomId, u"room-1"_s);
    auto moved = gdEvent<GuandanBanterEvent>(u"banter-3"_s, u"e"_s, 7);
    moved->playerId = u"e"_s;
    moved->roomId = u"room-2"_s;
    table.applyPublicEvent(moved);
    EXPECT_EQ(table.state().roomId, u"room-2"_s);
}

TEST_F(GuandanFoldTest, LocalEventsGoOutLaterOnceEachInLogOrder)
{
    // One human and three robots: one command makes ten events, nested.
    table.createLocalRoom({}, gdPlayer(u"n"_s, GuandanSeat::north), u"room-1"_s, u"T"_s);
    // The last argument marks the participant as a robot, for which this controller commits and
    // reveals seeds itself.
    table.applyDiscoveredParticipant(gdPlayer(u"e"_s, GuandanSeat::east, true));
    table.applyDiscoveredParticipant(gdPlayer(u"s"_s, GuandanSeat::south, true));
    table.applyDiscoveredParticipant(gdPlayer(u"w"_s, GuandanSeat::west, true));
    // The robots are ready first, so that north's readiness is the last thing the deal waits for
    // and the single command below sets off the whole chain.
    for (const auto &robot : {u"e"_s, u"s"_s, u"w"_s})
        ready(robot);
    // Delivers what the setup queued and then forgets it, so that sent holds only the consequences
    // of markLocalReady.
    QCoreApplication::processEvents();
    sent.clear();
    // Marks where the new part of the log begins: sent[0] must be the event at this index, sent[1]
    // the next, and so on.
    const qsizetype before = table.state().events.size();
    table.markLocalReady();
    EXPECT_TRUE(sent.isEmpty()); // delivered on a later turn of the loop
    QCoreApplication::processEvents();
    QStringList kinds;
    for (const auto &event : sent)
        kinds.append(toWire(event->type()) + u':' + event->senderId);
    // The robots commit in the order e, s, w but reveal in the order w, s, e, as nested calls
    // unwind from the innermost. The deal comes right after north's own reveal and so before any
    // robot's. Senders are listed too, because the robots' events go out under their own ids.
    EXPECT_EQ(kinds.join(u' '),
              u"deal_seed_commit:n player_ready:n deal_seed_commit:e deal_seed_commit:s "
              "deal_seed_commit:w deal_seed_reveal:n deal:n deal_seed_reveal:w deal_seed_reveal:s "
              "deal_seed_reveal:e"_s);
    // Must stop the test on a mismatch, since the loop below indexes the log by the length of
    // sent.
    ASSERT_EQ(table.state().events.size(), before + sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], table.state().events[before + i]);
    // Index 6 is the deal in the list above: two events of n, three robot commitments and n's
    // reveal come before it.
    const auto *deal = sent[6]->as<GuandanDealEvent>();
    // The deal was made before the robots' reveals, so it names no round and no seed hash, and
    // carries no commitments although four are in the log.
    EXPECT_FALSE(deal->roundId || deal->seedHash);
    EXPECT_TRUE(deal->seedCommitmentsByPlayerId.isEmpty());
    EXPECT_EQ(deal->handsByPlayerId.size(), 4);
    // Robot reveals after the deal are not stored: the deal cleared the round.
    EXPECT_TRUE(table.state().seedRevealsByPlayerId.isEmpty());
    EXPECT_EQ(table.state().phase, GuandanGamePhase::playing);
    EXPECT_TRUE(sent.first()->eventId.startsWith(u"local-n-"_s));
}

TEST_F(GuandanFoldTest, PublishedStatesShareTheLogAndKeepTheirOwnLength)
{
    seatFour();
    // A copy taken while the log holds four events. It must go on showing those four, however much
    // is appended to the table afterwards.
    const GuandanSessionState early = table.state();
    for (int i = 0; i < 600; ++i) {
        auto banter = gdEvent<GuandanBanterEvent>(u"b"_s + QString::number(i), u"e"_s, 10 + i);
        banter->playerId = u"e"_s;
        table.applyPublicEvent(banter);
    }
    EXPECT_EQ(early.events.size(), 4);
    EXPECT_EQ(early.events.last()->eventId, u"join-w"_s);
    EXPECT_EQ(table.state().events.size(), 604);
    // The four seating events come first, so index 300 holds banter number 300 - 4 = 296.
    EXPECT_EQ(table.state().events[300]->eventId, u"b296"_s);
    const GuandanSessionState later = table.state();
    // Resetting must give the table a fresh log rather than empty the one that the copy still
    // reads.
    table.reset();
    EXPECT_EQ(later.events.size(), 604);
    EXPECT_TRUE(table.state().events.isEmpty());
}

TEST_F(GuandanFoldTest, PhasesFollowReadinessSeatsAndLeaving)
{
    seatFour();
    for (const auto &id : {u"e"_s, u"s"_s, u"w"_s})
        ready(id);
    // Three of four players are ready, which is not enough to leave the waiting phase.
    EXPECT_EQ(table.state().phase, GuandanGamePhase::waiting);
    // The dealer is the local player north, who has not committed: the deal
    // waits for north's ready only because the room is not ready yet.
    ready(u"n"_s, true, 20);
    // Nobody committed: the host deals at once with the room seed.
    EXPECT_EQ(table.state().phase, GuandanGamePhase::playing);
    EXPECT_EQ(table.state().dealerPlayerId, u"n"_s);
    // Two decks make 108 cards, 27 for each of the four players.
    EXPECT_EQ(table.state().localHand().size(), 27);

    // A second device, seen from e, gets the same log without the deal. As e is not the dealer it
    // does not deal by itself, which keeps it in the ready phase for the checks below.
    GuandanSessionController other{u"e"_s, GuandanParticipantRole::player};
    const auto feed = [&](const GuandanEventPtr &event) { return other.applyPublicEvent(event); };
    for (const auto &event : table.state().events) {
        if (event->type() != GuandanGameEventType::deal)
            feed(event);
    }
    EXPECT_EQ(other.state().phase, GuandanGamePhase::ready);
    auto notReady = gdEvent<GuandanPlayerReadyEvent>(u"unready"_s, u"s"_s, 30);
    notReady->playerId = u"s"_s;
    feed(notReady);
    EXPECT_EQ(other.state().phase, GuandanGamePhase::ready); // only a seat change or a leave resets
    auto seat = gdEvent<GuandanSeatChangedEvent>(u"seat"_s, u"w"_s, 31);
    seat->playerId = u"w"_s;
    seat->seat = GuandanSeat::north; // held by n: appended, nothing else
    // True means only that the event entered the log. The seat is taken, so w stays west and the
    // phase is untouched.
    EXPECT_TRUE(feed(seat));
    EXPECT_EQ(other.state().participantById(u"w"_s)->seat, GuandanSeat::west);
    EXPECT_EQ(other.state().phase, GuandanGamePhase::ready);
    auto left = gdEvent<GuandanPlayerLeftEvent>(u"left"_s, u"w"_s, 32);
    left->playerId = u"w"_s;
    feed(left);
    EXPECT_EQ(other.state().phase, GuandanGamePhase::waiting);
    EXPECT_FALSE(other.state().participantById(u"w"_s));
}

TEST_F(GuandanFoldTest, TributeDealsAndScoresMoveThePhase)
{
    // This table hides the fixture's own, and sent is not connected to it.
    auto table = gdTable({.north = "S3 S4",
                          .east = "H9 D5",
                          .south = "C3",
                          .west = "DA",
                          .phase = GuandanGamePhase::ready,
                          .turn = {}});
    auto deal = gdEvent<GuandanDealEvent>(u"deal-2"_s, u"n"_s, 20);
    deal->dealerPlayerId = u"n"_s;
    deal->currentTurnPlayerId = u"e"_s;
    deal->handsByPlayerId = {{u"n"_s, gdCards("S3 S4 S5")},
                             {u"e"_s, gdCards("H9 D5 D6")},
                             {u"s"_s, gdCards("C3")},
                             {u"w"_s, gdCards("DA SA")}};
    // The key pays tribute to the value: w owes n a card. Having such an entry is what makes the
    // deal lead to the tribute phase instead of straight to play.
    deal->tributeTargetsByPlayerId = {{u"w"_s, u"n"_s}};
    ASSERT_TRUE(table->applyPublicEvent(deal));
    const auto &state = table->state();
    EXPECT_EQ(state.phase, GuandanGamePhase::tribute);
    // The hands keep the order n, e, s, w in which the deal lists them; sorted keys would begin
    // with e.
    EXPECT_EQ(state.handsByPlayerId.keys(), (QStringList{u"n"_s, u"e"_s, u"s"_s, u"w"_s}));
    // The deal sets no hand counts, so the 2 is counted from w's cards, DA and SA.
    EXPECT_EQ(state.handCountsByPlayerId.valueOr(u"w"_s, {}), 2);
    EXPECT_TRUE(state.playedTurns.isEmpty());
    EXPECT_EQ(state.readyPlayerIds.size(), 4);

    table->tributeCardForPlayer(gdCard(u"SA"), u"w"_s);
    // The debt now runs the other way: n holds S3 S4 S5 SA and owes w a card. The tribute phase
    // lasts until that card is returned.
    EXPECT_EQ(table->state().pendingReturnTargetsByPlayerId.valueOr(u"n"_s, {}), u"w"_s);
    EXPECT_EQ(table->state().phase, GuandanGamePhase::tribute);
    table->returnLocalCard(gdCard(u"S3"));
    // With S3 given back no return is pending and play begins. The hands show both moves: w has DA
    // and S3, n has S4 S5 SA.
    EXPECT_EQ(table->state().phase, GuandanGamePhase::playing);
    EXPECT_EQ(table->state().handsByPlayerId.valueOr(u"w"_s, {}), gdCards("DA S3"));
    EXPECT_EQ(table->state().localHand(), gdCards("S4 S5 SA"));

    auto score = gdEvent<GuandanScoreEvent>(u"score-x"_s, u"e"_s, 40);
    score->teamScores = {{u"team-a"_s, 3}};
    score->nextLevelRank = GuandanRank::five;
    ASSERT_TRUE(table->applyPublicEvent(score)); // no round number: not a duplicate
    EXPECT_EQ(table->state().phase, GuandanGamePhase::scoring);
    EXPECT_EQ(table->state().levelRank, GuandanRank::five);
    auto late = gdEvent<GuandanPlayEvent>(u"late"_s, u"e"_s, 41);
    late->playerId = u"e"_s;
    late->cards = gdCards("D5");
    late->pattern = u"single"_s;
    late->primaryRank = GuandanRank::five;
    // The card is still in e's hand, but once the round is scored a play is refused and not even
    // logged.
    EXPECT_FALSE(table->applyPublicEvent(late));
    auto numbered = gdEvent<GuandanScoreEvent>(u"score-1"_s, u"e"_s, 42);
    numbered->roundSummary = GuandanRoundSummary{};
    numbered->roundSummary->roundNumber = 1;
    EXPECT_TRUE(table->applyPublicEvent(numbered));
    auto again = gdEvent<GuandanScoreEvent>(u"score-1b"_s, u"w"_s, 43);
    // The same round 1 comes with another event id, from another sender and in an archive instead
    // of a summary. It is still a duplicate, because the round number decides.
    again->roundArchive = GuandanRoundArchive{};
    again->roundArchive->summary.roundNumber = 1;
    EXPECT_FALSE(table->applyPublicEvent(again));
}

TEST_F(GuandanFoldTest, SnapshotReplacesTheTableButKeepsSeedCommitments)
{
    seatFour();
    auto commit = gdEvent<GuandanDealSeedCommitEvent>(u"commit-e"_s, u"e"_s, 5);
    commit->playerId = u"e"_s;
    // Taken from the table itself, so that the commitment belongs to the round about to be dealt.
    commit->roundId = table.currentDealRoundId();
    commit->commitment = u"c"_s;
    table.applyPublicEvent(commit);
    ASSERT_EQ(table.state().seedCommitmentsByPlayerId.size(), 1);
    auto snapshot = gdSnapshot({.north = "S3", .east = "S4", .south = "S5", .west = "S6"});
    // A count of 0 marks e as finished, even though the snapshot lists a card for that player.
    snapshot->handCountsByPlayerId.insert(u"e"_s, 0);
    snapshot->roundArchives.append(GuandanRoundArchive{});
    snapshot->roundArchives.last().summary.roundNumber = 1;
    ASSERT_TRUE(table.applyPublicEvent(snapshot));
    const auto &state = table.state();
    EXPECT_EQ(state.seedCommitmentsByPlayerId.valueOr(u"e"_s, {}), u"c"_s);
    EXPECT_EQ(state.finishedPlayerIds, QStringList{u"e"_s});
    // Only an archive was added to the snapshot; its summary is enough to fill the list of round
    // summaries.
    EXPECT_EQ(state.roundSummaries.size(), 1);
    EXPECT_EQ(state.handsByPlayerId.size(), 4); // n's own and the three shown to n
}

TEST_F(GuandanFoldTest, EventsAreCutForEachViewer)
{
    auto table = gdTable({.north = "S3", .east = "S4", .south = "S5", .west = "S6"});
    auto display = gdPlayer(u"display"_s, std::nullopt);
    display.role = GuandanParticipantRole::tableDisplay;
    auto joined = gdEvent<GuandanPlayerJoinedEvent>(u"join-display"_s, u"display"_s, 2);
    joined->participant = display;
    table->applyPublicEvent(joined);

    auto deal = gdEvent<GuandanDealEvent>(u"deal"_s, u"n"_s, 3);
    deal->dealerPlayerId = u"n"_s;
    deal->handsByPlayerId = {{u"n"_s, gdCards("S7")},
                             {u"e"_s, gdCards("S8")},
                             {u"s"_s, gdCards("S9")},
                             {u"w"_s, gdCards("S10")}};
    deal->handCountsByPlayerId = {{u"n"_s, 1}, {u"e"_s, 1}, {u"s"_s, 1}, {u"w"_s, 1}};
    // Cuts the same deal for a viewer and returns whose hands are left. The counts of all four
    // players and the event id must survive every cut, since only the cards are private.
    const auto handsFor = [&](const std::optional<QString> &viewer) {
        const GuandanEventPtr event = table->publicEventForViewer(deal, viewer);
        const auto *cut = event->as<GuandanDealEvent>();
        EXPECT_EQ(cut->handCountsByPlayerId.size(), 4);
        EXPECT_EQ(cut->eventId, u"deal"_s);
        return cut->handsByPlayerId.keys();
    };
    EXPECT_EQ(handsFor(u"e"_s), QStringList{u"e"_s});
    EXPECT_TRUE(handsFor(u"display"_s).isEmpty());
    EXPECT_TRUE(handsFor(std::nullopt).isEmpty());
    EXPECT_TRUE(handsFor(u"stranger"_s).isEmpty());
    // The field is left out of the JSON altogether, not written as an empty object.
    EXPECT_FALSE(
        table->publicEventForViewer(deal, u"display"_s)->toJson().contains("handsByPlayerId"));

    // South and the local north show their hands to the display.
    table->setLocalHandVisibleToViewer(true, u"display"_s);
    auto shown = gdEvent<GuandanHandVisibilityEvent>(u"show-s"_s, u"s"_s, 10);
    shown->ownerPlayerId = u"s"_s;
    shown->viewerParticipantId = u"display"_s;
    shown->isVisible = true;
    table->applyPublicEvent(shown);
    EXPECT_EQ(handsFor(u"display"_s), (QStringList{u"n"_s, u"s"_s}));
    auto snapshot = gdSnapshot({.north = "S3", .east = "S4", .south = "S5", .west = "S6"});
    snapshot->handVisibilityByViewerId.insert(u"display"_s, {u"w"_s});
    // The table's grants and the snapshot's own are joined.
    const GuandanEventPtr cutSnapshot = table->publicEventForViewer(snapshot, u"display"_s);
    const auto *cut = cutSnapshot->as<GuandanSnapshotEvent>();
    // The hands of n and s come from the table's grants, and w's from the snapshot's own entry.
    EXPECT_EQ(cut->handsByPlayerId.keys(), (QStringList{u"n"_s, u"s"_s, u"w"_s}));
    EXPECT_EQ(cut->handVisibilityByViewerId.keys(), QStringList{u"display"_s});

    // Hidden again: further deals reach the display without the hand.
    auto hidden = gdEvent<GuandanHandVisibilityEvent>(u"hide-s"_s, u"s"_s, 11);
    // isVisible is left at its default here, and that withdraws the grant.
    hidden->ownerPlayerId = u"s"_s;
    hidden->viewerParticipantId = u"display"_s;
    table->applyPublicEvent(hidden);
    EXPECT_EQ(handsFor(u"display"_s), QStringList{u"n"_s});

    // A receiving device folds only what its viewer may see.
    GuandanSessionController east{u"e"_s, GuandanParticipantRole::player};
    auto plain = gdSnapshot({.north = "S3", .east = "S4", .south = "S5", .west = "S6"}, u"e"_s);
    // Without grants, e may see no hand but its own.
    plain->handVisibilityByViewerId.clear();
    plain->phase = GuandanGamePhase::ready;
    east.applyPublicEvent(plain);
    // A copy, so that the new id does not alter the deal used above. It carries all four hands, of
    // which east must keep just one.
    auto fullDeal = std::make_shared<GuandanDealEvent>(*deal);
    fullDeal->eventId = u"deal-full"_s;
    ASSERT_TRUE(east.applyPublicEvent(fullDeal));
    EXPECT_EQ(east.state().handsByPlayerId.keys(), QStringList{u"e"_s});
}

TEST_F(GuandanFoldTest, DisposedControllerStillFoldsButSendsNothing)
{
    QSignalSpy changed(&table, &GuandanSessionController::changed);
    table.createLocalRoom({}, gdPlayer(u"n"_s, GuandanSeat::north), u"room-1"_s, u"T"_s);
    const auto published = changed.count();
    // The event for the new room is still queued at this point, as the loop has not run since.
    // Disposing must drop it as well as anything created later.
    table.dispose();
    table.playLocalBanterPhrase(u"hello"_s);
    QCoreApplication::processEvents();
    // The room's creation and the banter are both in the log, so state() stays current even though
    // no change is announced any more.
    EXPECT_EQ(table.state().events.size(), 2);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(changed.count(), published);
}
