// Guandan's LAN session on several devices without their screens, on the
// shared table timing and one fake clock: a place held for its key whatever
// the device list forgets, a host watched by its guests, a hostile device
// refused one frame at a time, only the host dealing, a client's events
// resent until echoed and folded in the host's order, and the discovery round.
#include "application/guandan/guandan_lan_frames.h"
#include "guandan_lan_sessions.h"
#include "support/guandan_cards.h"
#include "support/guandan_table_harness.h"
#include "support/lan_table_time.h"

#include <QCoreApplication>
#include <coroutine>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Device = GuandanLanSessions::Device;

// The bounds every table keeps.
const LanTableTiming timing;

QStringList capturedLines;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines.append(message);
}

class GuandanLanSessionTest : public ::testing::Test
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

    // A host, then the devices named, and the host's table advertised to them.
    std::vector<Device *> hostBefore(const QStringList &names)
    {
        std::vector<Device *> all = {&table.addDevice(u"Host"_s)};
        for (const QString &name : names)
            all.push_back(&table.addDevice(name));
        table.host(*all.front());
        roomId = table.roomId();
        return all;
    }

    QtMessageHandler previousHandler = nullptr;
    GuandanLanSessions table;
    LanGameBus &bus = table.bus();
    FakeClock &clock = table.clock();
    const std::vector<std::unique_ptr<Device>> &devices = table.devices();
    QString roomId;
};

// A signed join request as a device builds it.
Json signedJoin(const DeviceIdentity &identity, const QString &roomId,
                const GuandanParticipant &participant, const QString &nonce)
{
    Json frame = Json::object();
    frame["type"] = "join-request";
    frame["roomId"] = roomId;
    frame["participant"] = participant.toJson();
    frame["lastSequence"] = 0;
    const Json payload = guandan_lan::joinAuthPayload(
        roomId, identity.id, identity.publicKey, *identity.signingPublicKey, nonce, participant);
    Json auth = Json::object();
    auth["algorithm"] = "ed25519-canonical-json-v1";
    auth["deviceId"] = identity.id;
    auth["publicKey"] = identity.publicKey;
    auth["signingPublicKey"] = *identity.signingPublicKey;
    auth["sessionNonce"] = nonce;
    auth["signature"] = *identity.signCanonicalJson(payload);
    frame["auth"] = auth;
    return frame;
}

LanGameFrame envelopeFrom(const QString &deviceId, const QString &key, Json frame)
{
    LanGameFrame envelope;
    envelope.senderDeviceId = deviceId;
    envelope.senderName = u"Mallory"_s;
    envelope.senderPublicKey = key;
    envelope.frame = std::move(frame);
    return envelope;
}

// Whether a frame shows the cards of the player's hand.
bool showsHand(const Json &frame, const QString &playerId)
{
    return frame.dump().find("\"" + playerId.toStdString() + "\":[{") != std::string::npos;
}

int steps(std::chrono::milliseconds span)
{
    return int(span / 500ms);
}

TEST_F(GuandanLanSessionTest, FourDevicesJoinThroughTheHostAndPlayARoundToTheSameTable)
{
    openTableOfFour();
    const Device &host = *devices[0];
    QStringList joined;
    for (size_t i = 1; i < devices.size(); ++i)
        joined.append(devices[i]->playerId());
    EXPECT_EQ(joined, (QStringList{u"player-1"_s, u"player-2"_s, u"player-4"_s}));
    EXPECT_EQ(host.session->seats().playerDeviceIds().size(), 4u);

    std::vector<Device *> players;
    for (const auto &device : devices)
        players.push_back(device.get());
    ASSERT_TRUE(table.playUntilScored(players));
    const Json expected = guandanPublicTable(host.state());
    EXPECT_EQ(expected["phase"], "scoring");
    for (size_t i = 1; i < devices.size(); ++i)
        EXPECT_EQ(guandanPublicTable(devices[i]->state()).dump(), expected.dump()) << i;

    // Every client's log holds its own hand and no other, and so did every
    // frame it received.
    for (size_t i = 1; i < devices.size(); ++i) {
        for (const auto &event : devices[i]->state().events) {
            if (const auto *deal = event->as<GuandanDealEvent>()) {
                EXPECT_EQ(deal->handsByPlayerId.keys(), QStringList{devices[i]->playerId()});
            }
        }
        for (const auto &frame : bus.framesTo(devices[i]->identity.id)) {
            for (size_t j = 0; j < devices.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(showsHand(frame, devices[j]->playerId())) << i << " saw " << j;
                }
            }
        }
    }
    EXPECT_TRUE(capturedLines.filter(u"Guandan frame dropped"_s).isEmpty())
        << capturedLines.join(u'\n').toStdString();
}

