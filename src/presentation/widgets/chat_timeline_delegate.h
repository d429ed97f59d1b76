// Paints the timeline's rows from scenes, kept while their row and width are
// unchanged. Heights are remembered for every row and scenes for the rows
// seen last, so laying out ten thousand rows after a change costs lookups.
#pragma once

#include "presentation/kit/scene_list_view.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "presentation/widgets/timeline_bubbles.h"

#include <QCache>
#include <QHash>

namespace vantrel {

class ChatTimelineDelegate : public SceneItemDelegate
{
    Q_OBJECT

public:
    using Environment = std::function<const TimelineEnvironment &()>;
    // Called before a row is painted: pictures and players are started here,
    // for the rows someone can see.
    using PaintHook = std::function<void(const ChatTimelineRow &row)>;

    ChatTimelineDelegate(SceneListView *view, const ChatTimelineModel *model,
                         Environment environment, PaintHook beforePaint);

    std::shared_ptr<const Scene> scene(const QModelIndex &index, int width) const override;
    int height(const QModelIndex &index, int width) const override;
    QColor textBackground(const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Forgets every scene and height (the language or the environment changed).
    void clear();

    static constexpr int kSceneCapacity = 600;

private:
    struct Cached
    {
        quint64 revision;
        int width;
        std::shared_ptr<const Scene> scene;
    };
    struct Height
    {
        quint64 revision;
        int width;
        int height;
    };

    const ChatTimelineModel *_model;
    Environment _environment;
    PaintHook _beforePaint;
    mutable QCache<QString, Cached> _scenes;
    mutable QHash<QString, Height> _heights;
};

} // namespace vantrel
