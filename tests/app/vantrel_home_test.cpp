// The home's layers: two games open at once, minimised, resumed and closed
// (a running table only after its confirmation); Guandan's presentations
// with their geometry; the hub's snapshot merged with this device's running
// sessions; a group game invitation reaching two members, one joining; a
// Hold'em invitation opening the table its host runs; and the home going with
// every game open, or just after it dropped a game's window.
#include "app/vantrel_home.h"

#include "app/game_screens.h"
#include "application/gamehub/lan_game_link.h"
#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "presentation/gamehub/game_home_screen.h"
#include "presentation/gamehub/game_home_strings.h"
#include "presentation/gamehub/game_window.h"
#include "presentation/games/colorclash/color_clash_game_screen.h"
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/games/holdem/texas_holdem_home_gate.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/texts/transfer_strings.h"
#include "support/await.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString catalogPath =
    QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/game_catalog/local_catalog.json");

VantrelHome::SnapshotFuture bundledSnapshot()
{
    VantrelHome::SnapshotFuture future;
    future.complete(readBundledGameHomeSnapshot({}, {}, catalogPath));
    return future;
}

struct HomeFixture : ::testing::Test
{
    ControllerSide side;
    TransferAppController *controller = &side.make();
    std::unique_ptr<VantrelHome> home;
    QPointer<QWidget> dashboard;
    // The band the dashboard was last asked to keep free at its foot.
    int footBand = 0;
    QList<LanGame> asked;
    bool answer = true;

    void make(QSize size = {1280, 720})
    {
        // Every test here has the real Guandan screen, whatever ran before.
        registerGuandanGameScreen();
        VantrelHome::Inputs inputs;
        inputs.controller = controller;
        inputs.gameHomeSnapshot = bundledSnapshot();
        home = std::make_unique<VantrelHome>(inputs);
        dashboard = new QWidget;
        dashboard->setObjectName(u"dashboard"_s);
        home->setDashboard(dashboard, [this](int height) { footBand = height; });
        home->setExitConfirmation([this](LanGame game) -> QCoro::Task<bool> {
            asked.append(game);
            co_return answer;
        });
        home->resize(size);
        home->show();
        settle();
    }

    // The Guandan screen of the open window; a room of its own seats the
    // local player at a running table.
    GuandanSessionGameScreen *guandanScreen() const
    {
        GameWindow *window = home->gameWindow(LanGame::guandan);
        return window ? qobject_cast<GuandanSessionGameScreen *>(window->screen()) : nullptr;
    }
    void sitAtAGuandanTable()
    {
        ASSERT_TRUE(guandanScreen());
        guandanScreen()->createLocalRoom(u"Table"_s);
        settle();
        ASSERT_TRUE(home->gameState(LanGame::guandan).roomActive);
    }

    // Texas Hold'em's own screen for the rest of the test, whatever earlier
    // tests of this process registered; it sets up a table of its own.
    GameWindow *openHoldemTable()
    {
        if (!savedHoldemScreen)
            savedHoldemScreen = gameScreenFactory(u"texas_holdem"_s);
        registerTexasHoldemGameScreen();
        home->openGame(LanGame::texasHoldem);
        GameWindow *window = home->gameWindow(LanGame::texasHoldem);
        window->findChild<QAbstractButton *>(u"texas-holdem-home-create-room-button"_s)->click();
        settle();
        return window;
    }
    std::optional<GameScreenFactory> savedHoldemScreen;
    ~HomeFixture() override
    {
        if (savedHoldemScreen)
            registerGameScreen(u"texas_holdem"_s, *savedHoldemScreen);
    }

