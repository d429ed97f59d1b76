// A LAN address that a device named over a nearby link; the application
// controller may try to reach the device there.
#pragma once

#include <QString>

namespace vantrel {

struct OfflinePeerLanEndpointCandidate
{
    QString deviceId;
    QString endpoint;

    bool operator==(const OfflinePeerLanEndpointCandidate &) const = default;
};

} // namespace vantrel
