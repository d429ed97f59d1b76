#include "presentation/widgets/device_tile_list.h"

#include "presentation/widgets/image_thumbnails.h"

using namespace Qt::StringLiterals;

namespace vantrel {

class DeviceTileList::Delegate : public SceneItemDelegate
{
public:
    Delegate(DeviceTileList *list) : SceneItemDelegate(list), _list(list) {}

    std::shared_ptr<const Scene> scene(const QModelIndex &index, int width) const override
    {
        if (!index.isValid() || index.row() >= _list->_model->rowCount())
            return std::make_shared<const Scene>();
        const DeviceRow &row = _list->_model->rowAt(index.row());
        const auto it = _cache.constFind(row.key());
        if (it != _cache.constEnd() && it->revision == row.revision && it->width == width)
            return it->scene;
        auto built = std::make_shared<const Scene>(
            buildDeviceTile(row, width, _list->_strings, _list->avatarFor(row)));
        _cache.insert(row.key(), Cached{row.revision, width, built});
        return built;
    }

    void clear() { _cache.clear(); }

private:
    struct Cached
    {
        quint64 revision;
        int width;
        std::shared_ptr<const Scene> scene;
    };
    DeviceTileList *_list;
    mutable QHash<QString, Cached> _cache;
};

DeviceTileList::DeviceTileList(QWidget *parent)
    : SceneListView(parent), _model(new DeviceTileModel(this)), _delegate(new Delegate(this)),
      _avatars(new ImageThumbnails(this))
{
    setModel(_model);
    setSceneDelegate(_delegate);
    setStyleSheet(u"QListView { background: transparent; }"_s);
    viewport()->setAutoFillBackground(false);
    connect(this, &SceneListView::actionTriggered, this, &DeviceTileList::onAction);
    connect(_avatars, &ImageThumbnails::loaded, this, [this](const QString &path) {
        for (const DeviceRow &row : _model->rows()) {
            if (row.device &&
                row.device->avatarImageCachePath.value_or(QString()).trimmed() == path)
                _model->touch(row.key());
        }
    });
}

void DeviceTileList::setRows(QList<DeviceRow> rows, const TransferStrings &strings)
{
    if (strings.language() != _strings.language()) {
        _strings = strings;
        _delegate->clear();
        _model->touchAll();
    }
    _model->setRows(std::move(rows));
}

std::shared_ptr<const Scene> DeviceTileList::sceneOf(int row) const
{
    return _delegate->scene(_model->index(row), rowWidth());
}

QPixmap DeviceTileList::avatarFor(const DeviceRow &row) const
{
    if (row.kind != DeviceRow::Kind::online || !row.device)
        return {};
    const QString path = row.device->avatarImageCachePath.value_or(QString()).trimmed();
    if (path.isEmpty())
        return {};
    // A new avatar version is a new picture, even at the same path.
    const QString key = u"online-device-avatar-image-"_s + row.device->id + u'-' +
                        row.device->avatarImageVersion.value_or(path);
    const ImageThumbnails::Entry entry = _avatars->request(path, QSize(44, 44), devicePixelRatioF(),
                                                           ImageThumbnails::Fit::square, key);
    return entry.state == ImageThumbnails::Entry::State::ready ? entry.pixmap : QPixmap();
}

void DeviceTileList::onAction(const QModelIndex &index, int action)
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return;
    const DeviceRow row = _model->rowAt(index.row());
    switch (action) {
    case deviceSelect:
        if (row.device)
            Q_EMIT selectRequested(*row.device);
        break;
    case deviceRemoveTrust:
        Q_EMIT removeTrustRequested(row.id());
        break;
    case deviceUnblock:
        Q_EMIT unblockRequested(row.id());
        break;
    default:
        break;
    }
}

} // namespace vantrel
