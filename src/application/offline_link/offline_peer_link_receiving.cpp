// The receiving half of file transfer over a nearby link.
#include "application/offline_link/offline_peer_link_controller.h"

#include "application/offline_link/offline_peer_link_transfers.h"
#include "infrastructure/nearby/offline_record_reading.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;
using namespace offline_link;

namespace {

// The count tells the sender where to go on. With 4096 of 10000 bytes already held, an offer is
// accepted with 4096, and the chunk handler then takes a chunk at offset 4096 and no other. A
// finished file is answered with its full size, a refusal with 0 or, for a matching cancelled
// transfer, the count it had reached.
Json offerAckFrame(const QString &taskId, bool accepted, qint64 receivedBytes)
{
    Json frame = taskFrame(frame_type::fileOfferAck, taskId);
    frame["accepted"] = accepted;
    frame["receivedBytes"] = receivedBytes;
    return frame;
}

Json completeAckFrame(const QString &taskId, bool accepted)
{
    Json frame = taskFrame(frame_type::fileCompleteAck, taskId);
    frame["accepted"] = accepted;
    return frame;
}

Json countFrame(std::string_view type, const QString &taskId, qint64 receivedBytes)
{
    Json frame = taskFrame(type, taskId);
    frame["receivedBytes"] = receivedBytes;
    return frame;
}

bool isMediaKind(const std::optional<MessageKind> &kind)
{
    return kind && (*kind == MessageKind::image || *kind == MessageKind::audio ||
                    *kind == MessageKind::video);
}

// What an offer or status request says about its transfer.
struct OfferedFile
{
    QString taskId;
    QString fileName;
    qint64 totalBytes = 0;
    // Empty when the frame gives no checksum; a transfer offered this way is judged by its length
    // alone when the complete frame arrives.
    std::optional<QString> checksum;
    QString checksumAlgorithm;
};

// An offer passes true for newIdWhenMissing, because it may start a transfer that needs a key in
// _incoming and in the store. A status request passes false, since a fresh id could match nothing
// on record.
OfferedFile readOfferedFile(const Json &frame, bool newIdWhenMissing)
{
    OfferedFile offered;
    const auto taskId = readOptionalString(frame, "taskId");
    offered.taskId = taskId ? *taskId : newIdWhenMissing ? FileTransferTask::newId() : QString();
    offered.fileName = displayFileName(readOptionalString(frame, "fileName"));
    offered.totalBytes = frameInt(frame, "totalBytes");
    offered.checksum = readOptionalString(frame, "checksum");
    offered.checksumAlgorithm =
        readOptionalString(frame, "checksumAlgorithm").value_or(u"sha256"_s);
    return offered;
}

// A failing handling ends by itself; the frames queued after it go on.
QCoro::Task<void> runFrameHandling(std::function<QCoro::Task<void>()> handling)
{
    try {
        co_await handling();
    } catch (const std::exception &error) {
        qCDebug(lcVantrel).noquote() << "offline file frame dropped: error=" << errorText(error);
    }
}

} // namespace

// Frames that name a task go through _incomingQueue under its id. The handlers depend on order: a
// chunk that overtook its offer would find no transfer and be answered with 0.
void OfflinePeerLinkController::enqueueIncomingFileFrame(
    const QString &taskId, std::function<QCoro::Task<void>()> handling)
{
    if (taskId.isEmpty()) {
        spawn(runFrameHandling(std::move(handling)), u"offline file frame"_s);
        return;
    }
    // The lambda is not mutable, so it passes on a copy of the handling. The coroutine's own
    // parameter then keeps the captures alive across suspensions, even after the lambda is gone.
    auto work = [handling = std::move(handling)] { return runFrameHandling(handling); };
    spawn(_incomingQueue.run(taskId, std::move(work)), u"offline file frame"_s);
}

