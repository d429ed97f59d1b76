/*
 * Sends one file to a peer over HTTP as an offer, a run of chunk uploads and a completion request,
 * each awaited in turn by coroutines. The receiver's byte count, not a local tally, decides where
 * the next chunk starts, so a resume or a lost reply merely moves the offset. Reading, hashing and
 * sealing run on the thread pool and come back as futures, with the following chunk prepared while
 * the current one is on its way. After a failed request the transfer's status is asked for before
 * another try. The session lives only as long as run(), so uploads and status queries must happen
 * inside it.
 */
#include "infrastructure/peer/transfer/file_sender.h"

#include "domain/core/record_json.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer/file_transfer_errors.h"
#include "infrastructure/peer/transfer/transfer_protocol.h"
#include "platform/aes_gcm_in_place.h"
#include "platform/background.h"
#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/lan_address.h"
#include "platform/reusable_buffers.h"
#include "platform/secure_random.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace vantrel {

namespace protocol = transfer_protocol;

namespace {

// The receiver's count in a reply: an integer, or a text holding one; 0 otherwise.
qint64 receivedBytesOf(const Json &reply)
{
    return lenientInteger(findKey(reply, "receivedBytes")).value_or(0);
}

bool isStatus(const QString &value, const char *status)
{
    return value == QLatin1String(status);
}

const QByteArray jsonContentType = QByteArrayLiteral("application/json; charset=utf-8");

TransferHttpSession::Headers jsonHeaders()
{
    return {{QByteArrayLiteral("Content-Type"), jsonContentType}};
}

Json parseObjectOrEmpty(const QByteArray &body)
{
    // An empty body reads as an object without fields, so the status, error and count lookups on
    // it give their defaults.
    if (body.trimmed().isEmpty())
        return Json::object();
    Json json = parseJson(body);
    requireObject(json, "reply");
    return json;
}

QString statusOf(const Json &object)
{
    const auto it = object.find("status");
    return it != object.end() && it->is_string()
               ? fromUtf8String(it->get_ref<const std::string &>())
               : QString();
}

QString errorOf(const Json &object)
{
    const auto it = object.find("error");
    return it != object.end() && it->is_string()
               ? fromUtf8String(it->get_ref<const std::string &>())
               : QString();
}

// Decides what uploadChunk may try again. Rethrowing is how the type behind the pointer is found;
// an exception outside these three types ends the send at its first attempt.
bool isIoFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransferConnectionError &) {
        return true;
    } catch (const TransferHttpError &) {
        return true;
    } catch (const TimeoutError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QByteArray readRange(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        throw FileSystemError(QStringLiteral("Cannot read file: ") + file.errorString(), path);
    QByteArray bytes = takeBuffer(length);
    // The range was fixed from the size taken at the start and is announced as the chunk's plain
    // length, so a short read cannot be sent as a smaller chunk.
    if (file.read(bytes.data(), length) != length)
        throw FileSystemError(
            QStringLiteral("Cannot read file: the file changed while it was sent."), path);
    return bytes;
}

} // namespace

FileSender::FileSender(RemoteDevice device, std::shared_ptr<FileTransferControl> control,
                       QString filePath, ProgressCallback onProgress, DeviceIdentity identity,
                       QString taskId, FileSendTuning tuning)
    : _device(std::move(device)), _control(std::move(control)), _filePath(std::move(filePath)),
      _onProgress(std::move(onProgress)), _identity(std::move(identity)),
      _taskId(std::move(taskId)), _tuning(tuning)
{
    // A sender without a control gets one of its own, so checkpoint() needs no null test.
    if (!_control)
        _control = std::make_shared<FileTransferControl>();
    keepFreedMemoryForReuse();
}

