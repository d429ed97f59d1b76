/*
 * Builds an availability record from a provider's answer map. Each key is read on its own, so a
 * flag that is not a boolean means unavailable while message, reason code and details are still
 * read.
 */
#include "infrastructure/nearby/platform_offline_peer_availability.h"

#include "infrastructure/nearby/channel_value_reading.h"

namespace vantrel {

PlatformOfflinePeerAvailability PlatformOfflinePeerAvailability::fromJson(const ChannelValue &map)
{
    PlatformOfflinePeerAvailability availability;
    const ChannelValue available = map.value(u"available");
    availability.available = available.isBool() && available.toBool();
    availability.message = nearby::optionalText(map, u"message");
    availability.reasonCode = nearby::optionalText(map, u"reasonCode");
    availability.details = nearby::stringObjectMap(map.value(u"details"));
    return availability;
}

} // namespace vantrel
