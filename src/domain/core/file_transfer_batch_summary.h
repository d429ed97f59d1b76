// The summary of a multi-item batch that went to a group or to several
// devices, or that came in as several items; made by
// summarizeFileTransferBatches for the conversation timeline and panels.
#pragma once

#include "domain/core/file_transfer_device_batch_summary.h"
#include "domain/core/file_transfer_task.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace vantrel {

struct FileTransferBatchSummary
{
    QString batchId;
    // Of the batch's first task.
    FileTransferDirection direction = FileTransferDirection::send;
    // The first task's group id, else its device id.
    QString conversationId;
    QString title;
    int itemCount = 0;
    qint64 totalBytes = 0;
    qint64 transferredBytes = 0;
    int completedCount = 0;
    int failedCount = 0;
    int rejectedCount = 0;
    int cancelledCount = 0;
    int pausedCount = 0;
    int queuedCount = 0;
    int activeCount = 0;
    int awaitingDecisionCount = 0;
    int continuableCount = 0;
    // Distinct names, in order of first appearance.
    QStringList deviceNames;
    // One per distinct device id, in order of first appearance.
    QList<FileTransferDeviceBatchSummary> devices;
    // Tasks per channel key, keys in order of first appearance.
    QList<std::pair<QString, int>> channelCounts;
    // The earliest creation time among the tasks.
    QDateTime createdAt;

    // Every item has ended.
    bool isComplete() const;
    // The batch's status by the first rule that holds (paused, awaiting a
    // decision, transferring, failed, cancelled, completed, else queued).
    FileTransferStatus status() const;

    bool operator==(const FileTransferBatchSummary &) const = default;
};

// "nearby" for the nearby link, "web" for a browser, else "lan".
QString transferChannelKey(const FileTransferTask &task);

// Whether a batch's tasks are shown and handled as one batch: any task sent
// to a group; several items received; items sent to more than one device.
// Mixed directions never are.
bool isMultiDeviceDistributionBatch(const QList<FileTransferTask> &tasks);

// Summaries of the tasks' multi-item batches (batch id and a batch size above
// 1), newest first. `canContinue` says whether one task can be continued;
// `multiDeviceTitle` titles a batch whose tasks name several devices.
QList<FileTransferBatchSummary>
summarizeFileTransferBatches(const QList<FileTransferTask> &tasks,
                             const std::function<bool(const FileTransferTask &)> &canContinue,
                             const QString &multiDeviceTitle);

} // namespace vantrel
