// Call media: two real webrtcbin sessions in this process negotiate over the
// JSON forms the call machines carry and hear each other's test tone; the
// disconnection rule on a fake clock; the candidate form; the call window
// channel with and without a native side.
#include "infrastructure/call_window/platform_call_window_control.h"
#include "infrastructure/media/lan_call_connection_watch.h"
#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/call_media_fixture.h"
#include "support/fake_clock.h"
#include "support/platform_channel_fixture.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The two sides send different tones, so hearing the right one shows that the sound came from the
// peer and not from the side's own source.
TEST(LanCallMedia, TwoAudioSessionsConnectAndHearEachOthersTone)
{
    QString missing;
    // Needs the GStreamer elements at run time, so a machine without them skips the test and names
    // the missing one.
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
        GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
    CallMediaPeer caller;
    CallMediaPeer callee;
    caller.open(LanCallKind::audio, 440);
    callee.open(LanCallKind::audio, 1000);
    // Stops here if the connection fails, since the waits below depend on media flowing. The
    // caller's diagnostics show how far it got.
    ASSERT_TRUE(negotiate(caller, callee)) << caller.diagnostics.join(u", "_s).toStdString();

    // The meter has no frequency when it detects no tone, and the message then prints -1.
    EXPECT_TRUE(hearsTone(*callee.meter, 440)) << callee.meter->frequency().value_or(-1);
    EXPECT_TRUE(hearsTone(*caller.meter, 1000)) << caller.meter->frequency().value_or(-1);
    EXPECT_TRUE(callee.diagnostics.contains(u"media.remote_track.audio"_s));
    EXPECT_FALSE(callee.session->hasRemoteVideo());
    EXPECT_EQ(callee.session->remoteRenderer(), nullptr);
    EXPECT_EQ(callee.session->localRenderer(), nullptr);

    // A muted microphone sends silence.
    await(caller.session->setMuted(true));
    EXPECT_TRUE(caller.session->isMuted());
    // Polls instead of checking once, because sound sent before the mute may still be arriving.
    EXPECT_TRUE(waitUntil([&] { return !callee.meter->frequency(); }, 20s));

    await(caller.session->close());
    // Closing twice must be harmless, and a deliberate close must not be reported as a connection
    // failure.
    await(caller.session->close());
    EXPECT_TRUE(caller.failures.isEmpty());
    try {
        // Uses a real candidate from the peer, so the error can only come from the closed state
        // and not from unreadable input.
        await(caller.session->addCandidate(callee.localCandidates.first()));
        ADD_FAILURE() << "a closed session took a candidate";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Call media session is not initialized.");
    }
    await(callee.session->close());
}

// Without a camera a video call still negotiates its video sender (the camera
// or the screen can come later without a new offer), and the peer's remote
// renderer gets its frames.
TEST(LanCallMedia, AVideoCallWithoutACameraStillNegotiatesAndSendsVideo)
{
    QString missing;
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
        GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
    CallMediaPeer caller;
    CallMediaPeer callee;
    // Only the callee gets a test camera. The caller has none, and its missing preview below
    // follows from that.
    caller.open(LanCallKind::video, 440);
    callee.open(LanCallKind::video, 600, true);
    EXPECT_FALSE(caller.session->isCameraEnabled());
    EXPECT_TRUE(caller.diagnostics.contains(u"media.camera.unavailable"_s));
    EXPECT_TRUE(caller.diagnostics.contains(u"media.video_sender.ready_without_camera"_s));
    EXPECT_TRUE(callee.diagnostics.contains(u"media.camera.ready"_s));
    EXPECT_EQ(caller.session->localRenderer(), nullptr);
    ASSERT_NE(callee.session->localRenderer(), nullptr);
    EXPECT_FALSE(caller.session->canSwitchCamera());

    ASSERT_TRUE(negotiate(caller, callee));
    // The remote renderer is null until the peer's video arrives, and even then its frame stays
    // null until the first picture. The two waits keep these stages apart, so a failure shows
    // which one was not reached.
    ASSERT_TRUE(waitUntil([&] { return caller.session->remoteRenderer() != nullptr; }, 20s));
    LanCallVideoRenderer *remote = caller.session->remoteRenderer();
    ASSERT_TRUE(waitUntil([&] { return !remote->frame().isNull(); }, 20s));
    EXPECT_EQ(remote->frame().size(), QSize(960, 540));
    // Each side hears the other on its own schedule.
    EXPECT_TRUE(waitUntil([&] { return callee.session->hasRemoteVideo(); }, 20s));

    try {
        // Turning the camera on must fail with a clear text and leave the state off, so the call
        // window cannot show a camera that is not running.
        await(caller.session->setCameraEnabled(true));
        ADD_FAILURE() << "a camera opened on a machine without one";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Camera video track is not available.");
    }
    EXPECT_FALSE(caller.session->isCameraEnabled());
    await(callee.session->setCameraEnabled(false));
    EXPECT_FALSE(callee.session->isCameraEnabled());
    await(caller.session->close());
    await(callee.session->close());
}

