// Setting a table up: rooms, joins, seats, teams, readiness and the first deal.
#include "domain/guandan/guandan_deal_seed_proof.h"
#include "guandan_test_tables.h"
#include "support/await.h"
#include "support/guandan_table_harness.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the log, so `last()` on the result is the latest event of that type. It
// returns the same pointers the log holds, which lets a caller find an event's index by comparing
// pointers.
QList<GuandanEventPtr> eventsOfType(const GuandanSessionState &state, GuandanGameEventType type)
{
    QList<GuandanEventPtr> found;
    for (const auto &event : state.events) {
        if (event->type() == type)
            found.append(event);
    }
    return found;
}

} // namespace

TEST(GuandanRoomCommands, CreatingARoomSeatsTheHostAndNamesTheRoom)
{
    GuandanSessionController table{u"alice"_s, GuandanParticipantRole::player};
    // The host comes without a seat and is given south, which puts it in team-a. The spaces around
    // the room id are dropped before it is stored.
    table.createLocalRoom({}, gdPlayer(u"alice"_s, std::nullopt), u"  room-7 "_s, u"Mine"_s);
    const auto host = table.state().participantById(u"alice"_s);
    EXPECT_EQ(host->seat, GuandanSeat::south);
    EXPECT_EQ(host->teamId, u"team-a"_s);
    EXPECT_EQ(table.state().roomId, u"room-7"_s);
    EXPECT_EQ(table.state().events.first()->eventId, u"local-alice-1-room"_s);
    // A session that is already in a room must use leaveAndCreateLocalRoom instead, as the next
    // step does.
    EXPECT_EQ(gdRefusal([&] { table.createLocalRoom({}, *host, {}, u"Again"_s); }),
              u"Leave the current Guandan room before creating a new room."_s);

    // A blank room id counts as none, so one is generated: "guandan-" and at least sixteen digits.
    // The log starts again with the new room, which is why it holds one event and the sequence is
    // back at 1.
    table.leaveAndCreateLocalRoom({}, *host, u"   "_s, u"Next"_s);
    EXPECT_TRUE(
        QRegularExpression(u"^guandan-\\d{16,}$"_s).match(*table.state().roomId).hasMatch());
    EXPECT_EQ(table.state().events.size(), 1);
    EXPECT_EQ(table.state().events.first()->sequence, 1);

    // A table display has no player id, so its role alone must stop it before the room is made.
    GuandanSessionController display{std::nullopt, GuandanParticipantRole::tableDisplay, u"d"_s};
    EXPECT_EQ(gdRefusal([&] { display.createLocalRoom({}, *host, {}, u"X"_s); }),
              u"Only player sessions can create rooms."_s);
}

TEST(GuandanRoomCommands, JoinsLeavesAndDiscoveredParticipants)
{
    GuandanSessionController table{u"n"_s, GuandanParticipantRole::player};
    QList<GuandanEventPtr> sent;
    // Records what the session sends out, which is less than what it logs: events about discovered
    // participants stay local.
    QObject::connect(&table, &GuandanSessionController::outboundEvent,
                     [&](const GuandanEventPtr &event) { sent.append(event); });
    table.createLocalRoom({}, gdPlayer(u"n"_s, GuandanSeat::north), u"r"_s, u"T"_s);
    table.joinLocalParticipant(gdPlayer(u"e"_s, GuandanSeat::east), u"r"_s);
    // The second join names another seat, yet it neither moves e nor sends an event.
    table.joinLocalParticipant(gdPlayer(u"e"_s, GuandanSeat::west), u"r"_s); // already there
    table.applyDiscoveredParticipant(gdPlayer(u"bot"_s, GuandanSeat::south, true));
    EXPECT_EQ(table.state().events.last()->eventId, u"peer-bot-joined"_s);
    table.leaveLocalParticipant(u"bot"_s);
    table.leaveLocalParticipant(u"nobody"_s);
    // A participant that left can be found again.
    table.applyDiscoveredParticipant(gdPlayer(u"bot"_s, GuandanSeat::south, true));
    EXPECT_TRUE(table.state().participantById(u"bot"_s));
    // The first discovery is still in the log under "peer-bot-joined", so the second needs the
    // suffix to have an id of its own.
    EXPECT_EQ(table.state().events.last()->eventId, u"peer-bot-joined-1"_s);
    // Lets queued deliveries run first, so that `sent` is complete when it is read.
    QCoreApplication::processEvents();
    QStringList ids;
    for (const auto &event : sent)
        ids.append(event->eventId);
    // The number in each id jumps from 2 to 4 because the bot's discovery is logged in between
    // without being sent. Leaving as "nobody" adds nothing.
    EXPECT_EQ(ids,
              (QStringList{u"local-n-1-room"_s, u"local-n-2-join-e"_s, u"local-n-4-leave-bot"_s}));
}