    // The layers a user sees, bottom to top.
    QStringList shown() const
    {
        QStringList names;
        for (QObject *child : home->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && widget->isVisible() && widget != dashboard)
                names.append(widget->objectName());
        }
        return names;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(HomeFixture, TwoGamesOpenMinimiseResumeAndClose)
{
    make();
    home->openGameHome();
    EXPECT_TRUE(home->gameHomeScreen());
    home->openGame(LanGame::guandan);
    EXPECT_FALSE(home->gameHomeScreen()) << "opening a game hides the hub";
    sitAtAGuandanTable();
    home->openGame(LanGame::werewolf);
    QPointer<GameWindow> guandan = home->gameWindow(LanGame::guandan);
    QPointer<GameWindow> werewolf = home->gameWindow(LanGame::werewolf);
    ASSERT_TRUE(guandan && werewolf);
    EXPECT_EQ(shown(), (QStringList{u"guandan-fullscreen"_s, u"werewolf-game-window"_s}));
    QWidget *werewolfScreen = werewolf->screen();

    // Both hidden: Guandan to its chip, Werewolf kept running offstage.
    home->minimizeGame(LanGame::guandan);
    home->minimizeGame(LanGame::werewolf);
    EXPECT_EQ(shown(), QStringList{u"guandan-minimized-window"_s});
    EXPECT_TRUE(guandan && werewolf) << "hidden windows stay alive";
    const auto chip = [this] {
        auto *widget = home->findChild<QWidget *>(u"guandan-minimized-window"_s);
        return widget ? widget->geometry() : QRect();
    };
    EXPECT_EQ(chip(), QRect(1132, 140, 132, 56)) << "below the top bars, clear of their buttons";
    EXPECT_EQ(footBand, 0) << "the wide dashboard keeps all its room";
    // Narrow, the dashboard's cards carry buttons from its top down: the
    // chip keeps to the corner above the bottom navigation, at every size,
    // inside the band the dashboard keeps free there.
    for (const auto &[size, place] : {std::pair{QSize(420, 860), QRect(256, 696, 152, 88)},
                                      std::pair{QSize(360, 600), QRect(196, 436, 152, 88)}}) {
        home->resize(size);
        settle();
        EXPECT_EQ(chip(), place) << size.width() << "x" << size.height();
        const int navigationTop = size.height() - 64;
        EXPECT_TRUE(QRect(0, navigationTop - footBand, size.width(), footBand).contains(chip()))
            << size.width() << "x" << size.height() << ": a band of " << footBand;
    }
    // Once moved, it stays where it was put.
    home->moveMinimizedGuandan(QPointF(-100, -300));
    home->resize(640, 860);
    settle();
    EXPECT_EQ(chip().topLeft(), QPoint(96, 136));
    home->resize(1280, 720);
    settle();
    EXPECT_EQ(footBand, 0);

    // The hub lists both as running; resuming Werewolf brings the same screen back.
    home->openGameHome();
    EXPECT_FALSE(shown().contains(u"guandan-minimized-window"_s))
        << "the chip gives way to the Game Center, which lists the table itself";
    const auto snapshot = home->displayedSnapshot();
    ASSERT_TRUE(snapshot);
    QStringList sessions;
    for (const auto &session : snapshot->recentSessions)
        sessions.append(session.sessionId);
    sessions.sort();
    EXPECT_EQ(sessions, (QStringList{u"local-guandan"_s, u"local-werewolf"_s}));
    for (const auto &session : snapshot->recentSessions) {
        if (session.sessionId == u"local-werewolf"_s)
            home->resumeGameHomeSession(session);
    }
    EXPECT_EQ(home->gameWindow(LanGame::werewolf)->screen(), werewolfScreen);
    EXPECT_TRUE(werewolf->isVisible());

    // The chip restores Guandan in the mode it had; narrow, the band goes
    // with the chip.
    home->resize(420, 860);
    settle();
    EXPECT_GT(footBand, 0);
    home->resumeGuandanWindow();
    EXPECT_TRUE(guandan->isVisible());
    EXPECT_EQ(footBand, 0);
    home->resize(1280, 720);
    settle();

    // Guandan asks first: a "keep playing" answer keeps it, "exit" ends it.
    answer = false;
    home->requestExitGame(LanGame::guandan);
    settle();
    EXPECT_EQ(asked, QList<LanGame>{LanGame::guandan});
    EXPECT_TRUE(home->gameState(LanGame::guandan).open);
    answer = true;
    home->requestExitGame(LanGame::guandan);
    settle();
    EXPECT_FALSE(home->gameState(LanGame::guandan).open);
    EXPECT_FALSE(guandan);
    // Werewolf opened from the library exits to the dashboard.
    home->requestExitGame(LanGame::werewolf);
    settle();
    EXPECT_FALSE(werewolf);
    EXPECT_FALSE(home->isGameHomeVisible());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(HomeFixture, GuandanPresentationsKeepTheirSessionAndGeometry)
{
    make();
    home->openGame(LanGame::guandan);
    sitAtAGuandanTable();
    QPointer<QWidget> screen = home->gameWindow(LanGame::guandan)->screen();
    QPointer<GameWindow> holdem = openHoldemTable();
    home->minimizeGame(LanGame::texasHoldem);

    home->showFloatingGuandan();
    EXPECT_EQ(home->gameWindow(LanGame::guandan)->geometry(), QRect(496, 24, 760, 672));
    EXPECT_EQ(home->gameWindow(LanGame::guandan)->objectName(), u"guandan-floating-window"_s);

    // The split row keeps the hidden Texas Hold'em table alive.
    home->resize(1000, 720);
    home->showSplitGuandan();
    settle();
    EXPECT_TRUE(home->isSplitRowShown());
    EXPECT_EQ(dashboard->width(), 494);
    home->dragSplitDivider(-200);
    EXPECT_EQ(dashboard->width(), 360);
    EXPECT_DOUBLE_EQ(home->guandanWindow().splitRatio, 360.0 / 988.0);
    EXPECT_TRUE(holdem) << "a hidden table is not torn down by the split view";

    // Minimised from the split row and restored: the same row and ratio.
    home->minimizeGame(LanGame::guandan);
    EXPECT_FALSE(home->isSplitRowShown());
    home->resumeGuandanWindow();
    EXPECT_TRUE(home->isSplitRowShown());
    EXPECT_DOUBLE_EQ(home->guandanWindow().splitRatio, 360.0 / 988.0);

    // Compact below 700: the full-window form, the mode kept for later.
    home->resize(699, 720);
    settle();
    EXPECT_FALSE(home->isSplitRowShown());
    EXPECT_EQ(home->gameWindow(LanGame::guandan)->objectName(),
              u"guandan-mobile-fullscreen-window"_s);
    home->resize(700, 720);
    settle();
    EXPECT_TRUE(home->isSplitRowShown());
    EXPECT_EQ(dashboard->width(), 344);
    EXPECT_EQ(home->gameWindow(LanGame::guandan)->screen(), screen.data())
        << "every presentation shows the same running session";

    // Joining another table first asks to leave the running one.
    answer = false;
    VantrelHome::OpenOptions other;
    other.joinRoom = GameRoomLaunch{u"other"_s, u"host"_s, {}};
    home->openGame(LanGame::guandan, other);
    settle();
    EXPECT_EQ(home->gameWindow(LanGame::guandan)->screen(), screen.data());
    answer = true;
    home->openGame(LanGame::guandan, other);
    settle();
    EXPECT_FALSE(screen) << "the confirmed table ended";
    EXPECT_EQ(home->gameState(LanGame::guandan).joinRoom, other.joinRoom);

    // After closing, Guandan starts full-window at the default places.
    home->exitGame(LanGame::guandan);
    home->openGame(LanGame::guandan);
    EXPECT_EQ(home->guandanWindow().mode, VantrelHome::GuandanMode::fullscreen);
    EXPECT_EQ(home->guandanWindow().floatingOffset, std::nullopt);
}

TEST_F(HomeFixture, WithoutARunningGuandanTableNoChipStaysAndNothingAsksToLeave)
{
    make();
    home->openGame(LanGame::guandan);
    sitAtAGuandanTable();
    home->minimizeGame(LanGame::guandan);
    EXPECT_EQ(shown(), QStringList{u"guandan-minimized-window"_s})
        << "a running table keeps its chip";
    home->resumeGuandanWindow();

    // The table left, back to chat leaves nothing over the other games.
    guandanScreen()->leaveLocalRoom();
    settle();
    EXPECT_FALSE(home->gameState(LanGame::guandan).roomActive);
    home->minimizeGame(LanGame::guandan);
    settle();
    EXPECT_FALSE(home->gameState(LanGame::guandan).open);
    home->openGame(LanGame::colorClash);
    settle();
    EXPECT_FALSE(shown().contains(u"guandan-minimized-window"_s));
    home->exitGame(LanGame::colorClash);

    // Another table is joined without asking to leave a table nobody sits at.
    home->openGame(LanGame::guandan);
    VantrelHome::OpenOptions other;
    other.joinRoom = GameRoomLaunch{u"other"_s, u"host"_s, {}};
    home->openGame(LanGame::guandan, other);
    settle();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(home->gameState(LanGame::guandan).joinRoom, other.joinRoom);
    // Nor is the window's exit asked about.
    home->requestExitGame(LanGame::guandan);
    settle();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(home->gameState(LanGame::guandan).open);
}

TEST_F(HomeFixture, AGuandanInvitationSentFromHereOpensTheInvitedRoomAsItsHost)
{
    make();
    VantrelHome::OpenOptions invited;
    invited.hostRoom = GameRoomLaunch{u"guandan-invited-room"_s, u"this-device"_s, {}};
    invited.hostRoomTitle = u"Friday · 掼蛋"_s;
    home->openGame(LanGame::guandan, invited);
    settle();
    ASSERT_TRUE(guandanScreen());
    const auto &table = guandanScreen()->controller().state();
    EXPECT_EQ(table.roomId, u"guandan-invited-room"_s);
    EXPECT_EQ(table.title, u"Friday · 掼蛋"_s);
    EXPECT_TRUE(home->gameState(LanGame::guandan).roomActive);
}

// What a hosted room's screen says of itself and what its host answers.
struct HostAnswers
{
    bool others = false;
    bool agree = false;
    int asked = 0;
};

class HostedRoomStandIn : public QWidget, public HostedRoomScreen
{
public:
    HostedRoomStandIn(HostAnswers &answers, QWidget *parent) : QWidget(parent), _answers(answers) {}
    bool hostsOtherDevices() const override { return _answers.others; }
    QCoro::Task<bool> confirmClosingRoom() override
    {
        ++_answers.asked;
        co_return _answers.agree;
    }

private:
    HostAnswers &_answers;
};

TEST_F(HomeFixture, AnotherRoomReplacesAHostedRoomOthersSitInOnlyOnceItsHostAgreed)
{
    HostAnswers answers;
    registerGameScreen(u"drawing_telephone"_s,
                       [&answers](const GameScreenContext &, QWidget *parent) -> QWidget * {
                           return new HostedRoomStandIn(answers, parent);
                       });
    make();
    const auto roomNamed = [](const QString &id) {
        VantrelHome::OpenOptions options;
        options.joinRoom = GameRoomLaunch{id, u"host"_s, {}};
        return options;
    };
    const auto screen = [&]() -> QWidget * {
        GameWindow *window = home->gameWindow(LanGame::drawingTelephone);
        return window ? window->screen() : nullptr;
    };
    VantrelHome::OpenOptions hosted;
    hosted.hostRoom = GameRoomLaunch{u"mine"_s, u"this-device"_s, {}};
    home->openGame(LanGame::drawingTelephone, hosted);
    settle();
    QPointer<QWidget> first = screen();
    ASSERT_TRUE(first);

    // Nobody else in the room: replaced without a question.
    home->openGame(LanGame::drawingTelephone, roomNamed(u"b"_s));
    settle();
    EXPECT_EQ(answers.asked, 0);
    EXPECT_FALSE(first);
    QPointer<QWidget> second = screen();

    // Others in it: the host keeps it, then agrees to close it.
    answers.others = true;
    home->openGame(LanGame::drawingTelephone, roomNamed(u"c"_s));
    settle();
    EXPECT_EQ(answers.asked, 1);
    EXPECT_TRUE(second);
    EXPECT_EQ(screen(), second.data());
    EXPECT_EQ(home->gameState(LanGame::drawingTelephone).joinRoom, roomNamed(u"b"_s).joinRoom);
    answers.agree = true;
    home->openGame(LanGame::drawingTelephone, roomNamed(u"c"_s));
    settle();
    EXPECT_EQ(answers.asked, 2);
    EXPECT_FALSE(second);
    EXPECT_EQ(home->gameState(LanGame::drawingTelephone).joinRoom, roomNamed(u"c"_s).joinRoom);
    EXPECT_TRUE(asked.isEmpty()) << "the home's own table confirmations stay out of it";
    registerDrawingTelephoneGameScreen();
}

TEST_F(HomeFixture, ExitsReturnToTheHubOnlyWhenJoinedFromIt)
{
    make();
    // Layers removed by their own buttons go once the click is over.
    home->openGameHome();
    home->gameHomeScreen()->findChild<QAbstractButton *>(u"game-home-close"_s)->click();
    settle();
    EXPECT_FALSE(home->isGameHomeVisible());
    home->openGame(LanGame::guandan);
    GameWindow *guandan = home->gameWindow(LanGame::guandan);
    guandan->findChild<QAbstractButton *>(u"guandan-overlay-controls-reveal"_s)->click();
    settle();
    EXPECT_TRUE(guandan->controlsShown());
    for (QAbstractButton *button : guandan->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->toolTip() == u"隐藏窗口控制"_s)
            button->click();
    }
    settle();
    EXPECT_FALSE(guandan->controlsShown());
    home->exitGame(LanGame::guandan);

    home->openGameHome();
    VantrelHome::OpenOptions joined;
    joined.joinRoom = GameRoomLaunch{u"room"_s, u"host"_s, {}};
    joined.returnToGameHome = true;
    home->openGame(LanGame::colorClash, joined);
    EXPECT_FALSE(home->isGameHomeVisible());
    home->exitGame(LanGame::colorClash);
    EXPECT_TRUE(home->isGameHomeVisible());

    home->openGame(LanGame::colorClash);
    home->exitGame(LanGame::colorClash);
    EXPECT_FALSE(home->isGameHomeVisible());

    // A Texas Hold'em window with no table to come back to leaves by its own
    // back, as by its exit. The placeholder's back button stands for it,
    // whatever screens earlier tests of this process registered.
    const GameScreenFactory registered = gameScreenFactory(u"texas_holdem"_s);
    registerGameScreen(u"texas_holdem"_s, {});
    const auto restore = qScopeGuard([&] { registerGameScreen(u"texas_holdem"_s, registered); });
    home->openGame(LanGame::texasHoldem);
    QPointer<GameWindow> holdem = home->gameWindow(LanGame::texasHoldem);
    holdem->screen()->findChild<QPushButton *>(u"game-unavailable-back"_s)->click();
    settle();
    EXPECT_FALSE(holdem);
    EXPECT_FALSE(home->isGameHomeVisible());
}

// Hold'em's start page has two closers that look alike, its own and the
// window's: both leave, and the Game Center offers no table to continue. A
// table set up there hides with the table's close, keeps running and is
// offered to continue until it is resumed.
TEST_F(HomeFixture, HoldemsStartPageLeavesAsItsWindowDoesAndOnlyATableIsContinued)
{
    make();
    ASSERT_TRUE(home->displayedSnapshot());
    savedHoldemScreen = gameScreenFactory(u"texas_holdem"_s);
    registerTexasHoldemGameScreen();
    const auto continued = [this] {
        const auto snapshot = home->displayedSnapshot();
        QStringList sessions;
        for (const auto &session :
             snapshot ? snapshot->recentSessions : QList<RecentGameSessionSummary>())
            sessions.append(session.sessionId);
        return sessions.contains(u"local-texas-holdem"_s);
    };
    for (const QString &closer :
         {u"texas-holdem-home-close-button"_s, u"texas-holdem-exit-game-button"_s}) {
        home->openGame(LanGame::texasHoldem);
        QPointer<GameWindow> holdem = home->gameWindow(LanGame::texasHoldem);
        ASSERT_TRUE(holdem);
        auto *button = holdem->findChild<QAbstractButton *>(closer);
        ASSERT_TRUE(button && button->isVisible()) << closer.toStdString();
        button->click();
        settle();
        EXPECT_FALSE(holdem) << closer.toStdString();
        EXPECT_FALSE(home->gameState(LanGame::texasHoldem).open) << closer.toStdString();
        EXPECT_FALSE(continued()) << closer.toStdString();
    }

    QPointer<GameWindow> holdem = openHoldemTable();
    ASSERT_TRUE(home->gameState(LanGame::texasHoldem).roomActive);
    auto *hide = holdem->findChild<QAbstractButton *>(u"texas-holdem-close-button"_s);
    ASSERT_TRUE(hide && hide->isVisible());
    hide->click();
    settle();
    ASSERT_TRUE(holdem) << "the table keeps running";
    EXPECT_FALSE(holdem->isVisible());
    EXPECT_TRUE(continued());
    home->resumeGame(LanGame::texasHoldem);
    EXPECT_TRUE(holdem->isVisible());
}

TEST_F(HomeFixture, MiniAppInstallLabels)
{
    MiniAppCatalogInstallState state;
    state.status = MiniAppCatalogInstallStatus::installing;
    state.receivedBytes = 512;
    state.totalBytes = 1024;
    EXPECT_EQ(VantrelHome::miniAppInstallStatusLabel(state, TransferLanguage::english),
              u"Installing 50%"_s);
    EXPECT_EQ(VantrelHome::miniAppInstallStatusLabel(state, TransferLanguage::chinese),
              u"安装中 50%"_s);
    EXPECT_EQ(VantrelHome::miniAppInstallStatusLabel(state, TransferLanguage::korean),
              u"Installing 50%"_s);
    state.totalBytes.reset();
    EXPECT_EQ(VantrelHome::miniAppInstallStatusLabel(state, TransferLanguage::english),
              u"Installing"_s);
    state.status = MiniAppCatalogInstallStatus::updateAvailable;
    state.installedPackage = InstalledMiniAppPackage();
    state.installedPackage->availableUpdateVersion = u"2.1.0"_s;
    EXPECT_EQ(VantrelHome::miniAppInstallStatusLabel(state, TransferLanguage::english),
              u"Update available: 2.1.0"_s);
}

// Three devices on the machine's address, the first with a group of the
// other two and a home that starts games in it.
struct GroupInvitation : ::testing::Test
{
    ControllerSide hostSide, firstSide, secondSide;
    TransferAppController *host = nullptr;
    TransferAppController *first = nullptr;
    TransferAppController *second = nullptr;
    std::optional<GroupConversation> group;
    std::unique_ptr<VantrelHome> hostHome;

