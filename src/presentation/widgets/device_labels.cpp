/*
 * Turns a device's raw fields into what the lists show: a platform look, a route text and a yes or
 * no for its emoji. The functions keep no state and depend on their arguments alone. Each tests
 * its cases in order, and the two that build labels end in a fallback, so an unknown device still
 * gets one.
 */
#include "presentation/widgets/device_labels.h"

using namespace Qt::StringLiterals;

namespace vantrel {

PlatformLook platformLook(const QString &platform)
{
    const QString name = platform.toLower();
    if (name == u"android")
        return {u"Android"_s, IconKind::android, QColor::fromRgba(0xFF10B981)};
    if (name == u"ios")
        return {u"iOS"_s, IconKind::phone, QColor::fromRgba(0xFF8B5CF6)};
    if (name == u"macos")
        return {u"macOS"_s, IconKind::laptop, QColor::fromRgba(0xFF2563EB)};
    if (name == u"windows")
        return {u"Windows"_s, IconKind::desktop, QColor::fromRgba(0xFF3B82F6)};
    if (name == u"linux")
        return {u"Linux"_s, IconKind::computer, QColor::fromRgba(0xFFF59E0B)};
    if (name == u"web")
        return {u"Web"_s, IconKind::globe, QColor::fromRgba(0xFF14B8A6)};
    // An empty or unknown platform ends here, so callers can use the label, icon and colour
    // without a check.
    return {u"Device"_s, IconKind::devices, QColor::fromRgba(0xFF64748B)};
}

QString deviceRouteLabel(const RemoteDevice &device, const TransferStrings &strings)
{
    const QString dot = u" \u00B7 "_s;
    // The scheme is tested before the platform: a web device with this scheme is labelled as
    // nearby. Neither of these first two labels contains the host.
    if (device.scheme == QString::fromUtf16(offlineNearbyScheme))
        return strings.nearbyChannel();
    if (device.platform.toLower() == u"web"_s)
        return strings.webChannel();
    if (device.discoverySource == u"bluetooth"_s)
        return strings.bluetoothDiscoverySource() + dot + strings.lanChannel() + dot + device.host;
    if (device.discoverySource == u"nearby"_s)
        return strings.nearbyDiscovery() + dot + strings.lanChannel() + dot + device.host;
    return strings.lanChannel() + dot + device.host;
}

bool showsAvatarEmoji(const QString &emoji)
{
    const QString trimmed = emoji.trimmed();
    // Trimming comes first, so a placeholder with spaces around it is hidden too. The placeholder
    // lies outside the basic plane and takes two UTF-16 units, hence a string comparison instead
    // of one QChar.
    return !trimmed.isEmpty() && trimmed != QString::fromUtf16(u"\U0001F464");
}

} // namespace vantrel
