#include "presentation/widgets/chat_timeline_model.h"

namespace vantrel {

void ChatTimelineModel::setItems(const QList<ChatTimelineItem> &newestFirst)
{
    const qsizetype count = newestFirst.size();
    QList<ChatTimelineRow> rows;
    rows.reserve(count);
    for (qsizetype row = 0; row < count; ++row) {
        const qsizetype index = count - 1 - row;
        rows.append(ChatTimelineRow{newestFirst[index], startsSenderRun(newestFirst, index),
                                    gapToOlder(newestFirst, index), 0});
    }
    _items = newestFirst;
    setRows(std::move(rows));
}

Qt::ItemFlags ChatTimelineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

} // namespace vantrel
