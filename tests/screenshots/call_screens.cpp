// The call windows over the chat dashboard: an incoming call, a connected
// video call with both videos, the mini window, the compact bar with the
// keyboard open, a failed voice call and the full-screen dialog.
#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/dashboard/calls/call_windows.h"
#include "presentation/dashboard/calls/fullscreen_call_dialog.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "sample_data.h"
#include "screenshot_registry.h"
#include "support/recording_call_window_source.h"
#include "support/recording_dashboard_source.h"

#include <QDir>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds pictures of the call windows from prepared state, with fake media and no real call.
// callCases ties each picture name to its sizes and a builder. callOverDashboard sets up a
// dashboard, fills a call source as the Scene asks, puts CallWindows on top and refreshes them
// last, while fullscreen hands its state straight to a dialog. Both draw the call from sampleCall
// and the two videos from sampleMedia.
enum class Scene
{
    incoming,
    connected,
    minimized,
    compactBar,
    failed,
};

// The peer's picture: the sample photo; the own: a plain drawn scene.
QImage remoteFrame(const ScreenshotContext &context)
{
    // A missing or undecodable photo gives a null image. The flat fill takes its place, so the
    // remote video still has a frame of the expected size.
    QImage photo(QDir(context.samples).filePath(u"photo.jpg"_s));
    if (photo.isNull()) {
        photo = QImage(960, 540, QImage::Format_RGB32);
        photo.fill(QColor(0x3B5B7A));
    }
    // Expanding covers 960x540 but does not crop, so the frame can be larger on one side: a
    // 1600x1200 photo becomes 960x720. The flat fallback keeps its size.
    return photo.scaled(960, 540, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage localFrame()
{
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wall(0, 0, 0, 180);
    wall.setColorAt(0, QColor(0xD8CFC4));
    wall.setColorAt(1, QColor(0x9C8F80));
    // A new QImage of this format holds undefined pixels, so the gradient has to cover the whole
    // rectangle before anything else is drawn.
    painter.fillRect(image.rect(), wall);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4A3B30));
    painter.drawEllipse(QPointF(160, 78), 34, 40);
    painter.setBrush(QColor(0x2F4858));
    // The shoulders run from y = 122 to 202 in an image 180 high. The lowest 22 rows are clipped,
    // so the figure runs out of the bottom edge.
    painter.drawRoundedRect(QRectF(96, 122, 128, 80), 40, 40);
    return image;
}

LanCallSession sampleCall(const ScreenshotContext &context, LanCallKind kind,
                          LanCallDirection direction, LanCallStatus status)
{
    LanCallSession call = test::callOf(kind, direction, status);
    call.deviceName = sampleTexts(context.language).peerName;
    // 4 * 60 + 27 puts the start 267 seconds back, a call of 4 minutes 27 seconds. Counting from
    // the current time keeps that length the same on each run, where a fixed date would make it
    // grow.
    call.startedAt = QDateTime::currentDateTime().addSecs(-(4 * 60 + 27));
    return call;
}

test::FakeCallMedia *sampleMedia(const ScreenshotContext &context, QObject *owner)
{
    auto *media = new test::FakeCallMedia(LanCallKind::video);
    // The owner deletes the media together with itself. Callers keep only the raw pointer in the
    // call state, so the owner must be the widget that shows the call.
    media->setParent(owner);
    media->showRemote(remoteFrame(context));
    media->showLocal(localFrame());
    return media;
}

