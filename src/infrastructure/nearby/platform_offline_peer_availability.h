// What a nearby provider says about its availability on this device.
#pragma once

#include "platform/channels/channel_value.h"

#include <QString>
#include <optional>

namespace vantrel {

struct PlatformOfflinePeerAvailability
{
    bool available = false;
    std::optional<QString> message;
    std::optional<QString> reasonCode;
    ChannelValue details = ChannelValue::emptyMap();

    // "available" counts only when it is the boolean true; details get text keys.
    static PlatformOfflinePeerAvailability fromJson(const ChannelValue &map);
};

} // namespace vantrel
