/*
 * Completes each operation at once without any effect: both update methods drop their argument and
 * await refresh, which returns immediately, and no signal is emitted here.
 */
#include "infrastructure/discovery/apple_bonjour_discovery_service.h"

namespace vantrel {

QCoro::Task<void> AppleBonjourDiscoveryService::start()
{
    co_return;
}

QCoro::Task<void> AppleBonjourDiscoveryService::refresh()
{
    co_return;
}

QCoro::Task<void> AppleBonjourDiscoveryService::updateIdentity(DeviceIdentity)
{
    co_await refresh();
}

QCoro::Task<void> AppleBonjourDiscoveryService::updateFaceToFaceGroupAdvertisement(
    std::optional<FaceToFaceGroupAdvertisement>)
{
    co_await refresh();
}

QCoro::Task<void> AppleBonjourDiscoveryService::stop()
{
    co_return;
}

} // namespace vantrel
