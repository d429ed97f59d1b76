/*
 * Checks how the Google and Huawei nearby transports translate between native channel values and
 * typed peer events, arguments and errors. The first tests call the event parser directly with
 * hand-made maps. The others put a fake native side on the transport's channel, or leave it out on
 * purpose, and look at the arguments sent, the values returned and the signals raised. The channel
 * name has to fit the transport under test, or its calls would find no native side.
 */
#include "infrastructure/nearby/google_nearby_transport.h"
#include "infrastructure/nearby/huawei_nearby_transport.h"
#include "platform/channels/platform_channel_error.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/platform_channel_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// The transport kind is passed in beside the map, because the event maps do not say which
// transport they came from.
std::optional<OfflinePeerEvent> read(const ChannelValue &map,
                                     OfflinePeerTransportKind kind = OfflinePeerTransportKind::googleNearby)
{
    return offlinePeerEventFromJson(map, kind);
}

} // namespace

TEST(NearbyTransport, ConnectionStatesReadOnlyExactWireNames)
{
    const struct
    {
        ChannelValue state;
        OfflinePeerConnectionState expected;
    } cases[] = {
        {u"awaiting_acceptance"_s, OfflinePeerConnectionState::awaitingAcceptance},
        {u"connected"_s, OfflinePeerConnectionState::connected},
        {u"AWAITING_ACCEPTANCE"_s, OfflinePeerConnectionState::failed},
        {u"accepted"_s, OfflinePeerConnectionState::failed},
        {{}, OfflinePeerConnectionState::failed},
    };
    // An unknown, differently cased or missing state still produces an event, with the state
    // failed, so a listener hears about the connection either way.
    for (const auto &testCase : cases) {
        auto map = ChannelValue::map({{u"type"_s, u"connection_state"_s}, {u"endpointId"_s, u"e1"_s}});
        // A null state stands for a map without the key. with() returns the extended map, so the
        // result has to be assigned back.
        if (!testCase.state.isNull())
            map = map.with(u"state"_s, testCase.state);
        const auto event = read(map);
        // Has to stop the test on failure, since std::get below throws if the event is of another
        // type.
        ASSERT_TRUE(event && std::holds_alternative<OfflinePeerConnectionChanged>(*event));
        EXPECT_EQ(std::get<OfflinePeerConnectionChanged>(*event).state, testCase.expected)
            << testCase.state.textForm().toStdString();
    }
}

TEST(NearbyTransport, EventMapsFillDefaultsAndRefuseBadTypes)
{
    // Uses the kind that is not the helper's default, so the "huawei_nearby" in the JSON below can
    // only come from the argument.
    const auto found = read(ChannelValue::map({{u"type"_s, u"peer_found"_s}, {u"endpointId"_s, u"e1"_s}}),
                            OfflinePeerTransportKind::huaweiNearby);
    ASSERT_TRUE(found);
    const auto &peer = std::get<OfflinePeerFound>(*found).peer;
    EXPECT_EQ(peer.name, u"Nearby device"_s);
    EXPECT_EQ(compactJson(peer.toJson()),
              QByteArray(R"({"endpointId":"e1","name":"Nearby device","transport":"huawei_nearby"})"));

    const auto error = read(ChannelValue::map({{u"type"_s, u"error"_s}}));
    ASSERT_TRUE(error);
    const auto &transportError = std::get<OfflinePeerTransportError>(*error);
    EXPECT_EQ(transportError.code, u"offline_peer_error"_s);
    EXPECT_EQ(transportError.message, u"Offline peer transport error."_s);
    EXPECT_FALSE(transportError.endpointId);

    const auto progress = read(ChannelValue::map(
        {{u"type"_s, u"progress"_s}, {u"endpointId"_s, u"e1"_s}, {u"payloadId"_s, u"p"_s}}));
    ASSERT_TRUE(progress);
    // A missing count of transferred bytes reads as 0, but a missing total stays empty, which
    // keeps an unknown size apart from a size of zero.
    EXPECT_EQ(std::get<OfflinePeerTransferProgress>(*progress).transferredBytes, 0);
    EXPECT_FALSE(std::get<OfflinePeerTransferProgress>(*progress).totalBytes);

    // An unknown type is no error: the parser returns nothing and the caller can skip it.
    EXPECT_FALSE(read(ChannelValue::map({{u"type"_s, u"hello"_s}})));
    // There is no default for a missing payload, so this is refused.
    EXPECT_THROW(read(ChannelValue::map({{u"type"_s, u"bytes"_s}, {u"endpointId"_s, u"e1"_s}})),
                 FormatError);
    // A missing name gets a default, as above, but a name of the wrong type is refused.
    EXPECT_THROW(read(ChannelValue::map({{u"type"_s, u"peer_found"_s},
                                         {u"endpointId"_s, u"e1"_s},
                                         {u"name"_s, 5}})),
                 FormatError);
}

