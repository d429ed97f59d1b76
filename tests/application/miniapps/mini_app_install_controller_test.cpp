/*
 * Runs the mini app catalog and installer end to end: a local HTTPS server publishes packages, the
 * remote client loads the catalog, and the controller installs, updates or disables them in a
 * temporary folder. Installed packages and offered updates are recorded in registry.json, which
 * syncCatalog() brings in line with the catalog; an update is known only after such a sync. Later
 * tests cover which catalog client the build settings select, and the local sample catalog, which
 * serves its packages over plain HTTP on loopback.
 */
#include "application/miniapps/mini_app_composition.h"
#include "application/miniapps/mini_app_install_controller.h"
#include "infrastructure/miniapps/local_sample_mini_app_center_catalog_client.h"
#include "infrastructure/miniapps/mini_app_install_store.h"
#include "infrastructure/miniapps/remote_mini_app_center_catalog_client.h"
#include "infrastructure/miniapps/vrma_download_client.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/mini_app_packages.h"
#include "support/tls_test_server.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Status = MiniAppCatalogInstallStatus;
const QString kId = u"com.example.catalog-test"_s;

// A catalog server over HTTPS on loopback whose answers the test changes
// between loads: packages published from real files, revoked ids, failures.
class MiniAppCatalog : public ::testing::Test
{
protected:
    // The order of these members matters. The server needs the folder's path, and its answers read
    // items, revoked and catalogOverride, so they are built before it and destroyed after it. The
    // client in turn needs the server's URL.
    QTemporaryDir dir;
    Json items = Json::array();
    Json revoked = Json::array();
    std::optional<TlsTestServer::Reply> catalogOverride;
    TlsTestServer server{dir.path(), [this](const QString &target) { return answer(target); }};
    std::shared_ptr<MiniAppInstallController> controller =
        createMiniAppInstallController(dir.filePath(u"support"_s));
    RemoteMiniAppCenterCatalogClient client{server.url(u"/v1/mini-app-center/catalog"_s),
                                            u"1.0.8"_s};

    // Matches the catalog by prefix because the client appends query parameters such as
    // marketRegion. Any other target is looked up below the served folder, and what was never
    // published there gets a 404.
    TlsTestServer::Reply answer(const QString &target)
    {
        if (target.startsWith(u"/v1/mini-app-center/catalog"_s)) {
            if (catalogOverride)
                return *catalogOverride;
            return {200, compactJson(Json{{"items", items}, {"revokedPackageIds", revoked}})};
        }
        const QString file = dir.filePath(u"served"_s + target);
        if (!QFileInfo(file).isFile())
            return {404, "missing"};
        return {200, readWholeFile(file)};
    }

    // Packs a version and publishes it; gives its catalog entry.
    Json publish(const QString &version, const Json &manifestChanges = Json::object())
    {
        // The package is written to the test folder first and can be downloaded only after the
        // copy into served. Digest and size in the entry come from the packed file, so an
        // unchanged entry installs. The caller still has to put the entry into items.
        const auto packed = packTestApp(dir.path(), kId, version, manifestChanges);
        const QString name = kId + u'-' + version + u".vrma"_s;
        writeFileAtomically(dir.filePath(u"served/"_s + name), readWholeFile(dir.filePath(name)));
        return Json{{"id", kId},
                    {"publisherId", kSampleDeveloper},
                    {"title", "Catalog Test"},
                    {"version", version},
                    {"reviewStatus", "approved"},
                    {"packageFormat", "vrma"},
                    {"supportedPlatforms", Json::array({"android", "linux"})},
                    {"artifactUrl", server.url(u"/"_s + name).toString()},
                    {"artifactSha256", packed.archiveSha256},
                    {"artifactSizeBytes", packed.archiveSizeBytes},
                    {"signature", "present"}};
    }