// A seated device's program is killed mid-round: the host's robot has its
// seat. Sightings push the device out of the host's list, and a device of
// another key takes its id there and asks for the table under it: it gets
// no answer and no card, and the seat stays away until the device, started
// again under its own key, joins and has its seat and hand back.
TEST_F(GuandanLanSessionTest, AnAwaySeatGoesBackOnlyToTheKeyItIsHeldForWhateverTheDeviceListForgets)
{
    openTableOfFour();
    Device &host = table.device(0);
    Device &ann = table.device(1);
    const QString annId = ann.identity.id;
    const QString seat = ann.playerId();
    table.crash(ann);
    ASSERT_TRUE(table.runUntil([&] { return host.session->awayPlayerIds().contains(seat); },
                               steps(timing.seatSilence + 2 * timing.advertPeriod)));
    for (size_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(table.runUntil(
            [&] { return table.device(i).session->awayPlayerIds() == QStringList{seat}; }, 8))
            << i;
    }
    // The host's robot plays the seat, no screen anywhere: the others play
    // their own turns until it has.
    const int cards = host.state().handCountFor(seat);
    for (int turn = 0; turn < 12 && host.state().handCountFor(seat) == cards; ++turn) {
        if (Device *onTurn = table.deviceOnTurn())
            table.playTurn(*onTurn);
        table.clock().advance(1000ms);
        table.settle();
    }
    EXPECT_LT(host.state().handCountFor(seat), cards) << "the robot plays the away seat";

    // The list forgets Ann's device, then lists another key under its id.
    bus.setListed(annId, false);
    host.session->devicesChanged();
    table.settle();
    DeviceIdentity impostor = DeviceIdentity::create(u"Mallory"_s);
    impostor.id = annId;
    ann.peer->setPublicKey(impostor.publicKey);
    bus.setDown(annId, false);
    bus.setListed(annId, true);
    host.session->devicesChanged();
    table.settle();
    const qsizetype from = bus.deliveries().size();
    GuandanParticipant asking;
    asking.id = u"x"_s;
    LanGameFrame join;
    join.senderDeviceId = annId;
    join.senderName = u"Mallory"_s;
    join.senderPublicKey = impostor.publicKey;
    join.senderInstanceId = u"instance-Mallory"_s;
    join.frame = signedJoin(impostor, roomId, asking, host.session->host()->sessionNonce());
    bus.deliver(host.identity.id, join);
    table.settle();
    table.clock().advance(2 * timing.advertPeriod);
    table.settle();
    for (qsizetype i = from; i < bus.deliveries().size(); ++i) {
        const auto &delivery = bus.deliveries().at(i);
        if (delivery.to != annId)
            continue;
        const std::string type = delivery.frame.value("type", std::string());
        EXPECT_TRUE(type != "join-accepted" && type != "join-rejected") << type;
        EXPECT_FALSE(showsHand(delivery.frame, seat)) << delivery.frame.dump();
    }
    // The seat stays held for Ann's key, away.
    EXPECT_EQ(host.session->seats().participantOf(annId), seat);
    EXPECT_EQ(host.session->awayPlayerIds(), QStringList{seat});
    const auto pulled = bus.peer(host.identity.id)->answerPull(annId, impostor.publicKey);
    ASSERT_TRUE(pulled);
    EXPECT_FALSE(pulled->contains("events"));

    // The device itself, started again, joins under its own key.
    ann.peer->setPublicKey(ann.identity.publicKey);
    host.session->devicesChanged();
    table.restart(ann, u"instance-Ann-2"_s);
    table.clock().advance(timing.advertPeriod);
    table.settle();
    table.join(ann, roomId);
    EXPECT_EQ(ann.playerId(), seat);
    EXPECT_FALSE(ann.state().localHand().isEmpty());
    EXPECT_EQ(ann.state().localHand().size(), host.state().handCountFor(seat));
    EXPECT_TRUE(host.session->awayPlayerIds().isEmpty());
    // Every table shows the seat its own again, and the round goes on alike.
    table.clock().advance(timing.advertPeriod);
    table.settle();
    std::vector<Device *> players;
    for (const auto &device : devices) {
        EXPECT_TRUE(device->session->awayPlayerIds().isEmpty())
            << device->identity.name.toStdString();
        players.push_back(device.get());
    }
    ASSERT_TRUE(table.playUntilScored(players));
    EXPECT_EQ(guandanPublicTable(ann.state()).dump(), guandanPublicTable(host.state()).dump());
}

