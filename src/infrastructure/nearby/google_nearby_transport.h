// The nearby transport of Google Nearby Connections, reached through its platform channels.
#pragma once

#include "infrastructure/nearby/platform_offline_peer_transport.h"

namespace vantrel {

class GoogleNearbyTransport : public PlatformOfflinePeerTransport
{
    Q_OBJECT
public:
    explicit GoogleNearbyTransport(QObject *parent = nullptr)
        : PlatformOfflinePeerTransport(OfflinePeerTransportKind::googleNearby, parent)
    {
    }
};

} // namespace vantrel
