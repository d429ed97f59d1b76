/*
 * Drives a GuandanGameScreen with hand-built snapshots and checks what it shows and what it
 * reports back. Most tests start from playing(), change a copy, hand it to the screen through the
 * constructor or apply(), and then read the screen's widgets and state. User actions travel the
 * other way: a click or a direct call on the screen ends in a callback, which Recorder writes down
 * in order. Window size and surface choose the layout under test, so many tests resize the screen
 * before they look for anything. Widgets are found by object name through findKeyed, which passes
 * over hidden ones, as the same key may stand in more than one layout.
 */
#include "presentation/games/guandan/guandan_game_screen.h"

#include "infrastructure/assets/packaged_asset_bundle.h"
#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_card_item.h"
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_hand_view.h"
#include "presentation/games/guandan/guandan_landscape_table.h"
#include "presentation/games/guandan/guandan_lobby.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "presentation/games/guandan/guandan_settlement_overlay.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_tablet_items.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace {

// The id doubles as the name, so expected texts and object names can be written from it. The team
// follows from the seat label alone: 对手 gives 对手, while 我 and 队友 both give 本队. Everyone starts
// ready with 27 cards, and a test that needs another state changes the copy.
GuandanPlayerHud seatedPlayer(const QString &id, GuandanSeat seat, const QString &seatLabel)
{
    GuandanPlayerHud p;
    p.id = id;
    p.name = id;
    p.seat = seat;
    p.seatLabel = seatLabel;
    p.teamLabel = seatLabel == u"对手"_s ? u"对手"_s : u"本队"_s;
    p.cardsLeft = 27;
    p.isReady = true;
    return p;
}

// A table in play: the local player south, on turn, with 27 cards.
GuandanGameSnapshot playing()
{
    GuandanGameSnapshot s;
    s.title = u"附近掼蛋"_s;
    s.roomId = u"GD-1"_s;
    s.phaseLabel = u"对局中"_s;
    s.levelLabel = u"打 2"_s;
    s.localPlayerId = u"me"_s;
    GuandanPlayerHud me = seatedPlayer(u"me"_s, GuandanSeat::south, u"我"_s);
    me.name = u"我"_s;
    me.isLocal = true;
    me.isCurrentTurn = true;
    // The tests reach players by index, so this order matters: 0 is north, 1 east, 2 the local
    // player, 3 west. Removing north moves the others down by one.
    s.players = {seatedPlayer(u"n"_s, GuandanSeat::north, u"队友"_s),
                 seatedPlayer(u"e"_s, GuandanSeat::east, u"对手"_s), me,
                 seatedPlayer(u"w"_s, GuandanSeat::west, u"对手"_s)};
    s.hand = fullHand();
    s.allowHints = true;
    return s;
}

// Keeps what the screen reports. The callbacks capture this object's address, so a Recorder must
// stay where it is and outlive the screen; each test declares it before the screen, which makes it
// the later of the two to be destroyed.
struct Recorder
{
    QStringList events;
    QList<QStringList> selections;
    QList<QList<GuandanCard>> plays;

    GuandanGameScreenCallbacks callbacks()
    {
        GuandanGameScreenCallbacks c;
        c.onLeaveLocalRoom = [this] { events.append(u"leave"_s); };
        c.onMarkReady = [this] { events.append(u"ready"_s); };
        // Plays go to their own list and leave no entry in events, so a test that compares events
        // exactly doesn't see them.
        c.onPlayCards = [this](const QList<GuandanCard> &cards) { plays.append(cards); };
        c.onPass = [this] { events.append(u"pass"_s); };
        c.onHint = [this] { events.append(u"hint"_s); };
        // One report leaves two traces: its place in the order of events, and the ids it carried.
        // The order shows that the sound comes first.
        c.onSelectedCardIdsChanged = [this](const QStringList &ids) {
            events.append(u"changed"_s);
            selections.append(ids);
        };
        c.onCardSelectionSound = [this] { events.append(u"sound"_s); };
        c.onChangeSeat = [this](GuandanSeat seat) { events.append(u"seat "_s + toWire(seat)); };
        return c;
    }
};