// Builds a fresh snapshot for the transfers signal. The byte count is passed in, not read from the
// transfer, because callers also report counts after the partial file is gone: a cancel deletes it
// and a completion moves it.
FileTransferTask
OfflinePeerLinkController::incomingTask(const IncomingTransfer &transfer, FileTransferStatus status,
                                        qint64 transferredBytes,
                                        const std::optional<QString> &errorMessage) const
{
    FileTransferTask task;
    task.id = transfer.taskId;
    task.direction = FileTransferDirection::receive;
    task.deviceId = transfer.device.id;
    task.deviceName = transfer.device.name;
    task.devicePlatform = transfer.device.platform;
    task.fileName = transfer.fileName;
    task.totalBytes = transfer.totalBytes;
    task.transferredBytes = transferredBytes;
    task.status = status;
    task.createdAt = transfer.sentAt;
    task.localPath = transfer.destination;
    task.errorMessage = errorMessage;
    task.remoteScheme = transfer.device.scheme;
    task.messageKind = transfer.messageKind;
    task.imageNote = transfer.imageNote;
    task.itemKind = transfer.itemKind;
    task.batchId = transfer.batchId;
    task.batchIndex = transfer.batchIndex;
    task.batchSize = transfer.batchSize;
    task.relativePath = transfer.relativePath;
    task.rootName = transfer.rootName;
    task.securityMode = FileTransferSecurityMode::secure;
    return task;
}

// This record lets a later offer pick the transfer up after its entry in _incoming is gone, for
// instance after markEndpointTransfersInterrupted. It holds no message kind and no image note, so
// a resumed transfer takes those from the new offer.
void OfflinePeerLinkController::writePartialRecord(const IncomingTransfer &transfer) const
{
    OfflinePartialRecord record;
    record.taskId = transfer.taskId;
    record.deviceId = transfer.device.id;
    record.fileName = transfer.fileName;
    record.totalBytes = transfer.totalBytes;
    record.checksum = transfer.checksum;
    record.createdAt = transfer.sentAt;
    record.destinationPath = transfer.destination;
    record.itemKind = transfer.itemKind;
    record.batchId = transfer.batchId;
    record.batchIndex = transfer.batchIndex;
    record.batchSize = transfer.batchSize;
    record.relativePath = transfer.relativePath;
    record.rootName = transfer.rootName;
    _store.writePartialRecord(record);
}

// Once written, this makes handleFileOfferFrame refuse further offers of the task id, unless a
// matching completed receipt is found first.
void OfflinePeerLinkController::writeCancelledReceipt(const IncomingTransfer &transfer,
                                                      qint64 receivedBytes) const
{
    OfflineCancelledReceipt receipt;
    receipt.taskId = transfer.taskId;
    receipt.deviceId = transfer.device.id;
    receipt.fileName = transfer.fileName;
    receipt.totalBytes = transfer.totalBytes;
    receipt.checksum = transfer.checksum;
    receipt.receivedBytes = receivedBytes;
    receipt.cancelledAt = QDateTime::currentDateTime();
    _store.writeCancelledReceipt(receipt);
}

// The receipt answers for the transfer once it has left _incoming: a repeated offer, chunk or
// complete frame, as after a lost ack, can be acknowledged from it while the destination file
// exists.
void OfflinePeerLinkController::writeCompletedReceipt(const IncomingTransfer &transfer) const
{
    OfflineCompletedReceipt receipt;
    receipt.taskId = transfer.taskId;
    receipt.deviceId = transfer.device.id;
    receipt.fileName = transfer.fileName;
    receipt.totalBytes = transfer.totalBytes;
    receipt.checksum = transfer.checksum;
    receipt.destinationPath = transfer.destination;
    receipt.completedAt = QDateTime::currentDateTime();
    _store.writeCompletedReceipt(receipt);
}