QCoro::Task<void> FileSender::sendFile(RemoteDevice device,
                                       std::shared_ptr<FileTransferControl> control,
                                       QString filePath, std::optional<MessageKind> messageKind,
                                       ProgressCallback onProgress, DeviceIdentity identity,
                                       QString senderEndpoint, QString taskId,
                                       FileSendOptions options, FileSendTuning tuning)
{
    // This frame holds the sender until run() has finished. The parameters are taken by value for
    // the same reason: references could dangle once the coroutine is suspended.
    std::shared_ptr<FileSender> sender(
        new FileSender(std::move(device), std::move(control), std::move(filePath),
                       std::move(onProgress), std::move(identity), std::move(taskId), tuning));
    co_await sender->run(std::move(messageKind), std::move(senderEndpoint), std::move(options));
}

QCoro::Task<void> FileSender::checkpoint()
{
    // The copy in this frame keeps the control alive while the coroutine is suspended on it.
    const auto control = _control;
    co_await control->checkpoint();
}

void FileSender::report(qint64 bytes) const
{
    if (_onProgress)
        _onProgress(bytes);
}

TransferHttpSession::Step FileSender::step(bool withCheckpoint)
{
    TransferHttpSession::Step step{_tuning.stepTimeout, _tuning.stepTimeout, {}};
    // The hook captures this, so it may only go into requests that the sender's own methods await.
    if (withCheckpoint)
        step.afterHead = [this] { return checkpoint(); };
    return step;
}

QUrl FileSender::taskUrl(const RemoteDevice &device, const char *action, const QString &taskId)
{
    QUrl url = device.uri(QString());
    // Strict mode takes percent sequences as already encoded and refuses a malformed path instead
    // of repairing it.
    url.setPath(protocol::taskPath(action, taskId), QUrl::StrictMode);
    return url;
}

// Reads _fileSize, _seal and _checksum, so run() must have set them first. A fast LAN offer
// carries no checksum, because run() does not hash the file for it.
Json FileSender::offerBody(const std::optional<MessageKind> &messageKind,
                           const QString &senderEndpoint, const FileSendOptions &options,
                           bool fastLan) const
{
    Json body{{"sender", _identity.toJson()}};
    if (!senderEndpoint.trimmed().isEmpty())
        body["senderEndpoint"] = senderEndpoint.trimmed();
    body["protocolVersion"] = fastLan ? 1 : 2;
    body["resumable"] = true;
    body["chunkSize"] = announcedChunkSize;
    if (_checksum) {
        body["checksumAlgorithm"] = "sha256";
        body["checksum"] = *_checksum;
    }
    body["encrypted"] = _seal;
    if (fastLan)
        body["fastLanTransfer"] = true;
    body["taskId"] = _taskId;
    body["fileName"] = QFileInfo(_filePath).fileName();
    body["size"] = _fileSize;
    if (options.batchId && !options.batchId->trimmed().isEmpty())
        body["batchId"] = options.batchId->trimmed();
    // Indexes are sent from 1 and sizes from 2; a batch size of 1 is left out.
    if (options.batchIndex && *options.batchIndex > 0)
        body["batchIndex"] = *options.batchIndex;
    if (options.batchSize && *options.batchSize > 1)
        body["batchSize"] = *options.batchSize;
    body["itemKind"] = toWire(options.itemKind);
    // A path that offeredRelativePath turns down still sends the field, as an empty text; only a
    // missing or blank one leaves it out.
    if (options.relativePath && !options.relativePath->trimmed().isEmpty())
        body["relativePath"] =
            file_names::offeredRelativePath(options.relativePath).value_or(QString());
    if (options.rootName && !options.rootName->trimmed().isEmpty())
        body["rootName"] = file_names::offeredRelativePath(options.rootName).value_or(QString());
    if (messageKind)
        body["messageType"] = toWire(*messageKind);
    if (!options.imageNote.isEmpty())
        body["imageNote"] = options.imageNote;
    if (options.group)
        body["group"] = options.group->toJson();
    if (options.receivePin && !options.receivePin->trimmed().isEmpty())
        body["receivePin"] = options.receivePin->trimmed();
    body["sentAt"] = formatIso8601(QDateTime::currentDateTimeUtc());
    return body;
}