    MiniAppCenterCatalogSnapshot load()
    {
        // The region set here shows up in the request's query, which the first test checks.
        GameCatalogContext context;
        context.marketRegion = u"DE"_s;
        return await(client.loadCatalog(context));
    }
    // Packages and revoked ids go to the controller in one call, which lets a takedown and an
    // update for the same id meet.
    void sync()
    {
        const auto catalog = load();
        await(controller->syncCatalog(catalog.packages, catalog.revokedPackageIds));
    }
    // Gives the final state and, if asked, collects each state reported on the way. The callback
    // holds only the pointer, which stays valid because await() returns after the install has
    // ended.
    MiniAppCatalogInstallState install(const GamePackageManifest &package,
                                       QList<MiniAppCatalogInstallState> *seen = nullptr)
    {
        return await(controller->install(package, [seen](const MiniAppCatalogInstallState &s) {
            if (seen)
                seen->append(s);
        }));
    }
    // The packed script contains its version, so this text tells which version's files are really
    // on disk, whatever the registry says.
    QString entryText(const InstalledMiniAppPackage &record) const
    {
        return QString::fromUtf8(readWholeFile(record.installPath + u"/pages/index/index.js"_s));
    }
};

} // namespace

TEST_F(MiniAppCatalog, InstallUpdateAndTakedownThroughCatalogSync)
{
    items = Json::array({publish(u"1.0.0"_s)});
    const auto catalog = load();
    ASSERT_EQ(catalog.packages.size(), 1);
    // Loading the catalog downloads no package, so the last request is still the catalog request.
    EXPECT_TRUE(server.requests().constLast().contains(u"marketRegion=DE"_s));
    const GamePackageManifest first = catalog.packages[0];
    EXPECT_EQ(await(controller->stateFor(first)).status, Status::notInstalled);

    QList<MiniAppCatalogInstallState> seen;
    const auto installed = install(first, &seen);
    ASSERT_EQ(installed.status, Status::installed)
        << installed.message.value_or(u""_s).toStdString();
    ASSERT_GE(seen.size(), 2);
    // Progress starts with installing at 0 bytes and ends with received and total both equal to
    // the size in the catalog.
    EXPECT_EQ(seen[0].status, Status::installing);
    EXPECT_EQ(seen[0].receivedBytes, 0);
    EXPECT_EQ(seen.constLast().receivedBytes, *first.artifactSizeBytes);
    EXPECT_EQ(seen.constLast().totalBytes, *first.artifactSizeBytes);
    EXPECT_TRUE(entryText(*installed.installedPackage).contains(u"1.0.0"_s));
    EXPECT_EQ(await(controller->stateFor(first)).status, Status::installed);
    // Installing what is installed does nothing.
    seen.clear();
    EXPECT_EQ(install(first, &seen).status, Status::installed);
    EXPECT_TRUE(seen.isEmpty());

    items = Json::array({publish(u"1.1.0"_s)});
    sync();
    // The manifest passed in is still the one for 1.0.0. The offered update comes from what sync()
    // recorded, not from this argument.
    EXPECT_EQ(await(controller->stateFor(first)).status, Status::updateAvailable);
    // Only the id is given; the version, URL and digest come from the recorded update. Once it is
    // installed, the call below finds nothing to do and simply reports installed.
    const auto updated = await(controller->installAvailableUpdate(kId, {}));
    ASSERT_EQ(updated.status, Status::installed) << updated.message.value_or(u""_s).toStdString();
    EXPECT_EQ(updated.installedPackage->manifest.version, u"1.1.0"_s);
    EXPECT_TRUE(entryText(*updated.installedPackage).contains(u"1.1.0"_s));
    EXPECT_EQ(await(controller->installAvailableUpdate(kId, {})).status, Status::installed);

    // Revoked while an update is offered: the takedown wins.
    items = Json::array({publish(u"1.2.0"_s)});
    revoked = Json::array({kId});
    sync();
    // value() falls back to the first manifest, so the check works whether or not the client still
    // lists a revoked package.
    const auto state = await(controller->stateFor(load().packages.value(0, first)));
    EXPECT_EQ(state.status, Status::disabled);
    EXPECT_EQ(state.message, u"remote_takedown"_s);
    // Counted after the load above, so the comparison shows that installing a disabled package
    // contacts the server not even once. The takedown also leaves the installed files in place.
    const qsizetype requests = server.requests().size();
    EXPECT_EQ(install(first).status, Status::disabled);
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_TRUE(QFileInfo(updated.installedPackage->installPath).isDir());
}

