/*
 * Plays whole Hold'em sessions between devices on an in-memory LAN bus and checks what their
 * screens show. A guest finds the host's room, joins it and, once the host starts, receives its
 * table. Actions change the session held by the host, so a test settles the bus to deliver frames
 * and then rebuilds the screens before reading them. One test follows the bars and the ways out of
 * a table; the other adds up the chips on the screens while a player raises and leaves.
 */
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "presentation/games/holdem/holdem_table_items.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "support/await.h"
#include "support/holdem_lan_devices.h"

#include <QAbstractButton>
#include <QLabel>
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
    // There is a table bar only while a table is shown; the bool adds 0 or 1.
    if (HoldemTableView *table = device.shownTable())
        bars += table->topBar()->isVisible();
    auto *client = device.screen->findChild<QWidget *>(u"texas-holdem-client-bar"_s);
    // At a table the client bar can sit inside the table's own bar. Both are visible then but form
    // one strip, so the inner one must not be counted again.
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
    // Declared before the devices, so the bus is still there while they are destroyed.
    test::LanGameBus bus;
    ScreenDevice host(bus, u"host"_s);
    ScreenDevice guest(bus, u"guest"_s);
    // Set before the guest looks for rooms; the pill checked further down has to show this name
    // and this seat count.
    host.screen->state().host().setTableName(u"周五夜局"_s);
    host.screen->state().host().setSeatCount(6);
    bus.settle();
    for (ScreenDevice *device : {&host, &guest}) {
        device->rebuild(bus);
        EXPECT_TRUE(device->closeButton()->isVisible()) << "the lobby keeps its close button";
        EXPECT_FALSE(device->shownTable());
    }

    // Joining needs an announcement to pass on, so the room list is fetched first. One entry is
    // expected, the host's; the guest does not list itself.
    test::await(guest.screen->state().refreshRoomFrames());
    const auto rooms = guest.screen->state().visibleRooms();
    ASSERT_EQ(rooms.size(), 1);
    test::await(guest.screen->state().joinRoom(rooms.first()));
    guest.rebuild(bus);
    ASSERT_TRUE(guest.screen->state().isSeated());
    EXPECT_TRUE(guest.closeButton()->isVisible()) << "the waiting screen keeps its close button";
    EXPECT_EQ(topBarsOf(guest), 1);

    // Both screens are rebuilt after the start: the host's to show its table, the guest's to take
    // in the snapshot it now plays from.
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
        // Two joined players out of the six seats set above.
        EXPECT_EQ(pill->text(), u"周五夜局 2/6"_s);
        // Here closing just raises a counter, so the guest's table is still up for the steps
        // below.
        QTest::mouseClick(table->topBar()->backButton(), Qt::LeftButton);
        EXPECT_EQ(c.device->closes, 1);
    }

    // The guest's leave button rides in the table's bar and takes it home.
    HoldemTopBar *bar = guest.shownTable()->topBar();
    // Searching from the bar rather than from the screen proves that the button sits inside it.
    auto *leave = bar->findChild<QAbstractButton *>(u"texas-holdem-leave-room-button"_s);
    ASSERT_TRUE(leave);
    EXPECT_TRUE(leave->isVisible());
    // It reads the table's words; on a narrow window the status and the
    // button take a line under the row, both whole.
    guest.screen->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    guest.rebuild(bus);
    auto *status = bar->findChild<QLabel *>(u"texas-holdem-client-status"_s);
    ASSERT_TRUE(status);
    // 1280 and 840 lie above the 800 limit and expect a bar 78 high; 360 lies below it and expects
    // some other height.
    for (const int width : {1280, 840, 360}) {
        SCOPED_TRACE(width);
        guest.screen->resize(width, 760);
        const bool wide = width > 800;
        // Layout after a resize takes a few rounds of events, so the conditions are polled until
        // they hold together. The button must be at least as wide as its size hint, begin to the
        // right of the status, and lie whole inside the bar once its position is mapped from its
        // parent to the bar.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return (bar->height() == 78) == wide && status->text() == u"Joined a nearby table"_s &&
                   leave->width() >= leave->sizeHint().width() &&
                   status->geometry().right() < leave->geometry().left() &&
                   bar->rect().contains(leave->geometry().translated(
                       leave->parentWidget()->mapTo(bar, QPoint(0, 0))));
        })) << status->text().toStdString()
            << " " << bar->height();
        EXPECT_EQ(leave->text(), u"Leave"_s);
    }
    // Unlike the back button this leaves the room, so the guest ends up with no table, no bar and
    // its close button again.
    QTest::mouseClick(leave, Qt::LeftButton);
    guest.rebuild(bus);
    EXPECT_FALSE(guest.shownTable());
    EXPECT_TRUE(guest.closeButton()->isVisible());
    EXPECT_EQ(topBarsOf(guest), 0);
}

namespace {

// The chips a table on screen shows: each seat's stack (with what a paid pot
// gave it) and the pot still in the middle. A drawn seat reads the same.
qint64 chipsOnScreen(const ScreenDevice &device)
{
    HoldemTableView *view = device.shownTable();
    // No real total is negative, so -1 makes a missing table fail the comparison instead of
    // passing for an empty one.
    if (!view || !view->table()->model())
        return -1;
    HoldemTable *table = view->table();
    const TexasHoldemHandState &state = table->model()->state;
    // Pot and stacks are read with the same award. Once it is paid the chips have moved from one
    // to the other, and mixing the two views would count them twice or not at all.
    qint64 total = holdemShownPot(state, table->award());
    for (int i = 0; i < int(state.seats.size()); ++i) {
        const TexasHoldemSeatState &seat = state.seats[std::size_t(i)];
        const qint64 shown = holdemShownStack(seat, table->award());
        total += shown;
        auto *marker =
            qobject_cast<HoldemSeatItem *>(table->part(u"texas-holdem-seat-%1"_s.arg(i)));
        // A folded seat still counts toward the total; just its label is left out of the
        // comparison.
        if (marker && marker->isVisible() && !seat.hasFolded) {
            EXPECT_EQ(marker->stackText(), QString::number(shown)) << seat.player.id.toStdString();
        }
    }
    return total;
}

} // namespace