// The order is fixed: the checksum must exist before the offer that carries it, the offer's reply
// gives the first offset, and completion is asked for only once uploadAll has returned.
QCoro::Task<void> FileSender::run(std::optional<MessageKind> messageKind, QString senderEndpoint,
                                  FileSendOptions options)
{
    co_await checkpoint();
    const QFileInfo info(_filePath);
    if (!info.isFile() || !info.isReadable())
        throw FileSystemError(QStringLiteral("Cannot read file."), _filePath);
    // Taken once. The offer, the chunk ranges and the end of the upload all go by this value, even
    // if the file grows meanwhile.
    _fileSize = info.size();
    const auto [fastLan, seal] = sealingFor(_device, _identity, options.securityMode);
    // Must be set before takePreparedAhead, which compares it with how the prepared chunk was
    // made.
    _seal = seal;
    // The upper bound equals uploadAll's first chunk size, so such a file is exactly one range
    // from 0 to its size. An empty file has no chunk to prepare and is only hashed, in the other
    // branch.
    if (!fastLan && _fileSize > 0 && _fileSize <= _tuning.minChunkBytes) {
        // A file that goes as one chunk is read once: hashed and sealed in
        // one step off the event loop (or ahead of its send), so the chunk is
        // ready when the offer is answered. Most offers let a send begin at
        // the first byte; the sealed chunk is dropped unsent otherwise.
        QFuture<PreparedFile> preparing;
        if (auto ahead = takePreparedAhead(info)) {
            preparing = std::move(*ahead);
        } else {
            // QtConcurrent copies the arguments, so the worker does not touch this sender.
            preparing = QtConcurrent::run(prepareFile, _identity, _device.publicKey, _taskId,
                                          _filePath, _fileSize, _seal);
        }
        PreparedFile prepared = co_await preparing;
        // Lets go of the future's own copy of the result, so the chunk's buffer is not left
        // shared.
        preparing = {};
        // Holds reading and hashing failures only. A sealing failure sits in the chunk itself and
        // comes out when uploadChunk takes it, after the offer.
        if (prepared.error)
            std::rethrow_exception(prepared.error);
        _checksum = QString::fromLatin1(prepared.digest.toHex());
        // Wrapped as a finished future so that sealedRange can hand it out like a chunk still
        // being sealed. It is used if the receiver lets the send begin at 0.
        _prepared =
            PreparedChunk{0, _fileSize, QtFuture::makeReadyFuture(std::move(prepared.chunk))};
    } else if (!fastLan) {
        const QString path = _filePath;
        const auto hash = [path] { return crypto::sha256File(path); };
        const QByteArray digest = co_await runInBackground(hash);
        _checksum = QString::fromLatin1(digest.toHex());
    }

    _session = std::make_unique<TransferHttpSession>();
    // Drops the session on each way out, exceptions included.
    const auto closeSession = qScopeGuard([this] { _session.reset(); });
    const QUrl offerUrl = _device.uri(QLatin1String(protocol::offerPath));
    const TransferHttpResponse offer = co_await _session->send(
        QByteArrayLiteral("POST"), offerUrl, jsonHeaders(),
        compactJson(offerBody(messageKind, senderEndpoint, options, fastLan)), nullptr, {});
    if (!offer.isSuccess()) {
        // Looked at before the status code, so a PIN error that comes with a 409 is not taken for
        // a plain rejection.
        const auto code = readOfferError(offer.body);
        if (code && protocol::error::isReceivePin(*code))
            throw FileTransferReceivePinError(*code);
        if (offer.status == 409)
            throw FileTransferRejectedError();
        throw TransferHttpError(QStringLiteral("Transfer offer"), offer.status, offer.body,
                                offerUrl);
    }
    const Json reply = parseObjectOrEmpty(offer.body);
    const QString status = statusOf(reply);
    // The receiver already has the file: the full size is reported, and neither an upload nor a
    // completion request follows.
    if (isStatus(status, protocol::status::completed)) {
        report(_fileSize);
        co_return;
    }
    if (!isStatus(status, protocol::status::accepted))
        throw FileTransferRejectedError();
    // Reported even when it is 0: the first report of a send says where the
    // receiver let it begin.
    const qint64 start = receivedBytesOf(reply);
    report(start);
    // A start at the file's size skips the upload loop and goes straight to completion.
    co_await uploadAll(start);
    co_await checkpoint();
    co_await completeTransfer();
}

