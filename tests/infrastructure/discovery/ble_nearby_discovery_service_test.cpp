/*
 * Drives the Bluetooth discovery service with payloads and checks what it advertises and which
 * devices it emits. A heard payload yields an endpoint, the service asks that endpoint through a
 * callback who is there, and the answer decides whether a device is emitted. Fixture joins a
 * recording radio, a table of answers and a fixed clock into one service. Its hear() feeds a
 * payload straight to the service, while payloads sent through the radio count only between start
 * and stop. The last two tests use the platform channel instead of the recording radio, first with
 * no native side and then with a scripted one.
 */
#include "infrastructure/discovery/ble_nearby_discovery_service.h"
#include "infrastructure/discovery/platform_ble_connection_exchange.h"
#include "support/platform_channel_fixture.h"

#include "domain/connection/connection_payload.h"
#include "platform/errors.h"
#include "support/await.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// A radio whose calls are recorded and may be made to fail.
class ScriptedExchange : public NearbyConnectionExchange
{
public:
    // Kept in call order with the payload inside the text, so tests can compare whole sequences.
    QStringList calls;
    std::function<void()> failure; // thrown by every call when set

    // Listening and cancelling only append and do not consult failure, so they succeed even with a
    // radio that is set to fail.
    void listenForPayloads() override { calls.append(u"listen"_s); }
    void cancelPayloads() override { calls.append(u"cancel"_s); }
    QCoro::Task<void> startAdvertising(QString payload) override
    {
        // The payload follows the ten characters of "advertise ", which the tests cut off again to
        // decode the offer.
        record(u"advertise "_s + payload);
        co_return;
    }
    QCoro::Task<void> startScanning() override
    {
        record(u"scan"_s);
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        record(u"stop"_s);
        co_return;
    }
    // Plays the part of the radio receiving a text; the signal reaches whoever is connected at
    // that moment.
    void hear(const QString &payload) { Q_EMIT payloads(payload); }

private:
    // Notes the call before throwing, so a failed call shows up in the list too. The throw happens
    // inside the calling coroutine and surfaces when its task is awaited.
    void record(const QString &call)
    {
        calls.append(call);
        if (failure)
            failure();
    }
};

// The service's clock returns this same instant throughout, so expiry times in the tests are exact
// offsets from it.
const QDateTime clockNow = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);

// The key follows from the id, "me" giving "key-me". offerOf uses the same rule, so an offer made
// for "me" matches this device's own identity in both id and key.
DeviceIdentity identity(const QString &id, const QString &name = u"Me"_s)
{
    DeviceIdentity d;
    d.id = id;
    d.name = name;
    d.platform = u"linux"_s;
    d.publicKey = QString(u"key-"_s + id);
    return d;
}

// What a reached device says about itself. The group code 9999 is there so tests can see that the
// service clears it or replaces it with the invitation's code.
RemoteDevice answering(const QString &id)
{
    RemoteDevice device;
    device.id = id;
    device.name = u"Answer"_s;
    device.host = u"10.0.0.9"_s;
    device.port = 4000;
    device.faceToFaceGroupCode = u"9999"_s;
    return device;
}

// The order of the members matters: the service holds the exchange, and its callback uses answers
// and fetched, so they must be built before it and destroyed after it.
struct Fixture
{
    ScriptedExchange exchange;
    QHash<QString, QString> answers; // endpoint -> device id that answers there
    QStringList fetched;
    BleNearbyDiscoveryService service{exchange,
                                      identity(u"me"_s),
                                      u"run-1"_s,
                                      u"10.0.0.2:4000"_s,
                                      [this](QString endpoint, DeviceIdentity sender,
                                             std::optional<QString> senderEndpoint,
                                             QString senderInstance) -> QCoro::Task<RemoteDevice> {
                                          // Noted before the lookup, so attempts at endpoints that
                                          // do not answer are counted as well.
                                          fetched.append(endpoint);
                                          // With each fetch the service introduces this device by
                                          // the identity, endpoint and run it was built with.
                                          EXPECT_EQ(sender.id, u"me"_s);
                                          EXPECT_EQ(senderEndpoint, u"10.0.0.2:4000"_s);
                                          EXPECT_EQ(senderInstance, u"run-1"_s);
                                          // An endpoint missing from the table acts as a device
                                          // out of reach.
                                          if (!answers.contains(endpoint))
                                              throw VantrelError(u"unreachable"_s);
                                          co_return answering(answers.value(endpoint));
                                      },
                                      [] { return clockNow; }};

