// Sends the user to the system's location or app settings: first the
// "vantrel/network" channel's native side, then the desktop's own network
// settings where it has them, last the "app-settings:" URI. The channel is
// optional: no answer, an error or a missing native side is never shown, the
// next way is tried.
#pragma once

#include <QStringView>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vantrel {

inline constexpr QStringView kNetworkChannel = u"vantrel/network";

// The platform's ways to a settings page, held together so that tests record them.
struct SystemSettingsOpeners
{
    // Opens a URI with the URL launcher; its result is not examined.
    std::function<QCoro::Task<void>(QUrl url)> openUrl;
    // Starts the desktop's network settings; false when it has none.
    std::function<bool()> openDesktopNetworkSettings;

    // The host's URL launcher (the desktop's opener without one); on Linux
    // the first network settings program of the desktop that is installed.
    static SystemSettingsOpeners platform();
};

// "openLocationSettings" on the channel; anything but true goes on to openNetworkSettings.
QCoro::Task<void> openLocationSettings(SystemSettingsOpeners openers);
// "openAppSettings" on the channel; anything but true goes on to the
// desktop's network settings, then to "app-settings:".
QCoro::Task<void> openNetworkSettings(SystemSettingsOpeners openers);

} // namespace vantrel