// Picks a name that is free both on disk and among the transfers in progress. Data goes to a
// partial file first, so a destination normally appears on disk at completion: if two devices
// offer a.jpg at once, the check against _incoming is what keeps the second apart from the first.
QString OfflinePeerLinkController::newDestination(const QString &displayName) const
{
    if (!QDir().mkpath(_store.receiveFolder()))
        throw FileSystemError(u"Could not create the receive folder."_s, _store.receiveFolder());
    // Two transfers in progress never share a destination either.
    const auto reserved = [this](const QString &path) {
        for (const auto &transfer : _incoming) {
            if (transfer->destination == path)
                return true;
        }
        return false;
    };
    return uniqueDestination(_store.receiveFolder(), displayName, reserved);
}

// Called after the rename, so the path sent as content leads to the finished file.
void OfflinePeerLinkController::publishInboundMedia(const IncomingTransfer &transfer)
{
    if (!isMediaKind(transfer.messageKind))
        return;
    IncomingMessage message;
    message.id = IncomingMessage::newId();
    message.deviceId = transfer.device.id;
    message.deviceName = transfer.device.name;
    message.kind = *transfer.messageKind;
    message.content = transfer.destination;
    message.receivedAt = QDateTime::currentDateTime();
    message.isOutbound = false;
    message.imageNote = transfer.imageNote;
    Q_EMIT messages(message);
}

