/*
 * Forwards the settings dialog's reads and writes to the application controller and relays its
 * change signal. The controller is held by a guarded pointer, and live checks it at the start of
 * each operation. Once it is gone, an operation fails with a StateError through its task, while
 * read quietly returns a default reading. Each operation awaits the controller's task, so the
 * caller's await ends with the controller's work and receives its exceptions.
 */
#include "presentation/dashboard/settings/settings_operations.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

ControllerSettingsOperations::ControllerSettingsOperations(TransferAppController *controller,
                                                           QObject *parent)
    : SettingsOperations(parent), _controller(controller)
{
    // The signal is connected straight to this object's own signal; Qt drops the connection when
    // either object is destroyed.
    connect(controller, &TransferAppController::changed, this, &SettingsOperations::changed);
}

TransferAppController &ControllerSettingsOperations::live() const
{
    if (!_controller)
        throw StateError(u"The application is closing."_s);
    // The member is typed as QObject, so the cast restores the type; it holds because the
    // constructor accepts nothing but a TransferAppController.
    return *static_cast<TransferAppController *>(_controller.data());
}

SettingsReading ControllerSettingsOperations::read() const
{
    SettingsReading reading;
    // Checked here so that a rebuild during shutdown gets no identity and empty lists instead of
    // the exception that live throws.
    if (!_controller)
        return reading;
    const TransferAppController &c = live();
    reading.identity = c.identity();
    reading.settings = c.settings();
    reading.roomServerUrl = c.roomServerUrl();
    reading.trustedDevices = c.trustedDevices();
    reading.blockedDevices = c.blockedDevices();
    return reading;
}

// Each names the controller's task before awaiting it (g++ 12 and argument temporaries).
QCoro::Task<OfflinePeerDiagnostics> ControllerSettingsOperations::offlinePeerProviderDiagnostics()
{
    // This is a coroutine, so an exception from live is kept in the returned task and appears when
    // the caller awaits it, not at the call.
    auto task = live().offlinePeerProviderDiagnostics();
    co_return co_await task;
}

QCoro::Task<void> ControllerSettingsOperations::updateLanguageCode(QString code)
{
    // The argument is taken by value and stays in this coroutine's frame until the controller's
    // task is done, so it outlives the caller's own string.
    auto task = live().updateLanguageCode(code);
    co_await task;
}

QCoro::Task<void> ControllerSettingsOperations::removeTrustedDevice(QString deviceId)
{
    auto task = live().removeTrustedDevice(deviceId);
    co_await task;
}

QCoro::Task<void> ControllerSettingsOperations::unblockDevice(QString deviceId)
{
    auto task = live().unblockDevice(deviceId);
    co_await task;
}

QCoro::Task<void>
ControllerSettingsOperations::updateProfile(QString avatarEmoji,
                                            std::optional<QString> avatarImagePath,
                                            bool clearAvatarImage, QString name)
{
    auto task = live().updateProfile(avatarEmoji, avatarImagePath, clearAvatarImage, name);
    co_await task;
}

QCoro::Task<void> ControllerSettingsOperations::updateRoomServerUrl(QString url)
{
    auto task = live().updateRoomServerUrl(url);
    co_await task;
}

QCoro::Task<void>
ControllerSettingsOperations::updateDiscoverySettings(bool lanDiscoveryEnabled,
                                                      bool bluetoothDiscoveryEnabled)
{
    // The two flags are passed on in the reverse of this method's parameter order. Both are bool,
    // so the compiler accepts either order; check the controller's declaration before changing
    // this line.
    auto task = live().updateDiscoverySettings(bluetoothDiscoveryEnabled, lanDiscoveryEnabled);
    co_await task;
}

QCoro::Task<void>
ControllerSettingsOperations::updateTransferSettings(FileTransferSecurityMode mode)
{
    auto task = live().updateTransferSettings(mode);
    co_await task;
}

QCoro::Task<void> ControllerSettingsOperations::updateReceiveSettings(
    BatchReceivePolicy batchReceivePolicy, QString receiveDirectoryPath,
    std::optional<QString> receivePinHash, std::optional<QString> receivePinSalt,
    bool requirePinForUntrustedDevices)
{
    // The digest and salt go on as optionals, so the difference between an unset value and a set,
    // empty one is kept.
    auto task =
        live().updateReceiveSettings(batchReceivePolicy, receiveDirectoryPath, receivePinHash,
                                     receivePinSalt, requirePinForUntrustedDevices);
    co_await task;
}

QCoro::Task<void> ControllerSettingsOperations::updateHistorySettings(int historyLimit,
                                                                      bool saveHistory)
{
    auto task = live().updateHistorySettings(historyLimit, saveHistory);
    co_await task;
}

} // namespace vantrel