    void SetUp() override
    {
        const QString address = machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        host = &hostSide.started();
        first = &firstSide.started();
        second = &secondSide.started();
        for (TransferAppController *a : {host, first, second}) {
            for (TransferAppController *b : {host, first, second}) {
                if (a != b)
                    TransferAppControllerProbe::rememberDevice(*a, deviceOf(*b, address));
            }
        }
        group = await(host->createGroup({deviceOf(*first, address), deviceOf(*second, address)},
                                        u"Friday"_s));
        hostHome = homeOf(*host);
        hostHome->resize(1280, 720);
        hostHome->show();
    }

    static std::unique_ptr<VantrelHome> homeOf(TransferAppController &controller)
    {
        VantrelHome::Inputs inputs;
        inputs.controller = &controller;
        inputs.gameHomeSnapshot = bundledSnapshot();
        return std::make_unique<VantrelHome>(inputs);
    }

    // The host starts the game of `packageId` in the group from the picker.
    ::testing::AssertionResult startGroupGame(const QString &packageId)
    {
        bool done = false;
        spawn(
            [](VantrelHome *home, GroupConversation g, bool *finished) -> QCoro::Task<void> {
                co_await home->startGroupGame(g);
                *finished = true;
            }(hostHome.get(), *group, &done),
            u"start group game"_s);
        QPushButton *row = nullptr;
        if (!waitUntil([&] {
                row = hostHome->findChild<QPushButton *>(u"game-picker-package-"_s + packageId);
                return row && row->isVisible();
            }))
            return ::testing::AssertionFailure() << "no picker row for " << packageId.toStdString();
        row->click();
        if (!waitUntil([&] { return done; }, std::chrono::seconds(60)))
            return ::testing::AssertionFailure() << "the game was not started";
        return ::testing::AssertionSuccess();
    }

