// Events from other devices are checked against the table before they are
// folded; refused ones leave one fingerprinted diagnostic line each.
#include "guandan_test_tables.h"
#include "platform/text_format.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Sends events from other players to a session controller in the middle of a round and checks
// which are folded and what is logged for those refused. Most tests go through the fixture: a
// builder makes the event, refusal() passes it through JSON to the host's table and turns the
// outcome into text, read from the lines the message handler captured. The table is shared within
// a test, so an accepted event changes what the following ones are checked against, and their
// order matters. Two tests build a further controller, for a table not yet dealt and for a device
// that cannot see the hands.
QStringList capturedLines;

// Qt takes a plain function as its message handler, with no room for captured state, so the lines
// go to a variable at file scope, cleared before each use.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines.append(message);
}

class GuandanPeerEventsTest : public ::testing::Test
{
protected:
    // The handler is process-wide, so the one found at setup is kept and put back in TearDown, or
    // later tests would keep writing here.
    QtMessageHandler previous = nullptr;
    // North's device dealt: it knows every hand.
    std::unique_ptr<GuandanSessionController> host = gdTable(
        {.north = "S3 S4", .east = "S5 S6 S7", .south = "S8 S9", .west = "S10 SJ", .turn = u"e"_s});

    void SetUp() override
    {
        capturedLines.clear();
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    // The sender is the player, and the pattern is claimed as a single with the first card's rank,
    // even for several cards. Cases that need another claim change it afterwards.
    std::shared_ptr<GuandanPlayEvent> play(const QString &id, const QString &player,
                                           const char *cards, qint64 sequence)
    {
        auto event = gdEvent<GuandanPlayEvent>(id, player, sequence);
        event->playerId = player;
        event->cards = gdCards(cards);
        event->pattern = u"single"_s;
        event->primaryRank = gdCards(cards).first().rank;
        return event;
    }

    // Gives "accepted", the logged lines, or "silent" for an event refused without a line. The
    // lines are cleared first, so the answer concerns this event alone. The trip through JSON
    // makes the controller see what a real peer's event would be after reading.
    QString refusal(const GuandanEventPtr &event)
    {
        capturedLines.clear();
        if (host->applyPublicEvent(GuandanGameEvent::fromJson(overTheWire(event->toJson()))))
            return u"accepted"_s;
        return capturedLines.isEmpty() ? u"silent"_s : capturedLines.join(u'\n');
    }
};

} // namespace

TEST_F(GuandanPeerEventsTest, RoundActionsMustFollowTheRules)
{
    // East is to play with S5 S6 S7, and each case breaks one rule against that. None is folded,
    // so the turn and the hands are the same for each.
    const struct
    {
        const char *name;
        GuandanEventPtr event;
        const char *reason;
    } cases[] = {
        {"out of turn", play(u"x1"_s, u"s"_s, "S8", 10), "It is not this player turn."},
        {"not in the hand", play(u"x2"_s, u"e"_s, "SA", 11), "not in the local hand"},
        {"the same card twice", play(u"x3"_s, u"e"_s, "S5 S5", 12), "not in the local hand"},
        {"no play", play(u"x4"_s, u"e"_s, "S5 S6", 13), "do not form a supported"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(c.event).contains(QString::fromLatin1(c.reason)));
    }
    // The S5 is in east's hand and a legal lead; only the claimed pattern disagrees with the
    // cards.
    auto forged = play(u"x5"_s, u"e"_s, "S5", 14);
    forged->pattern = u"joker_bomb"_s;
    EXPECT_TRUE(refusal(forged).contains(u"pattern-mismatch"_s));
    // East is on turn but nothing lies on the table yet, and the player who leads has to play.
    auto pass = gdEvent<GuandanPassEvent>(u"x6"_s, u"e"_s, 15);
    pass->playerId = u"e"_s;
    EXPECT_TRUE(refusal(pass).contains(u"Cannot pass before a table play is active."_s));

    // A refused event is folded once it fits: south's play arriving before
    // east's is taken after it.
    auto early = play(u"s-play"_s, u"s"_s, "S8", 21);
    EXPECT_NE(refusal(early), u"accepted"_s);
    EXPECT_EQ(refusal(play(u"e-play"_s, u"e"_s, "S5", 20)), u"accepted"_s);
    EXPECT_EQ(refusal(early), u"accepted"_s);
    // After east and south have each played once, the turn is west's.
    EXPECT_EQ(host->state().currentTurnPlayerId, u"w"_s);
}

