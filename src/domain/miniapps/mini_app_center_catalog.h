// The mini-app centre's catalog: what a catalog answer holds, which of its
// packages this application can install, and how they join the hub's
// snapshot. Pure rules; the request itself is the catalog client's.
#pragma once

#include "domain/gamehub/game_catalog.h"
#include "domain/miniapps/mini_app_manifest.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vantrel {

struct MiniAppCenterCatalogSnapshot
{
    QList<GamePackageManifest> packages;
    // In insertion order, without repeats.
    QStringList revokedPackageIds;
};

// The hub snapshot's catalog context; blank values are not sent.
struct GameCatalogContext
{
    std::optional<QString> catalogId;
    std::optional<QString> orgId;
    std::optional<QString> venueId;
    std::optional<QString> eventId;
    std::optional<QString> developerId;
    std::optional<QString> marketRegion;
};

// "1", "true", "yes" or "on" after trimming and lower-casing.
bool miniAppBuildFlagEnabled(const QString &text);

// The endpoint's own query parameters in order, each context value that is
// present and not blank set in place (or appended).
QUrl miniAppCatalogRequestUrl(const QUrl &endpoint, const GameCatalogContext &context);

// A vrma, approved, signed h5Canvas package with an artifact, for android and
// a desktop, only on known platforms, whose minimum version `appVersion`
// meets (`appVersion` is the application's version prefix).
bool isInstallableMiniAppPackage(const GamePackageManifest &package,
                                 const std::optional<QString> &appVersion);

// A catalog answer's body: strict UTF-8 JSON, an object with an "items" list.
// Items that are not objects and packages this application cannot install
// are dropped; a missing or malformed "revokedPackageIds" means none. Throws
// FormatError for the wrong shape.
MiniAppCenterCatalogSnapshot parseMiniAppCenterCatalog(const QByteArray &body,
                                                       const std::optional<QString> &appVersion);

// The snapshot with the centre's packages that are not revoked put in place of
// built-in ones of the same id or appended, and the revoked ids added.
GameHomeSnapshot mergeMiniAppCenterPackages(const GameHomeSnapshot &snapshot,
                                            const QList<GamePackageManifest> &packages,
                                            const QStringList &revokedPackageIds);

// Catalog permissions of manifest permissions, in order without repeats.
QList<GamePackagePermission> gamePermissionsFor(const QList<MiniAppPermission> &permissions);
// Catalog platforms of the manifest's, order and repeats kept.
QList<GamePackagePlatform> gamePlatformsFor(const QList<MiniAppTargetPlatform> &platforms);

} // namespace vantrel
