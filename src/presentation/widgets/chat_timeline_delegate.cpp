/*
 * Supplies the scene, height and text background of each timeline row and caches the first two by
 * the row's key. A cached entry counts only while both the row's revision and the width match.
 * Building a scene also records its height, so height() can often answer without a scene.
 */
#include "presentation/widgets/chat_timeline_delegate.h"

namespace vantrel {

ChatTimelineDelegate::ChatTimelineDelegate(SceneListView *view, const ChatTimelineModel *model,
                                           Environment environment, PaintHook beforePaint)
    : SceneItemDelegate(view), _model(model), _environment(std::move(environment)),
      _beforePaint(std::move(beforePaint)), _scenes(kSceneCapacity)
{
}

std::shared_ptr<const Scene> ChatTimelineDelegate::scene(const QModelIndex &index, int width) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return std::make_shared<const Scene>();
    const ChatTimelineRow &row = _model->rowAt(index.row());
    const QString key = row.item.key();
    // The caller gets a shared pointer, so its scene outlives the cache entry. A row has one entry
    // per key: going from width 400 to 500 replaces it.
    if (const Cached *cached = _scenes.object(key)) {
        if (cached->revision == row.revision && cached->width == width)
            return cached->scene;
    }
    auto built = std::make_shared<const Scene>(buildTimelineRow(row, width, _environment()));
    _scenes.insert(key, new Cached{row.revision, width, built});
    // Rounded up so that a scene 40.2 high gets 41 and is not cut off.
    _heights.insert(key, Height{row.revision, width, int(std::ceil(built->size.height()))});
    return built;
}

int ChatTimelineDelegate::height(const QModelIndex &index, int width) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return 0;
    const ChatTimelineRow &row = _model->rowAt(index.row());
    const auto it = _heights.constFind(row.item.key());
    if (it != _heights.constEnd() && it->revision == row.revision && it->width == width)
        return it->height;
    return int(std::ceil(scene(index, width)->size.height()));
}

QColor ChatTimelineDelegate::textBackground(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return QColor();
    return bubble::fillFor(_model->rowAt(index.row()).item.isOutgoing());
}

void ChatTimelineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The hook runs ahead of the base class's painting, and only for a row the model still has.
    if (_beforePaint && index.isValid() && index.row() < _model->rowCount())
        _beforePaint(_model->rowAt(index.row()));
    SceneItemDelegate::paint(painter, option, index);
}

// Needed when what _environment() returns changes, because the cache checks compare only revision
// and width and would keep serving the old scenes.
void ChatTimelineDelegate::clear()
{
    _scenes.clear();
    _heights.clear();
}

} // namespace vantrel