// A machine without a microphone: none is named, or the audio auto-detection
// hands out one that fails once it streams. The call opens with silence in
// its place, says so, and the rest of its media flows: both sides see video.
TEST(LanCallMedia, AMissingMicrophoneIsReplacedBySilenceAndTheVideoStillFlows)
{
    QString missing;
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
        GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
    for (const QString &microphone : {brokenMicrophone, QString()}) {
        SCOPED_TRACE(microphone.toStdString());
        CallMediaPeer caller;
        CallMediaPeer callee;
        // Starts from the normal test devices and swaps only the microphone. This has to happen
        // before openWith, which takes the devices. The caller's meter is still attached, so it
        // can go on hearing the callee.
        LanCallMediaDevices devices = testCallDevices(440, caller.meter);
        devices.microphone = microphone;
        caller.openWith(LanCallKind::video, devices);
        callee.open(LanCallKind::video, 600);
        EXPECT_TRUE(caller.session->isMicrophoneMissing());
        EXPECT_TRUE(caller.diagnostics.contains(u"media.microphone.unavailable"_s));
        EXPECT_TRUE(caller.session->isCameraMissing());
        EXPECT_FALSE(callee.session->isMicrophoneMissing());

        ASSERT_TRUE(negotiate(caller, callee));
        for (CallMediaPeer *side : {&caller, &callee}) {
            ASSERT_TRUE(waitUntil([&] { return side->session->remoteRenderer() != nullptr; }, 20s));
            LanCallVideoRenderer *remote = side->session->remoteRenderer();
            EXPECT_TRUE(waitUntil([&] { return !remote->frame().isNull(); }, 20s));
        }
        // A missing microphone affects only what the caller sends; it still receives the callee's
        // 600 Hz tone.
        EXPECT_TRUE(hearsTone(*caller.meter, 600));
        // A second of what the caller sends: silence.
        const qint64 heard = callee.meter->receivedSamples();
        // Waits for samples, because a stream that never started would also show no frequency.
        // Counting begins at the current total: with 96000 samples already received, the wait ends
        // above 144000, one second later at 48 kHz.
        ASSERT_TRUE(
            waitUntil([&] { return callee.meter->receivedSamples() > heard + 48000; }, 20s));
        EXPECT_FALSE(callee.meter->frequency());
        await(caller.session->close());
        await(callee.session->close());
    }
}

// The screen replaces the video sender's source in place; a camera-less call
// goes back to an empty preview when sharing stops.
TEST(LanCallMedia, ScreenSharingSwitchesTheSentVideoWithoutANewOffer)
{
    QString missing;
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
        GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
    CallMediaPeer sharer;
    CallMediaPeer viewer;
    // The sharer has a screen source but no camera, so what the viewer sees before and during
    // sharing differs clearly.
    sharer.open(LanCallKind::video, 440, false, true);
    viewer.open(LanCallKind::video, 600);
    ASSERT_TRUE(negotiate(sharer, viewer));
    ASSERT_TRUE(waitUntil([&] { return viewer.session->remoteRenderer() != nullptr; }, 20s));
    LanCallVideoRenderer *remote = viewer.session->remoteRenderer();
    // No camera: black frames go out.
    ASSERT_TRUE(waitUntil([&] { return !remote->frame().isNull(); }, 20s));
    // The middle of the 960 by 540 frame.
    EXPECT_EQ(remote->frame().pixel(480, 270), qRgb(0, 0, 0));

    await(sharer.session->startScreenShare());
    EXPECT_TRUE(sharer.session->isScreenSharing());
    ASSERT_NE(sharer.session->localRenderer(), nullptr);
    // A second start while sharing must do nothing; an unchanged number of diagnostics shows that
    // the source was not switched again.
    const qsizetype recorded = sharer.diagnostics.size();
    await(sharer.session->startScreenShare());
    EXPECT_EQ(sharer.diagnostics.size(), recorded);
    // The snow pattern arrives: some pixel is no longer black.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Takes one copy of the frame so that both pixels belong to the same picture. Two are
            // checked because either could be black by chance in a random pattern.
            const QImage frame = remote->frame();
            return !frame.isNull() && (frame.pixel(100, 100) != qRgb(0, 0, 0) ||
                                       frame.pixel(500, 300) != qRgb(0, 0, 0));
        },
        20s));

    await(sharer.session->stopScreenShare());
    EXPECT_FALSE(sharer.session->isScreenSharing());
    EXPECT_EQ(sharer.session->localRenderer(), nullptr);
    EXPECT_TRUE(sharer.diagnostics.contains(u"media.screen_share.stopped"_s));
    await(sharer.session->close());
    await(viewer.session->close());
}