    // The invitation as a member received it.
    static std::optional<GameLaunchInvite> invitationOf(TransferAppController &member)
    {
        std::optional<GameLaunchInvite> received;
        waitUntil([&] {
            for (const IncomingMessage &message : member.messages()) {
                if (message.kind == MessageKind::gameInvite)
                    received = GameLaunchInvite::tryParseContent(message.content);
            }
            return received.has_value();
        });
        return received;
    }
};

// The host starts Color Clash in the group; both members receive the
// invitation, the host hosts the room it names, and one member joins it (the
// room its host announces, with the invitation's key).
TEST_F(GroupInvitation, AColorClashInvitationReachesTwoMembersAndOneJoins)
{
    registerColorClashGameScreen();
    ASSERT_TRUE(startGroupGame(u"color_clash"_s));

    // The host hosts the room its invitation names.
    const VantrelHome::GameWindowState &hosted = hostHome->gameState(LanGame::colorClash);
    ASSERT_TRUE(hosted.open);
    ASSERT_TRUE(hosted.hostRoom);
    EXPECT_FALSE(hosted.joinRoom);

    // Both members have it.
    std::optional<GameLaunchInvite> received;
    for (TransferAppController *member : {first, second}) {
        received = invitationOf(*member);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->roomId, hosted.hostRoom->roomId);
        EXPECT_EQ(received->roomTitle, u"Friday · "_s + received->title);
    }

