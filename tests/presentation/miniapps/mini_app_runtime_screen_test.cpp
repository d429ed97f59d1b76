/*
 * Drives the runtime screen of an installed mini app and checks what it shows while the app's
 * server starts, runs, fails or is torn down. The fixture writes a small test app into a temporary
 * folder and opens screens whose view builder returns no page, so the diagnostic panel stays up
 * and its labels can be read as text. Server start is asynchronous: tests read the first status
 * straight after opening, then wait for a launch address or a launch error before checking the
 * rest. One test passes its own view builder instead, to hand the screen a page and then report
 * that page as gone.
 */
#include "presentation/kit/snack_bar.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The texts of the screen's labels, in layout order, without the break
// opportunities long values carry.
QStringList labelTexts(const QWidget &screen)
{
    QStringList texts;
    // isVisibleTo asks whether a label would show if the screen were shown, so the result leaves
    // out labels in hidden parts of the screen but does not depend on the window being on display.
    for (const QLabel *label : screen.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&screen) && !label->text().isEmpty())
            texts.append(QString(label->text()).remove(QChar(0x200B)));
    }
    return texts;
}

QString statusOf(const QWidget &screen)
{
    const auto *status = screen.findChild<QLabel *>(u"runtime-status"_s);
    // A missing label gives an empty string, so the comparison in the test fails instead of a null
    // pointer being followed.
    return status ? status->text() : QString();
}

// Builds no page view: the screen shows its diagnostic panel throughout.
MiniAppRuntimeScreen::ViewBuilder noView()
{
    return [](const QUrl &, std::shared_ptr<MiniAppRuntimeController>, std::function<void()>,
              QWidget *) -> QWidget * { return nullptr; };
}

// Member order matters: the package is written into the folder by its initializer, so the folder
// must be declared first. The window comes later and is therefore destroyed before the folder is
// removed.
class RuntimeScreen : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    InstalledMiniAppPackage package = writeInstalledTestApp(
        dir.filePath(u"app"_s),
        Json{{"permissions", Json::array({"ui.showToast", "storage.local"})}});
    QWidget window;
    // Counts calls of the close callback that open() passes to the screen.
    int closes = 0;

    MiniAppRuntimeScreen *open(const InstalledMiniAppPackage &shown, const QString &roomServer = {})
    {
        // No layout is set on the window here, so the screen is given its size by hand to match.
        window.resize(800, 700);
        auto *screen = new MiniAppRuntimeScreen(
            shown, [this] { ++closes; }, roomServer, std::nullopt, {}, noView(), &window);
        screen->resize(800, 700);
        window.show();
        return screen;
    }
};

TEST_F(RuntimeScreen, ServingAppShowsItsAddressAndOpensInTheBrowserWithoutAView)
{
    MiniAppRuntimeScreen *screen = open(package);
    // Read before the event loop has run again, so the server's start has not been reported yet
    // and only the entry file check shows.
    EXPECT_EQ(statusOf(*screen), u"Entry file ready"_s);
    ASSERT_TRUE(waitUntil([&] { return screen->runtimeState().launchUri.has_value(); }));
    EXPECT_EQ(statusOf(*screen), u"Runtime server ready"_s);
    const QStringList texts = labelTexts(*screen);
    EXPECT_TRUE(texts.contains(u"Launch URL"_s));
    EXPECT_TRUE(texts.contains(screen->runtimeState().launchUri->toString()));
    // The app's name may stand alone or inside a longer label, so the joined texts are searched as
    // well.
    EXPECT_TRUE(texts.contains(u"Test App"_s) || texts.join(u'|').contains(u"Test App"_s));
    EXPECT_FALSE(texts.contains(u"Launch error"_s));
    EXPECT_TRUE(screen->isShowingDiagnostics());
    bool browserAction = false;
    for (const QAbstractButton *button : screen->findChildren<QAbstractButton *>())
        browserAction = browserAction || button->text() == u"Open in browser"_s;
    EXPECT_TRUE(browserAction);

    // Closing only calls the callback. The screen stays alive and its server must still answer
    // with 200 afterwards; it is the owner's delete that ends both.
    screen->findChild<QAbstractButton *>(u"close-mini-app"_s)->click();
    EXPECT_EQ(closes, 1);
    // Removing the screen stops the app's server.
    const quint16 port = quint16(screen->runtimeState().launchUri->port());
    EXPECT_EQ(httpExchange(port, "GET", screen->runtimeState().launchUri->path().toLatin1()).status,
              200);
    // The port was copied out above because the state cannot be read from the screen once it is
    // deleted.
    delete screen;
    EXPECT_TRUE(refusesConnections(port));
}

