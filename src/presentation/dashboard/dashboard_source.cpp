#include "presentation/dashboard/dashboard_source.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// An operation that the controller of this build does not offer.
[[noreturn]] void unavailable(const QString &operation)
{
    throw StateError(operation + u" is not available in this build."_s);
}

} // namespace

ControllerDashboardSource::ControllerDashboardSource(TransferAppController *controller,
                                                     QObject *parent)
    : DashboardSource(parent), _controller(controller)
{
    connect(controller, &TransferAppController::changed, this, &DashboardSource::changed);
}

TransferAppController *ControllerDashboardSource::controller() const
{
    return live();
}

TransferAppController *ControllerDashboardSource::live() const
{
    return static_cast<TransferAppController *>(_controller.data());
}

DashboardSnapshot ControllerDashboardSource::snapshot() const
{
    DashboardSnapshot s;
    if (!_controller)
        return s;
    const TransferAppController &c = *live();
    s.identity = c.identity();
    s.languageCode = c.settings().languageCode;
    s.isStarted = c.isStarted();
    s.isStarting = c.isStarting();
    s.statusText = c.statusText();
    s.localNetworkWarning = c.localNetworkWarning();
    s.localEndpoint = c.localEndpoint();
    s.localWebEndpoint = c.localWebEndpoint();
    s.isLocalOnlyHotspotBusy = c.isLocalOnlyHotspotBusy();
    s.localOnlyHotspotError = c.localOnlyHotspotError();
    s.devices = c.devices();
    s.trustedDevices = c.trustedDevices();
    s.blockedDevices = c.blockedDevices();
    s.blockedDeviceIds = c.blockedDeviceIds();
    s.groups = c.groups();
    s.messages = c.messages();
    s.anyUnread = c.hasUnreadMessages();
    if (s.anyUnread) {
        for (const RemoteDevice &device : std::as_const(s.devices)) {
            if (c.hasUnreadMessagesFor(device.id))
                s.unreadConversationIds.insert(device.id);
        }
        for (const GroupConversation &group : std::as_const(s.groups)) {
            if (c.hasUnreadMessagesFor(group.id))
                s.unreadConversationIds.insert(group.id);
        }
    }
    return s;
}

void ControllerDashboardSource::markConversationRead(const QString &conversationId)
{
    if (_controller)
        live()->markConversationRead(conversationId);
}

QCoro::Task<void> ControllerDashboardSource::refreshNearbyDevices()
{
    if (_controller)
        co_await live()->refreshNearbyDevices();
}

QCoro::Task<void> ControllerDashboardSource::removeTrustedDevice(QString deviceId)
{
    if (_controller)
        co_await live()->removeTrustedDevice(std::move(deviceId));
}

QCoro::Task<void> ControllerDashboardSource::unblockDevice(QString deviceId)
{
    if (_controller)
        co_await live()->unblockDevice(std::move(deviceId));
}

void ControllerDashboardSource::updateMessageImageNote(const QString &messageId,
                                                       const QString &note)
{
    if (_controller)
        live()->updateMessageImageNote(messageId, note);
}

QCoro::Task<void> ControllerDashboardSource::deleteMessageRecord(QString messageId)
{
    if (_controller)
        co_await live()->deleteMessageRecord(std::move(messageId));
}

QCoro::Task<OfflinePeerDiagnostics> ControllerDashboardSource::offlinePeerProviderDiagnostics()
{
    if (!_controller)
        co_return OfflinePeerDiagnostics{};
    co_return co_await live()->offlinePeerProviderDiagnostics();
}

QCoro::Task<void> ControllerDashboardSource::startLocalOnlyHotspot()
{
    if (live())
        co_await live()->startLocalOnlyHotspot();
}

QCoro::Task<void> ControllerDashboardSource::stopLocalOnlyHotspot()
{
    if (live())
        co_await live()->stopLocalOnlyHotspot();
}

// Transfer decisions and controls arrive with the controller's transfer operations.
QCoro::Task<void> ControllerDashboardSource::acceptTransfer(QString, std::optional<QString>,
                                                            std::optional<QString>)
{
    unavailable(u"Accepting a transfer"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::rejectTransfer(QString)
{
    unavailable(u"Rejecting a transfer"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::pauseTransfer(QString)
{
    unavailable(u"Pausing a transfer"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::resumeTransfer(QString)
{
    unavailable(u"Resuming a transfer"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::cancelTransfer(QString)
{
    unavailable(u"Cancelling a transfer"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::deleteTransferRecord(QString)
{
    unavailable(u"Deleting a transfer record"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::acceptTransferBatch(QString)
{
    unavailable(u"Accepting a batch"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::rejectTransferBatch(QString)
{
    unavailable(u"Rejecting a batch"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::pauseTransferBatch(QString)
{
    unavailable(u"Pausing a batch"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::resumeTransferBatch(QString)
{
    unavailable(u"Resuming a batch"_s);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::cancelTransferBatch(QString)
{
    unavailable(u"Cancelling a batch"_s);
    co_return;
}

} // namespace vantrel
