/*
 * Takes in the files peers offer over HTTP and decides, from an earlier outcome, a batch answer,
 * the settings or the user, whether each may be uploaded. One shared Offer travels from
 * handleTransferOffer through answerOffer to acceptOffer, which turns it into an entry in
 * _acceptedUploads with a resume record on disk. The look-ups and the acceptance run through
 * runTransferTask under the task id, but the wait for the user lies outside it, so the acceptance
 * looks at the state again. Two timers go over the accepted uploads: one forgets those that never
 * got a byte, the other shows silent ones as paused.
 */
#include "infrastructure/peer/transfer/transfer_receiver.h"

#include "domain/core/received_file_type.h"
#include "domain/core/record_json.h"
#include "infrastructure/http/http_json_body.h"
#include "infrastructure/http/http_route_error.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/peer/message_refused_error.h"
#include "infrastructure/peer/peer_request.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer/received_media_kind.h"
#include "infrastructure/peer/transfer/transfer_paths.h"
#include "infrastructure/peer/transfer/transfer_protocol.h"
#include "infrastructure/peer/workspace/web_upload_links.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/lan_address.h"
#include "platform/logging.h"
#include "platform/reusable_buffers.h"
#include "platform/text_format.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <limits>

namespace vantrel {

namespace protocol = transfer_protocol;

namespace {

// The range is tested on the parsed number before the cast: 4294967297 yields none, where a plain
// cast to int would wrap it to 1. Zero and negative numbers yield none too.
std::optional<int> positiveInt(const Json *value)
{
    const auto parsed = lenientInteger(value);
    return parsed && *parsed >= 1 && *parsed <= std::numeric_limits<int>::max()
               ? std::optional<int>(int(*parsed))
               : std::nullopt;
}

// The answer to an offer that is (or was already) accepted.
Json acceptedJson(const QString &taskId, qint64 receivedBytes, qint64 totalBytes,
                  const std::optional<QString> &checksum)
{
    Json answer{{"status", protocol::status::accepted},
                {"uploadUrl", protocol::taskPath(protocol::action::upload, taskId)},
                {"receivedBytes", receivedBytes},
                {"totalBytes", totalBytes}};
    // Without a checksum both keys are left out, so the answer names no algorithm for a digest it
    // does not carry.
    if (checksum) {
        answer["checksum"] = *checksum;
        answer["checksumAlgorithm"] = "sha256";
    }
    return answer;
}
} // namespace

// One offer as read from its body.
struct TransferReceiver::Offer
{
    Json sender;
    // Trimmed, and empty when the offer names no sender. The task's deviceId differs: it takes the
    // id untrimmed, or "unknown" when there is none.
    QString senderId;
    // Kept as sent; batchKey, isTrustedSender and validateReceivePin trim it before they use it.
    QString senderPublicKey;
    QString taskId;
    QString fileName;
    // The cleaned form of fileName. The message and media kinds are judged from it, and a repeated
    // offer is matched by it, whatever name the user saves the file under.
    QString displayName;
    // -1 stands for a size that is missing or could not be read; handleTransferOffer refuses it
    // like any negative size.
    qint64 size = -1;
    int protocolVersion = 1;
    std::optional<QString> checksum;
    bool encrypted = false;
    bool fastLan = false;
    std::optional<QString> batchId;
    std::optional<int> batchIndex;
    std::optional<int> batchSize;
    FileTransferItemKind itemKind = FileTransferItemKind::file;
    std::optional<QString> relativePath;
    QString rootName;
    MessageKind messageKind = MessageKind::text;
    // Decided here from the name, never from the sender's label.
    bool isMedia = false;
    QString imageNote;
    std::optional<GroupConversation> group;
    const Json *receivePin = nullptr;
    // Kept as raw JSON: both PIN checks read a value that is not a string as an empty PIN.
    Json receivePinValue;
    std::optional<QString> webUploadToken;
    QHostAddress remoteAddress;
    // What the user is asked about, in status awaitingDecision. Later states are published as
    // copies, so this one can be shown again when the first acceptance fails.
    FileTransferTask task;
    // Its task was published while it waited for the user.
    bool announced = false;

