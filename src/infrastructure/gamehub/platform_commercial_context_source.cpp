/*
 * Gathers three hints about the user's market, the saved setting, the installing store and the
 * system locale's country, and leaves the choice between them to resolveMarketRegion. Nothing is
 * cached, so each resolve() reads all three again.
 */
#include "infrastructure/gamehub/platform_commercial_context_source.h"

#include "domain/gamehub/market_region.h"
#include "infrastructure/storage/app_settings_store.h"

namespace vantrel {

PlatformCommercialContextSource::PlatformCommercialContextSource(
    std::shared_ptr<AppSettingsStore> settingsStore, LocaleReader localeReader,
    InstallerStoreReader installerStoreReader)
    : _settingsStore(std::move(settingsStore)), _localeReader(std::move(localeReader)),
      _installerStoreReader(std::move(installerStoreReader))
{
    // Calling an empty std::function throws, so both readers get a default here and resolve() can
    // call them unchecked.
    if (!_localeReader)
        _localeReader = [] { return QLocale::system(); };
    if (!_installerStoreReader)
        _installerStoreReader = [] { return std::optional<QString>(); };
}

QCoro::Task<std::optional<QString>> PlatformCommercialContextSource::resolve()
{
    AppSettings settings;
    // Without a store, the default-constructed settings go on to the choice below.
    if (_settingsStore) {
        try {
            auto loading = _settingsStore->load();
            settings = co_await loading;
        } catch (const std::exception &) {
            settings = AppSettings();
        }
    }
    std::optional<QString> store;
    try {
        store = _installerStoreReader();
    } catch (const std::exception &) {
        store.reset();
    }
    const QLocale locale = _localeReader();
    // A locale without a territory gives an empty country; de_AT gives "AT".
    const QString country = locale.territory() == QLocale::AnyTerritory
                                ? QString()
                                : QLocale::territoryToCode(locale.territory());
    co_return resolveMarketRegion(settings.marketRegion, store, country).region;
}

} // namespace vantrel