TEST(GuandanRoomCommands, SeatsAndTeams)
{
    GuandanSessionController table{u"carol"_s, GuandanParticipantRole::player};
    // The room check comes before any look at the seats, as there is no participant to move yet.
    EXPECT_EQ(gdRefusal([&] { table.changeLocalSeat(GuandanSeat::east); }),
              u"Join the room before choosing a seat."_s);
    table.createLocalRoom({}, gdPlayer(u"carol"_s, GuandanSeat::west), u"r"_s, u"T"_s);
    // With carol on west, this puts bob opposite her and alice opposite dave, so choosing alice
    // below has to move players.
    for (const auto &[id, seat] :
         {std::pair{u"alice"_s, GuandanSeat::north}, std::pair{u"bob"_s, GuandanSeat::east},
          std::pair{u"dave"_s, GuandanSeat::south}})
        table.joinLocalParticipant(gdPlayer(id, seat), u"r"_s);
    EXPECT_EQ(gdRefusal([&] { table.changeLocalSeat(GuandanSeat::north); }),
              u"That seat is already occupied."_s);
    table.markLocalReady();
    table.changeLocalSeat(GuandanSeat::west); // its own seat: allowed, and unready
    EXPECT_FALSE(table.state().readyPlayerIds.contains(u"carol"_s));

    EXPECT_EQ(gdRefusal([&] { table.assignLocalTeammate(u"carol"_s); }),
              u"A player cannot choose themself as teammate."_s);
    EXPECT_EQ(gdRefusal([&] { table.assignLocalTeammate(u"zed"_s); }),
              u"Selected teammate must be in this room."_s);
    // Carol goes from west to north and alice from north to the facing south seat, which makes
    // them team-a. Bob stays on east and dave takes the west seat that carol left, which makes
    // them team-b.
    table.assignLocalTeammate(u"alice"_s);
    QStringList lineup;
    for (const auto &player : table.state().players())
        lineup.append(player.id + u':' + toWire(*player.seat) + u':' + *player.teamId);
    EXPECT_EQ(lineup.join(u' '),
              u"carol:north:team-a alice:south:team-a bob:east:team-b dave:west:team-b"_s);

    // The same table state picks the same random teammate.
    GuandanSessionController twin{u"carol"_s, GuandanParticipantRole::player};
    // Replaying the whole log in order brings the twin to the same state. The random choice may
    // then depend on nothing but that state, or the two tables would seat players differently.
    for (const auto &event : table.state().events)
        twin.applyPublicEvent(event);
    table.assignRandomLocalTeammate();
    twin.assignRandomLocalTeammate();
    // Whoever is drawn as partner, the player who asked keeps the north seat.
    EXPECT_EQ(table.state().participantById(u"carol"_s)->seat, GuandanSeat::north);
    QStringList a, b;
    for (const auto &p : table.state().players())
        a.append(p.id + toWire(*p.seat));
    for (const auto &p : twin.state().players())
        b.append(p.id + toWire(*p.seat));
    EXPECT_EQ(a, b);

    GuandanSessionController lonely{u"x"_s, GuandanParticipantRole::player};
    lonely.createLocalRoom({}, gdPlayer(u"x"_s, GuandanSeat::north), u"r"_s, u"T"_s);
    // Alone there is nobody to draw from. With y in the room there is a candidate, and the refusal
    // below is about the number of players instead.
    EXPECT_EQ(gdRefusal([&] { lonely.assignRandomLocalTeammate(); }),
              u"No teammate candidate is available."_s);
    lonely.joinLocalParticipant(gdPlayer(u"y"_s, GuandanSeat::east), u"r"_s);
    EXPECT_EQ(gdRefusal([&] { lonely.assignLocalTeammate(u"y"_s); }),
              u"Four players are required before choosing teams."_s);
}

