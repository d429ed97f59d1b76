/*
 * Checks how a router over two offline peer providers picks one, falls through to the next on
 * failure and reports what went wrong. The native side of each provider is played by a channel
 * fixture that answers or fails calls by method name, so a test sets the answers first, then
 * drives the router and reads back which methods reached which channel. The choice is state that
 * lasts between calls: advertising sets it, a failed discovery moves it on and stop clears it, so
 * the order of calls inside a test matters.
 */
#include "infrastructure/nearby/google_nearby_transport.h"
#include "infrastructure/nearby/huawei_nearby_transport.h"
#include "infrastructure/nearby/routed_offline_peer_transport.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/platform_channel_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Awaits the task and turns a StateError into its text, so a refusal can be compared as a plain
// string. A task that ends normally gives a marker text that matches none of the expected
// messages; other exceptions pass through and fail the test.
QString failureText(QCoro::Task<void> task)
{
    try {
        test::await(std::move(task));
    } catch (const StateError &error) {
        return error.text();
    }
    return u"(no error)"_s;
}

struct ProviderRouterTwoProviders : ::testing::Test
{
    test::PlatformChannelFixture google{u"vantrel/offline_peer/google_nearby"_s};
    test::PlatformChannelFixture huawei{u"vantrel/offline_peer/huawei_nearby"_s};
    // List order is the order of preference: Google is tried first, and diagnostics come back in
    // the same order. Being declared last, the router is also destroyed before the two channel
    // fixtures.
    RoutedOfflinePeerTransport router{{new GoogleNearbyTransport, new HuaweiNearbyTransport}};

    // A test that needs one step to go wrong calls fail for that method afterwards, so that the
    // failure takes the place of the answer set here.
    void makeWorking(test::PlatformChannelFixture &native)
    {
        native.answer(u"isAvailable"_s, true);
        for (const auto &method :
             {u"startAdvertising"_s, u"startDiscovery"_s, u"stop"_s, u"requestConnection"_s})
            native.answer(method, {});
    }
};

} // namespace

TEST(ProviderRouter, WithoutCandidatesEverythingIsUnavailable)
{
    RoutedOfflinePeerTransport router;
    EXPECT_EQ(router.kind(), OfflinePeerTransportKind::googleNearby);
    EXPECT_FALSE(test::await(router.isAvailable()));
    EXPECT_TRUE(test::await(router.diagnostics()).isEmpty());
    EXPECT_EQ(failureText(router.startAdvertising(u"s"_s, u"n"_s, ChannelValue::emptyMap())),
              u"Offline peer provider is unavailable."_s);
    EXPECT_EQ(failureText(router.startDiscovery(u"s"_s, ChannelValue::emptyMap())),
              u"Offline peer provider discovery is unavailable."_s);
    EXPECT_EQ(failureText(router.requestConnection(u"e"_s, {})),
              u"Offline peer provider is unavailable."_s);
    EXPECT_EQ(failureText(router.acceptConnection(u"e"_s, true)),
              u"Offline peer provider is unavailable."_s);
    EXPECT_THROW(test::await(router.sendBytes(u"e"_s, {})), StateError);
}

TEST_F(ProviderRouterTwoProviders,
       AdvertisingSkipsAnUnavailableProviderAndForwardsTheChosenOnesEvents)
{
    google.answer(u"isAvailable"_s, false);
    makeWorking(huawei);
    QSignalSpy events(&router, &OfflinePeerTransport::eventReceived);

    test::await(router.startAdvertising(u"svc"_s, u"Desk"_s, ChannelValue::emptyMap()));
    EXPECT_EQ(router.kind(), OfflinePeerTransportKind::huaweiNearby);
    // The exact list shows that a provider which answers false is left alone from then on: it gets
    // neither startAdvertising nor stop.
    EXPECT_EQ(google.methodsCalled(), QStringList({u"availabilityDiagnostic"_s, u"isAvailable"_s}));

    huawei.emitEvent(ChannelValue::map({{u"type"_s, u"peer_lost"_s}, {u"endpointId"_s, u"e9"_s}}));
    google.emitEvent(ChannelValue::map({{u"type"_s, u"peer_lost"_s}, {u"endpointId"_s, u"e1"_s}}));
    ASSERT_TRUE(events.wait(30000));
    // The wait ends at the first event. This extra turn of the event loop lets one from the
    // provider that was not chosen arrive too, so the count of 1 means something.
    QCoreApplication::processEvents();
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(std::get<OfflinePeerLost>(events.at(0).at(0).value<OfflinePeerEvent>()).endpointId,
              u"e9"_s);
}

