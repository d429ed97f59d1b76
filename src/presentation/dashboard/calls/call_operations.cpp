/*
 * Passes the call handlers' reads and operations on to the application controller for as long as
 * it exists. Each read and operation checks the guarded pointer first, then goes through live();
 * without a controller, reads return nullopt, false or an empty list and tasks finish without
 * doing anything. The controller's changed() is re-emitted as this object's own, so callers need
 * to connect only here.
 */
#include "presentation/dashboard/calls/call_operations.h"

#include "application/transfer_app_controller/transfer_app_controller.h"

namespace vantrel {

ControllerCallOperations::ControllerCallOperations(TransferAppController *controller,
                                                   QObject *parent)
    : CallOperations(parent), _controller(controller)
{
    // A null controller is allowed and leaves nothing to connect.
    if (controller)
        connect(controller, &TransferAppController::changed, this, &CallOperations::changed);
}

// The cast is valid because the constructor, the one place that sets _controller, takes a
// TransferAppController. It gives null once the controller is gone, so callers test _controller
// before they use the result.
TransferAppController *ControllerCallOperations::live() const
{
    return static_cast<TransferAppController *>(_controller.data());
}

std::optional<LanCallSession> ControllerCallOperations::activeCall() const
{
    return _controller ? live()->activeCall() : std::nullopt;
}

bool ControllerCallOperations::isCallMuted() const
{
    return _controller && live()->isCallMuted();
}

bool ControllerCallOperations::isCallSpeakerOn() const
{
    return _controller && live()->isCallSpeakerOn();
}

bool ControllerCallOperations::isCallCameraEnabled() const
{
    return _controller && live()->isCallCameraEnabled();
}

QList<LanCallDiagnosticEvent> ControllerCallOperations::callDiagnostics() const
{
    return _controller ? live()->callDiagnostics() : QList<LanCallDiagnosticEvent>{};
}

// The arguments are taken by value, so they live in the coroutine's frame for as long as the await
// lasts. The pointer is tested once, before the call, and nothing here uses it after the await.
QCoro::Task<void> ControllerCallOperations::startLanCall(RemoteDevice device, LanCallKind kind)
{
    if (_controller)
        co_await live()->startLanCall(std::move(device), kind);
}

QCoro::Task<void> ControllerCallOperations::acceptLanCall()
{
    if (_controller)
        co_await live()->acceptLanCall();
}

QCoro::Task<void> ControllerCallOperations::rejectLanCall()
{
    if (_controller)
        co_await live()->rejectLanCall();
}

QCoro::Task<void> ControllerCallOperations::endLanCall()
{
    if (_controller)
        co_await live()->endLanCall();
}

QCoro::Task<void> ControllerCallOperations::setLanCallMuted(bool muted)
{
    if (_controller)
        co_await live()->setLanCallMuted(muted);
}

QCoro::Task<void> ControllerCallOperations::setLanCallSpeakerOn(bool on)
{
    if (_controller)
        co_await live()->setLanCallSpeakerOn(on);
}

QCoro::Task<void> ControllerCallOperations::setLanCallCameraEnabled(bool enabled)
{
    if (_controller)
        co_await live()->setLanCallCameraEnabled(enabled);
}

QCoro::Task<void> ControllerCallOperations::switchLanCallCamera()
{
    if (_controller)
        co_await live()->switchLanCallCamera();
}

QCoro::Task<void> ControllerCallOperations::toggleLanCallScreenShare()
{
    if (_controller)
        co_await live()->toggleLanCallScreenShare();
}

QCoro::Task<void> ControllerCallOperations::sendLanCallFile(QString file)
{
    if (_controller)
        co_await live()->sendLanCallFile(std::move(file));
}

} // namespace vantrel