// The host's program is killed mid-round, just before a guest plays its
// turn: the play is never echoed. Every guest asks the silent host for the
// table at the seat bound, and at the host bound is told the table closed,
// leaves it and its call, lists it no more and waits on nothing there: the
// one whose play was in flight too.
TEST_F(GuandanLanSessionTest, EveryGuestOfAHostThatWentSilentLeavesTheTableWithinTheHostBound)
{
    openTableOfFour();
    Device &host = table.device(0);
    // Up to a guest's turn.
    for (int i = 0; i < 4 && table.deviceOnTurn() == &host; ++i)
        table.playTurn(host);
    Device *mover = table.deviceOnTurn();
    ASSERT_TRUE(mover && mover != &host);
    const QDateTime killed = table.clock().now();
    table.crash(host);
    table.playTurn(*mover);
    ASSERT_EQ(mover->session->pendingEventCount(), 1) << "the play waits for its echo";

    std::vector<Device *> guests = {&table.device(1), &table.device(2), &table.device(3)};
    // Until it is sent home, the mover's table stays as it was: never an
    // empty one taken again from a host that is gone.
    bool emptiedFirst = false;
    const auto allLeft = [&] {
        if (mover->closedTables.isEmpty() && mover->state().players().size() != 4)
            emptiedFirst = true;
        return std::all_of(guests.begin(), guests.end(), [&](Device *guest) {
            return guest->closedTables == QStringList{roomId};
        });
    };
    ASSERT_TRUE(table.runUntil(allLeft, steps(2 * timing.hostSilence)));
    EXPECT_FALSE(emptiedFirst);
    EXPECT_FALSE(mover->told(GuandanTableNotice::Code::actionLost));
    EXPECT_TRUE(mover->told(GuandanTableNotice::Code::tableClosed));
    EXPECT_LE(killed.msecsTo(table.clock().now()),
              qint64((timing.hostSilence + timing.advertPeriod).count()));
    const qsizetype from = table.bus().deliveries().size();
    // A minute later, nothing at the dead table is waited on or asked for.
    table.clock().advance(60s);
    table.settle();
    for (Device *guest : guests) {
        SCOPED_TRACE(guest->identity.name.toStdString());
        EXPECT_EQ(guest->closedTables, QStringList{roomId});
        EXPECT_FALSE(guest->atTable());
        EXPECT_FALSE(guest->session->joinPending());
        EXPECT_EQ(guest->session->pendingEventCount(), 0);
        EXPECT_FALSE(guest->session->nearbyRooms().contains(roomId));
        EXPECT_TRUE(guest->leftCalls.contains(roomId));
    }
    for (qsizetype i = from; i < table.bus().deliveries().size(); ++i) {
        const auto &delivery = table.bus().deliveries().at(i);
        EXPECT_NE(delivery.to, host.identity.id) << delivery.frame.dump();
    }
}

// Silence counts in every phase a seat is held: a guest that goes quiet
// before the deal is shown away, and is back as soon as it is heard again.
TEST_F(GuandanLanSessionTest, AGuestSilentBeforeTheDealIsAwayAndBackOnceHeardAgain)
{
    QString problem;
    ASSERT_TRUE(table.openTable(2, &problem)) << problem.toStdString();
    Device &host = table.device(0);
    Device &ann = table.device(1);
    ASSERT_EQ(host.state().phase, GuandanGamePhase::waiting);
    const QString seat = ann.playerId();
    bus.setDown(ann.identity.id, true);
    ASSERT_TRUE(table.runUntil([&] { return host.session->awayPlayerIds() == QStringList{seat}; },
                               steps(timing.seatSilence + 2 * timing.advertPeriod)));
    EXPECT_TRUE(table.runUntil(
        [&] { return table.device(2).session->awayPlayerIds() == QStringList{seat}; }, 8));
    // Back within the host bound: its presence brings it back to its seat.
    bus.setDown(ann.identity.id, false);
    EXPECT_TRUE(table.runUntil([&] { return host.session->awayPlayerIds().isEmpty(); }, 8));
    EXPECT_TRUE(ann.closedTables.isEmpty());
    EXPECT_EQ(host.session->seats().participantOf(ann.identity.id), seat);
}

// A join is sent again until its answer comes, and given up with a word for
// the person when none comes within its wait.
TEST_F(GuandanLanSessionTest, AJoinIsSentAgainUntilAnsweredAndGivenUpWithAWordWhenNoneComes)
{
    const auto all = hostBefore({u"Ann"_s, u"Bo"_s});
    Device &host = *all[0];
    Device &ann = *all[1];
    Device &bo = *all[2];
    ASSERT_TRUE(ann.session->nearbyRooms().contains(roomId));

    // The host misses Ann's first join and takes the one sent again.
    bus.setReachable(host.identity.id, false);
    table.join(ann, roomId);
    EXPECT_TRUE(ann.session->joinPending());
    bus.setReachable(host.identity.id, true);
    ASSERT_TRUE(table.runUntil([&] { return ann.session->hasLocalSeatInRoom(roomId); },
                               steps(2 * timing.joinResend)));
    EXPECT_FALSE(ann.session->joinPending());

    // The host's program is gone: Bo's join is given up at its wait, told.
    ASSERT_TRUE(bo.session->nearbyRooms().contains(roomId));
    table.crash(host);
    table.join(bo, roomId);
    EXPECT_TRUE(bo.session->joinPending());
    EXPECT_FALSE(
        table.runUntil([&] { return !bo.session->joinPending(); }, steps(timing.joinWait) - 2));
    ASSERT_TRUE(table.runUntil([&] { return !bo.session->joinPending(); }, 8));
    EXPECT_TRUE(bo.told(GuandanTableNotice::Code::joinUnanswered));
    EXPECT_FALSE(bo.atTable());
}

