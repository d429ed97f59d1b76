/*
 * Converts a provider's event map into a peer and a peer into JSON. The transport kind comes from
 * the caller and is not read from the map, although toJson() writes it out.
 */
#include "infrastructure/nearby/offline_peer.h"

#include "infrastructure/nearby/channel_value_reading.h"
#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel {

OfflinePeer OfflinePeer::fromJson(const ChannelValue &map, OfflinePeerTransportKind kind)
{
    OfflinePeer peer;
    peer.endpointId = nearby::requiredText(map, u"endpointId");
    peer.name = nearby::optionalText(map, u"name").value_or(QStringLiteral("Nearby device"));
    peer.kind = kind;
    peer.platform = nearby::optionalText(map, u"platform");
    const ChannelValue metadata = map.value(u"metadata");
    // Null metadata passes this check; a value that is neither null nor a map is refused before
    // the conversion below.
    if (!metadata.isNull() && !metadata.isMap())
        throw FormatError(QStringLiteral("Expected map for \"metadata\" but found ")
                          + QLatin1String(metadata.typeName()) + u'.');
    peer.metadata = nearby::stringObjectMap(metadata);
    return peer;
}

Json OfflinePeer::toJson() const
{
    Json json = Json::object();
    json["endpointId"] = endpointId;
    json["name"] = name;
    json["transport"] = transportName(kind);
    if (platform)
        json["platform"] = *platform;
    // Empty metadata is left out, as is an unset platform, so readers must accept JSON without
    // these keys.
    if (!metadata.toMap().isEmpty())
        json["metadata"] = metadata.toJson();
    return json;
}

} // namespace vantrel
