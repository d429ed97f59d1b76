// What the dashboard's group, device and history dialogs read of the
// application controller and the operations they call, behind one seam so
// the dialogs can be driven against a recording stand-in.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/group_conversation.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class FaceToFaceAppController;
class TransferAppController;

class ManagementOperations : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<RemoteDevice> devices() const = 0;
    virtual QList<TrustedDevice> trustedDevices() const = 0;
    virtual QList<GroupConversation> groups() const = 0;
    virtual std::optional<DeviceIdentity> identity() const = 0;
    virtual QStringList blockedDeviceIds() const = 0;
    virtual QList<RemoteDevice> blockedDevices() const = 0;
    // What the face-to-face group dialog works with; none once it is gone.
    virtual FaceToFaceAppController *faceToFaceApp() = 0;

    virtual QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice> devices,
                                                       QString name) = 0;
    virtual QCoro::Task<void> blockDevice(RemoteDevice device) = 0;
    virtual QCoro::Task<void> unblockDevice(QString deviceId) = 0;
    virtual QCoro::Task<void> clearConversationHistory(QString conversationKey, bool isGroup) = 0;
    virtual QCoro::Task<void> clearAllChatHistory() = 0;

Q_SIGNALS:
    void changed();
};

// The application controller as the dialogs' seam; once the controller is
// gone, reads answer nothing and operations do nothing.
class ControllerManagementOperations : public ManagementOperations
{
    Q_OBJECT

public:
    explicit ControllerManagementOperations(TransferAppController *controller,
                                            QObject *parent = nullptr);

    QList<RemoteDevice> devices() const override;
    QList<TrustedDevice> trustedDevices() const override;
    QList<GroupConversation> groups() const override;
    std::optional<DeviceIdentity> identity() const override;
    QStringList blockedDeviceIds() const override;
    QList<RemoteDevice> blockedDevices() const override;
    FaceToFaceAppController *faceToFaceApp() override;

    QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice> devices, QString name) override;
    QCoro::Task<void> blockDevice(RemoteDevice device) override;
    QCoro::Task<void> unblockDevice(QString deviceId) override;
    QCoro::Task<void> clearConversationHistory(QString conversationKey, bool isGroup) override;
    QCoro::Task<void> clearAllChatHistory() override;

private:
    TransferAppController *live() const;
    // Held as a QObject: the controller's header stays out of this one.
    QPointer<QObject> _controller;
};

} // namespace vantrel