// Settles what is known of the task in a fixed order: completed receipt, cancelled receipt,
// transfer in progress, partial record, and at last a new transfer. A step that decides sends its
// ack and ends the handling. Offers that get through share the tail, which writes the record,
// announces the task and acknowledges the count already held, so repeating an offer is how a
// sender resumes.
QCoro::Task<void> OfflinePeerLinkController::handleFileOfferFrame(QString endpointId, Json frame,
                                                                  PeerIdentity sender)
{
    const auto device = rememberEndpointDevice(endpointId, sender);
    if (!device)
        co_return;
    const OfferedFile offered = readOfferedFile(frame, true);
    const QString &taskId = offered.taskId;
    const auto kindText = readOptionalString(frame, "kind");
    const QString imageNote = readOptionalString(frame, "imageNote").value_or(QString());
    const auto sentAtText = readOptionalString(frame, "sentAt");
    const QDateTime sentAt = (sentAtText ? parseIso8601(*sentAtText) : std::nullopt)
                                 .value_or(QDateTime::currentDateTime());
    const auto itemKindText = readOptionalString(frame, "itemKind");
    const auto batchId = cleanFrameString(readOptionalString(frame, "batchId"));
    const auto batchIndex = optionalPositiveFrameInt(frame, "batchIndex");
    const auto batchSize = optionalPositiveFrameInt(frame, "batchSize");
    const auto relativePath = cleanFramePath(readOptionalString(frame, "relativePath"));
    const auto rootName = cleanFramePath(readOptionalString(frame, "rootName"));

    if (const auto done = _store.readCompletedReceipt(taskId)) {
        // The full size as count tells the sender that nothing is left to send. A receipt that
        // does not match, or whose file is gone, decides nothing, and the offer goes on to the
        // checks below.
        if (done->matches(offered.checksum, offered.checksumAlgorithm, device->id, offered.fileName,
                          taskId, offered.totalBytes) &&
            done->destinationExists()) {
            sendFrameInBackground(endpointId, offerAckFrame(taskId, true, done->totalBytes),
                                  u"offline offer ack"_s);
            co_return;
        }
    }
    if (const auto cancelled = _store.readCancelledReceipt(taskId)) {
        // The offer is refused either way; the match just decides the count. For a transfer
        // cancelled at 3000 bytes, the same offer gets 3000 back and a different one under that id
        // gets 0.
        const bool matches =
            cancelled->matches(offered.checksum, offered.checksumAlgorithm, device->id,
                               offered.fileName, taskId, offered.totalBytes);
        sendFrameInBackground(endpointId,
                              offerAckFrame(taskId, false, matches ? cancelled->receivedBytes : 0),
                              u"offline offer ack"_s);
        co_return;
    }
    auto transfer = _incoming.value(taskId);
    if (transfer) {
        // An id in use for another device, name, size or checksum is refused, and the running
        // transfer stays as it is.
        if (transfer->device.id != device->id || transfer->fileName != offered.fileName ||
            transfer->totalBytes != offered.totalBytes ||
            !offline_records::sameChecksum(transfer->checksum, offered.checksum)) {
            sendFrameInBackground(endpointId, offerAckFrame(taskId, false, 0),
                                  u"offline offer ack"_s);
            co_return;
        }
    } else {
        auto record = _store.readPartialRecord(taskId);
        // Appending a different file to the bytes already held would mix the two, so a mismatch is
        // refused and the record kept.
        if (record && !record->matches(offered.checksum, offered.checksumAlgorithm, device->id,
                                       offered.fileName, taskId, offered.totalBytes)) {
            sendFrameInBackground(endpointId, offerAckFrame(taskId, false, 0),
                                  u"offline offer ack"_s);
            co_return;
        }
        // A record whose destination leads out of the receive folder is not
        // ours to follow: the transfer starts over.
        if (record && !_store.isReceiveFolderDestination(record->destinationPath))
            record.reset();
        transfer = std::make_shared<IncomingTransfer>();
        transfer->taskId = taskId;
        transfer->endpointId = endpointId;
        transfer->device = *device;
        transfer->fileName = offered.fileName;
        transfer->totalBytes = offered.totalBytes;
        transfer->checksum = offered.checksum;
        if (kindText)
            transfer->messageKind = messageKindFromWire(*kindText);
        transfer->imageNote = imageNote;
        transfer->partialFile = _store.partialFile(taskId);
        if (record) {
            transfer->destination = record->destinationPath;
            transfer->itemKind = record->itemKind;
            // What the record holds wins over the repeated offer, which fills in just what the
            // record lacks. With index 2 recorded and 3 offered, the transfer keeps 2.
            transfer->batchId = record->batchId ? record->batchId : batchId;
            transfer->batchIndex = record->batchIndex ? record->batchIndex
                                   : batchIndex       ? std::optional<int>(int(*batchIndex))
                                                      : std::nullopt;
            transfer->batchSize = record->batchSize ? record->batchSize
                                  : batchSize       ? std::optional<int>(int(*batchSize))
                                                    : std::nullopt;
            transfer->relativePath = record->relativePath ? record->relativePath : relativePath;
            transfer->rootName = record->rootName ? record->rootName : rootName;
            transfer->sentAt = record->createdAt;
        } else {
            // With no usable record, bytes left under this id are of unknown origin. Kept, they
            // would count as received, and the sender would be told to go on from the middle of
            // the file.
            _store.deletePartialFile(taskId);
            transfer->destination = newDestination(offered.fileName);
            transfer->itemKind = itemKindText == u"folder"_s ? FileTransferItemKind::folder
                                                             : FileTransferItemKind::file;
            transfer->batchId = batchId;
            if (batchIndex)
                transfer->batchIndex = int(*batchIndex);
            if (batchSize)
                transfer->batchSize = int(*batchSize);
            transfer->relativePath = relativePath;
            transfer->rootName = rootName;
            transfer->sentAt = sentAt;
        }
        // Inserted once it is filled in: newDestination can throw, and then no half-made transfer
        // stays behind. From here on the destination counts as reserved.
        _incoming.insert(taskId, transfer);
    }
    transfer->ensurePartial();
    writePartialRecord(*transfer);
    const qint64 received = transfer->receivedBytes();
    // A repeated offer does not lift a pause: the ack accepts, but the next chunk is still
    // answered with a pause frame.
    Q_EMIT transfers(incomingTask(
        *transfer, transfer->paused ? FileTransferStatus::paused : FileTransferStatus::transferring,
        received));
    sendFrameInBackground(endpointId, offerAckFrame(taskId, true, received),
                          u"offline offer ack"_s);
}

