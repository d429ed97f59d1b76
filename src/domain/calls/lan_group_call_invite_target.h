// One peer the starter of a group call invites, with the participant it stands for.
#pragma once

#include "domain/core/remote_device.h"

#include <QString>
#include <optional>

namespace vantrel {

struct LanGroupCallInviteTarget
{
    RemoteDevice device;
    QString participantId;
    std::optional<QString> participantName;

    bool operator==(const LanGroupCallInviteTarget &) const = default;
};

} // namespace vantrel
