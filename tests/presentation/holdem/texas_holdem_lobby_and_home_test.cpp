/*
 * Checks the Hold'em host lobby and home screens by handing them a model and reading back the
 * widgets a user would see. The host-lobby tests mostly go through a small fixture that owns a
 * screen and records what its callbacks report, while one builds the table preview by itself and
 * the home test builds its screens directly. Widgets are found by object name and counted only
 * when visible, so what matters is the layout on show. Data runs from model through apply() to
 * widgets, and clicks run back through callbacks into local variables. Widths just under and at a
 * threshold pick the layout.
 */
#include "presentation/games/holdem/texas_holdem_home_screen.h"
#include "presentation/games/holdem/texas_holdem_host_lobby_screen.h"
#include "presentation/games/holdem/texas_holdem_lobby_parts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Returns the first descendant with this name and type that is not hidden relative to root,
// skipping hidden ones that share the name. Null means nothing matched, so tests assert the result
// before using it, or check for null to prove that something is absent.
template<typename W = QWidget> W *shown(QWidget *root, const QString &name)
{
    for (W *widget : root->findChildren<W *>(name)) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// Matches on a name prefix because rows carry an id at the end, such as
// "texas-holdem-join-room-room-2". The type W narrows the search, so a label or container with the
// same prefix does not count as a button.
template<typename W = QWidget> int countShown(QWidget *root, const QString &prefix)
{
    int count = 0;
    for (W *widget : root->findChildren<W *>()) {
        if (widget->objectName().startsWith(prefix) && widget->isVisibleTo(root))
            ++count;
    }
    return count;
}

// Room i gets the id "room-i" and the host "host-i", both counted from 0, so a test can click a
// row by its room id and tell from the host id which announcement came back. The other fields keep
// their defaults.
QList<TexasHoldemLanRoomAnnouncement> rooms(int count)
{
    QList<TexasHoldemLanRoomAnnouncement> list;
    for (int i = 0; i < count; ++i) {
        TexasHoldemLanRoomAnnouncement room;
        room.room.id = u"room-%1"_s.arg(i);
        room.room.title = u"Table %1"_s.arg(i);
        room.hostDeviceId = u"host-%1"_s.arg(i);
        list.append(room);
    }
    return list;
}

// The callbacks capture this, so a Lobby has to stay at the address where it was built; copying or
// moving it would leave them writing into the old object.
struct Lobby
{
    explicit Lobby(int width) : screen(callbacks())
    {
        screen.resize(width, 1400);
        screen.show();
    }
    TexasHoldemHostLobbyScreen::Callbacks callbacks()
    {
        TexasHoldemHostLobbyScreen::Callbacks made;
        made.onBigBlindChanged = [this](qint64 value) { reported = value; };
        made.onJoinRoom = [this](const auto &room) { joined = room.hostDeviceId; };
        return made;
    }
    void apply(const TexasHoldemHostLobbyScreen::Model &model)
    {
        screen.apply(model);
        // Delivers posted events, such as layout requests, before a test looks widgets up.
        QCoreApplication::processEvents();
    }
    // Empty until a stepper reports, which tells "nothing was reported" apart from a reported
    // zero.
    std::optional<qint64> reported;
    QString joined;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the values
    // the callbacks write to exist before the screen and outlive it.
    TexasHoldemHostLobbyScreen screen;
};

} // namespace

