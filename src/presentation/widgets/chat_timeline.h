// What a conversation's timeline shows, before any painting: messages, single
// transfers and batch summaries in one list, newest first, with the rules for
// sender runs, gaps and image galleries.
#pragma once

#include "domain/core/file_transfer_batch_summary.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/incoming_message.h"
#include "presentation/texts/transfer_strings.h"

#include <QDateTime>
#include <QList>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>

namespace vantrel {

struct ChatTimelineItem
{
    using Record = std::variant<IncomingMessage, FileTransferTask, FileTransferBatchSummary>;

    // Shared and never changed: a timeline of thousands of items is copied
    // on every update, and an item that did not change keeps its record.
    std::shared_ptr<const Record> record;
    QDateTime time;

    const IncomingMessage *message() const { return std::get_if<IncomingMessage>(record.get()); }
    const FileTransferTask *transfer() const { return std::get_if<FileTransferTask>(record.get()); }
    const FileTransferBatchSummary *batch() const
    {
        return std::get_if<FileTransferBatchSummary>(record.get());
    }

    // The message's or transfer's device id; "batch:" and the id for a batch.
    QString deviceId() const;
    // The group id of a message or transfer, a batch's conversation key.
    std::optional<QString> conversationKey() const;
    // An outbound message, or a transfer or batch sent from here.
    bool isOutgoing() const;
    // Unique within a timeline: the kind and the record's id.
    QString key() const;
    bool isImageMessage() const;

    bool operator==(const ChatTimelineItem &other) const
    {
        return time == other.time &&
               (record == other.record || (record && other.record && *record == *other.record));
    }
};

// The timeline of a conversation, newest first: every message; transfers
// that carry no media message's file; multi-item batches as one summary
// (titled `strings.selectedDevices()` when sent to several devices).
// Items equal to those of `previous` at the same distance from the oldest
// keep their records, so an update that adds a message copies none.
QList<ChatTimelineItem> composeTimeline(const QList<IncomingMessage> &messages,
                                        const QList<FileTransferTask> &transfers,
                                        const TransferStrings &strings,
                                        const QList<ChatTimelineItem> &previous = {});

// Same device, same conversation, same direction.
bool isSameSender(const ChatTimelineItem &a, const ChatTimelineItem &b);
// Whether the item at `index` (newest first) starts a run and shows the
// sender line: it is the oldest, or the next older item has another sender.
bool startsSenderRun(const QList<ChatTimelineItem> &items, qsizetype index);
// The gap between the item at `index` and the next older one: 4 within a
// sender's run, else 12.
int gapToOlder(const QList<ChatTimelineItem> &items, qsizetype index);
// The run of neighbouring image messages of one sender and conversation
// around `index`, oldest first; empty for an item that is no image message.
QList<IncomingMessage> imageGalleryFor(const QList<ChatTimelineItem> &items, qsizetype index);

// The link a message opens, if any. Only http, https and vantrel open from
// a message; a link message without a scheme is tried with "https://".
std::optional<QUrl> openableMessageUri(const IncomingMessage &message);

// "HH:MM" of the time in the local zone, 24-hour clock.
QString formatMessageTime(const QDateTime &time);
// "1:05" below one hour, "1:02:03" from one hour.
QString formatMediaDuration(qint64 milliseconds);

} // namespace vantrel