    // The first member joins: the same room, the invitation's key as secret.
    const auto memberHome = homeOf(*first);
    memberHome->joinGameInvite(*received);
    ASSERT_TRUE(waitUntil([&] { return memberHome->gameState(LanGame::colorClash).open; },
                          std::chrono::seconds(60)));
    const VantrelHome::GameWindowState &joined = memberHome->gameState(LanGame::colorClash);
    ASSERT_TRUE(joined.joinRoom);
    EXPECT_EQ(joined.joinRoom->roomId, hosted.hostRoom->roomId);
    EXPECT_EQ(joined.joinRoom->hostDeviceId, host->identity()->id);
    EXPECT_EQ(joined.joinRoom->secret, hosted.hostRoom->secret);
    EXPECT_FALSE(joined.hostRoom) << "naming this device as host in content is not enough";

    // An invitation that names the member as host is no hosted room for it.
    GameLaunchInvite forged = *received;
    forged.hostDeviceId = second->identity()->id;
    const auto secondHome = homeOf(*second);
    secondHome->joinGameInvite(forged);
    ASSERT_TRUE(waitUntil([&] { return secondHome->gameState(LanGame::colorClash).open; },
                          std::chrono::seconds(60)));
    EXPECT_FALSE(secondHome->gameState(LanGame::colorClash).hostRoom);
}

