// A list of device tiles (online, trusted or blocked devices), keyed by
// device, with the avatars read in the background.
#pragma once

#include "presentation/kit/keyed_scene_delegate.h"
#include "presentation/kit/scene_list_view.h"
#include "presentation/widgets/device_tiles.h"

#include <QHash>

namespace vantrel {

class ImageThumbnails;

class DeviceTileModel : public KeyedListModel<DeviceRow>
{
    Q_OBJECT

public:
    using KeyedListModel::KeyedListModel;
};

class DeviceTileList : public SceneListView
{
    Q_OBJECT

public:
    explicit DeviceTileList(QWidget *parent = nullptr);

    void setRows(QList<DeviceRow> rows, const TransferStrings &strings);
    const DeviceTileModel *tileModel() const { return _model; }
    std::shared_ptr<const Scene> sceneOf(int row) const;

    // As tall as its rows, up to a list's usual height: a list of two
    // devices does not hold a card taller than they are.
    QSize sizeHint() const override;

Q_SIGNALS:
    void selectRequested(const RemoteDevice &device);
    void removeTrustRequested(const QString &deviceId);
    void unblockRequested(const QString &deviceId);

private:
    QPixmap avatarFor(const DeviceRow &row) const;
    void onAction(const QModelIndex &index, int action);

    DeviceTileModel *_model;
    KeyedSceneDelegate<DeviceRow> *_delegate;
    ImageThumbnails *_avatars;
    TransferStrings _strings{TransferLanguage::english};
};

} // namespace vantrel
