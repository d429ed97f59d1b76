// A moderated Werewolf room and the seats of other devices, on the shared
// table session with every timer on one fake clock: seats that go quiet are
// played by the moderator's fill-in and named away everywhere, a device
// started again retakes its seat with its role and life, a seat leaves a
// table whose host went, a join is sent again until answered, and an action
// the host never answered is sent again, checked and given up.
#include "application/gamehub/lan_frame_outbox.h"
#include "application/werewolf/werewolf_lan_room_host.h"
#include "application/werewolf/werewolf_lan_table_client.h"
#include "application/werewolf/werewolf_room_scan.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/game_test_helpers.h"
#include "support/lan_table_time.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Outcome = WerewolfLanTableClient::Outcome;
using Type = WerewolfActionIntentType;

namespace {

QString typeOf(const Json &frame)
{
    return gamejson::frameText(frame, "type").value_or(QString());
}

QStringList awayIn(const Json &frame)
{
    QStringList away;
    if (const Json *ids = gamejson::fieldValue(frame, "awayPlayerIds"))
        for (const Json &id : *ids)
            away.append(id.get<QString>());
    return away;
}

// A host moderating a game of five dealt from the fixed seed, and guests
// that join it in order ("g1" takes player-1, ...); every timer runs on
// one fake clock.
class Table
{
public:
    explicit Table(std::optional<QString> joinSecret = std::nullopt)
        : engine(playerNames(5), {WerewolfGameVariant::werewolf, 5, std::nullopt, true, true},
                 [] { return WerewolfRules::demoSeed; })
    {
        LanGameBus::Peer &hostPeer = bus.addPeer(u"host"_s, u"HOST"_s);
        WerewolfLanRoomHost::Options options;
        options.hostDeviceId = u"host"_s;
        options.hostName = u"HOST"_s;
        options.hostPublicKey = hostPeer.publicKey();
        options.clock = clock;
        options.joinSecret = joinSecret;
        options.diagnostics = &diagnostics;
        host = std::make_unique<WerewolfLanRoomHost>(engine, hostPeer, options);
        hostPeer.onFrame = [this](const LanGameFrame &frame) {
            if (host)
                host->takeFrame(lanFrameAs<WerewolfLanFrame>(frame));
        };
        host->open();
        bus.settle();
    }

    WerewolfLanRoomAnnouncement room() const
    {
        const Json frame = host->roomFrame();
        WerewolfLanRoomAnnouncement announcement;
        announcement.room = WerewolfLanRoom::fromJson(frame["room"]);
        announcement.roomToken = frame["roomToken"].get<QString>();
        announcement.hostDeviceId = u"host"_s;
        announcement.hostName = u"HOST"_s;
        return announcement;
    }

    // A guest's program, started (again) as the running copy `instance`.
    WerewolfLanTableClient &start(const QString &id, const QString &instance)
    {
        LanGameBus::Peer &peer = bus.peer(id) ? *bus.peer(id) : bus.addPeer(id, id.toUpper());
        peer.setInstanceId(instance);
        bus.setDown(id, false);
        WerewolfLanTableClient::Options options;
        options.clock = clock;
        options.sender = {id, id.toUpper(), u"linux"_s, peer.publicKey()};
        auto client = std::make_unique<WerewolfLanTableClient>(peer, options);
        WerewolfLanTableClient *raw = client.get();
        peer.onFrame = [raw](const LanGameFrame &frame) { raw->handleFrame(frame); };
        guests[id] = std::move(client);
        return *raw;
    }

    WerewolfLanTableClient &join(const QString &id)
    {
        WerewolfLanTableClient &guest = start(id, id + u"-1"_s);
        guest.join(room());
        bus.settle();
        return guest;
    }

    void seatEveryone()
    {
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(join(u"g%1"_s.arg(i)).binding().isAtTable()) << i;
    }

    WerewolfLanTableClient &guest(const QString &id) { return *guests.at(id); }
    // The device seated at the first seat of the role (seats follow the joins).
    QString deviceOf(WerewolfRole role) const
    {
        for (const WerewolfPlayer &player : engine.state().players) {
            if (player.role == role)
                return u"g"_s + player.id.mid(7);
        }
        return {};
    }
    static QString playerOf(const QString &device) { return u"player-"_s + device.mid(1); }

    void pass(std::chrono::milliseconds span, std::chrono::milliseconds step = 500ms)
    {
        passAtTable(*clock, bus, span, step);
    }

