// A Hold'em table between three real controllers on this machine: the host
// opens a table from the hub's registry, two devices find it on their start
// pages and join, robots fill the other seats, and several hands are played
// to their end with every frame crossing the local HTTP service. Each hand
// keeps the chips at the table, no device ever holds another's hole cards
// before the showdown, and every device checks the revealed deck against the
// commitment it saw.
#include "app/game_screens.h"
#include "app/vantrel_home.h"
#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/holdem/texas_holdem_rules.h"
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/holdem/texas_holdem_home_gate.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

#include <QAbstractButton>
#include <QHash>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel {
namespace {

using Probe = TransferAppControllerProbe;
using test::ControllerSide;

class TexasHoldemLanSession : public ::testing::Test
{
protected:
    QString address;
    ControllerSide hostSide, aSide, bSide;
    std::unique_ptr<TexasHoldemHomeGate> host, a, b;

    void SetUp() override
    {
        address = test::machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        registerGameScreens();
    }

    void TearDown() override
    {
        b.reset();
        a.reset();
        host.reset();
    }

    static std::unique_ptr<TexasHoldemHomeGate> open(TransferAppController &controller)
    {
        GameScreenContext context;
        context.controller = &controller;
        const GameScreenFactory factory = gameScreenFactory(u"texas_holdem"_s);
        auto *widget = factory ? factory(context, nullptr) : nullptr;
        auto gate =
            std::unique_ptr<TexasHoldemHomeGate>(qobject_cast<TexasHoldemHomeGate *>(widget));
        if (gate) {
            gate->resize(1000, 760);
            gate->show();
        }
        return gate;
    }

