// A connection room holds no other device that is not expired yet.
#pragma once

#include "platform/errors.h"

namespace vantrel {

class RemoteRoomEmptyError : public VantrelError
{
public:
    RemoteRoomEmptyError()
        : VantrelError(QStringLiteral("Remote room is waiting for another device."))
    {
    }
};

} // namespace vantrel
