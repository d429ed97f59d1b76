/*
 * Runs each management dialog as a coroutine: read what it needs from the dashboard and the
 * operations, await a dialog or an operation, then apply the outcome. The object is a child of the
 * dashboard and can be destroyed while a coroutine is suspended. Methods that go on working after
 * an await therefore copy the guarded dashboard pointer, and the shared operations where needed,
 * into locals and use those instead of members. They also check isStillShown again before they
 * touch the dashboard.
 */
#include "presentation/dashboard/management/management_actions.h"

#include "platform/async.h"
#include "presentation/dashboard/management/create_group_dialog.h"
#include "presentation/dashboard/management/management_dialogs.h"
#include "presentation/dashboard/management/management_operations.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/offline_probe/offline_peer_probe_dialog.h"
#include "presentation/widgets/face_to_face_group_dialog.h"
#include "presentation/widgets/local_file_actions.h"

using namespace Qt::StringLiterals;

namespace vantrel {

ManagementActions::ManagementActions(TransferDashboard *dashboard,
                                     std::shared_ptr<ManagementOperations> operations,
                                     Launchers launchers)
    : QObject(dashboard), _dashboard(dashboard), _operations(std::move(operations)),
      _launchers(std::move(launchers))
{
    // An empty launcher gets the real dialog here, so showOfflinePeerProbeDialog can call it
    // without a check.
    if (!_launchers.offlinePeerProbe) {
        _launchers.offlinePeerProbe = [](QWidget *context, TransferStrings strings,
                                         QString localName) {
            // The namespace must be spelled out: unqualified, the name finds the member function
            // with two parameters instead of the free function.
            return vantrel::showOfflinePeerProbeDialog(context, strings, std::move(localName));
        };
    }
}

ManagementActions::~ManagementActions() = default;

bool ManagementActions::isShown() const
{
    return isStillShown(QPointer<QWidget>(_dashboard.data()));
}

QCoro::Task<void> ManagementActions::showCreateGroupDialog()
{
    if (!_dashboard)
        co_return;
    // Locals live in the coroutine frame, so they stay valid after the await even if this object
    // does not.
    const QPointer<TransferDashboard> dashboard = _dashboard;
    const std::shared_ptr<ManagementOperations> operations = _operations;
    const TransferStrings strings(dashboard->state().language);
    const QList<RemoteDevice> devices = dashboard->snapshot().devices;
    // The suggested name is built from one more than the number of offered devices: three devices
    // give defaultGroupName(4).
    auto *dialog = new CreateGroupDialog(
        devices, strings.defaultGroupName(devices.size() + 1), strings,
        [operations](QString name, QList<RemoteDevice> selected) {
            // The dialog passes the name first, the operation takes the devices first. The
            // captured shared pointer keeps the operations alive for as long as the callback
            // exists.
            return operations->createGroup(std::move(selected), std::move(name));
        },
        dashboard);
    // The created group is the dialog's result; it stays empty when the dialog closes without
    // having made one.
    auto running = runDialogAndRead(dialog, [](CreateGroupDialog &d) { return d.createdGroup(); });
    const std::optional<GroupConversation> group = co_await std::move(running);
    if (!group || !isStillShown(QPointer<QWidget>(dashboard.data())))
        co_return;
    // The tab and the selection change in one update. The device part is left empty, so only the
    // new group is selected.
    dashboard->updateState([&](TransferDashboard::State &s) {
        s.mobileTab = MobileTab::conversations;
        s.selection = ConversationSelection{std::nullopt, *group};
    });
}

QCoro::Task<void> ManagementActions::showFaceToFaceGroupDialog()
{
    FaceToFaceAppController *app = _operations->faceToFaceApp();
    if (!_dashboard || !app)
        co_return;
    const QPointer<TransferDashboard> dashboard = _dashboard;
    const TransferStrings strings(dashboard->state().language);
    FaceToFaceGroupDialog::Options options;
    // The error is looked up at each call, not copied once, so the dialog gets the one in the
    // current snapshot, or none after the dashboard is gone.
    options.hotspotError = [dashboard]() -> std::optional<QString> {
        return dashboard ? dashboard->snapshot().localOnlyHotspotError : std::nullopt;
    };
    // The number here comes from the existing groups, not the devices: with two groups the name is
    // defaultGroupName(3).
    const QString name = strings.defaultGroupName(_operations->groups().size() + 1);
    auto running = vantrel::showFaceToFaceGroupDialog(dashboard, name, strings, *app, options);
    const std::optional<GroupConversation> group = co_await std::move(running);
    if (group && isStillShown(QPointer<QWidget>(dashboard.data())))
        dashboard->selectGroup(*group);
}

QCoro::Task<void> ManagementActions::showGroupMembersDialog()
{
    // This check also covers the dereference of the selected group below.
    if (!_dashboard || !_dashboard->state().selection.group)
        co_return;
    const GroupMemberSources sources{_operations->devices(), _operations->trustedDevices(),
                                     _operations->identity()};
    auto *dialog = new GroupMembersDialog(*_dashboard->state().selection.group, sources,
                                          _dashboard->state().language, _dashboard);
    dialog->setObjectName(u"groupMembersDialog"_s);
    // Nothing follows the await, so no guarded locals are needed here.
    co_await runDialogAndDispose(dialog);
}

QCoro::Task<void> ManagementActions::showBlockedDevicesDialog()
{
    if (!_dashboard)
        co_return;
    auto *dialog = new BlockedDevicesDialog(
        _operations, TransferStrings(_dashboard->state().language), _dashboard);
    co_await runDialogAndDispose(dialog);
}

QCoro::Task<void> ManagementActions::toggleDeviceBlock()
{
    if (!_dashboard || !_dashboard->state().selection.device)
        co_return;
    const QPointer<TransferDashboard> dashboard = _dashboard;
    const std::shared_ptr<ManagementOperations> operations = _operations;
    // A copy, because the selection can change during the await and the id is compared again
    // afterwards.
    const RemoteDevice device = *dashboard->state().selection.device;
    // The direction is decided once, before any await: a listed id is unblocked, any other is
    // blocked.
    const bool blocked = operations->blockedDeviceIds().contains(device.id);
    try {
        if (blocked) {
            auto unblocking = operations->unblockDevice(device.id);
            co_await std::move(unblocking);
            // Unblocking ends here and leaves the conversation open; only a successful block goes
            // on to close it.
            co_return;
        }
        auto blocking = operations->blockDevice(device);
        co_await std::move(blocking);
    } catch (const std::exception &error) {
        // A failure of either direction lands here. It is shown only while the dashboard still is,
        // in the language set at that moment.
        if (isStillShown(QPointer<QWidget>(dashboard.data())))
            showSnackBar(dashboard,
                         TransferStrings(dashboard->state().language).failureText(error));
        co_return;
    }
    if (!isStillShown(QPointer<QWidget>(dashboard.data())))
        co_return;
    const std::optional<RemoteDevice> &open = dashboard->state().selection.device;
    // The user may have moved on during the await: if A was blocked but B is open by now, B stays
    // open.
    if (open && open->id == device.id)
        dashboard->closeConversation();
}

QCoro::Task<void> ManagementActions::confirmClearChatHistory()
{
    if (!_dashboard)
        co_return;
    const QPointer<TransferDashboard> dashboard = _dashboard;
    const std::shared_ptr<ManagementOperations> operations = _operations;
    const TransferStrings strings(dashboard->state().language);
    // The question names this selection, so the answer applies to it even if
    // the device goes offline (and out of the selection) while it is asked.
    const ConversationSelection asked = dashboard->state().selection;
    const QString message =
        asked.isEmpty()
            ? strings.deleteAllChatHistoryMessage()
            : strings.deleteConversationHistoryMessage(asked.title().value_or(QString()));
    auto asking = askToDelete(dashboard, u"deleteChatHistoryDialog"_s, strings.deleteChatHistory(),
                              message, strings);
    const bool confirmed = co_await std::move(asking);
    // A refusal and a dashboard that went away during the question both end here, before anything
    // is deleted.
    if (!confirmed || !isStillShown(QPointer<QWidget>(dashboard.data())))
        co_return;
    // The flag tells the operation what kind of id the key is: true for a group, false for a
    // device. With neither in the copied selection, the whole history is cleared.
    if (asked.group) {
        auto clearing = operations->clearConversationHistory(asked.group->id, true);
        co_await std::move(clearing);
    } else if (asked.device) {
        auto clearing = operations->clearConversationHistory(asked.device->id, false);
        co_await std::move(clearing);
    } else {
        auto clearing = operations->clearAllChatHistory();
        co_await std::move(clearing);
    }
    // Reached only when the clearing ended without an exception.
    if (isStillShown(QPointer<QWidget>(dashboard.data())))
        showSnackBar(dashboard, strings.chatHistoryDeleted());
}

QCoro::Task<void> ManagementActions::showFileHistoryDialog()
{
    if (!_dashboard)
        co_return;
    // The dashboard is passed twice: as the source of the transfers and as the parent widget.
    auto *dialog = new FileHistoryDialog(_dashboard, TransferStrings(_dashboard->state().language),
                                         _dashboard);
    co_await runDialogAndDispose(dialog);
}

QCoro::Task<void> ManagementActions::showOfflinePeerProbe()
{
    if (!_dashboard)
        co_return;
    auto probing =
        showOfflinePeerProbeDialog(_dashboard, TransferStrings(_dashboard->state().language));
    co_await std::move(probing);
}

QCoro::Task<void> ManagementActions::showOfflinePeerProbeDialog(QWidget *context,
                                                                TransferStrings strings)
{
    const std::optional<DeviceIdentity> identity = _operations->identity();
    // Without an identity the probe still opens, under a fixed name.
    const QString localName = identity ? identity->name : u"Vantrel"_s;
    // Both ways of opening the probe pass through this launcher, so a replacement given to the
    // constructor covers both.
    auto probing = _launchers.offlinePeerProbe(context, strings, localName);
    co_await std::move(probing);
}

} // namespace vantrel