    // Joins the sender id, its trimmed key and the batch id, as in "dev1:KEY:b7". Without a sender
    // id or a batch id there is no key, and the answer is neither looked up nor remembered.
    std::optional<QString> batchKey() const
    {
        const QString batch = batchId.value_or(QString()).trimmed();
        if (senderId.isEmpty() || batch.isEmpty())
            return std::nullopt;
        // The key the sender proves nothing about alone; with its public key a
        // decision cannot be ridden by another device that learnt the ids.
        return senderId + u':' + senderPublicKey.trimmed() + u':' + batch;
    }
};

// The store gets the receive folder through a callback, so it sees a folder changed by
// updateSettings. A missing clock is replaced by the system one before the timers are started on
// it.
TransferReceiver::TransferReceiver(Services services, TransferReceiveSettings settings,
                                   QObject *parent)
    : QObject(parent), _services(std::move(services)), _settings(std::move(settings)),
      _store([this] { return _settings.receiveDirectory; }),
      _clock(_services.clock ? _services.clock : Clock::system())
{
    keepFreedMemoryForReuse();
    _unstartedSweep =
        _clock->startTimer(unstartedUploadSweepInterval, true, [this] { sweepUnstartedUploads(); });
    _stallWatch =
        _clock->startTimer(stalledUploadCheckInterval, true, [this] { showStalledUploads(); });
}

TransferReceiver::~TransferReceiver()
{
    // Waiting offers end as rejections rather than hanging.
    for (const auto &pending : std::as_const(_pendingOffers))
        pending->decision.complete(FileOfferDecision{});
    // A chunk still being written must be on disk before another receiver
    // may look at the same folder.
    finishPendingWrites();
}

// Offers still waiting for the user are affected as well: acceptOffer reads the receive folder
// after the answer has come, while the PIN check was already settled under the earlier settings.
void TransferReceiver::updateSettings(TransferReceiveSettings settings)
{
    _settings = std::move(settings);
}

// perDevice is applied twice, to the uploads under the sender's id and to those from its address.
// Uploads already accepted stay even when they exceed a lowered limit; new ones are refused until
// the counts fall below it.
void TransferReceiver::setUnstartedUploadLimits(int perDevice, int total)
{
    _unstartedPerDeviceLimit = perDevice;
    _unstartedTotalLimit = total;
}

void TransferReceiver::install(HttpRouter &router)
{
    // Makes a route callback out of a member coroutine. It captures the receiver itself, so the
    // router must not call it once the receiver is gone.
    const auto bind = [this](QCoro::Task<void> (TransferReceiver::*handler)(RequestPtr, ReplyPtr)) {
        return [this, handler](RequestPtr request, ReplyPtr reply) {
            return (this->*handler)(std::move(request), std::move(reply));
        };
    };
    // The third segment is the task id, which taskIdOf reads back at index 2.
    const auto taskRoute = [](const char *action) {
        return HttpRouter::segments({QStringLiteral("transfer"), QLatin1String(action)}, 3);
    };
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    router.add(post, QLatin1String(protocol::offerPath),
               bind(&TransferReceiver::handleTransferOffer));
    // One route for both upload forms: the handler tells the chunk form from
    // the whole-file form by its headers.
    router.add(QStringLiteral("PUT"), taskRoute(protocol::action::upload),
               bind(&TransferReceiver::handleUpload));
    router.add(get, taskRoute(protocol::action::status), bind(&TransferReceiver::handleStatus));
    router.add(post, taskRoute(protocol::action::complete),
               bind(&TransferReceiver::handleComplete));
    router.add(post, taskRoute(protocol::action::pause), bind(&TransferReceiver::handlePause));
    router.add(post, taskRoute(protocol::action::resume), bind(&TransferReceiver::handleResume));
    router.add(post, taskRoute(protocol::action::cancel), bind(&TransferReceiver::handleCancel));
}

void TransferReceiver::emitTransfer(const FileTransferTask &task)
{
    Q_EMIT transferUpdated(task);
}

// An accepted upload may have no file on disk yet. Without this set, two offers of "a.txt"
// accepted one after the other could be given the same destination.
QSet<QString> TransferReceiver::reservedDestinations() const
{
    QSet<QString> reserved;
    for (const auto &upload : _acceptedUploads)
        reserved.insert(upload->destination);
    return reserved;
}

// For "/transfer/status/abc" the segments are "transfer", "status" and "abc". With fewer than
// three, value() gives an empty id instead of failing.
QString TransferReceiver::taskIdOf(const HttpRequest &request)
{
    return request.segments().value(2);
}

// Passes without a comparison when the upload has no offer address, came through a web link or the
// request is from loopback. Otherwise both addresses are unmapped first, so that the same IPv4
// peer compares equal in either notation. A sender that has moved must repeat its offer, for
// answerPickUp then stores the new address.
bool TransferReceiver::isFromOfferAddress(const AcceptedUpload &upload,
                                          const HttpRequest &request) const
{
    if (!upload.offerAddress || upload.webUploadToken || request.remoteAddress().isLoopback())
        return true;
    return unmappedAddress(request.remoteAddress()) == unmappedAddress(*upload.offerAddress);
}

// A SHA-256 digest is 32 bytes, hence 64 hex digits; either letter case will do, and a missing
// checksum fails.
bool TransferReceiver::validSha256(const std::optional<QString> &text)
{
    if (!text || text->size() != 64)
        return false;
    for (const QChar c : *text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A matching key is not enough, since a public key can be named by anyone: the offer must also be
// encrypted and of protocol version 2 or later. A fast-LAN offer that does not itself ask for
// encryption therefore fails here, even from a device whose key is in the settings.
bool TransferReceiver::isTrustedSender(const Offer &offer) const
{
    const QString key = offer.senderPublicKey.trimmed();
    if (offer.senderId.isEmpty() || key.isEmpty() || offer.protocolVersion < 2 || !offer.encrypted)
        return false;
    const auto it = _settings.trustedPublicKeys.constFind(offer.senderId);
    return it != _settings.trustedPublicKeys.constEnd() && *it == key;
}

// Returns when the PIN is right and throws otherwise. The hold is looked at first, so a held
// sender gets 429 even with the right PIN, and an empty PIN is answered with 403 before it can
// count as a failure.
void TransferReceiver::validateReceivePin(const Offer &offer, const HttpRequest &request)
{
    const QString key = offer.senderPublicKey.trimmed();
    // A sender with key K counts under "key:K@addr:<its address>" and under "addr:<its address>".
    // Senders with neither key nor id share the name "unknown", still apart for each address.
    const QString claimed = !key.isEmpty()              ? QStringLiteral("key:") + key
                            : !offer.senderId.isEmpty() ? QStringLiteral("id:") + offer.senderId
                                                        : QStringLiteral("unknown");
    // Failures count per claimed sender at its address, and per address: a
    // sender rotating keys runs out of tries, and nobody elsewhere can lock
    // a real device out by naming its key.
    const QString address =
        QStringLiteral("addr:") + unmappedAddress(request.remoteAddress()).toString();
    const QStringList keys{claimed + QStringLiteral("@") + address, address};
    // Past a few wrong PINs from anyone, every guess waits: a sender is told
    // it is locked until the wait is over.
    if (_pinAttempts.isHeld(keys, _clock->now()))
        throw HttpRouteError(429, QLatin1String(protocol::error::receivePinLocked));
    // A PIN sent as a JSON number, 1234 without quotes, is read as empty and answered with
    // receive_pin_required.
    const QString pin =
        offer.receivePinValue.is_string()
            ? fromUtf8String(offer.receivePinValue.get_ref<const std::string &>()).trimmed()
            : QString();
    if (pin.isEmpty())
        throw HttpRouteError(403, QLatin1String(protocol::error::receivePinRequired));
    // The settings hold a salted digest, so the PIN received is digested with the same salt before
    // the two are compared. The constant-time comparison keeps the reply time from telling how
    // much of it matched.
    const QString digest = pinDigest(pin, _settings.pinSalt);
    if (crypto::constantTimeEquals(digest.toLatin1(), _settings.pinHash.toLatin1())) {
        _pinAttempts.recordSuccess(keys);
        return;
    }
    if (_pinAttempts.recordFailure(keys, _clock->now())) {
        qCWarning(lcVantrel).noquote()
            << "receive PIN guessed from many senders: failures=" << _pinAttempts.totalFailures();
        Q_EMIT receivePinGuessed();
    }
    // The failure just counted may itself bring on the wait; that same try then already hears
    // "locked" rather than "invalid".
    if (_pinAttempts.isSourceHeld(keys, _clock->now()))
        throw HttpRouteError(429, QLatin1String(protocol::error::receivePinLocked));
    throw HttpRouteError(403, QLatin1String(protocol::error::receivePinInvalid));
}

// Once true it stays true for the entry, and receivedBytes() is not asked again. A chunk still
// being written counts as a start, so the sweep does not drop an upload whose first bytes are on
// their way to disk.
bool TransferReceiver::hasStarted(AcceptedUpload &upload)
{
    if (!upload.started)
        upload.started = upload.pendingWrite || upload.receivedBytes() > 0;
    return upload.started;
}

// Counts the accepted uploads without a byte in total, by device id and by address, and each count
// must be below its limit: with a device limit of 3, a fourth is refused while three wait. A
// sender that changes its id is still counted by its address.
void TransferReceiver::ensureRoomForUnstartedUpload(const Offer &offer)
{
    const QHostAddress address = unmappedAddress(offer.remoteAddress);
    int total = 0;
    int fromDevice = 0;
    int fromAddress = 0;
    for (const UploadPtr &upload : std::as_const(_acceptedUploads)) {
        if (hasStarted(*upload))
            continue;
        ++total;
        if (upload->task.deviceId == offer.task.deviceId)
            ++fromDevice;
        if (upload->offerAddress && unmappedAddress(*upload->offerAddress) == address)
            ++fromAddress;
    }
    if (total < _unstartedTotalLimit && fromDevice < _unstartedPerDeviceLimit &&
        fromAddress < _unstartedPerDeviceLimit)
        return;
    qCInfo(lcVantrel).noquote() << "transfer offer refused: too many unstarted uploads peer="
                                << diagnosticFingerprint(address.toString()) << "total=" << total
                                << "fromDevice=" << fromDevice << "fromAddress=" << fromAddress;
    // The offer may hold a claim on its web link from admitWebUpload; it is given back before the
    // throw, or the refused file would go on occupying it.
    releaseWebUpload(offer.webUploadToken, offer.taskId);
    // The user who accepted it learns that it was not taken after all.
    if (offer.announced)
        emitTransfer(offer.task.copyWith({.status = FileTransferStatus::rejected}));
    throw HttpRouteError(429, QLatin1String(protocol::error::tooManyPendingUploads));
}

// Entries accepted at or before this moment have outlived the wait: with a lifetime of ten
// minutes, the cutoff at 12:00 would be 11:50. It is worked out anew on each call, so a check made
// later uses a later cutoff.
QDateTime TransferReceiver::unstartedUploadCutoff() const
{
    return _clock->now().addMSecs(
        -std::chrono::duration_cast<std::chrono::milliseconds>(unstartedUploadLifetime).count());
}

// Renews the activity time, and ends the paused display that showStalledUploads began: the stored
// task still says transferring, so publishing it as it stands is enough.
void TransferReceiver::noteUploadActivity(AcceptedUpload &upload)
{
    upload.lastActivityAt = _clock->now();
    if (!upload.shownStalled)
        return;
    upload.shownStalled = false;
    // The time it stood still does not count into its speed.
    upload.speedSampleAt = QDateTime::currentDateTime();
    upload.speedSampleBytes = upload.task.transferredBytes;
    emitTransfer(upload.task);
}

// Changes what is shown, not the transfer: the published copy says paused while the stored task
// stays transferring. shownStalled keeps the same upload from being published again on each tick
// until noteUploadActivity clears it.
void TransferReceiver::showStalledUploads()
{
    const QDateTime now = _clock->now();
    const qint64 delay = std::chrono::milliseconds(stalledUploadDelay).count();
    for (const UploadPtr &upload : std::as_const(_acceptedUploads)) {
        // Silence of exactly the delay already counts as stalled. An upload that is being
        // completed is passed over, since no more chunks are expected from its sender.
        if (upload->shownStalled || upload->completing ||
            upload->task.status != FileTransferStatus::transferring ||
            !upload->lastActivityAt.isValid() || upload->lastActivityAt.msecsTo(now) < delay)
            continue;
        // An upload taken without asking is shown from its first bytes on.
        if (!upload->announced && !hasStarted(*upload))
            continue;
        upload->shownStalled = true;
        // The zero is stored as well as shown; otherwise the next publication by
        // noteUploadActivity would bring back the speed from before the pause.
        upload->task = upload->task.copyWith({.speedBytesPerSecond = 0});
        emitTransfer(upload->task.copyWith({.status = FileTransferStatus::paused}));
    }
}

// Collects first and forgets afterwards, because forgetUnstartedUpload removes entries from the
// map this loop walks over. An entry in memory is listed with an empty destination, a record found
// only on disk with its own.
void TransferReceiver::sweepUnstartedUploads()
{
    const QDateTime cutoff = unstartedUploadCutoff();
    QList<std::pair<QString, QString>> expired;
    for (auto it = _acceptedUploads.cbegin(); it != _acceptedUploads.cend(); ++it) {
        if (!hasStarted(**it) && (*it)->acceptedAt <= cutoff)
            expired.append({it.key(), QString()});
    }
    // Records of an earlier run come into memory only when their sender
    // returns; those that never got a byte are not waited for.
    if (!_settings.receiveDirectory.isEmpty()) {
        for (const auto &record : _store.acceptedRecordsWrittenBefore(cutoff)) {
            // QFileInfo gives size 0 for a missing file, so a record whose file was never made
            // counts as empty too. Ids in memory are left out, as the loop above has already
            // judged them.
            if (!_acceptedUploads.contains(record.taskId) &&
                QFileInfo(record.destination).size() <= 0)
                expired.append({record.taskId, record.destination});
        }
    }
    for (const auto &[taskId, destination] : std::as_const(expired))
        spawn(forgetUnstartedUpload(taskId, destination), QStringLiteral("unstarted upload"));
}

// Takes its strings by value: the sweep's list ends with the sweep, while this coroutine may still
// be waiting for its turn. The sweep's finding is only a hint, and the decision is made in the
// task's own turn.
QCoro::Task<void> TransferReceiver::forgetUnstartedUpload(QString taskId, QString recordDestination)
{
    const auto work = [this, self = QPointer(this), taskId,
                       recordDestination]() -> QCoro::Task<void> {
        // The receiver may be gone by the time the turn comes, so this is tested before any member
        // is used.
        if (!self)
            co_return;
        // Looked at again in the chain: a chunk or an offer may have come
        // meanwhile.
        if (const UploadPtr upload = _acceptedUploads.value(taskId)) {
            if (hasStarted(*upload) || upload->acceptedAt > unstartedUploadCutoff())
                co_return;
            // Entry, record and web link claim go together. A record left behind could bring the
            // upload back when its sender returns, and a claim left behind would keep its place on
            // the link.
            _acceptedUploads.remove(taskId);
            _store.removeAccepted(taskId);
            releaseWebUpload(upload->webUploadToken, taskId);
            qCInfo(lcVantrel).noquote()
                << "unstarted upload forgotten task=" << diagnosticFingerprint(taskId);
            // An upload taken without asking has not been shown before its first byte, so its end
            // is not published either.
            if (upload->announced)
                emitTransfer(upload->task.copyWith(
                    {.errorMessage = QStringLiteral("The sender did not start the upload."),
                     .speedBytesPerSecond = 0,
                     .status = FileTransferStatus::failed,
                     .transferredBytes = 0}));
            co_return;
        }
        // Reached when no entry is in memory. The file's size is read again, as bytes may have
        // come since the sweep; an empty destination means the entry was in memory then and has
        // gone since, which leaves nothing to do.
        if (!recordDestination.isEmpty() && QFileInfo(recordDestination).size() <= 0)
            _store.removeAccepted(taskId);
        co_return;
    };
    co_await runTransferTask(taskId, work);
}

// Uses up one of the remembered answers. For a batch of 3 the first file's answer is stored with 2
// remaining; the second file takes it to 1, the third to 0, and the entry is erased.
std::optional<TransferReceiver::FileOfferDecision>
TransferReceiver::takeBatchDecision(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    const auto it = _batchDecisions.find(*key);
    if (it == _batchDecisions.end())
        return std::nullopt;
    // Copied before the erase below, which makes the iterator invalid.
    const FileOfferDecision decision = it->decision;
    if (--it->remaining <= 0)
        _batchDecisions.erase(it);
    return decision;
}

// Keeps an answer for the batchSize - 1 files still to come. Only the yes or no is carried over: a
// file name chosen for one item would otherwise be given to its followers. A time-out is
// remembered as a plain refusal.
void TransferReceiver::rememberBatchDecision(const std::optional<QString> &key,
                                             std::optional<int> batchSize,
                                             const FileOfferDecision &decision)
{
    if (!key || !batchSize || *batchSize <= 1)
        return;
    _batchDecisions.insert(
        *key, BatchFileOfferDecision{FileOfferDecision{decision.accepted, {}, {}}, *batchSize - 1});
}

// Does nothing for an offer without a link token. A successful admit leaves a claim under the task
// id, so a later step that refuses the offer has to call releaseWebUpload.
void TransferReceiver::admitWebUpload(const Offer &offer)
{
    if (!offer.webUploadToken)
        return;
    if (!_services.webUploadLinks)
        throw HttpRouteError(404, QStringLiteral("unknown_upload"));
    const QString pin = offer.receivePinValue.is_string()
                            ? fromUtf8String(offer.receivePinValue.get_ref<const std::string &>())
                            : QString();
    const std::optional<qint64> batchSize =
        offer.batchSize ? std::optional<qint64>(*offer.batchSize) : std::nullopt;
    const auto refusal = _services.webUploadLinks->admit(*offer.webUploadToken, pin, offer.batchId,
                                                         batchSize, offer.taskId);
    if (refusal)
        throw HttpRouteError(refusal->statusCode, refusal->error);
}

// Gives back a claim whose file will not be uploaded. Callers may pass a missing token, which
// makes this a no-op.
void TransferReceiver::releaseWebUpload(const std::optional<QString> &token, const QString &taskId)
{
    if (token && _services.webUploadLinks)
        _services.webUploadLinks->release(*token, taskId);
}

void TransferReceiver::finishWebUpload(const std::optional<QString> &token, const QString &taskId)
{
    if (token && _services.webUploadLinks)
        _services.webUploadLinks->finish(*token, taskId);
}

void TransferReceiver::markWebUploadUsed(const std::optional<QString> &token)
{
    if (token && _services.webUploadLinks)
        _services.webUploadLinks->markUsed(*token);
}

// Hands the user's yes to the coroutine waiting in askForDecision. An unknown task or one already
// decided is ignored, so a click that comes after the time-out changes nothing. A blank name or
// folder counts as not chosen.
void TransferReceiver::acceptTransfer(const QString &taskId,
                                      const std::optional<QString> &saveAsFileName,
                                      const std::optional<QString> &saveDirectoryPath)
{
    const auto pending = _pendingOffers.value(taskId);
    if (!pending || pending->decision.isCompleted())
        return;
    FileOfferDecision decision{true, {}, {}};
    if (saveAsFileName && !saveAsFileName->trimmed().isEmpty())
        decision.saveAsFileName = file_names::fileName(saveAsFileName->trimmed());
    if (saveDirectoryPath && !saveDirectoryPath->trimmed().isEmpty())
        decision.saveDirectoryPath = saveDirectoryPath->trimmed();
    pending->decision.complete(decision);
}

// The answer carries no timedOut mark, which matters after a folder failure: answerOffer then
// reports a rejection, while the timer's answer ends as a failed transfer.
void TransferReceiver::rejectTransfer(const QString &taskId)
{
    const auto pending = _pendingOffers.value(taskId);
    if (pending)
        pending->decision.complete(FileOfferDecision{});
}

// Makes the folder when it is missing and returns its absolute path. A blank path, one that names
// a file or one that cannot be made gives none, and acceptOffer then uses the receive folder.
std::optional<QString>
TransferReceiver::customReceiveDirectoryFor(const std::optional<QString> &path) const
{
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    const QString folder = path->trimmed();
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return std::nullopt;
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
}

// Reads the body into an Offer, refuses what is malformed by throwing HttpRouteError, and leaves
// the rest to answerOffer. No upload is registered here, so a throw has nothing to undo.
QCoro::Task<void> TransferReceiver::handleTransferOffer(RequestPtr request, ReplyPtr reply)
{
    // Reading the body may outlast the receiver; the pointer is then null and no member may be
    // touched.
    QPointer<TransferReceiver> self(this);
    const Json body = co_await readJsonObjectBody(request, maxJsonBodyBytes, maxJsonBodyCharacters);
    if (!self)
        co_return;
    const Json *senderValue = readOptionalObject(body, "sender");
    const Json sender = senderValue ? *senderValue : Json::object();
    if (_services.publishSender)
        _services.publishSender(sender, findKey(body, "senderEndpoint"), *request);

    auto offer = std::make_shared<Offer>();
    offer->sender = sender;
    offer->remoteAddress = request->remoteAddress();
    for (const char *key : {"id", "name", "platform", "publicKey"})
        readOptionalString(sender, key);
    for (const char *key : {"batchId", "itemKind", "relativePath", "rootName", "messageType",
                            "imageNote", "checksum", "webUploadToken"})
        readOptionalString(body, key);
    const auto rawTaskId = readOptionalString(body, "taskId");
    const auto rawFileName = readOptionalString(body, "fileName");
    offer->senderId = peer_request::trimmedText(sender, "id").value_or(QString());
    // Refused rather than asked about: the sender must not show it as delivered.
    if (_services.isBlocked && !offer->senderId.isEmpty() && _services.isBlocked(offer->senderId))
        throw HttpRouteError(403, QLatin1String(peer_refusal::senderBlocked));
    offer->senderPublicKey = readOptionalString(sender, "publicKey").value_or(QString());
    offer->taskId = rawTaskId.value_or(QString()).trimmed();
    offer->fileName = rawFileName.value_or(QString()).trimmed();
    offer->size = lenientInteger(findKey(body, "size")).value_or(-1);
    const auto endpoint = peer_request::endpointUrl(findKey(body, "senderEndpoint"));
    offer->protocolVersion = peer_request::protocolVersion(body);
    offer->checksum = peer_request::trimmedText(body, "checksum");
    const Json *fastLanValue = findKey(body, "fastLanTransfer");
    // Only a JSON true counts; the text "true" or the number 1 leaves fastLan off.
    if (fastLanValue && fastLanValue->is_boolean() && fastLanValue->get<bool>()) {
        // The address the connection came from decides; the endpoint the
        // sender names counts only when no address is known.
        offer->fastLan = !request->remoteAddress().isNull()
                             ? isPrivateLanAddress(request->remoteAddress())
                             : (endpoint && isPrivateLanHost(endpoint->host()));
    }
    const Json *encryptedValue = findKey(body, "encrypted");
    const bool saysEncrypted =
        encryptedValue && encryptedValue->is_boolean() && encryptedValue->get<bool>();
    // A sender that must seal its files is spared that on the fast LAN, but its own "encrypted":
    // true holds in either case. So an offer with both flags set is still encrypted.
    offer->encrypted =
        (peer_request::senderMustSeal(_services.identity(), sender, offer->protocolVersion) &&
         !offer->fastLan) ||
        saysEncrypted;
    offer->batchId = peer_request::trimmedText(body, "batchId");
    offer->batchIndex = positiveInt(findKey(body, "batchIndex"));
    offer->batchSize = positiveInt(findKey(body, "batchSize"));
    offer->itemKind = readOptionalString(body, "itemKind") == QStringLiteral("folder")
                          ? FileTransferItemKind::folder
                          : FileTransferItemKind::file;
    offer->relativePath = file_names::relativePath(readOptionalString(body, "relativePath"));
    offer->rootName =
        file_names::pathPart(readOptionalString(body, "rootName").value_or(QString()));
    offer->imageNote = peer_request::trimmedText(body, "imageNote").value_or(QString());
    if (const Json *group = readOptionalObject(body, "group"))
        offer->group = GroupConversation::fromJson(*group);
    if (const Json *pin = findKey(body, "receivePin"))
        offer->receivePinValue = *pin;
    offer->webUploadToken = peer_request::trimmedText(body, "webUploadToken");
    // A token that is present makes answerOffer skip the receive PIN, so a blank one has to count
    // as absent.
    if (offer->webUploadToken && offer->webUploadToken->isEmpty())
        offer->webUploadToken.reset();

    // A task id whose records no file system would hold names no transfer.
    // A size that saturated while it was read is no size a file can have.
    if (offer->taskId.isEmpty() || offer->fileName.isEmpty() || offer->size < 0 ||
        offer->size == std::numeric_limits<qint64>::max() ||
        !TransferResumeStore::canKeepRecordsOf(offer->taskId))
        throw HttpRouteError(400, QLatin1String(protocol::error::invalidTransferOffer));
    // From version 2 on the checksum is required and must be 64 hex digits. An older sender may
    // leave it out, and one it does send is taken without this check.
    if (offer->protocolVersion >= 2 && !validSha256(offer->checksum))
        throw HttpRouteError(400, QLatin1String(protocol::error::checksumRequired));
    // Checksums are compared without regard to letter case.
    if (offer->checksum)
        offer->checksum = offer->checksum->toLower();
    offer->displayName = file_names::fileName(offer->fileName);
    offer->messageKind = messageKindFromWire(
        readOptionalString(body, "messageType").value_or(QStringLiteral("text")));
    // Only the kind text, which is also the default, gives way to the file name: "photo.png" sent
    // without a messageType becomes an image, while another kind named by the sender stands.
    if (offer->messageKind == MessageKind::text && fileNameLooksLikeImage(offer->displayName))
        offer->messageKind = MessageKind::image;
    // Judged from the cleaned name because much hangs on it: answerOffer asks for no receive PIN
    // for media and, unless a batch answer is remembered, accepts it without a question.
    offer->isMedia = ReceivedMediaKind::forFileName(offer->displayName).has_value();

    FileTransferTask &task = offer->task;
    task.id = offer->taskId;
    task.direction = FileTransferDirection::receive;
    task.deviceId = readOptionalString(sender, "id").value_or(QStringLiteral("unknown"));
    task.deviceName = readOptionalString(sender, "name").value_or(QStringLiteral("Unknown device"));
    task.fileName = offer->displayName;
    task.totalBytes = offer->size;
    task.status = FileTransferStatus::awaitingDecision;
    task.createdAt = QDateTime::currentDateTime();
    if (offer->group) {
        task.groupId = offer->group->id;
        task.groupName = offer->group->name;
    }
    task.devicePlatform = readOptionalString(sender, "platform");
    task.remoteScheme = endpoint ? endpoint->scheme() : QStringLiteral("http");
    task.itemKind = offer->itemKind;
    task.batchId = offer->batchId;
    task.batchIndex = offer->batchIndex;
    task.batchSize = offer->batchSize;
    task.relativePath = offer->relativePath;
    task.rootName = offer->rootName;
    task.securityMode =
        offer->fastLan ? FileTransferSecurityMode::fastLan : FileTransferSecurityMode::secure;

    co_await answerOffer(request, reply, offer);
}

// Answers an offer whose task is already accepted, so the sender can go on where it stopped: with
// 4096 of 10000 bytes received, the reply says receivedBytes 4096. Returns false, with no reply
// sent, when there is no such upload. An upload begun through a web link is picked up with that
// link's token alone.
QCoro::Task<bool> TransferReceiver::answerPickUp(const Offer &offer, const HttpRequest &request,
                                                 HttpReply &reply)
{
    const UploadPtr upload = co_await acceptedUploadFor(offer.taskId);
    if (!upload)
        co_return false;
    // A refused pick-up gives back the claim the offer's own link made.
    if (upload->webUploadToken && upload->webUploadToken != offer.webUploadToken) {
        releaseWebUpload(offer.webUploadToken, offer.taskId);
        throw HttpRouteError(403, QLatin1String(protocol::error::uploadTokenRequired));
    }
    const QString senderId = offer.task.deviceId;
    // Checksum, offered name, sender and size are held against the accepted upload; otherwise
    // chunks of two different files could end up in one destination under the same id.
    if (!upload->matches(offer.checksum, offer.displayName, senderId, offer.size)) {
        releaseWebUpload(offer.webUploadToken, offer.taskId);
        throw HttpRouteError(409, QLatin1String(protocol::error::taskConflict));
    }
    // The sender may have moved to another address since it was accepted.
    upload->offerAddress = request.remoteAddress();
    reply.sendJson(acceptedJson(offer.taskId, upload->receivedBytes(), upload->task.totalBytes,
                                upload->checksum));
    co_return true;
}

QCoro::Task<bool> TransferReceiver::answerAlreadyCompleted(const Offer &offer, HttpReply &reply)
{
    // A sender whose completion answer was lost (this service died just
    // after completing) offers the same task again: taken as new, the file
    // would land twice. Only a file of the offered size and digest counts.
    if (offer.webUploadToken || _acceptedUploads.contains(offer.taskId))
        co_return false;
    const auto completed = completedUploadFor(offer.taskId);
    // The receipt alone is not enough, since the file may have been changed or deleted since. The
    // size test comes before the digest because it needs no reading of the content.
    if (!completed || completed->totalBytes != offer.size ||
        QFileInfo(completed->destination).size() != offer.size)
        co_return false;
    // Without an offered checksum the matching sizes decide. With one, the whole file is hashed in
    // the background, and the lambda holds its own copy of the path for that.
    if (offer.checksum) {
        const QString path = completed->destination;
        const auto hash = [path] { return crypto::sha256File(path); };
        const QByteArray digest = co_await runInBackground(hash);
        if (QString::fromLatin1(digest.toHex()).compare(*offer.checksum, Qt::CaseInsensitive) != 0)
            co_return false;
    }
    // A record left by a process killed just after the receipt was written.
    _store.removeAccepted(offer.taskId);
    reply.sendJson(completed->statusJson());
    co_return true;
}

// Takes an offer to its reply in stages: earlier outcomes of the same task, then the PIN and room
// checks, then a decision, then the acceptance. The decision comes from a remembered batch answer,
// else from the media rule or the policy, else from the user.
QCoro::Task<void> TransferReceiver::answerOffer(RequestPtr request, ReplyPtr reply,
                                                std::shared_ptr<Offer> offer)
{
    QPointer<TransferReceiver> self(this);
    const QString taskId = offer->taskId;
    // The order matters. Cancelled and completed tasks are answered before admitWebUpload, so
    // repeating them makes no claim on the link; the pick-up comes after it, because answerPickUp
    // gives that claim back when it refuses.
    const auto work = [this, offer, request, reply]() -> QCoro::Task<bool> {
        if (const auto cancelled = cancelledUploadFor(offer->taskId)) {
            markWebUploadUsed(offer->webUploadToken);
            reply->sendJson(410, cancelled->completeJson());
            co_return true;
        }
        if (co_await answerAlreadyCompleted(*offer, *reply))
            co_return true;
        admitWebUpload(*offer);
        co_return co_await answerPickUp(*offer, *request, *reply);
    };
    // The task's turn ends here, before anyone is asked: a wait for the user inside it would hold
    // up other work queued for the same id, such as a cancel.
    const bool answered = co_await runTransferTask(taskId, work);
    if (answered || !self)
        co_return;

    const bool trusted = isTrustedSender(*offer);
    // An offer through a browser link has passed the link's own PIN instead.
    if (!offer->webUploadToken && _settings.requirePinForUntrustedDevices &&
        !_settings.pinHash.isEmpty() && !offer->isMedia && !trusted)
        validateReceivePin(*offer, *request);
    // Checked again at acceptance; here so nobody is asked about an upload
    // that could not be taken.
    ensureRoomForUnstartedUpload(*offer);

    // Looked up before the media rule and the policy, so a remembered "no" also covers the media
    // files later in that batch.
    const auto batchKey = offer->batchKey();
    std::optional<FileOfferDecision> decision = takeBatchDecision(batchKey);
    if (!decision) {
        const auto policy = _settings.batchPolicy;
        if (offer->isMedia || policy == BatchReceivePolicy::acceptAll ||
            (policy == BatchReceivePolicy::acceptTrusted && trusted))
            decision = FileOfferDecision{true, {}, {}};
    }
    // Also settles what a folder failure leads to below: only an offer the user was asked about
    // can be asked about again.
    const bool askedUser = !decision;
    if (askedUser) {
        auto asking = askForDecision(offer, offer->task);
        const std::optional<FileOfferDecision> answer = co_await std::move(asking);
        if (!answer || !self)
            co_return;
        // Remembered before the acceptance is tried, so a folder that fails for this file does not
        // change the answer for the rest of the batch.
        if (_settings.batchPolicy == BatchReceivePolicy::askOnce)
            rememberBatchDecision(batchKey, offer->batchSize, *answer);
        decision = answer;
    }

    // An acceptance whose folder cannot be made (or cannot keep its record)
    // is told to the person, who may save elsewhere, try again or reject.
    std::optional<QString> unusableFolder;
    // Each round ends the offer or asks once more. Say the user accepts and the folder cannot be
    // made: the offer is shown again with the error, the user picks another folder, and the second
    // acceptOffer succeeds and returns. A time-out is a rejection in the first round, but a
    // failure once unusableFolder is set.
    while (true) {
        if (!decision->accepted && !(unusableFolder && decision->timedOut)) {
            releaseWebUpload(offer->webUploadToken, taskId);
            emitTransfer(offer->task.copyWith({.status = FileTransferStatus::rejected}));
            reply->sendJson(409, Json{{"status", protocol::status::rejected}});
            co_return;
        }
        if (decision->accepted) {
            std::optional<QString> failure;
            // C++ allows no co_await inside a catch handler, so the handler just notes the text
            // and the asking happens after it. Other exceptions, such as the 429 of
            // ensureRoomForUnstartedUpload, pass through to the caller.
            try {
                auto accepting = acceptOffer(offer, *decision, request, reply);
                co_await std::move(accepting);
            } catch (const FileSystemError &error) {
                failure = errorText(error);
            }
            if (!failure || !self)
                co_return;
            qCWarning(lcVantrel).noquote()
                << "transfer" << diagnosticFingerprint(taskId)
                << "not accepted: its folder cannot be used:" << *failure;
            unusableFolder = failure;
        }
        // Nobody to ask, or nobody answered after the failure: the transfer
        // failed here, and the sender is told so rather than "declined".
        if (!askedUser || !decision->accepted) {
            releaseWebUpload(offer->webUploadToken, taskId);
            emitTransfer(
                offer->task.copyWith({.errorMessage = QString::fromUtf16(unusableSaveFolder),
                                      .status = FileTransferStatus::failed}));
            // unusableFolder is set whenever this is reached: an unaccepted decision gets past the
            // first test only with it, and an accepted one has just set it above.
            reply->sendError(500, *unusableFolder);
            co_return;
        }
        // Still awaitingDecision, now with the error text, so the user can answer the same offer
        // again.
        const FileTransferTask shown =
            offer->task.copyWith({.errorMessage = QString::fromUtf16(unusableSaveFolder)});
        auto asking = askForDecision(offer, shown);
        const std::optional<FileOfferDecision> answer = co_await std::move(asking);
        if (!answer || !self)
            co_return;
        decision = answer;
    }
}

// Publishes the offer as pending and suspends until its decision is completed, for example by the
// user's answer, the timer or the destructor. An empty result means that the receiver is gone, and
// the caller must then stop without touching a member.
QCoro::Task<std::optional<TransferReceiver::FileOfferDecision>>
TransferReceiver::askForDecision(std::shared_ptr<Offer> offer, FileTransferTask shown)
{
    QPointer<TransferReceiver> self(this);
    const QString taskId = offer->taskId;
    // Shared by the map, the timer's callback and this coroutine, so the awaited decision stays
    // valid after the entry has left the map.
    auto pending =
        std::make_shared<PendingFileOffer>(PendingFileOffer{shown, offer->webUploadToken, {}});
    // Entered before the task is published: a listener may answer from within the signal, and
    // acceptTransfer ignores an id it does not find here.
    _pendingOffers.insert(taskId, pending);
    offer->announced = true;
    emitTransfer(shown);
    // Lives in the coroutine's frame, so it goes when the wait is over and cannot time out a later
    // question.
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this,
            [pending] { pending->decision.complete(FileOfferDecision{.timedOut = true}); });
    timer.start(_decisionTimeout);
    const FileOfferDecision answer = co_await pending->decision;
    if (!self)
        co_return std::nullopt;
    // A repeated offer of the same task may have put its own entry here meanwhile; removing that
    // one would leave its question without a way to be answered.
    if (_pendingOffers.value(taskId) == pending)
        _pendingOffers.remove(taskId);
    co_return answer;
}

// Carries out a yes within the task's turn: choose the destination, write the record, register the
// upload, reply. A FileSystemError on the way leaves nothing registered and goes to answerOffer,
// which may ask again.
QCoro::Task<void> TransferReceiver::acceptOffer(std::shared_ptr<Offer> offer,
                                                FileOfferDecision decision, RequestPtr request,
                                                ReplyPtr reply)
{
    const auto work = [this, offer, decision, request, reply]() -> QCoro::Task<void> {
        // The same task may have been offered twice and accepted while this question was open; the
        // offer then joins that upload instead of starting a second file.
        if (co_await answerPickUp(*offer, *request, *reply))
            co_return;
        ensureRoomForUnstartedUpload(*offer);
        const auto custom = customReceiveDirectoryFor(decision.saveDirectoryPath);
        const QString base = custom.value_or(_settings.receiveDirectory);
        const QString name = decision.saveAsFileName.value_or(offer->task.fileName);
        // With base "/in", root "Trip", folders "day1" and name "a.jpg" the destination is
        // "/in/Trip/day1/a.jpg", or a numbered name beside it when that one is taken or reserved.
        const QString folder =
            TransferPaths::destinationDirectory(base, offer->relativePath, offer->rootName);
        const QString destination =
            TransferPaths::uniqueDestinationFile(folder, name, reservedDestinations());

        auto upload = std::make_shared<AcceptedUpload>();
        // fileName keeps the chosen name even when the file on disk had to take a numbered one;
        // localPath holds the real path.
        upload->task = offer->task.copyWith({.fileName = name,
                                             .localPath = destination,
                                             .status = FileTransferStatus::transferring});
        upload->destination = destination;
        upload->messageKind = offer->messageKind;
        upload->imageNote = offer->imageNote;
        upload->group = offer->group;
        upload->senderPublicKey = offer->senderPublicKey;
        upload->checksum = offer->checksum;
        upload->encrypted = offer->encrypted;
        upload->webUploadToken = offer->webUploadToken;
        // Kept beside the saved name, because a repeated offer brings this one.
        upload->offerFileName = offer->displayName;
        upload->saveDirectory = custom;
        upload->offerAddress = request->remoteAddress();
        // The lifetime of an unstarted upload counts from here. The activity time starts at the
        // same moment, so the stall delay also runs before the first chunk.
        upload->acceptedAt = _clock->now();
        upload->lastActivityAt = upload->acceptedAt;
        upload->announced = offer->announced;
        // The record goes first: an upload that could not be resumed after a
        // restart is not taken at all. A folder the person chose takes it
        // even when the receive folder cannot keep records (that may be why
        // they chose another): it only cannot be resumed after a restart.
        try {
            _store.saveAccepted(*upload);
        } catch (const FileSystemError &failure) {
            if (!custom)
                throw;
            qCWarning(lcVantrel).noquote()
                << "transfer" << diagnosticFingerprint(offer->taskId)
                << "accepted without a resume record:" << errorText(failure);
        }
        // No co_await lies between reading reservedDestinations and this insert, so no other
        // acceptance on this thread can pick the same file in between. It precedes the reply
        // because the sender may start uploading as soon as it has that.
        _acceptedUploads.insert(offer->taskId, upload);

        reply->sendJson(acceptedJson(offer->taskId, 0, offer->size, offer->checksum));
    };
    co_await runTransferTask(offer->taskId, work);
}

} // namespace vantrel
