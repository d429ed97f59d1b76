// The one transfer list and what the transfer screens do with its records:
// retry, resume, pause, cancel, accept, reject and delete, singly and per
// distribution batch, and the automatic retry of offline sends.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/transfer/file_transfer_control.h"
#include "infrastructure/storage/transfer_history_store.h"

#include <QFileInfo>

namespace vantrel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How often, at most, a changing transfer list is saved and shown again.
constexpr auto kTransferChangeWindow = 250ms;

bool isOutgoing(const FileTransferTask &task)
{
    return task.direction == FileTransferDirection::send;
}

// An incoming file can be paused only while its bytes move, an outgoing one also while it is
// queued or waits for the receiver. A record that is already paused gives false, so a second pause
// changes nothing.
bool canPauseTransfer(const FileTransferTask &task)
{
    if (isOutgoing(task))
        return task.status == FileTransferStatus::queued ||
               task.status == FileTransferStatus::waitingForReceiver ||
               task.status == FileTransferStatus::transferring;
    return task.status == FileTransferStatus::transferring;
}

// Takes the states that can be paused plus paused itself. An incoming offer that still awaits a
// decision is not among them: it is settled by accepting or rejecting.
bool canCancelTransfer(const FileTransferTask &task)
{
    if (isOutgoing(task))
        return task.status == FileTransferStatus::queued ||
               task.status == FileTransferStatus::waitingForReceiver ||
               task.status == FileTransferStatus::transferring ||
               task.status == FileTransferStatus::paused;
    return task.status == FileTransferStatus::transferring ||
           task.status == FileTransferStatus::paused;
}

} // namespace

// Every new or changed record in these methods goes into the list through here, so the rules on
// dismissed ids, offline replies and progress samples are kept in one place. Saving and showing
// are left to transfersChanged.
void TransferAppController::rememberTransfer(const FileTransferTask &task)
{
    // A send or receive can still report after its record was deleted or rejected. Without this
    // check the upsert would put the row back into the list.
    if (_dismissedTransferIds.contains(task.id))
        return;
    // Any incoming record from a device counts as its reply, which lifts the block that
    // sendOfflineFileWithReplyWait puts on the next offline send to it.
    if (!isOutgoing(task))
        _devicesAwaitingOfflineReply.remove(task.deviceId);
    _transfers.upsert(task);
    // A sample kept past the end would give a later run under the same id a wrong speed and resume
    // point.
    if (isEnded(task.status))
        _transferProgressSamples.remove(task.id);
    transfersChanged();
}

// Limits how often the list is saved and shown without losing the last state. The first change
// goes out at once and opens a window; changes inside it only set a mark, which the timeout
// flushes. With changes at 0, 100 and 200 ms there is a flush at 0 and one at about 250 ms.
void TransferAppController::transfersChanged()
{
    if (!_transferChangeWindow) {
        _transferChangeWindow = std::make_unique<QTimer>();
        _transferChangeWindow->setSingleShot(true);
        _transferChangeWindow->setInterval(kTransferChangeWindow);
        QObject::connect(_transferChangeWindow.get(), &QTimer::timeout, this, [this] {
            // After a quiet window the timer stays stopped, so the next change is again flushed
            // without delay.
            if (!_transferChangePending)
                return;
            flushTransferChanges();
            // The late flush opens a new window too; otherwise a change right after it would be
            // flushed again at once.
            _transferChangeWindow->start();
        });
    }
    if (_transferChangeWindow->isActive()) {
        _transferChangePending = true;
        return;
    }
    flushTransferChanges();
    _transferChangeWindow->start();
}

// Also called directly by removeTransfer, past the window. Clearing the mark means that a window
// still open at that moment finds nothing left to do when it times out.
void TransferAppController::flushTransferChanges()
{
    _transferChangePending = false;
    saveTransfersInBackground();
    notifyListeners();
}

