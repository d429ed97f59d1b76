// The nearby transport of HarmonyOS SoftBus, reached through its platform channels.
#pragma once

#include "infrastructure/nearby/platform_offline_peer_transport.h"

namespace vantrel {

class HarmonySoftBusTransport : public PlatformOfflinePeerTransport
{
    Q_OBJECT
public:
    explicit HarmonySoftBusTransport(QObject *parent = nullptr)
        : PlatformOfflinePeerTransport(OfflinePeerTransportKind::harmonySoftBus, parent)
    {
    }
};

} // namespace vantrel
