// The game hub in its three layouts: with nearby tables and a running game,
// with nothing in play, and when the catalog cannot be read.
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "presentation/gamehub/game_home_screen.h"
#include "screenshot_registry.h"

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
