// The dashboard's rules over records: what the open conversation shows, which
// batch tasks come with it, launch file identities and the short labels.
#include "../widgets/view_fixtures.h"
#include "presentation/dashboard/dashboard_rules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::textMessage;
using test::transferTask;

// Checks the dashboard's rules as plain functions over records, with no window or controller
// behind them. The helpers build devices and groups whose names follow from their ids, and reduce
// a list of records to its ids in order, so that a comparison covers the order as well as the
// content. Some results are passed on as they are in use: the visible transfers go into the batch
// rule, and a resolved selection is resolved again. Only the launch file test touches the disk.
RemoteDevice device(const QString &id)
{
    RemoteDevice d;
    d.id = id;
    d.name = u"Device "_s + id;
    d.host = u"192.168.1.9"_s;
    d.port = 5000;
    return d;
}

// The name is derived from the id, so a test can tell a listed group from one made out of a
// message.
GroupConversation group(const QString &id)
{
    GroupConversation g;
    g.id = id;
    g.name = u"Group "_s + id;
    return g;
}

// Accepts a list of any record with an id, so messages and transfers share it.
QStringList ids(const auto &records)
{
    QStringList out;
    for (const auto &record : records)
        out.append(record.id);
    return out;
}

TEST(DashboardRulesTest, VisibleRecordsFollowTheOpenConversation)
{
    IncomingMessage direct = textMessage(u"direct"_s, u"hi"_s, false, u"a"_s);
    IncomingMessage otherDevice = textMessage(u"other"_s, u"hi"_s, false, u"b"_s);
    IncomingMessage inGroup = textMessage(u"inGroup"_s, u"hi"_s, false, u"a"_s);
    inGroup.groupId = u"g1"_s;
    // A group message its sender recorded carries the group's id as device id.
    IncomingMessage sentToGroup = textMessage(u"sentToGroup"_s, u"hi"_s, true, u"g1"_s);
    const QList<IncomingMessage> messages{direct, otherDevice, inGroup, sentToGroup};

    // With nothing selected there is no filter and all four messages are shown.
    EXPECT_EQ(ids(visibleMessages(messages, {})), ids(messages));
    // The message inGroup also comes from device a, but its group id keeps it out of the direct
    // conversation.
    EXPECT_EQ(ids(visibleMessages(messages, {device(u"a"_s), std::nullopt})),
              QStringList{u"direct"_s});
    // A group collects messages by either mark: inGroup through its group id, sentToGroup through
    // the device id that equals the group's id.
    EXPECT_EQ(ids(visibleMessages(messages, {std::nullopt, group(u"g1"_s)})),
              (QStringList{u"inGroup"_s, u"sentToGroup"_s}));

    FileTransferTask toA =
        transferTask(u"t1"_s, FileTransferDirection::send, FileTransferStatus::completed);
    toA.deviceId = u"a"_s;
    // A copy that still names device a as its target. The group id alone must take it out of the
    // direct conversation.
    FileTransferTask toGroup = toA;
    toGroup.id = u"t2"_s;
    toGroup.groupId = u"g1"_s;
    EXPECT_EQ(ids(visibleTransfers({toA, toGroup}, {device(u"a"_s), std::nullopt})),
              QStringList{u"t1"_s});
}