// The host starts Drawing Telephone in the group: its screen hosts the room
// the invitation names, under the group's title, and a member's "Join game"
// opens the screen joined to that room.
TEST_F(GroupInvitation, ADrawingTelephoneInvitationIsHostedAndJoinedFromTheChat)
{
    registerDrawingTelephoneGameScreen();
    ASSERT_TRUE(startGroupGame(u"drawing_telephone"_s));
    const auto screenOf = [](VantrelHome &home) -> DrawingTelephoneGameScreen * {
        GameWindow *window = home.gameWindow(LanGame::drawingTelephone);
        return window ? qobject_cast<DrawingTelephoneGameScreen *>(window->screen()) : nullptr;
    };
    DrawingTelephoneGameScreen *hostScreen = screenOf(*hostHome);
    ASSERT_TRUE(hostScreen);
    const std::optional<GameLaunchInvite> received = invitationOf(*first);
    ASSERT_TRUE(received);
    DrawingTelephoneSession &hosting = hostScreen->session();
    EXPECT_EQ(hosting.launchMode(), DrawingTelephoneSession::LaunchMode::lanHost);
    const std::optional<Json> room = hosting.currentRoomFrame();
    ASSERT_TRUE(room);
    EXPECT_EQ((*room)["roomId"].get<QString>(), received->roomId);
    EXPECT_EQ((*room)["room"]["title"].get<QString>(), u"Friday · "_s + received->title)
        << room->dump();

    const auto memberHome = homeOf(*first);
    memberHome->resize(1280, 720);
    memberHome->show();
    memberHome->joinGameInvite(*received);
    DrawingTelephoneGameScreen *memberScreen = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            memberScreen = screenOf(*memberHome);
            return memberScreen && memberScreen->session().joined();
        },
        std::chrono::seconds(60)));
    const DrawingTelephoneSession &member = memberScreen->session();
    EXPECT_EQ(member.launchMode(), DrawingTelephoneSession::LaunchMode::lanClient);
    ASSERT_TRUE(member.shownRoom());
    EXPECT_EQ(member.shownRoom()->room.id, received->roomId);
    EXPECT_TRUE(waitUntil([&] { return hosting.lanPlayers().size() == 2; }));
}

// A member that is gone when the invitation goes out: the host's table opens
// for the others, and the person is told in their language who missed it,
// never the failure as the system or the other device put it.
TEST_F(GroupInvitation, AnInvitationThatMissesAMemberSaysWhoInThePersonsLanguage)
{
    registerDrawingTelephoneGameScreen();
    await(host->updateLanguageCode(u"zh"_s));
    const QString away = second->identity()->name;
    secondSide.controller.reset();
    SnackBarHost *notices = SnackBarHost::of(hostHome.get());
    ASSERT_TRUE(notices);
    ASSERT_TRUE(startGroupGame(u"drawing_telephone"_s));
    EXPECT_TRUE(hostHome->gameState(LanGame::drawingTelephone).open);
    ASSERT_TRUE(waitUntil([&] { return !notices->currentText().isEmpty(); }));
    EXPECT_EQ(notices->currentText(),
              TransferStrings(TransferLanguage::chinese).groupMembersUnreachable(away));
}

