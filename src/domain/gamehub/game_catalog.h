// The game catalog the hub lists: built-in games and mini-app packages in one
// package form, and the snapshot the hub shows.
#pragma once

#include "domain/gamehub/game_package_format.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// GNU dialects and moc predefine `linux`, which would hide the platform name.
#ifdef linux
#undef linux
#endif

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
    // Regions compare trimmed and upper-cased; no region means available;
    // a withdrawn region wins over an available one.
    bool isAvailableIn(const std::optional<QString> &region) const;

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

    // Approved, signed and available in the region, in catalog order.
    QList<GamePackageManifest> runnablePackagesFor(const std::optional<QString> &region) const;
    // The last package with the id, or none.
    std::optional<GamePackageManifest> packageWithId(const QString &id) const;

    bool operator==(const GameCatalog &) const = default;
};

// A room another device hosts on the LAN, as the hub lists it.
struct NearbyGameRoomSummary
{
    QString roomId;
    // The package id of the room's game ("guandan", "color_clash", ...).
    QString gameId;
    QString title;
    std::optional<QString> hostName;
    int playerCount = 0;
    int capacity = 0;
    // The device that hosts it: every Hold'em table shares one room id, so
    // the id alone cannot tell two hosts' tables apart.
    std::optional<QString> hostDeviceId;
    // The table has not started yet (no hand dealt); a room that says
    // nothing of it is in progress.
    bool waiting = false;

    bool operator==(const NearbyGameRoomSummary &) const = default;
};

// A game running on this device, as the hub lists it.
struct RecentGameSessionSummary
{
    QString sessionId;
    QString gameId;
    QString title;
    QDateTime updatedAt;

    bool operator==(const RecentGameSessionSummary &) const = default;
};

// What the hub shows at one moment (the rooms and sessions of other devices
// are added by the hub itself).
struct GameHomeSnapshot
{
    GameCatalog catalog;
    std::optional<QString> marketRegion;
    QList<NearbyGameRoomSummary> nearbyRooms;
    QList<RecentGameSessionSummary> recentSessions;
    // Package ids revoked by the mini-app centre, in insertion order.
    QStringList revokedPackageIds;

    // A revoked id is never runnable, whatever its review state.
    bool isRevoked(const GamePackageManifest &package) const;
    // The catalog's runnable packages in the snapshot's region, without the
    // revoked ones: the one test every open path applies.
    QList<GamePackageManifest> runnablePackages() const;
    bool isRunnable(const GamePackageManifest &package) const;
    // Every package of the catalog, in catalog order.
    const QList<GamePackageManifest> &visiblePackages() const { return catalog.packages; }

    bool operator==(const GameHomeSnapshot &) const = default;
};

} // namespace vantrel