QWidget *callOverDashboard(const ScreenshotContext &context, Scene scene)
{
    auto board = std::make_shared<test::RecordingDashboardSource>();
    board->state.languageCode = transferLanguageCode(context.language);
    board->state.isStarted = true;
    board->state.devices = sampleDevices(context.language, context.samples);
    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    auto *view = new TransferDashboard(board, config);
    view->resize(context.width, 760);
    // first() must not be called on an empty list, so without sample devices the dashboard stays
    // unselected.
    if (!board->state.devices.isEmpty())
        view->selectDevice(board->state.devices.first());

    auto calls = std::make_shared<test::RecordingCallWindowSource>();
    // A reference into the shared source: what the switch writes here is what CallWindows finds
    // through calls, with no copy to hand back.
    CallWindowState &state = calls->state;
    switch (scene) {
    case Scene::incoming:
        state.call = sampleCall(context, LanCallKind::video, LanCallDirection::incoming,
                                LanCallStatus::ringing);
        break;
    // These three scenes share one active video call. They part only below, where the compact bar
    // gets a keyboard inset and the mini window a change in the dashboard state.
    case Scene::connected:
    case Scene::minimized:
    case Scene::compactBar:
        state.call = sampleCall(context, LanCallKind::video, LanCallDirection::outgoing,
                                LanCallStatus::active);
        state.media = sampleMedia(context, view);
        state.flags = {
            .hasMedia = true, .isSpeakerOn = true, .canSwitchCamera = true, .canShareScreen = true};
        break;
    // No media and no flags are set here, so the failed call carries just the session and its
    // message.
    case Scene::failed:
        state.call = sampleCall(context, LanCallKind::audio, LanCallDirection::outgoing,
                                LanCallStatus::failed);
        state.statusMessage = u"Call declined."_s;
        break;
    }
    auto *windows = new CallWindows(view, calls);
    // The operations wrap the same source the windows were given, so an action and the display
    // work on one state.
    windows->useHandlers(
        new CallActions(view, std::make_shared<test::CallSourceOperations>(calls)));
    // With the view 760 high, an inset of 300 leaves 460 above the keyboard.
    if (scene == Scene::compactBar)
        windows->setKeyboardInset([] { return 300.0; });
    // The dashboard state names the minimized call by id, so it has to be the id of the call in
    // the source. The switch has set state.call for this scene, which makes the dereference valid.
    if (scene == Scene::minimized) {
        const QString id = state.call->callId;
        view->updateState([&](TransferDashboard::State &s) {
            s.isCallWindowMinimized = true;
            s.minimizedCallId = id;
        });
    }
    // Comes after the inset and the minimized flag, so that the refresh can take both into
    // account.
    windows->refresh();
    return view;
}

QWidget *fullscreen(const ScreenshotContext &context)
{
    auto *dialog = new FullscreenCallDialog;
    CallWindowState state;
    state.call =
        sampleCall(context, LanCallKind::video, LanCallDirection::incoming, LanCallStatus::active);
    // There is no dashboard in this picture, so the dialog itself owns the media.
    state.media = sampleMedia(context, dialog);
    state.flags = {.hasMedia = true, .isMuted = true, .canShareScreen = true};
    state.statusMessage = u"Call media session is not initialized."_s;
    CallWindowActions actions;
    // One empty lambda serves all seven actions set below, so each of them can be called and does
    // nothing.
    const auto nothing = [] {};
    actions.end = actions.toggleMute = actions.toggleSpeaker = actions.toggleCamera = nothing;
    actions.shareFile = actions.toggleScreenShare = actions.minimize = nothing;
    dialog->apply({state, context.language}, actions);
    return dialog;
}

QList<ScreenshotCase> callCases()
{
    // Never holds a picture back: the builders have put their state in place by the time they
    // return.
    const auto ready = [](QWidget *) { return true; };
    // The scene is captured by value because the inner lambda is called after over has returned; a
    // reference would dangle.
    const auto over = [](Scene scene) {
        return [scene](const ScreenshotContext &c) { return callOverDashboard(c, scene); };
    };
    return {
        {u"call-incoming"_s, {1180, 420, 360}, 760, over(Scene::incoming), ready},
        {u"call-connected-video"_s, {1180, 420, 360}, 760, over(Scene::connected), ready},
        {u"call-mini-window"_s, {1180}, 760, over(Scene::minimized), ready},
        {u"call-compact-bar"_s, {420, 360}, 760, over(Scene::compactBar), ready},
        {u"call-failed-voice"_s, {1180}, 760, over(Scene::failed), ready},
        {u"call-fullscreen"_s, {1180}, 720, fullscreen, ready},
    };
}

VANTREL_SCREENSHOTS(callCases);

} // namespace

} // namespace vantrel::screenshots
