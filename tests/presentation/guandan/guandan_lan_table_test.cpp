// Guandan over the LAN as the session screens play it: real screens on
// several devices joined through an in-memory frame relay (every frame
// written as JSON and read back): watchers and their seats, the table's
// call, a device that played robots first, a screen that closes, a host that
// goes, and the screen's own password sheet and identity rebuild. The
// table's rules without screens (joins, the host's fill-in for away seats,
// the host watch) are in tests/application/guandan/.
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_session.h"
#include "presentation/kit/snack_bar.h"
#include "support/guandan_lan_devices.h"
#include "support/guandan_table_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList capturedLines;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines.append(message);
}

using Device = GuandanLanDevices::Device;

// The bounds every table keeps.
const LanTableTiming timing;

class GuandanLanTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capturedLines.clear();
        previousHandler = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    void openTableOfFour()
    {
        QString problem;
        ASSERT_TRUE(table.openTable(3, &problem)) << problem.toStdString() << "\n"
                                                  << capturedLines.join(u'\n').toStdString();
        roomId = table.roomId();
    }

    // The host's room with Ann, Bo and Cy seated and the given watchers
    // watching: the three seated guests, in that order.
    std::vector<Device *> fullTableWatchedBy(Device &host, const std::vector<Device *> &watchers)
    {
        std::vector<Device *> joiners;
        for (const QString &name : {u"Ann"_s, u"Bo"_s, u"Cy"_s})
            joiners.push_back(&table.addDevice(name));
        host.screen->createLocalRoom(u"LAN table"_s, GuandanRoomAssistSettings{});
        clock->advance(timing.advertPeriod);
        table.settle();
        roomId = host.state().roomId.value_or(QString());
        for (Device *joiner : joiners) {
            joiner->screen->joinLocalSeat(roomId);
            table.settle();
        }
        EXPECT_EQ(host.state().players().size(), 4);
        for (Device *watcher : watchers) {
            watcher->screen->joinLocalSeat(roomId);
            table.settle();
            EXPECT_EQ(watcher->state().role, GuandanParticipantRole::spectator);
        }
        return joiners;
    }

    std::vector<Device *> everyone() const
    {
        std::vector<Device *> all;
        for (const auto &device : table.devices())
            all.push_back(device.get());
        return all;
    }

    int dropLines() const { return int(capturedLines.filter(u"Guandan frame dropped"_s).size()); }

    QtMessageHandler previousHandler = nullptr;
    GuandanLanDevices table;
    const std::vector<std::unique_ptr<Device>> &devices = table.devices();
    LanGameBus &bus = table.bus();
    FakeClock *clock = &table.clock();
    QString roomId;
};