TEST_F(MiniAppCatalog, FailedInstallsBecomeFailedStatesAndChangeNothing)
{
    const Json good = publish(u"1.0.0"_s);
    // The digest comparison is case-sensitive: the same digest in capitals counts as a mismatch,
    // and the message quotes both forms.
    const QString digest = QString::fromStdString(good["artifactSha256"].get<std::string>());
    struct Case
    {
        const char *name;
        Json changes;
        Status status;
        QString message;
    };
    // Status separates the kinds of refusal: failed means an install was tried, unavailable that
    // the entry names no usable artifact, here a size of 0, and bundled that there is nothing to
    // download.
    const Case cases[] = {
        {"uppercase digest", Json{{"artifactSha256", digest.toUpper()}}, Status::failed,
         u"VrmaDownloadException: VRMA download digest mismatch: expected "_s + digest.toUpper() +
             u", got "_s + digest + u"."_s},
        {"missing file", Json{{"artifactUrl", server.url(u"/nothing.vrma"_s).toString()}},
         Status::failed, u"VrmaDownloadException: VRMA download failed with HTTP 404."_s},
        {"ftp", Json{{"artifactUrl", "ftp://127.0.0.1/x.vrma"}}, Status::failed,
         u"VrmaDownloadException: VRMA downloads require HTTP(S)."_s},
        {"unparsable url", Json{{"artifactUrl", "http://[::1"}}, Status::failed,
         u"VRMA artifact URL is invalid."_s},
        {"other publisher", Json{{"publisherId", "someone-else"}}, Status::failed,
         u"MiniAppInstallException: VRMA manifest does not match catalog metadata."_s},
        {"larger than stated", Json{{"artifactSizeBytes", 100}}, Status::failed,
         u"VrmaDownloadException: VRMA download is larger than its catalog size."_s},
        {"unsafe id", Json{{"id", "../com.example.x"}}, Status::failed,
         u"MiniAppInstallException: Unsafe mini app path segment: ../com.example.x"_s},
        {"no artifact", Json{{"artifactSizeBytes", 0}}, Status::unavailable,
         u"VRMA package is missing artifact metadata."_s},
        {"bundled", Json{{"packageFormat", "bundled"}}, Status::bundled, QString()},
    };
    for (const Case &c : cases) {
        // update() replaces only the keys named in the case and keeps the rest of the valid entry.
        Json entry = good;
        entry.update(c.changes);
        const auto state = install(GamePackageManifest::fromJson(entry));
        EXPECT_EQ(state.status, c.status) << c.name;
        EXPECT_EQ(state.message.value_or(QString()), c.message) << c.name;
        EXPECT_FALSE(state.installedPackage) << c.name;
        // One controller serves all cases, so a folder, registry or partial download left by one
        // case would also show up in the next.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"support/mini_apps/packages"_s))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"support/mini_apps/registry.json"_s)));
        EXPECT_FALSE(QFileInfo::exists(
            dir.filePath(u"support/mini_apps/cache/"_s + kId + u".vrma.download"_s)));
    }
}

