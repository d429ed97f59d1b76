// The timeline as rows of a list model, oldest at the top, keyed by record:
// a new timeline is merged into the rows in place (a new message inserts one
// row, a progress update changes one), so the list never rebuilds as a whole.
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
    using KeyedListModel::KeyedListModel;

    // Merges the timeline (newest first) into the rows.
    void setItems(const QList<ChatTimelineItem> &newestFirst);
    // The timeline as last set, newest first.
    const QList<ChatTimelineItem> &items() const { return _items; }
    // The row's index into items().
    qsizetype itemIndexOf(int row) const { return _items.size() - 1 - row; }

    // Editable: a message's text opens for selection in place.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<ChatTimelineItem> _items;
};

} // namespace vantrel
