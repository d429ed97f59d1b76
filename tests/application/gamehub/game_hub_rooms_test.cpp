// The hub's room lists over two real controllers on this machine: a host
// announces rooms, a second device lists them by pulls and pushes, drops
// frames that fail the key test or do not read, and forgets the rooms of a
// device that leaves; pulls never make the host trusted.
#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "application/gamehub/game_hub_rooms.h"
#include "application/gamehub/lan_game_link.h"
#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/game_frames.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using Probe = TransferAppControllerProbe;
using test::ControllerSide;

Json colorClashRoomFrame(const QString &roomId, const QString &title, const QString &hostId)
{
    Json frame = LanGameProtocol::frameHeader(LanFrameType::room, roomId, u"token"_s);
    frame["room"] = {{"id", roomId},
                     {"title", title},
                     {"hostDeviceId", hostId},
                     {"playerCount", 2},
                     {"capacity", 4}};
    return frame;
}

Json guandanRoomFrame(const QString &roomId, const Json &playerCount,
                      const std::optional<QString> &hostId = std::nullopt)
{
    Json room = {
        {"id", roomId}, {"title", "Table " + roomId.toStdString()}, {"playerCount", playerCount}};
    if (hostId)
        room["hostDeviceId"] = *hostId;
    return {{"type", "room"}, {"room", room}};
}

QStringList roomIds(const QList<NearbyGameRoomSummary> &rooms)
{
    QStringList ids;
    for (const NearbyGameRoomSummary &room : rooms)
        ids.append(room.gameId + u'/' + room.roomId + u'/' + room.title);
    return ids;
}

class GameHubRoomsTest : public ::testing::Test
{
protected:
    QString address;
    ControllerSide hostSide, guestSide;

    void SetUp() override
    {
        address = test::machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
    }

    // An envelope from `device` whose sender key is `key`.
    static LanGameFrame from(const RemoteDevice &device, const Json &frame,
                             std::optional<QString> key = {})
    {
        LanGameFrame envelope = LanGameProtocol::pulledFrame(device, test::overTheWire(frame));
        if (key)
            envelope.senderPublicKey = *key;
        return envelope;
    }
};

TEST_F(GameHubRoomsTest, ASecondDeviceListsTheRoomsAHostAnnounces)
{
    TransferAppController &host = hostSide.started();
    TransferAppController &guest = guestSide.started();
    const RemoteDevice hostDevice = test::deviceOf(host, address);
    Probe::rememberDevice(guest, hostDevice);
    Probe::rememberDevice(host, test::deviceOf(guest, address));
    const QString hostId = hostDevice.id;
    host.gameLink(LanGame::colorClash)
        .setSnapshotProvider([&](const QString &, const QString &) -> std::optional<Json> {
            return colorClashRoomFrame(u"cc-1"_s, u" Color Clash "_s, hostId);
        });
    host.gameLink(LanGame::guandan)
        .setSnapshotProvider([&](const QString &, const QString &) -> std::optional<Json> {
            return guandanRoomFrame(u"g-1"_s, 3);
        });

    GameHubRooms rooms(&guest);
    rooms.setHubVisible(true);
    int changes = 0;
    QObject::connect(&rooms, &GameHubRooms::changed, [&] { ++changes; });
    rooms.refreshAll();
    ASSERT_TRUE(test::waitUntil([&] {
        return std::none_of(hubGameOrder.begin(), hubGameOrder.end(),
                            [&](LanGame game) { return rooms.isRefreshing(game); });
    }));
    const GameHomeSnapshot merged = rooms.merge({}, {}, u"色彩碰撞"_s);
    EXPECT_EQ(roomIds(merged.nearbyRooms),
              (QStringList{u"guandan/g-1/Table g-1"_s, u"color_clash/cc-1/色彩碰撞"_s}));
    EXPECT_EQ(merged.nearbyRooms.first().hostName, u"Vantrel"_s);
    EXPECT_EQ(merged.nearbyRooms.first().playerCount, 3);
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(rooms.colorClashRoomFor(u"cc-1"_s, hostId));
    EXPECT_FALSE(rooms.colorClashRoomFor(u"cc-1"_s, u"someone-else"_s));
    // Background pulls never make the host a trusted device.
    EXPECT_TRUE(guest.trustedDevices().isEmpty());

    // The host closes its Guandan room by a pushed frame; from then on its
    // answers to pulls no longer carry it (a refresh may run at any time).
    host.gameLink(LanGame::guandan).setSnapshotProvider({});
    test::await(host.sendGuandanFrame(test::deviceOf(guest, address),
                                      Json{{"type", "room-closed"}, {"roomId", "g-1"}}));
    ASSERT_TRUE(test::waitUntil([&] { return !rooms.guandanRoom(u"g-1"_s); }));

    // A room frame with a count of the wrong type is dropped; nothing ends.
    test::await(
        host.sendGuandanFrame(test::deviceOf(guest, address), guandanRoomFrame(u"g-2"_s, "3")));
    test::await(
        host.sendGuandanFrame(test::deviceOf(guest, address), guandanRoomFrame(u"g-3"_s, 1)));
    ASSERT_TRUE(test::waitUntil([&] { return rooms.guandanRoom(u"g-3"_s).has_value(); }));
    EXPECT_FALSE(rooms.guandanRoom(u"g-2"_s));

    // The host leaves the device list: its rooms leave every list.
    Probe::forgetDevice(guest, hostDevice);
    ASSERT_TRUE(test::waitUntil([&] { return rooms.merge({}, {}, {}).nearbyRooms.isEmpty(); }));
}