TEST(DashboardRulesTest, BatchContextBringsTheOtherDevicesOfAVisibleBatch)
{
    // Two devices per batch, so one visible task implies another that the open conversation would
    // not show by itself.
    const auto task = [](const QString &id, const QString &deviceId, const QString &batch,
                         FileTransferDirection direction) {
        FileTransferTask t = transferTask(id, direction, FileTransferStatus::transferring);
        t.deviceId = deviceId;
        t.batchId = batch;
        t.batchSize = 2;
        return t;
    };
    const FileTransferTask a1 = task(u"a1"_s, u"a"_s, u"b1"_s, FileTransferDirection::send);
    const FileTransferTask other1 = task(u"o1"_s, u"other"_s, u"b1"_s, FileTransferDirection::send);
    // Same batch id received from elsewhere: another context.
    const FileTransferTask incoming =
        task(u"in"_s, u"other"_s, u"b1"_s, FileTransferDirection::receive);
    const FileTransferTask unrelated =
        task(u"u"_s, u"other"_s, u"b2"_s, FileTransferDirection::send);
    FileTransferTask plain =
        transferTask(u"plain"_s, FileTransferDirection::send, FileTransferStatus::completed);
    plain.deviceId = u"a"_s;
    const QList<FileTransferTask> all{other1, incoming, a1, unrelated, plain};

    // The key joins batch id, direction and scope, where the scope is either direct or the group.
    // A task without a batch has no key and so can't pull others in.
    EXPECT_EQ(transferBatchContextKey(a1), u"b1|send|direct"_s);
    FileTransferTask grouped = a1;
    grouped.groupId = u"g"_s;
    EXPECT_EQ(transferBatchContextKey(grouped), u"b1|send|group:g"_s);
    EXPECT_FALSE(transferBatchContextKey(plain));

    // The open conversation with a shows a1 and plain. Of the rest only o1 has the key
    // b1|send|direct that a1 has; in differs by direction and u by batch. It is appended after the
    // visible tasks although it stands first in the full list.
    const QList<FileTransferTask> visible = visibleTransfers(all, {device(u"a"_s), std::nullopt});
    EXPECT_EQ(ids(visibleTransfersWithBatchContext(all, visible)),
              (QStringList{u"a1"_s, u"plain"_s, u"o1"_s}));
    // Without batches the visible list stands as it is.
    EXPECT_EQ(ids(visibleTransfersWithBatchContext(all, {plain})), QStringList{u"plain"_s});
}

TEST(DashboardRulesTest, SelectionIsLookedUpAgainById)
{
    RemoteDevice renamed = device(u"a"_s);
    renamed.name = u"Renamed"_s;
    const ConversationSelection open{device(u"a"_s), std::nullopt};
    // The id finds the current record, so a rename reaches the open conversation.
    const ConversationSelection again = resolveSelection(open, {renamed}, {});
    ASSERT_TRUE(again.device);
    EXPECT_EQ(again.device->name, u"Renamed"_s);
    // A device no longer listed stays open as it was last seen; a blocked one closes.
    const ConversationSelection gone = resolveSelection(again, {device(u"b"_s)}, {});
    ASSERT_TRUE(gone.device);
    EXPECT_EQ(gone.device->name, u"Renamed"_s);
    // The block wins over the list: the device is still listed here, yet the selection closes.
    EXPECT_TRUE(resolveSelection(again, {renamed}, {}, {u"a"_s}).isEmpty());
    // A group is treated more strictly than a device: once it is no longer listed, its
    // conversation closes.
    EXPECT_TRUE(resolveSelection({std::nullopt, group(u"g"_s)}, {}, {group(u"h"_s)}).isEmpty());
}

TEST(DashboardRulesTest, GroupTargetOfAMessage)
{
    const QDateTime now = QDateTime::currentDateTime();
    IncomingMessage message = textMessage(u"m"_s, u"hi"_s);
    EXPECT_FALSE(groupTargetForMessage(message, {}, {}, now));
    // A group id that matches no listed group is not enough by itself; there must be members to
    // make a group from.
    message.groupId = u"unknown"_s;
    EXPECT_FALSE(groupTargetForMessage(message, {}, {}, now));
    GroupMember member;
    member.id = u"peer-1"_s;
    message.groupMembers = {member};
    // With a member the group is made from the message: its id is the message's group id, and its
    // name is the name of the sending device.
    const auto made = groupTargetForMessage(message, {}, {}, now);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->id, u"unknown"_s);
    EXPECT_EQ(made->name, message.deviceName);
    EXPECT_EQ(made->members.size(), 1);
    // A listed group comes before one made from the message, so its own name is returned.
    EXPECT_EQ(groupTargetForMessage(message, {}, {group(u"unknown"_s)}, now)->name,
              u"Group unknown"_s);
}