TEST_F(MiniAppCatalog, RecordedUpdateThatGoesBackwardsOrDiffersIsRefused)
{
    items = Json::array({publish(u"1.0.0"_s)});
    ASSERT_EQ(install(load().packages[0]).status, Status::installed);
    const QString registry = dir.filePath(u"support/mini_apps/registry.json"_s);
    // The installed version is 1.0.0. The first pair agrees with its record but is older; the
    // second is newer, but its manifest says 1.0.5 where the record promises 1.1.0.
    for (const auto &[version, recorded] :
         {std::pair{u"0.9.0"_s, u"0.9.0"_s}, std::pair{u"1.0.5"_s, u"1.1.0"_s}}) {
        const Json entry = publish(version);
        // Edits the registry on disk directly, as if a sync had recorded this update. The
        // controller was built earlier and still sees the change, because it reads the file again.
        Json document = parseJson(readWholeFile(registry));
        Json &record = document[kId.toStdString()];
        record["status"] = "updateAvailable";
        record["availableUpdateVersion"] = recorded;
        // Digest and URL belong to the package really served, so the download passes and the
        // refusal comes from comparing manifests.
        record["availableUpdateArtifactSha256"] = entry["artifactSha256"];
        record["availableUpdateArtifactUrl"] = entry["artifactUrl"];
        writeFileAtomically(registry, compactJson(document));
        const auto state = await(controller->installAvailableUpdate(kId, {}));
        EXPECT_EQ(state.status, Status::failed);
        EXPECT_EQ(state.message, u"MiniAppInstallException: VRMA update manifest does not match "
                                 "installed package metadata."_s);
        // The failed state still carries the installed package, whose files are those of 1.0.0.
        ASSERT_TRUE(state.installedPackage);
        EXPECT_TRUE(entryText(*state.installedPackage).contains(u"1.0.0"_s));
    }
}

TEST_F(MiniAppCatalog, CatalogFailuresAreReportedAndTheHubKeepsItsGames)
{
    const struct
    {
        TlsTestServer::Reply reply;
        QString error;
    } failures[] = {
        {{500, "down"}, u"Mini App Center catalog request failed with HTTP 500: down"_s},
        {{200, "<html>"}, QString()},
        {{200, R"({"items":[)"}, QString()},
        {{200, R"({"revokedPackageIds":[]})"}, u"Mini App Center catalog items are missing."_s},
    };
    // The base snapshot holds one package, so the merge at the end must give two: this one and the
    // one from the catalog.
    GameHomeSnapshot base;
    base.catalog.packages.append(GamePackageManifest{});
    // Hides the fixture's client, which load() goes on using. Both ask the same URL and so receive
    // the same prepared answer.
    auto client = std::make_shared<RemoteMiniAppCenterCatalogClient>(
        server.url(u"/v1/mini-app-center/catalog"_s), u"1.0.8"_s);
    // A task can be awaited once, so each merge calls this again for a new one. The lambda must
    // outlive its coroutine, since the captured base lives in the lambda; keeping it in a named
    // variable ensures that.
    const auto baseTask = [base]() -> QCoro::Task<GameHomeSnapshot> { co_return base; };
    for (const auto &failure : failures) {
        catalogOverride = failure.reply;
        try {
            load();
            ADD_FAILURE();
        } catch (const VantrelError &error) {
            // Rows without a text check only that a VantrelError is thrown; for broken JSON the
            // wording is left open.
            if (!failure.error.isEmpty()) {
                EXPECT_EQ(error.text(), failure.error);
            }
        }
        // Loading the catalog directly throws, but the hub falls back to the base snapshot
        // unchanged.
        EXPECT_EQ(await(loadMiniAppCenterGameHomeSnapshot(baseTask(), client)), base);
    }
    // These two codes mean an empty catalog, not a failure, unlike the 500 above.
    for (const int empty : {204, 404}) {
        catalogOverride = TlsTestServer::Reply{empty, {}};
        EXPECT_TRUE(load().packages.isEmpty());
    }
    // A cut-short registry fails the state and the sync, and is left alone.
    catalogOverride.reset();
    items = Json::array({publish(u"1.0.0"_s)});
    const auto package = load().packages[0];
    const QString registry = dir.filePath(u"support/mini_apps/registry.json"_s);
    writeFileAtomically(registry, R"({"com.example.catalog-test":{"manif)");
    // A damaged registry is thrown as FormatError, whereas a failed download comes back as a
    // failed state. Code that asks for a state has to handle both.
    EXPECT_THROW(await(controller->stateFor(package)), FormatError);
    EXPECT_THROW(await(controller->syncCatalog({package}, {u"x"_s})), FormatError);
    // The bytes are compared to show that neither call replaced the damaged file with a new one.
    EXPECT_EQ(readWholeFile(registry), R"({"com.example.catalog-test":{"manif)");
    // Merging the hub's games does not depend on the registry, so it works while the file is still
    // damaged.
    const auto merged = await(loadMiniAppCenterGameHomeSnapshot(baseTask(), client));
    EXPECT_EQ(merged.catalog.packages.size(), 2);
}