// A person watches a full table and leaves it (mid-round, at the settlement
// or by closing the window): the host's table lets the watcher go, and the
// person is back in the lobby to open a table of their own, where they sit
// at south, or to sit at another listed table.
TEST_F(GuandanLanTableTest, AWatcherWhoLeavesIsGoneFromTheTableAndSitsAtTheNextOne)
{
    enum class Leaving
    {
        midRound,
        atTheSettlement,
        closingTheWindow
    };
    const struct
    {
        const char *how;
        Leaving leaving;
        bool opensATable;
    } cases[] = {
        {"leaves mid-round, then opens a table", Leaving::midRound, true},
        {"ends the game at the settlement, then joins another table", Leaving::atTheSettlement,
         false},
        {"closes the window, then opens a table", Leaving::closingTheWindow, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        GuandanLanDevices four;
        QString problem;
        ASSERT_TRUE(four.openTable(3, &problem)) << problem.toStdString();
        std::vector<Device *> players;
        for (const auto &device : four.devices())
            players.push_back(device.get());
        Device &host = *players[0];
        const QString watched = four.roomId();
        Device &eve = four.addDevice(u"Eve"_s);
        // Another table nearby, its host alone at it.
        Device &fay = four.addDevice(u"Fay"_s);
        fay.screen->createLocalRoom(u"Fay's table"_s, GuandanRoomAssistSettings{});
        four.clock().advance(timing.advertPeriod);
        four.settle();
        ASSERT_TRUE(eve.screen->lan()->nearbyRooms().contains(watched));
        eve.screen->joinLocalSeat(watched);
        four.settle();
        ASSERT_EQ(eve.state().role, GuandanParticipantRole::spectator);
        const QString watcher = eve.state().localViewerId.value_or(QString());
        ASSERT_TRUE(host.state().participantById(watcher));

        if (c.leaving == Leaving::atTheSettlement) {
            ASSERT_TRUE(four.playUntilScored(players));
            ASSERT_FALSE(eve.state().roundSummaries.isEmpty());
            eve.screen->endGameFromSettlement();
        } else if (c.leaving == Leaving::midRound) {
            eve.screen->leaveLocalRoom();
        } else {
            four.closeScreen(eve);
            four.settle();
            four.restartScreen(eve, u"instance-Eve-again"_s);
        }
        four.settle();
        EXPECT_FALSE(host.state().participantById(watcher)) << "the host keeps the watcher";
        EXPECT_FALSE(host.screen->lan()->seats().participantOf(eve.identity.id));
        EXPECT_EQ(eve.screen->surface(), GuandanGameSurface::lobby);
        EXPECT_EQ(eve.state().role, GuandanParticipantRole::player);
        EXPECT_FALSE(eve.state().roomId);

        if (c.opensATable) {
            // "开新桌", then "开桌" on its sheet.
            eve.screen->findChild<QPushButton *>(u"guandan-create-room-button"_s)->click();
            ASSERT_TRUE(eve.screen->createRoomSheet());
            eve.screen->createRoomSheet()
                ->findChild<QPushButton *>(u"guandan-create-room-confirm-button"_s)
                ->click();
            four.settle();
            ASSERT_TRUE(eve.state().roomId);
            EXPECT_NE(eve.state().roomId, watched);
            EXPECT_EQ(eve.playerId(), u"player-3"_s);
            const auto seated = eve.state().participantById(eve.playerId());
            ASSERT_TRUE(seated);
            EXPECT_EQ(seated->seat, GuandanSeat::south);
            EXPECT_EQ(eve.screen->surface(), GuandanGameSurface::phonePlayer);
        } else {
            const QString other = fay.state().roomId.value_or(QString());
            eve.screen->joinLocalSeat(other);
            four.settle();
            EXPECT_EQ(eve.state().roomId, other);
            ASSERT_EQ(eve.state().role, GuandanParticipantRole::player);
            ASSERT_TRUE(fay.state().participantById(eve.playerId()));
            eve.screen->changeLocalSeat(GuandanSeat::north);
            four.settle();
            EXPECT_EQ(fay.state().participantById(eve.playerId())->seat, GuandanSeat::north);
            EXPECT_EQ(eve.screen->message(), QString());
        }
    }
}

// A device that watched a full table and never left (its program was
// started again) asks for a seat once one is free: the host gives it that
// seat rather than its watcher's place, and it can sit there.
TEST_F(GuandanLanTableTest, AWatcherAskingAgainForASeatGetsOneThatIsFree)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &eve = table.addDevice(u"Eve"_s);
    const std::vector<Device *> joiners = fullTableWatchedBy(host, {&eve});
    ASSERT_FALSE(HasFailure());
    const QString watcher = eve.state().localViewerId.value_or(QString());

    // A player leaves before the deal: a place is free.
    Device &cy = *joiners.back();
    const QString freed = cy.playerId();
    cy.screen->leaveLocalRoom();
    table.settle();
    ASSERT_FALSE(host.state().participantById(freed));

    table.restartScreen(eve, u"instance-Eve-again"_s);
    ASSERT_TRUE(table.runUntil([&] { return eve.screen->lan()->nearbyRooms().contains(roomId); }));
    eve.screen->joinLocalSeat(roomId);
    ASSERT_TRUE(table.runUntil([&] {
        return eve.state().role == GuandanParticipantRole::player &&
               eve.state().participantById(eve.playerId()).has_value();
    })) << "the host keeps the device a watcher";
    EXPECT_EQ(eve.playerId(), freed);
    EXPECT_FALSE(host.state().participantById(watcher)) << "its watcher's place goes";
    EXPECT_FALSE(eve.state().participantById(watcher));
    eve.screen->changeLocalSeat(GuandanSeat::north);
    table.settle();
    EXPECT_EQ(host.state().participantById(eve.playerId())->seat, GuandanSeat::north);
    EXPECT_EQ(eve.screen->message(), QString());
}