// Appends one chunk to the partial file and acknowledges the new total. The file grows strictly
// front to back, so a chunk that does not fit is dropped and answered with the count held, which
// tells the sender where to go on. A chunk from another endpoint gets no answer, and a failed
// write throws before an ack is sent.
QCoro::Task<void> OfflinePeerLinkController::handleFileChunkFrame(QString endpointId, Json frame)
{
    const QString taskId = frameTaskId(frame);
    const auto transfer = _incoming.value(taskId);
    if (!transfer) {
        const auto done = _store.readCompletedReceipt(taskId);
        sendFrameInBackground(endpointId,
                              countFrame(frame_type::fileChunkAck, taskId,
                                         done && done->destinationExists() ? done->totalBytes : 0),
                              u"offline chunk ack"_s);
        co_return;
    }
    if (!isDeviceEndpoint(transfer->device.id, endpointId))
        co_return;
    const qint64 received = transfer->receivedBytes();
    // The chunk is dropped, not stored, so the count sent back is the point from which it must be
    // sent again after a resume.
    if (transfer->paused) {
        sendFrameInBackground(endpointId, countFrame(frame_type::filePause, taskId, received),
                              u"offline pause"_s);
        co_return;
    }
    // The default of -1 cannot equal a byte count, so a frame without an offset is turned down
    // instead of passing for the first chunk.
    const qint64 offset = frameInt(frame, "offset", -1);
    const auto data = frame.find("data");
    QByteArray bytes;
    // With 8192 bytes held, a repeat of the chunk at 4096 fails this test and is answered with
    // 8192, so nothing is written twice. A gap, such as offset 12288, fails too.
    bool fits = offset == received && data != frame.end() && data->is_string();
    if (fits) {
        // Without the abort option Qt skips characters outside the alphabet, and a damaged chunk
        // could pass as a shorter one.
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(data->get<std::string>()),
                                           QByteArray::AbortOnBase64DecodingErrors);
        fits = bool(decoded);
        bytes = *decoded;
    }
    const auto plainLength = optionalFrameInt(frame, "plainLength");
    // The length is optional: absent or null passes. Once given, it must equal the decoded size.
    const bool lengthAgrees = !frame.contains("plainLength") || frame["plainLength"].is_null() ||
                              (plainLength && *plainLength == bytes.size());
    // A chunk never carries the file past its offered length.
    fits = fits && bytes.size() <= chunkBytes && lengthAgrees &&
           received + bytes.size() <= transfer->totalBytes;
    // With 8192 of 10000 bytes held, 1808 more still fit and 1809 do not.
    if (!fits) {
        sendFrameInBackground(endpointId, countFrame(frame_type::fileChunkAck, taskId, received),
                              u"offline chunk ack"_s);
        co_return;
    }
    QDir().mkpath(QFileInfo(transfer->partialFile).absolutePath());
    QFile file(transfer->partialFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
        throw FileSystemError(u"Could not write the partial file."_s, transfer->partialFile);
    file.close();
    const qint64 count = received + bytes.size();
    Q_EMIT transfers(incomingTask(*transfer, FileTransferStatus::transferring, count));
    sendFrameInBackground(endpointId, countFrame(frame_type::fileChunkAck, taskId, count),
                          u"offline chunk ack"_s);
}

