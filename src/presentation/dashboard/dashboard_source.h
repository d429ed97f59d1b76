// What the dashboard reads from the application and the operations it calls,
// behind one seam. The application's source is the controller
// (ControllerDashboardSource); tests and the screenshot tool give their own.
// `changed()` is coalesced by the source: at most once per loop turn.
#pragma once

#include "domain/core/app_settings.h"
#include "domain/core/device_identity.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "domain/core/local_network_warning.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "presentation/widgets/transfer_recovery_panel.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferAppController;

// The application's observable state as the dashboard reads it once per change.
struct DashboardSnapshot
{
    std::optional<DeviceIdentity> identity;
    QString languageCode;
    bool isStarted = false;
    bool isStarting = false;
    std::optional<QString> statusText;
    // The network layer's last warning, worded by the card.
    std::optional<LocalNetworkWarningKind> localNetworkWarning;
    // Someone is guessing the receive PIN (see the controller's flag).
    bool receivePinGuessed = false;
    std::optional<QString> localEndpoint;
    std::optional<QString> localWebEndpoint;
    QList<RemoteDevice> devices;
    QList<TrustedDevice> trustedDevices;
    QList<RemoteDevice> blockedDevices;
    QStringList blockedDeviceIds;
    QList<GroupConversation> groups;
    // Newest first.
    QList<IncomingMessage> messages;
    // Newest first.
    QList<FileTransferTask> transfers;
    // The listed devices and groups with unread messages.
    QSet<QString> unreadConversationIds;
    // Any conversation, listed or not.
    bool anyUnread = false;
    bool isLocalOnlyHotspotBusy = false;
    std::optional<QString> localOnlyHotspotError;

    bool hasUnreadMessages() const { return anyUnread; }
    bool hasUnreadMessagesFor(const QString &id) const
    {
        return unreadConversationIds.contains(id);
    }
};

class DashboardSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual DashboardSnapshot snapshot() const = 0;

    virtual void markConversationRead(const QString &conversationId) = 0;
    virtual QCoro::Task<void> refreshNearbyDevices() = 0;
    virtual QCoro::Task<void> removeTrustedDevice(QString deviceId) = 0;
    virtual QCoro::Task<void> unblockDevice(QString deviceId) = 0;
    virtual void updateMessageImageNote(const QString &messageId, const QString &note) = 0;
    virtual QCoro::Task<void> deleteMessageRecord(QString messageId) = 0;
    virtual QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() = 0;
    virtual QCoro::Task<void> startLocalOnlyHotspot() = 0;
    virtual QCoro::Task<void> stopLocalOnlyHotspot() = 0;

    // Transfer decisions and controls.
    virtual QCoro::Task<void> acceptTransfer(QString taskId, std::optional<QString> saveAsFileName,
                                             std::optional<QString> saveDirectoryPath) = 0;
    virtual QCoro::Task<void> rejectTransfer(QString taskId) = 0;
    virtual QCoro::Task<void> pauseTransfer(QString taskId) = 0;
    virtual QCoro::Task<void> resumeTransfer(QString taskId) = 0;
    virtual QCoro::Task<void> cancelTransfer(QString taskId) = 0;
    virtual QCoro::Task<void> deleteTransferRecord(QString taskId) = 0;
    virtual QCoro::Task<void> acceptTransferBatch(QString batchId) = 0;
    virtual QCoro::Task<void> rejectTransferBatch(QString batchId) = 0;
    virtual QCoro::Task<void> pauseTransferBatch(QString batchId) = 0;
    virtual QCoro::Task<void> resumeTransferBatch(QString batchId) = 0;
    virtual QCoro::Task<void> cancelTransferBatch(QString batchId) = 0;

Q_SIGNALS:
    void changed();
};

// The nearby-link providers' state shown with failed nearby sends: asked of
// the source once per set of failed transfers on show, dropped once none
// is failed. The future fails when the request does or the source is gone.
class OfflinePeerDiagnosticsRequest
{
public:
    // Follows the transfers on show.
    void follow(DashboardSource *source, const QList<FileTransferTask> &visible);
    const std::optional<OfflinePeerDiagnosticsFuture> &current() const { return _future; }

private:
    QStringList _failedIds;
    std::optional<OfflinePeerDiagnosticsFuture> _future;
};

// The application controller as the dashboard's source.
class ControllerDashboardSource : public DashboardSource
{
    Q_OBJECT

public:
    explicit ControllerDashboardSource(TransferAppController *controller,
                                       QObject *parent = nullptr);

    TransferAppController *controller() const;

    DashboardSnapshot snapshot() const override;
    void markConversationRead(const QString &conversationId) override;
    QCoro::Task<void> refreshNearbyDevices() override;
    QCoro::Task<void> removeTrustedDevice(QString deviceId) override;
    QCoro::Task<void> unblockDevice(QString deviceId) override;
    void updateMessageImageNote(const QString &messageId, const QString &note) override;
    QCoro::Task<void> deleteMessageRecord(QString messageId) override;
    QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() override;
    QCoro::Task<void> startLocalOnlyHotspot() override;
    QCoro::Task<void> stopLocalOnlyHotspot() override;
    QCoro::Task<void> acceptTransfer(QString taskId, std::optional<QString> saveAsFileName,
                                     std::optional<QString> saveDirectoryPath) override;
    QCoro::Task<void> rejectTransfer(QString taskId) override;
    QCoro::Task<void> pauseTransfer(QString taskId) override;
    QCoro::Task<void> resumeTransfer(QString taskId) override;
    QCoro::Task<void> cancelTransfer(QString taskId) override;
    QCoro::Task<void> deleteTransferRecord(QString taskId) override;
    QCoro::Task<void> acceptTransferBatch(QString batchId) override;
    QCoro::Task<void> rejectTransferBatch(QString batchId) override;
    QCoro::Task<void> pauseTransferBatch(QString batchId) override;
    QCoro::Task<void> resumeTransferBatch(QString batchId) override;
    QCoro::Task<void> cancelTransferBatch(QString batchId) override;

private:
    // Held as a QObject: the controller's header stays out of this one.
    QPointer<QObject> _controller;
    TransferAppController *live() const;
};

} // namespace vantrel
