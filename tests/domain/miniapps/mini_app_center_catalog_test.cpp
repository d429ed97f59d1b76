/*
 * Follows a remote mini app catalog on its way into the home screen: the request URL is built, the
 * body is parsed while entries that cannot be installed are dropped, and the rest is merged into a
 * GameHomeSnapshot with revoked ids left out. Further tests cover how manifest permissions and
 * platforms map to catalog values, and how installed records and package manifests are read from
 * and written to JSON. The filter cases start from one installable package and override a single
 * field, so a refusal points to that field.
 */
#include "domain/miniapps/installed_mini_app_package.h"
#include "domain/miniapps/mini_app_center_catalog.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Builds a package that passes the filter for app version 1.0.0. The id is pasted into the JSON
// text without escaping, so it must not contain quotes or backslashes.
Json installablePackage(const char *id)
{
    return parseJson(QByteArray(R"({"id":")") + id + R"(","publisherId":"dev","version":"1.0.0",
        "runtime":"h5Canvas","reviewStatus":"approved","packageFormat":"vrma",
        "supportedPlatforms":["android","linux"],"artifactUrl":"https://cdn.example/a.vrma",
        "artifactSha256":")" +
                     QByteArray(64, 'a') + R"(","artifactSizeBytes":10,"signature":"s"})");
}

// update replaces top-level keys as a whole, so a supportedPlatforms list in the changes takes the
// place of the old one and is not added to it.
GamePackageManifest packageWith(const char *changes)
{
    Json package = installablePackage("com.example.app");
    package.update(parseJson(QByteArray(changes)));
    return GamePackageManifest::fromJson(package);
}

QStringList idsOf(const QList<GamePackageManifest> &packages)
{
    QStringList ids;
    for (const auto &package : packages)
        ids.append(package.id);
    return ids;
}

} // namespace