    // Calls handlePayload directly, so it works without start(). The connection lasts for this one
    // payload and must be cut before returning, because its lambda refers to the local list.
    QList<RemoteDevice> hear(const QString &payload)
    {
        QList<RemoteDevice> emitted;
        const auto connection =
            QObject::connect(&service, &BleNearbyDiscoveryService::devices,
                             [&](const RemoteDevice &device) { emitted.append(device); });
        // Only devices emitted by the time this task finishes are returned.
        test::await(service.handlePayload(payload));
        QObject::disconnect(connection);
        return emitted;
    }
};

// Builds an encoded offer. Without an instance it names no run, and without an expiry it does not
// run out.
QString offerOf(const QString &id, std::optional<QString> instance,
                QString endpoint = u"10.0.0.9:4000"_s,
                std::optional<QDateTime> expiresAt = std::nullopt)
{
    ConnectionOffer offer;
    offer.endpoint = endpoint;
    offer.deviceId = id;
    offer.deviceName = u"Other"_s;
    offer.platform = u"linux"_s;
    offer.publicKey = QString(u"key-"_s + id);
    offer.instanceId = instance;
    offer.expiresAt = expiresAt;
    return ConnectionPayload::encodeOffer(offer);
}

// The group data is fixed, so tests can compare against "Picnic", "0420" and "ftf-1". The endpoint
// is the same as in offerOf, which lets one entry in answers serve both kinds of payload.
QString inviteOf(const QString &id, const QDateTime &expiresAt, bool withHotspot)
{
    std::optional<LocalOnlyHotspotSession> hotspot;
    if (withHotspot)
        hotspot = LocalOnlyHotspotSession{u"AP"_s, u"pw"_s};
    return FaceToFaceGroupInvitePayload::encodeLocalInvite(u"10.0.0.9:4000"_s, expiresAt,
                                                           u"Picnic"_s, identity(id), u"run-x"_s,
                                                           u"0420"_s, u"ftf-1"_s, hotspot);
}

} // namespace

// A missing plugin counts as having no radio and is swallowed by each operation, while another
// error, here a StateError, reaches the caller of start().
TEST(BleNearbyDiscoveryService, WithoutPluginEverythingCompletesQuietly)
{
    Fixture f;
    f.exchange.failure = [] { throw MissingPluginError(u"vantrel/ble_exchange"_s); };
    QSignalSpy devices(&f.service, &BleNearbyDiscoveryService::devices);
    test::await(f.service.start());
    test::await(f.service.refresh());
    test::await(f.service.updateIdentity(identity(u"me"_s), u"10.0.0.3:4000"_s));
    test::await(f.service.updateFaceToFaceGroupInvitePayload(u"x"_s));
    test::await(f.service.stop());
    EXPECT_TRUE(devices.isEmpty());
    // A failed call skips the rest of its operation: never a scan.
    EXPECT_FALSE(f.exchange.calls.contains(u"scan"_s));

    Fixture other;
    other.exchange.failure = [] { throw StateError(u"radio off"_s); };
    EXPECT_THROW(test::await(other.service.start()), StateError);
}

// Follows the advertised text from the plain offer to an invitation and back. Changes made before
// start() are remembered and appear in its first advertisement.
TEST(BleNearbyDiscoveryService, AdvertisesTheOfferOrTheInvitation)
{
    Fixture f;
    // Before start only stored.
    test::await(f.service.updateIdentity(identity(u"me"_s, u"Renamed"_s), u"10.0.0.3:4000"_s));
    EXPECT_TRUE(f.exchange.calls.isEmpty());
    test::await(f.service.start());
    // An assertion that ends the test, since the lines below index into the list.
    ASSERT_EQ(f.exchange.calls.size(), 3);
    EXPECT_EQ(f.exchange.calls[0], u"listen"_s);
    const auto offer = ConnectionPayload::decodeOffer(
        f.exchange.calls[1].mid(QStringLiteral("advertise ").size()));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->deviceName, u"Renamed"_s);
    EXPECT_EQ(offer->endpoint, u"10.0.0.3:4000"_s);
    EXPECT_EQ(offer->instanceId, u"run-1"_s);
    // The device's own offer carries no expiry.
    EXPECT_FALSE(offer->expiresAt);
    EXPECT_EQ(f.exchange.calls[2], u"scan"_s);

    f.exchange.calls.clear();
    // The invitation goes out trimmed in place of the offer. A change while running repeats the
    // advertising and the scan but does not listen a second time.
    test::await(f.service.updateFaceToFaceGroupInvitePayload(u"  vantrel://connect?invite  "_s));
    EXPECT_EQ(f.exchange.calls, (QStringList{u"advertise vantrel://connect?invite"_s, u"scan"_s}));
    // Blank text means no invitation, so the plain offer returns. The list was not cleared in
    // between: entries 0 and 1 belong to the invitation, and entry 2 is the new advertisement.
    test::await(f.service.updateFaceToFaceGroupInvitePayload(u"   "_s));
    EXPECT_TRUE(ConnectionPayload::decodeOffer(f.exchange.calls[2].mid(10)));
    EXPECT_FALSE(f.exchange.calls[2].contains(u"invite"_s));

    f.exchange.calls.clear();
    test::await(f.service.stop());
    // Payloads are cancelled before the radio is stopped.
    EXPECT_EQ(f.exchange.calls, (QStringList{u"cancel"_s, u"stop"_s}));
}