// Gives the first match in child order that is visible relative to root, or null. Null thus covers
// both a widget that doesn't exist and one that is hidden, which is how tests check that something
// isn't shown. Visibility is judged only up to root: a widget can be found inside a root that is
// itself hidden.
template<typename T> T *findKeyed(QWidget *root, const QString &key)
{
    for (T *w : root->findChildren<T *>()) {
        if (w->objectName() == key && w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

TEST(GuandanGameScreenTest, SelectionReportsSoundThenIdsAndPlaysInHandOrder)
{
    Recorder r;
    GuandanGameScreen screen(playing(), GuandanGameSurface::phonePlayer, r.callbacks());
    const GuandanGameSnapshot s = playing();
    screen.toggleCard(s.hand.at(5));
    screen.toggleCard(s.hand.at(1));
    EXPECT_EQ(r.events, (QStringList{u"sound"_s, u"changed"_s, u"sound"_s, u"changed"_s}));
    // Ids are reported in the order of choosing, 5 before 1, while the play below comes in hand
    // order, 1 before 5. Picking the later card first is what tells the two orders apart.
    EXPECT_EQ(r.selections.last(), (QStringList{s.hand.at(5).id(), s.hand.at(1).id()}));
    // Cleared so that the next check sees only what setCardSelected causes.
    r.events.clear();
    screen.setCardSelected(s.hand.at(1), true);
    EXPECT_TRUE(r.events.isEmpty()) << "the state it already has: no sound, no report";
    screen.playSelectedCards();
    ASSERT_EQ(r.plays.size(), 1);
    EXPECT_EQ(r.plays.first(), (QList<GuandanCard>{s.hand.at(1), s.hand.at(5)}));
    EXPECT_EQ(screen.selectedCardIds().size(), 2) << "playing keeps the selection";
}

TEST(GuandanGameScreenTest, SelectionFollowsTheSnapshots)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    for (int i : {0, 3, 7})
        screen.toggleCard(s.hand.at(i));
    // One selected card was played: the other two stay.
    GuandanGameSnapshot next = s;
    // The cards after index 3 move down by one in the new hand, so the expected ids are taken from
    // the old hand in s: its card 7 is now card 6. The selection has to follow ids, not positions.
    next.hand.removeAt(3);
    next.notice = u"出了一张"_s;
    screen.apply(next, GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen.selectedCardIds(), (QStringList{s.hand.at(0).id(), s.hand.at(7).id()}));
    // An empty hand keeps the selection as it is.
    GuandanGameSnapshot empty = next;
    empty.hand.clear();
    screen.apply(empty, GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen.selectedCardIds().size(), 2);
    // A hint replaces it, limited to the hand.
    GuandanGameSnapshot hint = next;
    // One id from the hand and one that the screen must drop. Unlike the earlier snapshots in this
    // room, whose empty id list left the player's selection alone, a filled list replaces it.
    hint.selectedCardIds = {s.hand.at(9).id(), u"1_clubs_3"_s};
    screen.apply(hint, GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen.selectedCardIds(), QStringList{s.hand.at(9).id()});
    // Another room: its selection, limited to its hand.
    GuandanGameSnapshot other = hint;
    other.roomId = u"GD-2"_s;
    // The card chosen by the hint is still in this hand, so only the change of room can explain
    // the selection being emptied. Within one room an empty list would have kept it.
    other.selectedCardIds = {};
    screen.apply(other, GuandanGameSurface::phonePlayer);
    EXPECT_TRUE(screen.selectedCardIds().isEmpty());
}

TEST(GuandanGameScreenTest, CountdownRestartsOnlyForANewTurn)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.show();
    EXPECT_TRUE(screen.isCountingDown());
    // playing() sets no time, so 20 is where a turn starts when the snapshot doesn't say
    // otherwise.
    EXPECT_EQ(screen.remainingSeconds(), 20);
    // Waits for a real tick, with up to five seconds for a slow machine. The count has to leave 20
    // first, or the next check couldn't tell counting on from starting again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.remainingSeconds() == 19; }, 5000));
    GuandanGameSnapshot same = s;
    // Makes the snapshot differ in something other than the turn, so that a restart on just any
    // change would show up.
    same.notice = u"同一回合"_s;
    screen.apply(same, GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen.remainingSeconds(), 19) << "the same turn keeps counting";
    GuandanGameSnapshot next = same;
    // The turn passes from the local player to west. The time field is the same as before, so the
    // return to 20 comes from the new player on turn.
    next.players[2].isCurrentTurn = false;
    next.players[3].isCurrentTurn = true;
    screen.apply(next, GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen.remainingSeconds(), 20);

    GuandanGameSnapshot none = s;
    // A negative time is raised to 0, and nothing counts down even though the local player is on
    // turn.
    none.remainingSeconds = -3;
    GuandanGameScreen zero(none, GuandanGameSurface::phonePlayer, r.callbacks());
    EXPECT_EQ(zero.remainingSeconds(), 0);
    EXPECT_FALSE(zero.isCountingDown());
    GuandanGameSnapshot nobody = s;
    // With nobody on turn the 15 seconds are shown but stand still.
    nobody.players[2].isCurrentTurn = false;
    nobody.remainingSeconds = 15;
    GuandanGameScreen idle(nobody, GuandanGameSurface::phonePlayer, r.callbacks());
    EXPECT_EQ(idle.remainingSeconds(), 15);
    EXPECT_FALSE(idle.isCountingDown());
}

TEST(GuandanGameScreenTest, CountdownEndsItselfAtZero)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    // One second keeps the test short: a single tick takes the count to 0, where it must stop by
    // itself.
    s.remainingSeconds = 1;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isCountingDown(); }, 5000));
    EXPECT_EQ(screen.remainingSeconds(), 0);
}

