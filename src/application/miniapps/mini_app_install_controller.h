// What the shell asks about catalog mini apps: each package's install state,
// installing a package or its recorded update with progress, and bringing
// the registry in line with the catalog (updates offered, takedowns). It
// keeps no state of its own; every answer is read from the registry.
#pragma once

#include "domain/gamehub/game_catalog.h"
#include "domain/miniapps/mini_app_catalog_install_state.h"
#include "domain/miniapps/mini_app_package_validator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

class MiniAppInstallStore;
class VrmaDownloadClient;

class MiniAppInstallController
{
public:
    using StateCallback = std::function<void(const MiniAppCatalogInstallState &)>;

    MiniAppInstallController(std::shared_ptr<MiniAppInstallStore> store,
                             std::shared_ptr<VrmaDownloadClient> downloadClient,
                             QString cacheFolder, MiniAppValidationPolicy policy);

    const MiniAppValidationPolicy &policy() const { return _policy; }
    const QString &cacheFolder() const { return _cacheFolder; }
    MiniAppInstallStore &store() const { return *_store; }

    // Fails only when the registry cannot be read.
    QCoro::Task<MiniAppCatalogInstallState> stateFor(GamePackageManifest package);
    // `onState` receives every intermediate `installing` state; the final
    // state (installed, failed, or the state found when there is nothing to
    // do) is returned. Download and install failures become `failed`.
    QCoro::Task<MiniAppCatalogInstallState> install(GamePackageManifest package,
                                                    StateCallback onState);
    QCoro::Task<MiniAppCatalogInstallState> installAvailableUpdate(QString packageId,
                                                                   StateCallback onState);
    // Marks updates the catalog offers, then disables revoked packages.
    // Fails when the registry cannot be read or written.
    QCoro::Task<void> syncCatalog(QList<GamePackageManifest> packages, QStringList revokedIds);

private:
    std::shared_ptr<MiniAppInstallStore> _store;
    std::shared_ptr<VrmaDownloadClient> _downloadClient;
    QString _cacheFolder;
    MiniAppValidationPolicy _policy;
};

} // namespace vantrel
