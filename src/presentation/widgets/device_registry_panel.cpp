/*
 * Builds a card with three device tabs and fills it from a model handed in as a whole. Data flows
 * down through apply(), which turns the current tab's devices into rows for one shared tile list,
 * or shows an empty page when there are none. User actions flow up from the child widgets through
 * the stored callbacks. The panel does not change its lists when an action fires: a new tab or a
 * removed device appears with the next apply().
 */
#include "presentation/widgets/device_registry_panel.h"

#include "presentation/kit/page_stack.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/device_tile_list.h"
#include "presentation/widgets/empty_device_state.h"
#include "presentation/widgets/empty_registry_state.h"

#include <QHBoxLayout>
#include <QHash>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

QList<DeviceRow> trustedDeviceRows(const QList<TrustedDevice> &trusted,
                                   const QList<RemoteDevice> &online,
                                   const std::optional<RemoteDevice> &selected)
{
    // Indexing the online devices by id makes each trusted device one lookup instead of a scan.
    // QHash::insert replaces an existing entry, which is how the later duplicate wins.
    QHash<QString, RemoteDevice> onlineById;
    for (const RemoteDevice &device : online)
        onlineById.insert(device.id, device);
    QList<DeviceRow> rows;
    rows.reserve(trusted.size());
    for (const TrustedDevice &device : trusted) {
        DeviceRow row;
        row.kind = DeviceRow::Kind::trusted;
        row.trusted = device;
        const auto it = onlineById.constFind(device.id);
        // Without a match row.device stays empty, and the tile reads that as offline.
        if (it != onlineById.constEnd())
            row.device = *it;
        // Compared with the trusted id, so an offline trusted device can still be drawn as
        // selected.
        row.selected = selected && selected->id == device.id;
        rows.append(row);
    }
    return rows;
}

QList<DeviceRow> blockedDeviceRows(const QList<RemoteDevice> &blocked)
{
    QList<DeviceRow> rows;
    rows.reserve(blocked.size());
    for (const RemoteDevice &device : blocked) {
        DeviceRow row;
        row.kind = DeviceRow::Kind::blocked;
        // The blocked device goes into `device`, not `trusted`; DeviceRow::id() falls back to it
        // for the row's key and for the unblock request.
        row.device = device;
        rows.append(row);
    }
    return rows;
}

// The child widgets are created without a parent, because the card they belong to exists only once
// makeDevicePanelFrame has run. They are given to it, or to the page stack, in the body.
// _sendToMultiple starts as null because its factory needs the card.
DeviceRegistryPanel::DeviceRegistryPanel(QWidget *parent)
    : QWidget(parent), _segments(new RegistrySegmentedControl), _sendToMultiple(nullptr),
      _body(new PageStack), _tiles(new DeviceTileList), _emptyDevices(new EmptyDeviceState),
      _emptyRegistry(new EmptyRegistryState)
{
    setObjectName(u"deviceRegistryPanel"_s);
    const DevicePanelFrame frame = makeDevicePanelFrame(this);
    QWidget *card = frame.card;
    _segments->setParent(card);
    _sendToMultiple = makeSendToMultipleButton(card);
    frame.header->addWidget(_segments, 1);
    frame.header->addWidget(_sendToMultiple);
    // The casts give the braced list one element type; three different pointer types would not
    // deduce.
    for (QWidget *page : {static_cast<QWidget *>(_tiles), static_cast<QWidget *>(_emptyDevices),
                          static_cast<QWidget *>(_emptyRegistry)}) {
        _body->addWidget(page);
    }
    _body->setParent(card);
    frame.column->addWidget(_body, 1);

    // The handlers read the callbacks when a signal arrives, not when it is connected, so
    // setCallbacks() may come later or replace them. A tab tap is just reported; _model.tab stays
    // as it was until the owner applies a new model.
    connect(_segments, &RegistrySegmentedControl::tabTapped, this, [this](DeviceRegistryTab tab) {
        if (_onTabChanged)
            _onTabChanged(tab);
    });
    connect(_sendToMultiple, &QToolButton::clicked, this, [this] {
        if (_callbacks.onSendToMultipleDevices)
            _callbacks.onSendToMultipleDevices();
    });
    connect(_emptyDevices, &EmptyDeviceState::retryNetworkRequested, this,
            [this] { startPanelAction(_callbacks.onRefreshDevices, "retry network"); });
    connect(_tiles, &DeviceTileList::selectRequested, this, [this](const RemoteDevice &device) {
        if (_callbacks.onSelectDevice)
            _callbacks.onSelectDevice(device);
    });
    connect(_tiles, &DeviceTileList::removeTrustRequested, this, [this](const QString &id) {
        // The callback returns an operation that spawn() starts under a name. The row stays in
        // place meanwhile and goes when a model without the device is applied.
        if (_callbacks.onRemoveTrustedDevice)
            spawn(_callbacks.onRemoveTrustedDevice(id), u"remove trusted device"_s);
    });
    connect(_tiles, &DeviceTileList::unblockRequested, this, [this](const QString &id) {
        if (_callbacks.onUnblockDevice)
            spawn(_callbacks.onUnblockDevice(id), u"unblock device"_s);
    });
    // Gives the tabs, texts and body a defined state before the owner's first model. The lists are
    // empty here, so the online empty page shows.
    apply(Model{});
}

