// The Hold'em window: the start page (no rooms, rooms found), the host lobby
// (compact and desktop, with nearby tables and a status line), the waiting
// screen of a seated device, the host's own table and a seat's snapshot
// table during a hand and once it is settled.
#include "application/holdem/texas_holdem_session_controller.h"
#include "presentation/gamehub/game_window.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_home_gate.h"
#include "presentation/games/holdem/texas_holdem_home_screen.h"
#include "presentation/games/holdem/texas_holdem_host_lobby_screen.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "presentation/games/holdem/texas_holdem_lobby_parts.h"
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Derives each field from the index, so the list is the same in each run. For i = 3 the room is
// "High rollers" by "Host 4", with 1 + 3 % 4 = 4 players, a capacity of 6 + 3 % 5 = 9 and, as 3 is
// odd, a password. Players stay within 1 to 4 and capacity within 6 to 10, so no room is full.
// Titles repeat from the sixth room on.
QList<TexasHoldemLanRoomAnnouncement> sampleRooms(int count)
{
    const QStringList titles = {u"周五夜局"_s, u"Office lunch table"_s, u"新手练习桌"_s,
                                u"High rollers"_s, u"Late night"_s};
    QList<TexasHoldemLanRoomAnnouncement> rooms;
    for (int i = 0; i < count; ++i) {
        TexasHoldemLanRoomAnnouncement room;
        // The id is the same for all rooms; the token and the host device id below tell them
        // apart.
        room.room.id = u"phone-demo-holdem"_s;
        room.room.title = titles.at(i % titles.size());
        room.room.hostName = u"Host %1"_s.arg(i + 1);
        room.room.playerCount = 1 + i % 4;
        room.room.capacity = 6 + i % 5;
        room.room.requiresPassword = i % 2 == 1;
        room.roomToken = u"phone-demo-holdem-%1"_s.arg(i);
        room.hostDeviceId = u"host-%1"_s.arg(i);
        rooms.append(room);
    }
    return rooms;
}

// The two arguments are independent: a count of 0 gives an empty room list, while the flag alone
// says whether there are other devices.
QWidget *home(int rooms, bool devices)
{
    TexasHoldemHomeScreen::Callbacks callbacks;
    callbacks.onClose = [] {};
    auto *screen = new TexasHoldemHomeScreen(callbacks);
    TexasHoldemHomeScreen::Model model;
    model.rooms = sampleRooms(rooms);
    model.hasRemoteDevices = devices;
    screen->apply(model);
    return screen;
}

QWidget *lobby(bool robots, bool password)
{
    auto *screen = new TexasHoldemHostLobbyScreen({});
    TexasHoldemHostLobbyScreen::Model model;
    model.title = u"周五夜局"_s;
    model.tableName = model.title;
    model.hostName = u"Studio PC"_s;
    // Makes five rooms and drops the first, which leaves the hosts "host-1" to "host-4".
    model.nearbyRooms = sampleRooms(5);
    model.nearbyRooms.removeFirst();
    model.hasRemoteDevices = true;
    // Has to equal a hostDeviceId built by sampleRooms(). "host-2" is the second entry of the
    // shortened list, so one row shows a join under way.
    model.joiningHostDeviceId = u"host-2"_s;
    // With robots three of the six seats are taken by joined players, otherwise only one is.
    model.joinedPlayerCount = robots ? 3 : 1;
    model.seatCount = 6;
    model.fillEmptySeatsWithBots = robots;
    model.requirePassword = password;
    model.password = u"sesame"_s;
    if (password)
        model.statusMessage = u"请先设置房间密码"_s;
    screen->apply(model);
    return screen;
}

TexasHoldemSessionState::Inputs hostInputs()
{
    TexasHoldemSessionState::Inputs inputs;
    inputs.identity = TexasHoldemSessionState::Identity{u"studio"_s, u"Studio PC"_s, u"key"_s};
    // A constant seed makes the cards repeat from run to run; a varying one would change the
    // pictures each time.
    inputs.seedSource = [] { return 2026; };
    return inputs;
}

// A table of six after a few robot calls, as the host sees it, in the
// interface's language.
QWidget *hostTable(const ScreenshotContext &context)
{
    auto *screen = new TexasHoldemSessionGameScreen(nullptr, hostInputs(), [] {});
    screen->setLocale(QLocale(transferLanguageCode(context.language)));
    // The seat count is set before the table starts, so that the first hand is dealt to six. The
    // rebuild comes last, so the returned screen shows the started table.
    screen->state().host().setSeatCount(6);
    screen->state().startHostTable();
    screen->rebuildNow();
    return screen;
}