// The host closes its table while its adverts and the answers to the
// lobbies' pulls are still under way, and a busy network brings them after
// the close: the guest's lobby and an onlooker's drop the table at once and
// never list it again.
TEST_F(GuandanLanSessionTest, AClosedTableLeavesEveryLobbyAtOnceWhateverOfItComesLate)
{
    const auto all = hostBefore({u"Ann"_s, u"Bo"_s});
    Device &host = *all[0];
    Device &ann = *all[1];
    Device &bo = *all[2];
    table.join(ann, roomId);
    ASSERT_TRUE(ann.session->hasLocalSeatInRoom(roomId));
    ASSERT_TRUE(bo.session->nearbyRooms().contains(roomId));

    bus.holdSends();
    bus.holdPullAnswers();
    passAtTable(clock, bus, timing.discoveryPeriod);
    ASSERT_GT(bus.heldSends(), 0);
    ASSERT_GT(bus.heldPullAnswers(), 0);
    table.leave(host);
    QList<int> closesFirst;
    const auto held = bus.heldDeliveries();
    for (int i = 0; i < held.size(); ++i) {
        if (held[i].frame.value("type", std::string()) == "room-closed")
            closesFirst.append(i);
    }
    ASSERT_EQ(closesFirst.size(), 2);
    bus.releaseSends(closesFirst);
    table.settle();
    EXPECT_EQ(ann.closedTables, QStringList{roomId});
    for (const Device *lobby : {&ann, &bo}) {
        EXPECT_FALSE(lobby->session->nearbyRooms().contains(roomId))
            << lobby->identity.name.toStdString() << ": an advert sent before the close";
    }
    bus.releasePullAnswers();
    table.settle();
    for (const Device *lobby : {&ann, &bo}) {
        EXPECT_FALSE(lobby->session->nearbyRooms().contains(roomId))
            << lobby->identity.name.toStdString() << ": a pull answered before the close";
    }
    EXPECT_FALSE(ann.atTable());
}

// A host whose program was killed says nothing more: its table leaves a
// lobby once it has not been advertised for the lobby's bound, though no
// other table is heard meanwhile.
TEST_F(GuandanLanSessionTest, ATableNoLongerAdvertisedLeavesTheLobbyWithinItsBound)
{
    const auto all = hostBefore({u"Bo"_s});
    Device &bo = *all[1];
    ASSERT_TRUE(bo.session->nearbyRooms().contains(roomId));
    const QDateTime killed = clock.now();
    table.crash(*all[0]);
    const auto listed = [&] { return bo.session->nearbyRooms().contains(roomId); };
    ASSERT_TRUE(table.runUntil([&] { return !listed(); },
                               steps(GuandanLobbyRooms::staleAfter + timing.advertPeriod)));
    EXPECT_GE(killed.msecsTo(clock.now()),
              qint64(std::chrono::milliseconds(GuandanLobbyRooms::staleAfter).count()) -
                  timing.advertPeriod.count());
}

// A frame counts only from a device the list holds, under the key it holds
// for it: a room advertised by a device it does not list is not taken.
TEST_F(GuandanLanSessionTest, ARoomFromADeviceTheListDoesNotHoldIsNotListed)
{
    Device &ann = table.addDevice(u"Ann"_s);
    const DeviceIdentity stranger = DeviceIdentity::create(u"Stranger"_s);
    GuandanOfflineRoom room;
    room.id = u"guandan-elsewhere"_s;
    room.playerCount = 1;
    room.hostDeviceId = stranger.id;
    const Json frame{
        {"type", "room"}, {"room", room.toJson()}, {"playerDeviceIds", Json::object()}};
    bus.deliver(ann.identity.id, envelopeFrom(stranger.id, stranger.publicKey, frame));
    table.settle();
    EXPECT_FALSE(ann.session->nearbyRooms().contains(room.id));
    // Listed, under its own key, it is.
    bus.addPeer(stranger.id, u"Stranger"_s).setPublicKey(stranger.publicKey);
    bus.deliver(ann.identity.id, envelopeFrom(stranger.id, stranger.publicKey, frame));
    table.settle();
    EXPECT_TRUE(ann.session->nearbyRooms().contains(room.id));
}

