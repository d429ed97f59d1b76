// What the settings dialog reads of the application and the operations it
// calls, behind one seam: the application's is the controller
// (ControllerSettingsOperations); tests record the calls.
#pragma once

#include "domain/core/app_settings.h"
#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "presentation/widgets/transfer_recovery_panel.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferAppController;

// The application's state as the dialog reads it on every rebuild.
struct SettingsReading
{
    std::optional<DeviceIdentity> identity;
    AppSettings settings;
    // Trimmed, empty when none.
    QString roomServerUrl;
    QList<TrustedDevice> trustedDevices;
    QList<RemoteDevice> blockedDevices;
};

class SettingsOperations : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual SettingsReading read() const = 0;
    virtual QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() = 0;

    // Written at once by the dialog.
    virtual QCoro::Task<void> updateLanguageCode(QString code) = 0;
    virtual QCoro::Task<void> removeTrustedDevice(QString deviceId) = 0;
    virtual QCoro::Task<void> unblockDevice(QString deviceId) = 0;

    // Written by Save, in this order.
    virtual QCoro::Task<void> updateProfile(QString avatarEmoji,
                                            std::optional<QString> avatarImagePath,
                                            bool clearAvatarImage, QString name) = 0;
    virtual QCoro::Task<void> updateRoomServerUrl(QString url) = 0;
    virtual QCoro::Task<void> updateDiscoverySettings(bool lanDiscoveryEnabled,
                                                      bool bluetoothDiscoveryEnabled) = 0;
    virtual QCoro::Task<void> updateTransferSettings(FileTransferSecurityMode mode) = 0;
    // A digest or salt given as none keeps the stored one.
    virtual QCoro::Task<void> updateReceiveSettings(BatchReceivePolicy batchReceivePolicy,
                                                    QString receiveDirectoryPath,
                                                    std::optional<QString> receivePinHash,
                                                    std::optional<QString> receivePinSalt,
                                                    bool requirePinForUntrustedDevices) = 0;
    virtual QCoro::Task<void> updateHistorySettings(int historyLimit, bool saveHistory) = 0;

Q_SIGNALS:
    // After the application's state changed.
    void changed();
};

// The application controller as the dialog's seam.
class ControllerSettingsOperations : public SettingsOperations
{
    Q_OBJECT

public:
    explicit ControllerSettingsOperations(TransferAppController *controller,
                                          QObject *parent = nullptr);

    SettingsReading read() const override;
    QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() override;
    QCoro::Task<void> updateLanguageCode(QString code) override;
    QCoro::Task<void> removeTrustedDevice(QString deviceId) override;
    QCoro::Task<void> unblockDevice(QString deviceId) override;
    QCoro::Task<void> updateProfile(QString avatarEmoji, std::optional<QString> avatarImagePath,
                                    bool clearAvatarImage, QString name) override;
    QCoro::Task<void> updateRoomServerUrl(QString url) override;
    QCoro::Task<void> updateDiscoverySettings(bool lanDiscoveryEnabled,
                                              bool bluetoothDiscoveryEnabled) override;
    QCoro::Task<void> updateTransferSettings(FileTransferSecurityMode mode) override;
    QCoro::Task<void> updateReceiveSettings(BatchReceivePolicy batchReceivePolicy,
                                            QString receiveDirectoryPath,
                                            std::optional<QString> receivePinHash,
                                            std::optional<QString> receivePinSalt,
                                            bool requirePinForUntrustedDevices) override;
    QCoro::Task<void> updateHistorySettings(int historyLimit, bool saveHistory) override;

private:
    // Held as a QObject: the controller's header stays out of this one.
    QPointer<QObject> _controller;
    // The controller, or a StateError once it is gone.
    TransferAppController &live() const;
};

} // namespace vantrel
