// The install registry's records: one installed package each, and the update
// offers the catalog makes for them.
#pragma once

#include "domain/miniapps/mini_app_manifest.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

enum class MiniAppInstallStatus
{
    installed,
    disabled,
    updateAvailable,
    removed,
};

QString toWire(MiniAppInstallStatus status);
// Exact wire names (not trimmed); anything else is `disabled`.
MiniAppInstallStatus miniAppInstallStatusFromWire(const QString &text);

struct InstalledMiniAppPackage
{
    MiniAppManifest manifest;
    QString archiveSha256;
    QString installPath;
    QDateTime installedAt;
    MiniAppInstallStatus status = MiniAppInstallStatus::disabled;
    std::optional<QString> disabledReason;
    std::optional<QString> availableUpdateVersion;
    std::optional<QString> availableUpdateArtifactSha256;
    std::optional<QString> availableUpdateArtifactUrl;

    // Lenient: a manifest that is not an object reads as an empty one, a
    // missing or unparsable time is the start of the epoch. The manifest's
    // lists may still fail with FormatError.
    static InstalledMiniAppPackage fromJson(const Json &object);
    Json toJson() const;

    // The same package in another status with no reason and no update offer.
    InstalledMiniAppPackage withStatus(MiniAppInstallStatus newStatus) const;

    bool operator==(const InstalledMiniAppPackage &) const = default;
};

// An update the catalog offers for a package.
struct MiniAppCatalogUpdate
{
    QString id;
    QString version;
    QString artifactSha256;
    QString artifactUrl;
};

} // namespace vantrel