// A watcher at a table where a player left before the deal taps the free
// seat, or presses Ready: it takes a player's place there (and is ready),
// its watcher's place going; nothing tells it the seat could not be had.
TEST_F(GuandanLanTableTest, AWatcherTakesAFreeSeatByTappingItOrPressingReady)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &eve = table.addDevice(u"Eve"_s);
    Device &fay = table.addDevice(u"Fay"_s);
    const std::vector<Device *> joiners = fullTableWatchedBy(host, {&eve, &fay});
    ASSERT_FALSE(HasFailure());
    const QString eveWatcher = eve.state().localViewerId.value_or(QString());

    // Cy leaves before the deal; Eve taps the seat nobody holds.
    joiners[2]->screen->leaveLocalRoom();
    table.settle();
    ASSERT_EQ(host.state().players().size(), 3);
    std::optional<GuandanSeat> free;
    for (const auto seat : guandanSeats) {
        bool taken = false;
        for (const auto &player : host.state().players())
            taken = taken || player.seat == seat;
        if (!taken && !free)
            free = seat;
    }
    ASSERT_TRUE(free);
    eve.screen->changeLocalSeat(*free);
    ASSERT_TRUE(table.runUntil([&] {
        const auto player = host.state().participantById(eve.playerId());
        return eve.state().role == GuandanParticipantRole::player && player && player->seat == free;
    })) << "Eve is told: "
        << eve.screen->message().toStdString();
    EXPECT_FALSE(host.state().participantById(eveWatcher));
    EXPECT_EQ(eve.screen->message(), QString());

    // Bo leaves; Fay, watching, presses Ready: seated and ready.
    joiners[1]->screen->leaveLocalRoom();
    table.settle();
    fay.screen->markLocalReadyIfJoined();
    ASSERT_TRUE(table.runUntil([&] {
        return fay.state().role == GuandanParticipantRole::player &&
               host.state().readyPlayerIds.contains(fay.playerId());
    })) << "Fay is told: "
        << fay.screen->message().toStdString();
    EXPECT_TRUE(host.state().participantById(fay.playerId())->seat.has_value());
}

// The next table after a first where everyone handed their turns to the
// robot: its host, who held north's player id before, sits at south, and
// nobody is robot-played there until they ask for it.
TEST_F(GuandanLanTableTest, ASecondTableStartsWithNobodyDelegatedAndItsHostAtSouth)
{
    openTableOfFour();
    ASSERT_TRUE(table.playUntilScored(everyone()));
    Device &host = *devices[0];
    Device &ann = *devices[1];
    ASSERT_EQ(ann.playerId(), u"player-1"_s);
    host.screen->endGameFromSettlement();
    table.settle();
    ASSERT_EQ(ann.screen->surface(), GuandanGameSurface::lobby);

    QString problem;
    ASSERT_TRUE(table.gatherTable(ann, {&host, devices[2].get(), devices[3].get()}, &problem,
                                  {.hostTakesNorth = false}))
        << problem.toStdString();
    // The room she made had her at south (the teams' captain moves north).
    const GuandanRoomCreatedEvent *created = nullptr;
    for (const auto &event : ann.state().events) {
        if (const auto *room = event->as<GuandanRoomCreatedEvent>())
            created = room;
    }
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->host.id, u"player-3"_s);
    EXPECT_EQ(created->host.seat, GuandanSeat::south);
    EXPECT_EQ(ann.playerId(), u"player-3"_s);
    const auto turn = ann.state().currentTurnPlayerId;
    const qsizetype events = ann.state().events.size();
    clock->advance(5s);
    table.settle();
    for (const Device *device : everyone()) {
        SCOPED_TRACE(device->identity.name.toStdString());
        EXPECT_TRUE(device->screen->delegatedPlayerIds().isEmpty());
        for (const auto &player : device->screen->snapshot().players)
            EXPECT_FALSE(player.isDelegated) << player.id.toStdString();
    }
    EXPECT_EQ(ann.state().currentTurnPlayerId, turn) << "a robot played the first turn";
    EXPECT_EQ(ann.state().events.size(), events);
}