// Tries a new deal and lineup changes while a round is running, then a play on a table where no
// round has begun.
TEST_F(GuandanPeerEventsTest, EventsMustFitTheTablesPhaseAndOnlyItsHostDeals)
{
    // The table was dealt by north, its host; east is to play.
    const auto deal = [&](const QString &id, const QString &dealer, qint64 sequence) {
        auto event = gdEvent<GuandanDealEvent>(id, dealer, sequence);
        event->dealerPlayerId = dealer;
        event->currentTurnPlayerId = dealer;
        for (const auto &player : {u"n"_s, u"e"_s, u"s"_s, u"w"_s})
            event->handCountsByPlayerId.insert(player, 27);
        // The dealer's hand holds four cards, so its count of 27 is overwritten with 4 below to
        // keep hand and count in agreement.
        event->handsByPlayerId.insert(dealer, gdCards("sj sj' bj bj'"));
        event->handCountsByPlayerId.insert(dealer, 4);
        return event;
    };
    auto ready = gdEvent<GuandanPlayerReadyEvent>(u"r1"_s, u"e"_s, 51);
    ready->playerId = u"e"_s;
    ready->isReady = true;
    auto seat = gdEvent<GuandanSeatChangedEvent>(u"m1"_s, u"e"_s, 52);
    seat->playerId = u"e"_s;
    seat->seat = GuandanSeat::north;
    const struct
    {
        const char *name;
        GuandanEventPtr event;
        const char *reason;
    } cases[] = {
        {"a deal from a player who is not the host", deal(u"d1"_s, u"e"_s, 50),
         "deal-not-from-host"},
        {"the host dealing again mid-round", deal(u"d2"_s, u"n"_s, 50), "deal-out-of-phase"},
        {"getting ready mid-round", ready, "lineup-after-the-deal"},
        {"moving seats mid-round", seat, "lineup-after-the-deal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(c.event).contains(QString::fromLatin1(c.reason)));
    }
    EXPECT_EQ(host->state().phase, GuandanGamePhase::playing);
    // East still has its three cards: a folded deal would have left it 4 as dealer, or 27 with
    // north dealing.
    EXPECT_EQ(host->state().handCountFor(u"e"_s), 3);

    // Before any deal nothing is played, whatever the cards.
    GuandanSessionController waiting{u"n"_s, GuandanParticipantRole::player};
    waiting.createLocalRoom({}, gdPlayer(u"n"_s, GuandanSeat::north), u"room-1"_s, u"T"_s);
    for (const char *player : {"e", "s", "w"}) {
        const QString id = QString::fromLatin1(player);
        auto joined = gdEvent<GuandanPlayerJoinedEvent>(u"join-"_s + id, id, 2);
        joined->participant = gdPlayer(id, std::nullopt);
        ASSERT_TRUE(waiting.applyPublicEvent(joined));
    }
    // refusal() speaks to the fixture's host, so this part applies the event directly and has to
    // clear the captured lines itself.
    capturedLines.clear();
    EXPECT_FALSE(waiting.applyPublicEvent(play(u"early"_s, u"e"_s, "H3", 9)));
    EXPECT_TRUE(capturedLines.join(u'\n').contains(u"before-the-deal"_s));
    EXPECT_EQ(waiting.state().phase, GuandanGamePhase::waiting);
    EXPECT_TRUE(waiting.state().playedTurns.isEmpty());
}

// South's device knows how many cards east holds but not which, so it can check a play only
// against that number.
TEST_F(GuandanPeerEventsTest, ADeviceThatCannotSeeAHandChecksItsCount)
{
    GuandanSessionController client{u"s"_s, GuandanParticipantRole::player};
    auto plain = gdSnapshot(
        {.north = "S3 S4", .east = "S5 S6 S7", .south = "S8 S9", .west = "S10 SJ", .turn = u"e"_s},
        u"s"_s);
    // With the visibility entries gone, the client has no sight of east's hand to compare a play
    // with.
    plain->handVisibilityByViewerId.clear();
    client.applyPublicEvent(plain);
    // Four cards against the three counted for east.
    EXPECT_FALSE(client.applyPublicEvent(play(u"four"_s, u"e"_s, "SA SA' DA HA", 3)));
    // The ace is not among east's dealt cards, yet this device cannot tell and accepts it; the
    // count goes from 3 to 2.
    EXPECT_TRUE(client.applyPublicEvent(play(u"one"_s, u"e"_s, "SA", 4)));
    EXPECT_EQ(client.state().handCountFor(u"e"_s), 2);
}

TEST_F(GuandanPeerEventsTest, SendersSeatsTeamsAndReplaysAreChecked)
{
    auto ownerless = gdEvent<GuandanHandVisibilityEvent>(u"v1"_s, u"e"_s, 30);
    ownerless->ownerPlayerId = u"s"_s; // east cannot show south's hand
    ownerless->viewerParticipantId = u"e"_s;
    ownerless->isVisible = true;
    EXPECT_TRUE(refusal(ownerless).contains(u"actor-is-not-sender"_s));

    auto intruder = gdEvent<GuandanPlayerJoinedEvent>(u"j1"_s, u"x"_s, 31);
    intruder->participant = gdPlayer(u"x"_s, GuandanSeat::north);
    EXPECT_TRUE(refusal(intruder).contains(u"seat-taken"_s));
    // The same join without the seat north already holds is accepted, with a team but no seat. It
    // keeps sequence 31, which the refused attempt did not use up.
    intruder->eventId = u"j2"_s;
    intruder->participant.seat.reset();
    intruder->participant.teamId = u"team-b"_s;
    EXPECT_EQ(refusal(intruder), u"accepted"_s);
    // A player already at the table may not use a second join to change its name.
    auto rewrite = gdEvent<GuandanPlayerJoinedEvent>(u"j3"_s, u"n"_s, 32);
    rewrite->participant = gdPlayer(u"n"_s, GuandanSeat::north);
    rewrite->participant.displayName = u"someone else"_s;
    EXPECT_TRUE(refusal(rewrite).contains(u"rejoin-changes-participant"_s));
    auto mismatched = gdEvent<GuandanPlayerJoinedEvent>(u"j4"_s, u"y"_s, 33);
    mismatched->participant = gdPlayer(u"y"_s, std::nullopt);
    mismatched->participant.seat = GuandanSeat::east;
    // East belongs to team-b, so this pairing contradicts itself, and being a spectator does not
    // excuse it.
    mismatched->participant.teamId = u"team-a"_s;
    mismatched->participant.role = GuandanParticipantRole::spectator;
    EXPECT_TRUE(refusal(mismatched).contains(u"team-does-not-match-seat"_s));

    auto teams = gdEvent<GuandanTeamsAssignedEvent>(u"t1"_s, u"n"_s, 34);
    teams->participants = {
        gdPlayer(u"n"_s, GuandanSeat::north), gdPlayer(u"e"_s, GuandanSeat::east),
        gdPlayer(u"s"_s, GuandanSeat::south), gdPlayer(u"w"_s, GuandanSeat::west)};
    // North and south form team-a, east and west team-b; moving west alone breaks that rule.
    teams->participants[3].teamId = u"team-a"_s;
    EXPECT_TRUE(refusal(teams).contains(u"team-does-not-match-seat"_s));
    EXPECT_EQ(refusal(teams), u"silent"_s); // refused again, logged once
    teams->eventId = u"t2"_s;
    teams->participants[3].teamId = u"team-b"_s;
    // East is put on north's seat with north's team, so each entry agrees with itself. The fault
    // shows only across the list: two players at north and nobody at east.
    teams->participants[1].seat = GuandanSeat::north;
    teams->participants[1].teamId = u"team-a"_s;
    EXPECT_TRUE(refusal(teams).contains(u"teams-not-a-lineup"_s));
    teams->eventId = u"t3"_s;
    // With east restored the lineup is whole and is accepted, again under sequence 34, which the
    // two refused attempts shared.
    teams->participants[1] = gdPlayer(u"e"_s, GuandanSeat::east);
    EXPECT_EQ(refusal(teams), u"accepted"_s);

    // Another id with the sender, type and sequence of an accepted event.
    auto banter = gdEvent<GuandanBanterEvent>(u"b1"_s, u"w"_s, 40);
    banter->playerId = u"w"_s;
    EXPECT_EQ(refusal(banter), u"accepted"_s);
    // A full copy, so sender, type and sequence 40 match the accepted event and only the id
    // differs. A new id does not get it past the check.
    auto replay = std::make_shared<GuandanBanterEvent>(*banter);
    replay->eventId = u"b1-again"_s;
    const QString line = refusal(replay);
    EXPECT_TRUE(line.contains(u"replayed-sequence"_s));
    // The line identifies the sender by fingerprint and leaves the event id out, so a log can be
    // matched to a player without quoting the ids it received.
    EXPECT_TRUE(line.contains(diagnosticFingerprint(u"w"_s)));
    EXPECT_FALSE(line.contains(u"b1-again"_s));
    EXPECT_EQ(refusal(banter), u"silent"_s); // the same event again is a plain duplicate
}