TEST_F(RuntimeScreen, MissingEntryAndDisabledPackagesShowTheirLaunchError)
{
    // The entry file has to be gone before the screen opens, since the first status is expected to
    // say so at once. The server's failure follows later and replaces that status.
    ASSERT_TRUE(QFile::remove(package.installPath + u"/pages/index/index.js"_s));
    MiniAppRuntimeScreen *missing = open(package);
    EXPECT_EQ(statusOf(*missing), u"Entry file missing"_s);
    ASSERT_TRUE(waitUntil([&] { return missing->runtimeState().launchError.has_value(); }));
    EXPECT_EQ(statusOf(*missing), u"Runtime server failed"_s);
    QStringList texts = labelTexts(*missing);
    EXPECT_TRUE(texts.contains(u"Entry file is missing."_s));
    EXPECT_FALSE(texts.contains(u"Launch URL"_s));
    delete missing;

    QTemporaryDir other;
    // This app keeps its entry file, so the disabled status alone causes the refusal.
    const auto disabled =
        writeInstalledTestApp(other.filePath(u"app"_s)).withStatus(MiniAppInstallStatus::disabled);
    MiniAppRuntimeScreen *refused = open(disabled);
    ASSERT_TRUE(waitUntil([&] { return refused->runtimeState().launchError.has_value(); }));
    EXPECT_EQ(statusOf(*refused), u"Runtime server failed"_s);
    EXPECT_TRUE(labelTexts(*refused).contains(
        u"MiniAppRuntimeFileServerException: Disabled mini apps cannot be served."_s));
}

TEST_F(RuntimeScreen, BridgeCheckLogsToastsAndThePanelListsTheThreeNewest)
{
    MiniAppRuntimeScreen *screen = open(package);
    screen->runBridgeCheck();
    EXPECT_EQ(SnackBarHost::of(screen)->currentText(), u"Mini app bridge ready"_s);
    screen->runBridgeCheck();
    // Each check logs one ui.showToast event and the panel gives each listed event a label with
    // its method, so counting the labels counts the rows: two after two checks.
    EXPECT_EQ(labelTexts(*screen).count(u"ui.showToast"_s), 2);
    EXPECT_TRUE(labelTexts(*screen).contains(u"Bridge events"_s));
    screen->runBridgeCheck();
    screen->runBridgeCheck();
    // After four checks the controller still holds four events while the panel shows three, so the
    // limit belongs to the panel and not to the log.
    EXPECT_EQ(screen->controller()->inspect().events.size(), 4);
    EXPECT_EQ(labelTexts(*screen).count(u"ui.showToast"_s), 3);

    // Without the toast permission: no snack bar, no entry.
    QTemporaryDir other;
    const auto silent = writeInstalledTestApp(
        other.filePath(u"app"_s), Json{{"permissions", Json::array({"storage.local"})}});
    MiniAppRuntimeScreen *quiet = open(silent);
    SnackBarHost::of(quiet)->show(QString());
    quiet->runBridgeCheck();
    EXPECT_TRUE(quiet->controller()->inspect().events.isEmpty());
    // The heading goes away with an empty log, rather than standing over an empty list.
    EXPECT_FALSE(labelTexts(*quiet).contains(u"Bridge events"_s));
}

