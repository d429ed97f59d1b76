/*
 * Checks how a flat list of transfer tasks is folded into summaries, one per qualifying batch id.
 * The helper task() builds tasks with fixed byte counts, and summarize() passes them on with a
 * predicate for continuable tasks and a fallback title. The tests cover which batches qualify,
 * then the totals, devices and channels, then title, order and overall status. Input order
 * matters, since the first task decides the conversation and the order of devices.
 */
#include "domain/core/file_transfer_batch_summary.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

const QDateTime base(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);

// Every task built here reports 100 total and 40 transferred bytes, so expected sums are simple
// multiples. batchSize is 3 however many tasks a test puts in the batch, and `minute` shifts the
// creation time and may be negative.
FileTransferTask task(const QString &batch, const QString &device,
                      FileTransferStatus status = FileTransferStatus::queued,
                      FileTransferDirection direction = FileTransferDirection::send, int minute = 0)
{
    FileTransferTask t;
    t.id = FileTransferTask::newId();
    t.direction = direction;
    t.deviceId = device;
    t.deviceName = u"Name of "_s + device;
    t.fileName = u"f.bin"_s;
    t.totalBytes = 100;
    t.transferredBytes = 40;
    t.status = status;
    t.createdAt = base.addSecs(60 * minute);
    t.batchId = batch;
    t.batchSize = 3;
    return t;
}

QList<FileTransferBatchSummary> summarize(const QList<FileTransferTask> &tasks)
{
    // The caller decides what can be continued. Here it is the failed tasks, so continuableCount
    // in these tests follows failedCount.
    return summarizeFileTransferBatches(
        tasks, [](const FileTransferTask &t) { return t.status == FileTransferStatus::failed; },
        u"Selected devices"_s);
}

} // namespace

