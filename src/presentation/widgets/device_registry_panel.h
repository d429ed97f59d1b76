// The device registry of the wide layout: three tabs (online, trusted,
// blocked) with their counts, and the rows of the current tab. A trusted
// device that is online selects its live device; removing a trust or
// unblocking starts the operation and the row changes with the lists.
#pragma once

#include "domain/core/trusted_device.h"
#include "presentation/widgets/online_device_list.h"
#include "presentation/widgets/registry_segmented_control.h"

namespace vantrel {

class EmptyRegistryState;

// The trusted rows, each with its online counterpart (by id; a later online
// device with the same id wins).
QList<DeviceRow> trustedDeviceRows(const QList<TrustedDevice> &trusted,
                                   const QList<RemoteDevice> &online,
                                   const std::optional<RemoteDevice> &selected);
QList<DeviceRow> blockedDeviceRows(const QList<RemoteDevice> &blocked);

class DeviceRegistryPanel : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QList<RemoteDevice> devices;
        QList<TrustedDevice> trustedDevices;
        QList<RemoteDevice> blockedDevices;
        std::optional<RemoteDevice> selectedDevice;
        DeviceRegistryTab tab = DeviceRegistryTab::online;
        TransferLanguage language = TransferLanguage::english;
        // Given while at least two devices are online; shown on the online tab.
        bool offersSendToMultipleDevices = false;
        bool isLocalOnlyHotspotBusy = false;
        std::optional<QString> localOnlyHotspotError;
    };

    explicit DeviceRegistryPanel(QWidget *parent = nullptr);

    void setCallbacks(DevicePanelCallbacks callbacks,
                      std::function<void(DeviceRegistryTab)> onTabChanged);
    void apply(const Model &model);

    RegistrySegmentedControl *segments() const { return _segments; }
    DeviceTileList *tileList() const { return _tiles; }
    EmptyDeviceState *emptyDeviceState() const { return _emptyDevices; }
    EmptyRegistryState *emptyRegistryState() const { return _emptyRegistry; }
    QToolButton *sendToMultipleButton() const { return _sendToMultiple; }
    // What the body shows now.
    QWidget *currentBody() const;

private:
    DevicePanelCallbacks _callbacks;
    std::function<void(DeviceRegistryTab)> _onTabChanged;
    Model _model;
    RegistrySegmentedControl *_segments;
    QToolButton *_sendToMultiple;
    PageStack *_body;
    DeviceTileList *_tiles;
    EmptyDeviceState *_emptyDevices;
    EmptyRegistryState *_emptyRegistry;
};

} // namespace vantrel