FileSender::Sealing FileSender::sealingFor(const RemoteDevice &device,
                                           const DeviceIdentity &identity,
                                           FileTransferSecurityMode mode)
{
    Sealing sealing;
    sealing.fastLan = mode == FileTransferSecurityMode::fastLan && canUseFastLanTransfer(device);
    // Below version 2, sealing depends on whether the keys allow it, and the transfer goes plain
    // if they do not; this holds in fast LAN mode too. From version 2 on, only fast LAN goes
    // plain, and unusable keys end the send. For example, a version 2 device on a private LAN host
    // over http, in fast LAN mode, gives fastLan true and seal false; over https it gives fastLan
    // false and seal true.
    if (device.version < 2) {
        sealing.seal = SecureTransferCodec::canEncrypt(identity, device.publicKey);
    } else if (!sealing.fastLan) {
        if (!SecureTransferCodec::canEncrypt(identity, device.publicKey))
            throw FormatError(QStringLiteral(
                "Remote device requires encrypted transfer but key material is invalid."));
        sealing.seal = true;
    }
    return sealing;
}

FileSender::PreparedFile FileSender::prepareFile(const DeviceIdentity &identity,
                                                 const QString &peerKey, const QString &taskId,
                                                 const QString &path, qint64 size, bool seal)
{
    PreparedFile prepared;
    try {
        QByteArray data = readRange(path, 0, size);
        // Hashed before sealBytes, which encrypts these bytes where they lie. The digest must
        // cover the plain file.
        prepared.digest = crypto::sha256(data);
        prepared.chunk =
            sealBytes(identity, peerKey, purpose::fileChunk(taskId, 0), std::move(data), seal);
    } catch (...) {
        // Handed back as a value, so run() can release the future first and then rethrow.
        prepared.error = std::current_exception();
    }
    return prepared;
}

// What prepareAhead started, with what it was started from.
struct FileSender::PreparedAhead
{
    QString taskId;
    QString path;
    qint64 size = 0;
    // Together with path and size, shows whether the file is still the one that was read.
    QDateTime modified;
    QString identityKey;
    QString peerKey;
    bool seal = false;
    QFuture<PreparedFile> prepared;
};

namespace {

// Files prepared ahead, oldest first; a few at most, so that ones whose send
// never came (a cancelled queue) cost no more than that.
constexpr qsizetype maxPreparedAhead = 2;

} // namespace

QList<FileSender::PreparedAhead> &FileSender::preparedAheadList()
{
    // Each thread's sends take only what that thread prepared.
    thread_local QList<PreparedAhead> list;
    return list;
}

// Starts the work on a one-chunk file before its send begins, so that run() finds it under way or
// done. Call it on the thread that will run the send and with the same task id: the list belongs
// to the thread, and the id is part of the purpose the chunk's key is made from. If nothing fits
// later, run() prepares the file itself.
void FileSender::prepareAhead(const RemoteDevice &device, const DeviceIdentity &identity,
                              const QString &filePath, const QString &taskId,
                              FileTransferSecurityMode securityMode, FileSendTuning tuning)
{
    const QFileInfo info(filePath);
    // The same bounds as in run(); a file outside them would not be looked up there.
    if (!info.isFile() || info.size() <= 0 || info.size() > tuning.minChunkBytes)
        return;
    Sealing sealing;
    try {
        sealing = sealingFor(device, identity, securityMode);
    } catch (const std::exception &) {
        // Nothing is prepared, and the send meets the same failure in its own call of sealingFor.
        return; // the send itself says why
    }
    if (sealing.fastLan)
        return;
    auto &list = preparedAheadList();
    // Keeps one entry per task at most, so the lookup can stop at the first match.
    list.removeIf([&](const PreparedAhead &ahead) { return ahead.taskId == taskId; });
    // Makes room before the append, so with a limit of 2 the list goes from two entries to one and
    // back to two. A job already running for a dropped entry still finishes, and its result is
    // discarded.
    while (list.size() >= maxPreparedAhead)
        list.removeFirst();
    // Size and modification time are noted before the read starts, which lets takePreparedAhead
    // notice a file that changed during it.
    list.append({taskId, filePath, info.size(), info.lastModified(), identity.publicKey,
                 device.publicKey, sealing.seal,
                 QtConcurrent::run(prepareFile, identity, device.publicKey, taskId, filePath,
                                   info.size(), sealing.seal)});
}