TEST(LanCallMedia, OperationsTheCallKindDoesNotAllowFailWithTheirTexts)
{
    QString missing;
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
        GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
    CallMediaPeer side;
    side.open(LanCallKind::audio, 440);
    // Runs a step to its end and returns the text of its StateError, or an empty string if it
    // succeeded, so an operation that wrongly works shows up as a text mismatch. Other exceptions
    // escape and fail the test.
    const auto failure = [](QCoro::Task<void> task) {
        try {
            await(std::move(task));
        } catch (const StateError &error) {
            return error.text();
        }
        return QString();
    };
    EXPECT_EQ(failure(side.session->startScreenShare()),
              u"Screen sharing is not available for this call.");
    EXPECT_EQ(failure(side.session->switchCamera()),
              u"Camera switching is not available for this call.");
    // The JSON has the right shape but its sdp text cannot be parsed, so this reaches the parsing
    // error and not a missing key.
    EXPECT_EQ(failure(side.session->acceptAnswer(Json{{"type", "answer"}, {"sdp", "nonsense"}})),
              u"The session description could not be read.");
    await(side.session->setSpeakerOn(true));
    EXPECT_TRUE(side.session->isSpeakerOn());
    EXPECT_TRUE(side.diagnostics.contains(u"media.speaker.enabled"_s));
    await(side.session->close());
    // createOffer returns a value, so a small coroutine wraps it into the Task<void> that the
    // helper takes. The lambda object must outlive its coroutine, which holds here because the
    // helper finishes within the same expression.
    EXPECT_EQ(failure([&]() -> QCoro::Task<void> { co_await side.session->createOffer(); }()),
              u"Call media session is not initialized.");
}

// Steps still waiting on the media when the session closes (a peer hanging
// up mid-negotiation) end, answered or failed, instead of holding the call
// steps queued behind them for good.
TEST(LanCallMedia, StepsPendingWhenTheSessionClosesEnd)
{
    QString missing;
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
        GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
    // Whether the offer or the close gets ahead depends on timing, so a few rounds give both
    // orders a chance.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CallMediaPeer caller;
        caller.open(LanCallKind::audio, 440);
        // A QCoro task starts running when it is called, so the offer is already under way when
        // close begins. Awaiting it before calling close would remove the overlap under test.
        auto offering = caller.session->createOffer();
        auto closing = caller.session->close();
        // An offer that completes and a StateError are both fine; what matters is that the wait
        // ends.
        try {
            await(std::move(offering), 60s);
        } catch (const StateError &) {
        }
        await(std::move(closing), 60s);
    }
}

TEST(LanCallConnectionWatch, ADisconnectionFailsOnlyWhenItLastsSixSeconds)
{
    struct Case
    {
        const char *name;
        // The ICE states are all fed in before the peer states, and only then does the clock move.
        QStringList ice;
        QStringList peer;
        std::chrono::milliseconds wait;
        QStringList failures;
    };
    // The limit is inclusive: 6 s reports the cut and 5999 ms does not. One failure is reported
    // per connection, so a second failed state adds nothing. In the last case the peer's failure
    // comes first, and the pending disconnection must not add another when the clock passes six
    // seconds.
    const QList<Case> cases{
        {"short cut", {u"disconnected"_s, u"connected"_s}, {}, 10s, {}},
        {"lasting cut", {u"disconnected"_s}, {}, 6s, {u"WebRTC ICE connection disconnected"_s}},
        {"not quite six seconds", {u"disconnected"_s}, {}, 5999ms, {}},
        {"peer state recovers the ICE cut", {u"disconnected"_s}, {u"connected"_s}, 10s, {}},
        {"failed at once, once",
         {u"failed"_s},
         {u"failed"_s},
         0ms,
         {u"WebRTC ICE connection failed"_s}},
        {"failure after a cut",
         {u"disconnected"_s},
         {u"failed"_s},
         10s,
         {u"WebRTC connection failed"_s}},
    };
    for (const Case &c : cases) {
        // Each case gets its own clock and watch, since a failure already reported would silence
        // later ones.
        auto clock = std::make_shared<FakeClock>();
        QStringList failures;
        QStringList diagnostics;
        LanCallMediaCallbacks callbacks;
        callbacks.onConnectionFailure = [&](QString failure) { failures.append(failure); };
        callbacks.onDiagnostic = [&](QString name, std::optional<QString>) {
            diagnostics.append(name);
        };
        LanCallConnectionWatch watch(clock, callbacks);
        for (const QString &state : c.ice)
            watch.iceConnectionState(state);
        for (const QString &state : c.peer)
            watch.connectionState(state);
        clock->advance(c.wait);
        EXPECT_EQ(failures, c.failures) << c.name;
        // Reads the first ICE state, so each case needs at least one.
        EXPECT_EQ(diagnostics.first(), u"media.ice_state."_s + c.ice.first()) << c.name;
    }

    // Closed: nothing more is reported.
    auto clock = std::make_shared<FakeClock>();
    int failures = 0;
    LanCallMediaCallbacks callbacks;
    callbacks.onConnectionFailure = [&](QString) { ++failures; };
    LanCallConnectionWatch watch(clock, callbacks);
    // Starts the six-second wait, which close must cancel. Advancing 10 s would otherwise report
    // it, and the failed state afterwards checks that direct reports stop as well.
    watch.connectionState(u"disconnected"_s);
    watch.close();
    clock->advance(10s);
    watch.connectionState(u"failed"_s);
    EXPECT_EQ(failures, 0);
}