TEST(GuandanGameScreenTest, LeavingAsksFirst)
{
    Recorder r;
    bool hosting = false;
    GuandanGameScreenCallbacks callbacks = r.callbacks();
    // Captured by reference, so each request to leave sees the value hosting has at that moment,
    // not the one at construction.
    callbacks.leaveClosesTable = [&hosting] { return hosting; };
    GuandanGameScreen screen(playing(), GuandanGameSurface::tabletTable, callbacks);
    screen.show();
    bool answer = false;
    QList<bool> asked;
    // Stands in for the question put to the player. It replies at once, before leaveRoomForLobby()
    // returns, so the result can be checked on the next line. Both answer and asked are read by
    // reference and can change between requests.
    screen.setExitConfirmation([&](QWidget *, bool closesTable, std::function<void(bool)> reply) {
        asked.append(closesTable);
        reply(answer);
    });
    // The answer is still no: the surface stays and no leave is reported. The request must have no
    // effect until the reply is yes.
    screen.leaveRoomForLobby();
    EXPECT_EQ(screen.surface(), GuandanGameSurface::tabletTable);
    EXPECT_TRUE(r.events.isEmpty());
    hosting = true;
    screen.leaveRoomForLobby();
    EXPECT_EQ(asked, (QList<bool>{false, true})) << "a host is told the table closes";
    answer = true;
    // The table's back button has to go through the same question as the direct call; with a yes
    // it reports the leave and shows the lobby.
    auto *back = findKeyed<QAbstractButton>(&screen, u"guandan-table-back-button"_s);
    ASSERT_TRUE(back);
    back->click();
    EXPECT_EQ(r.events, QStringList{u"leave"_s});
    EXPECT_EQ(screen.surface(), GuandanGameSurface::lobby);
    // The lobby may be turned any way, unlike the tablet table, which is held to the two landscape
    // orientations.
    EXPECT_EQ(screen.allowedOrientations().size(), 4);
}

TEST(GuandanGameScreenTest, ALocalSurfaceChoiceLastsUntilAnotherIsAskedFor)
{
    Recorder r;
    GuandanGameScreen screen(playing(), GuandanGameSurface::lobby, r.callbacks());
    // Chosen on the device, while the owner of the screen still asks for the lobby.
    screen.setSurface(GuandanGameSurface::tabletTable);
    EXPECT_EQ(
        screen.allowedOrientations(),
        (QList<Qt::ScreenOrientation>{Qt::LandscapeOrientation, Qt::InvertedLandscapeOrientation}));
    // Asks for the lobby again, as the constructor did. A repeated request isn't a new one, so the
    // local choice holds; the phone player requested next differs from the last request and wins.
    screen.apply(playing(), GuandanGameSurface::lobby);
    EXPECT_EQ(screen.surface(), GuandanGameSurface::tabletTable);
    screen.apply(playing(), GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen.surface(), GuandanGameSurface::phonePlayer);
}

TEST(GuandanGameScreenTest, ThePhonePlayerChoosesItsLayoutBySize)
{
    Recorder r;
    GuandanGameScreen screen(playing(), GuandanGameSurface::phonePlayer, r.callbacks());
    screen.show();
    // The layout goes by shape, not by device: 1920 by 1080 is landscape too, and a square of 600
    // counts as upright, so the width must exceed the height.
    const struct
    {
        QSize size;
        bool landscape;
    } cases[] = {
        {{390, 844}, false}, {{844, 390}, true}, {{600, 600}, false}, {{1920, 1080}, true}};
    for (const auto &c : cases) {
        screen.resize(c.size);
        // Lets pending resize and layout events run before the sizes are read.
        QApplication::processEvents();
        EXPECT_EQ(screen.phonePlayer()->size(), c.size);
        EXPECT_EQ(screen.phonePlayer()->isLandscape(), c.landscape) << c.size.width();
    }
}