// Three devices at a table of 3000 chips, the third one raising and then
// leaving (closing its table) before anyone called: its seat is folded, its
// uncalled raise goes back to it, and the hand is paid. At every step both
// remaining tables add up to 3000.
TEST(TexasHoldemSessionGameScreenTest, EveryTableAddsUpWhenARaiserLeaves)
{
    {
        test::LanGameBus bus;
        ScreenDevice host(bus, u"host"_s);
        ScreenDevice a(bus, u"a"_s);
        // Held by pointer because this device is destroyed in the middle of the hand.
        auto b = std::make_unique<ScreenDevice>(bus, u"b"_s);
        // Without robots the table has exactly the three devices' players, which keeps the
        // expected total at 3000.
        host.screen->state().host().setFillEmptySeatsWithBots(false);
        bus.settle();
        for (ScreenDevice *guest : {&a, b.get()}) {
            test::await(guest->screen->state().refreshRoomFrames());
            const auto rooms = guest->screen->state().visibleRooms();
            // The other guest may be offering a table too, so the room is picked by its host
            // instead of by position.
            const auto hosted = std::find_if(rooms.begin(), rooms.end(), [](const auto &room) {
                return room.hostDeviceId == u"host"_s;
            });
            ASSERT_NE(hosted, rooms.end());
            test::await(guest->screen->state().joinRoom(*hosted));
            bus.settle();
            ASSERT_TRUE(guest->screen->state().isSeated());
        }
        ASSERT_EQ(host.screen->state().joinedPlayerCount(), 3);
        host.screen->state().startHostTable();
        TexasHoldemSessionState &table = host.screen->state();
        ASSERT_EQ(table.session().currentHand()->seats.size(), 3u);
        // Copied out now, because the id is still needed after b is gone.
        const QString bPlayer = *b->screen->state().clientBinding().ownPlayerId();
        const auto check = [&](const char *when) {
            host.rebuild(bus);
            a.rebuild(bus);
            EXPECT_EQ(chipsOnScreen(host), 3000) << when;
            EXPECT_EQ(chipsOnScreen(a), 3000) << when;
            if (b) {
                b->rebuild(bus);
                EXPECT_EQ(chipsOnScreen(*b), 3000) << when;
            }
        };
        check("dealt");

        bool raised = false;
        // The hand is over when nobody has the turn; the limit of 20 ends the loop if the turn
        // never runs out.
        for (int step = 0; step < 20 && table.session().currentHand()->currentTurnIndex; ++step) {
            // A copy, not a reference, so it can be compared with the session after an action to
            // see that something changed.
            const TexasHoldemHandState hand = *table.session().currentHand();
            const int turn = *hand.currentTurnIndex;
            const QString actor = hand.seats[std::size_t(turn)].player.id;
            TexasHoldemActionType type = hand.callAmountFor(turn) > 0
                                             ? TexasHoldemActionType::call
                                             : TexasHoldemActionType::check;
            if (actor == bPlayer && !raised) {
                // The amount is the bet to reach, not the chips added. With a current bet of 20
                // and a minimum raise of 20 it would be 20 + 20 + 100 = 140.
                b->screen->state().sendClientAction(
                    {TexasHoldemActionType::raise, hand.currentBet + hand.minRaise + 100});
                bus.settle();
                ASSERT_NE(*table.session().currentHand(), hand) << "the raise is taken";
                raised = true;
                check("raised");
                // Unhooked before the device is destroyed, so a frame still on the bus is not
                // handed to a screen that no longer exists.
                b->peer.onFrame = nullptr;
                b.reset();
                bus.settle();
                const auto &after = *table.session().currentHand();
                EXPECT_TRUE(after.seats[std::size_t(after.seatOf(bPlayer))].hasFolded);
                EXPECT_TRUE(table.canAutoActForPlayer(bPlayer));
                check("the raiser left");
                // The turn may have passed on when the raiser was folded, so the loop reads the
                // hand again instead of acting on the old copy.
                continue;
            }
            // Nobody may call the raise. With the raiser folded, one more fold leaves a single
            // player and ends the hand.
            if (raised)
                type = TexasHoldemActionType::fold;
            // The host acts on its table directly; the guest has to send its action over the bus.
            if (actor == u"player-1"_s)
                table.hostTable()->applyLocal(type);
            else
                a.screen->state().sendClientAction({type, std::nullopt});
            bus.settle();
            check("acted");
        }
        // Without this the loop could end before the raise was made and the checks below would say
        // nothing about it.
        ASSERT_TRUE(raised);
        const TexasHoldemHandState &finished = *table.session().currentHand();
        ASSERT_EQ(finished.street, TexasHoldemStreet::handComplete);
        const auto returned = TexasHoldemRules::returnedChips(finished);
        EXPECT_GT(returned.valueOr(bPlayer, 0), 0) << "the raise nobody called goes back";
        // The pot is paid on every screen, and the stacks hold it.
        for (ScreenDevice *device : {&host, &a}) {
            ASSERT_TRUE(device->shownTable()->table()->award());
            EXPECT_FALSE(
                device->shownTable()->table()->part(u"texas-holdem-pot-badge"_s)->isVisible());
        }
        check("paid");
    }
}
