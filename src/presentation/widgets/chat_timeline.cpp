/*
 * Builds a conversation's newest-first timeline from separate lists of messages and transfers, and
 * answers questions about neighbouring rows, links and time labels. composeTimeline filters out
 * duplicate transfers, summarizes batches, sorts everything by time and then wraps each record in
 * a shared item, reusing records of the earlier timeline where they match. The run, gap and
 * gallery helpers work on that finished list and depend on its order, since they take index + 1 to
 * be the next older item. Nothing here keeps state between calls.
 */
#include "presentation/widgets/chat_timeline.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

bool isMediaKind(MessageKind kind)
{
    return kind == MessageKind::image || kind == MessageKind::audio || kind == MessageKind::video;
}

// Handed to summarizeFileTransferBatches as its retry predicate. Any other status rules a task
// out, even when canRetrySend() is true.
bool isRetryable(const FileTransferTask &task)
{
    return (task.status == FileTransferStatus::failed ||
            task.status == FileTransferStatus::rejected) &&
           task.canRetrySend();
}

// Narrower than isSameSender: the neighbour must also be an image message, so a transfer or a text
// between two pictures ends the gallery.
bool sameImageGalleryItem(const ChatTimelineItem &item, const IncomingMessage &anchor)
{
    const IncomingMessage *message = item.message();
    return message && message->kind == MessageKind::image && message->deviceId == anchor.deviceId &&
           message->groupId == anchor.groupId && message->isOutbound == anchor.isOutbound;
}

} // namespace

QString ChatTimelineItem::deviceId() const
{
    // The item must hold a record: once message and transfer are ruled out, batch() is
    // dereferenced without a check. The same holds for the accessors below.
    if (const IncomingMessage *m = message())
        return m->deviceId;
    if (const FileTransferTask *t = transfer())
        return t->deviceId;
    // The prefix keeps batch ids apart from device ids, so a summary does not join the sender run
    // of the messages next to it.
    return u"batch:"_s + batch()->batchId;
}

std::optional<QString> ChatTimelineItem::conversationKey() const
{
    if (const IncomingMessage *m = message())
        return m->groupId;
    if (const FileTransferTask *t = transfer())
        return t->groupId;
    return batch()->conversationId;
}

bool ChatTimelineItem::isOutgoing() const
{
    if (const IncomingMessage *m = message())
        return m->isOutbound;
    if (const FileTransferTask *t = transfer())
        return t->direction == FileTransferDirection::send;
    return batch()->direction == FileTransferDirection::send;
}

// The prefix keeps records of different kinds apart when their ids coincide: message 7 gives "m:7"
// and transfer 7 gives "t:7". The delegate's caches rely on this key.
QString ChatTimelineItem::key() const
{
    if (const IncomingMessage *m = message())
        return u"m:"_s + m->id;
    if (const FileTransferTask *t = transfer())
        return u"t:"_s + t->id;
    return u"b:"_s + batch()->batchId;
}

bool ChatTimelineItem::isImageMessage() const
{
    const IncomingMessage *m = message();
    return m && m->kind == MessageKind::image;
}