TEST(GuandanGameScreenTest, LandscapeTableShowsTurnButtonsAndTheReadyButtonByPhase)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    // Wider than high, so the phone player shows its landscape table, the one this test reads.
    screen.resize(1280, 720);
    screen.show();
    GuandanLandscapeTable *table = screen.phonePlayer()->landscapeTable();
    EXPECT_TRUE(table->turnActions()->isVisibleTo(&screen));
    auto *primary =
        findKeyed<guandan_chrome::AssetActionButton>(table, u"guandan-primary-action-button"_s);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->text(), u"出牌"_s);
    EXPECT_FALSE(primary->isEnabled()) << "nothing selected";
    screen.toggleCard(s.hand.first());
    EXPECT_TRUE(primary->isEnabled());
    primary->click();
    EXPECT_EQ(r.plays.size(), 1);
    findKeyed<QAbstractButton>(table, u"guandan-pass-action-button"_s)->click();
    EXPECT_TRUE(r.events.contains(u"pass"_s));

    GuandanGameSnapshot waiting = s;
    waiting.phaseLabel = u"等待入座"_s;
    // The ready button is offered in the waiting phase to a local player who isn't ready yet;
    // playing() marks everyone ready, so this has to be undone.
    waiting.players[2].isReady = false;
    screen.apply(waiting, GuandanGameSurface::phonePlayer);
    EXPECT_FALSE(table->turnActions()->isVisibleTo(&screen));
    EXPECT_TRUE(table->centeredReadyButton()->isVisibleTo(&screen));
    // The cast is unchecked, so what centeredReadyButton() returns has to be a QAbstractButton.
    static_cast<QAbstractButton *>(table->centeredReadyButton())->click();
    EXPECT_TRUE(r.events.contains(u"ready"_s));

    GuandanGameSnapshot tribute = s;
    // The label is set for a tribute, but east is on turn. The label alone must not bring up the
    // local player's buttons.
    tribute.primaryActionLabel = u"进贡"_s;
    tribute.players[2].isCurrentTurn = false;
    tribute.players[1].isCurrentTurn = true;
    screen.apply(tribute, GuandanGameSurface::phonePlayer);
    EXPECT_FALSE(table->turnActions()->isVisibleTo(&screen))
        << "tribute out of turn shows no turn buttons here";
}

TEST(GuandanGameScreenTest, LandscapeSeatsAreSeenFromTheLocalPlayer)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    s.players.removeAt(0); // nobody north
    s.phaseLabel = u"等待入座"_s;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.resize(1280, 720);
    screen.show();
    QGraphicsScene *scene = screen.phonePlayer()->landscapeTable()->tableScene();
    QGraphicsObject *free = nullptr;
    QStringList names;
    // Only graphics objects carry an object name, so plain items are passed over. The names are
    // gathered to make a failure readable.
    for (QGraphicsItem *item : scene->items()) {
        if (auto *object = item->toGraphicsObject()) {
            names.append(object->objectName());
            if (object->objectName() == u"guandan-landscape-seat-north"_s)
                free = object;
        }
    }
    ASSERT_TRUE(free) << names.join(u", "_s).toStdString();
    EXPECT_EQ(free->toolTip(), u"选择座位"_s);
    EXPECT_LT(free->y(), 100) << "the partner's seat is at the top";
    // The click needs viewport coordinates, so the seat's centre goes from item to scene and then
    // to the view. It is sent to the viewport because that is the widget through which a
    // QGraphicsView gets its mouse events.
    const QPoint at = screen.phonePlayer()->landscapeTable()->mapFromScene(
        free->mapToScene(free->boundingRect().center()));
    QTest::mouseClick(screen.phonePlayer()->landscapeTable()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(r.events.contains(u"seat north"_s));
    EXPECT_TRUE(names.contains(u"guandan-landscape-my-seat-spot"_s));
}