// A member's Join whose table is gone, or whose listed host no longer
// answers, says so at once and opens nothing; a table whose host is not
// listed yet is rebuilt from what the invitation tells.
TEST_F(GroupInvitation, AJoinWhoseTableIsGoneSaysSoAndARebuiltRoomKeepsTheInvitation)
{
    const auto memberHome = homeOf(*first);
    memberHome->resize(1280, 720);
    memberHome->show();
    const auto invitation = [&](const QString &packageId, const QString &hostId) {
        GameLaunchInvite invite;
        invite.id = GameLaunchInvite::newId();
        invite.packageId = packageId;
        invite.title = u"Game"_s;
        invite.roomId = GameLaunchInvite::newId();
        invite.roomTitle = u"Friday · Game"_s;
        invite.roomKey = GameLaunchInvite::newId();
        invite.hostDeviceId = hostId;
        invite.hostName = u"Host of Friday"_s;
        invite.maxPlayers = 5;
        invite.createdAt = QDateTime::currentDateTime();
        invite.expiresAt = invite.createdAt.addSecs(1800);
        return invite;
    };
    const GameHomeStrings strings(memberHome->language());
    SnackBarHost *notices = SnackBarHost::of(memberHome.get());
    ASSERT_TRUE(notices);

    // The host is here and runs none of these tables any more: its answer
    // says so, and no game opens to wait on a join nobody answers. A host
    // that opens its table after inviting may not have started it yet.
    const std::pair<const char *, QString> gone[] = {
        {"guandan", strings.invitedTableClosed()},
        {"color_clash", strings.invitedTableClosed()},
        {"drawing_telephone", strings.invitedTableClosed()},
        {"werewolf", strings.invitedTableNotOpen()},
        {"texas_holdem", strings.invitedTableNotOpen()},
    };
    for (const auto &[package, said] : gone) {
        SCOPED_TRACE(package);
        notices->dismiss();
        memberHome->joinGameInvite(invitation(QString::fromLatin1(package), host->identity()->id));
        ASSERT_TRUE(
            waitUntil([&] { return notices->currentText() == said; }, std::chrono::seconds(30)))
            << notices->currentText().toStdString();
        EXPECT_FALSE(memberHome->gameState(*lanGameForId(QString::fromLatin1(package))).open);
    }

    // A host the member lists but whose program is gone (nothing listens
    // where it was): said at once, for every room game, with no join left
    // waiting on it.
    RemoteDevice silent = deviceOf(*second, machineAddress());
    silent.id = u"gone-host"_s;
    silent.port = closedPort();
    TransferAppControllerProbe::rememberDevice(*first, silent);
    for (const char *package :
         {"guandan", "color_clash", "drawing_telephone", "werewolf", "texas_holdem"}) {
        SCOPED_TRACE(package);
        notices->dismiss();
        memberHome->joinGameInvite(invitation(QString::fromLatin1(package), silent.id));
        ASSERT_TRUE(waitUntil([&] { return notices->currentText() == strings.invitedHostSilent(); },
                              std::chrono::seconds(30)))
            << notices->currentText().toStdString();
        EXPECT_FALSE(memberHome->gameState(*lanGameForId(QString::fromLatin1(package))).open);
    }

    // A host that cannot be asked now: the room is rebuilt from the
    // invitation, with its title, host name and seat limit.
    for (const char *package : {"guandan", "color_clash", "werewolf"}) {
        SCOPED_TRACE(package);
        const LanGame game = *lanGameForId(QString::fromLatin1(package));
        const GameLaunchInvite invite = invitation(QString::fromLatin1(package), u"away"_s);
        memberHome->joinGameInvite(invite);
        ASSERT_TRUE(
            waitUntil([&] { return memberHome->gameState(game).open; }, std::chrono::seconds(30)));
        const auto &joined = memberHome->gameState(game).joinRoom;
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->roomId, invite.roomId);
        ASSERT_TRUE(joined->invited);
        EXPECT_EQ(joined->invited->title, u"Friday · Game"_s);
        EXPECT_EQ(joined->invited->hostName, u"Host of Friday"_s);
        EXPECT_EQ(joined->invited->maxPlayers, 5);
        memberHome->exitGame(game);
    }
}

// Every Hold'em table announces one fixed room id, never an invitation's:
// a member's invitation opens the table that the invitation's host runs,
// not another device's.
TEST(GameInviteTest, AHoldemInvitationOpensTheTableItsHostRuns)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    ControllerSide otherSide, hostSide, memberSide;
    TransferAppController &other = otherSide.started();
    TransferAppController &host = hostSide.started();
    TransferAppController &member = memberSide.started();
    for (TransferAppController *table : {&other, &host}) {
        TransferAppControllerProbe::rememberDevice(member, deviceOf(*table, address));
        const QString tableHost = table->identity()->id;
        table->gameLink(LanGame::texasHoldem)
            .setSnapshotProvider(
                [tableHost](const QString &, const QString &) -> std::optional<Json> {
                    Json frame = LanGameProtocol::frameHeader(LanFrameType::room,
                                                              u"phone-demo-holdem"_s, u"token"_s);
                    frame["room"] = {{"id", "phone-demo-holdem"},
                                     {"title", "Table of " + tableHost.toStdString()},
                                     {"hostDeviceId", tableHost},
                                     {"playerCount", 1},
                                     {"capacity", 3}};
                    return frame;
                });
    }

    VantrelHome::Inputs inputs;
    inputs.controller = &member;
    inputs.gameHomeSnapshot = bundledSnapshot();
    VantrelHome home(inputs);
    await(home.rooms().refresh(LanGame::texasHoldem));
    ASSERT_EQ(home.rooms().nearbyRoomSummaries(LanGame::texasHoldem, {}).size(), 2);

    GameLaunchInvite invite;
    invite.id = GameLaunchInvite::newId();
    invite.packageId = u"texas_holdem"_s;
    invite.roomId = GameLaunchInvite::newId();
    invite.hostDeviceId = host.identity()->id;
    invite.createdAt = QDateTime::currentDateTime();
    invite.expiresAt = invite.createdAt.addSecs(1800);
    home.joinGameInvite(invite);
    ASSERT_TRUE(waitUntil([&] { return home.gameState(LanGame::texasHoldem).open; },
                          std::chrono::seconds(30)));
    const auto &joined = home.gameState(LanGame::texasHoldem).joinRoom;
    ASSERT_TRUE(joined) << "the invited table is handed to the game";
    EXPECT_EQ(joined->roomId, u"phone-demo-holdem"_s);
    EXPECT_EQ(joined->hostDeviceId, host.identity()->id);

    // Each table's card in the Game Center opens its own host's table.
    for (TransferAppController *table : {&other, &host}) {
        VantrelHome fresh(inputs);
        await(fresh.rooms().refresh(LanGame::texasHoldem));
        const QString tableHost = table->identity()->id;
        for (const NearbyGameRoomSummary &card :
             fresh.rooms().nearbyRoomSummaries(LanGame::texasHoldem, {})) {
            if (card.hostDeviceId == tableHost)
                fresh.joinGameHomeRoom(card);
        }
        const auto &opened = fresh.gameState(LanGame::texasHoldem).joinRoom;
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->hostDeviceId, tableHost);
    }
}

