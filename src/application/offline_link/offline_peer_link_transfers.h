// The per-transfer state of OfflinePeerLinkController: a send in progress and
// a transfer being received. Shared by the controller's sending and receiving
// halves only.
#pragma once

#include "application/offline_link/offline_peer_link_controller.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrel {

struct OfflinePeerLinkController::OutgoingTransfer
{
    QString endpointId;
    // As first published; every later update is a copy of it.
    FileTransferTask task;
    qint64 ackedBytes = 0;
    qint64 resumedBytes = 0;
    bool cancelled = false;
    bool paused = false;
    // One chunk ack that repeats the offset is tolerated after a pause frame.
    bool allowNoAdvanceAck = false;
    std::optional<Completer<void>> resumeCheckpoint;

    qint64 shownResumedBytes() const { return resumedBytes >= 1 ? resumedBytes : task.resumedBytes; }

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

private:
    void releaseCheckpoint()
    {
        if (resumeCheckpoint) {
            auto checkpoint = *resumeCheckpoint;
            resumeCheckpoint.reset();
            checkpoint.complete();
        }
    }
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
            throw FileSystemError(QStringLiteral("Could not create the partial file."), partialFile);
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

// "Bad state: " for the link's own errors, "TimeoutException: " for waits
// that ran out, the platform's text for everything else.
QString offlineTaskErrorText(const std::exception &error);

} // namespace vantrel
