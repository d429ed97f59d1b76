/*
 * Shows the online devices as a card with a header row above a body that switches between device
 * tiles and an empty state. apply() pushes a whole model into the child widgets, while clicks
 * leave through the stored callbacks. The row mapping, the card frame and the send button are
 * built by free functions that do not depend on the class.
 */
#include "presentation/widgets/online_device_list.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/page_stack.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/device_tile_list.h"
#include "presentation/widgets/empty_device_state.h"
#include "presentation/widgets/online_count_badge.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

// Keeps the order of the devices and matches the selection by id, so a selected device that is no
// longer in the list marks no row. An empty hasUnread leaves each row read.
QList<DeviceRow> onlineDeviceRows(const QList<RemoteDevice> &devices,
                                  const std::optional<RemoteDevice> &selected,
                                  const std::function<bool(const QString &)> &hasUnread)
{
    QList<DeviceRow> rows;
    rows.reserve(devices.size());
    for (const RemoteDevice &device : devices) {
        DeviceRow row;
        row.kind = DeviceRow::Kind::online;
        row.device = device;
        row.selected = selected && selected->id == device.id;
        row.unread = hasUnread && hasUnread(device.id);
        rows.append(row);
    }
    return rows;
}

// Installs the panel's outer layout, so the panel must not have a layout yet. The card belongs to
// the panel, and the returned column and header belong to the card's layout; the caller fills them
// but must not delete them.
DevicePanelFrame makeDevicePanelFrame(QWidget *panel)
{
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget(panel);
    card->setObjectName(u"devicePanelCard"_s);
    // A plain QWidget needs this for the style sheet's border to be painted.
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card by its object name, so the border does not spread to the widgets
    // inside it; renaming the card would lose the style.
    card->setStyleSheet(
        u"#devicePanelCard { background: %1; border: 1px solid %2;"
        " border-radius: 12px; }"_s.arg(Theme::background().name(), Theme::border().name()));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(Theme::spaceM, Theme::spaceM, Theme::spaceM, Theme::spaceM);
    column->setSpacing(Theme::spaceM);
    auto *header = new QHBoxLayout;
    header->setSpacing(Theme::spaceS);
    column->addLayout(header);
    return DevicePanelFrame{card, column, header};
}

// Leaves the click handler and the tooltip to the caller; OnlineDeviceList connects the one in its
// constructor and sets the other in apply(), where the language is known.
QToolButton *makeSendToMultipleButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(u"sendToMultipleDevices"_s);
    button->setIcon(makeIcon(IconKind::upload, Theme::brand(), 20));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The two buttons start as null because their factories need the card, which exists only after
// makeDevicePanelFrame() has run in the body.
OnlineDeviceList::OnlineDeviceList(QWidget *parent)
    : QWidget(parent), _title(new ElidedLabel), _sendToMultiple(nullptr),
      _badge(new OnlineCountBadge), _showQr(nullptr), _body(new PageStack),
      _tiles(new DeviceTileList), _empty(new EmptyDeviceState)
{
    setObjectName(u"onlineDeviceList"_s);
    const DevicePanelFrame frame = makeDevicePanelFrame(this);
    QWidget *card = frame.card;
    QHBoxLayout *header = frame.header;
    _title->setParent(card);
    _title->setFont(Theme::font(TextStyle::title));
    _sendToMultiple = makeSendToMultipleButton(card);
    _badge->setParent(card);
    _showQr = makePushButton(QString(), IconKind::qr, SceneButtonStyle::text, card);
    _showQr->setObjectName(u"headerShowQr"_s);
    // Only the title stretches, so it takes the width the buttons and the badge leave over.
    header->addWidget(_title, 1);
    header->addWidget(_sendToMultiple);
    header->addWidget(_badge);
    header->addWidget(_showQr);

    _body->addWidget(_tiles);
    _body->addWidget(_empty);
    _body->setParent(card);
    frame.column->addWidget(_body, 1);

    // Callbacks are looked up at the click, so they may be set or replaced after construction, and
    // a click without one does nothing.
    connect(_sendToMultiple, &QToolButton::clicked, this, [this] {
        if (_callbacks.onSendToMultipleDevices)
            _callbacks.onSendToMultipleDevices();
    });
    const auto showQr = [this] {
        if (_callbacks.onShowLocalQr)
            _callbacks.onShowLocalQr();
    };
    connect(_showQr, &QPushButton::clicked, this, showQr);
    connect(_empty, &EmptyDeviceState::showQrRequested, this, showQr);
    connect(_empty, &EmptyDeviceState::retryNetworkRequested, this,
            [this] { startPanelAction(_callbacks.onRefreshDevices, "retry network"); });
    connect(_tiles, &DeviceTileList::selectRequested, this, [this](const RemoteDevice &device) {
        if (_callbacks.onSelectDevice)
            _callbacks.onSelectDevice(device);
    });
    // Brings the children into a consistent state before the first real model. No callbacks are
    // set yet, which onlineDeviceRows() allows for the unread check.
    apply(Model{});
}

void OnlineDeviceList::setCallbacks(DevicePanelCallbacks callbacks)
{
    // Clicks use the new callbacks at once, but unread marks change only with the next apply().
    _callbacks = std::move(callbacks);
}

QString OnlineDeviceList::title() const
{
    return _title->fullText();
}

void OnlineDeviceList::apply(const Model &model)
{
    _model = model;
    const TransferStrings strings(model.language);
    _title->setFullText(model.title);
    _sendToMultiple->setVisible(model.offersSendToMultipleDevices);
    _sendToMultiple->setToolTip(strings.sendToMultipleDevices());
    // The badge and the QR button exclude each other: a model that offers the local QR code shows
    // the button, any other shows the count.
    _badge->setVisible(!model.offersLocalQr);
    _badge->apply(model.devices.size(), strings.onlineCount(model.devices.size()));
    _showQr->setVisible(model.offersLocalQr);
    _showQr->setText(strings.showQr());
    // Runs for an empty list too, so that no old tiles remain behind the empty state.
    _tiles->setRows(
        onlineDeviceRows(model.devices, model.selectedDevice, _callbacks.hasUnreadMessagesFor),
        strings);
    _empty->apply(strings, model.offersLocalQr);
    // The casts give both branches of the conditional one common pointer type.
    _body->setCurrentWidget(model.devices.isEmpty() ? static_cast<QWidget *>(_empty)
                                                    : static_cast<QWidget *>(_tiles));
}

} // namespace vantrel