// A deal needs two players, and robots can stand in for the missing one. One seated player without
// robots therefore waits, while one with robots or two without can start.
TEST(TexasHoldemHostLobbyScreenTest, StartButtonAndBannerFollowRobotsAndSeatedPlayers)
{
    Lobby lobby(600);
    TexasHoldemHostLobbyScreen::Model model;
    model.hostName = u"Studio"_s;
    model.fillEmptySeatsWithBots = false;
    model.joinedPlayerCount = 1;
    lobby.apply(model);
    auto *start = shown<QPushButton>(&lobby.screen, u"texas-holdem-start-table-button"_s);
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(start->text().contains(u"等待玩家加入"_s));
    EXPECT_EQ(shown<QLabel>(&lobby.screen, u"texas-holdem-lobby-open-line"_s)->text(),
              u"牌桌已开放，等待第 2 位玩家加入后再发牌。"_s);

    for (const auto &[robots, joined] : {std::pair{true, 1}, {false, 2}}) {
        model.fillEmptySeatsWithBots = robots;
        model.joinedPlayerCount = joined;
        lobby.apply(model);
        // Looked up again after each apply, so the test does not depend on the screen keeping the
        // same button object.
        start = shown<QPushButton>(&lobby.screen, u"texas-holdem-start-table-button"_s);
        EXPECT_TRUE(start->isEnabled()) << robots << joined;
        EXPECT_EQ(start->text(), u"开始发牌"_s);
        EXPECT_EQ(shown<QLabel>(&lobby.screen, u"texas-holdem-lobby-open-line"_s)->text(),
                  u"牌桌已开放，可以现在发牌，也可以继续等玩家加入。"_s);
    }
    // The last pass of the loop left two joined players, and the model's untouched seat count
    // gives the ten.
    EXPECT_EQ(shown<QLabel>(&lobby.screen, u"texas-holdem-lobby-player-count"_s)->text(),
              u"Studio · 已入座 2/10"_s);

    // The banner counts toward the two players a deal needs; a full table of
    // three reads as ready, not "3/2".
    model.seatCount = 3;
    for (const auto &[joined, count] : {std::pair{1, u"1/2"_s}, {2, u"2/2"_s}, {3, u"2/2"_s}}) {
        model.joinedPlayerCount = joined;
        lobby.apply(model);
        EXPECT_EQ(shown<QLabel>(&lobby.screen, u"texas-holdem-lobby-open-count"_s)->text(), count)
            << joined;
    }
}

// Nothing is dealt in the lobby: the preview's pot is empty whatever the blinds.
TEST(TexasHoldemHostLobbyScreenTest, ThePreviewShowsNoPotBeforeTheFirstDeal)
{
    Lobby desktop(1280);
    TexasHoldemHostLobbyScreen::Model model;
    model.smallBlind = 10;
    model.bigBlind = 20;
    model.joinedPlayerCount = 3;
    model.seatCount = 6;
    desktop.apply(model);
    auto *preview =
        shown<HoldemLobbyTablePreview>(&desktop.screen, u"texas-holdem-lobby-table-preview"_s);
    ASSERT_TRUE(preview);
    // Counting the blinds would give 10 + 20 = 30 here.
    EXPECT_EQ(preview->pot(), 0);
}

// Each case sets a value at or inside a bound and names which of the two buttons must stay
// enabled. The cases cover both ends of the seat count, the upper end of the small blind, and the
// lower ends of the big blind and the starting stack.
TEST(TexasHoldemHostLobbyScreenTest, SteppersDisableTheSideTheirBoundsReach)
{
    Lobby lobby(600);
    struct Case
    {
        QString stepper;
        TexasHoldemHostLobbyScreen::Model model;
        bool minus, plus;
    };
    TexasHoldemHostLobbyScreen::Model base;
    // Every case starts from a fresh copy of base, so a change made for one stepper cannot leak
    // into the next case.
    auto with = [&](auto change) {
        TexasHoldemHostLobbyScreen::Model model = base;
        change(model);
        return model;
    };
    // Seats run from 2 to 10. The big blind's minimum follows the small blind: at 100 it is 200,
    // so 200 disables minus and 210 leaves both sides open. A small blind of 500 is at its top and
    // a stack of 200 at its bottom.
    const QList<Case> cases = {
        {u"texas-holdem-seat-count-stepper"_s, with([](auto &m) { m.seatCount = 10; }), true,
         false},
        {u"texas-holdem-seat-count-stepper"_s, with([](auto &m) { m.seatCount = 2; }), false, true},
        {u"texas-holdem-big-blind-stepper"_s, with([](auto &m) {
             m.smallBlind = 100;
             m.bigBlind = 200;
         }),
         false, true},
        {u"texas-holdem-big-blind-stepper"_s, with([](auto &m) {
             m.smallBlind = 100;
             m.bigBlind = 210;
         }),
         true, true},
        {u"texas-holdem-small-blind-stepper"_s, with([](auto &m) { m.smallBlind = 500; }), true,
         false},
        {u"texas-holdem-starting-stack-stepper"_s, with([](auto &m) { m.startingStack = 200; }),
         false, true},
    };
    for (const Case &c : cases) {
        lobby.apply(c.model);
        auto *stepper = shown<HoldemLobbyStepper>(&lobby.screen, c.stepper);
        ASSERT_TRUE(stepper) << c.stepper.toStdString();
        EXPECT_EQ(stepper->minusButton()->isEnabled(), c.minus) << c.stepper.toStdString();
        EXPECT_EQ(stepper->plusButton()->isEnabled(), c.plus) << c.stepper.toStdString();
    }
    // The big blind's minus reports the larger of its minimum and value - step.
    lobby.apply(with([](auto &m) {
        // The minimum is 2 x 100 = 200, and 205 lies just 5 above it. A larger step down would
        // pass the minimum, so the click has to report 200 itself.
        m.smallBlind = 100;
        m.bigBlind = 205;
    }));
    shown<HoldemLobbyStepper>(&lobby.screen, u"texas-holdem-big-blind-stepper"_s)
        ->minusButton()
        ->click();
    EXPECT_EQ(lobby.reported, 200);
}

