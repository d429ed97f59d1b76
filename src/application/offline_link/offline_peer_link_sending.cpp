// The sending half of file transfer over a nearby link: starting sends and
// handing them the frames and the user's requests.
#include "application/offline_link/offline_peer_link_controller.h"

#include "application/offline_link/offline_peer_link_transfers.h"
#include "platform/json.h"

namespace vantrel {

using namespace Qt::StringLiterals;
using namespace offline_link;

namespace {

// The first snapshot of a send, before the receiver has answered: no bytes moved yet. It carries
// the device's host, port and public key, which incomingTask leaves unset.
FileTransferTask startTask(const QString &taskId, const RemoteDevice &device,
                           const QString &fileName, qint64 total, const QDateTime &createdAt,
                           const QString &path,
                           const OfflinePeerLinkController::SendFileOptions &options)
{
    FileTransferTask task;
    task.id = taskId;
    task.direction = FileTransferDirection::send;
    task.deviceId = device.id;
    task.deviceName = device.name;
    task.devicePlatform = device.platform;
    task.fileName = fileName;
    task.totalBytes = total;
    task.transferredBytes = 0;
    task.status = FileTransferStatus::waitingForReceiver;
    task.createdAt = createdAt;
    task.localPath = path;
    task.remoteHost = device.host;
    task.remotePort = device.port;
    task.remotePublicKey = device.publicKey;
    task.remoteScheme = device.scheme;
    task.messageKind = options.messageKind;
    task.imageNote = options.imageNote;
    task.itemKind = options.itemKind;
    task.batchId = cleanFrameString(options.batchId);
    task.batchIndex = options.batchIndex;
    task.batchSize = options.batchSize;
    task.relativePath = cleanFramePath(options.relativePath);
    task.rootName = cleanFramePath(options.rootName);
    task.securityMode = FileTransferSecurityMode::secure;
    return task;
}

} // namespace

// Compares the pointer as well as the id. An interrupted send may still be winding up when a retry
// has put a new transfer under the same id, and that one must stay.
void OfflinePeerLinkController::finishOutgoing(const OutgoingTransfer *transfer)
{
    const auto it = _outgoing.constFind(transfer->task.id);
    if (it != _outgoing.constEnd() && it->get() == transfer)
        _outgoing.erase(it);
}

// The endpoint the device is listed on now wins over the one the send began on. If a send began on
// A and the device is since listed on B, answers from B count and those from A are dropped.
// Without a listing, the original endpoint decides.
bool OfflinePeerLinkController::acceptsEndpoint(const OutgoingTransfer &transfer,
                                                const QString &endpointId) const
{
    const auto known = _deviceEndpoints.constFind(transfer.task.deviceId);
    if (known != _deviceEndpoints.constEnd())
        return *known == endpointId;
    return transfer.endpointId == endpointId;
}

// An unknown task and a wrong endpoint both give null, so callers drop such frames without telling
// the two apart.
std::shared_ptr<OfflinePeerLinkController::OutgoingTransfer>
OfflinePeerLinkController::outgoingFromEndpoint(const QString &endpointId,
                                                const QString &taskId) const
{
    const auto transfer = _outgoing.value(taskId);
    if (!transfer || !acceptsEndpoint(*transfer, endpointId))
        return {};
    return transfer;
}

// Runs sends through a queue keyed by endpoint and shares the outcome of a send already under way.
// A second call with the same task id starts nothing: its path and options are ignored, and it
// gets the first call's result or error. The entry in _runningSends is made before the first
// suspension, so such a call cannot slip in between.
QCoro::Task<FileTransferTask> OfflinePeerLinkController::sendFile(RemoteDevice device, QString path,
                                                                  SendFileOptions options)
{
    if (options.taskId) {
        if (const auto running = _runningSends.value(*options.taskId)) {
            // Copied out of the map's shared pointer, so the wait does not depend on the entry,
            // which is removed before completion.
            const Completer<FileTransferTask> result = *running;
            co_return co_await result;
        }
    }
    QPointer<OfflinePeerLinkController> self(this);
    const QString endpoint = endpointForDevice(device);
    const QString runningId = options.taskId.value_or(QString());
    std::shared_ptr<Completer<FileTransferTask>> running;
    if (options.taskId) {
        running = std::make_shared<Completer<FileTransferTask>>();
        _runningSends.insert(runningId, running);
    }
    // Queued work may start long after this call, so the controller is checked again before it is
    // used.
    auto work = [self, endpoint, device, path, options] {
        if (!self)
            throw StateError(u"Offline peer link is gone."_s);
        return self->sendFileNow(endpoint, device, path, options);
    };
    std::optional<FileTransferTask> result;
    std::exception_ptr failure;
    // A failure is held back, not passed on at once, because callers waiting on the same task id
    // must receive it too.
    try {
        result.emplace(co_await _endpointSendQueue.run(endpoint, std::move(work)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (running) {
        // The entry goes before the completer is answered, so a waiting caller that wakes up and
        // sends again starts a new send instead of joining the finished one. The comparison leaves
        // an entry made by another call alone.
        if (self && _runningSends.value(runningId) == running)
            _runningSends.remove(runningId);
        if (failure)
            running->completeError(failure);
        else
            running->complete(*result);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

QCoro::Task<FileTransferTask> OfflinePeerLinkController::sendFileNow(QString endpointId,
                                                                     RemoteDevice device,
                                                                     QString path,
                                                                     SendFileOptions options)
{
    requireIdentity();
    const QFileInfo info(path);
    // Fails before a task is published or registered, so a missing file or a folder leaves no
    // trace in the transfer list.
    if (!info.isFile())
        throw FileSystemError(u"Cannot read the length of the file."_s, path);
    const QString taskId = options.taskId.value_or(FileTransferTask::newId());
    auto transfer = std::make_shared<OutgoingTransfer>(
        this, endpointId,
        startTask(taskId, device, localFileName(path), info.size(),
                  options.createdAt.value_or(QDateTime::currentDateTime()), path, options));
    transfer->publish(transfer->task);
    _outgoing.insert(taskId, transfer);
    // This coroutine holds its own reference to the transfer, which therefore outlives its removal
    // from _outgoing while the run is still ending.
    co_return co_await transfer->run(path, options.taskId.has_value());
}

// An ack that nobody is waiting for is dropped. Acceptance needs a real boolean true: a missing
// field or the text "true" counts as a refusal.
void OfflinePeerLinkController::completeFileOfferAck(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || !transfer->offerAck.isArmed())
        return;
    const auto accepted = frame.find("accepted");
    OfferAck ack;
    ack.accepted = accepted != frame.end() && accepted->is_boolean() && accepted->get<bool>();
    ack.receivedBytes = frameInt(frame, "receivedBytes");
    transfer->offerAck.answer(ack);
}

void OfflinePeerLinkController::completeFileChunkAck(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    if (const auto transfer = outgoingFromEndpoint(endpointId, taskId))
        transfer->chunkAck.answer(frameInt(frame, "receivedBytes"));
}

void OfflinePeerLinkController::completeFileCompleteAck(const QString &endpointId,
                                                        const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer)
        return;
    const auto accepted = frame.find("accepted");
    transfer->completeAck.answer(accepted != frame.end() && accepted->is_boolean() &&
                                 accepted->get<bool>());
}

void OfflinePeerLinkController::completeFileStatus(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer)
        return;
    // Taken out first: a malformed answer leaves the wait to its time-out.
    auto waiter = transfer->status.take();
    if (!waiter)
        return;
    FileStatus status;
    const auto accepted = frame.find("accepted");
    // The opposite default to the offer ack: just an explicit false refuses, so an answer without
    // the field counts as accepted. The known flag below needs an explicit true.
    status.accepted =
        !(accepted != frame.end() && accepted->is_boolean() && !accepted->get<bool>());
    const auto known = frame.find("known");
    status.known = known != frame.end() && known->is_boolean() && known->get<bool>();
    status.receivedBytes = frameInt(frame, "receivedBytes");
    status.state = readOptionalString(frame, "state");
    status.message = readOptionalString(frame, "message");
    waiter->complete(status);
}

// The receiver's count becomes the acknowledged position, clamped against the file size. The order
// matters: whether a chunk ack is awaited is read before that wait is answered, and the pause is
// set before the answers let the send go on. A pause that arrives in place of an offer ack counts
// as an acceptance.
void OfflinePeerLinkController::handleFilePauseFrame(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || transfer->cancelled)
        return;
    const qint64 received = clampBytes(frameInt(frame, "receivedBytes"), transfer->task.totalBytes);
    transfer->ackedBytes = received;
    transfer->pause(transfer->chunkAck.isArmed());
    transfer->offerAck.answer(OfferAck{true, received});
    transfer->chunkAck.answer(received);
    Q_EMIT transfers(transfer->taskWithProgress(FileTransferStatus::paused, true));
}

void OfflinePeerLinkController::handleFileResumeFrame(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || transfer->cancelled)
        return;
    transfer->resume();
    Q_EMIT transfers(transfer->taskWithProgress(FileTransferStatus::transferring, true));
}

// Returns false when no send matches, which tells handleFileCancelFrame to look among the incoming
// files. The waits are failed with the cancel error, so a send that is waiting for an answer ends
// now and not at its time-out.
bool OfflinePeerLinkController::handleOutgoingCancelFrame(const QString &endpointId,
                                                          const QString &taskId)
{
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer)
        return false;
    transfer->cancelSent = true;
    transfer->cancel();
    transfer->failAnswers(std::make_exception_ptr(OfflineFileTransferCancelledError()));
    Q_EMIT transfers(
        transfer->taskWithProgress(FileTransferStatus::cancelled, false, u"Transfer cancelled."_s));
    return true;
}