std::optional<QFuture<FileSender::PreparedFile>>
FileSender::takePreparedAhead(const QFileInfo &info) const
{
    auto &list = preparedAheadList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].taskId != _taskId)
            continue;
        // Removed before the comparison, so an entry that no longer fits is dropped as well as
        // refused.
        PreparedAhead ahead = list.takeAt(i);
        // The file read then must be the file now, sealed the way this send seals.
        if (ahead.path != _filePath || ahead.size != info.size() ||
            ahead.modified != info.lastModified() || ahead.identityKey != _identity.publicKey ||
            ahead.peerKey != _device.publicKey || ahead.seal != _seal)
            return std::nullopt;
        return std::move(ahead.prepared);
    }
    return std::nullopt;
}

// Adapts the chunk size to how the transfer goes. Three whole chunks in a row double it up to the
// maximum; a resynchronisation or no progress halves it down to the minimum and starts the count
// again. With a minimum of 1 MiB and a maximum of 4 MiB, a smooth send goes 1, 1, 1, 2, 2, 2, then
// 4. A partial advance, such as a short last chunk, changes neither size nor streak.
QCoro::Task<void> FileSender::uploadAll(qint64 offset)
{
    qint64 chunkSize = _tuning.minChunkBytes;
    int streak = 0;
    while (offset < _fileSize) {
        co_await checkpoint();
        // The size the next chunk gets if this one goes through whole.
        const qint64 nextChunkSize =
            streak == 2 ? qMin(chunkSize * 2, _tuning.maxChunkBytes) : chunkSize;
        // nextChunkSize foretells the doubling below: a streak of 2 becomes 3 if this chunk goes
        // through. The two rules must agree, or the chunk prepared ahead has the wrong end and its
        // work is thrown away.
        const ChunkResult result = co_await uploadChunk(offset, chunkSize, nextChunkSize);
        const qint64 advance = result.receivedBytes - offset;
        if (result.resynchronised || advance <= 0) {
            chunkSize = qMax(chunkSize / 2, _tuning.minChunkBytes);
            streak = 0;
        } else if (advance >= chunkSize) {
            if (++streak == 3) {
                chunkSize = qMin(chunkSize * 2, _tuning.maxChunkBytes);
                streak = 0;
            }
        }
        // Taken as the receiver gives it, even when it is lower than before: bytes it does not
        // have are sent again.
        offset = result.receivedBytes;
    }
}

