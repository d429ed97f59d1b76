/*
 * Builds two dialogs whose constructors lay out the widgets once and whose refresh methods then
 * fill them from live data. The blocked list is read again after a successful unblock, which runs
 * as a separate coroutine and so has to cope with the dialog being gone when it resumes. The
 * history is driven by the changed signal of the dashboard's source and filters the transfers by
 * the current selection each time.
 */
#include "presentation/dashboard/management/management_dialogs.h"

#include "platform/async.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/dashboard/management/management_operations.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/dashboard/transfers_panel.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

BlockedDevicesDialog::BlockedDevicesDialog(std::shared_ptr<ManagementOperations> operations,
                                           TransferStrings strings, QWidget *parent)
    : QDialog(parent), _operations(std::move(operations)), _strings(strings),
      _list(new BlockedDevicesList)
{
    setObjectName(u"blockedDevicesDialog"_s);
    setWindowTitle(strings.blockedDevices());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(Theme::spaceL);
    auto *title = new QLabel(strings.blockedDevices(), this);
    title->setFont(Theme::font(TextStyle::title));
    column->addWidget(title);
    // The list was created without a parent; from here on the dialog owns it and deletes it.
    _list->setParent(this);
    _list->setFixedWidth(kContentWidth);
    column->addWidget(_list);
    auto *close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::filled, this);
    close->setObjectName(u"close"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    // Comes last because it fills the list, which has to be set up by then.
    refresh();
}

void BlockedDevicesDialog::refresh()
{
    // The callback handed to the list holds a guarded pointer, so a call after the dialog is
    // destroyed does nothing.
    QPointer<BlockedDevicesDialog> self(this);
    _list->apply(_operations->blockedDevices(), _strings.language(), [self](const QString &id) {
        // The callback is a plain function and cannot await, so the coroutine is started on its
        // own.
        if (self)
            spawn(self->unblock(id), u"unblock device"_s);
    });
}

// The id is taken by value so that the coroutine keeps its own copy; the callback only has a
// reference, which may not outlive the click.
QCoro::Task<void> BlockedDevicesDialog::unblock(QString deviceId)
{
    // The dialog can be closed and deleted during the await. After it, only these two locals may
    // be used, not members.
    QPointer<BlockedDevicesDialog> self(this);
    const std::shared_ptr<ManagementOperations> operations = _operations;
    try {
        auto unblocking = operations->unblockDevice(deviceId);
        co_await std::move(unblocking);
    } catch (const std::exception &) {
        // The device stays listed; that is the answer the user sees.
        co_return;
    }
    // A dialog that was closed in the meantime is not filled again.
    if (self && self->isVisible())
        self->refresh();
}

FileHistoryDialog::FileHistoryDialog(TransferDashboard *dashboard, TransferStrings strings,
                                     QWidget *parent)
    : QDialog(parent), _dashboard(dashboard), _strings(strings)
{
    setObjectName(u"fileHistoryDialog"_s);
    setWindowTitle(strings.fileTransfers());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 16, 16);
    column->setSpacing(Theme::spaceM);
    auto *header = new QHBoxLayout;
    header->setSpacing(Theme::spaceS);
    auto *icon = new QLabel(this);
    icon->setPixmap(makeIcon(IconKind::folder, Theme::brand(), 22).pixmap(22, 22));
    auto *title = new QLabel(strings.fileTransfers(), this);
    title->setFont(Theme::font(TextStyle::title));
    title->setWordWrap(false);
    auto *close = new RoundButton(IconKind::close, RoundButton::Form::normal, this);
    close->setObjectName(u"close"_s);
    close->setToolTip(strings.close());
    close->setAccessibleName(strings.close());
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(close);
    column->addLayout(header);

    _panel = new TransfersPanel(this);
    // The dialog has its own title row with the close button, so the panel's header would be a
    // second one.
    _panel->setHeaderVisible(false);
    if (dashboard && dashboard->transfersPanel())
        _panel->setCallbacks(dashboard->transfersPanel()->callbacks());
    column->addWidget(_panel, 1);
    // With the dialog as receiver, Qt drops the connection when the dialog is destroyed.
    if (dashboard && dashboard->source())
        connect(dashboard->source(), &DashboardSource::changed, this, &FileHistoryDialog::refresh);
    refresh();

    // The parent's screen decides the size, then the primary screen, and 1280 by 800 if there is
    // no screen at all.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    // The smaller value wins on each side: 1280 by 700 available gives 760 by 700, and 1280 by 800
    // gives 760 by 720.
    setMaximumSize(std::min(kMaxWidth, available.width()),
                   std::min(kMaxHeight, available.height()));
    // Opens at the largest size allowed; the user can only make it smaller.
    resize(maximumSize());
}

void FileHistoryDialog::refresh()
{
    // Once the dashboard is gone, the panel keeps what it showed last.
    if (!_dashboard)
        return;
    const QList<FileTransferTask> visible =
        visibleTransfers(_dashboard->snapshot().transfers, _dashboard->state().selection);
    // The diagnostics are told which transfers are visible before their current value is read for
    // the panel.
    _diagnostics.follow(_dashboard->source(), visible);
    _panel->apply({visible, _strings.language(), _diagnostics.current()});
}

} // namespace vantrel
