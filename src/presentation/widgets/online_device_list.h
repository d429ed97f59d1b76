// The list of online devices of the narrow layout: a header with the title,
// the send-to-several action and the online count (or this device's QR
// code), then one tile per device, or the empty state with the hotspot guide.
#pragma once

#include "domain/core/remote_device.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/transfer_recovery_panel.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QToolButton;

namespace vantrel {

class DeviceTileList;
class ElidedLabel;
class EmptyDeviceState;
class OnlineCountBadge;
class PageStack;
struct DeviceRow;

// The actions both device panels share.
struct DevicePanelCallbacks
{
    std::function<void(const RemoteDevice &device)> onSelectDevice;
    // Shows this device's connection QR code.
    std::function<void()> onShowLocalQr;
    PanelAction onRefreshDevices;
    // The desktop shows no hotspot controls; a platform with local-only
    // hotspots would use these.
    PanelAction onStartLocalOnlyHotspot;
    PanelAction onStopLocalOnlyHotspot;
    std::function<void()> onSendToMultipleDevices;
    std::function<bool(const QString &deviceId)> hasUnreadMessagesFor;
    // Registry only: start the operation and return at once.
    std::function<QCoro::Task<void>(QString deviceId)> onRemoveTrustedDevice;
    std::function<QCoro::Task<void>(QString deviceId)> onUnblockDevice;
};

// The online rows: selected by id, unread as the callback says.
QList<DeviceRow> onlineDeviceRows(const QList<RemoteDevice> &devices,
                                  const std::optional<RemoteDevice> &selected,
                                  const std::function<bool(const QString &)> &hasUnread);

class OnlineDeviceList : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QList<RemoteDevice> devices;
        std::optional<RemoteDevice> selectedDevice;
        TransferLanguage language = TransferLanguage::english;
        QString title;
        // The header offers the QR code instead of the count, and so does the
        // empty state.
        bool offersLocalQr = false;
        // Given while at least two devices are online.
        bool offersSendToMultipleDevices = false;
        bool isLocalOnlyHotspotBusy = false;
        std::optional<QString> localOnlyHotspotError;
    };

    explicit OnlineDeviceList(QWidget *parent = nullptr);

    void setCallbacks(DevicePanelCallbacks callbacks);
    void apply(const Model &model);

    DeviceTileList *tileList() const { return _tiles; }
    EmptyDeviceState *emptyState() const { return _empty; }
    OnlineCountBadge *countBadge() const { return _badge; }
    QPushButton *showQrButton() const { return _showQr; }
    QToolButton *sendToMultipleButton() const { return _sendToMultiple; }
    QString title() const;

private:
    DevicePanelCallbacks _callbacks;
    Model _model;
    ElidedLabel *_title;
    QToolButton *_sendToMultiple;
    OnlineCountBadge *_badge;
    QPushButton *_showQr;
    PageStack *_body;
    DeviceTileList *_tiles;
    EmptyDeviceState *_empty;
};

// The card a device panel stands on: the panel's only child, with a column
// for the header row and the body.
struct DevicePanelFrame
{
    QWidget *card;
    QVBoxLayout *column;
    QHBoxLayout *header;
};
DevicePanelFrame makeDevicePanelFrame(QWidget *panel);
// The upload button of the panels' headers.
QToolButton *makeSendToMultipleButton(QWidget *parent);

} // namespace vantrel