// Voice calls between the devices of a table as the controllers keep them,
// without media: a device in a call lists its peers; an invitation connects
// both sides at once (one without a call takes only its table host's);
// leaving tells every peer.
class VoiceCallHub
{
public:
    // The screens may outlive the test's hold on the hub.
    static GuandanGroupCallAccess accessFor(const std::shared_ptr<VoiceCallHub> &hub,
                                            const QString &deviceId)
    {
        GuandanGroupCallAccess access;
        access.call = [hub, deviceId] { return hub->callOf(deviceId); };
        access.leave = [hub, deviceId] { hub->leave(deviceId); };
        access.start = [hub, deviceId](const QString &callId, const QString &participant,
                                       const std::optional<QString> &, const QString &roomId,
                                       const QList<LanGroupCallInviteTarget> &targets) {
            LanGroupCallSession call;
            call.callId = callId;
            call.roomId = roomId;
            call.participantId = participant;
            hub->_calls[deviceId] = call;
            hub->_host = deviceId;
            hub->invite(deviceId, targets);
        };
        access.invite = [hub, deviceId](const QList<LanGroupCallInviteTarget> &targets) {
            hub->invite(deviceId, targets);
        };
        return access;
    }

    std::optional<LanGroupCallSession> callOf(const QString &deviceId) const
    {
        const auto found = _calls.find(deviceId);
        return found == _calls.end() ? std::nullopt : std::optional(found->second);
    }
    // Who asked whom, in order.
    QList<std::pair<QString, QString>> invitations;
    // The devices whose peer in their call is `deviceId`, with the status.
    QStringList activePeersOf(const QString &deviceId) const
    {
        QStringList ids;
        if (const auto call = callOf(deviceId)) {
            for (const auto &peer : call->peers) {
                if (peer.status == LanGroupCallPeerStatus::active)
                    ids.append(peer.deviceId);
            }
        }
        ids.sort();
        return ids;
    }

    // The pair's connection fails on both sides.
    void fail(const QString &a, const QString &b)
    {
        for (const auto &[device, peer] : {std::pair(a, b), std::pair(b, a)}) {
            LanGroupCallSession &call = _calls[device];
            if (const LanGroupCallPeer *known = call.peer(peer))
                call.peers =
                    call.peersWith(known->copyWith({.status = LanGroupCallPeerStatus::failed}));
        }
    }

private:
    void connect(const QString &device, const QString &peerId, const QString &participant)
    {
        LanGroupCallPeer peer;
        peer.deviceId = peerId;
        peer.participantId = participant;
        peer.status = LanGroupCallPeerStatus::active;
        _calls[device].peers = _calls[device].peersWith(peer);
    }
    void invite(const QString &from, const QList<LanGroupCallInviteTarget> &targets)
    {
        for (const auto &target : targets) {
            const QString to = target.device.id;
            invitations.append({from, to});
            if (!_calls.contains(to) && from != _host)
                continue;
            if (!_calls.contains(to)) {
                LanGroupCallSession call = _calls[from];
                call.peers.clear();
                call.participantId = target.participantId;
                _calls[to] = call;
            }
            connect(from, to, target.participantId);
            connect(to, from, _calls[from].participantId);
        }
    }
    void leave(const QString &deviceId)
    {
        _calls.erase(deviceId);
        for (auto &[device, call] : _calls) {
            if (const LanGroupCallPeer *peer = call.peer(deviceId))
                call.peers =
                    call.peersWith(peer->copyWith({.status = LanGroupCallPeerStatus::left}));
        }
    }

    std::map<QString, LanGroupCallSession> _calls;
    QString _host;
};

