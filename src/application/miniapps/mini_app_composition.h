// How the shell gets its mini-app objects: the install controller (one for
// the application's life), the catalog client, and the hub snapshot with the
// catalog's packages merged in.
#pragma once

#include "application/miniapps/mini_app_install_controller.h"
#include "domain/gamehub/game_catalog.h"
#include "infrastructure/miniapps/mini_app_center_catalog_client.h"

#include <QSet>
#include <memory>

namespace vantrel {

// The first of the two developer ids the validation policy allows by
// default: the samples' and the activity-suite preview's.
inline constexpr char16_t firstPartyMiniAppDeveloperId[] = u"vantrel-first-party-games-dev";
// The two developer ids the validation policy allows by default.
QSet<QString> defaultMiniAppDeveloperAllowlist();
// The allowlist setting split at ",", trimmed, blanks dropped; the default
// pair when that leaves nothing.
QSet<QString> miniAppDeveloperAllowlistFromCsv(const QString &csv);

// Roots its store at "<supportFolder>/mini_apps"; creates nothing on disk.
std::shared_ptr<MiniAppInstallController>
createMiniAppInstallController(const QString &supportFolder);

struct MiniAppCatalogSettings
{
    QString localSampleFlag;
    QString endpoint;
    QString samplesRoot;
};
// This build's settings.
MiniAppCatalogSettings builtMiniAppCatalogSettings();

// The local sample client when the sample flag is on (one for the program's
// life, whatever the version); the remote client for an HTTPS endpoint on the
// default catalog host; else none.
std::shared_ptr<MiniAppCenterCatalogSnapshotClient> createMiniAppCenterCatalogClient(
    const QString &appVersion,
    const MiniAppCatalogSettings &settings = builtMiniAppCatalogSettings());

// The snapshot with the centre's packages and revoked ids; when the centre
// cannot be loaded, the snapshot unchanged (logged, never shown). Fails only
// when `snapshot` fails.
QCoro::Task<GameHomeSnapshot>
loadMiniAppCenterGameHomeSnapshot(QCoro::Task<GameHomeSnapshot> snapshot,
                                  std::shared_ptr<MiniAppCenterCatalogSnapshotClient> client);

} // namespace vantrel