// Checks the finished partial file, moves it to its destination and answers. When the check fails
// the entry stays in _incoming, so the sender can try again; on success the receipt takes its
// place.
QCoro::Task<void> OfflinePeerLinkController::handleFileCompleteFrame(QString endpointId, Json frame)
{
    // Hashing suspends this coroutine, and the controller may be destroyed in the meantime.
    QPointer<OfflinePeerLinkController> self(this);
    const QString taskId = frameTaskId(frame);
    const auto transfer = _incoming.value(taskId);
    if (!transfer) {
        // The transfer may have finished and its ack been lost: the frame is accepted again if its
        // checksum agrees with the receipt and the file is still in place.
        const auto checksum = readOptionalString(frame, "checksum");
        const auto done = _store.readCompletedReceipt(taskId);
        sendFrameInBackground(
            endpointId,
            completeAckFrame(taskId, done &&
                                         offline_records::sameChecksum(done->checksum, checksum) &&
                                         done->destinationExists()),
            u"offline complete ack"_s);
        co_return;
    }
    if (!isDeviceEndpoint(transfer->device.id, endpointId))
        co_return;
    const qint64 received = transfer->receivedBytes();
    // The length is compared first, so a short file is not hashed for nothing. Without an offered
    // checksum the length decides alone.
    bool holds = received == transfer->totalBytes;
    if (holds && transfer->checksum) {
        const auto hash = [partial = transfer->partialFile] { return crypto::sha256File(partial); };
        const QByteArray digest = co_await runInBackground(hash);
        if (!self)
            co_return;
        // Ignoring case lets a sender write AB12 where this side computes ab12.
        holds =
            QString::fromLatin1(digest.toHex()).compare(*transfer->checksum, Qt::CaseInsensitive) ==
            0;
    }
    if (!holds) {
        // The failure does not end the transfer. With 6000 of 10000 bytes held, they are kept and
        // the sender can go on from there. With all 10000 held, no further chunk would fit, which
        // is why the file has to be emptied for a retry.
        Q_EMIT transfers(incomingTask(*transfer, FileTransferStatus::failed, received,
                                      u"Offline transfer checksum failed."_s));
        // A complete file that fails its check can only be mended by sending
        // it again: start the partial file over so a retry begins at 0.
        if (received >= transfer->totalBytes)
            QFile::resize(transfer->partialFile, 0);
        sendFrameInBackground(endpointId, completeAckFrame(taskId, false),
                              u"offline complete ack"_s);
        co_return;
    }
    _incoming.remove(taskId);
    if (!QDir().mkpath(QFileInfo(transfer->destination).absolutePath()))
        throw FileSystemError(u"Could not create the receive folder."_s, transfer->destination);
    if (entryExists(transfer->destination)) {
        // Something took the name meanwhile: it is kept, this file gets the next one.
        transfer->destination = newDestination(QFileInfo(transfer->destination).fileName());
    }
    // QFile::rename does not overwrite, so a file that appears after the test above makes it fail.
    // The transfer then goes back into _incoming, where a new complete frame can find it.
    if (!QFile::rename(transfer->partialFile, transfer->destination)) {
        _incoming.insert(taskId, transfer);
        throw FileSystemError(u"Could not move the received file."_s, transfer->destination);
    }
    // The file is in place; failing bookkeeping must not undo that.
    try {
        // The completed receipt goes first. If a deletion after it fails, the offer handler still
        // finds this receipt before the leftover ones.
        writeCompletedReceipt(*transfer);
        _store.deleteCancelledReceipt(taskId);
        _store.deletePartialRecord(taskId);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote()
            << "offline receipt not written: task=" << diagnosticFingerprint(taskId)
            << "error=" << errorText(error);
    }
    Q_EMIT transfers(incomingTask(*transfer, FileTransferStatus::completed, received));
    publishInboundMedia(*transfer);
    sendFrameInBackground(endpointId, completeAckFrame(taskId, true), u"offline complete ack"_s);
}

// One cancel frame serves both directions, so a send is tried first and an incoming file after it.
// An unknown task, or an endpoint that is not the transfer's device, is ignored. No frame goes
// back, as the peer asked for this itself.
QCoro::Task<void> OfflinePeerLinkController::handleFileCancelFrame(QString endpointId, Json frame)
{
    const QString taskId = frameTaskId(frame);
    if (handleOutgoingCancelFrame(endpointId, taskId))
        co_return;
    const auto transfer = _incoming.value(taskId);
    if (!transfer || !isDeviceEndpoint(transfer->device.id, endpointId))
        co_return;
    _incoming.remove(taskId);
    // Read before the partial file is deleted below; the receipt and the task both need the count.
    const qint64 received = transfer->receivedBytes();
    transfer->cancel();
    writeCancelledReceipt(*transfer, received);
    _store.deletePartialFile(taskId);
    _store.deletePartialRecord(taskId);
    Q_EMIT transfers(
        incomingTask(*transfer, FileTransferStatus::cancelled, received, u"Transfer cancelled."_s));
}

