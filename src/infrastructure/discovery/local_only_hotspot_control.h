// Opens and closes a temporary local-only hotspot for nearby devices. This
// desktop build cannot open one, so there is never a session to stop.
#pragma once

#include <qcoro/qcorotask.h>

namespace vantrel {

class LocalOnlyHotspotControl
{
public:
    virtual ~LocalOnlyHotspotControl() = default;
    virtual QCoro::Task<void> stop() = 0;
};

class PlatformLocalOnlyHotspotControl : public LocalOnlyHotspotControl
{
public:
    QCoro::Task<void> stop() override;
};

} // namespace vantrel