TEST(NearbyTransport, CallsUseTheDocumentedChannelMethodsAndArguments)
{
    test::PlatformChannelFixture native(u"vantrel/offline_peer/google_nearby"_s);
    native.answer(u"startAdvertising"_s, {});
    native.answer(u"sendBytes"_s, {});
    native.answer(u"sendFile"_s, u"payload-7"_s);
    GoogleNearbyTransport transport;

    test::await(transport.startAdvertising(u"svc"_s, u"Desk"_s, ChannelValue::map({{u"probe"_s, true}})));
    // The native side answers null here, which comes back as a null string and not as an error. A
    // file transfer returns the payload id it was given.
    EXPECT_EQ(test::await(transport.sendBytes(u"e1"_s, QByteArray("hi"))), QString());
    EXPECT_EQ(test::await(transport.sendFile(u"e1"_s, u"/tmp/f.bin"_s)), u"payload-7"_s);
    // The comparison is on text, so it fixes the order of the keys as well as their names.
    EXPECT_EQ(native.argumentsOf(u"startAdvertising"_s).at(0).toJson().dump(),
              R"({"serviceId":"svc","localName":"Desk","metadata":{"probe":true}})");
    const auto sent = native.argumentsOf(u"sendBytes"_s).at(0);
    EXPECT_EQ(sent.value(u"endpointId").toText(), u"e1"_s);
    // The payload travels as raw bytes, not as text.
    EXPECT_EQ(sent.value(u"payload").toBytes(), QByteArray("hi"));
    EXPECT_EQ(native.argumentsOf(u"sendFile"_s).at(0).value(u"path").toText(), u"/tmp/f.bin"_s);
}

TEST(NearbyTransport, AvailabilityDiagnosticFallsBackOnlyForMissingMethodOrNull)
{
    test::PlatformChannelFixture native(u"vantrel/offline_peer/huawei_nearby"_s);
    HuaweiNearbyTransport transport;
    // Only isAvailable has an answer so far. The diagnostic method is missing on the native side,
    // so the result is built from the plain yes or no, without a message and with empty details.
    native.answer(u"isAvailable"_s, true);
    auto availability = test::await(transport.availabilityDiagnostic());
    EXPECT_TRUE(availability.available);
    EXPECT_FALSE(availability.message);
    EXPECT_TRUE(availability.details.toMap().isEmpty());

    // A channel map may have keys that are not text, here the integer 1, which JSON cannot hold.
    ChannelValue::Map inner{{ChannelValue(1), ChannelValue(u"one"_s)}};
    native.answer(u"availabilityDiagnostic"_s,
                  ChannelValue::map({{u"available"_s, u"true"_s},
                                     {u"reasonCode"_s, u"location_off"_s},
                                     {u"details"_s, ChannelValue::map({{u"byKey"_s, ChannelValue(inner)},
                                                                       {u"list"_s, ChannelValue::List{ChannelValue(inner)}}})}}));
    availability = test::await(transport.availabilityDiagnostic());
    // The native side sent the text "true", which is not converted to a boolean.
    EXPECT_FALSE(availability.available) << "only the boolean true counts";
    EXPECT_EQ(availability.reasonCode, u"location_off"_s);
    // Keys are turned into text at depth, both in a map within a map and in a map within a list.
    EXPECT_EQ(availability.details.toJson().dump(), R"({"byKey":{"1":"one"},"list":[{"1":"one"}]})");
    EXPECT_TRUE(availability.details.value(u"byKey").toMap().at(0).first.isText());

    // A real error from the diagnostic has to reach the caller. Falling back to isAvailable, which
    // still answers true, would hide the denied permission.
    native.fail(u"availabilityDiagnostic"_s, u"denied"_s, u"Permission denied."_s);
    EXPECT_THROW(test::await(transport.availabilityDiagnostic()), PlatformChannelError);
}

TEST(NearbyTransport, WithoutNativeSideEveryCallIsMissingPlugin)
{
    GoogleNearbyTransport transport;
    EXPECT_THROW(test::await(transport.isAvailable()), MissingPluginError);
    // The fallback does not help here, because isAvailable has no native side either.
    EXPECT_THROW(test::await(transport.availabilityDiagnostic()), MissingPluginError);
    EXPECT_THROW(test::await(transport.sendBytes(u"e"_s, {})), MissingPluginError);
}

TEST(NearbyTransport, EventStreamTypesMapsDropsOthersAndReportsBadOnes)
{
    test::PlatformChannelFixture native(u"vantrel/offline_peer/google_nearby"_s);
    GoogleNearbyTransport transport;
    // Making the transport must not open the event stream; connecting to its signals does, as the
    // check after the two spies shows.
    EXPECT_FALSE(native.isListening());
    QSignalSpy events(&transport, &OfflinePeerTransport::eventReceived);
    QSignalSpy failures(&transport, &OfflinePeerTransport::eventFailed);
    EXPECT_TRUE(native.isListening()) << "listening starts with the first listener";

    // Of the four events, the text and the unknown type are dropped silently, the bytes event
    // without a payload is reported as a failure, and the last one is delivered.
    native.emitEvent(u"not a map"_s);
    native.emitEvent(ChannelValue::map({{u"type"_s, u"hello"_s}}));
    native.emitEvent(ChannelValue::map({{u"type"_s, u"bytes"_s}, {u"endpointId"_s, u"e1"_s}}));
    native.emitEvent(ChannelValue::map(
        {{u"type"_s, u"bytes"_s}, {u"endpointId"_s, u"e1"_s}, {u"payload"_s, QByteArray("x")}}));
    // The good event is sent last, so once it has arrived the three before it have been handled
    // and the failure count can be checked without another wait.
    ASSERT_TRUE(test::waitUntil([&] { return events.count() == 1; }));
    EXPECT_EQ(failures.count(), 1);
    // The first at(0) picks the signal, the second its first argument, which is held as a
    // QVariant.
    const auto event = events.at(0).at(0).value<OfflinePeerEvent>();
    EXPECT_EQ(std::get<OfflinePeerBytesReceived>(event).payload, QByteArray("x"));
}