TEST_F(GuandanLanSessionTest, AHostileDeviceIsRefusedOneLineAtATimeAndSeesNoHand)
{
    openTableOfFour();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    const DeviceIdentity mallory = DeviceIdentity::create(u"Mallory"_s);
    LanGameBus::Peer &peer = bus.addPeer(mallory.id, u"Mallory"_s);
    peer.setPublicKey(mallory.publicKey);
    const QString hostId = host.identity.id;
    const QString nonce = host.session->host()->sessionNonce();

    // Asking to watch under a player's id gives the host's own watcher id.
    GuandanParticipant asPlayer;
    asPlayer.id = ann.playerId();
    asPlayer.role = GuandanParticipantRole::spectator;
    bus.deliver(hostId, envelopeFrom(mallory.id, mallory.publicKey,
                                     signedJoin(mallory, roomId, asPlayer, nonce)));
    table.settle();
    const QString watcher = GuandanLanSeats::spectatorIdFor(mallory.id);
    EXPECT_EQ(host.session->seats().participantOf(mallory.id), watcher);
    const auto accepted = bus.framesTo(mallory.id, u"join-accepted"_s);
    ASSERT_FALSE(accepted.isEmpty());
    EXPECT_EQ(accepted.first()["participant"]["id"], watcher.toStdString());
    EXPECT_EQ(accepted.first()["participant"]["role"], "spectator");

    const auto pass = [&](const QString &actor) {
        auto event = std::make_shared<GuandanPassEvent>();
        event->eventId = u"forged-"_s + actor;
        event->roomId = roomId;
        event->senderId = actor;
        event->playerId = actor;
        event->sequence = host.state().lastSequence + 1;
        event->createdAt = clock.now();
        Json frame = Json::object();
        frame["type"] = "event";
        frame["event"] = event->toJson();
        return frame;
    };
    const QString turn = host.state().currentTurnPlayerId.value_or(QString());
    Json replayed = signedJoin(ann.identity, roomId,
                               ann.state().participantById(ann.playerId()).value(), nonce);
    // A frame under a key the device list does not hold for its sender, or
    // one that is not for the device, is passed by without a word; the
    // others are dropped with one line.
    struct Forged
    {
        const char *what;
        QString to;
        LanGameFrame envelope;
        int lines;
    };
    const QList<Forged> forged = {
        {"a seated device's id under another key", hostId,
         envelopeFrom(ann.identity.id, mallory.publicKey, pass(ann.playerId())), 0},
        {"an event acting for another seat", hostId,
         envelopeFrom(mallory.id, mallory.publicKey, pass(turn)), 1},
        {"an event for a room from a device that is not its host", ann.identity.id,
         envelopeFrom(mallory.id, mallory.publicKey, pass(turn)), 0},
        {"a join replayed from another device", hostId,
         envelopeFrom(ann.identity.id, mallory.publicKey, replayed), 0},
        {"a room advert for a room another device hosts", ann.identity.id,
         envelopeFrom(mallory.id, mallory.publicKey,
                      Json{{"type", "room"},
                           {"room", Json{{"id", roomId.toStdString()},
                                         {"hostDeviceId", mallory.id.toStdString()},
                                         {"playerCount", 0}}}}),
         1},
        {"a room-closed from a device that is not the host", ann.identity.id,
         envelopeFrom(mallory.id, mallory.publicKey,
                      Json{{"type", "room-closed"}, {"roomId", roomId.toStdString()}}),
         1},
        {"a malformed frame", hostId,
         envelopeFrom(mallory.id, mallory.publicKey, Json{{"type", "event"}, {"event", 5}}), 1},
    };
    for (const auto &attempt : forged) {
        const qint64 sequence = host.state().lastSequence;
        capturedLines.clear();
        bus.deliver(attempt.to, attempt.envelope);
        table.settle();
        const QStringList lines = capturedLines.filter(u"Guandan frame dropped"_s);
        ASSERT_EQ(lines.size(), attempt.lines) << attempt.what << "\n"
                                               << capturedLines.join(u'\n').toStdString();
        for (const QString &line : lines)
            EXPECT_FALSE(line.contains(attempt.envelope.senderDeviceId)) << attempt.what;
        EXPECT_EQ(host.state().lastSequence, sequence) << attempt.what;
        EXPECT_TRUE(ann.session->nearbyRooms().contains(roomId)) << attempt.what;
    }
    EXPECT_EQ(host.state().currentTurnPlayerId, turn);

    // The same join under the sender's own id is refused for its identity.
    bus.deliver(hostId, envelopeFrom(mallory.id, mallory.publicKey, replayed));
    table.settle();
    const auto rejected = bus.framesTo(mallory.id, u"join-rejected"_s);
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(rejected.first()["reason"], "invalid_device_identity");

    // A pull under a player's id but another key gets the room without its log.
    const auto spoofed = host.peer->answerPull(ann.identity.id, mallory.publicKey);
    ASSERT_TRUE(spoofed);
    EXPECT_FALSE(spoofed->contains("events"));
    const auto own = host.peer->answerPull(ann.identity.id, ann.identity.publicKey);
    ASSERT_TRUE(own && own->contains("events"));

    // Nothing that reached the hostile device carried a hand.
    for (const auto &frame : bus.framesTo(mallory.id)) {
        for (const auto &device : devices) {
            const std::string hand = "\"" + device->playerId().toStdString() + "\":[{";
            EXPECT_EQ(frame.dump().find(hand), std::string::npos) << frame.dump();
        }
    }
}

// An event frame as a device would send it, acting for `player`.
template<typename Event>
Json forgedEventFrame(const QString &roomId, const QString &player, qint64 sequence,
                      const std::function<void(Event &)> &fill)
{
    auto event = std::make_shared<Event>();
    event->eventId = u"forged-"_s + toWire(Event::eventType) + u'-' + player;
    event->roomId = roomId;
    event->senderId = player;
    event->sequence = sequence;
    event->createdAt = QDateTime::currentDateTimeUtc();
    fill(*event);
    Json frame = Json::object();
    frame["type"] = "event";
    frame["event"] = event->toJson();
    return frame;
}