// Hearing a text is not enough for a device to be emitted; its endpoint must have answered first.
TEST(BleNearbyDiscoveryService, HeardTextsCountOnlyOnceTheirDeviceAnswers)
{
    Fixture f;
    f.answers.insert(u"http://10.0.0.9:4000"_s, u"other"_s);
    f.answers.insert(u"10.0.0.7:5000"_s, u"bare"_s);

    const auto reached = f.hear(offerOf(u"other"_s, u"run-x"_s));
    ASSERT_EQ(reached.size(), 1);
    EXPECT_EQ(reached[0].id, u"other"_s);
    EXPECT_EQ(reached[0].discoverySource, u"bluetooth"_s);
    EXPECT_TRUE(reached[0].expiresWhenStale);
    EXPECT_FALSE(reached[0].faceToFaceGroupCode); // cleared without an invitation

    const auto bare = f.hear(u"10.0.0.7:5000"_s);
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].id, u"bare"_s);
    EXPECT_EQ(f.fetched.last(), u"10.0.0.7:5000"_s);

    // Own offers: this run, or this identity without a run; another run counts.
    EXPECT_TRUE(f.hear(offerOf(u"me"_s, u"run-1"_s)).isEmpty());
    EXPECT_TRUE(f.hear(offerOf(u"me"_s, std::nullopt)).isEmpty());
    // The endpoint answers as "other" and not as "me", so the number of fetches, and not the
    // emitted list, shows that run-2 was not taken for an own offer.
    const qsizetype fetchesBefore = f.fetched.size();
    f.hear(offerOf(u"me"_s, u"run-2"_s));
    EXPECT_EQ(f.fetched.size(), fetchesBefore + 1);

    // An expired offer is not even fetched.
    EXPECT_TRUE(f.hear(offerOf(u"other"_s, u"x"_s, u"10.0.0.9:4000"_s, clockNow)).isEmpty());
    // The expiry equalled the clock, so an offer is already over at the instant of its expiry.
    EXPECT_EQ(f.fetched.size(), fetchesBefore + 1);
    EXPECT_TRUE(f.hear(u"not an offer"_s).isEmpty());
}

// Group details come from the invitation and not from the device that answers. An invitation with
// a hotspot can yield a device even when the fetch does not confirm the host.
TEST(BleNearbyDiscoveryService, InvitationsCarryTheirGroupAndHotspot)
{
    Fixture f;
    f.answers.insert(u"http://10.0.0.9:4000"_s, u"host"_s);
    const auto joined = f.hear(inviteOf(u"host"_s, clockNow.addSecs(300), false));
    ASSERT_EQ(joined.size(), 1);
    // The answer itself said 9999, so the invitation's code has won. It stays text, which keeps
    // the leading zero.
    EXPECT_EQ(joined[0].faceToFaceGroupCode, u"0420"_s);
    EXPECT_EQ(joined[0].faceToFaceGroupSessionId, u"ftf-1"_s);
    EXPECT_EQ(joined[0].faceToFaceGroupName, u"Picnic"_s);
    EXPECT_EQ(joined[0].faceToFaceGroupExpiresAt, clockNow.addSecs(300));

    // The endpoint answers for another device: only a hotspot invitation is
    // emitted, unreached, as its own offer's device.
    f.answers.insert(u"http://10.0.0.9:4000"_s, u"impostor"_s);
    // The insert replaced the earlier entry, so the same endpoint now answers as "impostor" where
    // the invitation names "host".
    EXPECT_TRUE(f.hear(inviteOf(u"host"_s, clockNow.addSecs(300), false)).isEmpty());
    const auto unreached = f.hear(inviteOf(u"host"_s, clockNow.addSecs(300), true));
    ASSERT_EQ(unreached.size(), 1);
    EXPECT_EQ(unreached[0].id, u"host"_s);
    // A source of its own tells this device apart from one that has answered, which is marked
    // "bluetooth".
    EXPECT_EQ(unreached[0].discoverySource, u"bluetooth-hotspot"_s);
    ASSERT_TRUE(unreached[0].temporaryHotspot);
    EXPECT_EQ(unreached[0].temporaryHotspot->ssid, u"AP"_s);
    EXPECT_EQ(unreached[0].faceToFaceGroupCode, u"0420"_s);

    // One second past its expiry, even the hotspot no longer gets the invitation through.
    EXPECT_TRUE(f.hear(inviteOf(u"host"_s, clockNow.addSecs(-1), true)).isEmpty());
}

