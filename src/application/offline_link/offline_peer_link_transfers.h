// The per-transfer state of OfflinePeerLinkController: a send in progress and
// a transfer being received. Shared by the controller's sending and receiving
// halves only.
#pragma once

#include "application/offline_link/offline_peer_link_controller.h"

#include "platform/async.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrel {

namespace offline_link {

// The answer a send waits for (an ack or a status frame): armed before the
// request goes out, answered at most once by the frame that carries it.
template<typename T> class PendingAnswer
{
public:
    struct Wait
    {
        quint64 serial = 0;
        Completer<T> completer;
    };

    // A new wait; one still armed is dropped unanswered.
    Wait arm()
    {
        _current = Wait{++_serial, Completer<T>()};
        return *_current;
    }
    bool isArmed() const { return _current.has_value(); }
    // The armed wait's completer, disarmed; nothing when none is armed.
    std::optional<Completer<T>> take()
    {
        if (!_current)
            return std::nullopt;
        Completer<T> completer = _current->completer;
        _current.reset();
        return completer;
    }
    void answer(T value)
    {
        if (auto completer = take())
            completer->complete(std::move(value));
    }
    void fail(const std::exception_ptr &error)
    {
        if (auto completer = take())
            completer->completeError(error);
    }
    // Disarms `wait` unless a newer one replaced it.
    void disarm(const Wait &wait)
    {
        if (_current && _current->serial == wait.serial)
            _current.reset();
    }

private:
    std::optional<Wait> _current;
    quint64 _serial = 0;
};

} // namespace offline_link

// One file send: its progress, its pause and cancel state and the answers
// it waits for. The coroutine that runs it owns it; the link finds it by
// task id to hand it the frames and the user's requests.
class OfflinePeerLinkController::OutgoingTransfer
{
public:
    OutgoingTransfer(OfflinePeerLinkController *link, QString endpointId, FileTransferTask start);

    // Publishes `task` as the send's latest state.
    void publish(const FileTransferTask &task);
    // The whole send after its first publication; gives the last task.
    QCoro::Task<FileTransferTask> run(QString path, bool askStatusFirst);

    QString endpointId;
    // As first published; every later update is a copy of it.
    FileTransferTask task;
    qint64 ackedBytes = 0;
    qint64 resumedBytes = 0;
    bool cancelled = false;
    bool paused = false;
    // The peer knows of the cancel (it sent it, or we did).
    bool cancelSent = false;
    // One chunk ack that repeats the offset is tolerated after a pause frame.
    bool allowNoAdvanceAck = false;
    std::optional<Completer<void>> resumeCheckpoint;

    offline_link::PendingAnswer<OfferAck> offerAck;
    offline_link::PendingAnswer<qint64> chunkAck;
    offline_link::PendingAnswer<bool> completeAck;
    offline_link::PendingAnswer<FileStatus> status;

    qint64 shownResumedBytes() const
    {
        return resumedBytes >= 1 ? resumedBytes : task.resumedBytes;
    }

    FileTransferTask taskWithProgress(FileTransferStatus status, bool clearError = false,
                                      std::optional<QString> errorMessage = std::nullopt) const
    {
        FileTransferTask::Changes changes;
        changes.status = status;
        changes.transferredBytes = ackedBytes;
        changes.resumedBytes = shownResumedBytes();
        changes.errorMessage = errorMessage;
        changes.clearError = clearError;
        return task.copyWith(changes);
    }

    void markProgress(qint64 value, std::optional<qint64> resumed = std::nullopt)
    {
        ackedBytes = value;
        if (resumed && *resumed >= 1)
            resumedBytes = *resumed;
    }

    void pause(bool allowRepeat = false)
    {
        if (cancelled || paused) {
            allowNoAdvanceAck = allowNoAdvanceAck || allowRepeat;
            return;
        }
        paused = true;
        allowNoAdvanceAck = allowRepeat;
        resumeCheckpoint.emplace();
    }

    void resume()
    {
        if (!paused)
            return;
        paused = false;
        releaseCheckpoint();
    }