TEST_F(RuntimeScreen, SmokeFragmentDescribesThePackageAndRecentActivityInOrder)
{
    MiniAppRuntimeScreen *screen = open(package);
    // The launch address goes into the fragment as runtimeUrl, so the fragment is taken only once
    // the server is up.
    ASSERT_TRUE(waitUntil([&] { return screen->runtimeState().launchUri.has_value(); }));
    const Json before = screen->smokeFragment();
    QStringList keys;
    // The expected keys are not in alphabetical order, so this passes only while Json hands its
    // members out in the order they were added.
    for (const auto &[key, value] : before.items())
        keys.append(QString::fromStdString(key));
    EXPECT_EQ(keys, (QStringList{u"platform"_s, u"scenarioId"_s, u"appVersion"_s, u"device"_s,
                                 u"hostMode"_s, u"package"_s, u"events"_s, u"bridgeEvents"_s}));
    EXPECT_EQ(before["appVersion"], "1.0.0");
    EXPECT_EQ(before["package"], (Json{{"id", "com.example.runtime-test"},
                                       {"version", "1.2.3"},
                                       {"artifactSha256", package.archiveSha256}}));
    EXPECT_EQ(before["events"]["install_open"]["openedRuntime"], true);
    EXPECT_EQ(before["events"]["install_open"]["runtimeUrl"],
              screen->runtimeState().launchUri->toString().toStdString());
    // Nothing has gone through the bridge yet, so each flag is false. After the bridge check
    // below, uiShowToastOk is read again and must be true, which ties it to recorded activity.
    EXPECT_EQ(before["events"]["runtime_bridge"], (Json{{"uiShowToastOk", false},
                                                        {"storageLocalSetOk", false},
                                                        {"storageLocalGetOk", false}}));
    // No room activity has taken place, and open() passed an empty room server, which appears here
    // as an empty address.
    EXPECT_EQ(before["events"]["remote_room_v1"], (Json{{"roomCreateOk", false},
                                                        {"roomJoinOk", false},
                                                        {"roomMessageQueued", false},
                                                        {"pollReceivedMessage", false},
                                                        {"nextCursorAdvanced", false},
                                                        {"roomKeyRedacted", true},
                                                        {"cloudFileRelay", false},
                                                        {"remoteRoomServerUrl", ""}}));

    screen->runBridgeCheck();
    screen->copySmokeFragment();
    const Json copied = parseJson(QGuiApplication::clipboard()->text().toUtf8());
    EXPECT_EQ(copied["events"]["runtime_bridge"]["uiShowToastOk"], true);
    EXPECT_EQ(copied["bridgeEvents"][0]["method"], "ui.showToast");
    // The copy announces itself in the same snack bar, taking the place of the text the bridge
    // check left there.
    EXPECT_EQ(SnackBarHost::of(screen)->currentText(), u"Runtime smoke fragment copied"_s);
}

TEST_F(RuntimeScreen, PageInTheWindowGivesWayToThePanelWhenItCrashes)
{
    // Keeps the callback the screen gives its view builder, so the test can report the page as
    // gone without a real web view crashing.
    std::function<void()> pageGone;
    const MiniAppRuntimeScreen::ViewBuilder fakeView =
        [&](const QUrl &, std::shared_ptr<MiniAppRuntimeController>, std::function<void()> gone,
            QWidget *parent) -> QWidget * {
        pageGone = std::move(gone);
        return new QLabel(u"page"_s, parent);
    };
    // Built directly because open() always passes the builder that makes no page.
    auto *screen = new MiniAppRuntimeScreen(
        package, [] {}, QString(), std::nullopt, {}, fakeView, &window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return screen->pageView() != nullptr; }));
    EXPECT_FALSE(screen->isShowingDiagnostics());
    pageGone();
    // Waits instead of checking at once, so the screen may swap the page for the panel after the
    // callback has returned.
    ASSERT_TRUE(waitUntil([&] { return screen->isShowingDiagnostics(); }));
    EXPECT_EQ(screen->pageView(), nullptr);
    EXPECT_TRUE(labelTexts(*screen).contains(u"The mini app's page stopped unexpectedly."_s));
    // The app still runs in the browser.
    EXPECT_EQ(statusOf(*screen), u"Runtime server ready"_s);
}

TEST_F(RuntimeScreen, ClosingWhileTheServerStartsDrawsNothingAfterwards)
{
    auto *screen = open(package);
    // The test takes its own share of the controller, which keeps it readable after the screen is
    // deleted.
    auto controller = screen->controller();
    delete screen;
    // The controller was closed: its page is unreachable however the start ended.
    const auto state = controller->inspect();
    // The start may or may not have got as far as an address before the delete. If it did, nothing
    // may be listening on that port any more.
    if (state.launchUri) {
        EXPECT_TRUE(refusesConnections(quint16(state.launchUri->port())));
    }
    // Deleting the screen is not the same as the user closing it, so the callback must stay
    // silent.
    EXPECT_EQ(closes, 0);
}

} // namespace
