/*
 * Returns a fixed ready result without suspending or checking anything.
 */
#include "infrastructure/discovery/platform_network_preparation.h"

namespace vantrel {

QCoro::Task<PlatformNetworkReadiness> PlatformNetworkPreparation::prepare()
{
    co_return PlatformNetworkReadiness{true, QStringLiteral("Local network ready.")};
}

} // namespace vantrel