Json forgedDeal(const QString &roomId, const QString &dealer, const QStringList &players,
                qint64 sequence)
{
    return forgedEventFrame<GuandanDealEvent>(
        roomId, dealer, sequence, [&](GuandanDealEvent &deal) {
            deal.dealerPlayerId = dealer;
            deal.currentTurnPlayerId = dealer;
            // The dealer keeps all four jokers.
            deal.handsByPlayerId.insert(dealer, gdCards("sj sj' bj bj'"));
            for (const auto &player : players)
                deal.handCountsByPlayerId.insert(player, player == dealer ? 4 : 27);
        });
}

Json forgedPlay(const QString &roomId, const QString &player, qint64 sequence)
{
    return forgedEventFrame<GuandanPlayEvent>(roomId, player, sequence,
                                              [&](GuandanPlayEvent &play) {
                                                  play.playerId = player;
                                                  play.cards = gdCards("H3");
                                                  play.pattern = u"single"_s;
                                                  play.primaryRank = GuandanRank::three;
                                              });
}

QStringList playerIdsOf(const GuandanSessionState &state)
{
    QStringList ids;
    for (const auto &player : state.players())
        ids.append(player.id);
    return ids;
}

TEST_F(GuandanLanSessionTest, OnlyTheHostDealsAndNothingIsPlayedBeforeTheDeal)
{
    QString problem;
    ASSERT_TRUE(table.openTable(2, &problem)) << problem.toStdString();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    Device &bo = *devices[2];
    ASSERT_EQ(host.state().phase, GuandanGamePhase::waiting);
    const qint64 next = host.state().lastSequence + 1;
    const QStringList players = playerIdsOf(host.state());
    const struct
    {
        const char *what;
        Json frame;
    } cases[] = {
        {"a deal from a seated client", forgedDeal(roomId, ann.playerId(), players, next)},
        {"a play before any deal", forgedPlay(roomId, ann.playerId(), next)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Sent by the client to the host, and passed on as if by the host.
        bus.deliver(host.identity.id,
                    envelopeFrom(ann.identity.id, ann.identity.publicKey, c.frame));
        table.settle();
        bus.deliver(bo.identity.id,
                    envelopeFrom(host.identity.id, host.identity.publicKey, c.frame));
        table.settle();
        for (const Device *device : {&host, &ann, &bo}) {
            EXPECT_EQ(device->state().phase, GuandanGamePhase::waiting)
                << device->identity.name.toStdString();
            EXPECT_FALSE(guandan_lan::logContains(device->state(),
                                                  c.frame["event"]["eventId"].get<QString>()))
                << device->identity.name.toStdString();
        }
    }
}

TEST_F(GuandanLanSessionTest, ASeatedClientCannotDealAgainMidRound)
{
    openTableOfFour();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    Device &bo = *devices[2];
    const auto dealer = host.state().dealerPlayerId;
    const int annCards = host.state().handCountFor(ann.playerId());
    const Json deal = forgedDeal(roomId, ann.playerId(), playerIdsOf(host.state()),
                                 host.state().lastSequence + 1);
    bus.deliver(host.identity.id, envelopeFrom(ann.identity.id, ann.identity.publicKey, deal));
    table.settle();
    bus.deliver(bo.identity.id, envelopeFrom(host.identity.id, host.identity.publicKey, deal));
    table.settle();
    for (const Device *device : {&host, &bo}) {
        EXPECT_EQ(device->state().dealerPlayerId, dealer) << device->identity.name.toStdString();
        EXPECT_EQ(device->state().handCountFor(ann.playerId()), annCards)
            << device->identity.name.toStdString();
    }
    EXPECT_EQ(guandanPublicTable(bo.state()).dump(), guandanPublicTable(host.state()).dump());
}

TEST_F(GuandanLanSessionTest, AClientEventIsResentUntilEchoedAndOneNeverTakenIsUndoneFromTheHost)
{
    QString problem;
    ASSERT_TRUE(table.openTable(1, &problem)) << problem.toStdString();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    const QString hostId = host.identity.id;
    const auto seatOf = [&](const Device &device, const QString &player) {
        return device.state().participantById(player)->seat;
    };
    const auto freeSeat = [&] {
        for (const auto seat : guandanSeats) {
            bool taken = false;
            for (const auto &player : host.state().players())
                taken = taken || player.seat == seat;
            if (!taken)
                return seat;
        }
        return GuandanSeat::west;
    };

    // The host misses the first send and takes the one sent again.
    bus.setReachable(hostId, false);
    const GuandanSeat first = freeSeat();
    ann.controller->changeLocalSeat(first);
    table.settle();
    EXPECT_EQ(ann.session->pendingEventCount(), 1);
    bus.setReachable(hostId, true);
    clock.advance(timing.replyWait);
    table.settle();
    EXPECT_EQ(ann.session->pendingEventCount(), 0);
    EXPECT_EQ(seatOf(host, ann.playerId()), first);

    // Never taken: sent again once, the host's table pulled (the pull fails
    // too), and the table here stays until the host's next table replaces
    // it, which then says so.
    bus.setReachable(hostId, false);
    ann.controller->changeLocalSeat(freeSeat());
    table.settle();
    EXPECT_NE(seatOf(ann, ann.playerId()), first);
    clock.advance(timing.replyWait);
    table.settle();
    EXPECT_EQ(ann.session->pendingEventCount(), 1) << "sent again once";
    EXPECT_FALSE(ann.told(GuandanTableNotice::Code::actionLost));
    ASSERT_TRUE(table.runUntil([&] { return ann.told(GuandanTableNotice::Code::actionLost); },
                               steps(2 * timing.replyWait)));
    EXPECT_EQ(ann.session->pendingEventCount(), 0);
    EXPECT_EQ(seatOf(ann, ann.playerId()), first);
    EXPECT_EQ(guandanPublicTable(ann.state()).dump(), guandanPublicTable(host.state()).dump());
    bus.setReachable(hostId, true);
}

TEST_F(GuandanLanSessionTest, AClientFoldsTheHostsEventsInTheHostsOrderHoweverTheNetworkMixesThem)
{
    QString problem;
    ASSERT_TRUE(table.openTable(1, &problem)) << problem.toStdString();
    Device &host = *devices[0];
    Device &ann = *devices[1];
    const auto freeSeats = [&] {
        QList<GuandanSeat> free;
        for (const auto seat : guandanSeats) {
            bool taken = false;
            for (const auto &player : host.state().players())
                taken = taken || player.seat == seat;
            if (!taken)
                free.append(seat);
        }
        return free;
    };
    ASSERT_EQ(freeSeats().size(), 2);

    // The host moves twice; the network hands Ann the newest event first.
    bus.holdSends();
    host.controller->changeLocalSeat(freeSeats().first());
    table.settle();
    host.controller->changeLocalSeat(freeSeats().first());
    table.settle();
    QList<int> eventsNewestFirst;
    const auto held = bus.heldDeliveries();
    for (int i = 0; i < held.size(); ++i) {
        if (held[i].to == ann.identity.id && held[i].frame.value("type", std::string()) == "event")
            eventsNewestFirst.prepend(i);
    }
    bus.releaseSends(eventsNewestFirst);
    table.settle();
    clock.advance(timing.advertPeriod);
    table.settle();

    const auto seatOfHost = [&](const Device &device) {
        return device.state().participantById(host.playerId())->seat;
    };
    EXPECT_EQ(seatOfHost(ann), seatOfHost(host));
    EXPECT_EQ(guandanPublicTable(ann.state()).dump(), guandanPublicTable(host.state()).dump());
}

TEST_F(GuandanLanSessionTest, TwoHostsListEachOthersTableWithoutAnsweringEachAdvert)
{
    Device &first = table.addDevice(u"First"_s);
    Device &second = table.addDevice(u"Second"_s);
    table.createRoom(first);
    table.createRoom(second);
    // Turns of the event loop, no clock: only what the rooms' creation sent.
    const auto turn = [] {
        for (int i = 0; i < 100; ++i)
            QCoreApplication::processEvents();
    };
    turn();
    const qsizetype sent = bus.deliveries().size();
    turn();
    EXPECT_EQ(bus.deliveries().size(), sent) << "the hosts keep answering each other";
    EXPECT_TRUE(first.session->nearbyRooms().contains(*second.state().roomId));
    EXPECT_TRUE(second.session->nearbyRooms().contains(*first.state().roomId));
}

// Cards played move only the table: a device outside it hears the room in
// the advert rounds, not once per card, while the seats follow every card.
TEST_F(GuandanLanSessionTest, CardsPlayedReachTheSeatsButNotTheLobbyOutsideTheAdvertRounds)
{
    openTableOfFour();
    const Device &outsider = table.addDevice(u"Outsider"_s);
    table.settle();
    const auto roomFramesToOutsider = [&] {
        return bus.framesTo(outsider.identity.id, u"room"_s).size();
    };
    const qsizetype before = roomFramesToOutsider();
    for (int i = 0; i < 4; ++i) {
        Device *turn = table.deviceOnTurn();
        ASSERT_NE(turn, nullptr);
        table.playTurn(*turn);
    }
    EXPECT_EQ(roomFramesToOutsider(), before);
    const Json expected = guandanPublicTable(devices[0]->state());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(guandanPublicTable(devices[i]->state()).dump(), expected.dump()) << i;
}

TEST_F(GuandanLanSessionTest, EventsHeardBeforeJoiningAndALostAnswerStillGiveTheHostsTable)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &ann = table.addDevice(u"Ann"_s);
    Device &bo = table.addDevice(u"Bo"_s);
    // Ann and Bo come onto the network after the room was made, so they
    // never hear its first event, and then hear the host move seats.
    bus.setListed(ann.identity.id, false);
    bus.setListed(bo.identity.id, false);
    table.createRoom(host);
    table.settle();
    bus.setListed(ann.identity.id, true);
    bus.setListed(bo.identity.id, true);
    clock.advance(timing.advertPeriod);
    table.settle();
    roomId = host.state().roomId.value_or(QString());
    ASSERT_TRUE(bo.session->nearbyRooms().contains(roomId));
    host.controller->changeLocalSeat(GuandanSeat::east);
    table.settle();
    EXPECT_FALSE(ann.state().roomId) << "a table this device is not at stays the host's";

    table.join(ann, roomId);
    // Bo's answer is lost: its join goes again and is answered again.
    bool dropped = false;
    const auto deliver = bo.peer->onFrame;
    bo.peer->onFrame = [&, deliver](const LanGameFrame &frame) {
        if (!dropped && frame.frame.value("type", std::string()) == "join-accepted")
            dropped = true;
        else
            deliver(frame);
    };
    table.join(bo, roomId);
    ASSERT_TRUE(dropped);
    clock.advance(timing.advertPeriod);
    table.settle();

    EXPECT_EQ(host.state().participantById(host.playerId())->seat, GuandanSeat::east);
    EXPECT_EQ(bo.playerId(), u"player-2"_s);
    EXPECT_TRUE(bo.session->hasLocalSeatInRoom(roomId));
    for (const Device *joiner : {&ann, &bo})
        EXPECT_EQ(guandanPublicTable(joiner->state()).dump(),
                  guandanPublicTable(host.state()).dump())
            << joiner->identity.name.toStdString();
}