    void cancel()
    {
        cancelled = true;
        paused = false;
        releaseCheckpoint();
    }

    // Ends every wait with `error`.
    void failAnswers(const std::exception_ptr &error)
    {
        offerAck.fail(error);
        chunkAck.fail(error);
        completeAck.fail(error);
        status.fail(error);
    }

    // Tells the peer the send is cancelled, once.
    void sendCancel();

private:
    // Thrown once the link is gone: the send ends without a word.
    struct LinkGone
    {
    };

    void releaseCheckpoint()
    {
        if (resumeCheckpoint) {
            auto checkpoint = *resumeCheckpoint;
            resumeCheckpoint.reset();
            checkpoint.complete();
        }
    }

    void requireLink() const;
    // Waits while paused; throws when cancelled or when the link is gone.
    QCoro::Task<void> checkpoint();
    // Awaits one step, then makes sure the link is still there.
    template<typename T> QCoro::Task<T> guarded(QCoro::Task<T> step);
    // Awaits one step, then passes the checkpoint.
    template<typename T> QCoro::Task<T> step(QCoro::Task<T> step);
    QCoro::Task<void> step(QCoro::Task<void> step);
    // Waits at most the ack time for the armed answer
    // ("Timed out waiting for offline <offer|chunk|complete> ack.").
    template<typename T>
    QCoro::Task<T> awaitAnswer(offline_link::PendingAnswer<T> &pending,
                               typename offline_link::PendingAnswer<T>::Wait wait,
                               QString timeoutText);
    // Asks the receiver what it holds; no answer in time counts as "unknown".
    QCoro::Task<FileStatus> requestStatus(Json request);
    FileTransferTask finish();

    QPointer<OfflinePeerLinkController> _link;
    std::chrono::milliseconds _statusWait;
    std::chrono::milliseconds _ackWait;
    FileTransferTask _last;
};

struct OfflinePeerLinkController::IncomingTransfer
{
    QString taskId;
    // The endpoint of the offer that registered the transfer.
    QString endpointId;
    RemoteDevice device;
    QString fileName;
    qint64 totalBytes = 0;
    std::optional<QString> checksum;
    std::optional<MessageKind> messageKind;
    QString imageNote;
    FileTransferItemKind itemKind = FileTransferItemKind::file;
    std::optional<QString> batchId;
    std::optional<int> batchIndex;
    std::optional<int> batchSize;
    std::optional<QString> relativePath;
    std::optional<QString> rootName;
    QDateTime sentAt;
    QString partialFile;
    QString destination;
    bool cancelled = false;
    bool paused = false;

    // The received count is the partial file's length, nothing else.
    qint64 receivedBytes() const
    {
        const QFileInfo info(partialFile);
        return info.isFile() ? info.size() : 0;
    }

    void ensurePartial() const
    {
        QDir().mkpath(QFileInfo(partialFile).absolutePath());
        QFile file(partialFile);
        if (!file.exists() && !file.open(QIODevice::WriteOnly))
            throw FileSystemError(QStringLiteral("Could not create the partial file."),
                                  partialFile);
    }

    void pause()
    {
        if (!cancelled)
            paused = true;
    }
    void resume()
    {
        if (!cancelled)
            paused = false;
    }
    void cancel()
    {
        cancelled = true;
        paused = false;
    }
};

namespace offline_link {

// `value` within 0 and `total`.
qint64 clampBytes(qint64 value, qint64 total);
// A copy of a sent task with the given progress and outcome.
FileTransferTask progressCopy(const FileTransferTask &task, FileTransferStatus status,
                              qint64 transferred, qint64 resumed,
                              std::optional<QString> errorMessage,
                              std::optional<qint64> speed = std::nullopt);
FileTransferTask cancelledCopy(const FileTransferTask &task);

} // namespace offline_link

// "Bad state: " for the link's own errors, "TimeoutException: " for waits
// that ran out, the platform's text for everything else.
QString offlineTaskErrorText(const std::exception &error);

} // namespace vantrel