TEST(MiniAppComposition, ChoosesTheCatalogClientByBuildSettings)
{
    // The build's own endpoint serves as the accepted host, so the test holds for whichever server
    // the build names.
    const QString host = builtMiniAppCatalogSettings().endpoint;
    // This build's choice: the samples unless the build turned them off.
    const auto built = createMiniAppCenterCatalogClient(u"1.4.2+17"_s);
    if (VANTREL_TEST_MINI_APP_SAMPLES)
        EXPECT_TRUE(std::dynamic_pointer_cast<LocalSampleMiniAppCenterCatalogClient>(built));
    else
        EXPECT_TRUE(std::dynamic_pointer_cast<RemoteMiniAppCenterCatalogClient>(built));
    // Without the samples, the catalog server of the build.
    const auto remote = std::dynamic_pointer_cast<RemoteMiniAppCenterCatalogClient>(
        createMiniAppCenterCatalogClient(u"1.4.2+17"_s, {{}, host, {}}));
    ASSERT_TRUE(remote);
    // The build number after "+" is dropped: "1.4.2+17" becomes "1.4.2".
    EXPECT_EQ(remote->appVersion(), u"1.4.2"_s);
    QString http = host;
    http.replace(u"https://"_s, u"http://"_s);
    // An endpoint over plain HTTP, on another host or left blank gives a null client, so callers
    // must be ready for no catalog at all.
    EXPECT_FALSE(createMiniAppCenterCatalogClient({}, {{}, http, {}}));
    EXPECT_FALSE(createMiniAppCenterCatalogClient({}, {{}, u"https://other.example/v1"_s, {}}));
    EXPECT_FALSE(createMiniAppCenterCatalogClient({}, {{}, u" "_s, {}}));
    // One sample catalog for the program's life.
    const auto samples = createMiniAppCenterCatalogClient({}, {u" yes "_s, {}, {}});
    EXPECT_TRUE(std::dynamic_pointer_cast<LocalSampleMiniAppCenterCatalogClient>(samples));
    // The same object comes back although the app version differs. The flag may be "1" or "yes",
    // and spaces around it are ignored.
    EXPECT_EQ(createMiniAppCenterCatalogClient(u"2.0.0"_s, {u"1"_s, {}, {}}), samples);
    // Spaces are trimmed and the blank entry between the commas is dropped, leaving two ids.
    EXPECT_EQ(miniAppDeveloperAllowlistFromCsv(u" a , ,b"_s), (QSet<QString>{u"a"_s, u"b"_s}));
    for (const QString &id : defaultMiniAppDeveloperAllowlist())
        EXPECT_TRUE(id.size() == 29 || id.size() == 30);
}

// The shipped build lists the sample mini apps: the option is on unless a
// build turns it off, and the program's switch is the option the build was
// configured with.
TEST(MiniAppComposition, TheDefaultBuildListsTheSampleMiniApps)
{
    EXPECT_TRUE(VANTREL_TEST_MINI_APP_SAMPLES_DEFAULT)
        << "VANTREL_MINI_APP_SAMPLES must stay on by default";
    // The flag is a string, so it goes through the same parser that the program uses before it is
    // compared with the build option.
    EXPECT_EQ(miniAppBuildFlagEnabled(builtMiniAppCatalogSettings().localSampleFlag),
              bool(VANTREL_TEST_MINI_APP_SAMPLES));
}

