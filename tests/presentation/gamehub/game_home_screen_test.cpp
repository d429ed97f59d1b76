// The hub screen's layouts at their breakpoints, the desktop grid's tiles,
// the seat avatars, and which controls open what.
#include "infrastructure/assets/packaged_asset_bundle.h"
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "infrastructure/miniapps/local_sample_mini_app_center_catalog_client.h"
#include "presentation/gamehub/game_home_screen.h"
#include "presentation/kit/theme.h"
#include "support/await.h"
#include "tools/layout_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// Screens here are built from the catalogue JSON in the source tree, filled through one apply()
// call and then judged from outside, by the object names of their child widgets and by
// layoutKind(). screenAt() makes a hidden screen of a given width whose callbacks write into the
// caller's Opened, so a click can be followed from button to recorded id. The grid, avatar and
// title helpers are called directly with numbers. The long language test shows real windows
// instead, scrolls through them and gathers what the layout check reports before it judges.
GameHomeSnapshot catalog()
{
    // The macro must expand to a string literal, because it is joined to the path by the compiler
    // rather than at run time.
    return readBundledGameHomeSnapshot(
        {}, {},
        QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/game_catalog/local_catalog.json"));
}

// Ids in the order the callbacks delivered them, so a test can tell one click from two on the same
// game.
struct Opened
{
    QStringList packages;
    QStringList rooms;
};

// The callbacks keep a reference to the caller's Opened after this returns, so that object has to
// outlive the screen. Both lambdas append only the id.
std::unique_ptr<GameHomeScreen> screenAt(int width, const GameHomeSnapshot &snapshot,
                                         Opened &opened)
{
    GameHomeScreen::Callbacks callbacks;
    callbacks.onOpenPackage = [&](const GamePackageManifest &p) { opened.packages.append(p.id); };
    callbacks.onJoinRoom = [&](const NearbyGameRoomSummary &r) { opened.rooms.append(r.roomId); };
    auto screen = std::make_unique<GameHomeScreen>(callbacks);
    // The width is set before apply(): the screen is still hidden here, and Qt holds back a hidden
    // widget's resize event until it is shown, so the tests that read layoutKind() straight away
    // depend on this order.
    screen->resize(width, 900);
    screen->apply({TransferLanguage::english, snapshot, false, {}});
    return screen;
}

// Every card's cover is a picture of the packaged art, the sample mini
// apps' too: their packages' own headers print the title the card prints
// over them.
TEST(GameHomeScreenTest, CoversAreThePackagedArt)
{
    // The bundle has to be registered before any ":/assets/" path can be found, so a failure here
    // ends the test instead of failing once for each cover.
    ASSERT_TRUE(registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE)));
    QStringList covers;
    // The loop runs over a data member of a temporary snapshot, which keeps the whole temporary
    // alive until the loop ends. A function call returning a reference in its place would not have
    // that effect under older language rules.
    for (const GamePackageManifest &package : catalog().catalog.packages)
        covers.append(GameHomeScreen::coverAssetFor(package.id, &package));
    for (const LocalSampleMiniAppDefinition &sample : localSampleMiniApps())
        covers.append(sample.coverAsset);
    // Guards the loop below, which would pass without checking anything if both sources came back
    // empty.
    ASSERT_GT(covers.size(), 5);
    for (const QString &cover : covers) {
        const QString resource = GameHomeScreen::coverResourceFor(cover);
        EXPECT_TRUE(resource.startsWith(u":/assets/"_s)) << resource.toStdString();
        EXPECT_TRUE(QFileInfo(resource).isFile()) << resource.toStdString();
    }
}

