/*
 * Checks how messages and transfers become one timeline, how runs, gaps, galleries, links and
 * times are read from it, and how the list model turns successive timelines into row signals. The
 * records go through composeTimeline, and its result is compared by item keys. That list is newest
 * first while model rows run oldest first, so an index counts in opposite directions in the two
 * halves. The model tests feed one model several timelines in turn, and their spies keep adding
 * up, so a later count includes the earlier steps.
 */
#include "presentation/widgets/chat_timeline.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "view_fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Reduces a timeline to its keys, so one comparison covers both the order and which records were
// folded away. In the keys, m: marks a message, t: a single transfer and b: a batch.
QStringList keysOf(const QList<ChatTimelineItem> &items)
{
    QStringList keys;
    for (const ChatTimelineItem &item : items)
        keys.append(item.key());
    return keys;
}

// Items built here share batch-1, so those put into one list collapse into a single summary. The
// size stays 3 even where a test passes just two of the items.
FileTransferTask batchItem(const QString &id, const QString &deviceId, int index, int minute)
{
    FileTransferTask task =
        transferTask(id, FileTransferDirection::send, FileTransferStatus::queued, minute);
    task.deviceId = deviceId;
    task.deviceName = deviceId;
    task.batchId = u"batch-1"_s;
    task.batchIndex = index;
    task.batchSize = 3;
    return task;
}

} // namespace

TEST(ChatTimeline, MediaTransfersFoldIntoTheirMessageAndBatchesIntoOneSummary)
{
    const QList<IncomingMessage> messages{
        kindMessage(u"photo"_s, MessageKind::image, u"/recv/photo.jpg"_s, 1),
        // A text that happens to spell a path does not hide a transfer.
        kindMessage(u"words"_s, MessageKind::text, u"/recv/notes.txt"_s, 2),
    };
    // The transfer's path equals the image message's content, so the message stands for both and
    // no t:t-photo key appears below.
    FileTransferTask photoTransfer = transferTask(u"t-photo"_s, FileTransferDirection::receive,
                                                  FileTransferStatus::completed, 1);
    photoTransfer.localPath = u"/recv/photo.jpg"_s;
    FileTransferTask notes = transferTask(u"t-notes"_s, FileTransferDirection::receive,
                                          FileTransferStatus::completed, 3);
    notes.localPath = u"/recv/notes.txt"_s;
    // A batch of one item stays a single transfer.
    FileTransferTask single =
        transferTask(u"t-single"_s, FileTransferDirection::send, FileTransferStatus::queued, 4);
    single.batchId = u"batch-2"_s;
    single.batchSize = 1;
    const QList<FileTransferTask> transfers{photoTransfer,
                                            notes,
                                            single,
                                            batchItem(u"b1"_s, u"peer-1"_s, 1, 5),
                                            batchItem(u"b2"_s, u"peer-2"_s, 2, 6),
                                            batchItem(u"b3"_s, u"peer-2"_s, 3, 7)};
    const auto items = composeTimeline(messages, transfers, kEnglish);
    // The times run 5 for the batch, then 4, 3, 2 and 1. The single transfer is keyed by its own
    // id, not by batch-2.
    EXPECT_EQ(keysOf(items), (QStringList{u"b:batch-1"_s, u"t:t-single"_s, u"t:t-notes"_s,
                                          u"m:words"_s, u"m:photo"_s}))
        << "newest first; the batch takes its earliest item's time";
    // The three items go to two devices, and the title names neither of them.
    const FileTransferBatchSummary &batch = *items[0].batch();
    EXPECT_EQ(batch.title, u"Selected devices"_s);
    EXPECT_EQ(batch.itemCount, 3);
}

