// The Guandan table as the game window shows it, mid-round with the local
// player's turns on the robot, at a desktop and a phone width: the buttons a
// person taps never lie over each other, under the window's controls (closed
// or revealed) or over the room's facts, the delegation notice leaves the
// hand free, and the upright seats say only what holds mid-round.
#include "presentation/gamehub/game_window.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_landscape_table.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/games/guandan/guandan_table_buttons.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Handling one event can post others, such as a layout request that leads to a resize, so several
// passes are made. No time is waited for: a timer that is not yet due does not fire here.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// A widget's box in the window's coordinates.
QRect boxIn(const QWidget *window, const QWidget *widget)
{
    // mapTo needs the window to be the widget itself or one of its ancestors. Boxes of widgets
    // with different parents can then be compared directly.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Builds a real game window and brings its table into play with the local player delegated. The
// window owns the screen; the screen pointer is borrowed and stays null if the window holds
// another type of screen, so tests check it before anything else.
struct TableInItsWindow
{
    std::unique_ptr<GameWindow> window;
    GuandanSessionGameScreen *screen = nullptr;

    explicit TableInItsWindow(QSize size)
    {
        // The real screen for this window only, whatever other tests expect.
        const GameScreenFactory before = gameScreenFactory(u"guandan"_s);
        // The factory registry is shared by the whole process. The former entry is kept, replaced
        // while the window is constructed and put back straight after, so later tests find what
        // they registered.
        registerGuandanGameScreen();
        GameScreenContext context;
        context.windowControlsAtTopRight = true;
        window = std::make_unique<GameWindow>(u"guandan"_s, context);
        registerGameScreen(u"guandan"_s, before);
        GameWindow::Actions actions;
        actions.minimize = [] {};
        actions.backToChat = [] {};
        actions.exitGame = [] {};
        // Of the sizes used here, 420 wide passes true for the second argument, while 800 and 1280
        // pass false.
        window->present(GameWindow::Presentation::fullWindow, size.width() < 700, actions,
                        u"掼蛋"_s);
        window->resize(size);
        window->show();
        screen = qobject_cast<GuandanSessionGameScreen *>(window->screen());
        if (!screen)
            return;
        GuandanRoomAssistSettings robots;
        // Three robots and the local player make up the four seats a round needs.
        robots.robotCount = 3;
        screen->createLocalRoom(u"周五晚上的掼蛋局"_s, robots, QString(), u"GD-4821"_s);
        settle();
        // Each step acts on the state the one before it leaves, so events are settled in between:
        // the player has to be in the room before being ready, and the round has to be running
        // before the turns are handed over.
        screen->markLocalReadyIfJoined();
        settle();
        screen->toggleLocalDelegation();
        settle();
    }

    template<typename T = QWidget> T *keyed(const QString &key) const
    {
        // Returns the first descendant with that object name and type, or null when there is none,
        // so callers assert the result before using it.
        return window->findChild<T *>(key);
    }
};

TEST(GuandanTableLayout, ButtonsTheHandAndTheRoomFactsStayClearOfEachOther)
{
    for (const QSize size : {QSize(1280, 720), QSize(800, 600), QSize(420, 800)}) {
        SCOPED_TRACE(size.width());
        TableInItsWindow table(size);
        ASSERT_TRUE(table.screen);
        // The layout checks below mean something only mid-round, so a table that failed to start
        // stops the test here.
        ASSERT_EQ(table.screen->controller().state().phase, GuandanGamePhase::playing);
        const QWidget *window = table.window.get();

        const auto *reveal = table.keyed(u"guandan-overlay-controls-reveal"_s);
        ASSERT_TRUE(reveal && reveal->isVisible());
        // Among the three sizes only 420 by 800 is upright; 800 by 600 is small but still gets the
        // landscape table.
        const bool upright = size.width() < size.height();
        QStringList buttons = {u"guandan-sound-mute-button"_s, u"guandan-room-settings-button"_s};
        // The button that switches to the phone's table view is expected only on the upright
        // layout.
        if (upright)
            buttons.append(u"guandan-phone-table-button"_s);
        for (const QString &key : buttons) {
            const auto *button = table.keyed(key);
            ASSERT_TRUE(button && button->isVisible()) << key.toStdString();
            // Boxes that merely touch do not intersect: one covering x 0 to 9 and one starting at
            // x 10 pass.
            EXPECT_FALSE(boxIn(window, reveal).intersects(boxIn(window, button)))
                << key.toStdString() << " under the window's controls";
        }

        const auto *notice = table.keyed(u"guandan-delegation-panel"_s);
        ASSERT_TRUE(notice && notice->isVisible());
        // The hand is a different widget in each layout, so the name is chosen by orientation.
        const auto *hand =
            table.keyed(upright ? u"guandan-phone-hand-dock"_s : u"guandan-landscape-hand-layer"_s);
        ASSERT_TRUE(hand && hand->isVisible());
        EXPECT_FALSE(boxIn(window, notice).intersects(boxIn(window, hand)))
            << "the delegation notice lies over the hand";
        if (const auto *landscape = table.screen->table()->phonePlayer()->landscapeTable();
            landscape && landscape->isVisible()) {
            // Nor over the cards the robot plays for this seat, in the middle.
            const QWidget *stage = landscape->viewport();
            // The played box is worked out from the viewport's size and is relative to its corner,
            // so it must be moved into window coordinates before comparing. With the viewport at y
            // = 40, a box top at 300 becomes 340.
            const QRect played = guandan_table::landscapeLocalPlayedBox(QSizeF(stage->size()))
                                     .toRect()
                                     .translated(stage->mapTo(window, QPoint(0, 0)));
            EXPECT_FALSE(boxIn(window, notice).intersects(played))
                << "the delegation notice lies over the cards played in the middle";
        }

        // The row of window controls the "…" reveals lies over none of the
        // table's buttons.
        table.keyed<QAbstractButton>(u"guandan-overlay-controls-reveal"_s)->click();
        settle();
        QRect controls;
        // Uniting the boxes gives one rectangle around the whole row, gaps included, so a table
        // button showing between two controls also fails. The name prefix leaves out the reveal
        // button, which is named differently.
        for (const auto *control : table.window->findChildren<QAbstractButton *>()) {
            if (control->objectName().startsWith(u"guandan-window-"_s) && control->isVisible())
                controls |= boxIn(window, control);
        }
        // If no control matched the prefix, the empty rectangle would intersect nothing and the
        // loop below would pass without checking anything.
        ASSERT_FALSE(controls.isEmpty());
        // The search starts at the screen and not the window, so the window's controls are not
        // compared with themselves. Buttons without an object name are skipped.
        for (const auto *button : table.screen->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && !button->objectName().isEmpty()) {
                EXPECT_FALSE(controls.intersects(boxIn(window, button)))
                    << button->objectName().toStdString() << " under the window's controls";
            }
        }
        // Puts the controls back to their closed state before the upright checks.
        table.keyed<QAbstractButton>(u"guandan-window-hide-controls"_s)->click();
        settle();

        if (!upright)
            continue;
        // The room id and host chips stay readable under the floating buttons.
        const QRect row = boxIn(window, table.screen->topRightControls());
        const auto *preview = table.keyed(u"guandan-phone-table-preview"_s);
        ASSERT_TRUE(preview);
        const auto chips = preview->findChildren<guandan_chrome::Chip *>();
        // Guards the loop below from passing because it found no chips.
        ASSERT_FALSE(chips.isEmpty());
        for (const auto *chip : chips) {
            // A hidden chip keeps its last geometry, which says nothing about what the player
            // sees.
            if (chip->isVisible()) {
                EXPECT_FALSE(row.intersects(boxIn(window, chip)))
                    << chip->text().toStdString() << " under the table's buttons";
            }
        }
    }
}

