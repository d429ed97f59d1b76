// The nearby transport of Huawei Nearby Service, reached through its platform channels.
#pragma once

#include "infrastructure/nearby/platform_offline_peer_transport.h"

namespace vantrel {

class HuaweiNearbyTransport : public PlatformOfflinePeerTransport
{
    Q_OBJECT
public:
    explicit HuaweiNearbyTransport(QObject *parent = nullptr)
        : PlatformOfflinePeerTransport(OfflinePeerTransportKind::huaweiNearby, parent)
    {
    }
};

} // namespace vantrel
