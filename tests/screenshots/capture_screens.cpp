// The conversation while a voice message is being recorded, after a screen
// capture that failed, and after a voice message found no microphone.
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/texts/transfer_strings.h"
#include "sample_data.h"
#include "screenshot_registry.h"
#include "support/recording_dashboard_source.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds one dashboard conversation and shows it at three moments around voice recording and
// screen capture. conversation fills the source with an identity, devices and messages, creates
// the view, selects the first device and only then writes the recording or error fields for the
// Moment into the view's state. No recording or capture takes place; captureCases just picks the
// moment and the sizes.
enum class Moment
{
    recordingVoice,
    captureFailed,
    noMicrophone,
};

QWidget *conversation(const ScreenshotContext &context, Moment moment)
{
    auto source = std::make_shared<test::RecordingDashboardSource>();
    // A reference to the source's own state, so the assignments below reach the dashboard through
    // the source.
    DashboardSnapshot &s = source->state;
    DeviceIdentity identity;
    identity.id = u"local"_s;
    identity.name = u"Workstation"_s;
    identity.platform = u"linux"_s;
    s.identity = identity;
    s.languageCode = transferLanguageCode(context.language);
    s.isStarted = true;
    s.devices = sampleDevices(context.language, context.samples);
    s.messages = sampleConversation(context.language, context.samples);
    // The dashboard's source gets the sample conversation last message first, the reverse of the
    // order in which sampleConversation returns it.
    std::reverse(s.messages.begin(), s.messages.end());

    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    auto *view = new TransferDashboard(source, config);
    TransferDashboard::EntryPoints entry;
    const auto nothing = [] {};
    // Each entry point gets the same empty lambda, so the controls have something to call while
    // nothing is sent or recorded.
    entry.sendMessage = entry.sendFile = entry.sendImage = entry.sendScreenshot = nothing;
    entry.startVoiceRecording = entry.stopVoiceRecordingAndSend = nothing;
    entry.cancelVoiceRecording = nothing;
    view->setEntryPoints(entry);
    view->resize(context.width, 760);
    // Needs at least one sample device, since first() is not allowed on an empty list.
    view->selectDevice(s.devices.first());
    const TransferStrings strings(context.language);
    view->updateState([moment, strings](TransferDashboard::State &state) {
        if (moment == Moment::recordingVoice) {
            state.messageKind = MessageKind::audio;
            state.isRecordingVoice = true;
            // The recording starts at the moment the state is written, so its elapsed time begins
            // at zero.
            state.voiceRecordingStartedAt = QDateTime::currentDateTimeUtc();
            // Only a string in the state; no file is created at this path here.
            state.voiceRecordingPath = u"/tmp/vantrel_voice_a1b2c3/voice-1.m4a"_s;
        } else if (moment == Moment::noMicrophone) {
            state.messageKind = MessageKind::audio;
            // Both fields get the same text: the chained assignment sets voiceError first and
            // copies it to fileError.
            state.fileError = state.voiceError = strings.noMicrophone();
        } else {
            // The message kind is left as it was, unlike in the two voice moments, because a
            // failed screenshot does not belong to the audio composer.
            state.fileError = strings.screenshotFailed();
        }
    });
    return view;
}

QList<ScreenshotCase> captureCases()
{
    // Answers yes at once, as conversation has set all of the state before it returns the view.
    const auto ready = [](QWidget *) { return true; };
    return {
        {u"capture-recording-voice"_s,
         {1180, 420},
         760,
         [](const ScreenshotContext &c) { return conversation(c, Moment::recordingVoice); },
         ready},
        {u"capture-screenshot-failed"_s,
         {1180},
         760,
         [](const ScreenshotContext &c) { return conversation(c, Moment::captureFailed); },
         ready},
        {u"capture-no-microphone"_s,
         {1280, 420},
         760,
         [](const ScreenshotContext &c) { return conversation(c, Moment::noMicrophone); },
         ready},
    };
}

VANTREL_SCREENSHOTS(captureCases);

} // namespace

} // namespace vantrel::screenshots
