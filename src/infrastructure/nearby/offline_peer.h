// A peer that a nearby provider reported. The endpoint id is the provider's
// handle for it, valid while the provider keeps the peer.
#pragma once

#include "infrastructure/nearby/offline_peer_transport_kind.h"
#include "platform/channels/channel_value.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct OfflinePeer
{
    QString endpointId;
    QString name;
    OfflinePeerTransportKind kind = OfflinePeerTransportKind::googleNearby;
    std::optional<QString> platform;
    ChannelValue metadata = ChannelValue::emptyMap();

    // Reads a provider's event map. Throws FormatError for badly typed keys.
    static OfflinePeer fromJson(const ChannelValue &map, OfflinePeerTransportKind kind);
    Json toJson() const;

    bool operator==(const OfflinePeer &) const = default;
};

} // namespace vantrel