// Runs one model through several states on a compact screen, then shows the last state on a
// desktop one. 899 and 900 sit on either side of the width where the layout changes.
TEST(TexasHoldemHostLobbyScreenTest, PasswordFieldAndNearbyTablesShowOnlyWhenTheyApply)
{
    Lobby compact(899);
    TexasHoldemHostLobbyScreen::Model model;
    model.requirePassword = true;
    model.password = u"pw"_s;
    compact.apply(model);
    EXPECT_FALSE(compact.screen.isDesktop());
    ASSERT_TRUE(shown<QLineEdit>(&compact.screen, u"texas-holdem-room-password-field"_s));
    EXPECT_EQ(shown<QLineEdit>(&compact.screen, u"texas-holdem-room-password-field"_s)->echoMode(),
              QLineEdit::Password);
    EXPECT_FALSE(shown(&compact.screen, u"texas-holdem-nearby-rooms-section"_s))
        << "no device and no table: no section";
    // A remote device is enough to bring up the nearby section with its refresh button, even while
    // there is no room to list.
    model.requirePassword = false;
    model.hasRemoteDevices = true;
    compact.apply(model);
    EXPECT_FALSE(shown<QLineEdit>(&compact.screen, u"texas-holdem-room-password-field"_s));
    ASSERT_TRUE(shown(&compact.screen, u"texas-holdem-nearby-rooms-section"_s));
    EXPECT_TRUE(shown(&compact.screen, u"texas-holdem-lobby-refresh-rooms-button"_s));
    EXPECT_EQ(countShown<QPushButton>(&compact.screen, u"texas-holdem-join-room-"_s), 0);

    // Five rooms are more than either layout lists: the compact one stops at three rows and the
    // desktop one at four. The host being joined, "host-1", belongs to the second row, so it is
    // among the rows shown in both.
    model.nearbyRooms = rooms(5);
    model.joiningHostDeviceId = u"host-1"_s;
    compact.apply(model);
    EXPECT_EQ(countShown<QPushButton>(&compact.screen, u"texas-holdem-join-room-"_s), 3);
    const auto joinButtons = compact.screen.findChildren<QPushButton *>();
    int disabled = 0;
    for (QPushButton *button : joinButtons) {
        // The visibility test matters here because findChildren also returns hidden buttons.
        if (button->objectName().startsWith(u"texas-holdem-join-room-"_s) &&
            button->isVisibleTo(&compact.screen) && !button->isEnabled()) {
            ++disabled;
            EXPECT_EQ(button->text(), u"⌛ 加入中"_s);
        }
    }
    EXPECT_EQ(disabled, 1) << "only the row being joined is disabled";
    // The button is named after the room id but the callback hands over the whole announcement, so
    // room-2 has to come back as host-2. Another row is being joined meanwhile, and this one still
    // responds.
    shown<QPushButton>(&compact.screen, u"texas-holdem-join-room-room-2"_s)->click();
    EXPECT_EQ(compact.joined, u"host-2"_s);

    Lobby desktop(900);
    desktop.apply(model);
    EXPECT_TRUE(desktop.screen.isDesktop());
    EXPECT_TRUE(shown(&desktop.screen, u"texas-holdem-host-lobby-desktop"_s));
    EXPECT_EQ(countShown<QPushButton>(&desktop.screen, u"texas-holdem-join-room-"_s), 4);
    auto *preview =
        shown<HoldemLobbyTablePreview>(&desktop.screen, u"texas-holdem-lobby-table-preview"_s);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->seatCount(), 10);
}