TEST_F(ProviderRouterTwoProviders, FailedAvailabilityCheckAndFailedAdvertisingShowInDiagnostics)
{
    // The check itself fails here instead of answering false. The router still goes on to Huawei,
    // and the error text below quotes the later failure, not this one.
    google.fail(u"availabilityDiagnostic"_s, u"boom"_s, u"Check crashed."_s);
    makeWorking(huawei);
    huawei.fail(u"startAdvertising"_s, u"denied"_s, u"Bluetooth is off."_s);

    EXPECT_EQ(failureText(router.startAdvertising(u"svc"_s, u"Desk"_s, ChannelValue::emptyMap())),
              u"Offline peer provider is unavailable. Last error: Bluetooth is off."_s);
    EXPECT_TRUE(huawei.methodsCalled().contains(u"stop"_s)) << "a failed provider is stopped";

    const auto diagnostics = test::await(router.diagnostics());
    ASSERT_EQ(diagnostics.size(), 2);
    EXPECT_EQ(diagnostics[0].state, OfflinePeerProviderDiagnosticState::checkFailed);
    EXPECT_EQ(diagnostics[0].reasonCode, u"availability_check_failed"_s);
    EXPECT_EQ(diagnostics[0].message, u"Check crashed."_s);
    EXPECT_EQ(diagnostics[1].state, OfflinePeerProviderDiagnosticState::advertisingFailed);
    EXPECT_EQ(diagnostics[1].message, u"Bluetooth is off."_s);
}

TEST_F(ProviderRouterTwoProviders, DiscoveryFailureMovesToTheNextProviderWhichReplaysTheAdvertising)
{
    makeWorking(google);
    makeWorking(huawei);
    ChannelValue metadata = ChannelValue::map({{u"id"_s, u"device"_s}});
    test::await(router.startAdvertising(u"svc"_s, u"Desk"_s, metadata));
    // Changed after the start, so the replay on Huawei must come from what the router kept:
    // "device", not "changed".
    metadata = metadata.with(u"id"_s, u"changed"_s);
    google.fail(u"startDiscovery"_s, u"denied"_s, u"Location permission missing."_s);

    test::await(router.startDiscovery(u"svc"_s, ChannelValue::emptyMap()));
    EXPECT_EQ(router.kind(), OfflinePeerTransportKind::huaweiNearby);
    EXPECT_TRUE(google.methodsCalled().contains(u"stop"_s));
    const auto replayed = huawei.argumentsOf(u"startAdvertising"_s);
    ASSERT_EQ(replayed.size(), 1);
    EXPECT_EQ(replayed[0].value(u"metadata").value(u"id").toText(), u"device"_s);
    // Advertising is replayed before discovery starts on the new provider.
    EXPECT_EQ(huawei.methodsCalled().last(), u"startDiscovery"_s);

    const auto diagnostics = test::await(router.diagnostics());
    EXPECT_EQ(diagnostics[0].state, OfflinePeerProviderDiagnosticState::discoveryFailed);
    EXPECT_EQ(diagnostics[1].state, OfflinePeerProviderDiagnosticState::active);

    test::await(router.stop());
    EXPECT_EQ(failureText(router.requestConnection(u"e"_s, {})),
              u"Offline peer provider is unavailable."_s);
    EXPECT_FALSE(huawei.methodsCalled().contains(u"stop"_s)) << "stop forgets, it does not stop";
}