TEST(GuandanRoomCommands, SettingsVisibilityBanterAndTheirRefusals)
{
    GuandanSessionController table{u"n"_s, GuandanParticipantRole::player};
    table.changeLocalRoomSettings({}, std::nullopt); // unchanged: nothing, even without a room
    EXPECT_EQ(gdRefusal([&] { table.changeLocalRoomSettings({.robotCount = 2}); }),
              u"Create or join a room before changing room settings."_s);
    table.createLocalRoom({}, gdPlayer(u"n"_s, GuandanSeat::north), u"r"_s, u"Guandan Room"_s);
    // The outer spaces go first and do not count towards the limit. The remaining 30 characters
    // are then cut to 24, which ends the title inside "characters".
    table.changeLocalRoomSettings({}, u"  A title of thirty characters!! "_s);
    EXPECT_EQ(table.state().title, u"A title of thirty charac"_s);
    EXPECT_EQ(gdRefusal([&] { table.setLocalHandVisibleToViewer(true, QString()); }),
              u"Viewer participant id is required."_s);
    // A phrase id of spaces is refused just like a missing one.
    EXPECT_EQ(gdRefusal([&] { table.playLocalBanterPhrase(u"  "_s); }),
              u"Banter phrase id is required."_s);
    table.playLocalBanterPhrase(u"nice_play"_s);
    EXPECT_EQ(table.state().events.last()->type(), GuandanGameEventType::banter);

    // This session has no player id, only a viewer id, so the role check must answer before
    // anything looks for a seat or a hand.
    GuandanSessionController spectator{std::nullopt, GuandanParticipantRole::spectator, u"v"_s};
    EXPECT_EQ(gdRefusal([&] { spectator.markLocalReady(); }),
              u"Only player sessions can perform player actions."_s);
    EXPECT_EQ(gdRefusal([&] { spectator.setLocalPlayerId(u"p"_s); }),
              u"Only player sessions can be assigned a player id."_s);
    // The role is right this time, so the refusal comes from the next check, the missing seat. It
    // has not joined a room either.
    GuandanSessionController seatless{u"s"_s, GuandanParticipantRole::player};
    EXPECT_EQ(gdRefusal([&] { seatless.markLocalReady(); }),
              u"Choose a seat before getting ready."_s);
}

TEST(GuandanRoomCommands, FourHumansDealOnTheFourthRevealWithTheProof)
{
    GuandanTableHarness table({u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s});
    table.seatAndReady();
    // The four sessions exchange their commitments and reveals through the harness, so the deal
    // does not reach all of them at once. Checking only the host would leave the other three
    // possibly still in the ready phase.
    ASSERT_TRUE(waitUntil([&] {
        for (qsizetype i = 0; i < 4; ++i) {
            if (table.controller(i).state().phase != GuandanGamePhase::playing)
                return false;
        }
        return true;
    }));
    const auto &host = table.controller(0).state();
    const auto reveals = eventsOfType(host, GuandanGameEventType::dealSeedReveal);
    const auto deals = eventsOfType(host, GuandanGameEventType::deal);
    ASSERT_EQ(reveals.size(), 4);
    ASSERT_EQ(deals.size(), 1);
    // The deal follows the fourth reveal.
    qsizetype lastReveal = 0, deal = 0;
    // Finds both positions by comparing pointers. Both start at 0, so if neither were found the
    // check below would fail rather than pass.
    for (qsizetype i = 0; i < host.events.size(); ++i) {
        if (host.events[i] == reveals.last())
            lastReveal = i;
        if (host.events[i] == deals.first())
            deal = i;
    }
    // Being neighbours in the log shows that the host deals as soon as it has the last reveal,
    // with no other event in between.
    EXPECT_EQ(deal, lastReveal + 1);
    const auto *dealt = deals.first()->as<GuandanDealEvent>();
    EXPECT_EQ(dealt->roundId, u"round-1-2"_s);
    EXPECT_EQ(dealt->seedCommitmentsByPlayerId.size(), 4);
    // Recomputes the hash from what the deal itself publishes, the four reveals, with the room and
    // round ids. Any player can repeat this check, and it fails if the deal carries other reveals
    // than the ones that were hashed.
    EXPECT_EQ(dealt->seedHash, GuandanDealSeedProof::seedHashFor(dealt->seedRevealsByPlayerId,
                                                                 table.roomId(), u"round-1-2"_s));
    // Two decks with jokers make 108 cards, so each of four players gets 27. The loop starts at 1
    // because the host is index 0, and this is about the hand arriving on the other devices.
    for (qsizetype i = 1; i < 4; ++i)
        EXPECT_EQ(table.controller(i).state().localHand().size(), 27);
    EXPECT_TRUE(table.problems().isEmpty()) << table.problems().join(u'\n').toStdString();
}

