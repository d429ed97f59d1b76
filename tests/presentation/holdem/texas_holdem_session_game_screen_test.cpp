#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"
#include "support/await.h"
#include "support/lan_game_bus.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// One device on the bus showing its Hold'em session screen.
struct ScreenDevice
{
    ScreenDevice(test::LanGameBus &bus, const QString &id) : peer(bus.addPeer(id, id.toUpper()))
    {
        TexasHoldemSessionState::Inputs inputs;
        inputs.identity =
            TexasHoldemSessionState::Identity{peer.deviceId(), peer.name(), peer.publicKey()};
        inputs.seedSource = [] { return 2026; };
        screen =
            std::make_unique<TexasHoldemSessionGameScreen>(&peer, inputs, [this] { ++closes; });
        screen->resize(720, 760);
        screen->show();
        peer.onFrame = [this](const LanGameFrame &frame) {
            screen->state().handleFrame(lanFrameAs<TexasHoldemLanFrame>(frame));
        };
    }

    ~ScreenDevice() { peer.onFrame = nullptr; }

    QWidget *closeButton() const
    {
        return screen->findChild<QWidget *>(u"texas-holdem-close-button"_s);
    }

    // The table on screen, or null in the lobby and the waiting screen.
    HoldemTableView *shownTable() const
    {
        QWidget *current = screen->findChild<QStackedWidget *>()->currentWidget();
        if (auto *host = qobject_cast<TexasHoldemPhonePlayerScreen *>(current))
            return host->tableView();
        if (auto *seat = qobject_cast<TexasHoldemSnapshotPlayerScreen *>(current))
            return seat->tableView();
        return nullptr;
    }

    void rebuild(test::LanGameBus &bus)
    {
        bus.settle();
        screen->rebuildNow();
    }

    test::LanGameBus::Peer &peer;
    std::unique_ptr<TexasHoldemSessionGameScreen> screen;
    int closes = 0;
};

// Bars that run across the top of the screen, each counted once.
int topBarsOf(const ScreenDevice &device)
{
    int bars = 0;
    if (HoldemTableView *table = device.shownTable())
        bars += table->topBar()->isVisible();
    auto *client = device.screen->findChild<QWidget *>(u"texas-holdem-client-bar"_s);
    const bool insideTableBar =
        device.shownTable() && device.shownTable()->topBar()->isAncestorOf(client);
    bars += client->isVisible() && !insideTableBar;
    return bars;
}

} // namespace

// At a table, hosted or joined, the screen's own close button gives way to the
// table's back button, which closes; one bar heads the screen and its pill
// names the real room.
TEST(TexasHoldemSessionGameScreenTest, ATableClosesThroughItsOwnBackButtonUnderOneBar)
{
    test::LanGameBus bus;
    ScreenDevice host(bus, u"host"_s);
    ScreenDevice guest(bus, u"guest"_s);
    host.screen->state().setTableName(u"周五夜局"_s);
    host.screen->state().setSeatCount(6);
    bus.settle();
    for (ScreenDevice *device : {&host, &guest}) {
        device->rebuild(bus);
        EXPECT_TRUE(device->closeButton()->isVisible()) << "the lobby keeps its close button";
        EXPECT_FALSE(device->shownTable());
    }

    test::await(guest.screen->state().refreshRoomFrames());
    const auto rooms = guest.screen->state().visibleRooms();
    ASSERT_EQ(rooms.size(), 1);
    test::await(guest.screen->state().joinRoom(rooms.first()));
    guest.rebuild(bus);
    ASSERT_TRUE(guest.screen->state().isSeated());
    EXPECT_TRUE(guest.closeButton()->isVisible()) << "the waiting screen keeps its close button";
    EXPECT_EQ(topBarsOf(guest), 1);

    host.screen->state().startHostTable();
    host.rebuild(bus);
    guest.rebuild(bus);
    ASSERT_TRUE(guest.screen->state().isSeatedWithSnapshot());

    struct Case
    {
        const char *who;
        ScreenDevice *device;
    };
    for (const Case &c : {Case{"host", &host}, Case{"guest", &guest}}) {
        SCOPED_TRACE(c.who);
        HoldemTableView *table = c.device->shownTable();
        ASSERT_TRUE(table);
        EXPECT_FALSE(c.device->closeButton()->isVisible());
        EXPECT_EQ(topBarsOf(*c.device), 1);
        HoldemRoomPill *pill = table->topBar()->roomPill();
        EXPECT_TRUE(pill->isVisible());
        EXPECT_EQ(pill->text(), u"周五夜局 2/6"_s);
        QTest::mouseClick(table->topBar()->backButton(), Qt::LeftButton);
        EXPECT_EQ(c.device->closes, 1);
    }

    // The guest's leave button rides in the table's bar and takes it home.
    auto *leave = guest.shownTable()->topBar()->findChild<QAbstractButton *>(
        u"texas-holdem-leave-room-button"_s);
    ASSERT_TRUE(leave);
    EXPECT_TRUE(leave->isVisible());
    QTest::mouseClick(leave, Qt::LeftButton);
    guest.rebuild(bus);
    EXPECT_FALSE(guest.shownTable());
    EXPECT_TRUE(guest.closeButton()->isVisible());
    EXPECT_EQ(topBarsOf(guest), 0);
}
