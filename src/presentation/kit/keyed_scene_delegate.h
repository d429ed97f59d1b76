// The delegate of a list of keyed rows painted from scenes: a row's scene is
// built once per revision and width and kept by the row's key.
#pragma once

#include "presentation/kit/keyed_list_model.h"
#include "presentation/kit/scene_list_view.h"

#include <QHash>
#include <functional>
#include <memory>

namespace vantrel {

template<typename Row> class KeyedSceneDelegate : public SceneItemDelegate
{
public:
    using Build = std::function<Scene(const Row &row, int width)>;

    KeyedSceneDelegate(SceneListView *view, const KeyedListModel<Row> *model, Build build)
        : SceneItemDelegate(view), _model(model), _build(std::move(build))
    {
    }

    std::shared_ptr<const Scene> scene(const QModelIndex &index, int width) const override
    {
        if (!index.isValid() || index.row() >= _model->rowCount())
            return std::make_shared<const Scene>();
        const Row &row = _model->rowAt(index.row());
        const auto it = _cache.constFind(row.key());
        if (it != _cache.constEnd() && it->revision == row.revision && it->width == width)
            return it->scene;
        auto built = std::make_shared<const Scene>(_build(row, width));
        _cache.insert(row.key(), Cached{row.revision, width, built});
        return built;
    }

    // Forgets every scene (the texts' language changed).
    void clear() { _cache.clear(); }

private:
    struct Cached
    {
        quint64 revision;
        int width;
        std::shared_ptr<const Scene> scene;
    };
    const KeyedListModel<Row> *_model;
    Build _build;
    mutable QHash<QString, Cached> _cache;
};

} // namespace vantrel
