/*
 * Shows device rows as painted tiles and turns clicks on them into signals. Rows enter through
 * setRows() into the model, and the delegate builds a scene from a row, the current strings and
 * its avatar. An avatar that is not ready leaves the tile without a picture; when it loads, the
 * rows using that path are touched so that they are built again with it.
 */
#include "presentation/widgets/device_tile_list.h"

#include "presentation/widgets/image_thumbnails.h"

using namespace Qt::StringLiterals;

namespace vantrel {

// The delegate takes _model, so the model must be declared, and thereby initialised, before it.
// The lambda reads _strings and _avatars through `this` when a tile is built, so it uses their
// values of that moment.
DeviceTileList::DeviceTileList(QWidget *parent)
    : SceneListView(parent), _model(new DeviceTileModel(this)),
      _delegate(new KeyedSceneDelegate<DeviceRow>(this, _model,
                                                  [this](const DeviceRow &row, int width) {
                                                      return buildDeviceTile(row, width, _strings,
                                                                             avatarFor(row));
                                                  })),
      _avatars(new ImageThumbnails(this))
{
    setObjectName(u"deviceTiles"_s);
    setModel(_model);
    setSceneDelegate(_delegate);
    setStyleSheet(u"QListView { background: transparent; }"_s);
    viewport()->setAutoFillBackground(false);
    connect(this, &SceneListView::actionTriggered, this, &DeviceTileList::onAction);
    connect(_avatars, &ImageThumbnails::loaded, this, [this](const QString &path) {
        // The loop does not stop at the first match, since several rows may use one path. The path
        // is trimmed as in avatarFor(), otherwise it would not equal the one requested there.
        for (const DeviceRow &row : _model->rows()) {
            if (row.device &&
                row.device->avatarImageCachePath.value_or(QString()).trimmed() == path)
                _model->touch(row.key());
        }
    });
}

void DeviceTileList::setRows(QList<DeviceRow> rows, const TransferStrings &strings)
{
    // Language is not part of a row, so the model's comparison would miss this change. The new
    // strings are stored first, then the old scenes dropped and the rows touched.
    if (strings.language() != _strings.language()) {
        _strings = strings;
        _delegate->clear();
        _model->touchAll();
    }
    _model->setRows(std::move(rows));
    // sizeHint() depends on the rows, so the layout has to ask for it again.
    updateGeometry();
}

QSize DeviceTileList::sizeHint() const
{
    const QSize usual = SceneListView::sizeHint();
    // The frame is taken off the limit and added back to the result. Rows of 152 pixels in a
    // 1-pixel frame give 154, unless the usual height is smaller.
    const int frame = 2 * frameWidth();
    const int rows = frame + rowsHeight(rowWidth(), usual.height() - frame);
    return {usual.width(), std::min(usual.height(), rows)};
}

std::shared_ptr<const Scene> DeviceTileList::sceneOf(int row) const
{
    return _delegate->scene(_model->index(row), rowWidth());
}

QPixmap DeviceTileList::avatarFor(const DeviceRow &row) const
{
    // Trusted rows may carry a device too, but get no picture.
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
    // A pending or failed picture gives a null pixmap, and the tile is drawn without it.
    return entry.state == ImageThumbnails::Entry::State::ready ? entry.pixmap : QPixmap();
}

void DeviceTileList::onAction(const QModelIndex &index, int action)
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return;
    // A copy, so the device passed to a slot stays valid even if that slot replaces the rows.
    const DeviceRow row = _model->rowAt(index.row());
    switch (action) {
    case deviceSelect:
        // A trusted row has no device while offline, and then there is nothing to select.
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