// Throws for an unknown id, so callers need no null check. They copy the record before they await
// or call rememberTransfer, because either can change the list under the reference.
const FileTransferTask &TransferAppController::transferById(const QString &taskId) const
{
    const FileTransferTask *task = _transfers.find(taskId);
    if (!task)
        throw StateError(u"Transfer is no longer available."_s);
    return *task;
}

void TransferAppController::removeTransfer(const QString &taskId)
{
    // An unknown id causes neither a save nor a notification. A removal is not held back by the
    // change window, so the row disappears at once.
    if (_transfers.remove(taskId))
        flushTransferChanges();
}

// The id is noted as dismissed before the row goes, so that a report arriving later is dropped by
// rememberTransfer instead of creating the row anew.
void TransferAppController::dismissTransfer(const QString &taskId)
{
    _dismissedTransferIds.insert(taskId);
    removeTransfer(taskId);
}

// Looks the record up itself because cancelTransfer throws for an unknown id, while here a missing
// record just means there is nothing to stop. An offer awaiting a decision is left alone, since
// cancelling does not apply to it.
void TransferAppController::stopUnsettledTransfer(const QString &taskId)
{
    const FileTransferTask *task = _transfers.find(taskId);
    if (task && !isEnded(task->status) && task->status != FileTransferStatus::awaitingDecision)
        cancelTransfer(taskId);
}

// Deletes one record and returns once the shortened list has been written. Errors of the save are
// swallowed, so listeners are told in either case.
QCoro::Task<void> TransferAppController::deleteTransferRecord(QString taskId)
{
    if (!_transfers.contains(taskId))
        co_return;
    QPointer<TransferAppController> self(this);
    // Hiding a transfer that still runs would leave it running unseen.
    stopUnsettledTransfer(taskId);
    // This comes after the stop, because cancelTransfer still needs the record in the list to find
    // its device and direction.
    _dismissedTransferIds.insert(taskId);
    _transfers.remove(taskId);
    // The list to store is built here, after the removal, so the deleted record is not written
    // back.
    QCoro::Task<void> save = ignoringErrors(_historyStore->saveTransfers(transfersForStorage()));
    co_await save;
    // The controller may have been destroyed while the save was awaited; only the guarded pointer
    // can tell.
    if (self)
        notifyListeners();
}

// Decides whether records that share a batch id are handled as one distribution. One record with a
// group id is enough. Otherwise all must run in one direction: received files count from two
// records on, sent ones only when they go to two different devices. Three files to one phone give
// one device id and so false; one file to two phones gives true.
bool TransferAppController::isMultiDeviceDistributionBatch(const QList<FileTransferTask> &tasks)
{
    if (tasks.isEmpty())
        return false;
    if (std::any_of(tasks.cbegin(), tasks.cend(),
                    [](const auto &t) { return t.groupId.has_value(); }))
        return true;
    // Reading the first record is allowed because the empty list was turned away above.
    const FileTransferDirection direction = tasks.first().direction;
    if (std::any_of(tasks.cbegin(), tasks.cend(),
                    [&](const auto &t) { return t.direction != direction; }))
        return false;
    if (direction == FileTransferDirection::receive)
        return tasks.size() >= 2;
    QSet<QString> deviceIds;
    for (const FileTransferTask &task : tasks)
        deviceIds.insert(task.deviceId);
    return deviceIds.size() >= 2;
}

QList<FileTransferTask> TransferAppController::tasksInTransferBatch(const QString &batchId) const
{
    QList<FileTransferTask> tasks;
    for (const FileTransferTask &task : _transfers) {
        if (task.batchId == batchId)
            tasks.append(task);
    }
    // A batch that is not a distribution comes back empty, so the batch actions built on this do
    // nothing for it.
    return isMultiDeviceDistributionBatch(tasks) ? tasks : QList<FileTransferTask>();
}

bool TransferAppController::isOfflinePeerTransfer(const FileTransferTask &task)
{
    return task.remoteScheme == u"offline-nearby";
}