// A run or a gap is judged against the next index, which holds the older neighbour because the
// list is newest first.
TEST(ChatTimeline, SenderRunsAndGapsFollowDeviceConversationAndDirection)
{
    // Comes from the same device and direction as the three messages before it, so the group id
    // alone breaks the run at this point.
    IncomingMessage inGroup = textMessage(u"g"_s, u"in the group"_s, false, u"peer-1"_s, 4);
    inGroup.groupId = u"group-1"_s;
    // Both items carry minute 6, which puts the batch between the outgoing messages d at 5 and e
    // at 7 and splits what would otherwise be one run.
    FileTransferTask batch = batchItem(u"b1"_s, u"peer-1"_s, 1, 6);
    QList<FileTransferTask> transfers{batch, batchItem(u"b2"_s, u"peer-2"_s, 2, 6)};
    const QList<IncomingMessage> messages{
        textMessage(u"a"_s, u"one"_s, false, u"peer-1"_s, 1),
        textMessage(u"b"_s, u"two"_s, false, u"peer-1"_s, 2),
        textMessage(u"c"_s, u"three"_s, false, u"peer-1"_s, 3),
        inGroup,
        textMessage(u"d"_s, u"reply"_s, true, u"peer-1"_s, 5),
        textMessage(u"e"_s, u"after the batch"_s, true, u"peer-1"_s, 7),
    };
    const auto items = composeTimeline(messages, transfers, kEnglish);
    // The table below is read in parallel with the items, so the sequence has to match before the
    // loop indexes it.
    ASSERT_EQ(keysOf(items), (QStringList{u"m:e"_s, u"b:batch-1"_s, u"m:d"_s, u"m:g"_s, u"m:c"_s,
                                          u"m:b"_s, u"m:a"_s}));
    // A gap is 12 where the item starts a run, 4 inside a run, and 0 for the last item, which has
    // nothing older to stand apart from.
    const struct
    {
        bool startsRun;
        int gapToOlder;
    } expected[] = {
        {true, 12}, // e: a batch never shares a sender
        {true, 12}, // the batch
        {true, 12}, // d: outgoing after a group message
        {true, 12}, // g: same device, another conversation
        {false, 4}, // c: its run starts at a
        {false, 4}, // b
        {true, 0},  // a: the oldest
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(startsSenderRun(items, i), expected[i].startsRun) << i;
        EXPECT_EQ(gapToOlder(items, i), expected[i].gapToOlder) << i;
    }
}

TEST(ChatTimeline, AnUpdateKeepsTheRecordsOfUnchangedItemsAndRenewsChangedOnes)
{
    QList<IncomingMessage> messages{
        kindMessage(u"a"_s, MessageKind::text, u"first"_s, 1),
        kindMessage(u"b"_s, MessageKind::text, u"second"_s, 2),
        kindMessage(u"c"_s, MessageKind::text, u"third"_s, 3),
    };
    // Newest first, so c, b and a sit at 0, 1 and 2. Once d is added they move to 1, 2 and 3,
    // which is why the indexes compared below differ by one.
    const auto before = composeTimeline(messages, {}, kEnglish);
    messages[1].content = u"second, edited"_s;
    messages.append(kindMessage(u"d"_s, MessageKind::text, u"fourth"_s, 4));
    // Handing over the previous timeline is what lets unchanged items keep their records. The
    // edited message keeps its key m:b but gets a new record.
    const auto after = composeTimeline(messages, {}, kEnglish, before);

    ASSERT_EQ(keysOf(after), (QStringList{u"m:d"_s, u"m:c"_s, u"m:b"_s, u"m:a"_s}));
    EXPECT_EQ(after[3].record, before[2].record);
    EXPECT_EQ(after[1].record, before[0].record);
    EXPECT_NE(after[2].record, before[1].record);
    EXPECT_EQ(after[2].message()->content, u"second, edited"_s);
    // Equal content from another composition compares equal.
    EXPECT_EQ(composeTimeline(messages, {}, kEnglish), after);
}

