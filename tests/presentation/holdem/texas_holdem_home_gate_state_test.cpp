#include "presentation/games/holdem/texas_holdem_home_gate_state.h"

#include "presentation/games/holdem/texas_holdem_session_state.h"
#include "support/await.h"
#include "support/lan_game_bus.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A host table on the bus: it announces its room to every device.
struct Host
{
    Host(test::LanGameBus &bus, const QString &id) : peer(bus.addPeer(id, id.toUpper()))
    {
        TexasHoldemSessionState::Inputs inputs;
        inputs.identity = TexasHoldemSessionState::Identity{id, id.toUpper(), peer.publicKey()};
        state = std::make_unique<TexasHoldemSessionState>(&peer, inputs);
        state->host().setTableName(u"Table of "_s + id);
    }
    test::LanGameBus::Peer &peer;
    std::unique_ptr<TexasHoldemSessionState> state;
};

struct Gate
{
    Gate(test::LanGameBus &bus, const QString &id,
         std::optional<TexasHoldemLanRoomAnnouncement> join = std::nullopt)
        : peer(bus.addPeer(id, id.toUpper()))
    {
        TexasHoldemHomeGateState::Inputs inputs;
        inputs.initialJoinRoom = std::move(join);
        inputs.localDeviceId = [id] { return std::optional<QString>(id); };
        inputs.onRoomActivityChanged = [this](bool active) { activity.append(active); };
        state = std::make_unique<TexasHoldemHomeGateState>(&peer, inputs);
        peer.onFrame = [this](const LanGameFrame &frame) {
            if (receiving)
                state->handleFrame(lanFrameAs<TexasHoldemLanFrame>(frame));
        };
    }
    ~Gate() { peer.onFrame = nullptr; }

    test::LanGameBus::Peer &peer;
    std::unique_ptr<TexasHoldemHomeGateState> state;
    QList<bool> activity;
    bool receiving = true;
};

} // namespace

TEST(TexasHoldemHomeGateStateTest, PagesChangeOnCreateJoinAndReturnAndEachReportsItsTable)
{
    test::LanGameBus bus;
    Gate gate(bus, u"phone"_s);
    EXPECT_FALSE(gate.state->showingSession());
    EXPECT_FALSE(gate.state->hasRemoteDevices()) << "only this device is listed";
    gate.state->start();
    EXPECT_FALSE(gate.state->refreshing()) << "no pull pass without other devices";

    gate.state->createRoom();
    EXPECT_TRUE(gate.state->showingSession());
    EXPECT_FALSE(gate.state->sessionRoom());
    gate.state->returnHome();
    EXPECT_FALSE(gate.state->showingSession());
    TexasHoldemLanRoomAnnouncement room;
    room.hostDeviceId = u"host"_s;
    gate.state->joinRoom(room);
    EXPECT_EQ(gate.state->sessionRoom(), room);
    gate.state->returnHome();
    // Back on the start page there is no table to continue.
    EXPECT_EQ(gate.activity, QList<bool>({true, false, true, false}));

    // A gate opened for a room shows the session at once and reports it once started.
    Gate joining(bus, u"tablet"_s, room);
    EXPECT_TRUE(joining.state->showingSession());
    EXPECT_TRUE(joining.activity.isEmpty());
    joining.state->start();
    EXPECT_EQ(joining.activity, QList<bool>({true}));
}

TEST(TexasHoldemHomeGateStateTest, RoomsComeFromPushesAndPullsAndLeaveWithTheirHosts)
{
    test::LanGameBus bus;
    Gate gate(bus, u"phone"_s);
    gate.receiving = false;
    Host first(bus, u"first"_s);
    Host second(bus, u"second"_s);
    Host unreachable(bus, u"unreachable"_s);
    bus.setReachable(u"unreachable"_s, false);
    bus.settle();
    ASSERT_TRUE(gate.state->visibleRooms().isEmpty());

    // A pull pass asks every other device; one that fails leaves the rest.
    test::await(gate.state->refreshRoomFrames());
    EXPECT_FALSE(gate.state->refreshing());
    const auto rooms = gate.state->visibleRooms();
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].room.title, u"Table of first"_s) << "sorted by title";
    EXPECT_EQ(rooms[1].hostDeviceId, u"second"_s);

    // A frame under another key than the listed one is dropped.
    gate.receiving = true;
    LanGameFrame forged;
    forged.senderDeviceId = u"unreachable"_s;
    forged.senderPublicKey = u"not-the-listed-key"_s;
    forged.frame = unreachable.state->answerPull(u"phone"_s, gate.peer.publicKey()).value();
    bus.deliver(u"phone"_s, forged);
    bus.settle();
    EXPECT_EQ(gate.state->visibleRooms().size(), 2);

    // A device that leaves the list takes its room with it; nothing is pulled.
    const auto deliveries = bus.deliveries().size();
    bus.setListed(u"second"_s, false);
    gate.state->handleDevicesChanged();
    ASSERT_EQ(gate.state->visibleRooms().size(), 1);
    EXPECT_EQ(gate.state->visibleRooms()[0].hostDeviceId, u"first"_s);
    EXPECT_EQ(bus.deliveries().size(), deliveries);

    // A host whose table closed while its room-closed went astray answers the
    // next pull without a frame: its room goes then.
    gate.receiving = false;
    first.state.reset();
    bus.settle();
    gate.receiving = true;
    ASSERT_EQ(gate.state->visibleRooms().size(), 1);
    test::await(gate.state->refreshRoomFrames());
    EXPECT_TRUE(gate.state->visibleRooms().isEmpty());
}

// The link goes with its controller, maybe while a pull pass is on its way:
// the pass asks nothing more of it and ends.
TEST(TexasHoldemHomeGateStateTest, APullPassWhoseLinkGoesEndsQuietly)
{
    test::LanGameBus bus;
    Host first(bus, u"first"_s);
    Host second(bus, u"second"_s);
    test::LanGameBus::Peer &peer = bus.addPeer(u"phone"_s, u"PHONE"_s);
    TexasHoldemHomeGateState::Inputs inputs;
    inputs.localDeviceId = [] { return std::optional<QString>(u"phone"_s); };
    auto gate = std::make_unique<TexasHoldemHomeGateState>(&peer, inputs);
    bus.settle();

    bus.holdPulls();
    QCoro::Task<void> pass = gate->refreshRoomFrames();
    ASSERT_EQ(bus.heldPulls(), 1);
    bus.removePeer(u"phone"_s);
    bus.releasePulls();
    test::await(std::move(pass));
    EXPECT_FALSE(gate->refreshing());
    EXPECT_FALSE(gate->hasRemoteDevices());
    EXPECT_TRUE(gate->visibleRooms().isEmpty());
}
