// A device whose user blocked this one refuses its messages: the message
// route answers 403 with the error code below, and the sending client raises
// MessageRefusedError, so the message is never taken for delivered.
#pragma once

#include "platform/errors.h"

namespace vantrel {

namespace peer_refusal {
inline constexpr char senderBlocked[] = "sender_blocked";
}

class MessageRefusedError : public VantrelError
{
public:
    MessageRefusedError()
        : VantrelError(QStringLiteral("The device does not accept messages from this device."))
    {
    }
};

} // namespace vantrel
