// One file send over a nearby link, from the hash to the completion ack.
#include "application/offline_link/offline_peer_link_controller.h"

#include "application/offline_link/offline_peer_link_transfers.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/iso_time.h"
#include "platform/json.h"

namespace vantrel {

using namespace Qt::StringLiterals;
using namespace offline_link;

namespace offline_link {

// Brings a byte count reported by the peer into 0..total before it serves as a file offset: with a
// total of 50000, 60000 becomes 50000 and -5 becomes 0. The total must not be negative, because
// std::clamp needs its bounds in order.
qint64 clampBytes(qint64 value, qint64 total)
{
    return std::clamp<qint64>(value, 0, total);
}

FileTransferTask progressCopy(const FileTransferTask &task, FileTransferStatus status,
                              qint64 transferred, qint64 resumed,
                              std::optional<QString> errorMessage, std::optional<qint64> speed)
{
    FileTransferTask::Changes changes;
    changes.status = status;
    changes.transferredBytes = transferred;
    changes.resumedBytes = resumed;
    changes.errorMessage = std::move(errorMessage);
    changes.speedBytesPerSecond = speed;
    return task.copyWith(changes);
}

// The byte counts stay those of the task passed in, so a caller that wants the latest progress
// shown has to pass a task that carries it.
FileTransferTask cancelledCopy(const FileTransferTask &task)
{
    return progressCopy(task, FileTransferStatus::cancelled, task.transferredBytes,
                        task.resumedBytes, u"Transfer cancelled."_s, 0);
}

} // namespace offline_link

namespace {

// The batch position is sent only where it says something: an index of 0 and a size of 1 are left
// out, so a receiver has to read their absence that way. An absent message kind, in contrast, goes
// out as an explicit null.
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

// The chunk frame of as many of `bytes` as fit the frame limit; `carried`
// says how many.
QByteArray encodeFileChunkFrame(const QByteArray &bytes, qint64 offset, const QString &taskId,
                                qint64 *carried)
{
    // Starts with all bytes and shrinks until the encoded frame fits. A full chunk of 18432 bytes
    // becomes 24576 base64 characters, which leaves 8192 of the 32768 for the other fields.
    qint64 n = bytes.size();
    while (n > 0) {
        Json frame = taskFrame(frame_type::fileChunk, taskId);
        frame["offset"] = offset;
        frame["plainLength"] = n;
        frame["data"] = QString::fromLatin1(bytes.left(n).toBase64());
        const QByteArray encoded = encodeFrame(frame);
        if (encoded.size() <= OfflinePeerLinkController::maxChunkFrameBytes) {
            *carried = n;
            return encoded;
        }
        const qint64 excess = encoded.size() - OfflinePeerLinkController::maxChunkFrameBytes;
        // Base64 turns 3 bytes into 4 characters, so the excess is converted back to bytes and
        // rounded up: 100 characters too many remove 75 bytes. Padding can keep the text longer
        // than this estimate, hence another pass through the loop.
        n -= std::max<qint64>(1, (excess * 3 + 3) / 4);
    }
    // Reached when not even one byte fits beside the other fields, for instance with a very long
    // task id, and also when `bytes` is empty.
    throw StateError(u"Offline chunk frame exceeded 32768 bytes."_s);
}

// Opens the file anew for the requested range, so no handle stays open while the send waits or is
// paused. A short read is an error: a file truncated during the send fails here instead of
// yielding a smaller chunk.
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

// The waits are copied, so a later setWaitTimes leaves this transfer as it is. `_last` is
// initialised from the member `task`, not from the moved-from `start`, which requires `task` to be
// declared before `_last`.
OfflinePeerLinkController::OutgoingTransfer::OutgoingTransfer(OfflinePeerLinkController *link,
                                                              QString endpointId,
                                                              FileTransferTask start)
    : endpointId(std::move(endpointId)), task(std::move(start)), _link(link),
      _statusWait(link->_statusWait), _ackWait(link->_ackWait), _last(task)
{
}

void OfflinePeerLinkController::OutgoingTransfer::publish(const FileTransferTask &next)
{
    // Recorded even without a link, because finish() and the LinkGone path of run() return `_last`
    // as the result of the send.
    _last = next;
    if (_link)
        Q_EMIT _link->transfers(next);
}

void OfflinePeerLinkController::OutgoingTransfer::sendCancel()
{
    if (cancelSent || !_link)
        return;
    // Set before sending, so that a second call, such as the one in run() after a cancellation,
    // sends no further cancel frame.
    cancelSent = true;
    _link->sendFrameInBackground(endpointId, cancelFrame(task.id), u"offline file cancel"_s);
}

void OfflinePeerLinkController::OutgoingTransfer::requireLink() const
{
    if (!_link)
        throw LinkGone();
}

// The point where a send notices that it was paused, cancelled or has lost its link. State is
// tested again after the wait because it may have changed meanwhile. A cancel during a pause must
// also complete `resumeCheckpoint`, or the coroutine stays suspended and does not see the flag.
QCoro::Task<void> OfflinePeerLinkController::OutgoingTransfer::checkpoint()
{
    requireLink();
    if (cancelled)
        throw OfflineFileTransferCancelledError();
    while (paused && !cancelled && resumeCheckpoint) {
        // A copy keeps the awaited object independent of `resumeCheckpoint`, which may be reset or
        // replaced during the wait. The loop then handles a new pause that began before this
        // coroutine continued.
        const auto waiting = *resumeCheckpoint;
        co_await waiting;
    }
    requireLink();
    if (cancelled)
        throw OfflineFileTransferCancelledError();
}

// Checks only the link after the step, leaving pause and cancel to the caller. Code after a
// suspension must not use `_link` before such a check.
template<typename T>
QCoro::Task<T> OfflinePeerLinkController::OutgoingTransfer::guarded(QCoro::Task<T> step)
{
    T value = co_await std::move(step);
    requireLink();
    co_return value;
}

// The result is held across the checkpoint, so an answer that arrives during a pause is delivered
// after the resume rather than lost.
template<typename T>
QCoro::Task<T> OfflinePeerLinkController::OutgoingTransfer::step(QCoro::Task<T> step)
{
    T value = co_await guarded(std::move(step));
    co_await checkpoint();
    co_return value;
}

QCoro::Task<void> OfflinePeerLinkController::OutgoingTransfer::step(QCoro::Task<void> step)
{
    co_await std::move(step);
    co_await checkpoint();
}

// The caller arms `wait` before sending the frame to be answered, since the answer can arrive
// before the send returns. The failure is stored so that the wait is disarmed on both paths before
// the error continues.
template<typename T>
QCoro::Task<T> OfflinePeerLinkController::OutgoingTransfer::awaitAnswer(
    offline_link::PendingAnswer<T> &pending, typename offline_link::PendingAnswer<T>::Wait wait,
    QString timeoutText)
{
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await withTimeout(wait.completer, _ackWait, timeoutText));
    } catch (...) {
        failure = std::current_exception();
    }
    pending.disarm(wait);
    if (failure)
        std::rethrow_exception(failure);
    co_return *value;
}