TEST(GuandanRoomCommands, TheHostWaitsForARemoteRevealThatMatchesItsCommitment)
{
    GuandanSessionController host{u"n"_s, GuandanParticipantRole::player};
    // Derived seeds make the host's own part of the deal repeatable; the nonces for s below are
    // random on purpose.
    host.setDealSeedSource(GuandanSessionController::derivedDealSeeds());
    host.createLocalRoom({}, gdPlayer(u"n"_s, GuandanSeat::north), u"r"_s, u"T"_s);
    host.applyDiscoveredParticipant(gdPlayer(u"e"_s, GuandanSeat::east, true));
    // Only s joins as a player with its own device. The test sends no commitment or reveal for e
    // and w, and the deal still ends with four reveals, so the host supplies theirs.
    host.joinLocalParticipant(gdPlayer(u"s"_s, GuandanSeat::south), u"r"_s);
    host.applyDiscoveredParticipant(gdPlayer(u"w"_s, GuandanSeat::west, true));
    // Read once and used for the commitment and both reveals, because the commitment is computed
    // over the round id. With a different round the right nonce would no longer match.
    const QString round = host.currentDealRoundId();
    const QString nonce = GuandanDealSeedProof::randomNonce();
    auto commit = gdEvent<GuandanDealSeedCommitEvent>(u"c-s"_s, u"s"_s, 10);
    commit->roomId = u"r"_s;
    commit->playerId = u"s"_s;
    commit->roundId = round;
    // Ties the nonce to this player, room and round. It is applied before anyone is ready, so the
    // host already holds it when the reveal arrives.
    commit->commitment = GuandanDealSeedProof::commitmentFor(nonce, u"s"_s, u"r"_s, round);
    host.applyPublicEvent(commit);
    // Each event needs its own id, hence the player id at the end.
    for (const auto &id : {u"e"_s, u"s"_s, u"w"_s}) {
        auto ready = gdEvent<GuandanPlayerReadyEvent>(u"ready-"_s + id, id, 11);
        ready->roomId = u"r"_s;
        ready->playerId = id;
        ready->isReady = true;
        host.applyPublicEvent(ready);
    }
    // The host is the last of the four to get ready. It still stays in the ready phase, because s
    // has committed and not yet revealed.
    host.markLocalReady();
    EXPECT_EQ(host.state().phase, GuandanGamePhase::ready);
    auto wrong = gdEvent<GuandanDealSeedRevealEvent>(u"r-s-bad"_s, u"s"_s, 30);
    wrong->roomId = u"r"_s;
    wrong->playerId = u"s"_s;
    wrong->roundId = round;
    // A fresh nonce does not match the commitment for s. The reveal must leave no trace: it is not
    // stored and does not start the deal.
    wrong->nonce = GuandanDealSeedProof::randomNonce();
    host.applyPublicEvent(wrong);
    EXPECT_FALSE(host.state().seedRevealsByPlayerId.contains(u"s"_s));
    EXPECT_EQ(host.state().phase, GuandanGamePhase::ready);
    // A new event id and a later sequence keep this reveal apart from the rejected one. Only the
    // nonce decides between them, as player, room and round are the same.
    auto right = gdEvent<GuandanDealSeedRevealEvent>(u"r-s"_s, u"s"_s, 31);
    right->roomId = u"r"_s;
    right->playerId = u"s"_s;
    right->roundId = round;
    right->nonce = nonce;
    host.applyPublicEvent(right);
    // The deal happens inside applyPublicEvent, so there is nothing to wait for.
    EXPECT_EQ(host.state().phase, GuandanGamePhase::playing);
    const auto *deal = host.state().events.last()->as<GuandanDealEvent>();
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->seedRevealsByPlayerId.valueOr(u"s"_s, {}), nonce);
    EXPECT_EQ(deal->seedRevealsByPlayerId.size(), 4);
}

TEST(GuandanRoomCommands, HiddenHandsCannotBeRecomputedFromPublicSeeds)
{
    // Two tables in the same state: with derived seeds they deal alike, with
    // the default secure seeds they do not.
    const auto firstHand = [](GuandanSessionController::DealSeedSource seeds) {
        // Every call builds a new table with one player and three others, so two calls have only
        // the seed source in common. No wait is needed, as no other device has to reveal. The hand
        // of player-2 is read from the first session, which holds the hands it dealt.
        GuandanTableHarness table({u"player-1"_s}, {u"player-2"_s, u"player-3"_s, u"player-4"_s},
                                  seeds);
        table.seatAndReady();
        return table.controller(0).state().handsByPlayerId.valueOr(u"player-2"_s, {});
    };
    const auto derived = GuandanSessionController::derivedDealSeeds();
    const auto secure = GuandanSessionController::secureDealSeeds();
    EXPECT_EQ(firstHand(derived), firstHand(derived));
    // A missing hand would read as an empty list, and two empty lists are equal. The size shows
    // that the comparison above was between real hands.
    EXPECT_EQ(firstHand(derived).size(), 27);
    // Secure seeds differ from call to call even though the public table state is the same. Equal
    // hands by chance are too unlikely to matter, and two empty hands would fail here as well.
    EXPECT_NE(firstHand(secure), firstHand(secure));
}