TEST(MiniAppCenterCatalog, InstallabilityFilter)
{
    struct Case
    {
        const char *changes;
        std::optional<QString> appVersion;
        bool installable;
    };
    // A blank digest or signature counts as missing. 1.9.9 is below a minimum of 2.0.0, while
    // 2.0.0 meets 2.0.0+7 because the build part does not count; without an app version the
    // minimum is not applied. As for platforms, android with linux passes, and so do ios, android
    // and macos together, but android with only ios fails. One tv entry is enough to fail a list
    // that also has android and linux.
    const Case cases[] = {
        {"{}", u"1.0.0"_s, true},
        {R"({"packageFormat":"bundled"})", u"1.0.0"_s, false},
        {R"({"artifactSizeBytes":0})", u"1.0.0"_s, false},
        {R"({"artifactSha256":" "})", u"1.0.0"_s, false},
        {R"({"reviewStatus":"beta"})", u"1.0.0"_s, false},
        {R"({"signature":"  "})", u"1.0.0"_s, false},
        {R"({"runtime":"nativeBuiltIn"})", u"1.0.0"_s, false},
        {R"({"minVantrelVersion":"2.0.0"})", u"1.9.9"_s, false},
        {R"({"minVantrelVersion":"2.0.0+7"})", u"2.0.0"_s, true},
        {R"({"minVantrelVersion":"2.0.0"})", std::nullopt, true},
        {R"({"supportedPlatforms":["android","ios"]})", u"1.0.0"_s, false},
        {R"({"supportedPlatforms":["android","windows","web"]})", u"1.0.0"_s, false},
        {R"({"supportedPlatforms":["android","linux","tv"]})", u"1.0.0"_s, false},
        {R"({"supportedPlatforms":["ios","android","macos"]})", u"1.0.0"_s, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isInstallableMiniAppPackage(packageWith(c.changes), c.appVersion), c.installable)
            << c.changes;
}

TEST(MiniAppCenterCatalog, ParsesItemsAndRevokedIdsOrRefusesTheShape)
{
    Json body = Json::object();
    // 5 and "x" are not objects and are skipped. The draft is an object but has nothing except an
    // id, so it is not installable and is dropped. The two full packages keep their order.
    body["items"] = Json::array({installablePackage("com.example.one"), 5, "x",
                                 Json::object({{"id", "com.example.draft"}}),
                                 installablePackage("com.example.two")});
    // Trimming makes the first and last entries equal, and one of them is kept; the empty text and
    // the number are dropped.
    body["revokedPackageIds"] = Json::array({" com.example.gone ", "", 3, "com.example.gone"});
    const auto snapshot = parseMiniAppCenterCatalog(compactJson(body), u"1.0.0"_s);
    EXPECT_EQ(idsOf(snapshot.packages), (QStringList{u"com.example.one"_s, u"com.example.two"_s}));
    EXPECT_EQ(snapshot.revokedPackageIds, QStringList{u"com.example.gone"_s});

    // A text in place of the list reads as no revocations and does not fail the parse, unlike
    // items of the wrong type below.
    body["revokedPackageIds"] = "com.example.gone";
    EXPECT_TRUE(parseMiniAppCenterCatalog(compactJson(body), {}).revokedPackageIds.isEmpty());

    const struct
    {
        QByteArray body;
        // Null where only the exception type is checked: the JSON that breaks off, the byte 0xff,
        // which is not valid UTF-8, and the item with a numeric runtime. That item shows that a
        // wrongly typed field inside an object fails the whole catalog, while a bare 5 in items is
        // merely skipped.
        const char *message;
    } refusals[] = {
        {"[]", "Mini App Center catalog must be an object."},
        {R"({"items":{}})", "Mini App Center catalog items are missing."},
        {R"({"revokedPackageIds":[]})", "Mini App Center catalog items are missing."},
        {R"({"items":[)", nullptr},
        {"{\"items\":[],\"x\":\"\xff\"}", nullptr},
        {R"({"items":[{"runtime":5}]})", nullptr},
    };
    for (const auto &refusal : refusals) {
        try {
            parseMiniAppCenterCatalog(refusal.body, {});
            ADD_FAILURE() << refusal.body.toStdString();
        } catch (const FormatError &error) {
            if (refusal.message) {
                EXPECT_EQ(error.text(), QString::fromUtf8(refusal.message));
            }
        }
    }
}

TEST(MiniAppCenterCatalog, RequestUrlSetsContextValuesInPlaceOrAppends)
{
    const QUrl endpoint(
        u"https://catalog.example/v1/mini-app-center/catalog?marketRegion=US&a=1"_s);
    GameCatalogContext context;
    // Values are trimmed first. The endpoint already has marketRegion, so CN takes the place of US
    // ahead of a=1. catalogId is new and goes to the end, with its space and ampersand encoded so
    // that it stays one value. The blank venueId adds nothing.
    context.marketRegion = u" CN "_s;
    context.catalogId = u"c 1&x"_s;
    context.venueId = u"  "_s;
    EXPECT_EQ(miniAppCatalogRequestUrl(endpoint, context).toString(QUrl::FullyEncoded),
              u"https://catalog.example/v1/mini-app-center/catalog?marketRegion=CN&a=1&"
              "catalogId=c%201%26x"_s);
    // A blank value leaves the endpoint's own US in place instead of clearing it.
    context.marketRegion = u" "_s;
    EXPECT_EQ(miniAppCatalogRequestUrl(endpoint, context).query(QUrl::FullyEncoded),
              u"marketRegion=US&a=1&catalogId=c%201%26x"_s);
    // hasQuery is true even for an empty query, so this also rules out a bare question mark at the
    // end.
    EXPECT_FALSE(miniAppCatalogRequestUrl(QUrl(u"https://h/p"_s), {}).hasQuery());
}

TEST(MiniAppCenterCatalog, MergeReplacesInPlaceAppendsNewAndSkipsRevoked)
{
    GameHomeSnapshot snapshot;
    GamePackageManifest builtIn;
    builtIn.id = u"guandan"_s;
    // Shares its id with a remote package but has no version, so the version after the merge tells
    // which entry was kept.
    GamePackageManifest shadowed;
    shadowed.id = u"com.example.one"_s;
    snapshot.catalog.id = u"local"_s;
    snapshot.catalog.packages = {builtIn, shadowed};
    snapshot.revokedPackageIds = {u"com.example.old"_s};
    snapshot.marketRegion = u"DE"_s;

    GamePackageManifest first = packageWith(R"({"id":"com.example.one","version":"1.0.0"})");
    GamePackageManifest second = packageWith(R"({"id":"com.example.one","version":"2.0.0"})");
    GamePackageManifest fresh = packageWith(R"({"id":"com.example.new"})");
    GamePackageManifest revoked = packageWith(R"({"id":"com.example.old"})");
    // Both com.example.one packages land on index 1, where the local entry was, and 2.0.0, the
    // later one in the list, remains. com.example.old is skipped because the snapshot had already
    // revoked it; the ids passed here do not name it.
    const GameHomeSnapshot merged = mergeMiniAppCenterPackages(
        snapshot, {first, fresh, second, revoked}, {u"com.example.gone"_s});
    EXPECT_EQ(idsOf(merged.catalog.packages),
              (QStringList{u"guandan"_s, u"com.example.one"_s, u"com.example.new"_s}));
    EXPECT_EQ(merged.catalog.packages[1].version, u"2.0.0"_s);
    EXPECT_EQ(merged.revokedPackageIds, (QStringList{u"com.example.old"_s, u"com.example.gone"_s}));
    EXPECT_EQ(merged.catalog.id, u"local"_s);
    EXPECT_EQ(merged.marketRegion, u"DE"_s);

    // The package is revoked and its id is already listed, so nothing is added, the id is not
    // repeated and the snapshot comes back equal.
    EXPECT_EQ(mergeMiniAppCenterPackages(snapshot, {revoked}, {u"com.example.old"_s}), snapshot);
}

TEST(MiniAppCenterCatalog, CatalogPermissionsAndPlatformsOfAManifest)
{
    EXPECT_EQ(gamePermissionsFor({MiniAppPermission::uiToast}), QList<GamePackagePermission>());
    // Joining and creating rooms both map to localRoom, which appears once. The result has an
    // order of its own: storageLocal came first in the request, but localStorage is last.
    EXPECT_EQ(
        gamePermissionsFor({MiniAppPermission::storageLocal, MiniAppPermission::roomJoin,
                            MiniAppPermission::roomCreate, MiniAppPermission::nearbyDiscoverPeers}),
        (QList<GamePackagePermission>{GamePackagePermission::localRoom,
                                      GamePackagePermission::nearbyDiscovery,
                                      GamePackagePermission::localStorage}));
    // Platforms map one for one, so a repeated entry stays repeated, unlike the permissions above.
    EXPECT_EQ(gamePlatformsFor({MiniAppTargetPlatform::linux, MiniAppTargetPlatform::linux}),
              (QList<GamePackagePlatform>{GamePackagePlatform::linux, GamePackagePlatform::linux}));
    EXPECT_TRUE(miniAppBuildFlagEnabled(u" ON "_s));
    EXPECT_FALSE(miniAppBuildFlagEnabled(u""_s));
    EXPECT_FALSE(miniAppBuildFlagEnabled(u"enabled"_s));
}

TEST(InstalledMiniAppPackage, ReadsLenientlyAndWritesOnlyPresentOptionals)
{
    // The text in place of a manifest reads as an empty object, the numeric digest as an empty
    // text and the blank reason as absent. "Installed" with a capital letter is not a known status
    // and falls back to disabled, so an unclear record does not count as installed. The missing
    // date becomes the epoch.
    const auto record = InstalledMiniAppPackage::fromJson(parseJson(QByteArray(
        R"({"manifest":"x","archiveSha256":7,"installPath":" /p ","status":"Installed",
            "disabledReason":"  "})")));
    EXPECT_EQ(record.manifest, MiniAppManifest::fromJson(Json::object()));
    EXPECT_TRUE(record.archiveSha256.isEmpty());
    EXPECT_EQ(record.installPath, u"/p"_s);
    EXPECT_EQ(record.status, MiniAppInstallStatus::disabled);
    EXPECT_EQ(record.installedAt.toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(record.disabledReason);
    const Json written = record.toJson();
    EXPECT_EQ(written["installedAt"], "1970-01-01T00:00:00.000Z");
    EXPECT_FALSE(written.contains("disabledReason"));
    EXPECT_EQ(InstalledMiniAppPackage::fromJson(written), record);
    EXPECT_EQ(
        InstalledMiniAppPackage::fromJson(parseJson(QByteArray(R"({"status":"updateAvailable"})")))
            .status,
        MiniAppInstallStatus::updateAvailable);
}

TEST(GamePackageManifest, ReadsAndWritesItsCatalogForm)
{
    // The lists treat unknown names differently: camera is dropped from the permissions, but tv
    // stays among the platforms as unknown, where the installability filter can refuse it. The
    // number 4 and the empty region are dropped, and " us " keeps its blanks.
    const auto package = GamePackageManifest::fromJson(parseJson(QByteArray(
        R"({"id":"p","bridgeApiVersion":"3","permissions":["audio","camera"],
            "supportedPlatforms":["windows","tv",4],"availableRegions":[" us ",""]})")));
    EXPECT_EQ(package.bridgeApiVersion, 3);
    EXPECT_EQ(package.permissions, QList<GamePackagePermission>{GamePackagePermission::audio});
    EXPECT_EQ(
        package.supportedPlatforms,
        (QList<GamePackagePlatform>{GamePackagePlatform::windows, GamePackagePlatform::unknown}));
    EXPECT_EQ(package.availableRegions, QStringList{u" us "_s});
    // The text "3" was read as a number above, but 2.5 is not a whole number and falls back to 1.
    EXPECT_EQ(GamePackageManifest::fromJson(parseJson(QByteArray(R"({"bridgeApiVersion":2.5})")))
                  .bridgeApiVersion,
              1);
    const Json written = GamePackageManifest{}.toJson();
    for (const char *absent : {"packageFormat", "availableRegions", "supportedPlatforms"})
        EXPECT_FALSE(written.contains(absent)) << absent;
    const GamePackageManifest full = packageWith(R"({"coverAsset":"c","contentHash":"h"})");
    EXPECT_EQ(GamePackageManifest::fromJson(full.toJson()), full);
    // A text where a list belongs is an error here and does not read as an empty list.
    EXPECT_THROW(GamePackageManifest::fromJson(parseJson(QByteArray(R"({"permissions":"x"})"))),
                 FormatError);
}
