// The browser workspace's status document ("/web/status"): who this device is
// and what its upload and download pages can do. Served to anyone, no token.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json_fwd.h"

namespace vantrel {

class WebWorkspaceStatus
{
public:
    static constexpr qint64 uploadChunkSize = 16777216;

    static Json document(const DeviceIdentity &identity);
};

} // namespace vantrel
