// The receiving side of file transfers inside the local HTTP service: offers
// and their decisions (remembered batch decision, automatic rules, receive
// PIN, the user within a time limit), accepted uploads with their resume
// records, chunk and whole-file reception, status, completion with the
// SHA-256 check, pause, resume and cancel. All work on one task id runs in
// that id's work chain; the wait for the user runs outside it.
#pragma once

#include "domain/core/batch_receive_policy.h"
#include "domain/core/device_identity.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/incoming_message.h"
#include "domain/core/received_file_type.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/peer/transfer/accepted_upload.h"
#include "infrastructure/peer/transfer/transfer_resume_store.h"
#include "platform/async.h"
#include "platform/attempt_throttle.h"
#include "platform/clock.h"
#include "platform/json.h"

#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace vantrel {

class HttpRouter;
class WebUploadLinks;

struct TransferReceiveSettings
{
    QString receiveDirectory;
    BatchReceivePolicy batchPolicy = BatchReceivePolicy::askOnce;
    // Normalised digest and salt; empty when no PIN is set.
    QString pinHash;
    QString pinSalt;
    bool requirePinForUntrustedDevices = false;
    // Device id to public key.
    QHash<QString, QString> trustedPublicKeys;
};

class TransferReceiver : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDecisionTimeout{120000};
    static constexpr qint64 maxJsonBodyBytes = 3 * 65536;
    static constexpr qsizetype maxJsonBodyCharacters = 65536;
    // The largest plain chunk a sender sends, plus the AES-GCM tag.
    static constexpr qint64 maxSealedChunkBytes = 16 * 1024 * 1024 + 16;
    static constexpr int pinAttemptLimit = 5;
    // Wrong PINs from every sender together before each further guess
    // waits: the first wait, doubled up to the longest, and the quiet time
    // after which they are forgotten. A four-digit PIN then takes days.
    static constexpr int freePinFailures = 5;
    static constexpr std::chrono::milliseconds firstPinHold{1000};
    static constexpr std::chrono::milliseconds longestPinHold{60000};
    static constexpr std::chrono::milliseconds pinFailuresForgotten{60 * 60 * 1000};
    // Accepted uploads that have not received a byte yet, from one sending
    // device (by its id, and by its address) and in total. A sender uploads
    // right after its offer is accepted, one or two files at a time, so
    // only offers that never mean to upload pile up; beyond these an offer
    // is refused (429 "too_many_pending_uploads").
    static constexpr int maxUnstartedUploadsPerDevice = 16;
    static constexpr int maxUnstartedUploads = 256;
    // An accepted upload that has not received its first byte this long
    // after its acceptance (or after its record was written, for records of
    // an earlier run) is forgotten and its record removed; a sender that
    // comes back later offers again. Checked every sweep interval.
    static constexpr std::chrono::minutes unstartedUploadLifetime{10};
    static constexpr std::chrono::minutes unstartedUploadSweepInterval{1};
    // A running upload that gets no byte this long is shown as paused until
    // bytes come again: a sender's pause is never told to the receiver, and
    // a stalled connection looks the same. Checked every stall check.
    static constexpr std::chrono::seconds stalledUploadDelay{3};
    static constexpr std::chrono::seconds stalledUploadCheckInterval{1};
    // The error of an offer whose acceptance found its folder unusable.
    static constexpr char16_t unusableSaveFolder[] = u"The save folder cannot be used.";

    struct Services
    {
        // The local identity in force (it changes after a profile edit).
        std::function<DeviceIdentity()> identity;
        // Publishes an offer's sender as a seen device.
        std::function<void(const Json &sender, const Json *endpoint, const HttpRequest &request)>
            publishSender;
        // Hands a completed image to the platform's gallery; its outcome is ignored.
        std::function<void(const FileTransferTask &task, const ReceivedFileType &type)>
            saveReceivedImage;
        // The browser upload links that offers may name; it outlives the
        // receiver. Without it every named link is unknown.
        WebUploadLinks *webUploadLinks = nullptr;
        // The time the lifetime of unstarted uploads is measured on; the
        // system clock when absent.
        std::shared_ptr<Clock> clock;
        // Whether the person blocked the device: its offers are refused.
        std::function<bool(const QString &deviceId)> isBlocked;
    };

    TransferReceiver(Services services, TransferReceiveSettings settings,
                     QObject *parent = nullptr);
    ~TransferReceiver() override;

    const TransferReceiveSettings &settings() const { return _settings; }
    // Offers already accepted keep their destinations.
    void updateSettings(TransferReceiveSettings settings);
    void setDecisionTimeout(std::chrono::milliseconds timeout) { _decisionTimeout = timeout; }
    void setUnstartedUploadLimits(int perDevice, int total);

    // Adds the transfer routes (offer, upload, status, complete, pause,
    // resume, cancel) to the router, handled by this receiver.
    void install(HttpRouter &router);

    // The user's answer to a waiting offer; later calls do nothing.
    void acceptTransfer(const QString &taskId,
                        const std::optional<QString> &saveAsFileName = std::nullopt,
                        const std::optional<QString> &saveDirectoryPath = std::nullopt);
    void rejectTransfer(const QString &taskId);
    // True when the receiver's answer was 200.
    QCoro::Task<bool> pauseTransfer(QString taskId);
    QCoro::Task<bool> resumeTransfer(QString taskId);
    QCoro::Task<bool> cancelTransfer(QString taskId);

    using RequestPtr = std::shared_ptr<HttpRequest>;
    using ReplyPtr = std::shared_ptr<HttpReply>;
    QCoro::Task<void> handleTransferOffer(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleUpload(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleStatus(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleComplete(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handlePause(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleResume(RequestPtr request, ReplyPtr reply);
    QCoro::Task<void> handleCancel(RequestPtr request, ReplyPtr reply);

    // 64 hexadecimal digits of either case.
    static bool validSha256(const std::optional<QString> &text);

Q_SIGNALS:
    void transferUpdated(const vantrel::FileTransferTask &task);
    void incomingMessage(const vantrel::IncomingMessage &message);
    // Wrong PINs came from so many senders that every guess now waits: the
    // user should know someone is guessing. Once per run.
    void receivePinGuessed();

private:
    struct FileOfferDecision
    {
        bool accepted = false;
        std::optional<QString> saveAsFileName;
        std::optional<QString> saveDirectoryPath;
        // Nobody answered in time (a rejection).
        bool timedOut = false;
    };
    struct PendingFileOffer
    {
        FileTransferTask task;
        std::optional<QString> webUploadToken;
        Completer<FileOfferDecision> decision;
    };
    struct BatchFileOfferDecision
    {
        FileOfferDecision decision;
        int remaining = 0;
    };
    struct Offer;
    using UploadPtr = std::shared_ptr<AcceptedUpload>;

    template<typename Work> auto runTransferTask(const QString &taskId, Work work)
    {
        return _chains.run(taskId, std::move(work));
    }
    void emitTransfer(const FileTransferTask &task);
    QSet<QString> reservedDestinations() const;

    static QString taskIdOf(const HttpRequest &request);
    bool isFromOfferAddress(const AcceptedUpload &upload, const HttpRequest &request) const;

    // Offers.
    QCoro::Task<void> answerOffer(RequestPtr request, ReplyPtr reply, std::shared_ptr<Offer> offer);
    QCoro::Task<bool> answerPickUp(const Offer &offer, const HttpRequest &request,
                                   HttpReply &reply);
    // Answers "completed" when the offered task's file already arrived whole.
    QCoro::Task<bool> answerAlreadyCompleted(const Offer &offer, HttpReply &reply);
    QCoro::Task<void> acceptOffer(std::shared_ptr<Offer> offer, FileOfferDecision decision,
                                  RequestPtr request, ReplyPtr reply);
    // Publishes `shown` awaiting the user's decision and waits for it (a
    // rejection when the time runs out); none when the receiver is gone.
    QCoro::Task<std::optional<FileOfferDecision>> askForDecision(std::shared_ptr<Offer> offer,
                                                                 FileTransferTask shown);
    bool isTrustedSender(const Offer &offer) const;
    // Throws the refusal when the offer would pass the limits of unstarted
    // uploads (and gives its browser link claim back).
    void ensureRoomForUnstartedUpload(const Offer &offer);
    static bool hasStarted(AcceptedUpload &upload);
    QDateTime unstartedUploadCutoff() const;
    void sweepUnstartedUploads();
    // Bytes of the upload arrived: it is shown running again if it was shown
    // stalled.
    void noteUploadActivity(AcceptedUpload &upload);
    void showStalledUploads();
    // Forgets the upload (or the record of an earlier run) when it still has
    // no byte and has outlived its time.
    QCoro::Task<void> forgetUnstartedUpload(QString taskId, QString recordDestination);
    // Throws the refusal when the offer's PIN does not pass.
    void validateReceivePin(const Offer &offer, const HttpRequest &request);
    std::optional<FileOfferDecision> takeBatchDecision(const std::optional<QString> &key);
    void rememberBatchDecision(const std::optional<QString> &key, std::optional<int> batchSize,
                               const FileOfferDecision &decision);

    // Browser upload links (see WebUploadLinks for the order of the steps).
    void admitWebUpload(const Offer &offer);
    void releaseWebUpload(const std::optional<QString> &token, const QString &taskId);
    void finishWebUpload(const std::optional<QString> &token, const QString &taskId);
    void markWebUploadUsed(const std::optional<QString> &token);

    // Accepted uploads and receipts.
    // Settles the upload's pending chunk write unless told not to.
    QCoro::Task<UploadPtr> acceptedUploadFor(QString taskId, bool settle = true);
    // Waits for the upload's chunk write still running, and takes in how it went.
    static QCoro::Task<void> settleWrite(UploadPtr upload);
    void finishPendingWrites();
    std::optional<CompletedUploadReceipt> completedUploadFor(const QString &taskId);
    std::optional<CancelledUploadReceipt> cancelledUploadFor(const QString &taskId);
    std::optional<QString> customReceiveDirectoryFor(const std::optional<QString> &path) const;
    static void deleteUploadDestination(const AcceptedUpload &upload);
    QCoro::Task<void> completeAcceptedUpload(UploadPtr upload, qint64 receivedBytes);

    // Routes run in the chain.
    QCoro::Task<void> receiveChunk(RequestPtr request, ReplyPtr reply, QString taskId);
    QCoro::Task<void> receiveWholeFile(RequestPtr request, ReplyPtr reply, QString taskId);
    QCoro::Task<qint64> writePlainStream(RequestPtr request, UploadPtr upload, qint64 offset);
    // The whole chunk, opened in place as it arrives when sealed.
    QCoro::Task<QByteArray> readChunkBody(RequestPtr request, UploadPtr upload, qint64 offset);
    // The answer of the action; an unknown task throws the route's refusal.
    QCoro::Task<Json> pauseOrResume(QString taskId, bool pause);
    QCoro::Task<Json> cancel(QString taskId);
    template<typename Action> QCoro::Task<bool> runAction(QString taskId, Action action);
    QCoro::Task<void> answerAction(RequestPtr request, ReplyPtr reply, QString action);

    Services _services;
    TransferReceiveSettings _settings;
    TransferResumeStore _store;
    std::chrono::milliseconds _decisionTimeout = defaultDecisionTimeout;
    int _unstartedPerDeviceLimit = maxUnstartedUploadsPerDevice;
    int _unstartedTotalLimit = maxUnstartedUploads;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _unstartedSweep;
    std::unique_ptr<ClockTimer> _stallWatch;
    SerialQueue _chains;
    QHash<QString, std::shared_ptr<PendingFileOffer>> _pendingOffers;
    QHash<QString, BatchFileOfferDecision> _batchDecisions;
    // A sender or address that failed the PIN this many times is refused for
    // good; all of them together wait longer with each failure.
    AttemptThrottle _pinAttempts{{
        .source = {.freeFailures = pinAttemptLimit - 1},
        .total = {freePinFailures, firstPinHold, longestPinHold, pinFailuresForgotten},
    }};
    QHash<QString, UploadPtr> _acceptedUploads;
    QHash<QString, CompletedUploadReceipt> _completedUploads;
    QHash<QString, CancelledUploadReceipt> _cancelledUploads;
};

} // namespace vantrel