// Takes the path through the radio's signal instead of calling handlePayload, so it depends on
// start() having connected the service and stop() having cut it off.
TEST(BleNearbyDiscoveryService, HeardPayloadsArriveThroughTheExchange)
{
    Fixture f;
    f.answers.insert(u"http://10.0.0.9:4000"_s, u"other"_s);
    QSignalSpy devices(&f.service, &BleNearbyDiscoveryService::devices);
    test::await(f.service.start());
    f.exchange.hear(offerOf(u"other"_s, u"run-x"_s));
    // The signal gives no task to await, so the test polls until the device has come through the
    // fetch.
    EXPECT_TRUE(test::waitUntil([&] { return devices.size() == 1; }));
    test::await(f.service.stop());
    f.exchange.hear(offerOf(u"other"_s, u"run-x"_s));
    // Gives handling that might have been queued a chance to run, so that the unchanged count
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(devices.size(), 1);
}

// The service over the real channel pair: without a native side on the
// desktop, and against a scripted native side.
TEST(BleNearbyDiscoveryService, ChannelsWithoutNativeSideAreQuiet)
{
    // Nothing is registered for the channel here, so each operation has to finish without a native
    // side and without throwing.
    PlatformBleConnectionExchange exchange;
    BleNearbyDiscoveryService service(
        exchange, identity(u"me"_s), u"run-1"_s, u"10.0.0.2:4000"_s,
        [](QString, DeviceIdentity, std::optional<QString>, QString) -> QCoro::Task<RemoteDevice> {
            throw VantrelError(u"unreachable"_s);
            // Not reached, but the co_return makes the lambda a coroutine, so the exception lands
            // in the returned task and not in the code that calls the lambda.
            co_return RemoteDevice{};
        });
    QSignalSpy devices(&service, &BleNearbyDiscoveryService::devices);
    test::await(service.start());
    test::await(service.refresh());
    test::await(service.updateFaceToFaceGroupInvitePayload(u"invite"_s));
    test::await(service.stop());
    QCoreApplication::processEvents();
    EXPECT_TRUE(devices.isEmpty());
}

TEST(BleNearbyDiscoveryService, ScriptedNativeSideCarriesPayloadsBothWays)
{
    test::PlatformChannelFixture native(u"vantrel/ble_exchange"_s);
    // Empty answers let these three methods succeed.
    native.answer(u"startAdvertising"_s, {});
    native.answer(u"startScanning"_s, {});
    native.answer(u"stop"_s, {});
    PlatformBleConnectionExchange exchange;
    QStringList fetched;
    BleNearbyDiscoveryService service(exchange, identity(u"me"_s), u"run-1"_s, u"10.0.0.2:4000"_s,
                                      [&](QString endpoint, DeviceIdentity, std::optional<QString>,
                                          QString) -> QCoro::Task<RemoteDevice> {
                                          fetched.append(endpoint);
                                          co_return answering(u"other"_s);
                                      });
    QSignalSpy devices(&service, &BleNearbyDiscoveryService::devices);
    test::await(service.start());
    // Listening is missing from this list because it is not a method call on the channel;
    // isListening() shows it below.
    EXPECT_EQ(native.methodsCalled(), (QStringList{u"startAdvertising"_s, u"startScanning"_s}));
    // The arguments of the first call: a map whose single key is "payload".
    const ChannelValue arguments = native.argumentsOf(u"startAdvertising"_s).value(0);
    ASSERT_TRUE(arguments.isMap());
    EXPECT_EQ(arguments.toMap().size(), 1);
    EXPECT_TRUE(ConnectionPayload::decodeOffer(arguments.value(u"payload").toText()));
    EXPECT_TRUE(native.isListening());

    // A number is not a payload. It must be dropped without ending the stream, as the offer right
    // after it still has to arrive.
    native.emitEvent(ChannelValue(qint64(5)));
    native.emitEvent(ChannelValue(offerOf(u"other"_s, u"run-x"_s)));
    ASSERT_TRUE(test::waitUntil([&] { return devices.size() == 1; }));
    // One entry in all, so the number caused no fetch.
    EXPECT_EQ(fetched, QStringList{u"http://10.0.0.9:4000"_s});

    // A platform error ends the operation before its scan.
    native.fail(u"startAdvertising"_s, u"BLUETOOTH_OFF"_s);
    // Completes without throwing: a platform error is swallowed like a missing plugin.
    test::await(service.refresh());
    // The one scan is the one from start().
    EXPECT_EQ(native.methodsCalled().count(u"startScanning"_s), 1);

    test::await(service.stop());
    EXPECT_EQ(native.methodsCalled().last(), u"stop"_s);
    EXPECT_FALSE(native.isListening());
}
