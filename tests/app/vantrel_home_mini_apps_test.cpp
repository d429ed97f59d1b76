// Mini apps as a person meets them in the home: the Game Center lists the
// sample catalog, each sample installs and opens inside the window, an update
// the catalog offers installs when the app is opened, a revoked app leaves the
// hub, a group invitation opens one app in the same room on two devices, and
// the activity-suite preview opens from its sample folder or says it is
// missing.
#ifdef VANTREL_HAS_WEB_VIEW

#include "app/vantrel_home.h"

#include "application/miniapps/mini_app_composition.h"
#include "application/miniapps/mini_app_install_controller.h"
#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/core/app_settings.h"
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "infrastructure/miniapps/local_sample_mini_app_center_catalog_client.h"
#include "presentation/gamehub/game_home_strings.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"
#include "support/mini_app_web_view.h"
#include "support/room_server_fixture.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString builtInCatalog =
    QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/game_catalog/local_catalog.json");

// The sample catalog, with ids the catalog has revoked added to it.
class SampleCatalog : public MiniAppCenterCatalogSnapshotClient
{
public:
    explicit SampleCatalog(QString samplesRoot) : _samples(std::move(samplesRoot)) {}

    QCoro::Task<MiniAppCenterCatalogSnapshot> loadCatalog(GameCatalogContext context) override
    {
        MiniAppCenterCatalogSnapshot snapshot = co_await _samples.loadCatalog(context);
        snapshot.revokedPackageIds = revoked;
        co_return snapshot;
    }

    QStringList revoked;

private:
    LocalSampleMiniAppCenterCatalogClient _samples;
};

// One device's home over the sample catalog, as the root view gives it.
struct Device
{
    QTemporaryDir samples;
    SampleCatalog catalog{samples.path()};
    ControllerSide side;
    TransferAppController *controller = nullptr;
    std::shared_ptr<MiniAppInstallController> installer;
    std::unique_ptr<VantrelHome> home;
    int refreshes = 0;
    // Changes the catalog's snapshot as the hub receives it.
    std::function<void(GameHomeSnapshot &)> alter;

    explicit Device(const QString &roomServer = {})
    {
        // The samples' sources, where a test can change one.
        QDirIterator walk(sampleMiniAppsRoot, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString file = walk.next();
            const QString copy = samples.filePath(QDir(sampleMiniAppsRoot).relativeFilePath(file));
            QDir().mkpath(QFileInfo(copy).path());
            writeFile(copy, readFile(file));
        }
        AppSettings settings = side.quietSettings();
        settings.roomServerUrl = roomServer;
        side.writeSettings(settings);
        controller = roomServer.isEmpty() ? &side.make() : &side.started();
        installer = createMiniAppInstallController(side.path(u"support"_s));
    }

    // A snapshot of the hub with the catalog merged in and the registry
    // synchronized with it, as the root view loads one.
    VantrelHome::SnapshotFuture snapshot()
    {
        GameHomeSnapshot merged = await(loadMiniAppCenterGameHomeSnapshot(
            loadBundledGameHomeSnapshot({}, {}, builtInCatalog),
            std::shared_ptr<MiniAppCenterCatalogSnapshotClient>(&catalog, [](auto *) {})));
        QList<GamePackageManifest> archives;
        for (const GamePackageManifest &package : merged.catalog.packages) {
            if (package.packageFormat == GamePackageFormat::vrma)
                archives.append(package);
        }
        await(installer->syncCatalog(archives, merged.revokedPackageIds));
        if (alter)
            alter(merged);
        VantrelHome::SnapshotFuture future;
        future.complete(merged);
        return future;
    }

    VantrelHome::Inputs inputs()
    {
        VantrelHome::Inputs in;
        in.controller = controller;
        in.gameHomeSnapshot = snapshot();
        in.miniAppInstallController = installer;
        in.onRefreshGameHomeSnapshot = [this] { ++refreshes; };
        return in;
    }

    VantrelHome &show()
    {
        home = std::make_unique<VantrelHome>(inputs());
        home->resize(1280, 800);
        home->show();
        home->openGameHome();
        return *home;
    }

    // The hub loads its catalog again.
    void reload() { home->setInputs(inputs()); }

