/*
 * Forwards the dialogs' reads and operations to the application controller, which it does not own.
 * Each call checks the guarded pointer first, so dialogs may keep using this object after the
 * controller is destroyed. Creating a group is the one call that then fails with an exception,
 * because it has no group to return.
 */
#include "presentation/dashboard/management/management_operations.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/errors.h"

namespace vantrel {

ControllerManagementOperations::ControllerManagementOperations(TransferAppController *controller,
                                                               QObject *parent)
    : ManagementOperations(parent), _controller(controller)
{
    // Passes the controller's signal on as this object's own, so listeners need not know the
    // controller. Qt ends the connection when either side is destroyed.
    if (controller)
        connect(controller, &TransferAppController::changed, this, &ManagementOperations::changed);
}

TransferAppController *ControllerManagementOperations::live() const
{
    // The cast is unchecked but holds, since the constructor stores nothing but a
    // TransferAppController. Callers test _controller before they use the result.
    return static_cast<TransferAppController *>(_controller.data());
}

QList<RemoteDevice> ControllerManagementOperations::devices() const
{
    return _controller ? live()->devices() : QList<RemoteDevice>{};
}

QList<TrustedDevice> ControllerManagementOperations::trustedDevices() const
{
    return _controller ? live()->trustedDevices() : QList<TrustedDevice>{};
}

QList<GroupConversation> ControllerManagementOperations::groups() const
{
    return _controller ? live()->groups() : QList<GroupConversation>{};
}

std::optional<DeviceIdentity> ControllerManagementOperations::identity() const
{
    return _controller ? live()->identity() : std::nullopt;
}

QStringList ControllerManagementOperations::blockedDeviceIds() const
{
    return _controller ? live()->blockedDeviceIds() : QStringList{};
}

QList<RemoteDevice> ControllerManagementOperations::blockedDevices() const
{
    return _controller ? live()->blockedDevices() : QList<RemoteDevice>{};
}

FaceToFaceAppController *ControllerManagementOperations::faceToFaceApp()
{
    // The controller is handed out as its FaceToFaceAppController base; the caller must test for
    // null.
    return _controller ? live() : nullptr;
}

QCoro::Task<GroupConversation>
ControllerManagementOperations::createGroup(QList<RemoteDevice> devices, QString name)
{
    // Thrown inside a coroutine, so the error reaches the caller when it awaits the task, not at
    // the call itself.
    if (!_controller)
        throw StateError(QStringLiteral("The application is closing."));
    co_return co_await live()->createGroup(std::move(devices), std::move(name));
}

QCoro::Task<void> ControllerManagementOperations::blockDevice(RemoteDevice device)
{
    // Without a controller the task simply completes, with no error for the caller.
    if (_controller)
        co_await live()->blockDevice(std::move(device));
}

QCoro::Task<void> ControllerManagementOperations::unblockDevice(QString deviceId)
{
    // An exception from the controller passes through to whoever awaits; both callers in the
    // dialogs catch it.
    if (_controller)
        co_await live()->unblockDevice(std::move(deviceId));
}

QCoro::Task<void> ControllerManagementOperations::clearConversationHistory(QString conversationKey,
                                                                           bool isGroup)
{
    if (_controller)
        co_await live()->clearConversationHistory(std::move(conversationKey), isGroup);
}

QCoro::Task<void> ControllerManagementOperations::clearAllChatHistory()
{
    if (_controller)
        co_await live()->clearAllChatHistory();
}

} // namespace vantrel
