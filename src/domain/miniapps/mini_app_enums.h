// The enumerations of a mini-app manifest with their wire names. Reading
// compares the trimmed text exactly; any other text gives the last member.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

enum class MiniAppRuntime
{
    vantrelMiniappV1,
    unsupported,
};

enum class MiniAppType
{
    game,
    app,
    unsupported,
};

enum class MiniAppPermission
{
    roomCreate,
    roomJoin,
    roomMessage,
    nearbyDiscoverPeers,
    storageLocal,
    uiToast,
    uiKeepScreenOn,
    unsupported,
};

enum class MiniAppAgeRating
{
    everyone,
    teen,
    mature,
    unknown,
};

enum class MiniAppTargetPlatform
{
    android,
    windows,
    macos,
    linux,
    ios,
    web,
    unknown,
};

QString toWire(MiniAppRuntime value);
QString toWire(MiniAppType value);
QString toWire(MiniAppPermission value);
QString toWire(MiniAppAgeRating value);
QString toWire(MiniAppTargetPlatform value);

MiniAppRuntime miniAppRuntimeFromWire(QStringView text);
MiniAppType miniAppTypeFromWire(QStringView text);
MiniAppPermission miniAppPermissionFromWire(QStringView text);
MiniAppAgeRating miniAppAgeRatingFromWire(QStringView text);
MiniAppTargetPlatform miniAppTargetPlatformFromWire(QStringView text);

} // namespace vantrel
