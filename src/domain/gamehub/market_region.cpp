/*
 * Picks the market region by trying three sources in turn and passing each candidate through
 * normalizeMarketRegion, so a result is either two capital letters or empty. A source that gives
 * no usable code hands over to the next; after the locale's country there is none left.
 */
#include "domain/gamehub/market_region.h"

#include <array>
#include <utility>

namespace vantrel {

namespace {

// Stores that only sell in one region.
constexpr std::array<const char16_t *, 10> regionalStores = {u"com.huawei.appmarket",
                                                             u"com.xiaomi.market",
                                                             u"com.oppo.market",
                                                             u"com.heytap.market",
                                                             u"com.bbk.appstore",
                                                             u"com.vivo.appstore",
                                                             u"com.tencent.android.qqdownloader",
                                                             u"com.baidu.appsearch",
                                                             u"com.qihoo.appstore",
                                                             u"com.wandoujia.phoenix2"};

// Old code first, successor second. No successor is itself listed as an old code, so the loop in
// resolveMarketRegion replaces a country at most once.
constexpr std::array<std::pair<const char16_t *, const char16_t *>, 6> withdrawnCountries = {{
    {u"BU", u"MM"},
    {u"DD", u"DE"},
    {u"FX", u"FR"},
    {u"TP", u"TL"},
    {u"YD", u"YE"},
    {u"ZR", u"CD"},
}};

} // namespace

std::optional<QString> normalizeMarketRegion(const std::optional<QString> &value)
{
    const QString code = value.value_or(QString()).trimmed().toUpper();
    if (code.size() != 2)
        return std::nullopt;
    // The explicit range refuses digits and accented letters, which a general letter test would
    // not do for both: "U1" gives nothing.
    for (const QChar c : code) {
        if (c < u'A' || c > u'Z')
            return std::nullopt;
    }
    return code;
}

MarketRegionResolution resolveMarketRegion(const QString &settingsRegion,
                                           const std::optional<QString> &installerStore,
                                           const QString &localeCountry)
{
    // An empty or malformed setting does not fail; it falls through to the store.
    if (auto region = normalizeMarketRegion(settingsRegion))
        return {region};
    // Lower-cased to match the table, whose entries must therefore be lower case. The whole name
    // has to match.
    const QString store = installerStore.value_or(QString()).trimmed().toLower();
    if (!store.isEmpty()) {
        for (const char16_t *known : regionalStores) {
            if (store == QStringView(known))
                return {normalizeMarketRegion(QStringLiteral("CN"))};
        }
    }
    QString country = localeCountry;
    for (const auto &[old, successor] : withdrawnCountries) {
        if (country == QStringView(old))
            country = QString::fromUtf16(successor);
    }
    // May still be empty: a country of "419" has three characters and gives no region.
    return {normalizeMarketRegion(country)};
}

} // namespace vantrel
