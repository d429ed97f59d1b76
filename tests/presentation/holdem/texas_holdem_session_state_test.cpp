// What a Hold'em table screen's state adds to the session it shows: which of
// its own table and another device's it offers or sits at, and the
// passwords typed for joins.
#include "presentation/games/holdem/texas_holdem_session_state.h"

#include "support/await.h"
#include "support/lan_game_bus.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using View = TexasHoldemSessionState::View;

namespace {

QString typeOf(const Json &frame)
{
    return frame.contains("type") ? frame["type"].get<QString>() : QString();
}

// A device on the bus with its table screen's state, frames routed as the
// controller would route them.
struct Device
{
    Device(test::LanGameBus &bus, const QString &id,
           std::optional<TexasHoldemLanRoomAnnouncement> roomToJoin = std::nullopt)
        : peer(bus.addPeer(id, id.toUpper()))
    {
        TexasHoldemSessionState::Inputs inputs;
        inputs.identity =
            TexasHoldemSessionState::Identity{peer.deviceId(), peer.name(), peer.publicKey()};
        inputs.roomToJoin = std::move(roomToJoin);
        inputs.askPassword = [this](QString title,
                                    QString filled) -> QCoro::Task<std::optional<QString>> {
            asked.append({title, filled});
            // A copy: the task's result is moved out of what co_return names.
            co_return std::optional<QString>(typedPassword);
        };
        state = std::make_unique<TexasHoldemSessionState>(&peer, inputs);
        peer.onFrame = [this](const LanGameFrame &frame) {
            state->handleFrame(lanFrameAs<TexasHoldemLanFrame>(frame));
        };
    }

    ~Device() { peer.onFrame = nullptr; }

    TexasHoldemLanRoomAnnouncement roomOf(const Device &host) const
    {
        for (const auto &room : state->visibleRooms()) {
            if (room.hostDeviceId == host.peer.deviceId())
                return room;
        }
        ADD_FAILURE() << "no room of " << host.peer.deviceId().toStdString();
        return {};
    }

    void join(test::LanGameBus &bus, const Device &host)
    {
        test::await(state->refreshRoomFrames());
        test::await(state->joinRoom(roomOf(host)));
        bus.settle();
    }

    test::LanGameBus::Peer &peer;
    std::unique_ptr<TexasHoldemSessionState> state;
    std::optional<QString> typedPassword;
    QList<QPair<QString, QString>> asked;
};

int roomsFrom(const test::LanGameBus &bus, const QString &from)
{
    int count = 0;
    for (const auto &delivery : bus.deliveries())
        count += delivery.from == from && typeOf(delivery.frame) == u"room"_s ? 1 : 0;
    return count;
}

} // namespace

TEST(TexasHoldemSessionStateTest, ARoomPasswordGoesOnlyToTheHostItWasTypedFor)
{
    test::LanGameBus bus;
    Device first(bus, u"first"_s);
    Device second(bus, u"second"_s);
    Device guest(bus, u"guest"_s);
    bus.settle();
    first.state->host().setRequirePassword(true);
    first.state->host().setRoomPassword(u"secret-one"_s);
    bus.settle();

    // Cancelling the dialog sends nothing.
    const auto joinsBefore = bus.framesTo(u"first"_s, u"join-request"_s).size();
    guest.join(bus, first);
    EXPECT_EQ(bus.framesTo(u"first"_s, u"join-request"_s).size(), joinsBefore);
    EXPECT_FALSE(guest.state->pendingJoinHostDeviceId());

    guest.typedPassword = u"secret-one"_s;
    guest.join(bus, first);
    ASSERT_EQ(guest.state->view(), View::waitingForStart);
    guest.state->leaveClientTable();
    bus.settle();

    // An open room gets no password at all.
    guest.join(bus, second);
    const Json open = bus.framesTo(u"second"_s, u"join-request"_s).last();
    EXPECT_FALSE(open.contains("password"));
    guest.state->leaveClientTable();
    second.state->host().setRequirePassword(true);
    second.state->host().setRoomPassword(u"secret-two"_s);
    bus.settle();

    // Another host asking for one gets an empty dialog, not the first password;
    // the first offers its own again.
    guest.typedPassword = u"secret-two"_s;
    guest.join(bus, second);
    EXPECT_EQ(guest.asked.last().second, QString());
    for (const Json &frame : bus.framesTo(u"second"_s, u"join-request"_s))
        EXPECT_NE(frame.value("password", ""), "secret-one");
    guest.state->leaveClientTable();
    bus.settle();
    guest.join(bus, first);
    EXPECT_EQ(guest.asked.last().second, u"secret-one"_s);
}

// A screen opened to join a table offers no table of its own, before, at or
// after that table: once it has left, it has ended (the window goes back to
// its start page) and no device lists it. A screen opened as a table stops
// offering its own while it sits elsewhere (the devices that heard of it are
// told it closed) and offers it again once back.
TEST(TexasHoldemSessionStateTest, OnlyAScreenOpenedAsATableOffersOneAndOnlyWhileItSitsNowhere)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    Device watcher(bus, u"watcher"_s);
    bus.settle();

    TexasHoldemLanRoomAnnouncement byHost;
    byHost.hostDeviceId = u"host"_s;
    byHost.room.id = u"phone-demo-holdem"_s;
    Device joiner(bus, u"joiner"_s, byHost);
    bus.settle();
    EXPECT_FALSE(joiner.state->isAdvertising());
    EXPECT_EQ(joiner.state->view(), View::joining);
    joiner.state->start();
    ASSERT_TRUE(test::waitUntil([&] { return joiner.state->isSeated(); }, 5s));
    EXPECT_FALSE(joiner.state->hasEnded());
    joiner.state->leaveClientTable();
    bus.settle();
    EXPECT_TRUE(joiner.state->hasEnded());
    EXPECT_EQ(joiner.state->status()->notice, TexasHoldemNotice::leftTable);
    EXPECT_FALSE(joiner.state->isAdvertising());
    EXPECT_FALSE(joiner.peer.hasSnapshotProvider());
    EXPECT_EQ(roomsFrom(bus, u"joiner"_s), 0);
    test::await(watcher.state->refreshRoomFrames());
    ASSERT_EQ(watcher.state->visibleRooms().size(), 1);
    EXPECT_EQ(watcher.state->visibleRooms()[0].hostDeviceId, u"host"_s);

    // Opened as a table, it sits down elsewhere: the watcher no longer lists
    // its room; back on its own, it offers it again.
    Device own(bus, u"own"_s);
    bus.settle();
    test::await(watcher.state->refreshRoomFrames());
    ASSERT_EQ(watcher.state->visibleRooms().size(), 2);
    own.join(bus, host);
    ASSERT_TRUE(own.state->isSeated());
    bus.settle();
    EXPECT_FALSE(own.state->isAdvertising());
    EXPECT_EQ(bus.framesTo(u"watcher"_s, u"room-closed"_s).size(), 1);
    ASSERT_EQ(watcher.state->visibleRooms().size(), 1);
    EXPECT_TRUE(host.state->hostsOtherDevices());
    EXPECT_FALSE(own.state->hostsOtherDevices());
    own.state->leaveClientTable();
    bus.settle();
    EXPECT_FALSE(own.state->hasEnded());
    EXPECT_EQ(own.state->view(), View::lobby);
    EXPECT_TRUE(own.state->isAdvertising());
    EXPECT_EQ(watcher.state->visibleRooms().size(), 2);
}