// The widths sit in pairs on either side of an edge, 699 and 700, then 759 and 760, so moving a
// breakpoint by one pixel fails a case.
TEST(GameHomeScreenTest, ThreeLayoutsAtTheirBreakpoints)
{
    GameHomeSnapshot snapshot = catalog();
    // One table in play, so that the carousel has an entry to show.
    snapshot.nearbyRooms = {{u"r1"_s, u"guandan"_s, u"T"_s, u"Lin"_s, 2, 4}};
    Opened opened;
    struct Case
    {
        int width;
        GameHomeLayout layout;
        bool carousel;
        bool quickActions;
        bool comingSoon;
    };
    const Case cases[] = {
        {699, GameHomeLayout::compact, true, false, false},
        {700, GameHomeLayout::singleColumn, false, false, true},
        {759, GameHomeLayout::singleColumn, false, false, true},
        {760, GameHomeLayout::twoColumns, false, true, true},
    };
    for (const Case &c : cases) {
        const auto screen = screenAt(c.width, snapshot, opened);
        EXPECT_EQ(screen->layoutKind(), c.layout) << c.width;
        // findChild() gives null when no child has that name and type, so the bool says whether
        // the part was built at all, not whether it can be seen.
        EXPECT_EQ(bool(screen->findChild<QScrollArea *>(u"game-active-room-carousel"_s)),
                  c.carousel)
            << c.width;
        EXPECT_EQ(bool(screen->findChild<QWidget *>(u"game-home-action-Create table"_s)),
                  c.quickActions)
            << c.width;
        EXPECT_EQ(bool(screen->findChild<QWidget *>(u"game-home-coming-soon"_s)), c.comingSoon)
            << c.width;
        // Needs no column of its own in the table, as the navigation bar is tied to the compact
        // layout alone.
        EXPECT_EQ(bool(screen->findChild<QWidget *>(u"game-home-mobile-nav"_s)),
                  c.layout == GameHomeLayout::compact);
    }
    // Widening a screen changes its layout in place.
    const auto screen = screenAt(699, snapshot, opened);
    // Shown first, because a visible widget gets its resize event during resize() itself, and the
    // new layout is read right after it.
    screen->show();
    screen->resize(760, 900);
    EXPECT_EQ(screen->layoutKind(), GameHomeLayout::twoColumns);
}

TEST(GameHomeScreenTest, ControlsOpenOnlyReadyPackagesAndKnownRooms)
{
    GameHomeSnapshot snapshot = catalog();
    // The revoked game keeps its button, which the loop below asserts, but a click on it must not
    // reach onOpenPackage.
    snapshot.revokedPackageIds = {u"werewolf"_s};
    snapshot.nearbyRooms = {{u"r1"_s, u"texas_holdem"_s, u"T"_s, u"Lin"_s, 6, 8}};
    Opened opened;
    const auto screen = screenAt(1280, snapshot, opened);
    for (const QString &id : {u"guandan"_s, u"werewolf"_s}) {
        auto *enter = screen->findChild<QAbstractButton *>(u"game-home-open-"_s + id);
        ASSERT_TRUE(enter) << id.toStdString();
        enter->click();
    }
    EXPECT_EQ(opened.packages, QStringList{u"guandan"_s}) << "a revoked game does not open";
    // Several controls may carry the same room's name, so all are fetched and the first one stands
    // for them.
    const auto joins = screen->findChildren<QAbstractButton *>(u"game-join-room-r1"_s);
    ASSERT_FALSE(joins.isEmpty());
    joins.first()->click();
    EXPECT_FALSE(opened.rooms.isEmpty());
    EXPECT_EQ(opened.rooms.first(), u"r1"_s);
    // The quick action opens guandan, which makes it the second entry in the list after the click
    // on its card. The button exists because 1280 is past the 760 edge.
    screen->findChild<QAbstractButton *>(u"game-home-action-Create table"_s)->click();
    EXPECT_EQ(opened.packages, (QStringList{u"guandan"_s, u"guandan"_s}));

    // Nothing in play: the empty panel and a pill without a count.
    const auto empty = screenAt(1280, catalog(), opened);
    EXPECT_TRUE(empty->findChild<QWidget *>(u"game-home-empty-open-guandan"_s));
}