// A watcher's landscape table, north, east and west each with a play beside
// their seat: a play is its cards and ribbon, and nothing of it spreads over
// the table around its own box, where the seats and the other plays lie.
TEST(GuandanGameScreenTest, PlaysBesideTheSeatsStayInTheirOwnBoxes)
{
    // With the packaged art, as the program draws it.
    ASSERT_TRUE(registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE)));
    guandan_art::clearArt();
    // Stops here if the effect picture can't be loaded, since a table drawn without its art would
    // say little about what spreads beyond a box.
    ASSERT_FALSE(guandan_art::asset(
                     u"assets/images/guandan/effects/turn_connection_ripple_premium_v1.webp"_s)
                     .isNull());
    Recorder r;
    GuandanGameSnapshot s = playing();
    // Matches no player, and with the hand emptied and isLocal cleared below, the screen has no
    // local player at all.
    s.localPlayerId = u"watcher"_s;
    s.hand.clear();
    const QList<GuandanCard> hand = fullHand();
    // By player index: north plays one card, east three, south none and west six. The loop below
    // skips south's empty play.
    const QList<QList<GuandanCard>> plays = {hand.mid(2, 1), hand.mid(4, 3), {}, hand.mid(15, 6)};
    for (int i = 0; i < s.players.size(); ++i) {
        s.players[i].isLocal = false;
        s.players[i].cards = plays.at(i);
    }
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.resize(1280, 720);
    screen.show();
    QApplication::processEvents();
    QStringList drawn;
    for (QGraphicsItem *item : screen.phonePlayer()->landscapeTable()->tableScene()->items()) {
        auto *play = dynamic_cast<GuandanTrickLandingItem *>(item);
        if (!play || !play->isVisible() || play->setup().cards.isEmpty())
            continue;
        drawn.append(QString::number(play->setup().cards.size()));
        const QRectF bounds = play->boundingRect();
        // Each play is painted alone into a clear image as large as its bounding rectangle, so any
        // coloured pixel comes from that play and not from the table or a neighbour.
        QImage image(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Moves the corner of the bounds to pixel 0,0. Bounds that start at -20,-10 put the item's
        // own origin at 20,10 in the image, which is where the box below begins.
        painter.translate(-bounds.topLeft());
        QStyleOptionGraphicsItem option;
        play->paint(&painter, &option, nullptr);
        painter.end();
        // The box, with room for the cards' shadows.
        const QRect own = QRectF(-bounds.topLeft(), play->size()).adjusted(-8, -8, 8, 8).toRect();
        // Counts pixels outside the box with an alpha above 16 out of 255, so a barely visible
        // trace is let through. Each comparison adds 0 or 1.
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                outside += !own.contains(x, y) && qAlpha(image.pixel(x, y)) > 16;
        }
        EXPECT_EQ(outside, 0) << play->setup().cards.size() << " cards";
    }
    // The scene returns items in stacking order, not by seat, so the counts are sorted first. The
    // comparison also proves that three plays were really examined; without it, a loop that found
    // none would pass.
    drawn.sort();
    EXPECT_EQ(drawn, (QStringList{u"1"_s, u"3"_s, u"6"_s}));
}

TEST(GuandanGameScreenTest, AccessibleNamesOfTheTable)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    s.remainingSeconds = 9;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.resize(390, 844);
    screen.show();
    // The window is upright, yet the scoreboard is looked up in the landscape table. That works
    // because findKeyed takes the table as root and doesn't ask whether the table itself is shown.
    auto *board = findKeyed<guandan_chrome::TeamLevelScoreboard>(
        screen.phonePlayer()->landscapeTable(), u"guandan-team-level-scoreboard"_s);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->accessibleName(), u"我方2，对方2"_s);
    // The key ends in the player's id, here the local player, who is on turn. It is searched from
    // the whole screen, so it must sit in the layout now shown.
    auto *timer =
        findKeyed<guandan_chrome::TurnTimerBadge>(&screen, u"guandan-turn-timer-pig-me"_s);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->accessibleName(), u"回合倒计时 9 秒"_s);
    auto *primary = findKeyed<guandan_chrome::AssetActionButton>(
        screen.phonePlayer(), u"guandan-primary-action-button"_s);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->accessibleName(), u"出牌"_s);
}

TEST(GuandanGameScreenTest, PhonePreviewChipsAndSeatTiles)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    s.phaseLabel = u"等待入座"_s;
    // The blanks around the name must be gone in the chip, which reads 房主 阿明.
    s.hostName = u"  阿明 "_s;
    s.players.removeAt(0);
    // With north removed, index 0 is east. East isn't ready while the local player and west are,
    // which gives 准备 2/4 in the chips.
    s.players[0].isDelegated = true;
    s.players[0].cardsLeft = 12;
    s.players[0].isReady = false;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.resize(390, 844);
    screen.show();
    EXPECT_EQ(screen.phonePlayer()->previewChips(),
              (QStringList{u"GD-1"_s, u"房主 阿明"_s, u"我座 · 已准备"_s, u"等待 1 人"_s,
                           u"准备 2/4"_s, u"未连桌面"_s}));
    QWidget *north = findKeyed<QWidget>(&screen, u"guandan-phone-seat-north"_s);
    ASSERT_TRUE(north) << "a free seat is tappable";
    EXPECT_EQ(north->toolTip(), u"选择座位"_s);
    EXPECT_TRUE(north->accessibleName().endsWith(u"点此入座"_s));
    QTest::mouseClick(north, Qt::LeftButton);
    EXPECT_TRUE(r.events.contains(u"seat north"_s));
    QWidget *east = findKeyed<QWidget>(&screen, u"guandan-mini-tile-e"_s);
    ASSERT_TRUE(east);
    // For a delegated player the tile says so in place of the team, followed by the cards left.
    EXPECT_TRUE(east->accessibleName().endsWith(u"机器人托管 · 12 张"_s));
}