TEST_F(GuandanLanTableTest, EveryPlayerHearsEveryOtherAndOneWhoCameBackIsAskedIntoTheCallAgain)
{
    const auto calls = std::make_shared<VoiceCallHub>();
    VoiceCallHub &hub = *calls;
    table.groupCalls = [calls](const Device &device) {
        return VoiceCallHub::accessFor(calls, device.identity.id);
    };
    openTableOfFour();
    Device &host = *devices[0];
    QStringList ids;
    for (const auto &device : devices)
        ids.append(device->identity.id);
    const auto othersOf = [&](const QString &id) {
        QStringList others = ids;
        others.removeAll(id);
        others.sort();
        return others;
    };
    const auto everyoneHearsEveryone = [&] {
        return std::all_of(ids.begin(), ids.end(), [&](const QString &id) {
            return hub.activePeersOf(id) == othersOf(id);
        });
    };
    ASSERT_TRUE(hub.callOf(host.identity.id)) << "the host starts the table's call";
    ASSERT_TRUE(table.runUntil(everyoneHearsEveryone, 10));
    // Each pair was asked once.
    QSet<QString> pairs;
    for (const auto &[from, to] : hub.invitations) {
        const QString pair = std::min(from, to) + u'|' + std::max(from, to);
        EXPECT_FALSE(pairs.contains(pair)) << from.toStdString() << " asked " << to.toStdString();
        pairs.insert(pair);
    }

    // A pair whose connection fails is asked again by the side that asked it.
    hub.fail(ids[1], ids[3]);
    hub.fail(ids[0], ids[2]);
    ASSERT_FALSE(everyoneHearsEveryone());
    ASSERT_TRUE(table.runUntil(everyoneHearsEveryone, 10));

    // Bo leaves the table, and with it the call, then comes back to his seat.
    Device &bo = *devices[2];
    bo.screen->leaveLocalRoom();
    table.settle();
    EXPECT_FALSE(hub.callOf(bo.identity.id));
    bo.screen->joinLocalSeat(roomId);
    table.settle();
    ASSERT_EQ(host.screen->lan()->seats().participantOf(bo.identity.id), bo.playerId());
    EXPECT_TRUE(table.runUntil(everyoneHearsEveryone, 10))
        << "Bo hears " << hub.activePeersOf(bo.identity.id).join(u' ').toStdString();
}

// Whether the device's table shows the player handed to the host's robot.
bool showsAway(const Device &device, const QString &playerId)
{
    for (const auto &player : device.screen->snapshot().players) {
        if (player.id == playerId)
            return player.isDelegated;
    }
    return false;
}

// A device that played a round against robots of its own comes to a LAN
// table: it holds its own hand there and its turns are played like anyone's.
TEST_F(GuandanLanTableTest, ADeviceThatPlayedRobotsFirstHoldsItsHandAndPlaysItsTurnsAtALanTable)
{
    QString problem;
    ASSERT_TRUE(table.openTable(3, &problem, {.playedRobotsFirst = 3}))
        << problem.toStdString() << "\n"
        << capturedLines.join(u'\n').toStdString();
    roomId = table.roomId();
    const Device &host = *devices[0];
    const Device &cy = *devices[3];
    const QString seat = cy.playerId();
    EXPECT_EQ(host.screen->lan()->seats().participantOf(cy.identity.id), seat);
    EXPECT_EQ(cy.state().localHand().size(), host.state().handCountFor(seat));
    EXPECT_EQ(cy.screen->snapshot().hand.size(), 27);

    ASSERT_TRUE(table.playUntilScored(everyone())) << capturedLines.join(u'\n').toStdString();
    for (size_t i = 1; i < devices.size(); ++i)
        EXPECT_EQ(guandanPublicTable(devices[i]->state()).dump(),
                  guandanPublicTable(host.state()).dump())
            << i;
}

