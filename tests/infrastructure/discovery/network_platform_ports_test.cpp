/*
 * Pins what the discovery ports answer without a platform facility behind them: preparation
 * reports ready, a hotspot join fails with a message, and the service discovery goes from start to
 * stop without a signal, each call being awaited to its end before anything is checked.
 */
#include "infrastructure/discovery/apple_bonjour_discovery_service.h"
#include "infrastructure/discovery/local_only_hotspot_control.h"
#include "infrastructure/discovery/platform_network_preparation.h"
#include "infrastructure/discovery/wifi_hotspot_join_control.h"

#include "support/await.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(NetworkPlatformPorts, DesktopAnswersAreFixed)
{
    PlatformNetworkPreparation preparation;
    const auto readiness = test::await(preparation.prepare());
    EXPECT_TRUE(readiness.ready);
    EXPECT_EQ(readiness.message, u"Local network ready."_s);

    PlatformWifiHotspotJoinControl join;
    const auto result = test::await(join.join(LocalOnlyHotspotSession{u"Picnic"_s, u"secret"_s}));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, u"Automatic hotspot join is not available on this platform."_s);

    PlatformLocalOnlyHotspotControl hotspot;
    // Nothing is compared here; stop only has to finish although no hotspot was started.
    test::await(hotspot.stop());
}

TEST(NetworkPlatformPorts, SystemServiceDiscoveryStartsAndStopsSilently)
{
    AppleBonjourDiscoveryService service;
    // Both spies are attached before start, so a signal from any of the awaited calls would be
    // counted.
    QSignalSpy devices(&service, &AppleBonjourDiscoveryService::devices);
    QSignalSpy warnings(&service, &AppleBonjourDiscoveryService::warnings);
    test::await(service.start());
    test::await(service.updateIdentity(DeviceIdentity{}));
    test::await(service.updateFaceToFaceGroupAdvertisement(std::nullopt));
    test::await(service.refresh());
    test::await(service.stop());
    EXPECT_TRUE(devices.isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}