// Answers without creating or changing a transfer; that is left to an offer. It looks at the live
// transfer first, then the completed and cancelled receipts, then the partial record. A find that
// does not match is reported as a mismatch, with a count of 0 and the request's own size, so the
// stored figures are not passed on.
QCoro::Task<void> OfflinePeerLinkController::handleFileStatusRequestFrame(QString endpointId,
                                                                          Json frame,
                                                                          PeerIdentity sender)
{
    const auto device = rememberEndpointDevice(endpointId, sender);
    if (!device)
        co_return;
    const OfferedFile request = readOfferedFile(frame, false);
    const QString &taskId = request.taskId;
    const QString mismatch = u"Offline transfer metadata mismatch."_s;

    // These defaults fit an unknown task, which is answered with accepted true, known false and
    // the state "missing".
    bool accepted = true;
    bool known = true;
    QString state;
    qint64 receivedBytes = 0;
    qint64 totalBytes = request.totalBytes;
    QString algorithm = u"sha256"_s;
    std::optional<QString> message;

    if (const auto transfer = _incoming.value(taskId)) {
        const bool match = transfer->device.id == device->id &&
                           transfer->fileName == request.fileName &&
                           transfer->totalBytes == request.totalBytes &&
                           offline_records::sameChecksum(transfer->checksum, request.checksum);
        accepted = match;
        state = !match ? u"mismatch"_s : transfer->paused ? u"paused"_s : u"receiving"_s;
        receivedBytes = match ? transfer->receivedBytes() : 0;
        totalBytes = match ? transfer->totalBytes : request.totalBytes;
        if (!match)
            message = mismatch;
    } else if (const auto done = _store.readCompletedReceipt(taskId)) {
        // A matching receipt whose file has been deleted is reported as a mismatch too.
        const bool match = done->matches(request.checksum, request.checksumAlgorithm, device->id,
                                         request.fileName, taskId, request.totalBytes) &&
                           done->destinationExists();
        accepted = match;
        state = match ? u"completed"_s : u"mismatch"_s;
        receivedBytes = match ? done->totalBytes : 0;
        totalBytes = match ? done->totalBytes : request.totalBytes;
        algorithm = done->checksumAlgorithm;
        if (!match)
            message = mismatch;
    } else if (const auto cancelled = _store.readCancelledReceipt(taskId)) {
        const bool match =
            cancelled->matches(request.checksum, request.checksumAlgorithm, device->id,
                               request.fileName, taskId, request.totalBytes);
        accepted = false;
        state = match ? u"cancelled"_s : u"mismatch"_s;
        receivedBytes = match ? cancelled->receivedBytes : 0;
        totalBytes = match ? cancelled->totalBytes : request.totalBytes;
        algorithm = cancelled->checksumAlgorithm;
        message = match ? u"Offline transfer was cancelled."_s : mismatch;
    } else if (const auto record = _store.readPartialRecord(taskId)) {
        const bool match = record->matches(request.checksum, request.checksumAlgorithm, device->id,
                                           request.fileName, taskId, request.totalBytes);
        accepted = match;
        // Nothing is running here, but an offer can build on the bytes on disk, so the sender sees
        // the same state as for a live transfer.
        state = match ? u"receiving"_s : u"mismatch"_s;
        receivedBytes = match ? _store.partialReceivedBytes(taskId) : 0;
        totalBytes = match ? record->totalBytes : request.totalBytes;
        if (!match)
            message = mismatch;
    } else {
        known = false;
        state = u"missing"_s;
    }

    Json status = taskFrame(frame_type::fileStatus, taskId);
    status["accepted"] = accepted;
    status["known"] = known;
    status["state"] = state;
    status["receivedBytes"] = receivedBytes;
    status["totalBytes"] = totalBytes;
    status["checksumAlgorithm"] = algorithm;
    status["message"] = message ? Json(*message) : Json(nullptr);
    sendFrameInBackground(endpointId, status, u"offline file status"_s);
}