TEST(DashboardRulesTest, LaunchFilesAreExistingFilesOnceEach)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.txt"_s);
    // Opening for writing creates the file, and the temporary object closes it again at the end of
    // the statement.
    QFile(a).open(QIODevice::WriteOnly);
    const QString link = dir.filePath(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(a, link));
    // Five entries leave one. The link, once its blanks are trimmed, resolves to a.txt; the folder
    // and the missing path are dropped; and the last entry repeats the first.
    const QStringList unique =
        sendableUniqueFiles({a, u"  "_s + link + u" "_s, dir.path(), dir.filePath(u"gone"_s), a});
    EXPECT_EQ(unique, QStringList{QFileInfo(a).canonicalFilePath()});
}

TEST(DashboardRulesTest, OnlyAnActiveVideoCallStaysMinimized)
{
    LanCallSession call;
    call.callId = u"c1"_s;
    // The starting point meets every condition: minimized, the same call id, video and active.
    // Each check below breaks one of them and must turn the answer to false.
    call.kind = LanCallKind::video;
    call.status = LanCallStatus::active;
    EXPECT_TRUE(isLanCallWindowMinimized(true, u"c1"_s, call));
    EXPECT_FALSE(isLanCallWindowMinimized(false, u"c1"_s, call));
    EXPECT_FALSE(isLanCallWindowMinimized(true, u"c2"_s, call));
    EXPECT_FALSE(isLanCallWindowMinimized(true, u"c1"_s, std::nullopt));
    for (const LanCallStatus status : {LanCallStatus::ringing, LanCallStatus::failed})
        EXPECT_FALSE(isLanCallWindowMinimized(true, u"c1"_s, call.copyWith(status)));
    call.kind = LanCallKind::audio;
    EXPECT_FALSE(isLanCallWindowMinimized(true, u"c1"_s, call));
}

TEST(DashboardRulesTest, ShortLabels)
{
    EXPECT_EQ(selectedFileSummary({u"/a/1.txt"_s, u"/a/2.txt"_s, u"3.txt"_s}),
              u"1.txt, 2.txt, 3.txt"_s);
    // Three names are shown and the rest counted, here 4 - 3 = 1. The first case has exactly three
    // and so gets no suffix.
    EXPECT_EQ(selectedFileSummary({u"1"_s, u"2"_s, u"3"_s, u"4"_s}), u"1, 2, 3 +1"_s);
    RemoteDevice nearby = device(u"n"_s);
    nearby.scheme = u"offline-nearby"_s;
    EXPECT_EQ(dashboardRouteLabel(nearby), u"Nearby"_s);
    EXPECT_EQ(dashboardRouteLabel(device(u"d"_s)), u"192.168.1.9:5000"_s);
    // Platform names are matched without regard to case, and an unknown one falls back to the
    // general devices icon.
    EXPECT_EQ(platformIcon(u"WINDOWS"_s), IconKind::desktop);
    EXPECT_EQ(platformIcon(u"plan9"_s), IconKind::devices);
    EXPECT_EQ(platformDisplayName(u"iOS"_s), u"iOS"_s);
    EXPECT_EQ(platformDisplayName(u"web"_s), u"Device"_s);
    // A warning of blanks alone counts as none, so no empty line is shown for it.
    EXPECT_FALSE(cleanNetworkWarning(u"   "_s));
    EXPECT_EQ(cleanNetworkWarning(u" Wi-Fi off "_s), u"Wi-Fi off"_s);
    EXPECT_EQ(countBadgeText(0), QString());
    EXPECT_EQ(countBadgeText(99), u"99"_s);
    EXPECT_EQ(countBadgeText(100), u"99+"_s);
    // Started takes precedence: when both flags are set the service counts as online.
    EXPECT_EQ(serviceState(true, true), ServiceState::online);
    EXPECT_EQ(serviceState(false, true), ServiceState::starting);
    EXPECT_EQ(serviceState(false, false), ServiceState::offline);
    // The limit itself is already wide, and widths are compared with their fraction, so 819.9 is
    // not rounded up to 820.
    EXPECT_TRUE(isWideWidth(820));
    EXPECT_FALSE(isWideWidth(819.9));
}

} // namespace
} // namespace vantrel
