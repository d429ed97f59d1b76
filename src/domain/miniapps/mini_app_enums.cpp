/*
 * Converts the manifest enumerations to and from their wire names through one constant table each.
 * The public overloads only pick the table; two shared templates do the searching, one by member
 * and one by text. Both fall back to the table's last row, so that row must stay the "unsupported"
 * or "unknown" one. An unrecognised name is therefore not preserved: reading and writing it again
 * yields the fallback's name.
 */
#include "domain/miniapps/mini_app_enums.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// One table per enumeration, in member order; the last member is the fallback.
template<typename Enum, size_t N>
using WireTable = std::array<std::pair<Enum, const char16_t *>, N>;

// The size must equal the number of rows. Too large a size would still compile but add a zeroed
// last row with a null name, which would then become the fallback.
constexpr WireTable<MiniAppRuntime, 2> runtimes{{
    {MiniAppRuntime::vantrelMiniappV1, u"vantrel-miniapp-v1"},
    {MiniAppRuntime::unsupported, u"unsupported"},
}};
constexpr WireTable<MiniAppType, 3> types{{
    {MiniAppType::game, u"game"},
    {MiniAppType::app, u"app"},
    {MiniAppType::unsupported, u"unsupported"},
}};
// Some wire names differ from the member names, as "ui.showToast" does from uiToast, so neither
// can be derived from the other.
constexpr WireTable<MiniAppPermission, 8> permissions{{
    {MiniAppPermission::roomCreate, u"room.create"},
    {MiniAppPermission::roomJoin, u"room.join"},
    {MiniAppPermission::roomMessage, u"room.message"},
    {MiniAppPermission::nearbyDiscoverPeers, u"nearby.discoverPeers"},
    {MiniAppPermission::storageLocal, u"storage.local"},
    {MiniAppPermission::uiToast, u"ui.showToast"},
    {MiniAppPermission::uiKeepScreenOn, u"ui.setKeepScreenOn"},
    {MiniAppPermission::unsupported, u"unsupported"},
}};
constexpr WireTable<MiniAppAgeRating, 4> ageRatings{{
    {MiniAppAgeRating::everyone, u"everyone"},
    {MiniAppAgeRating::teen, u"teen"},
    {MiniAppAgeRating::mature, u"mature"},
    {MiniAppAgeRating::unknown, u"unknown"},
}};
constexpr WireTable<MiniAppTargetPlatform, 7> platforms{{
    {MiniAppTargetPlatform::android, u"android"},
    {MiniAppTargetPlatform::windows, u"windows"},
    {MiniAppTargetPlatform::macos, u"macos"},
    {MiniAppTargetPlatform::linux, u"linux"},
    {MiniAppTargetPlatform::ios, u"ios"},
    {MiniAppTargetPlatform::web, u"web"},
    {MiniAppTargetPlatform::unknown, u"unknown"},
}};

// A value without a row is written under the fallback's name.
template<typename Enum, size_t N> QString wireOf(const WireTable<Enum, N> &table, Enum value)
{
    for (const auto &[member, wire] : table) {
        if (member == value)
            return QString::fromUtf16(wire);
    }
    return QString::fromUtf16(table.back().second);
}

// Only surrounding whitespace is forgiven: " game " reads as game, while "Game" differs in case
// and reads as unsupported. Empty text matches no row and also gives the fallback.
template<typename Enum, size_t N> Enum fromWire(const WireTable<Enum, N> &table, QStringView text)
{
    const QStringView trimmed = text.trimmed();
    for (const auto &[member, wire] : table) {
        if (trimmed == QStringView(wire))
            return member;
    }
    return table.back().first;
}

} // namespace

QString toWire(MiniAppRuntime value)
{
    return wireOf(runtimes, value);
}
QString toWire(MiniAppType value)
{
    return wireOf(types, value);
}
QString toWire(MiniAppPermission value)
{
    return wireOf(permissions, value);
}
QString toWire(MiniAppAgeRating value)
{
    return wireOf(ageRatings, value);
}
QString toWire(MiniAppTargetPlatform value)
{
    return wireOf(platforms, value);
}

MiniAppRuntime miniAppRuntimeFromWire(QStringView text)
{
    return fromWire(runtimes, text);
}
MiniAppType miniAppTypeFromWire(QStringView text)
{
    return fromWire(types, text);
}
MiniAppPermission miniAppPermissionFromWire(QStringView text)
{
    return fromWire(permissions, text);
}
MiniAppAgeRating miniAppAgeRatingFromWire(QStringView text)
{
    return fromWire(ageRatings, text);
}
MiniAppTargetPlatform miniAppTargetPlatformFromWire(QStringView text)
{
    return fromWire(platforms, text);
}

} // namespace vantrel