// A watcher at a table waiting for its deal, upright at 420 px: the Ready
// that asks for the free seat covers no line of the table, and no chip
// gives the watcher a seat or a readiness of its own; with every seat
// taken there is no Ready to press at all.
TEST(GuandanTableLayout, AWatchersReadyCoversNothingAndNoChipGivesItASeat)
{
    GuandanGameSnapshot watched;
    watched.title = u"周五晚上的掼蛋局"_s;
    watched.roomId = u"GD-4821"_s;
    watched.phaseLabel = guandan_labels::waiting;
    watched.levelLabel = u"打 7"_s;
    watched.localPlayerId = u"spectator-tv"_s;
    // The local id matches none of the players, so the viewer holds no seat and no readiness.
    watched.watching = true;
    watched.notice = u"游客观战中，打牌人允许后才显示对应手牌"_s;
    // East is left out on purpose: it is the free seat that Ready can ask for.
    const GuandanSeat seats[] = {GuandanSeat::north, GuandanSeat::south, GuandanSeat::west};
    for (int i = 0; i < 3; ++i) {
        GuandanPlayerHud player;
        player.id = u"player-"_s + QString::number(i + 1);
        player.name = u"玩家"_s + QString::number(i + 1);
        player.seat = seats[i];
        player.isReady = true;
        watched.players.append(player);
    }
    GuandanGameScreenCallbacks callbacks;
    // The handlers do nothing, since no button is pressed here; they only let the screen offer the
    // actions.
    callbacks.onMarkReady = [] {};
    callbacks.onChangeSeat = [](GuandanSeat) {};
    // Same width, two heights: the shorter screen leaves less room between the notice and the
    // button.
    for (const QSize size : {QSize(420, 700), QSize(420, 800)}) {
        SCOPED_TRACE(size.height());
        GuandanGameScreen screen(watched, GuandanGameSurface::phonePlayer, callbacks);
        screen.resize(size);
        screen.show();
        settle();
        const QWidget *notice = screen.findChild<QWidget *>(u"guandan-notice-strip"_s);
        ASSERT_TRUE(notice && notice->isVisible());
        int readies = 0;
        // Several widgets can carry this name, so the visible ones are counted and exactly one
        // must remain.
        for (const auto *ready : screen.findChildren<QWidget *>(u"guandan-ready-button"_s)) {
            if (!ready->isVisible())
                continue;
            ++readies;
            EXPECT_FALSE(boxIn(&screen, ready).intersects(boxIn(&screen, notice)))
                << "Ready lies over the watcher's line";
        }
        EXPECT_EQ(readies, 1);
        for (const QString &chip : screen.phonePlayer()->previewChips())
            EXPECT_FALSE(chip.contains(u"座"_s) || chip.contains(u"未准备"_s))
                << chip.toStdString();

        // Every seat taken: nothing to be ready for.
        GuandanGameSnapshot full = watched;
        // Copying the first player keeps the ready state; the id and seat must change, or the list
        // would hold the same player twice and east would still be free.
        GuandanPlayerHud fourth = full.players.first();
        fourth.id = u"player-4"_s;
        fourth.seat = GuandanSeat::east;
        full.players.append(fourth);
        screen.apply(full, GuandanGameSurface::phonePlayer);
        settle();
        // The button may still exist after the update, so its visibility is what counts.
        for (const auto *ready : screen.findChildren<QWidget *>(u"guandan-ready-button"_s))
            EXPECT_FALSE(ready->isVisible()) << "a Ready for a watcher of a full table";
    }
}

