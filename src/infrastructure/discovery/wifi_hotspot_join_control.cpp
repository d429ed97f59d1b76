/*
 * Ignores the session and reports failure as an ordinary result, not an exception.
 */
#include "infrastructure/discovery/wifi_hotspot_join_control.h"

namespace vantrel {

QCoro::Task<WifiHotspotJoinResult> PlatformWifiHotspotJoinControl::join(LocalOnlyHotspotSession)
{
    co_return WifiHotspotJoinResult{
        false, QStringLiteral("Automatic hotspot join is not available on this platform.")};
}

} // namespace vantrel