    // The first night, filled in by the moderator, takes a seat.
    void playFirstNight()
    {
        engine.autoFillNightActions();
        ASSERT_TRUE(engine.resolveNight());
        bus.settle();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    LanGameBus bus;
    WerewolfLanDiagnostics diagnostics;
    WerewolfSessionController engine;
    std::unique_ptr<WerewolfLanRoomHost> host;
    std::map<QString, std::unique_ptr<WerewolfLanTableClient>> guests;
};

} // namespace

TEST(WerewolfLanSession, AQuietSeatIsPlayedByTheFillInAndShownAwayUntilItsDeviceIsBack)
{
    Table table;
    table.seatEveryone();
    const QString seer = table.deviceOf(WerewolfRole::seer);
    const QString doctor = table.deviceOf(WerewolfRole::doctor);
    ASSERT_FALSE(seer.isEmpty());
    ASSERT_FALSE(doctor.isEmpty());

    // Presence alone keeps every seat well past the silence bound.
    table.pass(20s);
    EXPECT_TRUE(table.host->awayPlayerIds().isEmpty());
    EXPECT_TRUE(table.host->hostsOtherDevices());

    // The seer's program is killed at night: once quiet, its seat is away,
    // its check skipped, and every seat and the room frame name it.
    table.bus.setDown(seer, true);
    table.pass(8s);
    EXPECT_TRUE(table.host->awayPlayerIds().isEmpty());
    EXPECT_FALSE(table.engine.state().nightActions.seerSubmitted);
    table.pass(5s);
    const QStringList away{Table::playerOf(seer)};
    EXPECT_EQ(table.host->awayPlayerIds(), away);
    EXPECT_TRUE(table.engine.state().nightActions.seerSubmitted);
    EXPECT_FALSE(table.engine.state().nightActions.seerTargetId);
    EXPECT_FALSE(table.engine.state().nightActions.doctorSubmitted);
    EXPECT_EQ(awayIn(table.host->roomFrame()), away);
    for (const auto &[id, guest] : table.guests) {
        if (id != seer) {
            EXPECT_EQ(guest->binding().awayPlayerIds(), away) << id.toStdString();
        }
    }

    // The doctor at its device protects the seer; the moderator resolves the
    // night and opens the vote: the away seat votes out the first living wolf
    // at once, and nobody else's vote is cast for them.
    table.guest(doctor).act(Type::nightDoctorProtect, Table::playerOf(seer));
    table.bus.settle();
    EXPECT_TRUE(table.engine.state().nightActions.doctorSubmitted);
    table.engine.autoFillNightActions();
    ASSERT_TRUE(table.engine.resolveNight());
    ASSERT_EQ(table.engine.state().phase, WerewolfPhase::dayDiscussion);
    table.engine.finishDiscussion();
    ASSERT_TRUE(table.engine.beginVoting());
    const auto &votes = table.engine.state().votesByVoterId;
    EXPECT_EQ(votes.value(Table::playerOf(seer)),
              Table::playerOf(table.deviceOf(WerewolfRole::werewolf)));
    EXPECT_EQ(votes.size(), 1);

    // Heard again (its network came back), it plays its own seat again.
    table.bus.setDown(seer, false);
    table.pass(3s);
    EXPECT_TRUE(table.host->awayPlayerIds().isEmpty());
    for (const auto &[id, guest] : table.guests)
        EXPECT_TRUE(guest->binding().awayPlayerIds().isEmpty()) << id.toStdString();
    EXPECT_FALSE(table.host->roomFrame().contains("awayPlayerIds"));
}

TEST(WerewolfLanSession, ADeviceStartedAgainRetakesItsSeatRoleAndLifeAndAnotherKeyGetsNothing)
{
    Table table;
    table.seatEveryone();
    ASSERT_NO_FATAL_FAILURE(table.playFirstNight());
    const QString dead = *table.engine.state().lastNightResult->eliminatedPlayerId;
    const QString deadDevice = u"g"_s + dead.mid(7);
    const WerewolfTableSnapshot before = *table.guest(deadDevice).binding().activeSnapshot();

    // Killed: once quiet its seat is away on every table. Started again, it
    // joins under its key and has the seat back, dead as it was, and every
    // table sees it back at once.
    table.bus.setDown(deadDevice, true);
    table.pass(12s);
    ASSERT_EQ(table.host->awayPlayerIds(), QStringList{dead});
    WerewolfLanTableClient &again = table.start(deadDevice, deadDevice + u"-2"_s);
    for (const auto &[id, guest] : table.guests) {
        if (id != deadDevice) {
            ASSERT_EQ(guest->binding().awayPlayerIds(), QStringList{dead}) << id.toStdString();
        }
    }
    again.join(table.room());
    table.bus.settle();
    ASSERT_EQ(again.outcome(), Outcome::joined);
    EXPECT_EQ(again.binding().activePlayerId(), dead);
    EXPECT_EQ(again.binding().activeSnapshot()->viewerRole, before.viewerRole);
    EXPECT_EQ(again.binding().activeSnapshot()->players, before.players);
    EXPECT_EQ(table.host->binding().playerIdsByDeviceId().size(), 5);
    EXPECT_TRUE(table.host->awayPlayerIds().isEmpty());
    for (const auto &[id, guest] : table.guests)
        EXPECT_TRUE(guest->binding().awayPlayerIds().isEmpty()) << id.toStdString();

    // Another killed device's id under a stranger's key: neither its seat
    // nor its view; the seat stays away for its own key.
    const QString victim = deadDevice == u"g1"_s ? u"g2"_s : u"g1"_s;
    table.bus.setDown(victim, true);
    table.pass(12s);
    ASSERT_EQ(table.host->awayPlayerIds(), QStringList{Table::playerOf(victim)});
    table.bus.peer(victim)->setPublicKey(u"thief-key"_s);
    const qsizetype snapshots = table.bus.framesTo(victim, u"snapshot"_s).size();
    WerewolfLanTableClient &stranger = table.start(victim, u"thief"_s);
    stranger.join(table.room());
    table.pass(16s);
    EXPECT_EQ(stranger.outcome(), Outcome::joinUnanswered);
    EXPECT_TRUE(stranger.isOver());
    EXPECT_EQ(table.bus.framesTo(victim, u"join-accepted"_s).size(), 1);
    EXPECT_EQ(table.bus.framesTo(victim, u"snapshot"_s).size(), snapshots);
    EXPECT_EQ(typeOf(*table.host->answerPull(victim, u"thief-key"_s)), u"room"_s);
    EXPECT_EQ(table.host->awayPlayerIds(), QStringList{Table::playerOf(victim)});
}

// A second copy of a seated device, started while the first still plays,
// joins: the host answers it at once that the seat is held elsewhere, and
// the first keeps its seat.
TEST(WerewolfLanSession, ASecondLiveCopyOfASeatedDeviceIsToldItsSeatIsHeldElsewhere)
{
    Table table;
    ASSERT_TRUE(table.join(u"g1"_s).binding().isAtTable());
    LanGameBus::Peer &copyPeer = table.bus.addCopy(u"g1"_s);
    copyPeer.setInstanceId(u"g1-2"_s);
    table.bus.routeTo(u"g1"_s, &copyPeer);
    WerewolfLanTableClient::Options options;
    options.clock = table.clock;
    options.sender = {u"g1"_s, u"G1"_s, u"linux"_s, copyPeer.publicKey()};
    WerewolfLanTableClient copy(copyPeer, options);
    copyPeer.onFrame = [&copy](const LanGameFrame &frame) { copy.handleFrame(frame); };
    copy.join(table.room());
    table.pass(3s);
    EXPECT_EQ(copy.outcome(), WerewolfLanTableClient::Outcome::joinRejected);
    EXPECT_EQ(copy.binding().lastJoinRejectionReason(),
              QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
    EXPECT_TRUE(table.guest(u"g1"_s).binding().isAtTable());
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    copyPeer.onFrame = nullptr;
}

TEST(WerewolfLanSession, NothingWaitsOnATableWhoseHostClosedItOrWent)
{
    // Closed: the seats hear it at once and their table is over.
    Table closed;
    WerewolfLanTableClient &seat = closed.join(u"g1"_s);
    ASSERT_TRUE(seat.binding().isAtTable());
    test::await(closed.host->close());
    closed.bus.settle();
    EXPECT_EQ(seat.outcome(), Outcome::roomClosed);
    EXPECT_TRUE(seat.isOver());

    // Killed: the seat asks at the seat bound and leaves at the host bound.
    Table killed;
    WerewolfLanTableClient &left = killed.join(u"g1"_s);
    QSignalSpy gone(&left, &LanTableClient::hostWentAway);
    killed.bus.setDown(u"host"_s, true);
    killed.pass(15s);
    EXPECT_EQ(left.outcome(), Outcome::joined);
    killed.pass(7s);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(left.outcome(), Outcome::hostGone);
    EXPECT_TRUE(left.isOver());
    EXPECT_FALSE(left.binding().activeSnapshot());

    // A host that never answers the join: sent again, then given up.
    Table silent;
    silent.bus.setDown(u"host"_s, true);
    WerewolfLanTableClient &waiting = silent.join(u"g1"_s);
    silent.pass(14s);
    EXPECT_EQ(waiting.outcome(), Outcome::joining);
    silent.pass(2s);
    EXPECT_EQ(waiting.outcome(), Outcome::joinUnanswered);
    EXPECT_TRUE(waiting.isOver());
}

TEST(WerewolfLanSession, AJoinLostOnTheWayIsSentAgainAndARefusalEndsTheTable)
{
    Table table(u"s3cret"_s);
    table.bus.setReachable(u"host"_s, false);
    WerewolfLanRoomAnnouncement room = table.room();
    room.joinSecret = u"s3cret"_s;
    WerewolfLanTableClient &seat = table.start(u"g1"_s, u"g1-1"_s);
    seat.join(room);
    table.pass(3s);
    table.bus.setReachable(u"host"_s, true);
    table.pass(3s);
    EXPECT_EQ(seat.outcome(), Outcome::joined);
    EXPECT_EQ(seat.binding().activePlayerId(), u"player-1"_s);

    // Without the invitation's secret the host turns the join down.
    WerewolfLanTableClient &refused = table.join(u"g2"_s);
    EXPECT_EQ(refused.outcome(), Outcome::joinRejected);
    EXPECT_EQ(refused.binding().lastJoinRejectionReason(), u"invite_required"_s);
    EXPECT_TRUE(refused.isOver());
}

TEST(WerewolfLanSession, AnActionTheHostNeverAnswersIsSentAgainThenGivenUpAfterAPull)
{
    Table table;
    table.seatEveryone();
    ASSERT_NO_FATAL_FAILURE(table.playFirstNight());
    table.engine.finishDiscussion();
    ASSERT_TRUE(table.engine.beginVoting());
    table.bus.settle();
    WerewolfLanTableClient &seat = table.guest(u"g5"_s);
    ASSERT_EQ(seat.binding().activeSnapshot()->phase, WerewolfPhase::voting);
    const QString target = u"player-4"_s;

    // The host's answers are lost: the intent goes again, then the table is
    // pulled, and the action is given up as not taken.
    table.bus.setReachable(u"g5"_s, false);
    const qsizetype sent = table.bus.framesTo(u"host"_s, u"action-intent"_s).size();
    seat.act(Type::castVote, target);
    table.pass(4s);
    EXPECT_EQ(table.bus.framesTo(u"host"_s, u"action-intent"_s).size(), sent + 1);
    EXPECT_EQ(seat.chosenAction()->taken, false);
    table.pass(2s);
    EXPECT_EQ(table.bus.framesTo(u"host"_s, u"action-intent"_s).size(), sent + 2);
    table.pass(5s);
    EXPECT_EQ(seat.outcome(), Outcome::actionFailed);
    EXPECT_FALSE(seat.binding().pendingActionId());
    EXPECT_FALSE(seat.chosenAction());
    // The host took it once, whatever was lost on the way back.
    EXPECT_EQ(table.engine.state().votesByVoterId.value(u"player-5"_s), target);

    // With the way back open again the seat acts and sees it taken.
    table.bus.setReachable(u"g5"_s, true);
    seat.act(Type::castVote, target);
    table.bus.settle();
    EXPECT_EQ(seat.outcome(), Outcome::joined);
    EXPECT_TRUE(seat.chosenAction()->taken);
}

// A host among many listed devices: each round of its room frame reaches the
// seat and a share of the others in turn, so every one has it within a few
// rounds (before a Game Center takes the room for gone) and no round reaches
// them all; all hear it close, the seat too.
TEST(WerewolfLanSession, RoomFramesReachTheSeatEachRoundAndTheOthersInTurnAndAllHearTheClose)
{
    Table table;
    ASSERT_TRUE(table.join(u"g1"_s).binding().isAtTable());
    QStringList strangers;
    for (int i = 0; i < 100; ++i) {
        strangers.append(u"stranger-%1"_s.arg(i));
        table.bus.addPeer(strangers.last(), strangers.last());
    }
    const qsizetype from = table.bus.deliveries().size();
    const auto framesTo = [&](const QStringList &ids, const QString &type) {
        int count = 0;
        for (qsizetype i = from; i < table.bus.deliveries().size(); ++i) {
            const auto &delivery = table.bus.deliveries()[i];
            count += ids.contains(delivery.to) && typeOf(delivery.frame) == type;
        }
        return count;
    };
    table.pass(8s, 2s);
    for (const QString &id : strangers)
        EXPECT_GT(framesTo({id}, u"room"_s), 0) << id.toStdString();
    const int rounds = framesTo({u"g1"_s}, u"room"_s);
    EXPECT_LE(rounds, LanFrameOutbox::roundsToReachLobby + 1);
    EXPECT_LE(framesTo(strangers, u"room"_s),
              rounds * (strangers.size() + LanFrameOutbox::roundsToReachLobby - 1) /
                  LanFrameOutbox::roundsToReachLobby);
    // The table's count follows its seats.
    EXPECT_EQ(table.bus.framesTo(u"stranger-0"_s, u"room"_s).last()["room"]["playerCount"], 1);

    test::await(table.host->close());
    table.bus.settle();
    EXPECT_EQ(framesTo(strangers, u"room-closed"_s), strangers.size());
    EXPECT_EQ(framesTo({u"g1"_s}, u"room-closed"_s), 1);
}

// The room-closed frames of a host that goes all leave at once: the host's
// link (its controller) may be gone before the first answer comes.
TEST(WerewolfLanSession, ARoomClosedReachesEverySeatWhenTheHostGoesMidSend)
{
    Table table;
    for (const QString &id : {u"g1"_s, u"g2"_s})
        ASSERT_TRUE(table.join(id).binding().isAtTable());
    table.bus.holdSends();
    spawn(table.host->close());
    table.host.reset();
    EXPECT_EQ(table.bus.heldSends(), 2);
    table.bus.removePeer(u"host"_s);
    table.bus.releaseSends();
    table.bus.settle();
    for (const QString &id : {u"g1"_s, u"g2"_s})
        EXPECT_EQ(table.bus.framesTo(id, u"room-closed"_s).size(), 1) << id.toStdString();
}

TEST(WerewolfLanSession, TheHostAnswersListedDevicesUnderTheirKeysAndTheSixthJoinIsRefused)
{
    Table table;
    QSignalSpy notices(table.host.get(), &WerewolfLanRoomHost::noticed);
    WerewolfLanClientBinding ghostBinding;
    WerewolfLanFrame stranger;
    stranger.senderDeviceId = u"ghost"_s;
    stranger.senderName = u"Ghost"_s;
    stranger.senderPublicKey = u"key-ghost"_s;
    stranger.frame = ghostBinding.joinRequestFrameFor(table.room(), u"ghost"_s);
    // A device the host does not list gets no answer and is named unavailable.
    table.host->takeFrame(stranger);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().value<WerewolfLanRoomHost::Notice>(),
              WerewolfLanRoomHost::Notice::peerUnavailable);
    // A listed device presenting another key is recorded and not answered.
    table.bus.addPeer(u"a"_s, u"A"_s);
    stranger.senderDeviceId = u"a"_s;
    const qsizetype records = table.diagnostics.records().size();
    table.host->takeFrame(stranger);
    table.bus.settle();
    EXPECT_TRUE(table.bus.framesTo(u"a"_s).isEmpty());
    EXPECT_EQ(table.diagnostics.records().size(), records + 2);
    EXPECT_EQ(table.diagnostics.records().last()["transportPath"], "host-key-check");
    EXPECT_EQ(table.host->binding().playerIdsByDeviceId().size(), 0);

    table.seatEveryone();
    WerewolfLanTableClient &sixth = table.join(u"g6"_s);
    EXPECT_EQ(sixth.outcome(), Outcome::joinRejected);
    EXPECT_EQ(sixth.binding().lastJoinRejectionReason(), u"table_full"_s);

    // A seat that leaves frees its seat for the next device, and the host
    // names it whatever it held.
    table.guest(u"g2"_s).leave();
    table.bus.settle();
    EXPECT_FALSE(table.host->binding().playerIdForDevice(u"g2"_s));
    EXPECT_EQ(notices.last().at(1).toString(), u"G2"_s);
    WerewolfLanTableClient &next = table.join(u"g6"_s);
    EXPECT_EQ(next.binding().activePlayerId(), u"player-2"_s);
}

TEST(WerewolfLanSession, AScanListsTheRoomsOfReachableHostsAndFailsOnAnUnreachableOne)
{
    Table table;
    LanGameBus::Peer &scanner = table.bus.addPeer(u"scanner"_s, u"SCANNER"_s);
    table.bus.addPeer(u"idle"_s, u"IDLE"_s);
    int pulled = 0;
    const auto rooms =
        test::await(scanWerewolfRooms(scanner, [&](const WerewolfLanFrame &) { ++pulled; }));
    ASSERT_EQ(rooms.size(), 1);
    EXPECT_EQ(rooms.first().hostDeviceId, u"host"_s);
    EXPECT_EQ(rooms.first().room.title, u"Werewolf"_s);
    EXPECT_EQ(pulled, 1);

    table.bus.setReachable(u"idle"_s, false);
    EXPECT_THROW(test::await(scanWerewolfRooms(scanner, {})), std::exception);
}