// Silence becomes a default FileStatus, accepted but unknown with 0 bytes, so run() goes on to the
// offer instead of reporting a rejection. Errors other than a timeout are rethrown after the
// disarm.
QCoro::Task<OfflinePeerLinkController::FileStatus>
OfflinePeerLinkController::OutgoingTransfer::requestStatus(Json request)
{
    auto wait = status.arm();
    std::exception_ptr failure;
    std::optional<FileStatus> answer;
    try {
        co_await _link->sendFrame(endpointId, request);
        answer.emplace(co_await withTimeout(wait.completer, _statusWait));
    } catch (const TimeoutError &) {
        // No answer: carry on as if the receiver knew nothing of the task.
        answer.emplace();
    } catch (...) {
        failure = std::current_exception();
    }
    status.disarm(wait);
    if (failure)
        std::rethrow_exception(failure);
    co_return *answer;
}

FileTransferTask OfflinePeerLinkController::OutgoingTransfer::finish()
{
    if (_link)
        _link->finishOutgoing(this);
    return _last;
}

// Runs the exchange in order: hash, optional status request, offer, chunks one at a time,
// completion. Rejection, cancellation and standard exceptions become the returned task's status,
// so a caller learns the outcome from the task and not from a throw.
QCoro::Task<FileTransferTask> OfflinePeerLinkController::OutgoingTransfer::run(QString path,
                                                                               bool askStatusFirst)
{
    const FileTransferTask start = task;
    const QString taskId = start.id;
    const qint64 total = start.totalBytes;
    try {
        const auto hash = [path] { return crypto::sha256File(path); };
        const QByteArray digest = co_await step(runInBackground(hash));
        const QString checksum = QString::fromLatin1(digest.toHex());

        qint64 resumePoint = 0;
        if (askStatusFirst) {
            const FileStatus status = co_await step(
                requestStatus(statusRequestFrame(start, checksum, _link->senderObject())));
            if (!status.accepted) {
                publish(progressCopy(start, FileTransferStatus::rejected, 0, 0, status.message));
                co_return finish();
            }
            // A count for an unknown task is ignored, whatever its value.
            resumePoint = status.known ? clampBytes(status.receivedBytes, total) : 0;
            // Both conditions matter. An empty file has 0 >= 0 from the start, so only the state
            // shows that it was received; a "completed" with too few bytes still goes through the
            // offer.
            if (status.state == u"completed"_s && resumePoint >= total) {
                publish(progressCopy(start, FileTransferStatus::completed, total, total,
                                     status.message));
                _link->rememberOutboundInlineMessage(start);
                co_return finish();
            }
            if (resumePoint >= 1) {
                markProgress(resumePoint, resumePoint);
                publish(progressCopy(start, FileTransferStatus::transferring, resumePoint,
                                     resumePoint, status.message));
            }
        }

        // publish() emits a signal, and directly connected slots may pause or cancel the transfer
        // before it returns.
        co_await checkpoint();
        const auto offerWait = offerAck.arm();
        co_await step(
            _link->sendFrame(endpointId, offerFrame(start, checksum, _link->senderObject())));
        const OfferAck ack = co_await step(
            awaitAnswer(offerAck, offerWait, u"Timed out waiting for offline offer ack."_s));
        if (!ack.accepted) {
            publish(progressCopy(start, FileTransferStatus::rejected, 0, 0, std::nullopt));
            co_return finish();
        }

        // The offer ack, not the earlier status answer, decides where reading starts. Without a
        // status request, an ack of 36864 gives an offset and a resumed count of 36864.
        qint64 offset = clampBytes(ack.receivedBytes, total);
        const qint64 resumed = offset > 0 ? std::max(resumePoint, offset) : resumePoint;
        markProgress(offset, resumed);
        publish(
            progressCopy(start, FileTransferStatus::transferring, offset, resumed, std::nullopt));

        // Skipped for an empty file or one the receiver already holds in full; the completion
        // exchange still follows.
        while (offset < total) {
            co_await checkpoint();
            // The last range is cut at the total: for 50000 bytes the reads start at 0, 18432 and
            // 36864, and the last takes 13136.
            const QByteArray bytes =
                readRange(path, offset, std::min(offset + chunkBytes, total) - offset);
            qint64 carried = 0;
            const QByteArray frame = encodeFileChunkFrame(bytes, offset, taskId, &carried);
            const auto chunkWait = chunkAck.arm();
            co_await step(_link->_transport->sendBytes(endpointId, frame));
            const qint64 acknowledged = co_await step(
                awaitAnswer(chunkAck, chunkWait, u"Timed out waiting for offline chunk ack."_s));
            // Repeating the same offset could go on forever, so it is an error unless
            // `allowNoAdvanceAck` grants one repeat. The grant is used up here, and `continue`
            // reads and sends the same range again.
            if (acknowledged == offset) {
                if (!allowNoAdvanceAck)
                    throw StateError(u"Offline chunk did not advance."_s);
                allowNoAdvanceAck = false;
                continue;
            }
            // Compared before `offset` is overwritten. The next read follows the acknowledged
            // offset, which covers chunks shortened to fit a frame as well as rewinds: at 36864,
            // an ack of 18432 sends again from 18432.
            const bool steppedBack = acknowledged < offset;
            offset = clampBytes(acknowledged, total);
            ackedBytes = offset;
            if (resumed > 0)
                resumedBytes = resumed;
            publish(progressCopy(
                start, FileTransferStatus::transferring, offset, resumed,
                steppedBack ? std::optional<QString>(u"Receiver requested an earlier offset."_s)
                            : std::nullopt,
                steppedBack ? std::optional<qint64>(0) : std::nullopt));
        }

        co_await checkpoint();
        Json complete = taskFrame(frame_type::fileComplete, taskId);
        complete["checksum"] = checksum;
        const auto completeWait = completeAck.arm();
        co_await step(_link->sendFrame(endpointId, complete));
        // Uses guarded() so that a refused checksum is reported as a failure even if a pause or
        // cancel came in meanwhile; the checkpoint after it then handles those.
        const bool kept = co_await guarded(awaitAnswer(
            completeAck, completeWait, u"Timed out waiting for offline complete ack."_s));
        if (!kept)
            throw StateError(u"Offline transfer checksum failed."_s);
        co_await checkpoint();
        ackedBytes = total;
        publish(taskWithProgress(FileTransferStatus::completed, true));
        _link->rememberOutboundInlineMessage(start);
    } catch (const LinkGone &) {
        // QCoro moves a named non-const lvalue into the result: return a copy.
        co_return std::as_const(_last);
    } catch (const OfflineFileTransferCancelledError &) {
        // Handled ahead of the general handler below, so that a cancellation is published as
        // cancelled and not as failed.
        if (_link) {
            sendCancel();
            publish(cancelledCopy(start));
        }
    } catch (const std::exception &error) {
        if (_link)
            publish(
                taskWithProgress(FileTransferStatus::failed, false, offlineTaskErrorText(error)));
    }
    co_return finish();
}

} // namespace vantrel