TEST(TexasHoldemHostLobbyScreenTest, PreviewLabelsJoinedSeatsAndEmptyOnes)
{
    HoldemLobbyTablePreview preview;
    // Two players joined at a table of four: seats 0 and 1 get player labels, seats 2 and 3 read
    // as empty.
    preview.apply(2, 4, 30);
    EXPECT_EQ(preview.seatCount(), 4);
    const QStringList labels = {preview.seatLabel(0), preview.seatLabel(1), preview.seatLabel(2),
                                preview.seatLabel(3)};
    EXPECT_EQ(labels, QStringList({u"P1"_s, u"P2"_s, u"空位"_s, u"空位"_s}));
    // Seat 0 sits at the front centre, the others on the ring inside the box.
    const QSizeF box(890, 500);
    // The front seat is centred at half the box width, 890 / 2 = 445, and its width follows the
    // box height: 0.12 x 500 = 60.
    const QRectF front = holdemLobbyPreviewSeatRect(0, 4, box);
    EXPECT_NEAR(front.center().x(), 445, 0.5);
    EXPECT_NEAR(front.width(), 0.12 * 500, 0.01);
    for (int i = 1; i < 4; ++i) {
        const QRectF seat = holdemLobbyPreviewSeatRect(i, 4, box);
        // Only the centres have to lie in the box; a seat's edge may reach past it.
        EXPECT_TRUE(QRectF(QPointF(0, 0), box).contains(seat.center())) << i;
        EXPECT_LT(seat.width(), front.width());
    }
}

// Follows one narrow screen through its empty, refreshing and filled states, then builds a second
// one at 720, a pixel above the first one's 719, to see the wide layout.
TEST(TexasHoldemHomeScreenTest, RoomsHintsAndControlsFollowTheModel)
{
    int created = 0, refreshed = 0;
    TexasHoldemHomeScreen::Callbacks callbacks;
    callbacks.onCreateRoom = [&] { ++created; };
    callbacks.onRefreshRooms = [&] { ++refreshed; };
    TexasHoldemHomeScreen screen(callbacks);
    screen.resize(719, 1200);
    screen.show();
    TexasHoldemHomeScreen::Model model;
    screen.apply(model);
    EXPECT_FALSE(screen.isWide());
    EXPECT_EQ(shown<QLabel>(&screen, u"texas-holdem-home-title"_s)->text(), u"德州扑克"_s);
    // No onClose callback has been given to this screen, and it shows no close button; the wide
    // screen below gets the callback and shows one.
    EXPECT_FALSE(shown(&screen, u"texas-holdem-home-close-button"_s));

    struct HintCase
    {
        bool refreshing, devices;
        QString hint;
    };
    // Refreshing takes precedence: the third case has devices too, yet shows the searching hint.
    // Both refresh controls are disabled only in that case, while creating a room stays possible
    // in all three.
    for (const HintCase &c :
         {HintCase{false, false, u"附近设备上线后，已开的德州扑克房间会显示在这里。"_s},
          HintCase{false, true, u"暂时没有已开的德州扑克房间，可以先开新房间。"_s},
          HintCase{true, true, u"正在查找同一局域网里的德州扑克房间。"_s}}) {
        model.refreshing = c.refreshing;
        model.hasRemoteDevices = c.devices;
        screen.apply(model);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown<QLabel>(&screen, u"texas-holdem-home-empty-rooms-hint"_s)->text(), c.hint);
        EXPECT_EQ(shown<QAbstractButton>(&screen, u"texas-holdem-home-refresh-rooms-button"_s)
                      ->isEnabled(),
                  !c.refreshing);
        EXPECT_EQ(
            shown<QAbstractButton>(&screen, u"texas-holdem-home-room-refresh-icon"_s)->isEnabled(),
            !c.refreshing);
        EXPECT_TRUE(shown<QAbstractButton>(&screen, u"texas-holdem-home-create-room-button"_s)
                        ->isEnabled());
    }
    shown<QAbstractButton>(&screen, u"texas-holdem-home-create-room-button"_s)->click();
    EXPECT_EQ(created, 1);

    // With rooms present the hint disappears, and of the five rooms four get a join button.
    model.refreshing = false;
    model.rooms = rooms(5);
    screen.apply(model);
    QCoreApplication::processEvents();
    EXPECT_EQ(countShown<QPushButton>(&screen, u"texas-holdem-home-join-room-"_s), 4);
    EXPECT_FALSE(shown(&screen, u"texas-holdem-home-empty-rooms-hint"_s));

    callbacks.onClose = [] {};
    TexasHoldemHomeScreen wide(callbacks);
    wide.resize(720, 1200);
    wide.show();
    wide.apply(model);
    EXPECT_TRUE(wide.isWide());
    EXPECT_EQ(shown<QLabel>(&wide, u"texas-holdem-home-title"_s)->text(), u"Vantrel 德州扑克"_s);
    EXPECT_TRUE(shown(&wide, u"texas-holdem-home-close-button"_s));
}