// The items are i3, the text, i2 and i1 at indexes 0 to 3. Asking from either end of a run gives
// the whole run, the text between splits the images, and an item that is no image has an empty
// gallery.
TEST(ChatTimeline, ImageGalleriesAreRunsOfOneSendersImagesOldestFirst)
{
    const QList<IncomingMessage> messages{
        kindMessage(u"i1"_s, MessageKind::image, u"/a.jpg"_s, 1),
        kindMessage(u"i2"_s, MessageKind::image, u"/b.jpg"_s, 2),
        kindMessage(u"t"_s, MessageKind::text, u"between"_s, 3),
        kindMessage(u"i3"_s, MessageKind::image, u"/c.jpg"_s, 4),
    };
    const auto items = composeTimeline(messages, {}, kEnglish);
    const auto ids = [&](qsizetype index) {
        QStringList list;
        for (const IncomingMessage &m : imageGalleryFor(items, index))
            list.append(m.id);
        return list;
    };
    EXPECT_EQ(ids(0), QStringList{u"i3"_s});
    EXPECT_EQ(ids(1), QStringList{});
    EXPECT_EQ(ids(2), (QStringList{u"i1"_s, u"i2"_s}));
    EXPECT_EQ(ids(3), (QStringList{u"i1"_s, u"i2"_s}));
}

TEST(ChatTimeline, OnlyWebAndVantrelLinksOpenFromMessages)
{
    // A text opens only when its whole trimmed content is a link with a scheme, so a bare host or
    // a link inside a sentence does not. A link message without a scheme gets https in front, but
    // one with a foreign scheme is refused. Scheme and host come back in lower case.
    const struct
    {
        MessageKind kind;
        const char16_t *content;
        // Null means that the message must not open.
        const char16_t *opens;
    } cases[] = {
        {MessageKind::text, u"https://example.org/a?b=c", u"https://example.org/a?b=c"},
        {MessageKind::text, u"  HTTP://Example.org  ", u"http://example.org"},
        {MessageKind::text, u"example.org", nullptr},
        {MessageKind::text, u"see https://example.org", nullptr},
        {MessageKind::text, u"vantrel://connect?code=abc", u"vantrel://connect?code=abc"},
        {MessageKind::link, u"example.org/trip", u"https://example.org/trip"},
        {MessageKind::link, u"file:///etc/passwd", nullptr},
        {MessageKind::link, u"smb://server/share", nullptr},
        {MessageKind::link, u"javascript:alert(1)", nullptr},
        {MessageKind::link, u"two words", nullptr},
        {MessageKind::link, u"   ", nullptr},
        {MessageKind::image, u"/home/mia/photo.jpg", nullptr},
    };
    for (const auto &c : cases) {
        IncomingMessage message = kindMessage(u"m"_s, c.kind, QString::fromUtf16(c.content), 1);
        const auto url = openableMessageUri(message);
        if (c.opens) {
            // Stops here when no address came back, since the next line dereferences it.
            ASSERT_TRUE(url) << QString::fromUtf16(c.content).toStdString();
            EXPECT_EQ(url->toString(), QString::fromUtf16(c.opens));
        } else {
            EXPECT_FALSE(url) << QString::fromUtf16(c.content).toStdString();
        }
    }
}

