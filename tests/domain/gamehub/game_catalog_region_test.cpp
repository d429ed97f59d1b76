// Which catalog packages may run where: availability by region, the runnable
// gate with revocation, and the market region's sources in order.
#include "domain/gamehub/game_catalog.h"
#include "domain/gamehub/market_region.h"
#include "platform/json.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// Starts from an approved, signed manifest and lays the given entries over it, so a case names
// only what differs. A given key replaces the base value even when it is null: {"reviewStatus",
// nullptr} takes the approval away.
GamePackageManifest package(const Json &json)
{
    Json object = {{"id", "guandan"}, {"reviewStatus", "approved"}, {"signature", "sig"}};
    for (const auto &entry : json.items())
        object[entry.key()] = entry.value();
    return GamePackageManifest::fromJson(object);
}

TEST(GameCatalogRegionTest, AvailabilityByRegion)
{
    struct Case
    {
        Json lists;
        std::optional<QString> region;
        bool available;
    };
    // A region of nullopt lets even a US-only package through. Both sides are compared trimmed and
    // regardless of case, so " us " in the list meets US. A withdrawal beats a listing of the same
    // region, and a package without lists is available in JP.
    const Case cases[] = {
        {{{"availableRegions", {"US"}}}, std::nullopt, true},
        {{{"availableRegions", {"US"}}}, u"CN"_s, false},
        {{{"availableRegions", {"US"}}}, u"US"_s, true},
        {{{"availableRegions", {" us "}}}, u"US"_s, true},
        {{{"availableRegions", {"US"}}}, u" us"_s, true},
        {{{"availableRegions", {"US"}}, {"withdrawnRegions", {"US"}}}, u"US"_s, false},
        {{{"withdrawnRegions", {"CN"}}}, u"CN"_s, false},
        {{{"withdrawnRegions", {"CN"}}}, u"JP"_s, true},
        {Json::object(), u"JP"_s, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(package(c.lists).isAvailableIn(c.region), c.available) << c.lists.dump();
}

TEST(GameCatalogRegionTest, OnlyApprovedSignedAvailableUnrevokedPackagesRun)
{
    GameHomeSnapshot snapshot;
    snapshot.marketRegion = u"CN"_s;
    // Each package from draft to elsewhere breaks one rule and keeps the others, so a gate that
    // loses one check lets that id into the runnable list.
    snapshot.catalog.packages = {
        package({{"id", "ready"}}),
        package({{"id", "draft"}, {"reviewStatus", nullptr}}),
        package({{"id", "unsigned"}, {"signature", nullptr}}),
        package({{"id", "blank-signature"}, {"signature", "  "}}),
        package({{"id", "elsewhere"}, {"availableRegions", {"US"}}}),
        package({{"id", "revoked"}}),
    };
    snapshot.revokedPackageIds = {u"revoked"_s};

    QStringList runnable;
    for (const GamePackageManifest &p : snapshot.runnablePackages())
        runnable.append(p.id);
    EXPECT_EQ(runnable, QStringList{u"ready"_s});
    // A revoked package that is approved and signed still never runs.
    EXPECT_TRUE(snapshot.isRevoked(snapshot.catalog.packages.last()));
    EXPECT_FALSE(snapshot.isRunnable(snapshot.catalog.packages.last()));
    EXPECT_EQ(snapshot.visiblePackages().size(), 6);
    // The catalog alone knows neither the revoked ids nor, with nullopt, a region. So ready,
    // elsewhere and revoked pass, while the three without approval or a usable signature stay out.
    EXPECT_EQ(snapshot.catalog.runnablePackagesFor(std::nullopt).size(), 3);
}

TEST(GameCatalogRegionTest, MarketRegionSourcesInOrder)
{
    struct Case
    {
        QString settings;
        std::optional<QString> store;
        QString country;
        std::optional<QString> region;
    };
    // Settings come first, then the store, then the country. "USA" and "C1" are no usable codes,
    // so the first falls through to FR and the second, with an empty country, ends with no region.
    // The store id matches despite its case and trailing space. The retired codes ZR and DD become
    // CD and DE, and the numeric area 419 gives none.
    const Case cases[] = {
        {u" cn "_s, std::nullopt, u"US"_s, u"CN"_s},
        {u"USA"_s, std::nullopt, u"FR"_s, u"FR"_s},
        {u"C1"_s, std::nullopt, u""_s, std::nullopt},
        {QString(), u"COM.HUAWEI.APPMARKET "_s, u"US"_s, u"CN"_s},
        {QString(), u"com.example.store"_s, u"US"_s, u"US"_s},
        {QString(), std::nullopt, u"ZR"_s, u"CD"_s},
        {QString(), std::nullopt, u"DD"_s, u"DE"_s},
        {QString(), std::nullopt, u"419"_s, std::nullopt},
        {QString(), std::nullopt, QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(resolveMarketRegion(c.settings, c.store, c.country).region, c.region)
            << c.settings.toStdString() << "/" << c.country.toStdString();
    }
    EXPECT_EQ(normalizeMarketRegion(u" jp "_s), u"JP"_s);
    EXPECT_EQ(normalizeMarketRegion(std::nullopt), std::nullopt);
}

} // namespace
} // namespace vantrel