TEST(GuandanTableLayout, UprightSeatsAndChipsSayWhatHoldsMidRound)
{
    TableInItsWindow table(QSize(420, 800));
    ASSERT_TRUE(table.screen);
    auto *phone = table.screen->table()->phonePlayer();
    const QStringList chips = phone->previewChips();
    for (const QString &chip : chips) {
        // The trailing space separates a chip that starts with a readiness count from other texts
        // beginning with the same word.
        EXPECT_FALSE(chip.startsWith(u"准备 "_s)) << "readiness counted mid-round";
        EXPECT_FALSE(chip.contains(u"已准备"_s) || chip.contains(u"未准备"_s))
            << chip.toStdString();
    }
    for (const auto *ready : table.window->findChildren<QWidget *>(u"guandan-ready-button"_s))
        EXPECT_FALSE(ready->isVisible()) << "a ready button mid-round";

    const auto *preview = table.keyed(u"guandan-phone-table-preview"_s);
    ASSERT_TRUE(preview);
    int tiles = 0;
    for (const QWidget *tile : preview->findChildren<QWidget *>()) {
        // The tiles are found by the start of their name, and their wording is read from the
        // accessible name.
        if (!tile->objectName().startsWith(u"guandan-mini-tile-"_s))
            continue;
        ++tiles;
        const QString text = tile->accessibleName();
        // A local player whose name is already the word for "me" must not have the same word added
        // in brackets.
        EXPECT_FALSE(text.contains(u"我（我）"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"准备"_s)) << text.toStdString();
    }
    // One tile for each of the four seats; the count also shows that the loop really examined
    // some.
    EXPECT_EQ(tiles, 4);
}

} // namespace