TEST(ChatTimeline, DurationsAndTimesAsShown)
{
    // Durations are in milliseconds: 65'000 is 65 seconds, or 1:05, and 3'723'000 is 3600 + 120 +
    // 3 seconds, or 1:02:03. Hours appear only once there are some, and a negative length counts
    // as zero.
    EXPECT_EQ(formatMediaDuration(0), u"0:00"_s);
    EXPECT_EQ(formatMediaDuration(65'000), u"1:05"_s);
    EXPECT_EQ(formatMediaDuration(3'723'000), u"1:02:03"_s);
    EXPECT_EQ(formatMediaDuration(-5), u"0:00"_s);
    // Records hold UTC; screens show the local time.
    const QDateTime utc = QDateTime(QDate(2025, 3, 1), QTime(23, 5), Qt::UTC);
    // The expected text is converted with the machine's own zone, so the check holds wherever it
    // runs.
    EXPECT_EQ(formatMessageTime(utc), utc.toLocalTime().toString(u"HH:mm"_s));
    EXPECT_TRUE(formatMessageTime(QDateTime()).isEmpty());
}

TEST(ChatTimelineModel, ANewMessageInsertsOneRowAndAnUpdateChangesOne)
{
    ChatTimelineModel model;
    QList<IncomingMessage> messages;
    for (int i = 0; i < 50; ++i)
        messages.append(
            textMessage(u"m%1"_s.arg(i), u"text %1"_s.arg(i), i % 3 == 0, u"peer-1"_s, i));
    FileTransferTask task = reachableSend(u"t"_s, FileTransferStatus::transferring);
    task.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
    model.setItems(composeTimeline(messages, {task}, kEnglish));
    ASSERT_EQ(model.rowCount(), 51);

    // The spies are attached after the first fill, so its signals are not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    messages.append(textMessage(u"new"_s, u"newest"_s, false, u"peer-1"_s, 55));
    model.setItems(composeTimeline(messages, {task}, kEnglish));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last. The 51 rows were 0 to 50, so the
    // newest message lands at 51.
    EXPECT_EQ(inserted[0][1].toInt(), 51);
    EXPECT_EQ(inserted[0][2].toInt(), 51);
    // A row's run and gap depend on its older neighbour, so adding at the newest end leaves the
    // rows above untouched.
    EXPECT_EQ(changed.count(), 0) << "older rows keep their runs and gaps";

    // The key t:t stays the same while the content changes, so the row is updated in place rather
    // than removed and inserted again.
    task.transferredBytes = 768;
    model.setItems(composeTimeline(messages, {task}, kEnglish));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), model.rowOf(u"t:t"_s));
    EXPECT_EQ(inserted.count(), 1);

    // Takes out m10, going from 52 rows to 51. Since m9 is outgoing and m11 incoming, m11 can
    // begin a run now, so dataChanged may fire here too.
    messages.removeAt(10);
    model.setItems(composeTimeline(messages, {task}, kEnglish));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 51);
    EXPECT_EQ(reset.count(), 0);
}

TEST(ChatTimelineModel, LongTimelinesShowTheirNewestPageFirstAndKeepWhatWasShown)
{
    ChatTimelineModel model;
    QList<IncomingMessage> messages;
    for (int i = 0; i < 500; ++i)
        messages.append(textMessage(u"m%1"_s.arg(i), u"text"_s, false, u"peer-1"_s, i % 60));
    // The minute wraps at 60, so a day is added for each full 60 messages to keep times rising
    // with the index: m59 is minute 59 of day 0, m60 minute 0 of day 1.
    for (int i = 0; i < 500; ++i)
        messages[i].receivedAt = messages[i].receivedAt.addDays(i / 60);
    model.setItems(composeTimeline(messages, {}, kEnglish));
    ASSERT_EQ(model.rowCount(), ChatTimelineModel::kFirstRows);
    // The 500 messages less the 300 held back leave m300 to m499 on screen.
    EXPECT_EQ(model.olderCount(), 300);
    EXPECT_EQ(model.rowAt(model.rowCount() - 1).key(), u"m:m499"_s);
    EXPECT_EQ(model.rowAt(0).key(), u"m:m300"_s);
    // Row 0 is m300, and m299 from the same sender precedes it although it is not shown.
    EXPECT_FALSE(model.rowAt(0).startsRun) << "runs are judged on the whole timeline";

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Returns how many rows were added. They go in above the shown ones as rows 0 to kPageRows -
    // 1, and a request beyond what is left is cut down to the remainder, then to 0.
    EXPECT_EQ(model.showOlder(), ChatTimelineModel::kPageRows);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), ChatTimelineModel::kPageRows - 1);
    EXPECT_EQ(model.showOlder(1000), 300 - ChatTimelineModel::kPageRows);
    EXPECT_EQ(model.showOlder(), 0);

    // A new message joins at the bottom; the oldest row shown stays.
    messages.append(textMessage(u"new"_s, u"newest"_s, false, u"peer-1"_s, 59));
    // The last message so far is on day 8 (499 / 60), so 30 days makes this one the newest.
    messages.last().receivedAt = messages.last().receivedAt.addDays(30);
    model.setItems(composeTimeline(messages, {}, kEnglish));
    EXPECT_EQ(model.rowCount(), 501);
    EXPECT_EQ(model.rowAt(0).key(), u"m:m0"_s);
    // Maps a row back to the newest-first list: the oldest of 501 items is row 0 there but index
    // 500 here.
    EXPECT_EQ(model.itemIndexOf(0), 500);
}
