/*
 * Finishes at once without touching any state.
 */
#include "infrastructure/discovery/local_only_hotspot_control.h"

namespace vantrel {

QCoro::Task<void> PlatformLocalOnlyHotspotControl::stop()
{
    co_return;
}

} // namespace vantrel