// Tables that are over, or whose host has gone, leave the lists at the next
// pass; a Werewolf host's closing reaches the lists of its seated devices.
TEST_F(GameHubRoomsTest, ClosedTablesAndTablesOfAGoneHostLeaveTheLists)
{
    TransferAppController &host = hostSide.started();
    TransferAppController &guest = guestSide.started();
    const RemoteDevice hostDevice = test::deviceOf(host, address);
    Probe::rememberDevice(guest, hostDevice);
    Probe::rememberDevice(host, test::deviceOf(guest, address));
    const QString hostId = hostDevice.id;
    WerewolfLanRoomAnnouncement werewolfRoom;
    werewolfRoom.room.id = u"ww-1"_s;
    werewolfRoom.roomToken = u"ww-token"_s;
    const DrawingTelephoneLanHostBinding drawing(u"dt-1"_s);
    const std::map<LanGame, Json> offered = {
        {LanGame::guandan, guandanRoomFrame(u"g-1"_s, 2)},
        {LanGame::colorClash, colorClashRoomFrame(u"cc-1"_s, u"Evening"_s, hostId)},
        {LanGame::drawingTelephone, drawing.roomFrame(hostId, u"Desk"_s, u"Desk's table"_s)},
        {LanGame::werewolf, werewolfRoom.roomFrame()},
    };
    for (const auto &[game, frame] : offered) {
        host.gameLink(game).setSnapshotProvider(
            [frame](const QString &, const QString &) -> std::optional<Json> { return frame; });
    }
    GameHubRooms rooms(&guest);
    const auto pass = [&](LanGame game) { test::await(rooms.refresh(game)); };
    const auto listed = [&] {
        QStringList games;
        for (const NearbyGameRoomSummary &room : rooms.merge({}, {}, {}).nearbyRooms)
            games.append(room.gameId);
        return games;
    };
    for (const auto &[game, frame] : offered)
        pass(game);
    ASSERT_EQ(listed(),
              (QStringList{u"guandan"_s, u"color_clash"_s, u"drawing_telephone"_s, u"werewolf"_s}));

    // The Werewolf host closes its table: its seated devices hear it.
    host.gameLink(LanGame::werewolf).setSnapshotProvider({});
    Json closed = WerewolfLanProtocol::frameHeader(LanFrameType::roomClosed, u"ww-1"_s,
                                                   u"ww-token"_s, std::nullopt);
    test::await(host.sendWerewolfFrame(test::deviceOf(guest, address), closed));
    ASSERT_TRUE(test::waitUntil([&] { return !rooms.werewolfRoomFor(u"ww-1"_s); }));

    // A Color Clash table is over: the host answers pulls without a frame.
    host.gameLink(LanGame::colorClash).setSnapshotProvider({});
    pass(LanGame::colorClash);
    EXPECT_EQ(listed(), (QStringList{u"guandan"_s, u"drawing_telephone"_s}));

    // The host goes: its pulls fail, and its last tables go with it.
    hostSide.controller.reset();
    pass(LanGame::guandan);
    pass(LanGame::drawingTelephone);
    EXPECT_TRUE(listed().isEmpty());
}