// Upright at a phone's width, each seat's line reads in full: the one on
// turn, whose timer takes room beside its badge, and a robot's longer one.
TEST(GuandanGameScreenTest, UprightSeatLinesReadInFullAtAPhonesWidth)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    // East is handed to a robot, so its line carries the longer 机器人托管 in place of 对手.
    s.players[1].isDelegated = true;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.show();
    for (const int width : {360, 390, 430}) {
        screen.resize(width, 844);
        QApplication::processEvents();
        ASSERT_FALSE(screen.phonePlayer()->isLandscape());
        QStringList lines = screen.phonePlayer()->seatLines();
        // Both lists are sorted, so the check doesn't depend on the order of the seats. 本队 appears
        // twice, for the local player and the partner. A line cut short for lack of room would no
        // longer equal the full one.
        lines.sort();
        QStringList full = {u"本队 · 27 张"_s, u"机器人托管 · 27 张"_s, u"本队 · 27 张"_s,
                            u"对手 · 27 张"_s};
        full.sort();
        EXPECT_EQ(lines, full) << width;
    }
}

TEST(GuandanGameScreenTest, SettlementOverlayAndReplayBanner)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    GuandanTableRoundSettlement settlement;
    settlement.roundNumber = 2;
    settlement.headline = u"本局结束"_s;
    settlement.winnerLabel = u"胜方"_s;
    settlement.tone = GuandanRoundResultTone::neutral;
    settlement.isFinalRound = true;
    // A placement with neither a place nor a display name, for a player who isn't at the table;
    // the overlay has to cope with it.
    GuandanTableRoundPlacement unplaced;
    unplaced.playerId = u"x"_s;
    unplaced.placeLabel = u"末游"_s;
    settlement.placements = {unplaced};
    s.settlement = settlement;
    GuandanRoundReplayCue cue;
    cue.roundNumber = 2;
    cue.step = 3;
    cue.stepCount = 9;
    cue.title = u"东家出牌"_s;
    cue.cards = QList<GuandanCard>(7, card(GuandanSuit::hearts, GuandanRank::five));
    s.replayCue = cue;
    GuandanGameScreenCallbacks callbacks = r.callbacks();
    callbacks.onShowLatestRoundArchive = [&] { r.events.append(u"review"_s); };
    callbacks.onStartNextRound = [&] { r.events.append(u"next"_s); };
    callbacks.onEndGame = [&] { r.events.append(u"end"_s); };
    GuandanGameScreen screen(s, GuandanGameSurface::tabletTable, callbacks);
    // One pixel below the breakpoint: at 559 the panel keeps to 420 at most, and at 560, further
    // down, it may grow beyond that.
    screen.resize(559, 800);
    screen.show();
    GuandanSettlementOverlay *overlay = screen.settlementOverlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->badgeKey(), u"guandan-round-result-badge-neutral"_s);
    EXPECT_LE(overlay->panel()->width(), 420);
    EXPECT_FALSE(overlay->nextButton()->isEnabled()) << "the final round";
    // Both buttons work on the final round while the one for the next round is disabled, although
    // its callback is set.
    overlay->reviewButton()->click();
    overlay->endButton()->click();
    EXPECT_EQ(r.events, (QStringList{u"review"_s, u"end"_s}));
    EXPECT_EQ(screen.replayBanner()->firstLine(), u"第 2 局回放 3/9"_s);
    EXPECT_EQ(screen.replayBanner()->secondLine(), u"东家出牌"_s);
    EXPECT_EQ(screen.replayBanner()->miniCardsWidth(), 90);
    EXPECT_FALSE(screen.replayBanner()->showsPauseIcon());
    screen.resize(560, 800);
    EXPECT_GT(overlay->panel()->width(), 420);

    // The lobby shows the banner but never the settlement.
    screen.setSurface(GuandanGameSurface::lobby);
    // The snapshot still holds the settlement; only the change of surface hides it.
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(screen.replayBanner()->isVisible());
}