TEST(LanCallCandidate, TheLineIndexIsAnIntegerOrADecimalText)
{
    struct Case
    {
        Json json;
        std::optional<int> index;
    };
    // A text that is not a number gives no index instead of 0, because 0 is a valid line index, as
    // the second case shows.
    const QList<Case> cases{
        {Json{{"candidate", "candidate:1"}, {"sdpMLineIndex", 1}}, 1},
        {Json{{"candidate", "candidate:1"}, {"sdpMLineIndex", "0"}}, 0},
        {Json{{"candidate", "candidate:1"}, {"sdpMLineIndex", "first"}}, std::nullopt},
        {Json{{"candidate", "candidate:1"}}, std::nullopt},
    };
    for (const Case &c : cases) {
        const LanCallCandidate candidate = LanCallCandidate::fromJson(c.json);
        EXPECT_EQ(candidate.sdpMLineIndex, c.index) << compactJson(c.json).toStdString();
        EXPECT_EQ(candidate.candidate, u"candidate:1");
    }
    LanCallCandidate written;
    written.candidate = u"candidate:2"_s;
    // Unset fields are written as null and not left out, and the exact text also fixes the order
    // of the keys.
    EXPECT_EQ(compactJson(written.toJson()),
              R"({"candidate":"candidate:2","sdpMid":null,"sdpMLineIndex":null})");
}

TEST(PlatformCallWindowControl, WithoutANativeSideNothingHappens)
{
    PlatformCallWindowControl control;
    // With nobody to answer, the request counts as refused and does not throw, and the state call
    // still completes.
    EXPECT_FALSE(await(control.enterFloatingCallWindow()));
    await(control.setCallWindowState(true, true));
}

TEST(PlatformCallWindowControl, TheNativeSideGetsBothKeysAndAnswers)
{
    PlatformChannelFixture native(u"vantrel/call_window"_s);
    // An empty answer is enough for the state calls, whose result is not used.
    native.answer(u"setCallWindowState"_s, ChannelValue());
    PlatformCallWindowControl control;
    await(control.setCallWindowState(true, false));
    await(control.setCallWindowState(false, false));
    // Calls are recorded in the order they were made. The size is asserted first because the
    // entries are then read by index.
    const QList<ChannelValue> states = native.argumentsOf(u"setCallWindowState"_s);
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0], ChannelValue::map({{u"active"_s, ChannelValue(true)},
                                            {u"video"_s, ChannelValue(false)}}));
    EXPECT_EQ(states[1].value(u"active"), ChannelValue(false));

    // Each new answer replaces the one before. Only an explicit true means that the window floats;
    // an empty answer counts as false. An error from the native side is passed on as an exception,
    // unlike a missing native side, which just gives false.
    native.answer(u"enterFloatingCallWindow"_s, ChannelValue());
    EXPECT_FALSE(await(control.enterFloatingCallWindow()));
    native.answer(u"enterFloatingCallWindow"_s, ChannelValue(true));
    EXPECT_TRUE(await(control.enterFloatingCallWindow()));
    native.fail(u"enterFloatingCallWindow"_s, u"BROKEN"_s);
    EXPECT_ANY_THROW(await(control.enterFloatingCallWindow()));
}