    static TexasHoldemSessionState &session(const std::unique_ptr<TexasHoldemHomeGate> &gate)
    {
        return gate->session()->state();
    }
};

qint64 chipsAtTable(const TexasHoldemHandState &hand)
{
    qint64 total = 0;
    for (const auto &seat : hand.seats)
        total += seat.stack + seat.committedChips;
    return total;
}

TEST_F(TexasHoldemLanSession, ThreeDevicesAndRobotsPlaySeveralHandsToTheirEnd)
{
    TransferAppController &hostController = hostSide.started();
    TransferAppController &aController = aSide.started();
    TransferAppController &bController = bSide.started();
    const RemoteDevice hostDevice = test::deviceOf(hostController, address);
    for (TransferAppController *side : {&aController, &bController}) {
        Probe::rememberDevice(*side, hostDevice);
        Probe::rememberDevice(hostController, test::deviceOf(*side, address));
    }

    host = open(hostController);
    ASSERT_TRUE(host);
    host->state().createRoom();
    host->rebuildNow();
    ASSERT_TRUE(host->session());
    TexasHoldemSessionState &table = session(host);
    table.host().setSeatCount(5);
    table.host().setStartingStack(400);

    // The joining devices find the room on their start pages and join it.
    for (auto *gate : {&a, &b}) {
        TransferAppController &controller = gate == &a ? aController : bController;
        *gate = open(controller);
        ASSERT_TRUE(*gate);
        TexasHoldemHomeGate &shown = **gate;
        // Room frames may arrive out of order: the one sent before the seat
        // count changed can come last, until the next one replaces it.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const auto rooms = shown.state().visibleRooms();
                return !rooms.isEmpty() && rooms.first().room.capacity == 5;
            },
            20s));
        const TexasHoldemLanRoomAnnouncement room = shown.state().visibleRooms().first();
        EXPECT_EQ(room.hostDeviceId, hostDevice.id);
        shown.state().joinRoom(room);
        shown.rebuildNow();
        ASSERT_TRUE(shown.session());
        ASSERT_TRUE(test::waitUntil([&] { return shown.session()->state().isSeated(); }, 20s));
        EXPECT_FALSE(shown.session()->state().isAdvertising());
    }
    EXPECT_EQ(table.joinedPlayerCount(), 3);

    table.startHostTable();
    ASSERT_NE(table.hostTable(), nullptr);
    TexasHoldemHostTableState &hostTable = *table.hostTable();
    const qint64 chips = 5 * 400;
    struct Seat
    {
        TexasHoldemSessionState *state;
        QString name;
    };
    const std::vector<Seat> seats = {{&session(a), u"a"_s}, {&session(b), u"b"_s}};
    // The first commitment each device saw per hand.
    QHash<QString, QHash<qint64, QString>> commitments;
    int showdowns = 0;
    int handsSettled = 0;
    int sidePotHands = 0;
    int settledSeenBySeats = 0;

    const auto checkSeat = [&](const Seat &seat) {
        const auto &snapshot = seat.state->clientBinding().snapshot();
        const auto &own = seat.state->clientBinding().ownPlayerId();
        if (!snapshot || !own)
            return;
        const bool settled = snapshot->settlement.has_value();
        for (const auto &other : snapshot->seats) {
            if (other.playerId != *own && !settled) {
                EXPECT_TRUE(other.holeCards.empty())
                    << seat.name.toStdString() << " sees " << other.playerId.toStdString();
            }
        }
        if (snapshot->shuffleProof) {
            auto &seen = commitments[seat.name];
            if (!seen.contains(snapshot->handNumber))
                seen.insert(snapshot->handNumber, snapshot->shuffleProof->commitment);
            EXPECT_EQ(seen.value(snapshot->handNumber), snapshot->shuffleProof->commitment);
            if (settled) {
                EXPECT_TRUE(snapshot->shuffleProof->isRevealed());
                EXPECT_TRUE(snapshot->shuffleProof->verify());
            }
        }
    };

    for (int hand = 0; hand < 6; ++hand) {
        const qint64 handNumber = table.session().handNumber();
        const QString commitment = table.session().currentHand()->shuffleProof->commitment;
        // Every seated device acts on its own turn and checks or calls; from
        // the third hand on A goes all-in once, when the stacks differ, so
        // the callers' all-ins for less build side pots.
        bool aWentAllIn = hand < 2;
        for (int step = 0; step < 200; ++step) {
            const auto &current = *table.session().currentHand();
            if (current.street == TexasHoldemStreet::showdown ||
                current.street == TexasHoldemStreet::handComplete)
                break;
            EXPECT_EQ(chipsAtTable(current), chips);
            if (hostTable.isLocalTurn()) {
                // The host never risks its last chips: its table must go on.
                const int seat = hostTable.localSeatIndex();
                const qint64 toCall = current.callAmountFor(seat);
                hostTable.applyLocal(toCall >= current.seats.at(std::size_t(seat)).stack
                                         ? TexasHoldemActionType::fold
                                     : toCall > 0 ? TexasHoldemActionType::call
                                                  : TexasHoldemActionType::check);
                continue;
            }
            const QString toAct =
                current.seats.at(std::size_t(*current.currentTurnIndex)).player.id;
            const Seat *actor = nullptr;
            for (const Seat &seat : seats) {
                if (seat.state->clientBinding().ownPlayerId() == toAct)
                    actor = &seat;
            }
            ASSERT_TRUE(actor) << "robots never wait for a turn";
            // Wait until the device's own table says it is its turn.
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    for (const Seat &seat : seats)
                        checkSeat(seat);
                    const auto &snapshot = actor->state->clientBinding().snapshot();
                    return snapshot && snapshot->handNumber == table.session().handNumber() &&
                           snapshot->currentTurnPlayerId == toAct &&
                           !actor->state->pendingActionId();
                },
                20s));
            const qint64 toCall = current.callAmountFor(*current.currentTurnIndex);
            TexasHoldemActionType type =
                toCall > 0 ? TexasHoldemActionType::call : TexasHoldemActionType::check;
            if (actor->name == u"a"_s && !aWentAllIn) {
                type = TexasHoldemActionType::allIn;
                aWentAllIn = true;
            }
            const auto before = table.session().currentHand();
            actor->state->sendClientAction({type, std::nullopt});
            ASSERT_TRUE(
                test::waitUntil([&] { return table.session().currentHand() != before; }, 20s))
                << "the host takes the action";
        }
        const auto &finished = *table.session().currentHand();
        ASSERT_TRUE(finished.street == TexasHoldemStreet::showdown ||
                    finished.street == TexasHoldemStreet::handComplete);
        EXPECT_EQ(chipsAtTable(finished), chips);
        EXPECT_EQ(finished.shuffleProof->commitment, commitment);
        if (finished.street == TexasHoldemStreet::showdown)
            ++showdowns;
        if (finished.pots().size() > 1)
            ++sidePotHands;
        const auto settlement = table.session().settleCurrentHand();
        qint64 after = 0;
        for (const auto &entry : settlement.finalStacks)
            after += entry.second;
        EXPECT_EQ(after, chips) << "hand " << handNumber;
        ++handsSettled;

        // Each seat gets the settled hand and checks its deck.
        for (const Seat &seat : seats) {
            const bool stillSeated = seat.state->isSeated();
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    checkSeat(seat);
                    const auto &snapshot = seat.state->clientBinding().snapshot();
                    return !stillSeated || (snapshot && snapshot->handNumber == handNumber &&
                                            snapshot->settlement.has_value());
                },
                20s))
                << seat.name.toStdString();
            if (stillSeated) {
                ++settledSeenBySeats;
                EXPECT_EQ(commitments[seat.name].value(handNumber), commitment);
            }
        }
        if (table.session().tableComplete())
            break;
        // B asks for the next hand once; the host deals the others itself.
        if (hand == 1 && session(b).clientBinding().snapshot()) {
            session(b).sendNextHandRequest();
            ASSERT_TRUE(test::waitUntil(
                [&] { return table.session().handNumber() == handNumber + 1; }, 20s));
        } else {
            hostTable.resetHand();
        }
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return hostTable.hand().street == TexasHoldemStreet::preflop ||
                       !table.session().currentHand()->currentTurnIndex;
            },
            20s));
    }
    EXPECT_GE(handsSettled, 3);
    // Shuffles are secure, so a side pot is likely, not certain.
    RecordProperty("handsWithSidePots", sidePotHands);
    EXPECT_GE(showdowns, 1);
    EXPECT_GE(settledSeenBySeats, 2);
}

