/*
 * Connects the dashboard to the application controller: state is copied out in one snapshot,
 * operations are forwarded, and the controller's change signal is passed on. The controller is
 * held weakly, so once it is gone the operations do nothing and the snapshot and diagnostics come
 * back empty. Operations that are coroutines in the controller are awaited; the others are plain
 * calls wrapped in a task. OfflinePeerDiagnosticsRequest works on any DashboardSource and keeps
 * one future for the failed transfers on show.
 */
#include "presentation/dashboard/dashboard_source.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/async.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

ControllerDashboardSource::ControllerDashboardSource(TransferAppController *controller,
                                                     QObject *parent)
    : DashboardSource(parent), _controller(controller)
{
    // Signal to signal, one for one: the limit of one `changed()` per loop turn has to be kept by
    // the controller.
    connect(controller, &TransferAppController::changed, this, &DashboardSource::changed);
}

// Null once the controller is destroyed.
TransferAppController *ControllerDashboardSource::controller() const
{
    return live();
}

namespace {

// A free coroutine with parameters by value: they live in its frame across the await, and the
// QPointer tells whether the source still exists.
QCoro::Task<void> fetchOfflinePeerDiagnostics(QPointer<DashboardSource> source,
                                              OfflinePeerDiagnosticsFuture future)
{
    try {
        // Thrown inside the try, so the handler below fails the future instead of leaving it
        // pending.
        if (!source)
            throw StateError(QStringLiteral("The dashboard is gone."));
        auto request = source->offlinePeerProviderDiagnostics();
        future.complete(co_await std::move(request));
    } catch (...) {
        // The task is spawned and nobody awaits it, so the future is the way an error reaches the
        // view.
        future.completeError(std::current_exception());
    }
}

} // namespace

// Meant to be called again whenever the transfers on show change. Failed ids A, B start a request;
// A, B again keep it; A, B, C start another; no failed ids drop it.
void OfflinePeerDiagnosticsRequest::follow(DashboardSource *source,
                                           const QList<FileTransferTask> &visible)
{
    QStringList failed = failedOfflineTransferIds(visible);
    // The ids are cleared with the future, so the same failures coming back later are asked about
    // afresh.
    if (failed.isEmpty()) {
        _future.reset();
        _failedIds.clear();
        return;
    }
    // A request that failed also stays in place for its ids: it is not repeated until the set
    // changes. The lists are compared in order, so the order failedOfflineTransferIds gives
    // matters.
    if (_future && failed == _failedIds)
        return;
    _failedIds = std::move(failed);
    OfflinePeerDiagnosticsFuture future;
    // The coroutine gets a copy of the future and the member keeps the other, so copies must share
    // one result. A request still running for an earlier set completes its own future, not the new
    // one.
    spawn(fetchOfflinePeerDiagnostics(source, future), QStringLiteral("offline peer diagnostics"));
    _future = std::move(future);
}

// The cast is valid because the constructor, the only place that sets `_controller`, takes a
// TransferAppController. It needs the full type, which is included here and not in the header.
// Null stays null.
TransferAppController *ControllerDashboardSource::live() const
{
    return static_cast<TransferAppController *>(_controller.data());
}

DashboardSnapshot ControllerDashboardSource::snapshot() const
{
    DashboardSnapshot s;
    // The defaults stand for a stopped service with no identity and empty lists.
    if (!_controller)
        return s;
    const TransferAppController &c = *live();
    s.identity = c.identity();
    s.languageCode = c.settings().languageCode;
    s.isStarted = c.isStarted();
    s.isStarting = c.isStarting();
    s.statusText = c.statusText();
    if (const auto &warning = c.localNetworkWarning())
        s.localNetworkWarning = warning->kind;
    s.receivePinGuessed = c.receivePinGuessed();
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
    s.transfers = c.transfers();
    s.anyUnread = c.hasUnreadMessages();
    // The overall flag spares the lookups per conversation when nothing is unread. It can be true
    // while the id set stays empty, when the unread conversation is in neither list.
    if (s.anyUnread) {
        // as_const keeps the loop from detaching the implicitly shared list.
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

// The controller is checked once, before the call; no member is used after the await.
QCoro::Task<void> ControllerDashboardSource::refreshNearbyDevices()
{
    if (_controller)
        co_await live()->refreshNearbyDevices();
}

// The id is taken by value so that it lives in the coroutine's frame, then is moved on to the
// controller.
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
    // An empty result, not an error: a diagnostics request then completes normally.
    if (!_controller)
        co_return OfflinePeerDiagnostics{};
    // An exception from the controller passes through here to fetchOfflinePeerDiagnostics, which
    // stores it in the future.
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

// The controller's accept is a plain call, so the task is already finished when the caller gets
// it. That tells that the decision was handed over, not that the file has arrived.
QCoro::Task<void>
ControllerDashboardSource::acceptTransfer(QString taskId, std::optional<QString> saveAsFileName,
                                          std::optional<QString> saveDirectoryPath)
{
    if (live())
        live()->acceptTransfer(taskId, saveAsFileName, saveDirectoryPath);
    // Makes the function a coroutine, which its return type asks for when nothing is awaited.
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::rejectTransfer(QString taskId)
{
    if (live())
        live()->rejectTransfer(taskId);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::pauseTransfer(QString taskId)
{
    if (live())
        live()->pauseTransfer(taskId);
    co_return;
}

// Unlike pausing, resuming is a coroutine in the controller, so this task ends only when that one
// does.
QCoro::Task<void> ControllerDashboardSource::resumeTransfer(QString taskId)
{
    if (live())
        co_await live()->resumeTransfer(std::move(taskId));
}

QCoro::Task<void> ControllerDashboardSource::cancelTransfer(QString taskId)
{
    if (live())
        live()->cancelTransfer(taskId);
    co_return;
}

// Awaited, so a caller can wait for the controller's deletion to end before it goes on.
QCoro::Task<void> ControllerDashboardSource::deleteTransferRecord(QString taskId)
{
    if (live())
        co_await live()->deleteTransferRecord(std::move(taskId));
}

// The batch operations mirror the single ones: accept, reject, pause and cancel finish at once,
// and resume is awaited.
QCoro::Task<void> ControllerDashboardSource::acceptTransferBatch(QString batchId)
{
    if (live())
        live()->acceptTransferBatch(batchId);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::rejectTransferBatch(QString batchId)
{
    if (live())
        live()->rejectTransferBatch(batchId);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::pauseTransferBatch(QString batchId)
{
    if (live())
        live()->pauseTransferBatch(batchId);
    co_return;
}

QCoro::Task<void> ControllerDashboardSource::resumeTransferBatch(QString batchId)
{
    if (live())
        co_await live()->resumeTransferBatch(std::move(batchId));
}

QCoro::Task<void> ControllerDashboardSource::cancelTransferBatch(QString batchId)
{
    if (live())
        live()->cancelTransferBatch(batchId);
    co_return;
}

} // namespace vantrel
