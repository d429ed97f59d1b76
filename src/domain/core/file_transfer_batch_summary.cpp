/*
 * Groups transfer tasks by batch id and reduces each batch that counts as a distribution to one
 * summary with a share per device. Tasks pass through summarizeFileTransferBatches, which collects
 * them, then isMultiDeviceDistributionBatch, which picks the batches, then batchSummaryFor, which
 * totals them. The same counting routine fills the batch and the device summaries, so their
 * figures agree. The status and isComplete methods work from those counters alone and do not look
 * at the tasks again.
 */
#include "domain/core/file_transfer_batch_summary.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vantrel {

namespace {

// Counts one task into either kind of summary.
template<typename Summary>
void countTask(Summary &summary, const FileTransferTask &task,
               const std::function<bool(const FileTransferTask &)> &canContinue)
{
    ++summary.itemCount;
    summary.totalBytes += task.totalBytes;
    summary.transferredBytes += task.transferredBytes;
    switch (task.status) {
    case FileTransferStatus::completed:
        ++summary.completedCount;
        break;
    case FileTransferStatus::failed:
        ++summary.failedCount;
        break;
    case FileTransferStatus::rejected:
        ++summary.rejectedCount;
        break;
    case FileTransferStatus::cancelled:
        ++summary.cancelledCount;
        break;
    case FileTransferStatus::paused:
        ++summary.pausedCount;
        break;
    case FileTransferStatus::queued:
        ++summary.queuedCount;
        break;
    case FileTransferStatus::awaitingDecision:
        // Raises both counters, so awaitingDecisionCount is a part of activeCount; status() relies
        // on that when it compares the two.
        ++summary.awaitingDecisionCount;
        ++summary.activeCount;
        break;
    case FileTransferStatus::waitingForReceiver:
    case FileTransferStatus::transferring:
        ++summary.activeCount;
        break;
    }
    // An empty function is allowed and leaves continuableCount at 0.
    if (canContinue && canContinue(task))
        ++summary.continuableCount;
}

// The list must not be empty, as first() is read without a check; batchSummaryFor only passes
// lists that already hold a task.
FileTransferDeviceBatchSummary
deviceBatchSummaryFor(const QList<FileTransferTask> &tasks,
                      const std::function<bool(const FileTransferTask &)> &canContinue)
{
    FileTransferDeviceBatchSummary summary;
    summary.deviceId = tasks.first().deviceId;
    summary.deviceName = tasks.first().deviceName;
    summary.channel = transferChannelKey(tasks.first());
    for (const FileTransferTask &task : tasks)
        countTask(summary, task, canContinue);
    return summary;
}

FileTransferBatchSummary
batchSummaryFor(const QString &batchId, const QList<FileTransferTask> &tasks,
                const std::function<bool(const FileTransferTask &)> &canContinue,
                const QString &multiDeviceTitle)
{
    const FileTransferTask &first = tasks.first();
    FileTransferBatchSummary summary;
    summary.batchId = batchId;
    summary.direction = first.direction;
    summary.conversationId = first.groupId.value_or(first.deviceId);
    summary.createdAt = first.createdAt;

    // A list searched from the start keeps devices in order of first appearance, which a hash
    // would not.
    QList<std::pair<QString, QList<FileTransferTask>>> byDevice;
    for (const FileTransferTask &task : tasks) {
        // Names and ids are told apart separately: two devices both called Phone give one name
        // here but two entries in devices.
        if (!summary.deviceNames.contains(task.deviceName))
            summary.deviceNames.append(task.deviceName);

        const QString channel = transferChannelKey(task);
        const auto counted =
            std::find_if(summary.channelCounts.begin(), summary.channelCounts.end(),
                         [&](const auto &entry) { return entry.first == channel; });
        if (counted == summary.channelCounts.end())
            summary.channelCounts.append({channel, 1});
        else
            ++counted->second;

        const auto device = std::find_if(byDevice.begin(), byDevice.end(), [&](const auto &entry) {
            return entry.first == task.deviceId;
        });
        if (device == byDevice.end())
            byDevice.append({task.deviceId, {task}});
        else
            device->second.append(task);

        countTask(summary, task, canContinue);
        if (task.createdAt < summary.createdAt)
            summary.createdAt = task.createdAt;
    }
    for (const auto &[deviceId, deviceTasks] : byDevice)
        summary.devices.append(deviceBatchSummaryFor(deviceTasks, canContinue));

    // The group name comes first, then the single device name; the caller's title is used only
    // when names differ.
    if (first.groupName)
        summary.title = *first.groupName;
    else if (summary.deviceNames.size() <= 1)
        summary.title = first.deviceName;
    else
        summary.title = multiDeviceTitle;
    return summary;
}

} // namespace

