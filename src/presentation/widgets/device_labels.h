// How a device is named in the lists: its platform's label, icon and colour,
// and the route it is reached by.
#pragma once

#include "domain/core/remote_device.h"
#include "presentation/kit/icons.h"
#include "presentation/texts/transfer_strings.h"

#include <QColor>

namespace vantrel {

struct PlatformLook
{
    QString label;
    IconKind icon;
    QColor color;
};

// By the lower-cased platform: Android, iOS, macOS, Windows, Linux, Web, else
// "Device".
PlatformLook platformLook(const QString &platform);

// "Nearby", "Web", or the discovery route, LAN and the host.
QString deviceRouteLabel(const RemoteDevice &device, const TransferStrings &strings);

// Whether an avatar emoji is shown: not blank and not the placeholder "👤".
bool showsAvatarEmoji(const QString &emoji);

} // namespace vantrel