TEST_F(GuandanLanSessionTest, AProgramStartedAgainBeforeTheHostMissedItGetsItsPlaceBack)
{
    Device &host = table.addDevice(u"Host"_s);
    Device &ann = table.addDevice(u"Ann"_s);
    table.host(host);
    roomId = table.roomId();
    table.join(ann, roomId);
    ASSERT_EQ(ann.playerId(), u"player-1"_s);

    // Killed and started again at once: the host still counts on the old copy.
    table.crash(ann);
    table.restart(ann, u"instance-Ann-2"_s);
    clock.advance(timing.advertPeriod);
    table.settle();
    table.join(ann, roomId);
    EXPECT_TRUE(bus.framesTo(ann.identity.id, u"join-rejected"_s).isEmpty());
    EXPECT_TRUE(ann.session->joinPending()) << "the answer waits for the old copy";

    // The old copy never answers again: the new one holds the place.
    ASSERT_TRUE(table.runUntil([&] { return !ann.session->joinPending(); }, 40));
    EXPECT_TRUE(ann.session->hasLocalSeatInRoom(roomId));
    EXPECT_EQ(ann.playerId(), u"player-1"_s);
    EXPECT_EQ(host.session->seats().participantOf(ann.identity.id), u"player-1"_s);
    EXPECT_TRUE(bus.framesTo(ann.identity.id, u"join-rejected"_s).isEmpty());
    EXPECT_EQ(guandanPublicTable(ann.state()).dump(), guandanPublicTable(host.state()).dump());
}