// A home with the game hub's catalog, as the program shows it.
std::unique_ptr<VantrelHome> holdemHome(TransferAppController &controller)
{
    VantrelHome::SnapshotFuture snapshot;
    snapshot.complete(readBundledGameHomeSnapshot(
        {}, {},
        QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/game_catalog/local_catalog.json")));
    VantrelHome::Inputs inputs;
    inputs.controller = &controller;
    inputs.gameHomeSnapshot = snapshot;
    auto home = std::make_unique<VantrelHome>(inputs);
    home->resize(1280, 820);
    home->show();
    return home;
}

// The Hold'em window's exit sits in the top left corner of every page: no
// other button the page shows may lie under it.
QStringList buttonsUnderTheExit(GameWindow &window)
{
    auto *exit = window.findChild<QAbstractButton *>(u"texas-holdem-exit-game-button"_s);
    if (!exit || !exit->isVisible())
        return {u"(no exit button)"_s};
    const QRect corner(exit->mapTo(&window, QPoint(0, 0)), exit->size());
    QStringList under;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button == exit || !button->isVisible())
            continue;
        if (QRect(button->mapTo(&window, QPoint(0, 0)), button->size()).intersects(corner))
            under.append(button->objectName().isEmpty() ? button->toolTip() : button->objectName());
    }
    return under;
}

TexasHoldemHomeGate *holdemGateOf(VantrelHome &home)
{
    GameWindow *window = home.gameWindow(LanGame::texasHoldem);
    return window ? qobject_cast<TexasHoldemHomeGate *>(window->screen()) : nullptr;
}

