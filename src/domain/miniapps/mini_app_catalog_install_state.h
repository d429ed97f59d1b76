// What the game hub shows for one catalog package: derived from the install
// registry and the catalog at every call, never stored.
#pragma once

#include "domain/miniapps/installed_mini_app_package.h"

#include <QString>
#include <optional>

namespace vantrel {

enum class MiniAppCatalogInstallStatus
{
    bundled,
    unavailable,
    notInstalled,
    installing,
    installed,
    updateAvailable,
    disabled,
    failed,
};

// "MiniAppCatalogInstallStatus.<member>", for diagnostics.
QString diagnosticName(MiniAppCatalogInstallStatus status);

struct MiniAppCatalogInstallState
{
    QString packageId;
    MiniAppCatalogInstallStatus status = MiniAppCatalogInstallStatus::notInstalled;
    std::optional<InstalledMiniAppPackage> installedPackage;
    // The reason of `disabled`, or the text of `unavailable` and `failed`.
    std::optional<QString> message;
    // Only the progress states of `installing` carry bytes.
    qint64 receivedBytes = 0;
    std::optional<qint64> totalBytes;
};

} // namespace vantrel