// Hosts announce their rooms every few seconds: a room its host stops
// announcing (a closing that never arrived, a host gone quiet) leaves the
// lists once it has been silent long enough, in every game.
TEST_F(GameHubRoomsTest, ARoomItsHostStopsAnnouncingLeavesTheLists)
{
    TransferAppController &host = hostSide.started();
    TransferAppController &guest = guestSide.started();
    const RemoteDevice hostDevice = test::deviceOf(host, address);
    const RemoteDevice guestDevice = test::deviceOf(guest, address);
    Probe::rememberDevice(guest, hostDevice);
    Probe::rememberDevice(host, guestDevice);
    GameHubRooms rooms(&guest);
    auto clock = std::make_shared<test::FakeClock>();
    rooms.setClock(clock);
    WerewolfLanRoomAnnouncement werewolfRoom;
    werewolfRoom.room.id = u"ww-1"_s;
    werewolfRoom.roomToken = u"ww-token"_s;
    const auto announceColorClash = [&] {
        test::await(host.sendColorClashFrame(
            guestDevice, colorClashRoomFrame(u"cc-1"_s, u"Evening"_s, hostDevice.id)));
    };
    announceColorClash();
    test::await(host.sendWerewolfFrame(guestDevice, werewolfRoom.roomFrame()));
    const auto listed = [&] {
        QStringList games;
        for (const NearbyGameRoomSummary &room : rooms.merge({}, {}, {}).nearbyRooms)
            games.append(room.gameId);
        return games;
    };
    ASSERT_TRUE(test::waitUntil([&] { return listed().size() == 2; }));

    // Heard within the bound, both stay; the one announced again outlives
    // the one that fell silent.
    clock->advance(GameHubRooms::silentAfter - GameHubRooms::sweepPeriod);
    EXPECT_EQ(listed(), (QStringList{u"color_clash"_s, u"werewolf"_s}));
    announceColorClash();
    ASSERT_TRUE(test::waitUntil([&] { return rooms.colorClashRoomFor(u"cc-1"_s).has_value(); }));
    clock->advance(2 * GameHubRooms::sweepPeriod);
    EXPECT_EQ(listed(), QStringList{u"color_clash"_s});
    clock->advance(GameHubRooms::silentAfter);
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(GameHubRoomsTest, FramesCountOnlyFromAListedDeviceWithItsKey)
{
    TransferAppController &guest = guestSide.started();
    RemoteDevice peer =
        test::announcedDevice(u"peer"_s, address, 4000, u"KEY"_s, QDateTime::currentDateTime());
    RemoteDevice keyless =
        test::announcedDevice(u"keyless"_s, address, 4001, u"  "_s, QDateTime::currentDateTime());
    Probe::rememberDevice(guest, peer);
    Probe::rememberDevice(guest, keyless);
    RemoteDevice stranger = peer;
    stranger.id = u"stranger"_s;
    RemoteDevice self = peer;
    self.id = guest.identity()->id;
    GameHubRooms rooms(&guest);

    struct Case
    {
        const char *what;
        RemoteDevice sender;
        std::optional<QString> key;
        bool listed;
    };
    const Case cases[] = {
        {"unknown device", stranger, u"KEY"_s, false},
        {"blank held key", keyless, u"  "_s, false},
        {"other key", peer, u"OTHER"_s, false},
        {"no key", peer, QString(), false},
        {"own device", self, guest.identity()->publicKey, false},
        {"key with blanks", peer, u" KEY "_s, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString roomId = u"r"_s + QString::number(++n);
        rooms.handleFrame(LanGame::guandan,
                          from(c.sender, guandanRoomFrame(roomId, 2, c.sender.id), c.key));
        EXPECT_EQ(rooms.guandanRoom(roomId).has_value(), c.listed) << c.what;
    }

    // Guandan rooms: no seat taken adds nothing and keeps a listed room; a
    // room naming another host is dropped; a close from another host is not
    // taken.
    rooms.handleFrame(LanGame::guandan, from(peer, guandanRoomFrame(u"r6"_s, 0)));
    EXPECT_EQ(rooms.guandanRoom(u"r6"_s)->playerCount, 2);
    rooms.handleFrame(LanGame::guandan, from(peer, guandanRoomFrame(u"x"_s, 2, u"other"_s)));
    EXPECT_FALSE(rooms.guandanRoom(u"x"_s));
    RemoteDevice second = peer;
    second.id = u"second"_s;
    second.publicKey = u"KEY2"_s;
    Probe::rememberDevice(guest, second);
    rooms.handleFrame(LanGame::guandan,
                      from(second, Json{{"type", "room-closed"}, {"roomId", "r6"}}));
    EXPECT_TRUE(rooms.guandanRoom(u"r6"_s));
    const auto sealedBy = [&](const RemoteDevice &device, const Json &frame, qint64 sequence) {
        LanGameFrame envelope = from(device, frame);
        envelope.seal = LanFrameSeal{u"run"_s, sequence};
        return envelope;
    };
    rooms.handleFrame(LanGame::guandan,
                      sealedBy(peer, Json{{"type", "room-closed"}, {"roomId", "r6"}}, 10));
    EXPECT_FALSE(rooms.guandanRoom(u"r6"_s));
    // An advert the host sent before the close, come late, lists it no more;
    // one it sent after does.
    rooms.handleFrame(LanGame::guandan, sealedBy(peer, guandanRoomFrame(u"r6"_s, 2), 9));
    EXPECT_FALSE(rooms.guandanRoom(u"r6"_s));
    rooms.handleFrame(LanGame::guandan, sealedBy(peer, guandanRoomFrame(u"r6"_s, 2), 11));
    EXPECT_TRUE(rooms.guandanRoom(u"r6"_s));
    rooms.handleFrame(LanGame::guandan,
                      sealedBy(peer, Json{{"type", "room-closed"}, {"roomId", "r6"}}, 12));
    // Frames that do not read are dropped.
    rooms.handleFrame(LanGame::guandan, from(peer, Json{{"type", "room"}, {"room", {{"id", 5}}}}));
    rooms.handleFrame(LanGame::colorClash, from(peer, Json{{"type", "room"}, {"room", "x"}}));
    rooms.handleFrame(LanGame::werewolf, from(peer, Json::array()));
    EXPECT_TRUE(rooms.merge({}, {}, {}).nearbyRooms.isEmpty());
}

// A Guandan table is waiting to start until its first deal, as a Hold'em
// table is until its first hand.
TEST_F(GameHubRoomsTest, AGuandanTableWaitsToStartUntilItsFirstDeal)
{
    TransferAppController &guest = guestSide.started();
    RemoteDevice peer =
        test::announcedDevice(u"peer"_s, address, 4000, u"KEY"_s, QDateTime::currentDateTime());
    Probe::rememberDevice(guest, peer);
    GameHubRooms rooms(&guest);
    Json dealt = guandanRoomFrame(u"dealt"_s, 4, peer.id);
    dealt["room"]["started"] = true;
    rooms.handleFrame(LanGame::guandan,
                      from(peer, guandanRoomFrame(u"new"_s, 2, peer.id), u"KEY"_s));
    rooms.handleFrame(LanGame::guandan, from(peer, dealt, u"KEY"_s));
    QHash<QString, bool> waiting;
    for (const NearbyGameRoomSummary &room : rooms.nearbyRoomSummaries(LanGame::guandan, {}))
        waiting.insert(room.roomId, room.waiting);
    EXPECT_EQ(waiting, (QHash<QString, bool>{{u"new"_s, true}, {u"dealt"_s, false}}));
}

// A Hold'em host answers every pull while its table is open: once it answers
// without a frame (its room-closed lost on the way), its table leaves the list
// at the next pass.
TEST_F(GameHubRoomsTest, AHoldemTableLeavesTheListWhenItsHostAnswersWithoutIt)
{
    TransferAppController &host = hostSide.started();
    TransferAppController &guest = guestSide.started();
    const RemoteDevice hostDevice = test::deviceOf(host, address);
    Probe::rememberDevice(guest, hostDevice);
    Probe::rememberDevice(host, test::deviceOf(guest, address));
    const QString hostId = hostDevice.id;
    host.gameLink(LanGame::texasHoldem)
        .setSnapshotProvider([&](const QString &, const QString &) -> std::optional<Json> {
            Json frame = LanGameProtocol::frameHeader(LanFrameType::room, u"phone-demo-holdem"_s,
                                                      u"token"_s);
            frame["room"] = {{"id", "phone-demo-holdem"},
                             {"title", "Friday"},
                             {"hostDeviceId", hostId},
                             {"playerCount", 2},
                             {"capacity", 4}};
            return frame;
        });
    GameHubRooms rooms(&guest);
    test::await(rooms.refresh(LanGame::texasHoldem));
    ASSERT_TRUE(rooms.texasHoldemRoomFor(u"phone-demo-holdem"_s));

    host.gameLink(LanGame::texasHoldem).setSnapshotProvider({});
    test::await(rooms.refresh(LanGame::texasHoldem));
    EXPECT_FALSE(rooms.texasHoldemRoomFor(u"phone-demo-holdem"_s));
}

TEST_F(GameHubRoomsTest, TheMergedSnapshotPutsLiveRoomsAndLocalSessionsFirst)
{
    TransferAppController &guest = guestSide.started();
    RemoteDevice peer =
        test::announcedDevice(u"peer"_s, address, 4000, u"KEY"_s, QDateTime::currentDateTime());
    Probe::rememberDevice(guest, peer);
    GameHubRooms rooms(&guest);
    rooms.handleFrame(LanGame::colorClash,
                      from(peer, colorClashRoomFrame(u"cc"_s, u"Evening"_s, u"peer"_s)));

    GameHomeSnapshot incoming;
    incoming.revokedPackageIds = {u"gone"_s};
    incoming.nearbyRooms = {{u"cc"_s, u"color_clash"_s, u"stale"_s, {}, 1, 4},
                            {u"cc"_s, u"werewolf"_s, u"kept"_s, {}, 1, 8}};
    const QDateTime now = QDateTime::currentDateTime();
    incoming.recentSessions = {{u"local-werewolf"_s, u"werewolf"_s, u"old"_s, now},
                               {u"remote"_s, u"guandan"_s, u"kept"_s, now}};
    const RecentGameSessionSummary mine{u"local-guandan"_s, u"guandan"_s, u"掼蛋牌桌"_s, now};
    const GameHomeSnapshot merged = rooms.merge(incoming, {mine}, {});
    EXPECT_EQ(roomIds(merged.nearbyRooms),
              (QStringList{u"color_clash/cc/Evening"_s, u"werewolf/cc/kept"_s}));
    ASSERT_EQ(merged.recentSessions.size(), 2);
    EXPECT_EQ(merged.recentSessions[0], mine);
    EXPECT_EQ(merged.recentSessions[1].sessionId, u"remote"_s);
    EXPECT_EQ(merged.revokedPackageIds, incoming.revokedPackageIds);
}

// A listed device floods the hub with Guandan adverts of long titles: it
// keeps its two newest rooms with titles a screen can show, another
// device's room stays listed, and rooms no longer advertised go.
TEST_F(GameHubRoomsTest, AFloodOfAdvertsFromOneDeviceKeepsItsNewestRoomsWithShortTexts)
{
    TransferAppController &guest = guestSide.started();
    const QDateTime seen = QDateTime::currentDateTime();
    RemoteDevice flooder = test::announcedDevice(u"flooder"_s, address, 4000, u"KEY"_s, seen);
    RemoteDevice host = test::announcedDevice(u"host"_s, address, 4001, u"KEY2"_s, seen);
    Probe::rememberDevice(guest, flooder);
    Probe::rememberDevice(guest, host);
    auto clock = std::make_shared<test::FakeClock>();
    GameHubRooms rooms(&guest);
    rooms.setClock(clock);
    rooms.handleFrame(LanGame::guandan, from(host, guandanRoomFrame(u"real"_s, 2)));

    const std::string title(64 * 1024, 'T');
    for (int i = 0; i < 100; ++i) {
        Json frame = guandanRoomFrame(u"flood-"_s + QString::number(i), 1);
        frame["room"]["title"] = title;
        frame["room"]["hostName"] = title;
        rooms.handleFrame(LanGame::guandan, from(flooder, frame));
        clock->advance(std::chrono::milliseconds(10));
    }
    const auto listed = rooms.nearbyRoomSummaries(LanGame::guandan, {});
    QStringList ids;
    for (const NearbyGameRoomSummary &room : listed) {
        ids.append(room.roomId);
        EXPECT_LE(room.title.size(), GuandanLobbyRooms::maxTitleLength)
            << room.roomId.toStdString();
        EXPECT_LE(room.hostName.value_or(QString()).size(), GuandanLobbyRooms::maxTitleLength);
    }
    EXPECT_EQ(ids, (QStringList{u"real"_s, u"flood-98"_s, u"flood-99"_s}));

    // The real host keeps advertising; the flooder stopped.
    clock->advance(std::chrono::seconds(20));
    rooms.handleFrame(LanGame::guandan, from(host, guandanRoomFrame(u"real"_s, 3)));
    clock->advance(std::chrono::seconds(15));
    rooms.prune(LanGame::guandan);
    ids.clear();
    for (const NearbyGameRoomSummary &room : rooms.nearbyRoomSummaries(LanGame::guandan, {}))
        ids.append(room.roomId);
    EXPECT_EQ(ids, QStringList{u"real"_s});
}

} // namespace
} // namespace vantrel
