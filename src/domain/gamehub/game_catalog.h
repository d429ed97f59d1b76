// The game catalog the hub lists: built-in games and mini-app packages in one
// package form, and the snapshot the hub shows.
#pragma once

#include "domain/gamehub/game_package_format.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

enum class GameCatalogScope
{
    publicScope,
    privateScope,
    organization,
    venueEvent,
    sponsored,
};

enum class GamePackageRuntime
{
    h5Canvas,
    nativeBuiltIn,
};

enum class GamePackagePlatform
{
    android,
    windows,
    macos,
    linux,
    ios,
    web,
    unknown,
};

enum class GamePackagePermission
{
    localRoom,
    nearbyDiscovery,
    leaderboard,
    localStorage,
    audio,
};

enum class GamePackageReviewStatus
{
    draft,
    beta,
    approved,
    suspended,
};

QString toWire(GamePackagePlatform value);
QString toWire(GamePackagePermission value);

struct GamePackageManifest
{
    QString id = QStringLiteral("unknown-package");
    QString publisherId = QStringLiteral("unknown-publisher");
    QString title = QStringLiteral("Untitled game");
    QString version = QStringLiteral("0.0.0");
    GamePackageRuntime runtime = GamePackageRuntime::h5Canvas;
    QString entrypoint;
    qint64 bridgeApiVersion = 1;
    QList<GamePackagePermission> permissions;
    GamePackageReviewStatus reviewStatus = GamePackageReviewStatus::draft;
    QStringList availableRegions;
    QStringList withdrawnRegions;
    GamePackageFormat packageFormat = GamePackageFormat::bundled;
    QList<GamePackagePlatform> supportedPlatforms;
    std::optional<QString> artifactUrl;
    std::optional<QString> artifactSha256;
    std::optional<qint64> artifactSizeBytes;
    std::optional<QString> minVantrelVersion;
    std::optional<QString> releaseNotes;
    std::optional<QString> signature;
    std::optional<QString> contentHash;
    std::optional<QString> coverAsset;

    // Texts of the wrong type take their default; enumerations and lists of
    // the wrong type throw FormatError.
    static GamePackageManifest fromJson(const Json &object);
    Json toJson() const;

    // A signature text is present and not blank (it is never verified).
    bool isSigned() const;
    // A `vrma` package with a URL, a digest and a positive size.
    bool hasInstallableArtifact() const;

    bool operator==(const GamePackageManifest &) const = default;
};

struct GameCatalog
{
    QString id = QStringLiteral("unknown-catalog");
    QString title = QStringLiteral("Untitled catalog");
    GameCatalogScope scope = GameCatalogScope::publicScope;
    QList<GamePackageManifest> packages;

    static GameCatalog fromJson(const Json &object);
    Json toJson() const;

    bool operator==(const GameCatalog &) const = default;
};

// What the hub shows at one moment (the rooms and sessions of other devices
// are added by the hub itself).
struct GameHomeSnapshot
{
    GameCatalog catalog;
    std::optional<QString> marketRegion;
    // Package ids revoked by the mini-app centre, in insertion order.
    QStringList revokedPackageIds;

    bool operator==(const GameHomeSnapshot &) const = default;
};

} // namespace vantrel
