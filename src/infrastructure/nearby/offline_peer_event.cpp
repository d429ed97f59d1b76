/*
 * Turns one provider event map into the matching alternative of the event variant. The "type" text
 * selects the branch, and the branch reads its own keys, leaving the fields of a found peer to
 * OfflinePeer::fromJson().
 */
#include "infrastructure/nearby/offline_peer_event.h"

#include "infrastructure/nearby/channel_value_reading.h"

namespace vantrel {

using namespace nearby;

std::optional<OfflinePeerEvent> offlinePeerEventFromJson(const ChannelValue &map,
                                                         OfflinePeerTransportKind kind)
{
    const ChannelValue typeValue = map.value(u"type");
    // A type that is not text is treated like an unknown one: it matches no branch and yields no
    // event instead of an error.
    const QString type = typeValue.isText() ? typeValue.toText() : QString();
    if (type == u"peer_found")
        return OfflinePeerFound{OfflinePeer::fromJson(map, kind)};
    if (type == u"peer_lost")
        return OfflinePeerLost{requiredText(map, u"endpointId")};
    if (type == u"connection_state") {
        OfflinePeerConnectionChanged event;
        event.endpointId = requiredText(map, u"endpointId");
        // A connection event without a state is kept and reads as `failed`, because the empty text
        // matches no wire name.
        event.state = offlinePeerConnectionStateFromWire(optionalText(map, u"state").value_or(QString()));
        event.message = optionalText(map, u"message");
        return event;
    }
    if (type == u"bytes")
        return OfflinePeerBytesReceived{requiredText(map, u"endpointId"), requiredBytes(map, u"payload")};
    if (type == u"file") {
        OfflinePeerFileReceived event;
        event.endpointId = requiredText(map, u"endpointId");
        event.payloadId = requiredText(map, u"payloadId");
        event.path = requiredText(map, u"path");
        event.fileName = optionalText(map, u"fileName");
        return event;
    }
    if (type == u"progress") {
        OfflinePeerTransferProgress event;
        event.endpointId = requiredText(map, u"endpointId");
        event.payloadId = requiredText(map, u"payloadId");
        event.transferredBytes = optionalInt(map, u"transferredBytes").value_or(0);
        // The total stays unset when the provider gives none, so an unknown size differs from a
        // size of 0; the transferred count falls back to 0.
        event.totalBytes = optionalInt(map, u"totalBytes");
        return event;
    }
    if (type == u"error") {
        OfflinePeerTransportError event;
        event.code = optionalText(map, u"code").value_or(QStringLiteral("offline_peer_error"));
        event.message =
            optionalText(map, u"message").value_or(QStringLiteral("Offline peer transport error."));
        event.endpointId = optionalText(map, u"endpointId");
        return event;
    }
    return std::nullopt;
}

} // namespace vantrel