// Takes the shared pointer by value, which keeps the transfer alive during the send even if it
// leaves _incoming. The signal goes first, so a failing send does not hold back the local state.
QCoro::Task<void>
OfflinePeerLinkController::notifyIncomingPaused(std::shared_ptr<IncomingTransfer> transfer)
{
    const qint64 received = transfer->receivedBytes();
    Q_EMIT transfers(incomingTask(*transfer, FileTransferStatus::paused, received));
    co_await sendFrame(transfer->endpointId,
                       countFrame(frame_type::filePause, transfer->taskId, received));
}

QCoro::Task<void>
OfflinePeerLinkController::notifyIncomingResumed(std::shared_ptr<IncomingTransfer> transfer)
{
    const qint64 received = transfer->receivedBytes();
    Q_EMIT transfers(incomingTask(*transfer, FileTransferStatus::transferring, received));
    co_await sendFrame(transfer->endpointId,
                       countFrame(frame_type::fileResume, transfer->taskId, received));
}

// Turns a finished payload from _filePayloads, which does not pass through the chunk frames, into
// a completed task and, for media, a message. allowUnknownProgress completes a payload whose size
// is unknown or not yet reached, so a caller that sets it must know from elsewhere that the file
// is done.
void OfflinePeerLinkController::completeIncomingFileIfReady(const QString &payloadId,
                                                            bool allowUnknownProgress)
{
    const auto it = _filePayloads.constFind(payloadId);
    if (it == _filePayloads.constEnd())
        return;
    const IncomingFilePayload payload = *it;
    // An unknown size and a size of 0 do not count as complete; such a payload needs
    // allowUnknownProgress.
    const bool complete = payload.totalBytes && *payload.totalBytes >= 1 &&
                          payload.transferredBytes >= *payload.totalBytes;
    if (!complete && !allowUnknownProgress)
        return;
    // take() uses the details up, so the endpoint's next payload does not inherit this name and
    // task id. On a missing key it would return a default value that looks like real details,
    // hence contains() first.
    const std::optional<IncomingFileMeta> meta =
        _fileMetaByEndpoint.contains(payload.endpointId)
            ? std::optional<IncomingFileMeta>(_fileMetaByEndpoint.take(payload.endpointId))
            : std::nullopt;
    const RemoteDevice device =
        meta ? meta->device
             : _endpointDevices.value(payload.endpointId, fallbackDevice(payload.endpointId));
    // Removed before the signals, so a second call for this payload does not announce the file
    // twice.
    _filePayloads.remove(payloadId);

    FileTransferTask task;
    task.id = meta ? meta->taskId : FileTransferTask::newId();
    task.direction = FileTransferDirection::receive;
    task.deviceId = device.id;
    task.deviceName = device.name;
    task.devicePlatform = device.platform;
    task.fileName = meta ? meta->fileName : payload.fileName.value_or(localFileName(payload.path));
    task.totalBytes = meta ? meta->totalBytes : payload.totalBytes.value_or(0);
    task.transferredBytes = task.totalBytes;
    task.status = FileTransferStatus::completed;
    task.createdAt = meta ? meta->sentAt : QDateTime::currentDateTime();
    task.localPath = payload.path;
    task.remoteScheme = device.scheme;
    if (meta) {
        task.messageKind = meta->kind;
        task.imageNote = meta->imageNote;
    }
    task.itemKind = FileTransferItemKind::file;
    task.securityMode = FileTransferSecurityMode::secure;
    Q_EMIT transfers(task);

    if (meta && isMediaKind(meta->kind)) {
        IncomingMessage message;
        message.id = IncomingMessage::newId();
        message.deviceId = device.id;
        message.deviceName = device.name;
        message.kind = *meta->kind;
        message.content = payload.path;
        message.receivedAt = QDateTime::currentDateTime();
        message.isOutbound = false;
        message.imageNote = meta->imageNote;
        Q_EMIT messages(message);
    }
}

} // namespace vantrel