// Reads one range and, for a sealed transfer, seals it where it lies as one
// envelope for the peer (otherwise the payload holds the plain bytes). Runs
// on the thread pool.
FileSender::SealedChunk FileSender::sealRange(const DeviceIdentity &identity,
                                              const QString &peerKey, const QString &purpose,
                                              const QString &path, qint64 offset, qint64 length,
                                              bool seal)
{
    // sealBytes catches its own failures; this handler is for readRange, whose error must also
    // reach the awaiting coroutine as a value.
    try {
        return sealBytes(identity, peerKey, purpose, readRange(path, offset, length), seal);
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

FileSender::SealedChunk FileSender::sealBytes(const DeviceIdentity &identity,
                                              const QString &peerKey, const QString &purpose,
                                              QByteArray data, bool seal)
{
    try {
        if (!seal)
            return {EncryptedPayload{{}, std::move(data), {}}, nullptr};
        // The purpose names the task and the offset, so each chunk position has its own key and a
        // chunk does not open as one from another offset.
        const QByteArray key = SecureTransferCodec::secretKey(identity, purpose, peerKey);
        // A retry of the same range derives the same key again. GCM must not meet one key and
        // nonce twice with different data, so the nonce is drawn afresh on each call.
        const QByteArray nonce = secureRandomBytes(12);
        // GCM keeps the length, so the cipher text is as long as the range; the tag travels apart
        // from it.
        const QByteArray tag = crypto::aesGcmSealInPlace(key, nonce, data);
        return {EncryptedPayload{nonce, std::move(data), tag}, nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

QFuture<FileSender::SealedChunk> FileSender::sealedRange(qint64 offset, qint64 end)
{
    // Both ends must match: a chunk prepared for 100 to 200 is no use when 100 to 150 is wanted. A
    // match is handed out once, so a retry of that range seals anew.
    if (_prepared && _prepared->offset == offset && _prepared->end == end) {
        QFuture<SealedChunk> sealed = std::move(_prepared->sealed);
        _prepared.reset();
        return sealed;
    }
    // A prepared chunk that is not the one wanted is dropped; it holds only
    // copies and finishes on its own.
    _prepared.reset();
    // Captures copies and not this, so the job can outlive the sender.
    const auto seal = [identity = _identity, peerKey = _device.publicKey,
                       purpose = purpose::fileChunk(_taskId, offset), path = _filePath, offset, end,
                       seal = _seal] {
        return sealRange(identity, peerKey, purpose, path, offset, end - offset, seal);
    };
    return QtConcurrent::run(seal);
}

// Returns where the receiver stands, which need not be the end of this range. A failed attempt is
// followed by a status query: a pause is waited out, a cancellation ends the send, and a changed
// count is taken over. Otherwise the same range goes out again, up to three attempts.
QCoro::Task<FileSender::ChunkResult> FileSender::uploadChunk(qint64 offset, qint64 chunkSize,
                                                             qint64 nextChunkSize)
{
    co_await checkpoint();
    const qint64 end = qMin(offset + chunkSize, _fileSize);
    for (int attempt = 1;; ++attempt) {
        // Every attempt reads (and seals) anew, so no nonce goes out twice.
        QFuture<SealedChunk> current = sealedRange(offset, end);
        // Comes after the current range was taken out of _prepared, which this overwrites. With
        // offset 4, chunkSize 4, nextChunkSize 8 and a file of 10 bytes, the current range is 4 to
        // 8 and the next 8 to 10. A retry drops the prepared chunk and does not replace it, so
        // that range is sealed when its turn comes.
        if (attempt == 1 && end < _fileSize) {
            const qint64 nextEnd = qMin(end + nextChunkSize, _fileSize);
            _prepared = PreparedChunk{end, nextEnd, sealedRange(end, nextEnd)};
        }
        SealedChunk chunk = co_await current;
        // The future keeps its own copy of the result: let it go, so the
        // chunk's buffer is unshared and can be reused once it is sent.
        current = {};
        // Thrown outside the try below: a failure to read or seal is not tried again.
        if (chunk.error)
            std::rethrow_exception(chunk.error);
        // Kept for after the handler, because C++ does not allow co_await inside a catch block.
        std::exception_ptr failure;
        try {
            co_return co_await uploadChunkAttempt(offset, end, attempt, std::move(chunk.payload));
        } catch (...) {
            failure = std::current_exception();
        }
        // The third failure is passed on as it is, without another status query.
        if (!isIoFailure(failure) || attempt == 3)
            std::rethrow_exception(failure);
        const auto status = co_await tryFetchTransferStatus();
        if (status && isStatus(statusOf(*status), protocol::status::paused))
            co_return ChunkResult{co_await waitForRemoteResume(), true};
        // A receiver that cancelled refuses every further chunk: retrying
        // would only end in an unrelated HTTP error.
        if (status && isStatus(statusOf(*status), protocol::status::cancelled))
            throw FileTransferCancelledError();
        if (status) {
            // The chunk may have arrived although its reply was lost. If the range 4 to 8 failed
            // here but the status says 8, the upload goes on from 8; if it still says 4, the loop
            // sends the range again.
            const qint64 received = receivedBytesOf(*status);
            if (received != offset) {
                co_await checkpoint();
                report(received);
                co_return ChunkResult{received, true};
            }
        }
    }
}

// One request for one range, without retries. Besides plain success, a pause and an offset
// mismatch also end in a result; any other reply throws TransferHttpError, which uploadChunk may
// try again.
QCoro::Task<FileSender::ChunkResult>
FileSender::uploadChunkAttempt(qint64 offset, qint64 end, int attempt, EncryptedPayload chunk)
{
    const QUrl url = taskUrl(_device, protocol::action::upload, _taskId);
    TransferHttpSession::Headers headers{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")},
        {protocol::header::offset, QByteArray::number(offset)},
        {protocol::header::totalBytes, QByteArray::number(_fileSize)},
        {protocol::header::plainLength, QByteArray::number(end - offset)},
    };
    if (_checksum)
        headers.append({protocol::header::checksumSha256, _checksum->toLatin1()});
    if (_seal) {
        // The envelope's small fields travel as headers and its cipher text
        // as the raw body, so the chunk is never base64-encoded here.
        headers.append({protocol::header::encrypted, QByteArrayLiteral("1")});
        headers.append({protocol::header::algorithm, QByteArray(transferEnvelopeAlgorithm)});
        headers.append({protocol::header::nonce, base64UrlEncode(chunk.nonce).toLatin1()});
        headers.append({protocol::header::mac, base64UrlEncode(chunk.mac).toLatin1()});
    }
    // Shared with the request while it goes out, then kept for the next chunk.
    QByteArray chunkBytes = std::move(chunk.cipherText);
    chunk = {};
    QByteArray sent = chunkBytes;
    const TransferHttpResponse response = co_await _session->sendDirect(
        QByteArrayLiteral("PUT"), url, std::move(headers), std::move(sent), step(true));
    // Only after the reply, when the request is done with the bytes. If the request throws, the
    // buffer is simply released.
    giveBackBuffer(std::move(chunkBytes));
    const Json body = parseObjectOrEmpty(response.body);
    // Checked before the HTTP status, so a pause is waited out whether the reply is a success or
    // an error. The count then comes from the later status, not from this reply.
    if (isStatus(statusOf(body), protocol::status::paused))
        co_return ChunkResult{co_await waitForRemoteResume(), true};
    if (response.isSuccess()) {
        const qint64 received = receivedBytesOf(body);
        co_await checkpoint();
        report(received);
        // A chunk that needed a second attempt counts as resynchronised even if it went through
        // whole, so uploadAll makes the next one smaller.
        co_return ChunkResult{received, attempt > 1};
    }
    // The reply says how much the receiver holds, so the upload moves there instead of failing.
    if (errorOf(body) == QLatin1String(protocol::error::offsetMismatch))
        co_return ChunkResult{receivedBytesOf(body), true};
    throw TransferHttpError(QStringLiteral("File upload"), response.status, response.body, url);
}

// Polls until the receiver is no longer paused and returns its count. A query that fails throws
// from here: below uploadChunkAttempt it can count as a failed attempt, but from uploadChunk's own
// status check it ends the send.
QCoro::Task<qint64> FileSender::waitForRemoteResume()
{
    Json status;
    qint64 received = 0;
    do {
        // The checkpoints on both sides of the sleep let the local control act before the wait and
        // again before the query.
        co_await checkpoint();
        co_await QCoro::sleepFor(_tuning.resumePollInterval);
        co_await checkpoint();
        status = co_await fetchTransferStatus();
        received = receivedBytesOf(status);
    } while (isStatus(statusOf(status), protocol::status::paused));
    const QString value = statusOf(status);
    // Completed is as good as accepted here: the count decides in uploadAll whether anything is
    // left to send.
    if (isStatus(value, protocol::status::accepted) ||
        isStatus(value, protocol::status::completed)) {
        report(received);
        co_return received;
    }
    if (isStatus(value, protocol::status::cancelled))
        throw FileTransferCancelledError();
    const QUrl url = taskUrl(_device, protocol::action::status, _taskId);
    throw TransferHttpError::withText(QStringLiteral("Transfer status returned ") + value +
                                          QStringLiteral(" while waiting for resume."),
                                      200, url);
}

QCoro::Task<Json> FileSender::fetchTransferStatus()
{
    const QUrl url = taskUrl(_device, protocol::action::status, _taskId);
    // The step has no checkpoint hook; waitForRemoteResume places its own around this call.
    const TransferHttpResponse response =
        co_await _session->send(QByteArrayLiteral("GET"), url, {}, {}, nullptr, step(false));
    if (!response.isSuccess())
        throw TransferHttpError(QStringLiteral("Transfer status"), response.status, response.body,
                                url);
    co_return parseObjectOrEmpty(response.body);
}

QCoro::Task<std::optional<Json>> FileSender::tryFetchTransferStatus()
{
    try {
        co_return co_await fetchTransferStatus();
    } catch (const std::exception &) {
        // A failed query means only that the status is unknown, and must not replace the failure
        // being dealt with. No checkpoint runs inside the query, so nothing one throws is lost
        // here.
        co_return std::nullopt;
    }
}

// Asks up to three times and lets the receiver's status settle doubtful cases: if the reply was
// lost but the status says completed, the transfer has succeeded.
QCoro::Task<void> FileSender::completeTransfer()
{
    const QUrl url = taskUrl(_device, protocol::action::complete, _taskId);
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            const TransferHttpResponse response =
                co_await _session->send(QByteArrayLiteral("POST"), url, jsonHeaders(),
                                        QByteArrayLiteral("{}"), nullptr, step(false));
            if (response.isSuccess())
                co_return;
            // Thrown into the handler just below, so a refusal and a broken connection take the
            // same path.
            throw TransferHttpError(QStringLiteral("Transfer completion"), response.status,
                                    response.body, url);
        } catch (...) {
            failure = std::current_exception();
        }
        // Asked after the third failure too, since that request may have worked as well.
        const auto status = co_await tryFetchTransferStatus();
        const QString value = status ? statusOf(*status) : QString();
        if (isStatus(value, protocol::status::completed))
            co_return;
        if (isStatus(value, protocol::status::cancelled))
            throw FileTransferCancelledError();
        if (attempt == 3) {
            // A missing tail explains the failure better than the last HTTP error does. The value
            // is accepted only if a status was fetched, so it can be dereferenced here.
            if (isStatus(value, protocol::status::accepted) && receivedBytesOf(*status) < _fileSize)
                throw TransferHttpError::withText(
                    QStringLiteral("Transfer completion failed before receiver had all bytes."), 0,
                    url);
            std::rethrow_exception(failure);
        }
        // Reached after the first and second attempts only; the third has returned or thrown by
        // now.
        co_await QCoro::sleepFor(attempt == 1 ? _tuning.firstCompletionRetryDelay
                                              : _tuning.secondCompletionRetryDelay);
    }
}

QCoro::Task<void> FileSender::cancelFileTransfer(RemoteDevice device, QString taskId)
{
    // A session of its own, because this is static and needs no running send.
    TransferHttpSession session;
    const QUrl url = taskUrl(device, protocol::action::cancel, taskId);
    const TransferHttpResponse response = co_await session.send(
        QByteArrayLiteral("POST"), url, jsonHeaders(), QByteArrayLiteral("{}"), nullptr,
        {std::chrono::milliseconds(15000), std::chrono::milliseconds(15000), {}});
    // A 404 counts as done: the receiver knows no such task, so there is nothing to cancel.
    if (response.status == 404 || response.isSuccess())
        co_return;
    throw TransferHttpError(QStringLiteral("Transfer cancellation"), response.status, response.body,
                            url);
}

// Both conditions must hold; an https device or a host outside a private LAN does not qualify even
// when the mode asks for it.
bool FileSender::canUseFastLanTransfer(const RemoteDevice &device)
{
    return device.scheme == u"http" && isPrivateLanHost(device.host);
}

std::optional<QString> FileSender::readOfferError(const QByteArray &body)
{
    // The body of a refused offer need not be JSON. A parse failure gives no code, so run() falls
    // back on the HTTP status instead of failing here.
    try {
        const Json json = parseJson(body);
        if (!json.is_object())
            return std::nullopt;
        const QString error = errorOf(json);
        return error.isEmpty() ? std::nullopt : std::optional<QString>(error);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace vantrel