// The id is looked up among the sends first. Pausing a paused send succeeds and announces it
// again, while an already paused incoming file gives false. For an incoming file the peer is told
// in the background, so true does not mean that it knows yet.
bool OfflinePeerLinkController::pauseFileTransfer(const QString &taskId)
{
    if (const auto transfer = _outgoing.value(taskId)) {
        if (transfer->cancelled)
            return false;
        transfer->pause(false);
        Q_EMIT transfers(transfer->taskWithProgress(FileTransferStatus::paused, true));
        return true;
    }
    const auto incoming = _incoming.value(taskId);
    if (!incoming || incoming->cancelled || incoming->paused)
        return false;
    incoming->pause();
    spawn(notifyIncomingPaused(incoming), u"offline incoming pause"_s);
    return true;
}

bool OfflinePeerLinkController::resumeFileTransfer(const QString &taskId)
{
    if (const auto transfer = _outgoing.value(taskId)) {
        if (transfer->cancelled)
            return false;
        transfer->resume();
        Q_EMIT transfers(transfer->taskWithProgress(FileTransferStatus::transferring, true));
        return true;
    }
    const auto incoming = _incoming.value(taskId);
    if (!incoming || incoming->cancelled || !incoming->paused)
        return false;
    incoming->resume();
    spawn(notifyIncomingResumed(incoming), u"offline incoming resume"_s);
    return true;
}

