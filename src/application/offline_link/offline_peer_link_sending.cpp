// The sending half of file transfer over a nearby link.
#include "application/offline_link/offline_peer_link_controller.h"

#include "application/offline_link/offline_peer_link_transfers.h"
#include "platform/crypto.h"
#include "platform/iso_time.h"
#include "platform/json.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vantrel {

using namespace Qt::StringLiterals;
using namespace offline_link;

namespace {

qint64 clampBytes(qint64 value, qint64 total)
{
    return std::clamp<qint64>(value, 0, total);
}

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

FileTransferTask progressCopy(const FileTransferTask &task, FileTransferStatus status,
                              qint64 transferred, qint64 resumed,
                              std::optional<QString> errorMessage,
                              std::optional<qint64> speed = std::nullopt)
{
    FileTransferTask::Changes changes;
    changes.status = status;
    changes.transferredBytes = transferred;
    changes.resumedBytes = resumed;
    changes.errorMessage = std::move(errorMessage);
    changes.speedBytesPerSecond = speed;
    return task.copyWith(changes);
}

FileTransferTask cancelledCopy(const FileTransferTask &task)
{
    return progressCopy(task, FileTransferStatus::cancelled, task.transferredBytes,
                        task.resumedBytes, u"Transfer cancelled."_s, 0);
}

Json offerFrame(const FileTransferTask &task, const QString &checksum, const Json &sender)
{
    Json frame = Json::object();
    frame["type"] = frame_type::fileOffer;
    frame["taskId"] = task.id;
    frame["fileName"] = task.fileName;
    frame["totalBytes"] = task.totalBytes;
    frame["chunkSize"] = OfflinePeerLinkController::chunkBytes;
    frame["checksumAlgorithm"] = "sha256";
    frame["checksum"] = checksum;
    frame["kind"] = task.messageKind ? Json(toWire(*task.messageKind)) : Json(nullptr);
    frame["imageNote"] = task.imageNote.value_or(QString());
    frame["itemKind"] = toWire(task.itemKind);
    if (task.batchId)
        frame["batchId"] = *task.batchId;
    if (task.batchIndex && *task.batchIndex > 0)
        frame["batchIndex"] = *task.batchIndex;
    if (task.batchSize && *task.batchSize > 1)
        frame["batchSize"] = *task.batchSize;
    if (task.relativePath)
        frame["relativePath"] = *task.relativePath;
    if (task.rootName)
        frame["rootName"] = *task.rootName;
    frame["sentAt"] = formatIso8601(task.createdAt);
    frame["sender"] = sender;
    return frame;
}

Json statusRequestFrame(const FileTransferTask &task, const QString &checksum, const Json &sender)
{
    Json frame = Json::object();
    frame["type"] = frame_type::fileStatusRequest;
    frame["taskId"] = task.id;
    frame["fileName"] = task.fileName;
    frame["totalBytes"] = task.totalBytes;
    frame["checksumAlgorithm"] = "sha256";
    frame["checksum"] = checksum;
    frame["sender"] = sender;
    return frame;
}

QByteArray readRange(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        throw FileSystemError(u"Could not read the file."_s, path);
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        throw FileSystemError(u"Could not read the file."_s, path);
    return bytes;
}

} // namespace

template<typename T>
OfflinePeerLinkController::Waiter<T>
OfflinePeerLinkController::registerWaiter(QHash<QString, Waiter<T>> &registry,
                                          const QString &taskId)
{
    Waiter<T> waiter;
    waiter.serial = ++_waiterSerial;
    registry.insert(taskId, waiter);
    return waiter;
}