    QString installLabel(const QString &id) const
    {
        const auto *label = home->findChild<QLabel *>(u"game-package-install-status-"_s + id);
        return label ? label->text() : QString();
    }

    QPushButton *openButton(const QString &id) const
    {
        return home->findChild<QPushButton *>(u"game-home-open-"_s + id);
    }

    MiniAppRuntimeScreen *runtime() const
    {
        return dynamic_cast<MiniAppRuntimeScreen *>(home->miniAppScreen());
    }

    // The app's page in the window, once its own script has drawn it.
    bool pageShows(const QString &text) const
    {
        MiniAppRuntimeScreen *screen = runtime();
        return screen && screen->pageView() && visibleText(*screen).contains(text);
    }

    void closeRuntime()
    {
        auto *close = runtime()->findChild<QAbstractButton *>(u"close-mini-app"_s);
        close->click();
        waitUntil([&] { return !home->miniAppScreen(); });
    }
};

QStringList sampleIds()
{
    QStringList ids;
    for (const QString &folder :
         QDir(sampleMiniAppsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ids.append(QString::fromStdString(
            parseJson(readFile(sampleMiniAppsRoot + u'/' + folder + u"/manifest.json"_s))["id"]
                .get<std::string>()));
    }
    return ids;
}

QString sampleName(const QString &id)
{
    for (const QString &folder :
         QDir(sampleMiniAppsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const Json manifest =
            parseJson(readFile(sampleMiniAppsRoot + u'/' + folder + u"/manifest.json"_s));
        if (manifest["id"] == id.toStdString())
            return QString::fromStdString(manifest["name"].get<std::string>());
    }
    return {};
}

TEST(HomeMiniApps, TheGameCenterListsEverySampleAndEachInstallsAndOpensInTheWindow)
{
    allowWebEngineHere();
    Device device;
    VantrelHome &home = device.show();
    const QStringList ids = sampleIds();
    ASSERT_EQ(ids.size(), 8);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) {
            return device.installLabel(id) == u"Not installed"_s;
        });
    }));
    // The built-in games are still there, and so is the tile of games to come.
    for (const char *builtIn :
         {"guandan", "texas_holdem", "color_clash", "drawing_telephone", "werewolf"})
        EXPECT_TRUE(device.openButton(QString::fromLatin1(builtIn))) << builtIn;
    EXPECT_TRUE(home.findChild<QWidget *>(u"game-home-coming-soon"_s));

    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(waitUntil([&] { return device.openButton(id) != nullptr; }));
        device.openButton(id)->click();
        ASSERT_TRUE(
            waitUntil([&] { return device.pageShows(sampleName(id)); }, std::chrono::seconds(60)));
        EXPECT_FALSE(home.isGameHomeVisible());
        EXPECT_EQ(device.runtime()->controller()->package().manifest.id, id);
        device.closeRuntime();
        // Closing leaves the hub hidden; the person opens it again.
        EXPECT_FALSE(home.isGameHomeVisible());
        home.openGameHome();
        EXPECT_TRUE(waitUntil([&] { return device.installLabel(id) == u"Installed"_s; }));
    }
}