void DeviceRegistryPanel::setCallbacks(DevicePanelCallbacks callbacks,
                                       std::function<void(DeviceRegistryTab)> onTabChanged)
{
    // Nothing is redrawn here. The unread marks come from hasUnreadMessagesFor, which is read in
    // apply(), so a new callback shows its effect at the next apply().
    _callbacks = std::move(callbacks);
    _onTabChanged = std::move(onTabChanged);
}

QWidget *DeviceRegistryPanel::currentBody() const
{
    return _body->currentWidget();
}

void DeviceRegistryPanel::apply(const Model &model)
{
    _model = model;
    const TransferStrings strings(model.language);
    // Gives "name count", such as the online label followed by 3. The stated return type forces a
    // finished QString even where + yields a string builder expression that refers to its
    // operands.
    const auto label = [](const QString &text, qsizetype count) -> QString {
        return text + u' ' + QString::number(count);
    };
    _segments->apply(model.tab, {label(strings.online(), model.devices.size()),
                                 label(strings.trusted(), model.trustedDevices.size()),
                                 label(strings.blocked(), model.blockedDevices.size())});
    // The tab is tested as well as the offer, so the button hides on the trusted and blocked tabs
    // even while the model offers it.
    _sendToMultiple->setVisible(model.offersSendToMultipleDevices &&
                                model.tab == DeviceRegistryTab::online);
    _sendToMultiple->setToolTip(strings.sendToMultipleDevices());
    _emptyDevices->apply(strings, false);

    QList<DeviceRow> rows;
    // The trusted and blocked tabs share this page and set its icon and text below; the online tab
    // swaps in its own.
    QWidget *empty = _emptyRegistry;
    switch (model.tab) {
    case DeviceRegistryTab::online:
        rows =
            onlineDeviceRows(model.devices, model.selectedDevice, _callbacks.hasUnreadMessagesFor);
        empty = _emptyDevices;
        break;
    case DeviceRegistryTab::trusted:
        // All the online devices are passed along, as they supply the live counterpart of each
        // trusted row.
        rows = trustedDeviceRows(model.trustedDevices, model.devices, model.selectedDevice);
        _emptyRegistry->apply(IconKind::verifiedUser, strings.noTrustedDevices());
        break;
    case DeviceRegistryTab::blocked:
        rows = blockedDeviceRows(model.blockedDevices);
        _emptyRegistry->apply(IconKind::block, strings.noBlockedDevices());
        break;
    }
    // Must be read before the rows are moved into the list, since a moved-from list tells nothing
    // about what it held.
    const bool none = rows.isEmpty();
    // Set even when empty, so the hidden list does not keep the tiles of the previous tab.
    _tiles->setRows(std::move(rows), strings);
    _body->setCurrentWidget(none ? empty : static_cast<QWidget *>(_tiles));
}

} // namespace vantrel
