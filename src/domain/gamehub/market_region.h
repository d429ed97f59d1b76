// The two-letter market region that limits which catalog packages may run:
// from the settings, else the store that installed the program, else the
// locale's country.
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

struct MarketRegionResolution
{
    std::optional<QString> region;

    bool operator==(const MarketRegionResolution &) const = default;
};

// Trimmed and upper-cased; only exactly two letters A to Z count.
std::optional<QString> normalizeMarketRegion(const std::optional<QString> &value);

// First match wins: the settings' region, the installing store's region, the
// locale's country (withdrawn codes replaced by their successors).
MarketRegionResolution resolveMarketRegion(const QString &settingsRegion,
                                           const std::optional<QString> &installerStore,
                                           const QString &localeCountry);

} // namespace vantrel