// The home going, as it does when the program ends, with every game open and
// rooms hosted: each screen closes its room as it goes and reports that to a
// home still whole, and the goodbye still reaches the devices around.
TEST(HomeTeardown, GamesOpenAsTheHomeGoesCloseTheirRoomsWhileItIsWhole)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    registerGameScreens();
    ControllerSide hostSide, guestSide;
    TransferAppController &host = hostSide.started();
    TransferAppController &guest = guestSide.started();
    TransferAppControllerProbe::rememberDevice(host, deviceOf(guest, address));
    QList<LanGame> closed;
    QObject::connect(&guest, &TransferAppController::gameFrameReceived,
                     [&](LanGame game, const LanGameFrame &frame) {
                         if (frame.frame.value("type", "") == "room-closed")
                             closed.append(game);
                     });

    VantrelHome::Inputs inputs;
    inputs.controller = &host;
    inputs.gameHomeSnapshot = bundledSnapshot();
    auto home = std::make_unique<VantrelHome>(inputs);
    home->resize(1280, 720);
    home->show();
    for (LanGame game : hubGameOrder) {
        GameOpenOptions options;
        if (game != LanGame::texasHoldem)
            options.hostRoom = GameRoomLaunch{u"room-"_s + gameIdOf(game), host.identity()->id};
        home->openGame(game, options);
    }
    ASSERT_TRUE(waitUntil([&] {
        return home->gameState(LanGame::guandan).roomActive &&
               home->gameState(LanGame::drawingTelephone).roomActive;
    }));

    home.reset();
    EXPECT_TRUE(waitUntil([&] { return closed.contains(LanGame::drawingTelephone); }));
}

// A window the home drops for another room still closes its own room as it
// goes, a turn later: that reaches neither the window now standing for the
// game nor a home that goes before that turn, which deletes it while whole.
TEST(HomeTeardown, ADroppedGameWindowClosesItsRoomWithoutReachingTheHome)
{
    registerGameScreens();
    ControllerSide side;
    TransferAppController &controller = side.started();
    VantrelHome::Inputs inputs;
    inputs.controller = &controller;
    inputs.gameHomeSnapshot = bundledSnapshot();
    auto home = std::make_unique<VantrelHome>(inputs);
    const auto hosting = [&](const QString &room) {
        GameOpenOptions options;
        options.hostRoom = GameRoomLaunch{room, controller.identity()->id};
        return options;
    };
    const auto screen = [&]() -> DrawingTelephoneGameScreen * {
        GameWindow *window = home->gameWindow(LanGame::drawingTelephone);
        return window ? qobject_cast<DrawingTelephoneGameScreen *>(window->screen()) : nullptr;
    };
    home->openGame(LanGame::drawingTelephone, hosting(u"first"_s));
    ASSERT_TRUE(screen());
    ASSERT_EQ(screen()->session().launchMode(), DrawingTelephoneSession::LaunchMode::lanHost);
    const QPointer<QWidget> first = screen();

    home->openGame(LanGame::drawingTelephone, hosting(u"second"_s));
    ASSERT_TRUE(screen() && screen() != first);
    ASSERT_TRUE(waitUntil([&] { return !first; }));
    EXPECT_TRUE(home->gameState(LanGame::drawingTelephone).roomActive)
        << "the second room is still open";

    const QPointer<QWidget> second = screen();
    home->openGame(LanGame::drawingTelephone, hosting(u"third"_s));
    bool deleted = false;
    bool homeWhole = false;
    QObject::connect(second, &QObject::destroyed, [&, going = static_cast<QObject *>(home.get())] {
        deleted = true;
        // Past its own destructor, the home is a plain widget.
        homeWhole = going->inherits("vantrel::VantrelHome");
    });
    home.reset();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(homeWhole) << "the dropped window went after the home's own part";
}

} // namespace