// Offline transfers have their own rule: an outgoing record with a local path that failed, was
// rejected or is paused. The others are judged by the record itself through canRetrySend.
bool TransferAppController::canRetryTransfer(const FileTransferTask &task)
{
    if (!isOfflinePeerTransfer(task))
        return task.canRetrySend();
    return isOutgoing(task) && task.localPath &&
           (task.status == FileTransferStatus::failed ||
            task.status == FileTransferStatus::rejected ||
            task.status == FileTransferStatus::paused);
}

// Finds the device a retry goes to and keeps it on the route of the first send. The same id may be
// known as an offline peer or as a network device, so a registered device counts only if its kind
// matches the record.
std::optional<RemoteDevice>
TransferAppController::retryDeviceFor(const FileTransferTask &task) const
{
    const std::optional<RemoteDevice> registered = _visibleDevices.value(task.deviceId);
    if (isOfflinePeerTransfer(task)) {
        if (registered && isOfflinePeerDevice(*registered))
            return registered;
        const auto offline = _offlinePeerDevices.constFind(task.deviceId);
        if (offline != _offlinePeerDevices.constEnd())
            return *offline;
        // With no value here retryTransferOnce refuses the retry, as an offline peer has no stored
        // address to fall back on.
        return std::nullopt;
    }
    if (registered && !isOfflinePeerDevice(*registered))
        return registered;
    // A device that is not visible now is tried at the address the record kept from the earlier
    // send.
    return task.remoteDevice();
}

// Lets one run per key do the work while later callers with the same key wait for its end. Their
// own work function is never called, and they share the success or the error of the first run.
QCoro::Task<void> TransferAppController::runOncePerKey(PendingRuns TransferAppController::*runs,
                                                       QString key,
                                                       std::function<QCoro::Task<void>()> work)
{
    const auto running = (this->*runs).constFind(key);
    if (running != (this->*runs).constEnd()) {
        // The completer is copied out because the running call erases its map entry before it
        // completes the waiters.
        const Completer<void> done = running->done;
        co_await done;
        co_return;
    }
    QPointer<TransferAppController> self(this);
    // The entry is stored before the work starts, so a call that arrives while the work is
    // suspended finds it and joins.
    const PendingRun run{++_pendingRunTokens, Completer<void>()};
    (this->*runs).insert(key, run);
    // The error is held back so that success and failure both pass through the clean-up below
    // before anyone is woken.
    std::exception_ptr error;
    try {
        QCoro::Task<void> task = work();
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        // The entry is looked up afresh, since the map may have changed during the await. The
        // token makes sure that a run erases only its own entry and not that of a newer run under
        // the same key.
        const auto held = (self->*runs).constFind(key);
        if (held != (self->*runs).constEnd() && held->token == run.token)
            (self->*runs).erase(held);
    }
    // Completion comes after the erase, so a waiter that wakes and asks again starts a new run
    // instead of joining a finished one.
    Completer<void> done = run.done;
    if (error) {
        done.completeError(error);
        std::rethrow_exception(error);
    }
    done.complete();
}

// Keyed by the transfer id, so pressing retry twice makes one new offer. The second call waits for
// the first, and its PIN resolver is not used.
QCoro::Task<void> TransferAppController::retryTransfer(QString taskId, ReceivePinResolver resolver)
{
    QCoro::Task<void> run =
        runOncePerKey(&TransferAppController::_pendingTransferRetries, taskId,
                      [this, taskId, resolver] { return retryTransferOnce(taskId, resolver); });
    co_await run;
}