QList<ChatTimelineItem> composeTimeline(const QList<IncomingMessage> &messages,
                                        const QList<FileTransferTask> &transfers,
                                        const TransferStrings &strings,
                                        const QList<ChatTimelineItem> &previous)
{
    // Paths are matched as exact strings against the content of media messages, so a file shown by
    // its message does not get a second row as a transfer.
    QSet<QString> mediaPaths;
    for (const IncomingMessage &message : messages) {
        if (isMediaKind(message.kind))
            mediaPaths.insert(message.content);
    }
    QList<FileTransferTask> kept;
    kept.reserve(transfers.size());
    for (const FileTransferTask &task : transfers) {
        if (!task.localPath || !mediaPaths.contains(*task.localPath))
            kept.append(task);
    }
    // Summaries are made from the kept tasks, so a transfer already dropped for its media message
    // is not counted in them.
    const QList<FileTransferBatchSummary> summaries =
        summarizeFileTransferBatches(kept, isRetryable, strings.selectedDevices());
    QSet<QString> summarized;
    for (const FileTransferBatchSummary &summary : summaries)
        summarized.insert(summary.batchId);

    // Sorted as (time, source) pairs first: moving whole records while
    // sorting would cost more than the rest of the composition.
    // (Times are compared as QDateTime: times of one zone compare without
    // a conversion each.)
    struct Entry
    {
        const QDateTime *time;
        qsizetype source;
    };
    // One index space covers all three sources. With 3 messages and 2 summaries, sources 0 to 2
    // are messages, 3 and 4 summaries, and 5 onwards kept transfers. The entries point into these
    // lists, which must stay unchanged until the items are built.
    QList<Entry> order;
    order.reserve(messages.size() + summaries.size() + kept.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        order.append(Entry{&messages[i].receivedAt, i});
    const qsizetype summaryBase = messages.size();
    for (qsizetype i = 0; i < summaries.size(); ++i)
        order.append(Entry{&summaries[i].createdAt, summaryBase + i});
    const qsizetype transferBase = summaryBase + summaries.size();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const FileTransferTask &task = kept[i];
        // A batch id alone does not hide a task; it keeps its own row unless a summary for that
        // batch exists.
        if (!task.batchId || !summarized.contains(*task.batchId))
            order.append(Entry{&task.createdAt, transferBase + i});
    }
    // The swapped comparison puts the newest first. Being stable, the sort leaves equal times in
    // source order: messages, then summaries, then transfers.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry &a, const Entry &b) { return *b.time < *a.time; });
    // Built from the oldest end, where an earlier timeline lines up with
    // this one when newer items joined.
    const auto itemFor = [&](const Entry &entry, const ChatTimelineItem *earlier) {
        const auto reuse = [&](const auto &record, const QDateTime &time) {
            using Kind = std::decay_t<decltype(record)>;
            // Only the one item at the same position is tried, with no search. If it is of another
            // kind, get_if gives null and a new record is made.
            if (earlier) {
                const Kind *same = std::get_if<Kind>(earlier->record.get());
                if (same && *same == record)
                    return *earlier;
            }
            return ChatTimelineItem{std::make_shared<const ChatTimelineItem::Record>(record), time};
        };
        if (entry.source < summaryBase) {
            const IncomingMessage &message = messages[entry.source];
            return reuse(message, message.receivedAt);
        }
        if (entry.source < transferBase) {
            const FileTransferBatchSummary &summary = summaries[entry.source - summaryBase];
            return reuse(summary, summary.createdAt);
        }
        const FileTransferTask &task = kept[entry.source - transferBase];
        return reuse(task, task.createdAt);
    };
    const qsizetype count = order.size();
    QList<ChatTimelineItem> items(count);
    for (qsizetype fromOldest = 0; fromOldest < count; ++fromOldest) {
        // Counted from the oldest end, 3 previous items and 4 current ones pair up as 0, 1 and 2,
        // and the new message at 3 gets null. An item inserted in the middle shifts the newer
        // ones, which costs copies but still gives the right list.
        const ChatTimelineItem *earlier =
            fromOldest < previous.size() ? &previous[previous.size() - 1 - fromOldest] : nullptr;
        items[count - 1 - fromOldest] = itemFor(order[count - 1 - fromOldest], earlier);
    }
    return items;
}

bool isSameSender(const ChatTimelineItem &a, const ChatTimelineItem &b)
{
    return a.deviceId() == b.deviceId() && a.conversationKey() == b.conversationKey() &&
           a.isOutgoing() == b.isOutgoing();
}

bool startsSenderRun(const QList<ChatTimelineItem> &items, qsizetype index)
{
    if (index + 1 >= items.size())
        return true;
    return !isSameSender(items[index], items[index + 1]);
}

int gapToOlder(const QList<ChatTimelineItem> &items, qsizetype index)
{
    if (index + 1 >= items.size())
        return 0;
    return isSameSender(items[index], items[index + 1]) ? 4 : 12;
}

QList<IncomingMessage> imageGalleryFor(const QList<ChatTimelineItem> &items, qsizetype index)
{
    if (index < 0 || index >= items.size() || !items[index].isImageMessage())
        return {};
    const IncomingMessage &anchor = *items[index].message();
    // With matching images at 2, 3 and 4 and index 3, newest becomes 2 and oldest 4, and the
    // gallery lists 4, 3, 2.
    qsizetype newest = index;
    while (newest > 0 && sameImageGalleryItem(items[newest - 1], anchor))
        --newest;
    qsizetype oldest = index;
    while (oldest + 1 < items.size() && sameImageGalleryItem(items[oldest + 1], anchor))
        ++oldest;
    QList<IncomingMessage> gallery;
    for (qsizetype i = oldest; i >= newest; --i)
        gallery.append(*items[i].message());
    return gallery;
}

std::optional<QUrl> openableMessageUri(const IncomingMessage &message)
{
    const QString text = message.content.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QStringList allowed{u"http"_s, u"https"_s, u"vantrel"_s};
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QString scheme = url.scheme().toLower();
        if (!allowed.contains(scheme))
            return std::nullopt;
        // A web address needs a host; a vantrel link may come without one.
        if (scheme != u"vantrel"_s && url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    // "example.com/a" opens as https only in a link message; in other kinds it stays plain text.
    if (message.kind == MessageKind::link) {
        const QUrl web(u"https://"_s + text, QUrl::StrictMode);
        if (web.isValid() && !web.host().isEmpty())
            return web;
    }
    return std::nullopt;
}

QString formatMessageTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return time.toLocalTime().toString(u"HH:mm"_s);
}

QString formatMediaDuration(qint64 milliseconds)
{
    // Negative lengths count as 0 and part seconds are cut: 65999 ms gives 65 s, shown as "1:05".
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 rest = seconds % 60;
    if (hours > 0) {
        return u"%1:%2:%3"_s.arg(hours)
            .arg(minutes, 2, 10, QChar(u'0'))
            .arg(rest, 2, 10, QChar(u'0'));
    }
    return u"%1:%2"_s.arg(seconds / 60).arg(rest, 2, 10, QChar(u'0'));
}

} // namespace vantrel
