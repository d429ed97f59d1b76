/*
 * Runs the offline peer probe against a fake native channel and checks its state and its log.
 * Tests set the native answers first, then call the probe or emit channel events, and compare the
 * resulting log lines, selected endpoint and connection states. Events reach the probe through the
 * event loop, so the tests wait for a signal or a condition before they look at the outcome.
 */
#include "infrastructure/nearby/google_nearby_transport.h"
#include "infrastructure/nearby/offline_peer_probe.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/platform_channel_fixture.h"
#include "support/temp_folder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// The log without its "[hh:mm:ss] " stamps, oldest first.
QStringList messages(const OfflinePeerProbe &probe)
{
    QStringList lines;
    for (const auto &line : probe.logs()) {
        // In "[12:34:56] Lost e1" the closing bracket is at index 9 and the space at 10, so the
        // message starts at 11.
        EXPECT_TRUE(line.startsWith(u'[') && line.at(9) == u']') << line.toStdString();
        // logs() has the newest line first; prepending turns that round.
        lines.prepend(line.mid(11));
    }
    return lines;
}

struct OfflinePeerProbeTest : ::testing::Test
{
    // Declared before the probe so that the fake channel is there when the transport is made and
    // outlives it on destruction.
    test::PlatformChannelFixture native{u"vantrel/offline_peer/google_nearby"_s};
    OfflinePeerProbe probe{u"Desk"_s, new GoogleNearbyTransport};

    // The answers have to be in place before start() runs, since it makes these calls at once.
    void startWorking()
    {
        native.answer(u"isAvailable"_s, true);
        native.answer(u"startAdvertising"_s, {});
        native.answer(u"startDiscovery"_s, {});
        test::await(probe.start());
    }
    // wait() counts only signals that arrive while it runs, so this relies on the event being
    // delivered later by the event loop. Waiting after each event also keeps the log in the order
    // of the calls. A failed ASSERT leaves this helper but not the calling test.
    void deliver(const ChannelValue &event)
    {
        QSignalSpy changed(&probe, &OfflinePeerProbe::changed);
        native.emitEvent(event);
        ASSERT_TRUE(changed.wait(30000));
    }
};

ChannelValue connection(const QString &endpoint, const QString &state)
{
    return ChannelValue::map(
        {{u"type"_s, u"connection_state"_s}, {u"endpointId"_s, endpoint}, {u"state"_s, state}});
}

ChannelValue found(const QString &endpoint, const QString &name)
{
    return ChannelValue::map(
        {{u"type"_s, u"peer_found"_s}, {u"endpointId"_s, endpoint}, {u"name"_s, name}});
}

} // namespace

TEST(OfflinePeerProbe, WithoutNativeProviderStartLogsTheMissingPlugin)
{
    // No channel fixture exists in this test, so the first native call finds nobody to answer. The
    // error is logged and also thrown on to the caller.
    OfflinePeerProbe probe(u"Desk"_s, new GoogleNearbyTransport);
    EXPECT_THROW(test::await(probe.start()), MissingPluginError);
    const QStringList lines = messages(probe);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"Checking google_nearby"_s);
    EXPECT_TRUE(lines[1].startsWith(u"Start failed: No implementation found for channel"_s));
    EXPECT_FALSE(probe.isStarted());
}