TEST(LocalSampleCatalog, ServesEverySampleAndEachInstalls)
{
    QTemporaryDir support;
    LocalSampleMiniAppCenterCatalogClient samples;
    const auto catalog = await(samples.loadCatalog({}));
    ASSERT_EQ(catalog.packages.size(), 8);
    EXPECT_TRUE(catalog.revokedPackageIds.isEmpty());
    // Port and folder are kept to compare with the second load, which must not start another
    // server or unpack into a new folder.
    const quint16 port = samples.port();
    const QString cache = samples.cacheFolder();
    EXPECT_TRUE(QFileInfo(cache).fileName().startsWith(u"vantrel_mini_app_samples_"_s));

    const auto controller = createMiniAppInstallController(support.path());
    for (const GamePackageManifest &package : catalog.packages) {
        EXPECT_TRUE(isInstallableMiniAppPackage(package, u"1.0.8"_s)) << package.id.toStdString();
        // The port in the address is chosen at run time, so sample URLs hold only while this
        // client's server is running.
        EXPECT_TRUE(package.artifactUrl->startsWith(u"http://127.0.0.1:%1/"_s.arg(port)));
        const auto state = await(controller->install(package, {}));
        ASSERT_EQ(state.status, MiniAppCatalogInstallStatus::installed)
            << package.id.toStdString() << " " << state.message.value_or(u""_s).toStdString();
        const auto &record = *state.installedPackage;
        // The entry path comes from the installed manifest, so this also shows that the manifest
        // names a file the package contains.
        EXPECT_TRUE(QFileInfo(record.installPath + u'/' + record.manifest.entry).isFile());
        EXPECT_TRUE(QFileInfo(record.installPath + u"/assets/style.css"_s).isFile());
    }
    EXPECT_EQ(catalog.packages[0].coverAsset,
              u"samples/mini_apps/5_second_challenge/assets/challenge-header.webp"_s);

    // A second load reuses the server and folder; earlier paths keep answering.
    const auto again = await(samples.loadCatalog({}));
    EXPECT_EQ(samples.port(), port);
    EXPECT_EQ(samples.cacheFolder(), cache);
    // Fetches a URL from the first catalog after the second load, using the first catalog's digest
    // and size. A reload must therefore not move or rebuild what was already handed out.
    VrmaDownloadClient download;
    const auto fetched = await(download.download(QUrl(*catalog.packages[3].artifactUrl),
                                                 support.filePath(u"again.vrma"_s),
                                                 *catalog.packages[3].artifactSha256, {}));
    EXPECT_EQ(fetched.receivedBytes, *catalog.packages[3].artifactSizeBytes);
    EXPECT_EQ(again.packages.size(), 8);
    // The sample client's folder lies outside the temporary support folder, so the test removes it
    // itself.
    QDir(cache).removeRecursively();

    // Loads that overlap (the window's start and its first activation) each
    // answer every sample.
    LocalSampleMiniAppCenterCatalogClient overlapping;
    // A QCoro task starts running when it is called, so all three loads are under way before the
    // first is awaited. They share one client and must not disturb each other's server or folder.
    auto first = overlapping.loadCatalog({});
    auto second = overlapping.loadCatalog({});
    auto third = overlapping.loadCatalog({});
    EXPECT_EQ(await(std::move(first)).packages.size(), 8);
    EXPECT_EQ(await(std::move(second)).packages.size(), 8);
    EXPECT_EQ(await(std::move(third)).packages.size(), 8);
    QDir(overlapping.cacheFolder()).removeRecursively();

    // A missing asset folder gives an empty catalog rather than an error.
    LocalSampleMiniAppCenterCatalogClient none({}, support.filePath(u"no-assets"_s));
    EXPECT_TRUE(await(none.loadCatalog({})).packages.isEmpty());
    QDir(none.cacheFolder()).removeRecursively();
}
