// The packaged catalog as the hub reads it, and the market region source over
// real settings files.
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "infrastructure/gamehub/platform_commercial_context_source.h"
#include "infrastructure/storage/file_app_settings_store.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// The folder comes from a compile-time macro, so the tests read the catalog in the source tree and
// not a copy made for them.
const QString catalogPath =
    QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/game_catalog/local_catalog.json");

TEST(BundledGameCatalogTest, TheFiveBuiltInGamesRunEverywhere)
{
    const GameHomeSnapshot snapshot =
        test::await(loadBundledGameHomeSnapshot(u"DE"_s, {u"x"_s}, catalogPath));
    QStringList ids;
    for (const GamePackageManifest &package : snapshot.runnablePackages()) {
        // Other runnable packages do not disturb the test: only bundled built-in ones are
        // collected, and the list comparison below also fixes their order.
        if (package.runtime == GamePackageRuntime::nativeBuiltIn &&
            package.packageFormat == GamePackageFormat::bundled)
            ids.append(package.id);
    }
    EXPECT_EQ(ids, (QStringList{u"guandan"_s, u"texas_holdem"_s, u"color_clash"_s,
                                u"drawing_telephone"_s, u"werewolf"_s}));
    // The region and the revoked id are the arguments of the load above, carried into the
    // snapshot.
    EXPECT_EQ(snapshot.marketRegion, u"DE"_s);
    EXPECT_EQ(snapshot.revokedPackageIds, QStringList{u"x"_s});
    EXPECT_TRUE(snapshot.nearbyRooms.isEmpty());
}

TEST(BundledGameCatalogTest, AMissingOrMalformedCatalogFails)
{
    QTemporaryDir folder;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        test::writeFile(folder.filePath(name), bytes);
        return folder.filePath(name);
    };
    // The first path is not written at all. The others exist and fail at different depths: no
    // JSON, a list at the top, a number as runtime, and a text in place of the package list.
    for (const QString &path :
         {folder.filePath(u"missing.json"_s), write(u"text.json"_s, "not json"),
          write(u"list.json"_s, "[]"), write(u"runtime.json"_s, R"({"packages":[{"runtime":5}]})"),
          write(u"packages.json"_s, R"({"packages":"all"})")}) {
        EXPECT_THROW(readBundledGameHomeSnapshot({}, {}, path), std::exception)
            << path.toStdString();
    }
}

TEST(BundledGameCatalogTest, TheRegionSourceAsksTheSettingsEveryTime)
{
    QTemporaryDir folder;
    auto store = std::make_shared<FileAppSettingsStore>(folder.path());
    PlatformCommercialContextSource source(store, [] { return QLocale(u"fr_FR"_s); });
    // With nothing saved, the locale's territory answers. After the save the same source object
    // must give the stored region, trimmed and in upper case, which an answer remembered from this
    // call would miss.
    EXPECT_EQ(test::await(source.resolve()), u"FR"_s);
    AppSettings settings;
    settings.marketRegion = u" us "_s;
    test::await(store->save(settings));
    EXPECT_EQ(test::await(source.resolve()), u"US"_s);

    // A store that cannot be read only skips its step.
    PlatformCommercialContextSource throwing(
        store, [] { return QLocale(u"es_419"_s); },
        [] {
            // The return after the throw is not reached; it gives the lambda its
            // std::optional<QString> return type.
            throw StateError(u"no package info"_s);
            return std::optional<QString>();
        });
    // US can only be the region saved above, since the locale gives none.
    EXPECT_EQ(test::await(throwing.resolve()), u"US"_s);
    // 419 is the area code for Latin America and no country, so without a settings store nothing
    // is left to answer.
    PlatformCommercialContextSource latin(nullptr, [] { return QLocale(u"es_419"_s); });
    EXPECT_EQ(test::await(latin.resolve()), std::nullopt);
}

} // namespace
} // namespace vantrel