TEST_F(GuandanLanTableTest, ARobotTableEndsWithItsHostAndIsNoLongerListed)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &ann = table.addDevice(u"Ann"_s);
    GuandanRoomAssistSettings robots;
    robots.robotCount = 3;
    host.screen->createLocalRoom(u"Robots"_s, robots);
    host.screen->markLocalReadyIfJoined();
    clock->advance(timing.advertPeriod);
    table.settle();
    roomId = host.state().roomId.value_or(QString());
    ASSERT_TRUE(ann.screen->lan()->nearbyRooms().contains(roomId));
    ASSERT_TRUE(table.playUntilScored({&host}));

    host.screen->endGameFromSettlement();
    table.settle();
    EXPECT_FALSE(ann.screen->lan()->nearbyRooms().contains(roomId));
    const qsizetype adverts = bus.framesTo(ann.identity.id, u"room"_s).size();
    clock->advance(timing.discoveryPeriod);
    table.settle();
    EXPECT_EQ(bus.framesTo(ann.identity.id, u"room"_s).size(), adverts) << "still advertised";
    EXPECT_FALSE(host.peer->answerPull(ann.identity.id, ann.identity.publicKey));
}

TEST_F(GuandanLanTableTest, ClosingTheScreenLeavesAJoinedTableAndClosesAHostedOne)
{
    openTableOfFour();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    Device &bo = *devices[2];
    const QString annSeat = ann.playerId();
    // Each closing device still has a frame on its way to the table when it goes.
    bus.holdSends();
    ann.screen->playBanterPhrase(u"slow_turtle"_s);
    table.settle();
    table.closeScreen(ann);
    bus.releaseSends();
    table.settle();
    EXPECT_TRUE(host.screen->lan()->awayPlayerIds().contains(annSeat))
        << "Ann's seat goes to a robot";
    EXPECT_EQ(host.screen->lan()->seats().participantOf(ann.identity.id), annSeat);
    // Every table shows the seat handed to the host's robot.
    clock->advance(timing.advertPeriod);
    table.settle();
    for (const Device *device : {&host, &bo})
        EXPECT_TRUE(showsAway(*device, annSeat)) << device->identity.name.toStdString();

    bus.holdSends();
    clock->advance(timing.advertPeriod);
    table.settle();
    table.closeScreen(host);
    bus.releaseSends();
    table.settle();
    EXPECT_FALSE(bus.framesTo(bo.identity.id, u"room-closed"_s).isEmpty());
    EXPECT_FALSE(bo.screen->lan()->nearbyRooms().contains(roomId));
}

// However the host goes (it leaves, ends the game, its room-closed never
// arrives, its program dies), every guest ends up in its lobby.
TEST_F(GuandanLanTableTest, AHostLeavingMidRoundOrAtTheSettlementClosesTheTableForEveryone)
{
    enum class Ending
    {
        leaves,
        endsTheGame,
        endsTheGameUnheard,
        crashes
    };
    const struct
    {
        const char *when;
        bool settled;
        Ending ending;
    } cases[] = {{"mid-round", false, Ending::leaves},
                 {"at the settlement", true, Ending::endsTheGame},
                 {"at the settlement, room-closed lost", true, Ending::endsTheGameUnheard},
                 {"its program killed mid-round", false, Ending::crashes}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        GuandanLanDevices four;
        QString problem;
        ASSERT_TRUE(four.openTable(3, &problem)) << problem.toStdString();
        Device &host = four.device(0);
        std::vector<Device *> all;
        for (const auto &device : four.devices())
            all.push_back(device.get());
        if (c.settled) {
            ASSERT_TRUE(four.playUntilScored(all));
        }
        EXPECT_TRUE(host.screen->lan()->hostsOtherDevices());
        const QString room = four.roomId();
        const auto guestsUnreachable = [&](bool unreachable) {
            for (size_t i = 1; i < all.size(); ++i)
                four.bus().setReachable(all[i]->identity.id, !unreachable);
        };
        if (c.ending == Ending::endsTheGameUnheard)
            guestsUnreachable(true);
        if (c.ending == Ending::crashes)
            four.crashScreen(host);
        else if (c.settled)
            host.screen->endGameFromSettlement();
        else
            host.screen->leaveLocalRoom();
        four.settle();
        guestsUnreachable(false);
        const qsizetype sent = four.bus().deliveries().size();
        const auto inLobby = [&] {
            for (size_t i = 1; i < all.size(); ++i) {
                if (all[i]->screen->surface() != GuandanGameSurface::lobby)
                    return false;
            }
            return true;
        };
        if (c.ending == Ending::leaves || c.ending == Ending::endsTheGame) {
            four.clock().advance(timing.discoveryPeriod);
            four.settle();
        } else {
            // A guest asks a host gone quiet for its table, and leaves a host
            // that does not answer at all.
            const auto limit =
                c.ending == Ending::crashes ? timing.hostSilence : timing.seatSilence;
            const QDateTime ended = four.clock().now();
            ASSERT_TRUE(four.runUntil(inLobby, int((limit + 3 * timing.advertPeriod) / 500ms)));
            if (c.ending == Ending::endsTheGameUnheard) {
                EXPECT_LT(ended.msecsTo(four.clock().now()), qint64(timing.hostSilence.count()))
                    << "the host's answer, not its silence, ends the table";
            }
        }
        for (size_t i = 1; i < all.size(); ++i) {
            const Device &guest = *all[i];
            SCOPED_TRACE(guest.identity.name.toStdString());
            EXPECT_EQ(guest.screen->surface(), GuandanGameSurface::lobby);
            EXPECT_FALSE(guest.state().roomId);
            EXPECT_EQ(guest.screen->message(), u"房主已离开，牌桌已关闭"_s);
            EXPECT_FALSE(guest.screen->lan()->nearbyRooms().contains(room));
            EXPECT_FALSE(guest.peer->answerPull(host.identity.id, host.identity.publicKey));
        }
        if (c.ending == Ending::crashes)
            continue;
        // Nobody advertises the table any more, its host least of all.
        for (qsizetype i = sent; i < four.bus().deliveries().size(); ++i) {
            const auto &delivery = four.bus().deliveries().at(i);
            EXPECT_NE(delivery.frame.value("type", std::string()), "room")
                << delivery.from.toStdString();
        }
        EXPECT_FALSE(host.peer->answerPull(all[1]->identity.id, all[1]->identity.publicKey));
    }
}

