// The game hub in its three layouts: with nearby tables and a running game,
// with nothing in play, and when the catalog cannot be read.
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "presentation/gamehub/game_home_screen.h"
#include "presentation/gamehub/game_window.h"

#include "screenshot_registry.h"
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

GameHomeSnapshot catalogSnapshot()
{
    return readBundledGameHomeSnapshot(
        {}, {}, QStringLiteral(VANTREL_SOURCE_ROOT "/assets/game_catalog/local_catalog.json"));
}

GameHomeSnapshot busySnapshot()
{
    GameHomeSnapshot snapshot = catalogSnapshot();
    const QDateTime now = QDateTime::currentDateTime();
    snapshot.recentSessions = {
        {u"local-werewolf"_s, u"werewolf"_s, u"Friday night village"_s, now.addSecs(-420)}};
    snapshot.nearbyRooms = {
        {u"g-1"_s, u"guandan"_s, u"周五掼蛋局"_s, u"Lin's MacBook"_s, 3, 4},
        {u"cc-1"_s, u"color_clash"_s, u"Color Clash"_s, u"Office PC"_s, 6, 8},
        {u"th-1"_s, u"texas_holdem"_s, u"High stakes (friendly)"_s, u"iPad of Mei"_s, 0, 10},
        {u"dt-1"_s, u"drawing_telephone"_s, u"Doodle relay"_s, u"studio-desktop"_s, 2, 8},
    };
    return snapshot;
}

QWidget *hub(const ScreenshotContext &context, std::optional<GameHomeSnapshot> snapshot,
             bool failed, int height)
{
    auto *screen = new GameHomeScreen({[] {}, [](const GamePackageManifest &) {},
                                       [](const NearbyGameRoomSummary &) {},
                                       [](const RecentGameSessionSummary &) {}, [] {}});
    screen->resize(context.width, height);
    GameHomeScreen::Model model;
    model.language = context.language;
    model.snapshot = std::move(snapshot);
    model.failed = failed;
    screen->apply(model);
    return screen;
}

// A game window whose game has no screen yet, its controls shown, over a
// plain dashboard with the minimised chip.
QWidget *gameWindow(const ScreenshotContext &context, GameWindow::Presentation presentation)
{
    auto *backdrop = new QWidget;
    backdrop->setObjectName(u"gameBackdrop"_s);
    backdrop->setAttribute(Qt::WA_StyledBackground);
    backdrop->setStyleSheet(u"#gameBackdrop { background: #F4F6F9; }"_s);
    backdrop->resize(context.width, 640);
    GameScreenContext screen;
    screen.language = context.language;
    screen.requestClose = [] {};
    auto *window = new GameWindow(u"guandan"_s, screen, backdrop);
    GameWindow::Actions actions;
    actions.minimize = [] {};
    actions.backToChat = [] {};
    actions.exitGame = [] {};
    // The compact form offers neither split nor leaving the full window.
    if (context.width >= 700) {
        actions.split = [] {};
        actions.leaveFullWindow = [] {};
    }
    actions.toFullWindow = [] {};
    actions.move = [](QPointF) {};
    actions.resize = [](QPointF) {};
    const bool floating = presentation == GameWindow::Presentation::floating;
    window->present(presentation, context.width < 700, actions, u"掼蛋"_s);
    window->setGeometry(floating ? QRect(context.width - 560 - 24, 24, 560, 520)
                                 : QRect(0, 0, context.width, 640));
    if (auto *reveal = window->findChild<QToolButton *>(
            floating ? u"guandan-window-controls-reveal"_s : u"guandan-overlay-controls-reveal"_s))
        reveal->click();
    if (floating) {
        auto *chip = new MinimizedGameChip(
            u"掼蛋"_s, false, [] {}, [](QPointF) {}, backdrop);
        chip->setGeometry(16, 560, 132, 56);
    }
    return backdrop;
}

QList<ScreenshotCase> cases()
{
    return {
        {u"game_hub"_s,
         {420, 699, 700, 759, 760, 1280},
         900,
         [](const ScreenshotContext &c) { return hub(c, busySnapshot(), false, 900); },
         {}},
        {u"game_hub_empty"_s,
         {420, 1280},
         800,
         [](const ScreenshotContext &c) { return hub(c, catalogSnapshot(), false, 800); },
         {}},
        {u"game_window"_s,
         {420, 1280},
         640,
         [](const ScreenshotContext &c) {
             return gameWindow(c, GameWindow::Presentation::fullWindow);
         },
         {}},
        {u"game_window_floating"_s,
         {1280},
         640,
         [](const ScreenshotContext &c) {
             return gameWindow(c, GameWindow::Presentation::floating);
         },
         {}},
        {u"game_hub_unavailable"_s,
         {1280},
         500,
         [](const ScreenshotContext &c) { return hub(c, std::nullopt, true, 500); },
         {}},
    };
}

} // namespace

VANTREL_SCREENSHOTS(cases);

} // namespace vantrel::screenshots
