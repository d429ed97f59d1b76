#include "presentation/widgets/chat_timeline_model.h"

namespace vantrel {

void ChatTimelineModel::setItems(const QList<ChatTimelineItem> &newestFirst)
{
    // Keep showing down from the oldest row shown; a first timeline, or one
    // that lost that row, starts with its newest page.
    qsizetype shown = std::min<qsizetype>(kFirstRows, newestFirst.size());
    if (rowCount() > 0) {
        const QString oldest = rowAt(0).key();
        for (qsizetype i = newestFirst.size() - 1; i >= 0; --i) {
            if (newestFirst[i].key() == oldest) {
                shown = i + 1;
                break;
            }
        }
        shown = std::max(shown, std::min<qsizetype>(rowCount(), newestFirst.size()));
    }
    _items = newestFirst;
    showNewest(shown);
}

qsizetype ChatTimelineModel::showOlder(qsizetype count)
{
    const qsizetype before = rowCount();
    showNewest(std::min(_items.size(), before + std::max<qsizetype>(0, count)));
    return rowCount() - before;
}

void ChatTimelineModel::showNewest(qsizetype count)
{
    // Read-only: the list is shared with the caller's copy, and a mutable
    // index would copy all of it.
    const QList<ChatTimelineItem> &items = _items;
    QList<ChatTimelineRow> rows;
    rows.reserve(count);
    for (qsizetype row = 0; row < count; ++row) {
        const qsizetype index = count - 1 - row;
        rows.append(ChatTimelineRow{items[index], startsSenderRun(items, index),
                                    gapToOlder(items, index), 0});
    }
    setRows(std::move(rows));
}

Qt::ItemFlags ChatTimelineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

} // namespace vantrel
