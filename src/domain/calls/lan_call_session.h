// The controller's record of the current one-to-one call.
#pragma once

#include "domain/calls/lan_call_signal.h"

#include <QDateTime>
#include <QString>

namespace vantrel {

enum class LanCallDirection
{
    incoming,
    outgoing
};

enum class LanCallStatus
{
    ringing,
    connecting,
    active,
    failed
};

struct LanCallSession
{
    QString callId;
    // The remote device.
    QString deviceId;
    QString deviceName;
    LanCallKind kind = LanCallKind::audio;
    LanCallDirection direction = LanCallDirection::outgoing;
    LanCallStatus status = LanCallStatus::ringing;
    // Local time the record was made: when the invite went out, or when an
    // incoming invite arrived (a peer's clock is not used, so the shown
    // duration is right whatever its time zone). The duration counts from here.
    QDateTime startedAt;

    // Only the status changes over a call's life.
    LanCallSession copyWith(LanCallStatus newStatus) const;

    bool isIncomingRinging() const
    {
        return direction == LanCallDirection::incoming && status == LanCallStatus::ringing;
    }

    bool operator==(const LanCallSession &) const = default;
};

} // namespace vantrel