TEST_F(GuandanLanTableTest, ClosingAJoinedScreenBeforeTheDealFreesItsSeat)
{
    QString problem;
    ASSERT_TRUE(table.openTable(1, &problem)) << problem.toStdString();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    const QString annSeat = ann.playerId();
    ASSERT_TRUE(host.state().participantById(annSeat));
    table.closeScreen(ann);
    table.settle();
    EXPECT_FALSE(host.state().participantById(annSeat)) << "the seat is free again";
    EXPECT_FALSE(host.screen->lan()->awayPlayerIds().contains(annSeat));
    EXPECT_FALSE(host.screen->lan()->seats().participantOf(ann.identity.id));
}

TEST_F(GuandanLanTableTest, APasswordRoomAsksForThePasswordAndSendsItToTheHostAlone)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &ann = table.addDevice(u"Ann"_s);
    Device &bo = table.addDevice(u"Bo"_s);
    GuandanRoomAssistSettings locked;
    locked.requiresPassword = true;
    host.screen->createLocalRoom(u"Friday night"_s, locked, u"secret"_s);
    clock->advance(timing.advertPeriod);
    table.settle();
    roomId = host.state().roomId.value_or(QString());
    ASSERT_TRUE(ann.screen->lan()->nearbyRooms().contains(roomId));
    const auto joinRequests = [&] { return bus.framesTo(host.identity.id, u"join-request"_s); };
    const auto typeAndConfirm = [&](const QString &text) {
        auto *sheet = ann.screen->joinPasswordSheet();
        EXPECT_TRUE(sheet && sheet->isVisible());
        if (!sheet)
            return;
        auto *confirm =
            sheet->findChild<QPushButton *>(u"guandan-join-room-password-confirm-button"_s);
        sheet->field()->setText(u"   "_s);
        EXPECT_FALSE(confirm->isEnabled()) << "a blank password cannot be sent";
        QTest::keyClicks(sheet->field(), text);
        EXPECT_TRUE(confirm->isEnabled());
        confirm->click();
        table.settle();
    };

    // Dismissing the sheet sends nothing and leaves nothing pending.
    ann.screen->joinLocalSeat(roomId);
    ASSERT_TRUE(ann.screen->joinPasswordSheet());
    QTest::keyClick(ann.screen->joinPasswordSheet(), Qt::Key_Escape);
    table.settle();
    EXPECT_TRUE(!ann.screen->joinPasswordSheet() || !ann.screen->joinPasswordSheet()->isVisible());
    EXPECT_TRUE(joinRequests().isEmpty());
    EXPECT_FALSE(ann.screen->lan()->joinPending());

    // A wrong password is refused with its reason, and the person tries again.
    ann.screen->joinLocalSeat(roomId);
    typeAndConfirm(u"wrong"_s);
    EXPECT_EQ(ann.screen->message(), u"房间密码不正确"_s);
    EXPECT_EQ(ann.screen->surface(), GuandanGameSurface::lobby);
    EXPECT_FALSE(ann.screen->lan()->joinPending());
    EXPECT_EQ(host.state().players().size(), 1u);

    ann.screen->joinLocalSeat(roomId);
    typeAndConfirm(u" secret "_s);
    EXPECT_EQ(ann.screen->surface(), GuandanGameSurface::phonePlayer);
    EXPECT_TRUE(host.state().participantById(ann.playerId()).has_value());
    EXPECT_EQ(guandanPublicTable(ann.state()).dump(), guandanPublicTable(host.state()).dump());

    const auto requests = joinRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].value("password", std::string()), "wrong");
    EXPECT_EQ(requests[1].value("password", std::string()), "secret");
    for (const auto &delivery : bus.deliveries()) {
        if (delivery.frame.contains("password")) {
            EXPECT_EQ(delivery.to, host.identity.id) << delivery.frame.dump();
        }
    }
    EXPECT_TRUE(bus.framesTo(bo.identity.id, u"join-request"_s).isEmpty());
}