// Sends the file of an existing record again under the same id and settles that record as
// completed, cancelled or failed. Preconditions that do not hold throw and leave the record
// unchanged; errors of the send itself end up in the record.
QCoro::Task<void> TransferAppController::retryTransferOnce(QString taskId,
                                                           ReceivePinResolver resolver)
{
    const DeviceIdentity identity = requireIdentity();
    QPointer<TransferAppController> self(this);
    const FileTransferTask task = transferById(taskId);
    const std::optional<RemoteDevice> device = retryDeviceFor(task);
    if (!canRetryTransfer(task) || !device || !task.localPath)
        throw StateError(u"Transfer cannot be resumed."_s);
    const QString path = *task.localPath;
    // A file that has gone is a failed transfer rather than an exception, so the row shows why
    // nothing was sent.
    if (!QFileInfo(path).isFile()) {
        rememberTransfer(task.copyWith({.errorMessage = u"Local file is no longer available."_s,
                                        .status = FileTransferStatus::failed}));
        co_return;
    }
    std::optional<GroupConversation> group;
    if (task.groupId) {
        group = _groups.value(*task.groupId);
        // An empty id means the group is no longer known. It is then put together from the fields
        // the record carries, so the file can still be sent and recorded as a group message.
        if (group->id.isEmpty()) {
            group = GroupConversation();
            group->id = *task.groupId;
            group->name = task.groupName.value_or(task.deviceName);
            group->members = task.groupMembers;
            group->createdAt = task.createdAt;
            group->updatedAt = _environment.clock->now();
        }
    }
    // The device may have a new address since the first try, so the record takes over the current
    // name, host, port and key before it is offered. Offline records have no such address to
    // refresh.
    FileTransferTask waiting = task;
    if (!isOfflinePeerTransfer(task)) {
        waiting = waiting.copyWith({.deviceName = device->name,
                                    .devicePlatform = device->platform,
                                    .remoteHost = device->host,
                                    .remotePort = device->port,
                                    .remotePublicKey = device->publicKey,
                                    .remoteScheme = device->scheme});
    }
    waiting =
        waiting.copyWith({.status = FileTransferStatus::waitingForReceiver, .clearError = true});
    // The record is shown as waiting before the control is fetched and the send begins, and the
    // text of the earlier failure is cleared.
    rememberTransfer(waiting);
    const std::shared_ptr<FileTransferControl> control = controlForTransfer(taskId);
    std::optional<FileTransferTask> outcome;
    try {
        if (isOfflinePeerTransfer(task)) {
            QCoro::Task<FileTransferTask> send = sendOfflineFile(
                *device, path, task.messageKind, waiting, task.imageNote.value_or(QString()));
            const FileTransferTask sent = co_await send;
            // The offline link reports its result as a record, so an end other than completed is
            // taken over as the outcome. The network route has no result and signals failure by
            // throwing.
            if (sent.status != FileTransferStatus::completed)
                outcome = sent;
        } else {
            QCoro::Task<void> send = sendFileWithReceivePinRetry(control, path, group, identity,
                                                                 resolver, *device, waiting);
            co_await send;
        }
    } catch (const std::exception &error) {
        outcome = outcomeOf(waiting, error);
    }
    if (!self)
        co_return;
    // The order matters: an error wins, then a cancel, and only what is left counts as completed.
    // A send can return normally although it was cancelled meanwhile.
    if (outcome) {
        rememberTransfer(*outcome);
    } else if (transferWasCancelled(taskId, *control)) {
        rememberCancelledTransferIfNeeded(waiting, *control);
    } else {
        // The held record has the progress made since the start. The larger resume point is kept:
        // with 0 in the list and 4096 in the waiting record the result says 4096.
        const FileTransferTask *held = _transfers.find(taskId);
        const FileTransferTask result = held ? *held : waiting;
        const FileTransferTask completed =
            result.copyWith({.resumedBytes = std::max(result.resumedBytes, waiting.resumedBytes),
                             .status = FileTransferStatus::completed,
                             .transferredBytes = QFileInfo(path).size(),
                             .clearError = true});
        rememberTransfer(completed);
        if (task.messageKind)
            rememberInlineMessage(completed, *task.messageKind, path, group);
    }
    // Releasing comes last because the cancel check above still reads the control.
    releaseTransferControl(taskId, control);
}

