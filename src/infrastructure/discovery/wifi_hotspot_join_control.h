// Joins the temporary hotspot an invitation names. This desktop build cannot
// switch networks by itself; the user joins by hand and the caller goes on
// over the current network.
#pragma once

#include "domain/core/local_only_hotspot_session.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

struct WifiHotspotJoinResult
{
    bool success = false;
    QString message;
};

class WifiHotspotJoinControl
{
public:
    virtual ~WifiHotspotJoinControl() = default;
    virtual QCoro::Task<WifiHotspotJoinResult> join(LocalOnlyHotspotSession session) = 0;
};

class PlatformWifiHotspotJoinControl : public WifiHotspotJoinControl
{
public:
    QCoro::Task<WifiHotspotJoinResult> join(LocalOnlyHotspotSession session) override;
};

} // namespace vantrel
