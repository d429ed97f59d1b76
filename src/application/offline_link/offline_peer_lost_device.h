// A device that was reachable over a nearby endpoint and no longer is.
#pragma once

#include <QString>

namespace vantrel {

struct OfflinePeerLostDevice
{
    QString deviceId;
    QString endpointId;

    bool operator==(const OfflinePeerLostDevice &) const = default;
};

} // namespace vantrel