TEST_F(GuandanLanTableTest, ASecondCopyIsRefusedWhileTheFirstAnswersAndRebuildsItsIdentity)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &ann = table.addDevice(u"Ann"_s);
    host.screen->createLocalRoom(u"LAN table"_s, GuandanRoomAssistSettings{});
    clock->advance(timing.advertPeriod);
    table.settle();
    roomId = host.state().roomId.value_or(QString());
    ann.screen->joinLocalSeat(roomId);
    table.settle();
    ASSERT_EQ(ann.playerId(), u"player-1"_s);

    // A second copy of Ann's identity, which the device list now points at.
    const QString annId = ann.identity.id;
    Device &copy = table.addCopy(ann, u"instance-Ann-copy"_s);
    bus.routeTo(annId, copy.peer);
    clock->advance(timing.advertPeriod);
    table.settle();
    ASSERT_TRUE(copy.screen->lan()->nearbyRooms().contains(roomId));
    copy.screen->joinLocalSeat(roomId);
    // The first copy speaks up at its next advert: the second is refused,
    // even though the host's room frames showed its device seated.
    const QString refused = u"这台设备身份已在牌桌中，请重新生成设备身份后再加入"_s;
    ASSERT_TRUE(table.runUntil([&] { return copy.screen->message() == refused; }, 10));
    auto *snack = SnackBarHost::of(copy.screen.get());
    EXPECT_EQ(copy.screen->surface(), GuandanGameSurface::lobby);
    EXPECT_FALSE(copy.state().roomId);
    EXPECT_EQ(host.screen->lan()->seats().participantOf(annId), u"player-1"_s);
    EXPECT_EQ(ann.playerId(), u"player-1"_s);
    ASSERT_TRUE(snack->actionButton());
    EXPECT_EQ(snack->actionButton()->text(), u"重建身份"_s);

    snack->actionButton()->click();
    table.settle();
    EXPECT_NE(copy.identity.id, annId);
    EXPECT_EQ(copy.screen->surface(), GuandanGameSurface::phonePlayer);
    EXPECT_EQ(copy.playerId(), u"player-2"_s);
    EXPECT_EQ(host.screen->lan()->seats().participantOf(copy.identity.id), u"player-2"_s);
    EXPECT_EQ(copy.screen->message(), u"设备身份已重建，正在重新加入牌桌"_s);
    EXPECT_EQ(guandanPublicTable(copy.state()).dump(), guandanPublicTable(host.state()).dump());
}

} // namespace
