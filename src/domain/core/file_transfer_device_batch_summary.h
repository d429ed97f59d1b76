// One device's share of a FileTransferBatchSummary.
#pragma once

#include <QString>

namespace vantrel {

struct FileTransferDeviceBatchSummary
{
    // Of the device's first task in the batch.
    QString deviceId;
    QString deviceName;
    // "lan", "web" or "nearby".
    QString channel;
    int itemCount = 0;
    qint64 totalBytes = 0;
    qint64 transferredBytes = 0;
    int completedCount = 0;
    int failedCount = 0;
    int rejectedCount = 0;
    int cancelledCount = 0;
    int pausedCount = 0;
    int queuedCount = 0;
    // Waiting for the receiver, awaiting a decision or transferring.
    int activeCount = 0;
    int awaitingDecisionCount = 0;
    int continuableCount = 0;

    bool operator==(const FileTransferDeviceBatchSummary &) const = default;
};

} // namespace vantrel