// Holds whoever awaits it until the test opens it.
struct Gate
{
    struct Wait
    {
        Gate *gate;

        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiting = handle; }
        void await_resume() const {}
    };

    Wait wait() { return {this}; }
    void open()
    {
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }

    std::coroutine_handle<> waiting;
};

TEST_F(GuandanLanSessionTest, TheDiscoveryTickRefreshesNearbyDevicesOneAtATimeThenPulls)
{
    auto &me = bus.addPeer(u"me"_s, u"Me"_s);
    auto &other = bus.addPeer(u"other"_s, u"Other"_s);
    int pulls = 0;
    other.setSnapshotProvider([&](const QString &, const QString &) {
        ++pulls;
        return std::optional<Json>();
    });
    int refreshes = 0;
    bool ready = false;
    Gate gate;
    GuandanLanSession::Environment environment;
    environment.link = &me;
    environment.clock = clock.shared_from_this();
    environment.refreshNearbyDevices = [&]() -> QCoro::Task<void> {
        ++refreshes;
        co_await gate.wait();
    };
    environment.discoveryReady = [&] { return ready; };
    GuandanLanSession session(std::move(environment), {});
    session.start();
    const auto tick = [&] {
        clock.advance(timing.discoveryPeriod);
        table.settle();
    };

    tick();
    EXPECT_EQ(refreshes, 0) << "nothing to refresh before the network side is up";
    ready = true;
    tick();
    tick();
    EXPECT_EQ(refreshes, 1) << "a refresh still running makes the next tick skip";
    EXPECT_EQ(pulls, 0);
    gate.open();
    table.settle();
    EXPECT_EQ(pulls, 1);
    tick();
    EXPECT_EQ(refreshes, 2);
    gate.open();
    table.settle();
}

} // namespace
