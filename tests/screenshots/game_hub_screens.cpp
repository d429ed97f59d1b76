// The game hub in its three layouts: with nearby tables and a running game,
// with nothing in play, and when the catalog cannot be read; the pickers of a
// group game and the confirmation before a room others sit in closes.
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "presentation/gamehub/game_home_screen.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/gamehub/game_window.h"
#include "presentation/games/werewolf/werewolf_strings.h"

#include "screenshot_registry.h"
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Prepares the game hub, the window a game runs in, and the dialogs around them. The snapshot
// functions all start from the bundled catalog and add rooms, a recent session or sample packages
// to it; hub then applies the result to a screen in one model. Install labels are not part of a
// snapshot but travel beside it, keyed by package id. gameWindow and opened set up widgets that
// need a further step before the picture, a click or the keyboard focus, and gameHubCases gives
// each picture its sizes.
GameHomeSnapshot catalogSnapshot()
{
    // The path is joined at compile time from the source root, so the pictures show the catalog
    // file of the source tree.
    return readBundledGameHomeSnapshot(
        {}, {}, QStringLiteral(VANTREL_SOURCE_ROOT "/assets/game_catalog/local_catalog.json"));
}

GameHomeSnapshot busySnapshot()
{
    GameHomeSnapshot snapshot = catalogSnapshot();
    // Read once and used for the session below, which therefore dates from 420 seconds, or seven
    // minutes, ago.
    const QDateTime now = QDateTime::currentDateTime();
    snapshot.recentSessions = {
        {u"local-werewolf"_s, u"werewolf"_s, u"Friday night village"_s, now.addSecs(-420)}};
    // The two numbers are the players present and the seats: 3 of 4, 6 of 8, an empty table of 10
    // and 2 of 8. Only the first room sets the two fields after them; the others keep the
    // defaults.
    snapshot.nearbyRooms = {
        // Three at the table, not dealt yet.
        {u"g-1"_s, u"guandan"_s, u"周五掼蛋局"_s, u"Lin's MacBook"_s, 3, 4, std::nullopt, true},
        {u"cc-1"_s, u"color_clash"_s, u"Color Clash"_s, u"Office PC"_s, 6, 8},
        {u"th-1"_s, u"texas_holdem"_s, u"High stakes (friendly)"_s, u"iPad of Mei"_s, 0, 10},
        {u"dt-1"_s, u"drawing_telephone"_s, u"Doodle relay"_s, u"studio-desktop"_s, 2, 8},
    };
    return snapshot;
}

// Rooms under the names their hosts give them by default, the first one
// featured on a desktop.
GameHomeSnapshot roomsSnapshot()
{
    GameHomeSnapshot snapshot = catalogSnapshot();
    // Names of very different length, in Latin and Chinese script, show how the room entries cope
    // with each. The order counts, as the first is the one featured.
    snapshot.nearbyRooms = {
        {u"dt-1"_s, u"drawing_telephone"_s, u"studio-desktop's Drawing Telephone"_s,
         u"studio-desktop"_s, 2, 8},
        {u"dt-2"_s, u"drawing_telephone"_s, u"Mara's MacBook Pro's Drawing Telephone"_s,
         u"Mara's MacBook Pro"_s, 5, 8},
        {u"g-1"_s, u"guandan"_s, u"周五晚上办公室掼蛋局（新手友好）"_s, u"Lin's MacBook"_s, 3, 4},
    };
    return snapshot;
}