// Sends failed offline files again once their device is visible as an offline peer. The status
// test is narrower than canRetryTransfer: rejected and paused records are not sent again by
// themselves.
void TransferAppController::autoRetryOfflineTransfersForDevice(const QString &deviceId)
{
    const std::optional<RemoteDevice> device = _visibleDevices.value(deviceId);
    if (!device || !isOfflinePeerDevice(*device))
        return;
    // Works on a separate list, since each retry started in the loop writes to _transfers through
    // rememberTransfer.
    const QList<FileTransferTask> tasks = _transfers.list();
    for (const FileTransferTask &task : tasks) {
        // An id that already has a retry under way is passed over, so no needless second task is
        // spawned to wait for it.
        if (task.deviceId != deviceId || !isOfflinePeerTransfer(task) || !isOutgoing(task) ||
            task.status != FileTransferStatus::failed || !task.localPath ||
            _pendingTransferRetries.contains(task.id) || !canRetryTransfer(task))
            continue;
        spawn(ignoringErrors(retryTransfer(task.id)), u"offline retry"_s);
    }
}

// Applies a step to the records of a batch, one after the other, with one run per batch id. The
// records are read once at the start, so a step sees its record as it was then. An error thrown by
// a step ends the loop and reaches the callers.
QCoro::Task<void> TransferAppController::runOverBatchOnce(PendingRuns TransferAppController::*runs,
                                                          QString batchId, BatchStep step)
{
    QPointer<TransferAppController> self(this);
    // A coroutine lambda reads its captures from the closure, so the closure must outlive each
    // suspension. runOncePerKey holds it as its own parameter until the run has ended.
    const auto work = [self, batchId, step]() -> QCoro::Task<void> {
        const QList<FileTransferTask> tasks =
            self ? self->tasksInTransferBatch(batchId) : QList<FileTransferTask>();
        for (const FileTransferTask &task : tasks) {
            if (!self)
                co_return;
            QCoro::Task<void> next = step(*self, task);
            co_await next;
        }
    };
    QCoro::Task<void> run = runOncePerKey(runs, batchId, work);
    co_await run;
}

QCoro::Task<void> TransferAppController::retryFailedTransfersInBatch(QString batchId,
                                                                     ReceivePinResolver resolver)
{
    const BatchStep retry = [resolver](TransferAppController &controller,
                                       FileTransferTask task) -> QCoro::Task<void> {
        // Paused offline records would pass canRetryTransfer, so the status is tested first; they
        // belong to resumeTransferBatch.
        if ((task.status != FileTransferStatus::failed &&
             task.status != FileTransferStatus::rejected) ||
            !canRetryTransfer(task))
            co_return;
        QCoro::Task<void> run = controller.retryTransfer(task.id, resolver);
        co_await run;
    };
    QCoro::Task<void> run =
        runOverBatchOnce(&TransferAppController::_pendingBatchRetries, batchId, retry);
    co_await run;
}

QCoro::Task<void> TransferAppController::resumeTransferBatch(QString batchId)
{
    const BatchStep resume = [](TransferAppController &controller,
                                FileTransferTask task) -> QCoro::Task<void> {
        // No status filter is needed here, because resumeTransfer returns at once for a record
        // that is not paused.
        QCoro::Task<void> run = controller.resumeTransfer(task.id);
        co_await run;
    };
    QCoro::Task<void> run =
        runOverBatchOnce(&TransferAppController::_pendingBatchResumes, batchId, resume);
    co_await run;
}