// The first entry is the featured tile, 300 high, and a gap of 14 puts the next row at 314. At
// 1014 wide two columns get (1014 - 14) / 2 = 500 each, and at 740 they get 363.
TEST(GameHomeScreenTest, GridTilesAndSeatAvatars)
{
    struct Case
    {
        qreal width;
        int entries;
        QRectF secondTile;
    };
    // Heights differ by case: 363 / 1.55 is about 234, while 500 / 1.55 would be about 323 and the
    // tile stays at 280. A single column is 220 high. With two entries the lone tile still takes
    // half the width.
    const Case cases[] = {
        {600, 3, QRectF(0, 314, 600, 220)},
        {1014, 3, QRectF(0, 314, 500, 280)},
        {740, 2, QRectF(0, 314, 363, 363 / 1.55)},
    };
    for (const Case &c : cases) {
        const GameHomeGridGeometry grid = gameHomeGridGeometry(c.width, c.entries);
        ASSERT_EQ(grid.tiles.size(), c.entries - 1);
        EXPECT_EQ(grid.tiles.first(), c.secondTile) << c.width;
        EXPECT_EQ(grid.featured.height(), 300);
    }
    // With the featured tile alone the footer moves up to where the second row would have begun.
    const GameHomeGridGeometry single = gameHomeGridGeometry(900, 1);
    EXPECT_TRUE(single.tiles.isEmpty());
    EXPECT_EQ(single.footer.top(), 314);

    // Six players give four avatars and 6 - 4 = 2 extra. Empty seats stop at three even when ten
    // are free, and one is still drawn for a table of no seats.
    const SeatAvatars six = seatAvatarsFor(6, 8);
    EXPECT_EQ(six.shown, 4);
    EXPECT_EQ(six.extra, 2);
    EXPECT_EQ(seatAvatarsFor(0, 10).empty, 3);
    EXPECT_EQ(seatAvatarsFor(0, 0).empty, 1);
}

// A card's title stands on at most two lines, each within the card's text
// width, the second cut with an ellipsis when more would follow.
TEST(GameHomeScreenTest, CardTitlesTakeAtMostTwoLines)
{
    QFont font;
    // A size in pixels keeps the widths below from changing with the screen's resolution.
    font.setPixelSize(17);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    // The second width is measured from the text itself, so the break falls before "Drawing"
    // whatever font is installed. The last title has no space, so it has to be broken inside the
    // word.
    const struct
    {
        QString title;
        qreal width;
        int lines;
        bool cut;
    } cases[] = {
        {u"Doodle relay"_s, 142, 1, false},
        {u"Mara's laptop's Drawing"_s, metrics.horizontalAdvance(u"Mara's laptop's"_s) + 2, 2,
         false},
        {u"studio-desktop's Drawing Telephone"_s, 142, 2, true},
        {QString(150, u'a'), 200, 2, true},
    };
    for (const auto &c : cases) {
        const QStringList lines = gameHomeTitleLines(c.title, font, c.width, 2);
        SCOPED_TRACE(lines.join(u'|').toStdString());
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.last().endsWith(u"…"_s), c.cut);
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width);
    }
}