// The host leaves through its window's exit, asked first: its table closes on
// every device (a seated one is back on its start page, told so) and leaves
// every Game Center. A seated device's exit asks with words
// that close nothing of others'. Every page keeps the exit's corner free.
TEST_F(TexasHoldemLanSession, TheHostsExitEndsTheTableForEveryDevice)
{
    TransferAppController &hostController = hostSide.started();
    TransferAppController &aController = aSide.started();
    TransferAppController &bController = bSide.started();
    const RemoteDevice hostDevice = test::deviceOf(hostController, address);
    for (TransferAppController *side : {&aController, &bController}) {
        Probe::rememberDevice(*side, hostDevice);
        Probe::rememberDevice(hostController, test::deviceOf(*side, address));
    }
    auto hostHome = holdemHome(hostController);
    auto aHome = holdemHome(aController);
    auto bHome = holdemHome(bController);
    QList<GameExitConfirmation> asked;
    hostHome->setExitConfirmation([&](LanGame game) -> QCoro::Task<bool> {
        asked.append(*hostHome->exitConfirmationFor(game));
        co_return true;
    });
    bHome->openGameHome();

    hostHome->openGame(LanGame::texasHoldem);
    TexasHoldemHomeGate *hostGate = holdemGateOf(*hostHome);
    ASSERT_TRUE(hostGate);
    GameWindow &hostWindow = *hostHome->gameWindow(LanGame::texasHoldem);
    EXPECT_EQ(buttonsUnderTheExit(hostWindow), QStringList()) << "start page";
    hostGate->findChild<QAbstractButton *>(u"texas-holdem-home-create-room-button"_s)->click();
    hostGate->rebuildNow();
    ASSERT_TRUE(hostGate->session());
    TexasHoldemSessionState &table = hostGate->session()->state();
    table.host().setSeatCount(4);
    EXPECT_EQ(buttonsUnderTheExit(hostWindow), QStringList()) << "lobby";

    // A joins from its start page; B's Game Center lists the table.
    aHome->openGame(LanGame::texasHoldem);
    TexasHoldemHomeGate *aGate = holdemGateOf(*aHome);
    ASSERT_TRUE(aGate);
    // The start page draws the room's join button on its next rebuild.
    QAbstractButton *join = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            aGate->rebuildNow();
            join = aGate->findChild<QAbstractButton *>(
                u"texas-holdem-home-join-room-phone-demo-holdem"_s);
            return join && join->isVisible();
        },
        20s));
    join->click();
    aGate->rebuildNow();
    ASSERT_TRUE(aGate->session());
    TexasHoldemSessionState &seat = aGate->session()->state();
    ASSERT_TRUE(test::waitUntil([&] { return seat.isSeated(); }, 20s));
    const auto listed = [&] {
        const auto snapshot = bHome->displayedSnapshot();
        return snapshot &&
               std::any_of(snapshot->nearbyRooms.begin(), snapshot->nearbyRooms.end(),
                           [](const auto &room) { return room.gameId == u"texas_holdem"_s; });
    };
    ASSERT_TRUE(test::waitUntil(listed, 20s));

    table.startHostTable();
    hostGate->session()->rebuildNow();
    ASSERT_TRUE(test::waitUntil([&] { return seat.isSeatedWithSnapshot(); }, 20s));
    aGate->session()->rebuildNow();
    EXPECT_EQ(buttonsUnderTheExit(hostWindow), QStringList()) << "the host's table";
    EXPECT_EQ(buttonsUnderTheExit(*aHome->gameWindow(LanGame::texasHoldem)), QStringList())
        << "a seat's table";
    EXPECT_EQ(hostHome->exitConfirmationFor(LanGame::texasHoldem),
              GameExitConfirmation::texasHoldem);
    EXPECT_EQ(aHome->exitConfirmationFor(LanGame::texasHoldem),
              GameExitConfirmation::texasHoldemSeat);

    // The host leaves.
    hostWindow.findChild<QAbstractButton *>(u"texas-holdem-exit-game-button"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !hostHome->gameWindow(LanGame::texasHoldem); }, 20s));
    EXPECT_EQ(asked, QList<GameExitConfirmation>{GameExitConfirmation::texasHoldem});
    // A joined from its start page: it is back there, told why.
    ASSERT_TRUE(test::waitUntil([&] { return !aGate->session(); }, 20s));
    ASSERT_TRUE(aGate->state().notice());
    EXPECT_EQ(aGate->state().notice()->notice, TexasHoldemNotice::tableClosed);
    // It offers no table of its own: its exit closes nothing of others'.
    EXPECT_EQ(aHome->exitConfirmationFor(LanGame::texasHoldem), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !listed(); }, 20s)) << "B's Game Center";
    EXPECT_TRUE(aGate->state().visibleRooms().isEmpty()) << "A's start page";

    aHome.reset();
    bHome.reset();
}

} // namespace
} // namespace vantrel