// Pauses through whoever holds the transfer: the control for a queued or running send, the link
// for an offline one, the local server for a receive. Where there is nothing to pause or the link
// refuses, the record keeps its status.
void TransferAppController::pauseTransfer(const QString &taskId)
{
    const FileTransferTask task = transferById(taskId);
    if (!canPauseTransfer(task))
        return;
    // Tested before the route, because a queued item has not reached the link or the network yet.
    // Its paused control makes sendQueuedFileTransfer wait when its turn comes, and the id set
    // lets resumeTransfer return it to queued.
    if (task.status == FileTransferStatus::queued) {
        const std::shared_ptr<FileTransferControl> control = controlForTransfer(taskId);
        if (control->isCancelled())
            return;
        control->pause();
        _queuedPausedTransferIds.insert(taskId);
    } else if (isOfflinePeerTransfer(task)) {
        if (!_offlinePeerLink->pauseFileTransfer(taskId))
            return;
    } else if (!isOutgoing(task)) {
        if (!_httpService)
            return;
        // The service and the id are passed as parameters, not captured: parameters are kept in
        // the coroutine frame, while the lambda itself is gone after this statement.
        spawn(
            ignoringErrors([](QPointer<LocalHttpServer> service, QString id) -> QCoro::Task<void> {
                if (service)
                    co_await service->pauseTransfer(id);
            }(_httpService, taskId)),
            u"pause transfer"_s);
    } else {
        // Looks up without creating, since a missing control means that no send is running which
        // could be paused.
        const std::shared_ptr<FileTransferControl> control = _transferControls.value(taskId);
        if (!control || control->isCancelled())
            return;
        control->pause();
    }
    rememberTransfer(task.copyWith(
        {.speedBytesPerSecond = 0, .status = FileTransferStatus::paused, .clearError = true}));
}

void TransferAppController::pauseTransferBatch(const QString &batchId)
{
    for (const FileTransferTask &task : tasksInTransferBatch(batchId))
        pauseTransfer(task.id);
}

// Continues a paused transfer in place where its sender or receiver still exists, and otherwise
// falls back to retryTransfer with the same id. Any status but paused is ignored.
QCoro::Task<void> TransferAppController::resumeTransfer(QString taskId)
{
    QPointer<TransferAppController> self(this);
    const FileTransferTask task = transferById(taskId);
    if (task.status != FileTransferStatus::paused)
        co_return;
    if (isOfflinePeerTransfer(task)) {
        // False means the link cannot go on with this transfer, so it is sent anew.
        if (_offlinePeerLink->resumeFileTransfer(taskId)) {
            rememberTransfer(
                task.copyWith({.status = FileTransferStatus::transferring, .clearError = true}));
            co_return;
        }
        QCoro::Task<void> retry = retryTransfer(taskId);
        co_await retry;
        co_return;
    }
    if (!isOutgoing(task)) {
        if (!_httpService)
            co_return;
        QCoro::Task<bool> resume = _httpService->resumeTransfer(taskId);
        const bool resumed = co_await resume;
        // The record changes only if the server did resume; otherwise it stays paused and can be
        // tried again.
        if (self && resumed)
            rememberTransfer(
                task.copyWith({.status = FileTransferStatus::transferring, .clearError = true}));
        co_return;
    }
    const std::shared_ptr<FileTransferControl> control = _transferControls.value(taskId);
    if (!control || control->isCancelled()) {
        // The send no longer runs: a new offer goes on from the receiver's bytes.
        QCoro::Task<void> retry = retryTransfer(taskId);
        co_await retry;
        co_return;
    }
    control->resume();
    // The removal also answers whether the item was paused before its turn. If so it goes back to
    // queued, since none of its bytes are moving yet.
    const bool wasQueued = _queuedPausedTransferIds.remove(taskId);
    rememberTransfer(task.copyWith(
        {.status = wasQueued ? FileTransferStatus::queued : FileTransferStatus::transferring,
         .clearError = true}));
}