// An empty summary is not complete, which the test for at least one item ensures.
bool FileTransferBatchSummary::isComplete() const
{
    return itemCount >= 1 &&
           completedCount + failedCount + rejectedCount + cancelledCount >= itemCount;
}

// The order of the tests decides mixed batches. One paused and one transferring item give
// transferring, as activeCount is 1. One failed and three queued give failed before the queued
// ones have run. Two cancelled and one completed give completed.
FileTransferStatus FileTransferBatchSummary::status() const
{
    if (pausedCount > 0 && activeCount == 0)
        return FileTransferStatus::paused;
    // Holds only when every active item is waiting for a decision: 2 of 2 matches, 2 of 3 falls
    // through to transferring.
    if (awaitingDecisionCount > 0 && awaitingDecisionCount == activeCount)
        return FileTransferStatus::awaitingDecision;
    if (activeCount > 0)
        return FileTransferStatus::transferring;
    if (failedCount + rejectedCount > 0)
        return FileTransferStatus::failed;
    if (cancelledCount > 0 && completedCount == 0)
        return FileTransferStatus::cancelled;
    if (isComplete())
        return FileTransferStatus::completed;
    return FileTransferStatus::queued;
}

QString transferChannelKey(const FileTransferTask &task)
{
    if (task.remoteScheme == QString::fromUtf16(offlineNearbyScheme))
        return QStringLiteral("nearby");
    if (task.devicePlatform.value_or(QString()).toLower() == u"web")
        return QStringLiteral("web");
    return QStringLiteral("lan");
}

bool isMultiDeviceDistributionBatch(const QList<FileTransferTask> &tasks)
{
    if (tasks.isEmpty())
        return false;
    // One task with a group id settles the answer before directions or devices are looked at.
    if (std::any_of(tasks.begin(), tasks.end(),
                    [](const auto &task) { return task.groupId.has_value(); }))
        return true;
    const auto received = std::count_if(tasks.begin(), tasks.end(), [](const auto &task) {
        return task.direction == FileTransferDirection::receive;
    });
    if (received > 0 && received < tasks.size())
        return false;
    // A lone received item does not count, even though the batchSize it states may be larger.
    if (received == tasks.size())
        return tasks.size() > 1;
    QSet<QString> deviceIds;
    for (const FileTransferTask &task : tasks)
        deviceIds.insert(task.deviceId);
    return deviceIds.size() > 1;
}

QList<FileTransferBatchSummary>
summarizeFileTransferBatches(const QList<FileTransferTask> &tasks,
                             const std::function<bool(const FileTransferTask &)> &canContinue,
                             const QString &multiDeviceTitle)
{
    QList<std::pair<QString, QList<FileTransferTask>>> batches;
    // Holds positions in batches, not pointers, because appending can move the elements.
    QHash<QString, qsizetype> batchIndex;
    for (const FileTransferTask &task : tasks) {
        // The batchSize is what the task states, not how many of the batch's tasks are in the
        // list.
        if (!task.batchId || !task.batchSize || *task.batchSize <= 1)
            continue;
        const auto known = batchIndex.constFind(*task.batchId);
        if (known == batchIndex.cend()) {
            batchIndex.insert(*task.batchId, batches.size());
            batches.append({*task.batchId, {task}});
        } else {
            batches[*known].second.append(task);
        }
    }

    QList<FileTransferBatchSummary> summaries;
    for (const auto &[batchId, batchTasks] : batches) {
        if (isMultiDeviceDistributionBatch(batchTasks))
            summaries.append(batchSummaryFor(batchId, batchTasks, canContinue, multiDeviceTitle));
    }
    // Stable, so batches created at the same moment keep the order in which they first appeared.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
    return summaries;
}

} // namespace vantrel
