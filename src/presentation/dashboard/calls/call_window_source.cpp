/*
 * Gives the call windows a snapshot of the application controller's call. callState() gathers it
 * afresh each time it is asked and keeps no copy; the controller's change signal is passed on as
 * the source's own, so a listener first hears that something changed and then asks for the state.
 */
#include "presentation/dashboard/calls/call_window_source.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/media/lan_call_media_session.h"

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
    // The constructor takes nothing but a TransferAppController, so the downcast holds; once the
    // controller is destroyed the QPointer yields null, and so does this.
    return static_cast<TransferAppController *>(_controller.data());
}

CallWindowState ControllerCallWindowSource::callState() const
{
    CallWindowState state;
    TransferAppController *c = live();
    // Without a controller the state stays empty, which readers see as no call.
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
                   .canShareScreen = c->canShareCallScreen(),
                   .isMicrophoneMissing = c->isCallMicrophoneMissing(),
                   .isCameraMissing = c->isCallCameraMissing()};
    return state;
}

} // namespace vantrel