TEST_F(OfflinePeerProbeTest, StartAdvertisesUnderTheProbeServiceAndLogsEvents)
{
    startWorking();
    EXPECT_TRUE(probe.isStarted());
    const auto advertised = native.argumentsOf(u"startAdvertising"_s).at(0);
    EXPECT_EQ(advertised.value(u"serviceId").toText(), u"com.quorlin.vantrel.offline_probe"_s);
    EXPECT_EQ(advertised.value(u"localName").toText(), u"Desk"_s);
    EXPECT_TRUE(advertised.value(u"metadata").value(u"probe").toBool());

    deliver(found(u"e1"_s, u"Phone"_s));
    deliver(found(u"e2"_s, u"Tablet"_s));
    // The first peer found becomes the selection, and finding a second does not move it.
    EXPECT_EQ(probe.selectedEndpoint(), u"e1"_s);
    deliver(connection(u"e2"_s, u"awaiting_acceptance"_s));
    EXPECT_TRUE(probe.needsAcceptance(u"e2"_s));
    deliver(connection(u"e2"_s, u"connected"_s));
    EXPECT_FALSE(probe.needsAcceptance(u"e2"_s));
    // Without totalBytes the log shows just the count, "10"; with it, as in the next event,
    // "10/20".
    deliver(ChannelValue::map({{u"type"_s, u"progress"_s},
                               {u"endpointId"_s, u"e2"_s},
                               {u"payloadId"_s, u"p1"_s},
                               {u"transferredBytes"_s, 10}}));
    deliver(ChannelValue::map({{u"type"_s, u"progress"_s},
                               {u"endpointId"_s, u"e2"_s},
                               {u"payloadId"_s, u"p1"_s},
                               {u"transferredBytes"_s, 10},
                               {u"totalBytes"_s, 20}}));
    // An error event without code or message is logged with default texts for both.
    deliver(ChannelValue::map({{u"type"_s, u"error"_s}}));
    // 0xff is not valid UTF-8, so it shows up in the log as the replacement character U+FFFD.
    deliver(ChannelValue::map({{u"type"_s, u"bytes"_s},
                               {u"endpointId"_s, u"e2"_s},
                               {u"payload"_s, QByteArray("ok\xff")}}));
    deliver(ChannelValue::map({{u"type"_s, u"peer_lost"_s}, {u"endpointId"_s, u"e1"_s}}));
    EXPECT_EQ(probe.selectedEndpoint(), u"e2"_s)
        << "losing the selected peer selects the first left";

    // mid(1) leaves out the "Checking google_nearby" line that start() logs first.
    EXPECT_EQ(
        messages(probe).mid(1),
        QStringList({u"Advertising and scanning"_s, u"Found Phone (e1)"_s, u"Found Tablet (e2)"_s,
                     u"Connection e2: awaiting_acceptance"_s, u"Connection e2: connected"_s,
                     u"Progress p1 from e2: 10"_s, u"Progress p1 from e2: 10/20"_s,
                     u"Error offline_peer_error: Offline peer transport error."_s,
                     u"Received bytes from e2: ok\uFFFD"_s, u"Lost e1"_s}));

    native.answer(u"stop"_s, {});
    test::await(probe.stop());
    EXPECT_FALSE(probe.isStarted());
    // Connection states are dropped on stop, while the peer left after e1 was lost and its
    // selection stay.
    EXPECT_FALSE(probe.connectionStateFor(u"e2"_s));
    EXPECT_EQ(probe.peers().size(), 1) << "stop keeps the peers";
    EXPECT_EQ(probe.selectedEndpoint(), u"e2"_s);
}

TEST_F(OfflinePeerProbeTest, LogKeepsTheNewest120Lines)
{
    startWorking();
    // Start logs two lines and the loop adds 121, making 123. Keeping 120 drops both start lines
    // and "Lost 0", so "Lost 1" is the oldest left.
    for (int i = 0; i < 121; ++i)
        native.emitEvent(ChannelValue::map(
            {{u"type"_s, u"peer_lost"_s}, {u"endpointId"_s, QString::number(i)}}));
    ASSERT_TRUE(test::waitUntil([&] { return probe.logs().first().endsWith(u"Lost 120"_s); }));
    EXPECT_EQ(probe.logs().size(), 120);
    EXPECT_TRUE(probe.logs().last().endsWith(u"Lost 1"_s));
}

TEST_F(OfflinePeerProbeTest, UserActionsLogTheirFailuresAndTheSampleFileHasItsPattern)
{
    // The probe is not started here: connecting and sending a file work from the native answers
    // alone.
    native.fail(u"requestConnection"_s, u"busy"_s, u"Radio busy."_s);
    EXPECT_THROW(test::await(probe.connect(u"e1"_s)), std::exception);
    // The state remains at connecting after the failed request; the failure itself is seen in the
    // exception and the log.
    EXPECT_EQ(probe.connectionStateFor(u"e1"_s), OfflinePeerConnectionState::connecting);
    EXPECT_EQ(messages(probe).last(), u"Connect failed: Radio busy."_s);

    native.answer(u"sendFile"_s, u"p9"_s);
    test::await(probe.sendSampleFile(u"e1"_s));
    EXPECT_EQ(messages(probe).last(), u"Sent sample file payload p9 (65536 bytes)"_s);
    const QString path = native.argumentsOf(u"sendFile"_s).at(0).value(u"path").toText();
    // Takes the name of the file's parent folder, which carries the probe's prefix.
    EXPECT_TRUE(QFileInfo(path).absolutePath().section(u'/', -1).startsWith(u"vantrel_probe_"_s));
    const QByteArray bytes = test::readFile(path);
    ASSERT_EQ(bytes.size(), 65536);
    // The pattern counts from 0 to 250 and starts again, so byte i is i % 251: index 250 holds 250
    // and index 251 holds 0.
    EXPECT_EQ(quint8(bytes[250]), 250);
    EXPECT_EQ(quint8(bytes[251]), 0);

    native.answer(u"stop"_s, {});
    probe.dispose();
    EXPECT_FALSE(QFileInfo::exists(path)) << "sample files go with the probe";
}