// Plays a hand through the real session controller instead of filling in a snapshot by hand, so
// stacks, bets and cards agree with each other. The result is the view of "player-2", returned by
// value, as the session ends with this function.
TexasHoldemTableSnapshot seatSnapshot(bool settled)
{
    std::vector<TexasHoldemParticipant> participants;
    QHash<QString, qint64> stacks;
    const QStringList names = {u"You"_s, u"Ming"_s, u"Kai"_s, u"Nora"_s};
    for (int i = 0; i < names.size(); ++i) {
        const QString id = u"player-%1"_s.arg(i + 1);
        // Participant id and player id differ: the second entry has "participant-player-2" and
        // "player-2" at seat 1. The stacks are keyed by the player id.
        participants.push_back({u"participant-"_s + id, id, names.at(i), i});
        stacks.insert(id, 1000);
    }
    TexasHoldemSessionController session(participants, stacks, 10, 20, 3);
    session.startHand(2026);
    // Leaves "player-2" out of the robots, so play stops when that seat has to act and the
    // unsettled picture shows its turn.
    const auto isRobot = [](const QString &id) { return id != u"player-2"_s; };
    playHoldemRobotTurns(session, isRobot);
    if (settled) {
        // Now each seat counts as a robot, "player-2" included, and play goes on until nobody is
        // left to act. The limit of 40 rounds keeps a hand that never finishes from hanging the
        // program.
        for (int i = 0; i < 40 && session.currentHand()->currentTurnIndex; ++i)
            playHoldemRobotTurns(session, [](const QString &) { return true; });
        session.settleCurrentHand();
    }
    return session.snapshotFor(u"player-2"_s);
}

QWidget *snapshotTable(const ScreenshotContext &context, bool settled)
{
    auto *screen = new TexasHoldemSnapshotPlayerScreen({});
    screen->setLocale(QLocale(transferLanguageCode(context.language)));
    // The id must be the one seatSnapshot() took its view for, or the screen would look for its
    // own seat under another player.
    screen->apply(seatSnapshot(settled), u"player-2"_s);
    screen->tableView()->topBar()->setRoom(HoldemRoomLabel{u"周五夜局"_s, 2, 4});
    return screen;
}

// The Hold'em window as the home shows it, its exit in the top left corner,
// on the start page, in the lobby or at the host's table.
QWidget *holdemWindow(const ScreenshotContext &context, int page)
{
    // The window below is given only a game id, so the screen for that id is registered before it
    // is made.
    registerTexasHoldemGameScreen();
    GameScreenContext screen;
    screen.language = context.language;
    screen.requestClose = [] {};
    screen.windowExitAtTopLeft = true;
    auto *window = new GameWindow(u"texas_holdem"_s, screen);
    window->setObjectName(u"texas-holdem-fullscreen-window"_s);
    window->setCornerExit([] {});
    window->resize(context.width, 760);
    // The cast gives null if the window holds another kind of screen; the steps below are then
    // skipped and the window stays as it opened.
    auto *gate = qobject_cast<TexasHoldemHomeGate *>(window->screen());
    if (gate && page > 0) {
        gate->state().createRoom();
        // session() is read right after this, so the room has to be created and the gate rebuilt
        // first.
        gate->rebuildNow();
        TexasHoldemSessionState &table = gate->session()->state();
        table.host().setSeatCount(6);
        if (page > 1)
            table.startHostTable();
        // Serves both later pages: page 1 shows the lobby with its six seats, page 2 the table
        // started just above.
        gate->session()->rebuildNow();
    }
    return window;
}

QList<ScreenshotCase> texasHoldemCases()
{
    const QList<int> pages = {600, 1100};
    const QList<int> lobbies = {600, 1240};
    return {
        {u"holdem-home-empty"_s, pages, 1200,
         [](const ScreenshotContext &) { return home(0, false); }},
        {u"holdem-home-rooms"_s, pages, 1200,
         [](const ScreenshotContext &) { return home(5, true); }},
        {u"holdem-lobby-robots"_s, lobbies, 1250,
         [](const ScreenshotContext &) { return lobby(true, false); }},
        {u"holdem-lobby-password"_s, lobbies, 1350,
         [](const ScreenshotContext &) { return lobby(false, true); }},
        {u"holdem-waiting"_s,
         {600},
         700,
         [](const ScreenshotContext &) {
             auto *screen = new TexasHoldemWaitingForStartScreen;
             screen->apply(u"已入座，等待房主开始"_s);
             return static_cast<QWidget *>(screen);
         }},
        {u"holdem-host-table"_s,
         {430, 720, 1100},
         760,
         [](const ScreenshotContext &context) { return hostTable(context); }},
        {u"holdem-seat-table"_s,
         {720},
         760,
         [](const ScreenshotContext &context) { return snapshotTable(context, false); }},
        {u"holdem-window-home"_s,
         {430, 720, 1280},
         760,
         [](const ScreenshotContext &context) { return holdemWindow(context, 0); }},
        {u"holdem-window-lobby"_s,
         {430, 720, 1280},
         760,
         [](const ScreenshotContext &context) { return holdemWindow(context, 1); }},
        {u"holdem-window-table"_s,
         {430, 720, 1280},
         760,
         [](const ScreenshotContext &context) { return holdemWindow(context, 2); }},
        {u"holdem-seat-table-settled"_s,
         {720},
         760,
         [](const ScreenshotContext &context) { return snapshotTable(context, true); }},
    };
}

} // namespace

VANTREL_SCREENSHOTS(texasHoldemCases);

} // namespace vantrel::screenshots