// The catalog with the sample mini apps after the five games, as the default
// build lists them, each in another install state (labelled in English, or
// Chinese, as the home labels them).
GameHomeSnapshot sampleSnapshot(TransferLanguage language, QHash<QString, QString> *labels)
{
    // The labels are written through the pointer without a check, so the caller has to pass a map.
    GameHomeSnapshot snapshot = catalogSnapshot();
    // Holds bare pointers to string literals, which last as long as the program, so nothing here
    // needs freeing.
    struct Sample
    {
        const char16_t *slug;
        const char16_t *title;
        const char16_t *cover;
        const char16_t *english;
        const char16_t *chinese;
    };
    const QList<Sample> samples{
        {u"5-second-challenge", u"Five Second Challenge",
         u"5_second_challenge/assets/challenge-header.webp", u"Not installed", u"未安装"},
        {u"activity-suite", u"Activity Suite", u"activity_suite/assets/activity-suite-header.webp",
         u"Installed", u"已安装"},
        {u"heads-up-charades", u"Heads Up Charades",
         u"heads_up_charades/assets/heads-up-charades-header.webp", u"Installing 42%",
         u"安装中 42%"},
        {u"lucky-draw", u"Lucky Draw", u"lucky_draw/assets/lucky-draw-header.webp",
         u"Update available: 1.0.1", u"可更新至 1.0.1"},
        {u"safe-fill-blank-comedy", u"Fill the Blank",
         u"safe_fill_blank_comedy/assets/safe-fill-blank-comedy-header.webp", u"Install failed",
         u"安装失败"},
        {u"signal-grid", u"Signal Grid", u"signal_grid/assets/signal-grid-table-bg.webp",
         u"Not installed", u"未安装"},
        {u"tap-race", u"Tap Race", u"tap_race/assets/tap-race-header.webp", u"Not installed",
         u"未安装"},
    };
    // The packages differ only in id, title and cover. The id comes from the slug, as in
    // com.vantrel.samples.tap-race, and is also the key of the label.
    for (const Sample &sample : samples) {
        GamePackageManifest package;
        package.id = u"com.vantrel.samples."_s + QString::fromUtf16(sample.slug);
        package.publisherId = u"vantrel-first-party-games-dev"_s;
        package.title = QString::fromUtf16(sample.title);
        package.version = u"1.0.0"_s;
        package.runtime = GamePackageRuntime::h5Canvas;
        package.reviewStatus = GamePackageReviewStatus::approved;
        package.packageFormat = GamePackageFormat::vrma;
        package.signature = u"sample"_s;
        package.coverAsset = u"samples/mini_apps/"_s + QString::fromUtf16(sample.cover);
        // Appended, so the catalog's own games keep their places at the front. manyGames counts on
        // that when it skips them.
        snapshot.catalog.packages.append(package);
        // Chinese gets its own label and every other language the English one.
        labels->insert(package.id,
                       QString::fromUtf16(language == TransferLanguage::chinese ? sample.chinese
                                                                                : sample.english));
    }
    return snapshot;
}

// An empty snapshot together with the failed flag gives the unavailable hub. Each case passes the
// same height here as it states for its picture, so the two numbers have to be changed together.
QWidget *hub(const ScreenshotContext &context, std::optional<GameHomeSnapshot> snapshot,
             bool failed, int height, QHash<QString, QString> installLabels = {})
{
    auto *screen = new GameHomeScreen({[] {}, [](const GamePackageManifest &) {},
                                       [](const NearbyGameRoomSummary &) {},
                                       [](const RecentGameSessionSummary &) {}, [] {}});
    screen->resize(context.width, height);
    GameHomeScreen::Model model;
    model.language = context.language;
    model.snapshot = std::move(snapshot);
    model.failed = failed;
    model.installStatusLabels = std::move(installLabels);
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
    // The rule names the backdrop by its object name. Without that selector the background would
    // pass down to the game window and the chip as well.
    backdrop->setStyleSheet(u"#gameBackdrop { background: #F4F6F9; }"_s);
    backdrop->resize(context.width, 640);
    GameScreenContext screen;
    screen.language = context.language;
    screen.requestClose = [] {};
    // The window is a child of the backdrop, as is the chip below, so the one widget returned
    // shows and owns them all.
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
    // Below 700 the window is compact. The same limit decides above which actions exist, so the
    // two conditions have to stay alike.
    window->present(presentation, context.width < 700, actions, u"掼蛋"_s);
    // Floating, the window sits 24 pixels from the top and right edges: at a width of 1280 its
    // left edge is 1280 - 560 - 24 = 696. Otherwise it covers the whole backdrop.
    window->setGeometry(floating ? QRect(context.width - 560 - 24, 24, 560, 520)
                                 : QRect(0, 0, context.width, 640));
    // The controls start out folded away, and a click on their reveal button brings them out. The
    // button's name depends on the form of the window, and if none is found the click is skipped.
    if (auto *reveal = window->findChild<QToolButton *>(
            floating ? u"guandan-window-controls-reveal"_s : u"guandan-overlay-controls-reveal"_s))
        reveal->click();
    if (floating) {
        auto *chip = new MinimizedGameChip(
            u"掼蛋"_s, false, [] {}, [](QPointF) {}, backdrop);
        // Near the bottom left corner: it ends at 560 + 56 = 616, 24 pixels above the backdrop's
        // lower edge, and at x 148, clear of the floating window.
        chip->setGeometry(16, 560, 132, 56);
    }
    return backdrop;
}

