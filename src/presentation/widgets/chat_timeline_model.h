// The timeline as rows of a list model, oldest at the top, keyed by record:
// a new timeline is merged into the rows in place (a new message inserts one
// row, a progress update changes one), so the list never rebuilds as a whole.
//
// Only the newest part of a long timeline is in the rows at first; older
// items join, a page at a time, as the reader scrolls towards them. Rows are
// measured when they join, so a conversation of ten thousand messages opens
// as fast as one of two hundred.
#pragma once

#include "presentation/kit/keyed_list_model.h"
#include "presentation/widgets/chat_timeline.h"

namespace vantrel {

struct ChatTimelineRow
{
    ChatTimelineItem item;
    // The row shows the sender line.
    bool startsRun = true;
    // Space above the row, towards the next older one.
    int gapAbove = 0;
    // Changes whenever the row must be painted anew.
    quint64 revision = 0;

    QString key() const { return item.key(); }
    bool sameAs(const ChatTimelineRow &other) const
    {
        return item == other.item && startsRun == other.startsRun && gapAbove == other.gapAbove;
    }
};

class ChatTimelineModel : public KeyedListModel<ChatTimelineRow>
{
    Q_OBJECT

public:
    static constexpr qsizetype kFirstRows = 200;
    static constexpr qsizetype kPageRows = 200;

    using KeyedListModel::KeyedListModel;

    // Merges the timeline (newest first) into the rows. The oldest row shown
    // stays the oldest row shown (new items join at the bottom).
    void setItems(const QList<ChatTimelineItem> &newestFirst);
    // The timeline as last set, newest first.
    const QList<ChatTimelineItem> &items() const { return _items; }
    // The row's index into items().
    qsizetype itemIndexOf(int row) const { return rowCount() - 1 - row; }
    // Older items not yet in the rows.
    qsizetype olderCount() const { return _items.size() - rowCount(); }
    // Adds up to `count` older items at the top; gives how many joined.
    qsizetype showOlder(qsizetype count = kPageRows);

    // Editable: a message's text opens for selection in place.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void showNewest(qsizetype count);

    QList<ChatTimelineItem> _items;
};

} // namespace vantrel
