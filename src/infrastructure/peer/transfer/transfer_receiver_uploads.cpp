// The transfer routes after the offer: chunk and whole-file reception,
// status, completion, pause, resume and cancel, and the accepted uploads and
// receipts they share.
#include "infrastructure/peer/transfer/transfer_receiver.h"

#include "infrastructure/http/http_body_budget.h"
#include "infrastructure/http/http_route_error.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer/transfer_protocol.h"
#include "infrastructure/storage/received_file_typing.h"
#include "platform/aes_gcm_in_place.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/file_system.h"
#include "platform/logging.h"
#include "platform/reusable_buffers.h"
#include "platform/sha256_hasher.h"
#include "platform/text_format.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vantrel {

namespace protocol = transfer_protocol;

namespace {

// An absent header and one that does not parse as a whole number both give nullopt, so callers
// treat them alike: receiveChunk then takes offset 0 and skips its plain length checks.
// Surrounding blanks are cut first, so " 42 " gives 42. A negative number passes through as it is.
std::optional<qint64> headerInt(const HttpRequest &request, QByteArrayView name)
{
    const auto value = request.header(name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = value->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// The value must be exactly "1" once trimmed. Another value, such as "0" or "true", leaves the
// body plain, although usesChunkUploadProtocol still sends such a request down the chunk path
// because the header is there.
bool saysEncrypted(const HttpRequest &request)
{
    const auto value = request.header(protocol::header::encrypted);
    return value && value->trimmed() == "1";
}

// A plain chunk without a length that fits one buffer is written as it
// arrives; every other chunk is read whole and written off the event loop.
bool streamsPlainChunk(const HttpRequest &request, const AcceptedUpload &upload,
                       qint64 maxBufferedBytes)
{
    // A plain body for an upload accepted as encrypted gives false here, so it goes to
    // readChunkBody, which refuses it before anything is written.
    const auto length = request.head().contentLength;
    return !saysEncrypted(request) && !upload.encrypted &&
           (!length || *length > quint64(maxBufferedBytes));
}

// The presence of one of these headers is enough, whatever its value. A body with none of them is
// taken by receiveWholeFile as the complete file.
bool usesChunkUploadProtocol(const HttpRequest &request)
{
    return request.header(protocol::header::offset) ||
           request.header(protocol::header::plainLength) ||
           request.header(protocol::header::encrypted);
}

// The status follows from the counts: 40 of 100 bytes is partial, 100 of 100 is ready. Ready means
// that the bytes are in, not that the transfer is finished; verification and the receipt come with
// handleComplete.
Json progressJson(qint64 received, qint64 total)
{
    return Json{{"status", received < total ? protocol::status::partial : protocol::status::ready},
                {"receivedBytes", received}};
}

Json countsJson(const char *status, qint64 received, qint64 total)
{
    return Json{{"status", status}, {"receivedBytes", received}, {"totalBytes", total}};
}

HttpRouteError refusal(int status, const char *code)
{
    return HttpRouteError(status, QLatin1String(code));
}

// The same 404 answers a task nobody knows and an upload that fails isFromOfferAddress, so the
// requester cannot tell from it that the task exists.
HttpRouteError unknownTransfer()
{
    return refusal(404, protocol::error::unknownTransfer);
}

// With 4096 bytes held and a chunk sent for 8192, the answer carries expectedOffset 4096 and
// actualOffset 8192, so the sender can go back to the place where the file really ends.
// receivedBytes repeats the expected offset.
HttpRouteError offsetMismatch(qint64 received, qint64 offset)
{
    Json fields = Json::object();
    fields["message"] =
        QStringLiteral("Upload offset mismatch: sender offset %1 but receiver has %2 bytes.")
            .arg(offset)
            .arg(received);
    fields["expectedOffset"] = received;
    fields["actualOffset"] = offset;
    fields["receivedBytes"] = received;
    return HttpRouteError(409, QLatin1String(protocol::error::offsetMismatch), fields);
}

// Keeps the file open for as long as the object lives and turns open and write errors into
// FileSystemError. The default mode adds to what is already there; receiveWholeFile passes
// Truncate to start again from nothing.
class AppendFile
{
public:
    explicit AppendFile(const QString &path, QIODevice::OpenMode mode = QIODevice::Append)
        : _file(path)
    {
        // Opening for writing also creates a missing file, which completeAcceptedUpload relies on
        // for empty uploads. The directory must exist already, hence the ensureDirectory calls
        // before this class is used.
        if (!_file.open(QIODevice::WriteOnly | mode))
            throw FileSystemError(QStringLiteral("Cannot write file: ") + _file.errorString(),
                                  path);
    }
    void write(const QByteArray &bytes)
    {
        // QFile::write gives -1 on error and may report fewer bytes than asked for, so the
        // comparison catches a short write as well as a failed one.
        if (_file.write(bytes) != bytes.size())
            throw FileSystemError(QStringLiteral("Cannot write file: ") + _file.errorString(),
                                  _file.fileName());
    }
    qint64 size() const { return _file.size(); }
    ~AppendFile() { _file.close(); }

private:
    QFile _file;
};

// Appends one opened chunk to the destination; runs on the thread pool.
std::optional<QString> writeChunk(const QString &path, const QByteArray &plain)
{
    // A failure becomes a value of the future instead of an exception: nullopt is success, a text
    // is the reason. settleWrite can then await the digest and give back the buffer in either
    // case.
    try {
        AppendFile file(path);
        file.write(plain);
        return std::nullopt;
    } catch (const std::exception &error) {
        return errorText(error);
    }
}

// Adds one chunk to the running digest, beside its write; nothing else
// touches the hasher while the write is pending.
bool hashChunk(const std::shared_ptr<crypto::Sha256Hasher> &hasher, const QByteArray &plain)
{
    // A false result costs nothing but time: settleWrite drops the hasher, and
    // completeAcceptedUpload reads the digest from the file instead.
    try {
        hasher->add(plain);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// Waits for the chunk write left running by receiveChunk and records how it ended. It does not
// throw for a failed write but leaves the text in writeFailure, so a status or pause request is
// not failed by it. Without a pending write it returns at once.
QCoro::Task<void> TransferReceiver::settleWrite(UploadPtr upload)
{
    if (!upload->pendingWrite)
        co_return;
    PendingChunkWrite pending = std::move(*upload->pendingWrite);
    // Moving the contents out leaves the optional engaged, so it has to be emptied by hand. This
    // happens before the first await, so code running meanwhile does not find a half-moved record.
    upload->pendingWrite.reset();
    const std::optional<QString> failure = co_await pending.write;
    // Stays false when the chunk had no digest job. The count below moves on only if digest and
    // write both succeeded and the file ends where the chunk should: for a chunk from 100 to 150
    // the upload must now have 150 bytes. Otherwise the hasher is dropped and the file is hashed
    // at completion.
    bool hashed = false;
    if (pending.hash)
        hashed = co_await *pending.hash;
    // Both jobs read these same shared bytes, so the buffer must not be given back for reuse until
    // both futures have finished.
    giveBackBuffer(std::move(pending.bytes));
    // The digest holds only if it covers exactly the bytes on disk.
    if (hashed && !failure && upload->receivedBytes() == pending.end)
        upload->hashedBytes = pending.end;
    else
        upload->hasher.reset();
    if (failure) {
        qCWarning(lcVantrel).noquote()
            << "a chunk write failed" << diagnosticFingerprint(upload->task.id)
            << "error=" << *failure;
        upload->writeFailure = failure;
    }
}

// Blocks the calling thread, where settleWrite suspends. The pending records stay in place: no
// failure is recorded and no buffer is given back, the jobs are merely known to have ended.
void TransferReceiver::finishPendingWrites()
{
    for (const UploadPtr &upload : std::as_const(_acceptedUploads)) {
        if (upload->pendingWrite) {
            upload->pendingWrite->write.waitForFinished();
            if (upload->pendingWrite->hash)
                upload->pendingWrite->hash->waitForFinished();
        }
    }
}

// Looks in memory first and then in the store, so a task that is no longer held in memory can go
// on. The result is null when neither has it, or when its path is taken; callers must test it.
QCoro::Task<TransferReceiver::UploadPtr> TransferReceiver::acceptedUploadFor(QString taskId,
                                                                             bool settle)
{
    if (const UploadPtr upload = _acceptedUploads.value(taskId)) {
        // receiveChunk passes false to read the next chunk while the last one is still being
        // written. It must then count from pendingWrite->end, since receivedBytes() may not
        // include that chunk yet.
        if (settle)
            co_await settleWrite(upload);
        co_return upload;
    }
    auto restored = _store.restoreAccepted(taskId);
    if (!restored)
        co_return UploadPtr{};
    // Another accepted upload may have taken the same path meanwhile.
    if (reservedDestinations().contains(restored->destination)) {
        // Just the record goes. The file at that path now belongs to the other upload, so it must
        // not be deleted here.
        _store.removeAccepted(taskId);
        co_return UploadPtr{};
    }
    auto upload = std::make_shared<AcceptedUpload>(std::move(*restored));
    // The clock starts afresh, so the time the task spent in the store does not count as
    // inactivity.
    upload->acceptedAt = _clock->now();
    upload->lastActivityAt = upload->acceptedAt;
    upload->announced = true;
    // The stored status and count are not taken over: the task comes back as transferring, with
    // the number of bytes that receivedBytes() finds.
    upload->task = upload->task.copyWith({.localPath = upload->destination,
                                          .status = FileTransferStatus::transferring,
                                          .transferredBytes = upload->receivedBytes(),
                                          .clearError = true});
    _acceptedUploads.insert(taskId, upload);
    emitTransfer(upload->task);
    co_return upload;
}

// A receipt is good for as long as its file exists. Once the file has been moved or deleted, the
// receipt is dropped from memory and store alike and the task is no longer reported as completed.
std::optional<CompletedUploadReceipt> TransferReceiver::completedUploadFor(const QString &taskId)
{
    if (const auto it = _completedUploads.constFind(taskId); it != _completedUploads.constEnd()) {
        if (QFileInfo::exists(it->destination))
            return *it;
        _completedUploads.erase(it);
        _store.removeCompleted(taskId);
        return std::nullopt;
    }
    const auto restored = _store.restoreCompleted(taskId);
    if (!restored)
        return std::nullopt;
    if (!QFileInfo::exists(restored->destination)) {
        _store.removeCompleted(taskId);
        return std::nullopt;
    }
    // Kept in memory so that the next question about this task does not go to the store. The file
    // check above is still repeated then.
    _completedUploads.insert(taskId, *restored);
    return restored;
}

// Unlike a completion receipt this one is not tied to a file, because cancelling deletes the
// partial file and the task id has to stay known as cancelled.
std::optional<CancelledUploadReceipt> TransferReceiver::cancelledUploadFor(const QString &taskId)
{
    if (const auto it = _cancelledUploads.constFind(taskId); it != _cancelledUploads.constEnd())
        return *it;
    const auto restored = _store.restoreCancelled(taskId);
    if (restored)
        _cancelledUploads.insert(taskId, *restored);
    return restored;
}

// QFile::remove also returns false when there was no file, as for an upload cancelled before its
// first chunk; the second test keeps that case out of the log. A real failure is logged and the
// caller carries on.
void TransferReceiver::deleteUploadDestination(const AcceptedUpload &upload)
{
    if (!QFile::remove(upload.destination) && QFileInfo::exists(upload.destination))
        qCWarning(lcVantrel).noquote()
            << "could not delete a partial upload" << diagnosticFingerprint(upload.destination);
}

QCoro::Task<void> TransferReceiver::handleUpload(RequestPtr request, ReplyPtr reply)
{
    const QString taskId = taskIdOf(*request);
    const bool chunked = usesChunkUploadProtocol(*request);
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine frame.
    // Held in a local, it outlives the awaited call below; the other handlers do the same.
    const auto work = [this, request, reply, taskId, chunked]() -> QCoro::Task<void> {
        if (chunked)
            co_await receiveChunk(request, reply, taskId);
        else
            co_await receiveWholeFile(request, reply, taskId);
    };
    co_await runTransferTask(taskId, work);
}

// Takes one chunk for the offset where the file ends. Large plain bodies are written as they
// arrive; others are read and opened in memory, then handed to the thread pool while the answer
// goes out. A failed chunk leaves the upload registered, so the sender can try again.
QCoro::Task<void> TransferReceiver::receiveChunk(RequestPtr request, ReplyPtr reply, QString taskId)
{
    // The receiver may be destroyed while this coroutine is suspended. The pointer is then null,
    // and no member may be touched after the await.
    QPointer<TransferReceiver> self(this);
    // The previous chunk may still be being written: this one is read and
    // opened meanwhile, and the write is settled before this one's.
    const UploadPtr upload = co_await acceptedUploadFor(taskId, false);
    if (!upload || !isFromOfferAddress(*upload, *request))
        throw unknownTransfer();
    const bool streamed = streamsPlainChunk(*request, *upload, maxSealedChunkBytes);
    // writePlainStream appends to the same file itself, so an earlier chunk still being written
    // has to land first.
    if (upload->pendingWrite && streamed)
        co_await settleWrite(upload);
    // With 100 bytes on disk and a pending chunk up to 150, the next chunk is expected at 150
    // although the file may still be shorter. Whether that came true is checked again after
    // settling.
    const qint64 received =
        upload->pendingWrite ? upload->pendingWrite->end : upload->receivedBytes();
    const qint64 offset = headerInt(*request, protocol::header::offset).value_or(0);
    const qint64 total = upload->task.totalBytes;
    // Answered before the body is read and without an error, so the sender learns that it has to
    // wait and how far the file has got.
    if (upload->task.status == FileTransferStatus::paused) {
        reply->sendJson(countsJson(protocol::status::paused, received, total));
        co_return;
    }
    if (upload->writeFailure) {
        // The failure of an earlier write is reported once: the text is copied before the reset
        // destroys it, and the next chunk is then judged by the bytes that are there. The failed
        // status goes out on a copy, and upload->task keeps its own.
        const QString text = *upload->writeFailure;
        upload->writeFailure.reset();
        emitTransfer(upload->task.copyWith({.errorMessage = text,
                                            .speedBytesPerSecond = 0,
                                            .status = FileTransferStatus::failed,
                                            .transferredBytes = received}));
        throw VantrelError(text);
    }
    // A chunk that starts below the end is not written again. If the sender repeats offset 100
    // because it missed the answer, and 150 bytes are held, it is told 150 and can go on from
    // there.
    if (offset < received) {
        reply->sendJson(Json{{"status", protocol::status::partial}, {"receivedBytes", received}});
        co_return;
    }
    // Chunks are appended, so one that starts beyond the end would land at the wrong place in the
    // file.
    if (offset > received)
        throw offsetMismatch(received, offset);
    upload->task = upload->task.copyWith({.status = FileTransferStatus::transferring,
                                          .transferredBytes = received,
                                          .clearError = true});
    // upload->task moves on while the chunk is taken in; a failure is announced from this copy,
    // with the count from before the chunk.
    const FileTransferTask before = upload->task;
    emitTransfer(before);

    // Holds the original exception, so that after the failure has been announced it can be thrown
    // on with its type and HTTP status intact.
    std::exception_ptr failure;
    QString failureText;
    // Another write moved the file on while this chunk was opened.
    bool moved = false;
    // The service had no memory left for the chunk: the sender tries again.
    bool busy = false;
    try {
        ensureDirectory(QFileInfo(upload->destination).absolutePath());
        // With 100 bytes in all and offset 80, a declared length of 30 exceeds the 20 that are
        // left and is refused before the body is read.
        const auto plainLength = headerInt(*request, protocol::header::plainLength);
        // Compared as a remainder: a declared length near the 64-bit limit
        // must not overflow the sum.
        if (plainLength && *plainLength > total - offset)
            throw refusal(400, protocol::error::chunkExceedsTotal);
        qint64 newLength = 0;
        if (streamed) {
            newLength = co_await writePlainStream(request, upload, offset);
        } else {
            const QByteArray plain = co_await readChunkBody(request, upload, offset);
            if (!self)
                co_return;
            // The declared length is optional and describes the opened bytes, so it can be
            // compared only now. writePlainStream makes the same check for streamed chunks.
            if (plainLength && *plainLength != plain.size())
                throw refusal(400, protocol::error::plainLengthMismatch);
            // Needed besides the earlier check, because a request without the plain length header
            // has not been measured until here.
            if (offset + plain.size() > total)
                throw refusal(400, protocol::error::chunkExceedsTotal);
            // Must come before the new write starts: two jobs appending to one file could mix
            // their bytes, and pendingWrite has room for a single record.
            co_await settleWrite(upload);
            if (!self)
                co_return;
            // The earlier chunk can fail while this one is being read, after the first test of
            // writeFailure. Thrown inside the try block, it marks the task as failed.
            if (upload->writeFailure) {
                const QString text = *upload->writeFailure;
                upload->writeFailure.reset();
                throw VantrelError(text);
            }
            // The offset was accepted against the expected end of the pending write. The real
            // length decides now, and the sender is told that length.
            if (const qint64 length = upload->receivedBytes(); length != offset) {
                moved = true;
                throw offsetMismatch(length, offset);
            }
            // The write and the digest run on while the answer goes out and
            // the next chunk arrives; anything that looks at this upload
            // settles them first. A write that fails leaves the file short and
            // is answered to the next request that carries a chunk.
            if (offset == 0 && upload->checksum) {
                // The first chunk starts a new digest, and only if the offer named a checksum to
                // compare with. A repeated first chunk thereby also discards what an earlier
                // attempt had hashed.
                upload->hasher = std::make_shared<crypto::Sha256Hasher>();
                upload->hashedBytes = 0;
            } else if (upload->hashedBytes != offset) {
                // The digest must run without a gap. With 100 bytes hashed and a chunk at 150 it
                // could never match the file, so it is given up and the whole file is read at
                // completion.
                upload->hasher.reset();
            }
            // Path and bytes are captured by value, so the job on the pool thread does not touch
            // the upload. Copying a QByteArray shares its data and does not duplicate the chunk.
            const QString path = upload->destination;
            const auto write = [path, plain] { return writeChunk(path, plain); };
            PendingChunkWrite pending{QtConcurrent::run(write), std::nullopt, offset,
                                      offset + plain.size(), plain};
            // Runs next to the write, not after it; both just read the bytes. The lambda's own
            // shared pointer keeps the hasher alive even if the upload drops it.
            if (const auto hasher = upload->hasher) {
                const auto hash = [hasher, plain] { return hashChunk(hasher, plain); };
                pending.hash = QtConcurrent::run(hash);
            }
            // Stored once both jobs are started and before this coroutine can suspend again, so
            // settleWrite finds the write and its digest together.
            upload->pendingWrite = std::move(pending);
            newLength = offset + plain.size();
            const qint64 speed = upload->speedFor(newLength);
            upload->task = upload->task.copyWith({.speedBytesPerSecond = speed,
                                                  .status = FileTransferStatus::transferring,
                                                  .transferredBytes = newLength,
                                                  .clearError = true});
            emitTransfer(upload->task);
        }
        // For a buffered chunk this count includes bytes whose write may still be running. If that
        // write fails, a later chunk request brings the error and the true length.
        reply->sendJson(progressJson(newLength, total));
        co_return;
    } catch (const HttpRouteError &error) {
        // This handler stands before the general one because the HTTP status is needed to
        // recognise a busy service.
        failure = std::current_exception();
        failureText = errorText(error);
        busy = error.status() == HttpBodyBudget::busyStatus;
    } catch (const std::exception &error) {
        failure = std::current_exception();
        failureText = errorText(error);
    }
    // A chunk that only found the file moved on, or the service busy, is
    // answered, not failed.
    if (self && !moved && !busy)
        emitTransfer(before.copyWith({.errorMessage = failureText,
                                      .speedBytesPerSecond = 0,
                                      .status = FileTransferStatus::failed,
                                      .transferredBytes = received}));
    // Thrown on even if the receiver is gone, since nothing here needs a member.
    std::rethrow_exception(failure);
}

// Appends a plain body piece by piece and returns the new end of the file. Nothing is held back
// until the body is complete: pieces written before an error stay in the file.
QCoro::Task<qint64> TransferReceiver::writePlainStream(RequestPtr request, UploadPtr upload,
                                                       qint64 offset)
{
    const auto expected = headerInt(*request, protocol::header::plainLength);
    const qint64 total = upload->task.totalBytes;
    // These bytes are not fed to the digest, so a running one would no longer cover the file.
    // completeAcceptedUpload hashes the file instead.
    upload->hasher.reset();
    AppendFile file(upload->destination);
    // Position is the place in the whole file and is checked against the total; written counts
    // this request alone and is checked against the declared length.
    qint64 position = offset;
    qint64 written = 0;
    for (;;) {
        // An empty piece marks the end of the body.
        QByteArray piece = co_await request->readChunk();
        if (piece.isEmpty())
            break;
        noteUploadActivity(*upload);
        // Bytes past the offered size are never written.
        const bool tooLong = position + piece.size() > total;
        // With a total of 100, position 90 and a piece of 20 bytes, 10 are written and position
        // becomes 100. The request is refused after that, so the bytes that fit are kept.
        if (tooLong)
            piece.truncate(total - position);
        file.write(piece);
        position += piece.size();
        written += piece.size();
        const qint64 speed = upload->speedFor(position);
        upload->task = upload->task.copyWith({.speedBytesPerSecond = speed,
                                              .status = FileTransferStatus::transferring,
                                              .transferredBytes = position,
                                              .clearError = true});
        emitTransfer(upload->task);
        if (tooLong)
            throw refusal(400, protocol::error::chunkExceedsTotal);
    }
    // The sum is known only at the end of the body, when the bytes are already in the file. The
    // refusal does not take them back.
    if (expected && *expected != written)
        throw refusal(400, protocol::error::plainLengthMismatch);
    co_return position;
}

// Reads the chunk into one buffer and returns plain bytes, whether they came plain or sealed.
// Refusals and decryption failures leave as exceptions, so receiveChunk never writes a chunk that
// was not accepted here.
QCoro::Task<QByteArray> TransferReceiver::readChunkBody(RequestPtr request, UploadPtr upload,
                                                        qint64 offset)
{
    const QString tooLarge = QStringLiteral("Request body is too large.");
    if (!saysEncrypted(*request)) {
        if (upload->encrypted)
            throw refusal(400, protocol::error::encryptionRequired);
        // A plain body's limit is what the file still lacks: a longer one is
        // refused before any of it is read.
        const auto length = request->head().contentLength;
        // With 100 bytes in all and offset 80, a body of 20 is read and one of 21 is refused.
        if (length && *length > quint64(upload->task.totalBytes - offset))
            throw refusal(400, protocol::error::chunkExceedsTotal);
        // Named, not a temporary of the awaited call: g++ 12 destroys a
        // lambda temporary there twice.
        const HttpRequest::BodyArrived arrived = [self = QPointer(this), upload](char *,
                                                                                 qsizetype) {
            // The callback may run after the receiver is gone, hence the weak pointer; the upload
            // is kept alive by its shared pointer. Each arrival counts as activity, so a slow
            // chunk is not taken for silence.
            if (self)
                self->noteUploadActivity(*upload);
        };
        auto reading = request->readAll(maxSealedChunkBytes, tooLarge, arrived);
        co_return co_await std::move(reading);
    }
    const auto nonce = request->header(protocol::header::nonce);
    const auto mac = request->header(protocol::header::mac);
    const auto algorithm = request->header(protocol::header::algorithm);
    // All three are required together: without nonce or tag the body cannot be opened and
    // verified, and the algorithm is part of the envelope check below.
    if (!nonce || !mac || !algorithm)
        throw refusal(400, protocol::error::encryptedUploadHeadersRequired);
    // The headers are checked as an envelope would be; the body is already
    // the raw cipher text, so it is not sent through base64 and back.
    EncryptedPayload payload =
        EncryptedPayload::fromJson(Json{{"algorithm", QString::fromLatin1(*algorithm)},
                                        {"nonce", QString::fromLatin1(*nonce)},
                                        {"cipherText", "AA"},
                                        {"mac", QString::fromLatin1(*mac)}});
    // The purpose names the task and the offset, so the key belongs to one place in one file. A
    // chunk sealed for offset 0 is not meant to open at another offset, which is why the offset
    // has to be settled before this call.
    const QByteArray secret = SecureTransferCodec::secretKey(
        _services.identity(), purpose::fileChunk(upload->task.id, offset), upload->senderPublicKey);
    // Opened where it lies, piece by piece while the rest is still on the
    // wire: the chunk needs no second buffer and no pass of its own. Nothing
    // of it counts until the tag has verified.
    auto opener = std::make_shared<crypto::AesGcmInPlaceOpener>(secret, payload.nonce);
    const HttpRequest::BodyArrived open = [opener, self = QPointer(this),
                                           upload](char *bytes, qsizetype length) {
        // Works on the read buffer itself and must get the pieces in the order they arrive,
        // because the cipher state carries on from one to the next.
        opener->open(bytes, length);
        if (self)
            self->noteUploadActivity(*upload);
    };
    auto reading = request->readAll(maxSealedChunkBytes, tooLarge, open);
    QByteArray body = co_await std::move(reading);
    // Until this returns, the body holds opened but unverified bytes. A wrong tag has to end in an
    // exception here, before the buffer reaches the caller.
    opener->finish(payload.mac);
    co_return body;
}

// Takes the complete file in one request and completes it in the same step. It starts from an
// empty file, so bytes from earlier chunks are lost, and a failure ends the transfer instead of
// leaving something to resume.
QCoro::Task<void> TransferReceiver::receiveWholeFile(RequestPtr request, ReplyPtr reply,
                                                     QString taskId)
{
    QPointer<TransferReceiver> self(this);
    const UploadPtr upload = co_await acceptedUploadFor(taskId);
    if (!upload || !isFromOfferAddress(*upload, *request))
        throw unknownTransfer();
    // This upload takes sealed chunks only.
    if (upload->encrypted)
        throw refusal(400, protocol::error::encryptionRequired);
    upload->task = upload->task.copyWith(
        {.status = FileTransferStatus::transferring, .transferredBytes = 0, .clearError = true});
    emitTransfer(upload->task);
    // The pieces below are written without being hashed, so an old digest must not be mistaken for
    // one of this file.
    upload->hasher.reset();
    const qint64 total = upload->task.totalBytes;
    std::optional<QString> failure;
    try {
        ensureDirectory(QFileInfo(upload->destination).absolutePath());
        qint64 received = 0;
        {
            // The block around this object closes the file before the size is judged, so that
            // hashing, type detection or deletion finds it complete and no longer open.
            AppendFile file(upload->destination, QIODevice::Truncate);
            for (;;) {
                const QByteArray piece = co_await request->readChunk();
                if (piece.isEmpty())
                    break;
                noteUploadActivity(*upload);
                received += piece.size();
                // With a total of 100 and 90 bytes held, a piece of 20 makes 110: the loop stops
                // without writing it, and the comparison below reports 110 instead of 100.
                if (received > total)
                    break;
                file.write(piece);
                const qint64 speed = upload->speedFor(received);
                upload->task = upload->task.copyWith(
                    {.speedBytesPerSecond = speed, .transferredBytes = received});
                emitTransfer(upload->task);
            }
        }
        if (received != total)
            throw FileSystemError(
                QStringLiteral("Expected %1 bytes but received %2 bytes.").arg(total).arg(received),
                upload->destination);
        // Set before the await, so code that runs while completion is suspended can already see
        // it.
        upload->completing = true;
        co_await completeAcceptedUpload(upload, received);
        if (!self)
            co_return;
        finishWebUpload(upload->webUploadToken, taskId);
        reply->sendJson(Json{{"status", protocol::status::ok}, {"path", upload->destination}});
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // Record, stored entry and file go together. A rejected chunk keeps its upload, but here the
    // sender has to make a new offer.
    _acceptedUploads.remove(taskId);
    _store.removeAccepted(taskId);
    deleteUploadDestination(*upload);
    emitTransfer(upload->task.copyWith({.errorMessage = *failure,
                                        .speedBytesPerSecond = 0,
                                        .status = FileTransferStatus::failed}));
    throw HttpRouteError(500, *failure);
}

// Verifies the file, then turns the upload into a completion receipt and announces it. A checksum
// mismatch throws while the upload is still registered, and both callers then remove it and its
// file. If the receiver goes away meanwhile this returns quietly, so callers must test their own
// pointer before going on.
QCoro::Task<void> TransferReceiver::completeAcceptedUpload(UploadPtr upload, qint64 receivedBytes)
{
    QPointer<TransferReceiver> self(this);
    // An empty file never gets a chunk, so it is made here.
    if (receivedBytes == 0 && !QFileInfo::exists(upload->destination)) {
        ensureDirectory(QFileInfo(upload->destination).absolutePath());
        // Opening is all that is needed: the constructor creates the file and the end of the block
        // closes it with no bytes.
        AppendFile created(upload->destination);
    }
    if (upload->checksum) {
        QByteArray digest;
        const auto hasher = std::move(upload->hasher);
        upload->hasher.reset();
        // The running digest is used only if it covers the whole file and the file still has that
        // length. With 300 bytes received and 150 hashed, it is ignored and the file is read
        // again.
        if (hasher && upload->hashedBytes == receivedBytes &&
            receivedBytes == upload->receivedBytes()) {
            digest = hasher->finish();
        } else {
            const QString path = upload->destination;
            // Reading a large file would hold up the event loop, so it is hashed in the
            // background. The path is copied because the job must not reach into the upload.
            const auto hash = [path] { return crypto::sha256File(path); };
            digest = co_await runInBackground(hash);
        }
        // toHex writes lower case, while the offer may have used capitals, so the comparison
        // ignores case.
        const QString hex = QString::fromLatin1(digest.toHex());
        if (hex.compare(*upload->checksum, Qt::CaseInsensitive) != 0)
            throw FileSystemError(QStringLiteral("Checksum mismatch: expected ") +
                                      *upload->checksum + QStringLiteral(" but got ") + hex + u'.',
                                  upload->destination);
    }
    if (!self)
        co_return;
    const QString taskId = upload->task.id;
    _acceptedUploads.remove(taskId);
    _cancelledUploads.remove(taskId);

    const ReceivedFileType detected =
        co_await detectReceivedFileType(upload->destination, upload->task.fileName);
    if (!self)
        co_return;
    // The type found in the file wins; the kind from the offer counts only when detection gives
    // none.
    const MessageKind kind = detected.messageKind.value_or(upload->messageKind);
    const FileTransferTask task = upload->task.copyWith({.localPath = upload->destination,
                                                         .speedBytesPerSecond = 0,
                                                         .status = FileTransferStatus::completed,
                                                         .transferredBytes = receivedBytes});
    const CompletedUploadReceipt receipt{taskId, upload->destination, task.totalBytes};
    // Goes into memory first, so the task can be reported as completed even if saving the receipt
    // fails below.
    _completedUploads.insert(taskId, receipt);
    // The file is verified: a receipt that cannot be written costs only the
    // ability to report it after a restart, never the file. It goes before
    // the accepted record is removed, so a process killed in between still
    // knows the task by one of them and never takes the file in again.
    try {
        _store.saveCompleted(receipt);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote()
            << "could not write a completion receipt" << diagnosticFingerprint(taskId)
            << "error=" << errorText(error);
    }
    _store.removeAccepted(taskId);
    _store.removeCancelled(taskId);
    emitTransfer(task);
    // Images, audio and video also become messages, with the path of the file as their content.
    // Other kinds are announced by emitTransfer alone.
    if (kind == MessageKind::image || kind == MessageKind::audio || kind == MessageKind::video) {
        IncomingMessage message;
        message.id = IncomingMessage::newId();
        message.deviceId = task.deviceId;
        message.deviceName = task.deviceName;
        message.kind = kind;
        message.content = upload->destination;
        message.receivedAt = QDateTime::currentDateTime();
        message.isOutbound = false;
        if (upload->group) {
            message.groupId = upload->group->id;
            message.groupName = upload->group->name;
            message.groupMembers = upload->group->members;
        }
        message.imageNote = upload->imageNote;
        // Sealed chunks opened only under the offer's sender key.
        if (upload->encrypted)
            message.sealedWithKey = upload->senderPublicKey.trimmed();
        Q_EMIT incomingMessage(message);
    }
    // Tests the detected type and not the resolved kind: a file that was merely offered as an
    // image is not passed on. The callback may be unset.
    if (detected.messageKind == MessageKind::image && _services.saveReceivedImage)
        _services.saveReceivedImage(task, detected);
}

QCoro::Task<void> TransferReceiver::handleStatus(RequestPtr request, ReplyPtr reply)
{
    const QString taskId = taskIdOf(*request);
    const auto work = [this, request, reply, taskId]() -> QCoro::Task<void> {
        // A live upload is asked first, then the completion receipt, then the cancellation. The
        // lookup settles a pending write, so the count reported here is not ahead of the file.
        if (const UploadPtr upload = co_await acceptedUploadFor(taskId)) {
            if (!isFromOfferAddress(*upload, *request))
                throw unknownTransfer();
            reply->sendJson(countsJson(upload->task.status == FileTransferStatus::paused
                                           ? protocol::status::paused
                                           : protocol::status::accepted,
                                       upload->receivedBytes(), upload->task.totalBytes));
        } else if (const auto completed = completedUploadFor(taskId)) {
            reply->sendJson(completed->statusJson());
        } else if (const auto cancelled = cancelledUploadFor(taskId)) {
            reply->sendJson(cancelled->statusJson());
        } else {
            throw unknownTransfer();
        }
    };
    co_await runTransferTask(taskId, work);
}

// Finishes a chunked upload once all bytes are there. Calling it again is harmless for the sender:
// the receipt answers with the earlier result.
QCoro::Task<void> TransferReceiver::handleComplete(RequestPtr request, ReplyPtr reply)
{
    const QString taskId = taskIdOf(*request);
    const auto work = [this, request, reply, taskId]() -> QCoro::Task<void> {
        QPointer<TransferReceiver> self(this);
        const UploadPtr upload = co_await acceptedUploadFor(taskId);
        if (!upload || !isFromOfferAddress(*upload, *request)) {
            // A repeated request lands here because completion removed the upload. A cancelled
            // task gets 410 instead of 404, which tells the sender that it was known and is over.
            if (const auto completed = completedUploadFor(taskId))
                reply->sendJson(completed->completeJson());
            else if (const auto cancelled = cancelledUploadFor(taskId))
                reply->sendJson(410, cancelled->completeJson());
            else
                throw unknownTransfer();
            co_return;
        }
        const qint64 received = upload->receivedBytes();
        // With 80 of 100 bytes the answer is 409 with receivedBytes 80, and the upload stays as it
        // is, so the sender can deliver the rest and ask again.
        if (received != upload->task.totalBytes)
            throw HttpRouteError(409, QLatin1String(protocol::error::incompleteTransfer),
                                 Json{{"receivedBytes", received}});
        const FileTransferTask before = upload->task;
        std::optional<QString> failure;
        upload->completing = true;
        try {
            co_await completeAcceptedUpload(upload, received);
            if (!self)
                co_return;
            finishWebUpload(upload->webUploadToken, taskId);
            reply->sendJson(Json{{"status", protocol::status::ok}, {"path", upload->destination}});
            co_return;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        if (!self)
            co_return;
        // All bytes were there and completion still failed, so further chunks could not mend it.
        // The upload is removed as a whole and the sender gets 422.
        _acceptedUploads.remove(taskId);
        _store.removeAccepted(taskId);
        deleteUploadDestination(*upload);
        emitTransfer(before.copyWith({.errorMessage = *failure,
                                      .status = FileTransferStatus::failed,
                                      .transferredBytes = received}));
        throw HttpRouteError(422, *failure);
    };
    co_await runTransferTask(taskId, work);
}

// Shared by the HTTP routes and the local actions, which is why it does not check the sender's
// address; answerAction does that first. The lookup settles a pending write, so the count that is
// saved and returned includes it.
QCoro::Task<Json> TransferReceiver::pauseOrResume(QString taskId, bool pause)
{
    const UploadPtr upload = co_await acceptedUploadFor(taskId);
    if (!upload)
        throw unknownTransfer();
    const qint64 received = upload->receivedBytes();
    if (pause) {
        upload->task = upload->task.copyWith({.speedBytesPerSecond = 0,
                                              .status = FileTransferStatus::paused,
                                              .transferredBytes = received,
                                              .clearError = true});
    } else {
        upload->task = upload->task.copyWith({.status = FileTransferStatus::transferring,
                                              .transferredBytes = received,
                                              .clearError = true});
        // The pause must not count as silence: the stall mark is cleared and the activity time
        // starts from now.
        upload->shownStalled = false;
        upload->lastActivityAt = _clock->now();
    }
    // Saved before it is announced, so if saving throws, listeners are not told of a state that
    // was not stored.
    _store.saveAccepted(*upload);
    emitTransfer(upload->task);
    co_return countsJson(pause ? protocol::status::paused : protocol::status::accepted, received,
                         upload->task.totalBytes);
}

// Tries the stages of a transfer in order: an offer not yet decided, an accepted upload, an
// earlier cancellation. A completed transfer is none of these and ends as unknown; its file stays.
QCoro::Task<Json> TransferReceiver::cancel(QString taskId)
{
    // take finds and removes the offer in one step, so it cannot be decided a second time.
    // Completing it with an empty decision releases whoever waits for the answer.
    if (const auto pending = _pendingOffers.take(taskId)) {
        pending->decision.complete(FileOfferDecision{});
        markWebUploadUsed(pending->webUploadToken);
        // No byte has been accepted at this stage, so the receipt says 0 and there is no file to
        // delete.
        const CancelledUploadReceipt receipt{taskId, 0, pending->task.totalBytes};
        _cancelledUploads.insert(taskId, receipt);
        _store.saveCancelled(receipt);
        emitTransfer(pending->task.copyWith({.errorMessage = QStringLiteral("Transfer cancelled."),
                                             .status = FileTransferStatus::cancelled}));
        co_return Json{{"status", protocol::status::cancelled}};
    }
    if (const UploadPtr upload = co_await acceptedUploadFor(taskId)) {
        // Read while the partial file still exists; the receipt, the announcement and the answer
        // below use this number.
        const qint64 received = upload->receivedBytes();
        // The receipt goes first: whatever fails later, the task id stays
        // refused and the partial file is not mistaken for a live upload.
        const CancelledUploadReceipt receipt{taskId, received, upload->task.totalBytes};
        _store.saveCancelled(receipt);
        _cancelledUploads.insert(taskId, receipt);
        _acceptedUploads.remove(taskId);
        _store.removeAccepted(taskId);
        markWebUploadUsed(upload->webUploadToken);
        deleteUploadDestination(*upload);
        emitTransfer(upload->task.copyWith({.errorMessage = QStringLiteral("Transfer cancelled."),
                                            .speedBytesPerSecond = 0,
                                            .status = FileTransferStatus::cancelled,
                                            .transferredBytes = received}));
        co_return Json{{"status", protocol::status::cancelled}, {"receivedBytes", received}};
    }
    // Cancelling twice succeeds with the recorded result instead of a 404.
    if (const auto cancelled = cancelledUploadFor(taskId))
        co_return cancelled->cancelJson();
    throw unknownTransfer();
}

// Turns a refusal into false for local callers, who do not need its reason or the JSON of a
// success. Other exceptions are passed on. The action is taken by value, so it lives in this
// coroutine's frame until the task is done.
template<typename Action>
QCoro::Task<bool> TransferReceiver::runAction(QString taskId, Action action)
{
    try {
        co_await runTransferTask(taskId, action);
        co_return true;
    } catch (const HttpRouteError &) {
        co_return false;
    }
}

QCoro::Task<bool> TransferReceiver::pauseTransfer(QString taskId)
{
    // This lambda is not a coroutine itself: it starts pauseOrResume, which holds its own copy of
    // the task id.
    return runAction(taskId, [this, taskId] { return pauseOrResume(taskId, true); });
}

QCoro::Task<bool> TransferReceiver::resumeTransfer(QString taskId)
{
    return runAction(taskId, [this, taskId] { return pauseOrResume(taskId, false); });
}

QCoro::Task<bool> TransferReceiver::cancelTransfer(QString taskId)
{
    return runAction(taskId, [this, taskId] { return cancel(taskId); });
}

QCoro::Task<void> TransferReceiver::answerAction(RequestPtr request, ReplyPtr reply, QString action)
{
    const QString taskId = taskIdOf(*request);
    const auto work = [this, request, taskId, action]() -> QCoro::Task<Json> {
        const UploadPtr upload = co_await acceptedUploadFor(taskId);
        // A missing upload is let through on purpose: cancel still has to look at pending offers
        // and earlier receipts, and pauseOrResume refuses by itself.
        if (upload && !isFromOfferAddress(*upload, *request))
            throw unknownTransfer();
        if (action == QLatin1String(protocol::action::cancel))
            co_return co_await cancel(taskId);
        // Whatever is neither cancel nor pause is treated as resume, so a new action needs its own
        // branch before this line.
        co_return co_await pauseOrResume(taskId, action == QLatin1String(protocol::action::pause));
    };
    // The reply is sent after the action has finished. If it throws, nothing is sent here and the
    // exception goes to the caller.
    reply->sendJson(co_await runTransferTask(taskId, work));
}

// The three handlers below differ only in the action word; the address check and the answer are
// the same for all of them.
QCoro::Task<void> TransferReceiver::handlePause(RequestPtr request, ReplyPtr reply)
{
    co_await answerAction(std::move(request), std::move(reply),
                          QLatin1String(protocol::action::pause));
}

QCoro::Task<void> TransferReceiver::handleResume(RequestPtr request, ReplyPtr reply)
{
    co_await answerAction(std::move(request), std::move(reply),
                          QLatin1String(protocol::action::resume));
}

QCoro::Task<void> TransferReceiver::handleCancel(RequestPtr request, ReplyPtr reply)
{
    co_await answerAction(std::move(request), std::move(reply),
                          QLatin1String(protocol::action::cancel));
}

} // namespace vantrel