// In every language, at the widths from a phone's to a wide screen's (each
// layout's edges among them), every text of the hub shows whole and clear of
// the others, scrolled from the top of the page to its end: with nothing in
// play, and with a running game, tables of every kind and mini apps being
// installed.
TEST(GameHomeScreenTest, EveryTextShowsWholeInEveryLanguageAtEveryWidth)
{
    GameHomeSnapshot busy = catalog();
    busy.recentSessions = {{u"local-werewolf"_s, u"werewolf"_s, u"Friday night village"_s,
                            QDateTime::currentDateTime().addSecs(-420)}};
    busy.nearbyRooms = {
        {u"g-1"_s, u"guandan"_s, u"周五掼蛋局"_s, u"Lin's MacBook"_s, 3, 4},
        {u"cc-1"_s, u"color_clash"_s, u"Color Clash"_s, u"Office PC"_s, 6, 8},
        {u"th-1"_s, u"texas_holdem"_s, u"High stakes"_s, u"iPad of Mei"_s, 0, 10, {}, true},
        {u"dt-1"_s, u"drawing_telephone"_s, u"Doodle relay"_s, u"studio"_s, 2, 8},
    };
    // Each package gets a label, so no card escapes the longer text.
    QHash<QString, QString> installing;
    for (const GamePackageManifest &package : busy.catalog.packages)
        installing.insert(package.id, u"Update available: 1.0.1"_s);
    const struct
    {
        const char *name;
        GameHomeSnapshot snapshot;
        QHash<QString, QString> labels;
    } pages[] = {{"nothing in play", catalog(), {}}, {"tables in play", busy, installing}};
    const QList<int> widths = {360, 420, 520, 699, 700, 759, 760, 840, 1024, 1280, 1920};

    // Each fault once, with the widths it shows at.
    std::map<QString, QStringList> found;
    // The language's font for the hub, as the dashboard sets it; the other
    // cases keep the one they began with.
    struct KeptFont
    {
        // Taken when the object is made and put back by the destructor, which also runs when an
        // ASSERT leaves the test early.
        QFont font = QApplication::font();
        ~KeptFont() { QApplication::setFont(font); }
    } kept;
    for (const TransferLanguage language : kTransferLanguages) {
        // Set before the screen is built, so that its widgets start out with this language's font.
        Theme::setLanguage(language);
        for (const auto &page : pages) {
            GameHomeScreen screen({});
            screen.resize(widths.first(), 860);
            screen.apply({language, page.snapshot, false, page.labels});
            screen.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
            // Fetched once for all widths, so the page's scroll area has to survive each change of
            // layout.
            auto *scroll = screen.findChild<QScrollArea *>();
            for (const int width : widths) {
                test::await(
                    test::resizeWindow(&screen, QSize(width, 860), std::chrono::seconds(3)));
                QScrollBar *bar = scroll->verticalScrollBar();
                // Steps by one page and stops after checking a position at or past the end. With a
                // maximum of 1500 and a step of 860 the tops are 0, 860 and 1720, the last held to
                // 1500 by the bar. A page that needs no scrolling is checked once.
                for (int top = 0;; top += bar->pageStep()) {
                    bar->setValue(top);
                    // Lets the scroll and any pending layout take effect before the texts are
                    // measured.
                    QCoreApplication::processEvents();
                    const Json checked = test::layoutFaults();
                    for (const Json &fault : checked["faults"])
                        found[transferLanguageCode(language) + u' ' +
                              QString::fromLatin1(page.name) + u": "_s + test::faultLine(fault)]
                            .append(QString::number(width));
                    if (top >= bar->maximum())
                        break;
                }
            }
        }
    }
    QStringList lines;
    for (auto &[line, at] : found) {
        // A fault seen at several scroll positions has added the same width more than once.
        at.removeDuplicates();
        lines.append(line + u" at "_s + at.join(u", "_s));
    }
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

// No event loop runs between the two apply() calls, so the first view must be out of the widget
// tree when the second returns. A view merely queued for deletion would still be found.
TEST(GameHomeScreenTest, TheNewestSnapshotReplacesTheLoadingView)
{
    GameHomeScreen screen({});
    screen.resize(1280, 800);
    screen.apply({TransferLanguage::english, std::nullopt, true, {}});
    EXPECT_TRUE(screen.findChild<QWidget *>(u"game-home-catalog-unavailable"_s));
    screen.apply({TransferLanguage::english, catalog(), true, {}});
    EXPECT_FALSE(screen.findChild<QWidget *>(u"game-home-catalog-unavailable"_s));
    EXPECT_TRUE(screen.findChild<QWidget *>(u"game-catalog-card-color_clash"_s));
}

} // namespace
} // namespace vantrel
