// Resolves the market region afresh for every hub snapshot, so a change of
// the settings' region shows at the next refresh.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class AppSettingsStore;

class PlatformCommercialContextSource
{
public:
    using LocaleReader = std::function<QLocale()>;
    // The identifier of the store that installed the program; none where the
    // platform has no such record (every desktop install here). May throw.
    using InstallerStoreReader = std::function<std::optional<QString>()>;

    explicit PlatformCommercialContextSource(std::shared_ptr<AppSettingsStore> settingsStore,
                                             LocaleReader localeReader = {},
                                             InstallerStoreReader installerStoreReader = {});

    // Never fails: unreadable settings and an unreadable store only skip
    // their step.
    QCoro::Task<std::optional<QString>> resolve();

private:
    std::shared_ptr<AppSettingsStore> _settingsStore;
    LocaleReader _localeReader;
    InstallerStoreReader _installerStoreReader;
};

} // namespace vantrel
