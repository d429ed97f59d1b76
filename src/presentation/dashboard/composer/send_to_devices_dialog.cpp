/*
 * Lets the user pick files and at least two devices, then runs the send and closes on success. The
 * picking and the sending come from _operations; without the matching operation, chooseFiles and
 * sendFiles do nothing. Clicks change the fields for files, selection, error and the two busy
 * flags, and refresh then copies these into the widgets, so a change without a refresh stays
 * invisible. While a send runs, the selection and the files are frozen. Both coroutines check a
 * QPointer after waiting, since the dialog may be destroyed meanwhile.
 */
#include "presentation/dashboard/composer/send_to_devices_dialog.h"

#include "platform/async.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The box reports through the dialog's rule, not Qt's own cycling.
class SelectAllBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this on a click to move to the next state. Left empty, the box keeps its state
    // until refresh sets it from the selection; otherwise a tristate box would step through its
    // states on its own.
    void nextCheckState() override {}
};

constexpr int kContentWidth = 420;

} // namespace

SendToDevicesDialog::SendToDevicesDialog(QList<RemoteDevice> devices,
                                         std::optional<QStringList> presetFiles,
                                         TransferStrings strings, QWidget *parent)
    : QDialog(parent), _devices(std::move(devices)), _files(presetFiles.value_or(QStringList())),
      _usesPresetFiles(presetFiles.has_value()), _strings(std::move(strings)),
      _choose(
          makePushButton(_strings.chooseFiles(), IconKind::file, SceneButtonStyle::tonal, this)),
      _count(dialogLabel(QString(), TextStyle::small, Theme::text(), this)),
      _summary(dialogLabel(QString(), TextStyle::small, Theme::mutedText(), this)),
      _selectAll(new QWidget(this)), _selectAllBox(new SelectAllBox(_selectAll)),
      _hint(dialogLabel(QString(), TextStyle::small, Theme::mutedText(), this)),
      _errorLine(dialogLabel(QString(), TextStyle::small, Theme::error(), this)),
      _close(makePushButton(_strings.close(), IconKind::none, SceneButtonStyle::text, this)),
      _send(makePushButton(_strings.sendFiles(), IconKind::upload, SceneButtonStyle::filled, this))
{
    setObjectName(u"sendToDevicesDialog"_s);
    setWindowTitle(_strings.sendToMultipleDevices());
    // Every device starts selected, so with preset files and two or more devices the dialog can
    // send at once.
    for (const RemoteDevice &device : std::as_const(_devices))
        _selected.insert(device.id);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceS);
    auto *title = new QLabel(_strings.sendToMultipleDevices(), this);
    title->setFont(Theme::font(TextStyle::title));
    layout->addWidget(title);

    _choose->setObjectName(u"send-to-devices-choose-files"_s);
    layout->addWidget(_choose, 0, Qt::AlignLeft);
    layout->addWidget(_count);
    _summary->setMaximumHeight(2 * _summary->fontMetrics().lineSpacing() + 2);
    layout->addWidget(_summary);

    auto *header = new QHBoxLayout;
    auto *members = new QLabel(_strings.groupMembers(), this);
    members->setFont(Theme::font(TextStyle::label));
    header->addWidget(members);
    header->addStretch();
    _selectAll->setObjectName(u"send-to-devices-select-all"_s);
    _selectAll->setCursor(Qt::PointingHandCursor);
    auto *selectAllRow = new QHBoxLayout(_selectAll);
    selectAllRow->setContentsMargins(0, 0, 0, 0);
    _selectAllBox->setObjectName(u"send-to-devices-select-all-checkbox"_s);
    _selectAllBox->setTristate(true);
    selectAllRow->addWidget(_selectAllBox);
    auto *selectAllLabel = new QLabel(_strings.selectAllDevices(), _selectAll);
    selectAllLabel->setFont(Theme::font(TextStyle::body));
    selectAllRow->addWidget(selectAllLabel);
    // The row and its label are both filtered so that a click beside the box counts too. The box
    // is left out because it reports through its own clicked signal.
    _selectAll->installEventFilter(this);
    selectAllLabel->installEventFilter(this);
    header->addWidget(_selectAll);
    layout->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const RemoteDevice &device : std::as_const(_devices)) {
        auto *row = new CreateGroupMemberTile(list);
        row->setObjectName(u"send-to-devices-device-"_s + device.id);
        rows->addWidget(row);
        // Appended in device order, so _rows[i] belongs to _devices[i]; deviceRow and refresh
        // depend on this.
        _rows.append(row);
    }
    rows->addStretch();
    scroll->setWidget(list);
    // Allows 60 pixels per device for up to four: three devices ask for at least 180, ten for 240.
    // The list grows to 360 at most and scrolls beyond that.
    scroll->setMinimumHeight(std::min<int>(int(_devices.size()), 4) * 60);
    scroll->setMaximumHeight(360);
    layout->addWidget(scroll, 1);
    layout->addWidget(_hint);
    _errorLine->setObjectName(u"send-to-devices-error"_s);
    layout->addWidget(_errorLine);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_close);
    buttons->addWidget(_send);
    layout->addSpacing(Theme::spaceS);
    layout->addLayout(buttons);
    _close->setObjectName(u"close"_s);
    _send->setObjectName(u"send"_s);
    // The 48 makes up for the two side margins of 24.
    setFixedWidth(kContentWidth + 48);

    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    // Uses clicked, which setCheckState does not emit, so refresh can set the box without calling
    // back into tapSelectAll.
    connect(_selectAllBox, &QCheckBox::clicked, this, [this] { tapSelectAll(); });
    connect(_choose, &QPushButton::clicked, this,
            [this] { spawn(chooseFiles(), u"choose files"_s); });
    connect(_send, &QPushButton::clicked, this, [this] { spawn(sendFiles(), u"send files"_s); });
    refresh();
}