TEST(HomeMiniApps, AnUpdateInstallsWhenTheAppOpensAndARevokedAppLeavesTheHub)
{
    allowWebEngineHere();
    Device device;
    VantrelHome &home = device.show();
    const QString id = u"com.vantrel.samples.lucky-draw"_s;
    ASSERT_TRUE(waitUntil([&] { return device.openButton(id) != nullptr; }));
    device.openButton(id)->click();
    ASSERT_TRUE(
        waitUntil([&] { return device.pageShows(u"Lucky Draw"_s); }, std::chrono::seconds(60)));
    device.closeRuntime();

    // The catalog offers 1.0.1: the hub says so, and opening installs it.
    const QString manifestPath = device.samples.filePath(u"lucky_draw/manifest.json"_s);
    Json manifest = parseJson(readFile(manifestPath));
    manifest["version"] = "1.0.1";
    writeFile(manifestPath, indentedJson(manifest));
    device.reload();
    home.openGameHome();
    ASSERT_TRUE(waitUntil([&] { return device.installLabel(id) == u"Update available: 1.0.1"_s; }))
        << device.installLabel(id).toStdString();
    device.openButton(id)->click();
    ASSERT_TRUE(
        waitUntil([&] { return device.pageShows(u"Lucky Draw"_s); }, std::chrono::seconds(60)));
    EXPECT_EQ(device.runtime()->controller()->package().manifest.version, u"1.0.1"_s);
    device.closeRuntime();
    home.openGameHome();
    EXPECT_TRUE(waitUntil([&] { return device.installLabel(id) == u"Installed"_s; }));

    // The catalog revokes it: gone from the hub, and disabled for good.
    device.catalog.revoked = {id};
    device.reload();
    home.openGameHome();
    ASSERT_TRUE(waitUntil([&] { return device.openButton(id) == nullptr; }));
    GamePackageManifest listed;
    listed.id = id;
    listed.packageFormat = GamePackageFormat::vrma;
    listed.artifactUrl = u"http://127.0.0.1:9/x.vrma"_s;
    listed.artifactSha256 = QString(64, u'a');
    listed.artifactSizeBytes = 1;
    EXPECT_EQ(await(device.installer->stateFor(listed)).status,
              MiniAppCatalogInstallStatus::disabled);
}

// An install that fails (here the archive is not the one the catalog
// vouches for) leaves the app closed and tells the person in their language,
// never the installer's own sentence; the hub's label says it failed.
TEST(HomeMiniApps, AFailedInstallIsToldInThePersonsLanguage)
{
    Device device;
    await(device.controller->updateLanguageCode(u"es"_s));
    const QString id = u"com.vantrel.samples.lucky-draw"_s;
    device.alter = [&](GameHomeSnapshot &snapshot) {
        for (GamePackageManifest &package : snapshot.catalog.packages) {
            if (package.id == id)
                package.artifactSha256 = QString(64, u'0');
        }
    };
    VantrelHome &home = device.show();
    ASSERT_TRUE(waitUntil([&] { return device.openButton(id) != nullptr; }));
    SnackBarHost *notices = SnackBarHost::of(&home);
    ASSERT_TRUE(notices);
    device.openButton(id)->click();
    ASSERT_TRUE(
        waitUntil([&] { return !notices->currentText().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(notices->currentText(),
              GameHomeStrings(TransferLanguage::spanish).miniAppInstallFailed());
    EXPECT_FALSE(home.miniAppScreen());
    EXPECT_TRUE(waitUntil([&] { return device.installLabel(id) == u"Install failed"_s; }))
        << device.installLabel(id).toStdString();
}

// The host invites a group to the activity suite: the room server gives the
// invitation's room, the host's app opens in it, and a member who joins the
// invitation opens the same app in the same room.
TEST(HomeMiniApps, AGroupInvitationOpensTheAppInOneRoomOnTwoDevices)
{
    allowWebEngineHere();
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    RoomServerFixture server;
    Device host(server.url());
    Device member(server.url());
    ASSERT_TRUE(
        waitUntil([&] { return host.controller->isStarted() && member.controller->isStarted(); },
                  std::chrono::seconds(30)));
    TransferAppControllerProbe::rememberDevice(*host.controller,
                                               deviceOf(*member.controller, address));
    TransferAppControllerProbe::rememberDevice(*member.controller,
                                               deviceOf(*host.controller, address));
    const GroupConversation group =
        await(host.controller->createGroup({deviceOf(*member.controller, address)}, u"Friday"_s));
    VantrelHome &hostHome = host.show();
    const QString id = u"com.vantrel.samples.activity-suite"_s;

    bool started = false;
    spawn(
        [](VantrelHome *home, GroupConversation g, bool *done) -> QCoro::Task<void> {
            co_await home->startGroupGame(g);
            *done = true;
        }(&hostHome, group, &started),
        u"start group game"_s);
    QDialog *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = hostHome.findChild<QDialog *>();
        return picker && picker->isVisible();
    }));
    // Every sample is offered beside the built-in games.
    for (const QString &sample : sampleIds())
        EXPECT_TRUE(picker->findChild<QPushButton *>(u"game-picker-package-"_s + sample))
            << sample.toStdString();
    picker->findChild<QPushButton *>(u"game-picker-package-"_s + id)->click();
    ASSERT_TRUE(waitUntil([&] { return started; }, std::chrono::seconds(60)));
    ASSERT_TRUE(
        waitUntil([&] { return host.pageShows(u"Room room-1"_s); }, std::chrono::seconds(60)));

    std::optional<GameLaunchInvite> invite;
    ASSERT_TRUE(waitUntil([&] {
        for (const IncomingMessage &message : member.controller->messages()) {
            if (message.kind == MessageKind::gameInvite)
                invite = GameLaunchInvite::tryParseContent(message.content);
        }
        return invite.has_value();
    }));
    EXPECT_EQ(invite->roomId, u"room-1"_s);
    VantrelHome &memberHome = member.show();
    memberHome.joinGameInvite(*invite);
    ASSERT_TRUE(
        waitUntil([&] { return member.pageShows(u"Room room-1"_s); }, std::chrono::seconds(60)));

    // A round started on one device is heard on the other.
    ASSERT_TRUE(pressButton(*host.runtime(), u"Next round"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            pressButton(*member.runtime(), u"Check room"_s);
            return member.pageShows(u"Heard: {\"round\":1"_s);
        },
        std::chrono::seconds(30)));
}

