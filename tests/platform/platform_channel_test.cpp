/*
 * Drives method and event channels against a scripted native side held in memory. The fixture and
 * the channel find each other by name alone: calls get the scripted answer, error or a
 * missing-plugin failure, and events reach the channel's signals through the event loop. The last
 * test checks the value type that carries arguments and results, and its conversion to and from
 * JSON.
 */
#include "platform/channels/platform_channel.h"
#include "platform/channels/platform_channel_error.h"
#include "platform/channels/platform_event_channel.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/platform_channel_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(PlatformChannel, WithoutNativeSideCallsAndListenersReportMissingPlugin)
{
    // No fixture is set up under this name, so nothing answers.
    PlatformChannel channel(u"vantrel/test_absent"_s);
    EXPECT_THROW(test::await(channel.invokeMethod(u"anything"_s)), MissingPluginError);

    PlatformEventChannel events(u"vantrel/test_absent/events"_s);
    QSignalSpy failed(&events, &PlatformEventChannel::failed);
    events.listen();
    // wait() counts just what arrives after it starts, so the failure must come in a later turn of
    // the event loop, not inside listen().
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(failed.at(0).at(0).toString(), MissingPluginError(events.name()).text());
}

TEST(PlatformChannel, ScriptedNativeSideAnswersFailsAndRecordsCalls)
{
    // The fixture must outlive the calls below, since it holds the script and the record of calls.
    test::PlatformChannelFixture native(u"vantrel/test_scripted"_s);
    native.answer(u"isAvailable"_s, true);
    native.answerWith(u"echo"_s,
                      [](const ChannelValue &arguments) { return arguments.value(u"payload"); });
    native.fail(u"stop"_s, u"busy"_s, u"Provider is busy."_s);

    PlatformChannel channel(u"vantrel/test_scripted"_s);
    EXPECT_TRUE(test::await(channel.invokeMethod(u"isAvailable"_s)).toBool());
    // The length is given because the first byte is zero, which would otherwise end the array at
    // once.
    const QByteArray bytes("\x00\x01\xff", 3);
    const auto echoed = test::await(channel.invokeMethod(
        u"echo"_s, ChannelValue::map({{u"endpointId"_s, u"e1"_s}, {u"payload"_s, bytes}})));
    EXPECT_EQ(echoed.toBytes(), bytes);
    try {
        test::await(channel.invokeMethod(u"stop"_s));
        // Without this a call that succeeded would pass the test unnoticed.
        FAIL() << "expected the provider's error";
    } catch (const PlatformChannelError &error) {
        EXPECT_EQ(error.code(), u"busy"_s);
        EXPECT_EQ(error.text(), u"Provider is busy."_s);
    }
    EXPECT_THROW(test::await(channel.invokeMethod(u"unknownMethod"_s)), MissingPluginError);
    // The call nobody scripted is recorded too, and the order is that of the calls.
    EXPECT_EQ(native.methodsCalled(),
              QStringList({u"isAvailable"_s, u"echo"_s, u"stop"_s, u"unknownMethod"_s}));
    EXPECT_EQ(native.argumentsOf(u"echo"_s).at(0).value(u"endpointId").toText(), u"e1"_s);
}

TEST(PlatformChannel, EventsFlowOnlyWhileListening)
{
    test::PlatformChannelFixture native(u"vantrel/test_events"_s);
    PlatformEventChannel events(u"vantrel/test_events/events"_s);
    QSignalSpy received(&events, &PlatformEventChannel::received);
    QSignalSpy failed(&events, &PlatformEventChannel::failed);

    // Nobody listens yet, so this event is lost; the count of one further down would be two if it
    // were kept for later.
    native.emitEvent(1);
    events.listen();
    EXPECT_TRUE(native.isListening());
    native.emitEvent(ChannelValue::map({{u"type"_s, u"peer_found"_s}}));
    native.emitError(u"code"_s, u"Native failure."_s);
    EXPECT_EQ(received.count(), 0) << "delivery is queued to a later turn";
    // The error was sent after the event, so once it has arrived the event must be there as well.
    ASSERT_TRUE(test::waitUntil([&] { return failed.count() == 1; }));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<ChannelValue>().value(u"type").toText(), u"peer_found"_s);
    EXPECT_EQ(failed.at(0).at(0).toString(), u"Native failure."_s);

    events.cancel();
    EXPECT_FALSE(native.isListening());
    native.emitEvent(2);
    // Gives a wrongly queued event its turn to arrive; without it the count would stay at one
    // whatever cancel() did.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 1);
}

TEST(ChannelValue, MapsKeepOrderAndConvertToAndFromJson)
{
    const auto json =
        parseJson(std::string_view(R"({"b":1,"a":[true,null,2.5,"x"],"c":{"k":"v"}})"));
    const auto value = ChannelValue::fromJson(json);
    ASSERT_TRUE(value.isMap());
    // "b" comes first in the text and must stay first, though "a" sorts before it.
    EXPECT_EQ(value.toMap().at(0).first.toText(), u"b"_s);
    // 1 stays an integer and 2.5 a double; the kinds are not merged into one number type.
    EXPECT_TRUE(value.value(u"b").isInt());
    EXPECT_TRUE(value.value(u"a").toList().at(2).isDouble());
    EXPECT_EQ(value.value(u"c").value(u"k").toText(), u"v"_s);
    EXPECT_EQ(compactJson(value.toJson()), compactJson(json));
    EXPECT_TRUE(value.value(u"missing").isNull());
    EXPECT_EQ(ChannelValue(qint64(7)).textForm(), u"7"_s);
    // Replaces the value under a key that is already there.
    EXPECT_EQ(value.with(u"b"_s, 2).value(u"b").toInt(), 2);
}
