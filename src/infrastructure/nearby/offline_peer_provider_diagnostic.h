// How one candidate provider of a router stands, for the recovery panel.
#pragma once

#include "infrastructure/nearby/offline_peer_transport_kind.h"
#include "platform/channels/channel_value.h"

#include <QString>
#include <optional>

namespace vantrel {

enum class OfflinePeerProviderDiagnosticState {
    available,
    unavailable,
    checkFailed,
    advertisingFailed,
    discoveryFailed,
    active,
};

struct OfflinePeerProviderDiagnostic
{
    OfflinePeerTransportKind kind = OfflinePeerTransportKind::googleNearby;
    OfflinePeerProviderDiagnosticState state = OfflinePeerProviderDiagnosticState::unavailable;
    std::optional<QString> message;
    std::optional<QString> reasonCode;
    ChannelValue details = ChannelValue::emptyMap();
};

} // namespace vantrel
