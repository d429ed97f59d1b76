#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

#include "support/await.h"
#include "support/holdem_lan_devices.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

using ScreenDevice = test::HoldemLanScreenDevice;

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
