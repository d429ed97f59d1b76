// Loads or creates, and saves, the local identity.
#pragma once

#include "domain/core/device_identity.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class DeviceIdentityStore
{
public:
    virtual ~DeviceIdentityStore() = default;
    virtual QCoro::Task<DeviceIdentity> loadOrCreate() = 0;
    virtual QCoro::Task<void> save(DeviceIdentity identity) = 0;
};

} // namespace vantrel