// Each tile says its player's place once: the gold chip for a place, the
// coloured word without one.
TEST(GuandanGameScreenTest, SettlementTilesSayThePlaceOnce)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    GuandanTableRoundSettlement settlement;
    settlement.roundNumber = 1;
    // Players a and b have the places 1 and 4 and so get the chip. Player c has place 0, which
    // means none, and is left with the word, though its label is the same as b's.
    for (const auto &[id, place, label] :
         {std::tuple{u"a"_s, 1, u"头游"_s}, std::tuple{u"b"_s, 4, u"末游"_s},
          std::tuple{u"c"_s, 0, u"末游"_s}}) {
        GuandanTableRoundPlacement placement;
        placement.playerId = id;
        placement.displayName = u"玩家"_s + id;
        placement.placeLabel = label;
        placement.place = place;
        settlement.placements.append(placement);
    }
    s.settlement = settlement;
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.resize(420, 800);
    screen.show();
    for (const GuandanTableRoundPlacement &p : settlement.placements) {
        auto *tile = screen.findChild<QWidget *>(u"guandan-settlement-tile-"_s + p.playerId);
        ASSERT_TRUE(tile) << p.playerId.toStdString();
        // Counts labels and chips together: a tile with both the chip and the word would give 2,
        // and one with neither 0.
        int said = 0;
        for (const QLabel *label : tile->findChildren<QLabel *>())
            said += label->isVisibleTo(tile) && label->text() == p.placeLabel;
        for (const guandan_chrome::Chip *chip : tile->findChildren<guandan_chrome::Chip *>())
            said += chip->isVisibleTo(tile) && chip->text() == p.placeLabel;
        EXPECT_EQ(said, 1) << p.playerId.toStdString();
    }
}

// A played-card counter too short for its row draws whole chips from the
// jokers' end, never a chip cut in two; the wheel brings the others in.
TEST(GuandanGameScreenTest, ThePlayedCardCounterDrawsOnlyWholeChips)
{
    QList<GuandanPlayedRankCount> rows;
    // Fifteen rows, one for each rank value from 0 to 14, so row 14 is the jokers' end.
    for (int r = 0; r < 15; ++r)
        rows.append({GuandanRank(r), 2});
    for (const bool dark : {false, true}) {
        guandan_chrome::PlayedCardCounter counter(dark);
        counter.setRows(rows, 156);
        counter.resize(counter.sizeHint());
        const QList<std::pair<int, QRectF>> chips = counter.chipBoxes();
        ASSERT_FALSE(chips.isEmpty()) << dark;
        // Guards the premise: if every chip fitted, nothing would be cut and the test would show
        // nothing.
        EXPECT_LT(chips.size(), rows.size()) << dark;
        EXPECT_EQ(chips.first().first, rows.size() - 1) << "the jokers' end shows first";
        for (const auto &[row, box] : chips)
            EXPECT_TRUE(QRectF(counter.rect()).contains(box)) << dark << " chip " << row;
        // One notch of an ordinary wheel, 120 units, moves the row by one chip: the first one
        // shown goes from row 14 to row 13. The event is sent straight to the counter, which
        // therefore needn't be shown.
        QWheelEvent wheel(QPointF(10, 10), counter.mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&counter, &wheel);
        EXPECT_EQ(counter.chipBoxes().first().first, rows.size() - 2) << dark;
    }
}

TEST(GuandanGameScreenTest, LobbyBreakpointsAndRooms)
{
    Recorder r;
    GuandanGameSnapshot s;
    GuandanLobbyRoom room;
    room.id = u"r1"_s;
    room.title = u"老王的桌"_s;
    room.hostName = u"老王"_s;
    room.levelLabel = u"打 2"_s;
    room.statusLabel = u"可加入"_s;
    room.playerCount = 3;
    room.requiresPassword = true;
    room.allowStrangers = false;
    room.robotCount = 2;
    s.nearbyRooms = {room};
    GuandanGameScreenCallbacks callbacks = r.callbacks();
    callbacks.onCreateRoom = [&] { r.events.append(u"create"_s); };
    callbacks.onJoinLocalSeat = [&](const GuandanLobbyRoom &joined) {
        r.events.append(u"join "_s + joined.id);
    };
    GuandanGameScreen screen(s, GuandanGameSurface::lobby, callbacks);
    screen.resize(880, 700);
    screen.show();
    GuandanLobby *lobby = screen.lobby();
    EXPECT_EQ(lobby->actionLabels(), QStringList{u"开新桌"_s});
    ASSERT_EQ(lobby->roomRows().size(), 1);
    // The first three pills follow from the password, the closed door to strangers and the two
    // robots set above. The last two appear without the test setting anything for them.
    EXPECT_EQ(lobby->roomRows().first()->property("pills").toStringList(),
              (QStringList{u"密码"_s, u"仅熟人"_s, u"机器人 2"_s, u"无提示"_s, u"无记牌"_s}));
    QTest::mouseClick(lobby->roomRows().first(), Qt::LeftButton);
    EXPECT_TRUE(r.events.contains(u"join r1"_s));
    // The scroll bar's width depends on the style, so it is asked for rather than assumed. With a
    // bar of 16 the layout turns wide at 896 and is still narrow at 895.
    const int widthOf840 = 840 + 40 + lobby->verticalScrollBar()->width();
    screen.resize(widthOf840 - 1, 700);
    EXPECT_FALSE(lobby->isWide());
    screen.resize(widthOf840, 700);
    EXPECT_TRUE(lobby->isWide());
    EXPECT_FALSE(lobby->isExtraWide());
}