TEST(FileTransferBatchSummary, WhichBatchesAreSummarized)
{
    using S = FileTransferStatus;
    using D = FileTransferDirection;
    FileTransferTask grouped = task(u"g"_s, u"a"_s);
    grouped.groupId = u"group-1"_s;
    FileTransferTask noSize = task(u"n"_s, u"a"_s);
    noSize.batchSize.reset();
    FileTransferTask sizeOne = task(u"o"_s, u"b"_s);
    sizeOne.batchSize = 1;
    FileTransferTask noBatch = task(u"x"_s, u"c"_s);
    noBatch.batchId.reset();

    struct Case
    {
        const char *name;
        QList<FileTransferTask> tasks;
        bool summarized;
    };
    // A sent batch qualifies when it reaches more than one device or belongs to a group, where a
    // single task is enough. A received batch needs at least two items, but one sender will do.
    // Mixed directions under one id are refused, as are tasks without a batch id or with a batch
    // size that is unset or 1.
    const Case cases[] = {
        {"sent to one device",
         {task(u"b"_s, u"a"_s), task(u"b"_s, u"a"_s), task(u"b"_s, u"a"_s)},
         false},
        {"sent to two devices",
         {task(u"b"_s, u"a"_s), task(u"b"_s, u"b"_s), task(u"b"_s, u"a"_s)},
         true},
        {"one task sent to a group", {grouped}, true},
        {"received as two items",
         {task(u"b"_s, u"a"_s, S::queued, D::receive), task(u"b"_s, u"a"_s, S::queued, D::receive)},
         true},
        {"received as one item", {task(u"b"_s, u"a"_s, S::queued, D::receive)}, false},
        {"both directions",
         {task(u"b"_s, u"a"_s, S::queued, D::receive), task(u"b"_s, u"b"_s, S::queued, D::send)},
         false},
        {"no batch size, size 1 or no batch id",
         {noSize, noSize, sizeOne, sizeOne.copyWith({.deviceName = u"other"_s}), noBatch, noBatch},
         false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(summarize(c.tasks).size(), c.summarized ? 1 : 0) << c.name;
        // The direct check is made for rows whose first task has a batch size above 1. The last
        // row starts with a task without a size, which counts as 0 here, so it is skipped.
        if (c.tasks.first().batchSize.value_or(0) > 1) {
            EXPECT_EQ(isMultiDeviceDistributionBatch(c.tasks), c.summarized) << c.name;
        }
    }
    // An empty list has no first task to look at and must simply give false.
    EXPECT_FALSE(isMultiDeviceDistributionBatch({}));
}

TEST(FileTransferBatchSummary, CountsDevicesChannelsAndTitle)
{
    using S = FileTransferStatus;
    FileTransferTask web = task(u"b"_s, u"browser"_s, S::failed);
    // Capitals on purpose: the platform has to be recognised as web whatever its case.
    web.devicePlatform = u"WEB"_s;
    FileTransferTask nearby =
        task(u"b"_s, u"phone"_s, S::awaitingDecision, FileTransferDirection::send, -5);
    nearby.remoteScheme = u"offline-nearby"_s;
    // This task has both a nearby scheme and a web platform. The scheme takes precedence, so it is
    // counted as nearby.
    nearby.devicePlatform = u"web"_s;
    // Five tasks for three devices. The second browser task has no platform set, so it counts as
    // lan although its device is listed as web.
    const QList<FileTransferTask> tasks{
        task(u"b"_s, u"laptop"_s, S::completed, FileTransferDirection::send, 3), web, nearby,
        task(u"b"_s, u"laptop"_s, S::transferring), task(u"b"_s, u"browser"_s, S::paused)};
    const auto summaries = summarize(tasks);
    ASSERT_EQ(summaries.size(), 1);
    const FileTransferBatchSummary &s = summaries.first();
    EXPECT_EQ(s.batchId, u"b"_s);
    EXPECT_EQ(s.direction, FileTransferDirection::send);
    EXPECT_EQ(s.conversationId, u"laptop"_s);
    EXPECT_EQ(s.title, u"Selected devices"_s);
    EXPECT_EQ(s.itemCount, 5);
    // Five tasks of 100 bytes make 500, and five times 40 transferred make 200.
    EXPECT_EQ(s.totalBytes, 500);
    EXPECT_EQ(s.transferredBytes, 200);
    EXPECT_EQ(s.completedCount, 1);
    EXPECT_EQ(s.failedCount, 1);
    EXPECT_EQ(s.pausedCount, 1);
    // The transferring task and the one awaiting a decision are active; the paused one is not. The
    // waiting task is thus counted both here and in awaitingDecisionCount.
    EXPECT_EQ(s.activeCount, 2);
    EXPECT_EQ(s.awaitingDecisionCount, 1);
    EXPECT_EQ(s.continuableCount, 1);
    // Each device appears once, in the order of its first task and not alphabetically.
    EXPECT_EQ(s.deviceNames,
              (QStringList{u"Name of laptop"_s, u"Name of browser"_s, u"Name of phone"_s}));
    // Channels count tasks, not devices: two for the laptop plus the second browser task make
    // three on lan, and the total is again five.
    EXPECT_EQ(s.channelCounts,
              (QList<std::pair<QString, int>>{{u"lan"_s, 3}, {u"web"_s, 1}, {u"nearby"_s, 1}}));
    // The batch takes its earliest task's time, here the nearby one at minute -5, which is 300
    // seconds before the base.
    EXPECT_EQ(s.createdAt, base.addSecs(-300));
    ASSERT_EQ(s.devices.size(), 3);
    EXPECT_EQ(s.devices[0].deviceId, u"laptop"_s);
    EXPECT_EQ(s.devices[0].itemCount, 2);
    EXPECT_EQ(s.devices[0].completedCount, 1);
    EXPECT_EQ(s.devices[0].activeCount, 1);
    EXPECT_EQ(s.devices[1].deviceId, u"browser"_s);
    EXPECT_EQ(s.devices[1].channel, u"web"_s);
    EXPECT_EQ(s.devices[1].failedCount, 1);
    EXPECT_EQ(s.devices[1].pausedCount, 1);
    EXPECT_EQ(s.devices[1].continuableCount, 1);
    EXPECT_EQ(s.devices[1].totalBytes, 200);
    EXPECT_EQ(s.devices[2].channel, u"nearby"_s);
    EXPECT_EQ(s.devices[2].awaitingDecisionCount, 1);
    EXPECT_EQ(s.devices[2].activeCount, 1);
}

TEST(FileTransferBatchSummary, TitlePrefersGroupNameThenTheOnlyDeviceName)
{
    const QList<FileTransferTask> received{
        task(u"r"_s, u"alice"_s, FileTransferStatus::queued, FileTransferDirection::receive),
        task(u"r"_s, u"alice"_s, FileTransferStatus::queued, FileTransferDirection::receive)};
    const auto summary = summarize(received).first();
    // With a single device and no group, the device's name is used in place of the fallback title.
    EXPECT_EQ(summary.title, u"Name of alice"_s);
    EXPECT_EQ(summary.conversationId, u"alice"_s);
    EXPECT_EQ(summary.direction, FileTransferDirection::receive);

    QList<FileTransferTask> grouped{task(u"g"_s, u"a"_s), task(u"g"_s, u"b"_s)};
    for (auto &t : grouped) {
        t.groupId = u"group-1"_s;
        t.groupName = u"Team"_s;
    }
    const auto groupSummary = summarize(grouped).first();
    // Two devices would otherwise give the fallback title, but the group name comes first, and the
    // conversation is the group's id instead of a device's.
    EXPECT_EQ(groupSummary.title, u"Team"_s);
    EXPECT_EQ(groupSummary.conversationId, u"group-1"_s);
}

TEST(FileTransferBatchSummary, NewestBatchFirst)
{
    // Batches are ordered by their earliest task: new starts at 10, mid at 5 and old at 0.
    // Ordering by the latest task would give mid (40), new (30), old (20), so the expected list
    // tells the two rules apart.
    const QList<FileTransferTask> tasks{
        task(u"old"_s, u"a"_s, FileTransferStatus::queued, FileTransferDirection::send, 0),
        task(u"new"_s, u"a"_s, FileTransferStatus::queued, FileTransferDirection::send, 10),
        task(u"old"_s, u"b"_s, FileTransferStatus::queued, FileTransferDirection::send, 20),
        task(u"new"_s, u"b"_s, FileTransferStatus::queued, FileTransferDirection::send, 30),
        task(u"mid"_s, u"a"_s, FileTransferStatus::queued, FileTransferDirection::send, 5),
        task(u"mid"_s, u"c"_s, FileTransferStatus::queued, FileTransferDirection::send, 40),
    };
    QStringList order;
    for (const auto &summary : summarize(tasks))
        order.append(summary.batchId);
    EXPECT_EQ(order, (QStringList{u"new"_s, u"mid"_s, u"old"_s}));
}

TEST(FileTransferBatchSummary, StatusRules)
{
    using S = FileTransferStatus;
    struct Case
    {
        QList<S> statuses;
        S expected;
        bool complete;
    };
    // A running task outweighs a paused one, and paused outweighs completed. Awaiting a decision
    // is reported only if no other active task is present; together with a waiting receiver it
    // becomes transferring. Rejected is reported as failed, and cancelled gives way to completed
    // but not to queued. A batch is complete once no task is left that could still move, so failed
    // and cancelled tasks count as finished.
    const Case cases[] = {
        {{S::paused, S::transferring}, S::transferring, false},
        {{S::paused, S::completed}, S::paused, false},
        {{S::awaitingDecision}, S::awaitingDecision, false},
        {{S::awaitingDecision, S::awaitingDecision, S::paused}, S::awaitingDecision, false},
        {{S::awaitingDecision, S::waitingForReceiver}, S::transferring, false},
        {{S::failed, S::completed}, S::failed, true},
        {{S::rejected, S::queued}, S::failed, false},
        {{S::cancelled, S::completed}, S::completed, true},
        {{S::cancelled, S::cancelled}, S::cancelled, true},
        {{S::cancelled, S::queued}, S::cancelled, false},
        {{S::completed, S::completed}, S::completed, true},
        {{S::completed, S::queued}, S::queued, false},
    };
    for (const Case &c : cases) {
        QList<FileTransferTask> tasks;
        for (S status : c.statuses) {
            // A group batch is summarized whatever its size.
            tasks.append(task(u"b"_s, u"a"_s, status));
            tasks.last().groupId = u"group-1"_s;
        }
        const auto summaries = summarize(tasks);
        ASSERT_EQ(summaries.size(), 1);
        EXPECT_EQ(summaries.first().status(), c.expected) << toWire(c.expected).toStdString();
        EXPECT_EQ(summaries.first().isComplete(), c.complete) << toWire(c.expected).toStdString();
    }
    // With no tasks, finished and total are both zero. Comparing those alone would call the batch
    // complete, so the empty case needs its own answer.
    EXPECT_FALSE(FileTransferBatchSummary{}.isComplete());
    EXPECT_EQ(FileTransferBatchSummary{}.status(), S::queued);
}