template<typename T>
QCoro::Task<T> OfflinePeerLinkController::waitForFileAck(
    QHash<QString, Waiter<T>> OfflinePeerLinkController::*registry, Waiter<T> waiter,
    QString taskId, QString timeoutText)
{
    QPointer<OfflinePeerLinkController> self(this);
    std::optional<T> value;
    std::exception_ptr failure;
    bool timedOut = false;
    try {
        value.emplace(co_await withTimeout(waiter.completer.future(), _ackWait, timeoutText));
    } catch (const TimeoutError &) {
        timedOut = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        removeWaiterIfOwn(self->*registry, taskId, waiter.serial);
    // Releases the abandoned wait.
    if (timedOut)
        waiter.completer.completeError(TimeoutError(timeoutText));
    if (failure)
        std::rethrow_exception(failure);
    co_return *value;
}

void OfflinePeerLinkController::publishOutgoing(FileTransferTask *last,
                                                const FileTransferTask &task)
{
    *last = task;
    Q_EMIT transfers(task);
}

void OfflinePeerLinkController::finishOutgoing(const QString &taskId,
                                               const std::shared_ptr<OutgoingTransfer> &transfer)
{
    if (_outgoing.value(taskId) == transfer)
        _outgoing.remove(taskId);
    _cancelSentTaskIds.remove(taskId);
}

bool OfflinePeerLinkController::acceptsEndpoint(const OutgoingTransfer &transfer,
                                                const QString &endpointId) const
{
    const auto known = _deviceEndpoints.constFind(transfer.task.deviceId);
    if (known != _deviceEndpoints.constEnd())
        return *known == endpointId;
    return transfer.endpointId == endpointId;
}

std::shared_ptr<OfflinePeerLinkController::OutgoingTransfer>
OfflinePeerLinkController::outgoingFromEndpoint(const QString &endpointId,
                                                const QString &taskId) const
{
    const auto transfer = _outgoing.value(taskId);
    if (!transfer || !acceptsEndpoint(*transfer, endpointId))
        return {};
    return transfer;
}

QCoro::Task<FileTransferTask> OfflinePeerLinkController::sendFile(RemoteDevice device, QString path,
                                                                  SendFileOptions options)
{
    if (options.taskId) {
        const auto running = _runningSends.constFind(*options.taskId);
        if (running != _runningSends.constEnd()) {
            const auto completer = running->completer;
            co_return co_await completer;
        }
    }
    QPointer<OfflinePeerLinkController> self(this);
    const QString endpoint = endpointForDevice(device);
    const QString runningId = options.taskId.value_or(QString());
    std::optional<Waiter<FileTransferTask>> running;
    if (options.taskId)
        running = registerWaiter(_runningSends, runningId);
    auto work = [self, endpoint, device, path, options] {
        if (!self)
            throw StateError(u"Offline peer link is gone."_s);
        return self->sendFileNow(endpoint, device, path, options);
    };
    std::optional<FileTransferTask> result;
    std::exception_ptr failure;
    try {
        result.emplace(co_await _endpointSendQueue.run(endpoint, std::move(work)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (running) {
        if (self)
            removeWaiterIfOwn(_runningSends, runningId, running->serial);
        if (failure)
            running->completer.completeError(failure);
        else
            running->completer.complete(*result);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

QCoro::Task<void>
OfflinePeerLinkController::checkpointOutgoing(std::shared_ptr<OutgoingTransfer> transfer)
{
    if (transfer->cancelled)
        throw OfflineFileTransferCancelledException();
    while (transfer->paused && !transfer->cancelled && transfer->resumeCheckpoint) {
        const auto checkpoint = *transfer->resumeCheckpoint;
        co_await checkpoint;
    }
    if (transfer->cancelled)
        throw OfflineFileTransferCancelledException();
}

QCoro::Task<OfflinePeerLinkController::FileStatus>
OfflinePeerLinkController::requestFileStatus(QString endpointId, QString taskId, Json request)
{
    QPointer<OfflinePeerLinkController> self(this);
    const auto waiter = registerWaiter(_statusWaiters, taskId);
    const quint64 serial = waiter.serial;
    Completer<FileStatus> completer = waiter.completer;
    std::exception_ptr failure;
    std::optional<FileStatus> status;
    try {
        co_await sendFrame(endpointId, request);
        status.emplace(co_await withTimeout(completer.future(), _statusWait));
    } catch (const TimeoutError &) {
        // No answer: carry on as if the receiver knew nothing of the task.
        completer.completeError(TimeoutError());
        status.emplace();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        removeWaiterIfOwn(_statusWaiters, taskId, serial);
    if (failure)
        std::rethrow_exception(failure);
    co_return *status;
}

QByteArray OfflinePeerLinkController::encodeFileChunkFrame(const QByteArray &bytes, qint64 offset,
                                                           const QString &taskId,
                                                           qint64 *carried) const
{
    qint64 n = bytes.size();
    while (n > 0) {
        Json frame = taskFrame(frame_type::fileChunk, taskId);
        frame["offset"] = offset;
        frame["plainLength"] = n;
        frame["data"] = QString::fromLatin1(bytes.left(n).toBase64());
        const QByteArray encoded = encodeFrame(frame);
        if (encoded.size() <= maxChunkFrameBytes) {
            *carried = n;
            return encoded;
        }
        const qint64 excess = encoded.size() - maxChunkFrameBytes;
        n -= std::max<qint64>(1, (excess * 3 + 3) / 4);
    }
    throw StateError(u"Offline chunk frame exceeded 32768 bytes."_s);
}

void OfflinePeerLinkController::sendFileCancel(const QString &endpointId, const QString &taskId)
{
    if (_cancelSentTaskIds.contains(taskId))
        return;
    _cancelSentTaskIds.insert(taskId);
    Json frame = taskFrame(frame_type::fileCancel, taskId);
    frame["reason"] = "cancelled";
    sendFrameInBackground(endpointId, frame, u"offline file cancel"_s);
}

void OfflinePeerLinkController::failWaiters(const QString &taskId, const std::exception_ptr &error)
{
    if (_offerAckWaiters.contains(taskId))
        _offerAckWaiters.take(taskId).completer.completeError(error);
    if (_chunkAckWaiters.contains(taskId))
        _chunkAckWaiters.take(taskId).completer.completeError(error);
    if (_completeAckWaiters.contains(taskId))
        _completeAckWaiters.take(taskId).completer.completeError(error);
    if (_statusWaiters.contains(taskId))
        _statusWaiters.take(taskId).completer.completeError(error);
}

QCoro::Task<FileTransferTask> OfflinePeerLinkController::sendFileNow(QString endpointId,
                                                                     RemoteDevice device,
                                                                     QString path,
                                                                     SendFileOptions options)
{
    QPointer<OfflinePeerLinkController> self(this);
    requireIdentity();
    const QFileInfo info(path);
    if (!info.isFile())
        throw FileSystemError(u"Cannot read the length of the file."_s, path);
    const qint64 total = info.size();
    const QString taskId = options.taskId.value_or(FileTransferTask::newId());
    const FileTransferTask start =
        startTask(taskId, device, localFileName(path), total,
                  options.createdAt.value_or(QDateTime::currentDateTime()), path, options);
    FileTransferTask last = start;
    publishOutgoing(&last, start);
    auto transfer = std::make_shared<OutgoingTransfer>();
    transfer->endpointId = endpointId;
    transfer->task = start;
    _outgoing.insert(taskId, transfer);

    try {
        // Named, never a temporary closure inside co_await: g++ 12 destroys
        // such a temporary twice.
        QFuture<QByteArray> hashing = QtConcurrent::run(&crypto::sha256File, path);
        const QByteArray digest = co_await hashing;
        if (!self)
            co_return last;
        const QString checksum = QString::fromLatin1(digest.toHex());
        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;

        qint64 resumePoint = 0;
        if (options.taskId) {
            const FileStatus status = co_await requestFileStatus(
                endpointId, taskId, statusRequestFrame(start, checksum, senderObject()));
            if (!self)
                co_return last;
            co_await checkpointOutgoing(transfer);
            if (!self)
                co_return last;
            if (!status.accepted) {
                publishOutgoing(
                    &last, progressCopy(start, FileTransferStatus::rejected, 0, 0, status.message));
                finishOutgoing(taskId, transfer);
                co_return last;
            }
            resumePoint = status.known ? clampBytes(status.receivedBytes, total) : 0;
            if (status.state == u"completed"_s && resumePoint >= total) {
                publishOutgoing(&last, progressCopy(start, FileTransferStatus::completed, total,
                                                    total, status.message));
                rememberOutboundInlineMessage(start);
                finishOutgoing(taskId, transfer);
                co_return last;
            }
            if (resumePoint >= 1) {
                transfer->markProgress(resumePoint, resumePoint);
                publishOutgoing(&last, progressCopy(start, FileTransferStatus::transferring,
                                                    resumePoint, resumePoint, status.message));
            }
        }

        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;
        auto offerWaiter = registerWaiter(_offerAckWaiters, taskId);
        co_await sendFrame(endpointId, offerFrame(start, checksum, senderObject()));
        if (!self)
            co_return last;
        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;
        const QString offerTimeout = u"Timed out waiting for offline offer ack."_s;
        const OfferAck ack = co_await waitForFileAck(&OfflinePeerLinkController::_offerAckWaiters,
                                                     offerWaiter, taskId, offerTimeout);
        if (!self)
            co_return last;
        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;
        if (!ack.accepted) {
            publishOutgoing(&last,
                            progressCopy(start, FileTransferStatus::rejected, 0, 0, std::nullopt));
            finishOutgoing(taskId, transfer);
            co_return last;
        }

        qint64 offset = clampBytes(ack.receivedBytes, total);
        const qint64 resumed = offset > 0 ? std::max(resumePoint, offset) : resumePoint;
        transfer->markProgress(offset, resumed);
        publishOutgoing(&last, progressCopy(start, FileTransferStatus::transferring, offset,
                                            resumed, std::nullopt));

        while (offset < total) {
            co_await checkpointOutgoing(transfer);
            if (!self)
                co_return last;
            const QByteArray bytes =
                readRange(path, offset, std::min(offset + chunkBytes, total) - offset);
            qint64 carried = 0;
            const QByteArray frame = encodeFileChunkFrame(bytes, offset, taskId, &carried);
            auto chunkWaiter = registerWaiter(_chunkAckWaiters, taskId);
            co_await _transport->sendBytes(endpointId, frame);
            if (!self)
                co_return last;
            co_await checkpointOutgoing(transfer);
            if (!self)
                co_return last;
            const QString chunkTimeout = u"Timed out waiting for offline chunk ack."_s;
            const qint64 acknowledged = co_await waitForFileAck(
                &OfflinePeerLinkController::_chunkAckWaiters, chunkWaiter, taskId, chunkTimeout);
            if (!self)
                co_return last;
            co_await checkpointOutgoing(transfer);
            if (!self)
                co_return last;
            if (acknowledged == offset) {
                if (!transfer->allowNoAdvanceAck)
                    throw StateError(u"Offline chunk did not advance."_s);
                transfer->allowNoAdvanceAck = false;
                continue;
            }
            const bool steppedBack = acknowledged < offset;
            offset = clampBytes(acknowledged, total);
            transfer->ackedBytes = offset;
            if (resumed > 0)
                transfer->resumedBytes = resumed;
            if (steppedBack)
                publishOutgoing(&last, progressCopy(start, FileTransferStatus::transferring, offset,
                                                    resumed,
                                                    u"Receiver requested an earlier offset."_s, 0));
            else
                publishOutgoing(&last, progressCopy(start, FileTransferStatus::transferring, offset,
                                                    resumed, std::nullopt));
        }

        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;
        Json complete = taskFrame(frame_type::fileComplete, taskId);
        complete["checksum"] = checksum;
        auto completeWaiter = registerWaiter(_completeAckWaiters, taskId);
        co_await sendFrame(endpointId, complete);
        if (!self)
            co_return last;
        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;
        const QString completeTimeout = u"Timed out waiting for offline complete ack."_s;
        const bool kept = co_await waitForFileAck(&OfflinePeerLinkController::_completeAckWaiters,
                                                  completeWaiter, taskId, completeTimeout);
        if (!self)
            co_return last;
        if (!kept)
            throw StateError(u"Offline transfer checksum failed."_s);
        co_await checkpointOutgoing(transfer);
        if (!self)
            co_return last;
        transfer->ackedBytes = total;
        publishOutgoing(&last, transfer->taskWithProgress(FileTransferStatus::completed, true));
        rememberOutboundInlineMessage(start);
    } catch (const OfflineFileTransferCancelledException &) {
        if (self) {
            sendFileCancel(endpointId, taskId);
            publishOutgoing(&last, cancelledCopy(start));
        }
    } catch (const std::exception &error) {
        if (self)
            publishOutgoing(&last, transfer->taskWithProgress(FileTransferStatus::failed, false,
                                                              offlineTaskErrorText(error)));
    }
    if (self)
        finishOutgoing(taskId, transfer);
    co_return last;
}

void OfflinePeerLinkController::completeFileOfferAck(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || !_offerAckWaiters.contains(taskId))
        return;
    const auto accepted = frame.find("accepted");
    OfferAck ack;
    ack.accepted = accepted != frame.end() && accepted->is_boolean() && accepted->get<bool>();
    ack.receivedBytes = frameInt(frame, "receivedBytes");
    _offerAckWaiters.take(taskId).completer.complete(ack);
}

void OfflinePeerLinkController::completeFileChunkAck(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || !_chunkAckWaiters.contains(taskId))
        return;
    _chunkAckWaiters.take(taskId).completer.complete(frameInt(frame, "receivedBytes"));
}

void OfflinePeerLinkController::completeFileCompleteAck(const QString &endpointId,
                                                        const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || !_completeAckWaiters.contains(taskId))
        return;
    const auto accepted = frame.find("accepted");
    _completeAckWaiters.take(taskId).completer.complete(
        accepted != frame.end() && accepted->is_boolean() && accepted->get<bool>());
}

void OfflinePeerLinkController::completeFileStatus(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || !_statusWaiters.contains(taskId))
        return;
    // Taken out first: a malformed answer leaves the wait to its time-out.
    auto waiter = _statusWaiters.take(taskId);
    FileStatus status;
    const auto accepted = frame.find("accepted");
    status.accepted =
        !(accepted != frame.end() && accepted->is_boolean() && !accepted->get<bool>());
    const auto known = frame.find("known");
    status.known = known != frame.end() && known->is_boolean() && known->get<bool>();
    status.receivedBytes = frameInt(frame, "receivedBytes");
    status.state = frameText(frame, "state");
    status.message = frameText(frame, "message");
    waiter.completer.complete(status);
}

void OfflinePeerLinkController::handleFilePauseFrame(const QString &endpointId, const Json &frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer || transfer->cancelled)
        return;
    const qint64 received = clampBytes(frameInt(frame, "receivedBytes"), transfer->task.totalBytes);
    transfer->ackedBytes = received;
    transfer->pause(_chunkAckWaiters.contains(taskId));
    if (_offerAckWaiters.contains(taskId))
        _offerAckWaiters.take(taskId).completer.complete(OfferAck{true, received});
    if (_chunkAckWaiters.contains(taskId))
        _chunkAckWaiters.take(taskId).completer.complete(received);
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

bool OfflinePeerLinkController::handleOutgoingCancelFrame(const QString &endpointId,
                                                          const QString &taskId)
{
    const auto transfer = outgoingFromEndpoint(endpointId, taskId);
    if (!transfer)
        return false;
    _cancelSentTaskIds.insert(taskId);
    transfer->cancel();
    failWaiters(taskId, std::make_exception_ptr(OfflineFileTransferCancelledException()));
    Q_EMIT transfers(
        transfer->taskWithProgress(FileTransferStatus::cancelled, false, u"Transfer cancelled."_s));
    return true;
}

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

QCoro::Task<void> OfflinePeerLinkController::cancelFileTransfer(QString taskId)
{
    if (const auto transfer = _outgoing.value(taskId)) {
        transfer->cancel();
        failWaiters(taskId, std::make_exception_ptr(OfflineFileTransferCancelledException()));
        sendFileCancel(transfer->endpointId, taskId);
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
    sendFileCancel(incoming->endpointId, taskId);
    Q_EMIT transfers(
        incomingTask(*incoming, FileTransferStatus::cancelled, received, u"Transfer cancelled."_s));
}

void OfflinePeerLinkController::markEndpointTransfersInterrupted(const QString &endpointId,
                                                                 const QString &text)
{
    const auto outgoing = _outgoing;
    for (auto it = outgoing.cbegin(); it != outgoing.cend(); ++it) {
        const auto &transfer = *it;
        if (transfer->endpointId != endpointId)
            continue;
        failWaiters(it.key(), std::make_exception_ptr(StateError(text)));
        _outgoing.remove(it.key());
        Q_EMIT transfers(transfer->taskWithProgress(FileTransferStatus::failed, false, text));
    }
    const auto incoming = _incoming;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
        const auto &transfer = *it;
        if (transfer->endpointId != endpointId)
            continue;
        _incoming.remove(it.key());
        Q_EMIT transfers(
            incomingTask(*transfer, FileTransferStatus::failed, transfer->receivedBytes(), text));
    }
}

} // namespace vantrel