// A dialog as it opens, the button `focused` holding the keyboard focus.
QWidget *opened(QDialog *dialog, const QString &focused = {})
{
    if (auto *button = dialog->findChild<QPushButton *>(focused))
        QTimer::singleShot(0, button, [button] { button->setFocus(); });
    return dialog;
}

// The built-in games and the samples, doubled: more games than a window holds.
QList<GamePackageManifest> manyGames(TransferLanguage language)
{
    // Needed only because sampleSnapshot writes its labels somewhere; they are not used here.
    QHash<QString, QString> labels;
    QList<GamePackageManifest> games = sampleSnapshot(language, &labels).catalog.packages;
    // mid(5) leaves out the first five packages, so only those after them are repeated. The loop
    // variable is a copy, which lets its id be changed, and the suffix keeps ids unique:
    // com.vantrel.samples.tap-race-beta stands beside the original.
    for (GamePackageManifest package : sampleSnapshot(language, &labels).catalog.packages.mid(5)) {
        package.id += u"-beta"_s;
        games.append(package);
    }
    return games;
}

// The hub is pictured at 699 and 700 and at 759 and 760, widths one pixel apart, so that a layout
// that changes between them shows on both sides.
QList<ScreenshotCase> gameHubCases()
{
    return {
        {u"game_hub"_s,
         {360, 420, 699, 700, 759, 760, 840, 1280},
         900,
         [](const ScreenshotContext &c) { return hub(c, busySnapshot(), false, 900); },
         {}},
        {u"game_hub_empty"_s,
         {360, 420, 840, 1280},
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
        {u"game_hub_mini_apps"_s,
         {420, 1280},
         2700,
         [](const ScreenshotContext &c) {
             QHash<QString, QString> labels;
             // A statement of its own, because it fills the labels that the next line moves away.
             // Inside one call the order of the two arguments would not be fixed.
             GameHomeSnapshot snapshot = sampleSnapshot(c.language, &labels);
             return hub(c, std::move(snapshot), false, 2700, std::move(labels));
         },
         {}},
        {u"game_hub_rooms"_s,
         {360, 420, 760, 840, 1280},
         1000,
         [](const ScreenshotContext &c) { return hub(c, roomsSnapshot(), false, 1000); },
         {}},
        {u"game-picker-group"_s,
         {420},
         0,
         [](const ScreenshotContext &c) {
             return opened(makeGroupGamePicker(nullptr, manyGames(c.language), c.language));
         },
         {}},
        {u"game-picker-variant"_s,
         {420},
         0,
         [](const ScreenshotContext &c) {
             return opened(makeWerewolfVariantPicker(nullptr, c.language));
         },
         {}},
        {u"game-exit-werewolf"_s,
         {400},
         0,
         [](const ScreenshotContext &c) {
             const WerewolfStrings s(c.language);
             // Opens with the focus on the button that keeps the game going, so a stray key press
             // doesn't close the room.
             return opened(makeGameExitDialog(nullptr, {s.closeRoomTitle(), s.closeRoomBody(),
                                                        s.keepPlaying(), s.closeRoom()}),
                           u"game-exit-keep-playing"_s);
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

VANTREL_SCREENSHOTS(gameHubCases);

} // namespace vantrel::screenshots
