// A device that showed up on the host while a face-to-face session ran.
#pragma once

#include "domain/core/remote_device.h"

#include <QDateTime>

namespace vantrel {

struct FaceToFaceGroupParticipant
{
    // As it was when it showed up.
    RemoteDevice device;
    QDateTime joinedAt;

    bool operator==(const FaceToFaceGroupParticipant &) const = default;
};

} // namespace vantrel