// Walks the device list instead of the set, so the result keeps the list's order and ids that are
// not in the list drop out.
QList<RemoteDevice> SendToDevicesDialog::selectedDevices() const
{
    QList<RemoteDevice> devices;
    for (const RemoteDevice &device : _devices) {
        if (_selected.contains(device.id))
            devices.append(device);
    }
    return devices;
}

// With three devices, none selected gives unchecked, one or two give partially checked and three
// give checked.
Qt::CheckState SendToDevicesDialog::selectAllState() const
{
    if (_selected.isEmpty())
        return Qt::Unchecked;
    return _selected.size() == _devices.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// Serves both the button's enabled state and the check at the start of sendFiles, so the two
// cannot disagree.
bool SendToDevicesDialog::canSend() const
{
    return !_files.isEmpty() && selectedDevices().size() >= 2 && !_picking && !_sending;
}

void SendToDevicesDialog::tapSelectAll()
{
    if (_sending)
        return;
    // A partial selection is completed, not cleared: with one of three selected, the first tap
    // selects all three and the second clears them.
    if (selectAllState() == Qt::Checked) {
        _selected.clear();
    } else {
        for (const RemoteDevice &device : std::as_const(_devices))
            _selected.insert(device.id);
    }
    refresh();
}

void SendToDevicesDialog::setDeviceSelected(const QString &deviceId, bool selected)
{
    // A row's change arrives through a timer and may land after a send has started, so it is
    // refused here as well as by the disabled rows.
    if (_sending)
        return;
    if (selected)
        _selected.insert(deviceId);
    else
        _selected.remove(deviceId);
    refresh();
}

// Gives null for an id that is not in the list.
CreateGroupMemberTile *SendToDevicesDialog::deviceRow(const QString &deviceId) const
{
    for (qsizetype i = 0; i < _devices.size(); ++i) {
        if (_devices[i].id == deviceId)
            return _rows[i];
    }
    return nullptr;
}

QCoro::Task<void> SendToDevicesDialog::chooseFiles()
{
    if (_picking || _sending || !_operations.pickFiles)
        co_return;
    QPointer<SendToDevicesDialog> self(this);
    // Set before the wait, so a second click returns early and sending stays off until the picker
    // answers.
    _picking = true;
    _error.reset();
    refresh();
    try {
        auto picking = _operations.pickFiles();
        const QStringList picked = co_await std::move(picking);
        // An empty pick keeps the earlier files. A real one replaces them, and from then on the
        // files no longer count as preset.
        if (self && !picked.isEmpty()) {
            _files = picked;
            _usesPresetFiles = false;
        }
    } catch (const std::exception &failure) {
        if (self)
            _error = _strings.failureText(failure);
    }
    if (!self)
        co_return;
    _picking = false;
    refresh();
}

QCoro::Task<void> SendToDevicesDialog::sendFiles()
{
    if (!canSend() || !_operations.send)
        co_return;
    QPointer<SendToDevicesDialog> self(this);
    _sending = true;
    _error.reset();
    refresh();
    bool done = false;
    try {
        // The files and the selected devices are read here, at the start, while the flag set above
        // blocks changes to both.
        auto send = _operations.send(_files, selectedDevices());
        co_await std::move(send);
        done = true;
    } catch (const std::exception &failure) {
        if (self)
            _error = _strings.failureText(failure);
    }
    if (!self)
        co_return;
    _sending = false;
    // If the dialog was hidden during the send, it is not accepted afterwards; only the widgets
    // are brought up to date.
    if (done && isVisible()) {
        // True only when the files the dialog was opened with were sent. Sending files chosen here
        // also closes the dialog, but leaves this false.
        _sent = _usesPresetFiles;
        accept();
        co_return;
    }
    refresh();
}

bool SendToDevicesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release. Otherwise one on the label could go on to the row,
    // which is filtered too, and toggle the selection twice.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && _selectAll->isEnabled()) {
        tapSelectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Derives each widget's state from the fields alone, so it can be called after any change and
// repeated without effect.
void SendToDevicesDialog::refresh()
{
    _choose->setEnabled(!_picking && !_sending);
    setButtonBusy(_choose, _picking, IconKind::file, Theme::brand());
    _count->setText(_strings.filesToSendCount(_files.size()));
    _summary->setText(selectedFileSummary(_files));
    _summary->setVisible(!_files.isEmpty());
    _selectAll->setEnabled(!_sending);
    _selectAllBox->setCheckState(selectAllState());
    for (qsizetype i = 0; i < _devices.size(); ++i) {
        const QString id = _devices[i].id;
        // Applied again from inside the row's own callback: the change runs
        // after it, so the callback is not replaced while it runs.
        _rows[i]->apply(_devices[i], _selected.contains(id), !_sending, [this, id](bool selected) {
            QTimer::singleShot(0, this, [this, id, selected] { setDeviceSelected(id, selected); });
        });
    }
    _hint->setText(_strings.selectAtLeastTwoDevices());
    // Shows the hint for the same minimum of two devices that canSend demands.
    _hint->setVisible(selectedDevices().size() < 2);
    _errorLine->setText(_error.value_or(QString()));
    _errorLine->setVisible(_error.has_value());
    _close->setEnabled(!_sending);
    _send->setEnabled(canSend());
    setButtonBusy(_send, _sending, IconKind::upload, Theme::onBrand());
}

} // namespace vantrel