// Stops the local side, tells the other side where there is one, and records the cancel without
// waiting for an answer. Throws if the id is unknown.
void TransferAppController::cancelTransfer(const QString &taskId)
{
    const FileTransferTask task = transferById(taskId);
    // The control is cancelled before the status is checked, so a send that still holds it stops
    // even if its record can no longer be cancelled.
    if (const std::shared_ptr<FileTransferControl> control = _transferControls.value(taskId))
        control->cancel();
    _queuedPausedTransferIds.remove(taskId);
    if (!canCancelTransfer(task))
        return;
    if (isOfflinePeerTransfer(task)) {
        spawn(ignoringErrors(_offlinePeerLink->cancelFileTransfer(taskId)), u"cancel transfer"_s);
    } else if (!isOutgoing(task)) {
        if (_httpService) {
            spawn(ignoringErrors(
                      [](QPointer<LocalHttpServer> service, QString id) -> QCoro::Task<void> {
                          if (service)
                              co_await service->cancelTransfer(id);
                      }(_httpService, taskId)),
                  u"cancel transfer"_s);
        }
    } else if (const std::optional<RemoteDevice> device = task.remoteDevice();
               device && task.status != FileTransferStatus::queued) {
        // A queued item was never offered: the receiver has nothing to drop.
        spawn(ignoringErrors(_transferClient.cancelFileTransfer(*device, taskId)),
              u"cancel transfer"_s);
    }
    rememberTransfer(task.copyWith({.errorMessage = u"Transfer cancelled."_s,
                                    .speedBytesPerSecond = 0,
                                    .status = FileTransferStatus::cancelled}));
}

void TransferAppController::cancelTransferBatch(const QString &batchId)
{
    for (const FileTransferTask &task : tasksInTransferBatch(batchId))
        cancelTransfer(task.id);
}

// Asks both places, because the control may be cancelled before the record says so, and the record
// may say so without this control.
bool TransferAppController::transferWasCancelled(const QString &taskId,
                                                 const FileTransferControl &control) const
{
    if (control.isCancelled())
        return true;
    const FileTransferTask *task = _transfers.find(taskId);
    return task && task->status == FileTransferStatus::cancelled;
}

// Writes the cancelled state only if the control was cancelled and the list does not show it yet.
// A cancel through cancelTransfer has already written it, so no second change is sent out.
void TransferAppController::rememberCancelledTransferIfNeeded(const FileTransferTask &task,
                                                              const FileTransferControl &control)
{
    if (!control.isCancelled())
        return;
    const FileTransferTask *current = _transfers.find(task.id);
    if (current && current->status == FileTransferStatus::cancelled)
        return;
    rememberTransfer(task.copyWith({.errorMessage = u"Transfer cancelled."_s,
                                    .speedBytesPerSecond = 0,
                                    .status = FileTransferStatus::cancelled}));
}

void TransferAppController::acceptTransfer(const QString &taskId,
                                           const std::optional<QString> &saveAsFileName,
                                           const std::optional<QString> &saveDirectoryPath)
{
    if (_httpService)
        _httpService->acceptTransfer(taskId, saveAsFileName, saveDirectoryPath);
}

void TransferAppController::acceptTransferBatch(const QString &batchId)
{
    for (const FileTransferTask &task : tasksInTransferBatch(batchId)) {
        // Offers already accepted, ended or sent from here are skipped, so a batch that is partly
        // settled can be accepted again.
        if (!isOutgoing(task) && task.status == FileTransferStatus::awaitingDecision &&
            _httpService)
            _httpService->acceptTransfer(task.id);
    }
}

// Refuses the offer at the server and removes its row. The stop in between acts only when the
// record has moved past the decision, for example when its bytes already flow.
void TransferAppController::rejectTransfer(const QString &taskId)
{
    if (_httpService)
        _httpService->rejectTransfer(taskId);
    stopUnsettledTransfer(taskId);
    dismissTransfer(taskId);
}

void TransferAppController::rejectTransferBatch(const QString &batchId)
{
    for (const FileTransferTask &task : tasksInTransferBatch(batchId)) {
        // Unlike the single reject, this touches only offers still awaiting a decision; accepted
        // or finished files of the batch keep their rows.
        if (isOutgoing(task) || task.status != FileTransferStatus::awaitingDecision)
            continue;
        if (_httpService)
            _httpService->rejectTransfer(task.id);
        dismissTransfer(task.id);
    }
}

} // namespace vantrel