// Does nothing for an unknown id. An incoming transfer is taken out of the map at once, so chunks
// still on their way find no transfer and are not written.
QCoro::Task<void> OfflinePeerLinkController::cancelFileTransfer(QString taskId)
{
    if (const auto transfer = _outgoing.value(taskId)) {
        transfer->cancel();
        transfer->failAnswers(std::make_exception_ptr(OfflineFileTransferCancelledError()));
        transfer->sendCancel();
        Q_EMIT transfers(cancelledCopy(transfer->task));
        co_return;
    }
    const auto incoming = _incoming.take(taskId);
    if (!incoming)
        co_return;
    const qint64 received = incoming->receivedBytes();
    incoming->cancel();
    // The receipt goes first: whatever fails later, the task stays refused.
    writeCancelledReceipt(*incoming, received);
    _store.deletePartialFile(taskId);
    _store.deletePartialRecord(taskId);
    sendFrameInBackground(incoming->endpointId, cancelFrame(taskId), u"offline file cancel"_s);
    Q_EMIT transfers(
        incomingTask(*incoming, FileTransferStatus::cancelled, received, u"Transfer cancelled."_s));
}

void OfflinePeerLinkController::markEndpointTransfersInterrupted(const QString &endpointId,
                                                                 const QString &text)
{
    // The loops walk over copies, because entries are removed from the real maps on the way.
    const auto outgoing = _outgoing;
    for (auto it = outgoing.cbegin(); it != outgoing.cend(); ++it) {
        const auto &transfer = *it;
        if (transfer->endpointId != endpointId)
            continue;
        transfer->failAnswers(std::make_exception_ptr(StateError(text)));
        _outgoing.remove(it.key());
        Q_EMIT transfers(transfer->taskWithProgress(FileTransferStatus::failed, false, text));
    }
    const auto incoming = _incoming;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
        const auto &transfer = *it;
        if (transfer->endpointId != endpointId)
            continue;
        // Just the entry in memory goes. The partial file and its record stay on disk, so when the
        // sender offers the task again, handleFileOfferFrame can go on from the bytes held.
        _incoming.remove(it.key());
        Q_EMIT transfers(
            incomingTask(*transfer, FileTransferStatus::failed, transfer->receivedBytes(), text));
    }
}

} // namespace vantrel