TEST(GuandanGameScreenTest, TabletBarAndSeatsFollowThePhaseAndTheRoom)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    s.hostName = u"   "_s;
    s.allowCardCounting = true;
    // East with one card gets the low-hand warning and west with three gets none.
    s.players[1].cardsLeft = 1;
    s.players[3].cardsLeft = 3;
    GuandanGameScreen screen(s, GuandanGameSurface::tabletTable, r.callbacks());
    screen.resize(1280, 800);
    screen.show();
    GuandanTabletTable *tablet = screen.tabletTable();
    EXPECT_EQ(tablet->barChips(), (QStringList{u"打 2"_s, u"对局中"_s}))
        << "no room code in play, no host chip for a blank name";
    EXPECT_FALSE(findKeyed<QAbstractButton>(tablet, u"guandan-table-effects-button"_s));
    EXPECT_TRUE(findKeyed<QWidget>(tablet, u"guandan-played-card-counter"_s));
    EXPECT_EQ(tablet->stage()->seat(GuandanSeat::east)->lowHandLabel(), u"低牌数提醒：e剩1张"_s);
    EXPECT_TRUE(tablet->stage()->seat(GuandanSeat::west)->lowHandLabel().isEmpty());

    GuandanGameSnapshot waiting = s;
    // Before play starts the room code comes first in the bar, and the low-hand warning goes
    // although east still has one card. The counter goes too, with card counting switched off.
    waiting.phaseLabel = u"准备完成"_s;
    waiting.allowCardCounting = false;
    screen.apply(waiting, GuandanGameSurface::tabletTable);
    EXPECT_EQ(tablet->barChips().first(), u"GD-1"_s);
    EXPECT_FALSE(findKeyed<QWidget>(tablet, u"guandan-played-card-counter"_s));
    EXPECT_TRUE(tablet->stage()->seat(GuandanSeat::east)->lowHandLabel().isEmpty());

    findKeyed<QAbstractButton>(tablet, u"guandan-table-phone-button"_s)->click();
    EXPECT_EQ(screen.surface(), GuandanGameSurface::phonePlayer);
}

} // namespace

TEST(GuandanGameScreenTest, AHeadgearEntersOnceWhenItsPlaceIsWon)
{
    Recorder r;
    GuandanGameSnapshot s = playing();
    GuandanGameScreen screen(s, GuandanGameSurface::phonePlayer, r.callbacks());
    screen.resize(390, 844);
    screen.show();
    QApplication::processEvents();
    // Names the owners of the entry animations running now. It searches anew on each call, so
    // animations created by a later apply() are found as well.
    const auto entering = [&] {
        QStringList running;
        for (auto *animation :
             screen.findChildren<QVariantAnimation *>(u"guandan-placement-headgear-entry"_s)) {
            if (animation->state() == QAbstractAnimation::Running)
                running.append(animation->parent()->objectName());
        }
        return running;
    };
    EXPECT_TRUE(entering().isEmpty());

    // Only east wins a place, so exactly one animation may run, and it must belong to east's tile.
    s.players[1].place = 1;
    screen.apply(s, GuandanGameSurface::phonePlayer);
    EXPECT_EQ(entering(), QStringList{u"guandan-mini-tile-e"_s});

    // The same place again is no new entrance.
    for (auto *animation :
         screen.findChildren<QVariantAnimation *>(u"guandan-placement-headgear-entry"_s))
        animation->setCurrentTime(520);
    // The first entrance was moved on to its end and so has stopped. An animation still running
    // after this can only have been started by applying the same snapshot again.
    screen.apply(s, GuandanGameSurface::phonePlayer);
    EXPECT_TRUE(entering().isEmpty());
}
