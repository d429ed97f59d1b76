#include "presentation/dashboard/calls/call_window_source.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/media/lan_call_media_session.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

ControllerCallWindowSource::ControllerCallWindowSource(TransferAppController *controller,
                                                       QObject *parent)
    : CallWindowSource(parent), _controller(controller)
{
    connect(controller, &TransferAppController::changed, this, &CallWindowSource::changed);
}

TransferAppController *ControllerCallWindowSource::live() const
{
    return static_cast<TransferAppController *>(_controller.data());
}

CallWindowState ControllerCallWindowSource::callState() const
{
    CallWindowState state;
    TransferAppController *c = live();
    if (!c)
        return state;
    state.call = c->activeCall();
    state.media = c->activeCallMedia();
    state.statusMessage = c->callStatusMessage();
    state.flags = {.hasMedia = bool(state.media),
                   .isMuted = c->isCallMuted(),
                   .isSpeakerOn = c->isCallSpeakerOn(),
                   .isCameraEnabled = c->isCallCameraEnabled(),
                   .isScreenSharing = c->isCallScreenSharing(),
                   .canSwitchCamera = c->canSwitchCallCamera(),
                   .canShareScreen = c->canShareCallScreen()};
    return state;
}

namespace {

// The controller is gone only while the application closes: nothing to do.
TransferAppController &controllerOf(TransferAppController *controller)
{
    if (!controller)
        throw StateError(u"No LAN call is active."_s);
    return *controller;
}

} // namespace

QCoro::Task<void> ControllerCallWindowSource::acceptLanCall()
{
    co_await controllerOf(live()).acceptLanCall();
}

QCoro::Task<void> ControllerCallWindowSource::rejectLanCall()
{
    co_await controllerOf(live()).rejectLanCall();
}

QCoro::Task<void> ControllerCallWindowSource::endLanCall()
{
    co_await controllerOf(live()).endLanCall();
}

QCoro::Task<void> ControllerCallWindowSource::setLanCallMuted(bool muted)
{
    co_await controllerOf(live()).setLanCallMuted(muted);
}

QCoro::Task<void> ControllerCallWindowSource::setLanCallSpeakerOn(bool on)
{
    co_await controllerOf(live()).setLanCallSpeakerOn(on);
}

QCoro::Task<void> ControllerCallWindowSource::setLanCallCameraEnabled(bool enabled)
{
    co_await controllerOf(live()).setLanCallCameraEnabled(enabled);
}

QCoro::Task<void> ControllerCallWindowSource::switchLanCallCamera()
{
    co_await controllerOf(live()).switchLanCallCamera();
}

QCoro::Task<void> ControllerCallWindowSource::toggleLanCallScreenShare()
{
    co_await controllerOf(live()).toggleLanCallScreenShare();
}

} // namespace vantrel