TEST(HomeMiniApps, TheActivitySuitePreviewServesItsSampleFolderOrSaysItIsMissing)
{
    allowWebEngineHere();
    // Without its sample nothing opens, and the home says why.
    {
        Device device;
        VantrelHome::Inputs in = device.inputs();
        in.activitySuiteSampleFolders = [] {
            return QStringList{u"/nonexistent/activity_suite"_s};
        };
        VantrelHome home(in);
        home.resize(1280, 800);
        home.show();
        home.openActivitySuitePreview();
        EXPECT_FALSE(home.miniAppScreen());
        EXPECT_EQ(SnackBarHost::of(&home)->currentText(),
                  u"Activity Suite sample not found. Start Vantrel from apps/kestova_transfer."_s);
    }
    // The program's own copy, never one in the working folder.
    QTemporaryDir working;
    QDir().mkpath(working.filePath(u"samples/mini_apps/activity_suite"_s));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(working.path());
    Device device;
    VantrelHome &home = device.show();
    // A catalog entry of the preview, as a hub card would open it.
    GamePackageManifest preview;
    preview.id = VantrelHome::activitySuitePreviewId();
    preview.runtime = GamePackageRuntime::h5Canvas;
    preview.reviewStatus = GamePackageReviewStatus::approved;
    preview.signature = u"preview"_s;
    home.openGamePackage(preview);
    QDir::setCurrent(previous);
    ASSERT_TRUE(
        waitUntil([&] { return device.pageShows(u"Activity Suite"_s); }, std::chrono::seconds(60)));
    const InstalledMiniAppPackage &served = device.runtime()->controller()->package();
    EXPECT_EQ(served.manifest.id, u"com.vantrel.games.activity-suite"_s);
    EXPECT_EQ(served.manifest.version, u"0.1.0"_s);
    EXPECT_EQ(served.manifest.developerName, u"Whitelisted Studio"_s);
    EXPECT_EQ(served.archiveSha256, QString(64, u'0'));
    EXPECT_FALSE(served.installPath.startsWith(working.path()));
    EXPECT_TRUE(QFileInfo(served.installPath + u"/pages/index/index.js"_s).isFile());
    EXPECT_FALSE(home.isGameHomeVisible());
    // Nothing was installed, and the app opened in no room.
    EXPECT_FALSE(home.miniAppInstallStates().contains(preview.id));
    EXPECT_FALSE(await(device.installer->stateFor([] {
                     GamePackageManifest p;
                     p.id = u"com.vantrel.games.activity-suite"_s;
                     p.packageFormat = GamePackageFormat::vrma;
                     p.artifactUrl = u"http://127.0.0.1:9/x.vrma"_s;
                     p.artifactSha256 = QString(64, u'a');
                     p.artifactSizeBytes = 1;
                     return p;
                 }()))
                     .installedPackage);
    for (const MiniAppBridgeEvent &event : device.runtime()->controller()->inspect().events)
        EXPECT_NE(event.message, u"Remote room joined."_s);
}

} // namespace

#endif
