// The dashboard's management dialogs (create group, group members, blocked
// devices, file history) and the call diagnostics dialog.
#include "platform/async.h"
#include "platform/errors.h"
#include "presentation/dashboard/calls/call_diagnostics_dialog.h"
#include "presentation/dashboard/management/create_group_dialog.h"
#include "presentation/dashboard/management/management_dialogs.h"
#include "presentation/dashboard/management/management_operations.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "sample_data.h"
#include "screenshot_registry.h"
#include "support/recording_dashboard_source.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Only the blocked list is read by the dialogs shown here.
class SampleManagement : public ManagementOperations
{
public:
    QList<RemoteDevice> devices() const override { return {}; }
    QList<TrustedDevice> trustedDevices() const override { return {}; }
    QList<GroupConversation> groups() const override { return {}; }
    std::optional<DeviceIdentity> identity() const override { return std::nullopt; }
    QStringList blockedDeviceIds() const override { return {}; }
    QList<RemoteDevice> blockedDevices() const override { return sampleBlockedDevices(); }
    FaceToFaceAppController *faceToFaceApp() override { return nullptr; }
    QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice>, QString) override
    {
        co_return GroupConversation{};
    }
    QCoro::Task<void> blockDevice(RemoteDevice) override { co_return; }
    QCoro::Task<void> unblockDevice(QString) override { co_return; }
    QCoro::Task<void> clearConversationHistory(QString, bool) override { co_return; }
    QCoro::Task<void> clearAllChatHistory() override { co_return; }
};

enum class GroupScene
{
    fresh,
    noneSelected,
    failed,
};

// The failed scene needs a second dialog because the creation callback is a constructor argument,
// and the first dialog is built with an empty one.
QWidget *createGroup(const ScreenshotContext &context, GroupScene scene)
{
    const TransferStrings strings(context.language);
    const QList<RemoteDevice> devices = sampleDevices(context.language, context.samples);
    // The default name is asked for one more than the peers listed, so the six sample devices give
    // 7.
    auto *dialog =
        new CreateGroupDialog(devices, strings.defaultGroupName(devices.size() + 1), strings, {});
    if (scene == GroupScene::noneSelected) {
        for (const RemoteDevice &device : devices)
            dialog->toggleMember(device.id, false);
    }
    if (scene == GroupScene::failed) {
        auto *failing = new CreateGroupDialog(
            devices, strings.defaultGroupName(devices.size() + 1), strings,
            [](QString, QList<RemoteDevice>) -> QCoro::Task<GroupConversation> {
                // The co_return below is not reached, but it makes the lambda a coroutine. The
                // exception is therefore stored in the returned task and surfaces when that task
                // is awaited; in a plain function it would escape from the call itself.
                throw StateError(u"Local identity is not ready yet."_s);
                co_return GroupConversation{};
            });
        delete dialog;
        // Runs the dialog's own creation path without waiting for it. The create-group-failed case
        // polls errorText() to learn when the failure has arrived.
        spawn(failing->createGroup(), u"sample"_s);
        return failing;
    }
    return dialog;
}

// Puts the local device first, then up to three of the given peers, then one member from outside
// the device list: five members for the six sample devices.
GroupConversation sampleGroup(const ScreenshotContext &context, const QList<RemoteDevice> &devices)
{
    GroupConversation group;
    group.id = u"group-1"_s;
    group.name = sampleTexts(context.language).groupName;
    GroupMember self;
    self.id = u"local"_s;
    self.name = u"Workstation"_s;
    self.platform = u"linux"_s;
    group.members.append(self);
    for (const RemoteDevice &device : devices.mid(0, 3)) {
        GroupMember member;
        member.id = device.id;
        member.name = device.name;
        member.platform = device.platform;
        member.host = device.host;
        member.port = device.port;
        group.members.append(member);
    }
    // No entry of sampleDevices has this id, and host and port stay at their defaults, so this
    // member matches none of the devices passed to the dialog.
    GroupMember away;
    away.id = u"peer-away"_s;
    away.name = u"Old tablet"_s;
    away.platform = u"android"_s;
    group.members.append(away);
    return group;
}

QWidget *groupMembers(const ScreenshotContext &context)
{
    const QList<RemoteDevice> devices = sampleDevices(context.language, context.samples);
    // The created identity is overwritten with the id, name and platform that sampleGroup gives
    // its first member. The two ids must stay equal for that member to be recognisable as this
    // device.
    DeviceIdentity local = DeviceIdentity::create(u"default"_s);
    local.id = u"local"_s;
    local.name = u"Workstation"_s;
    local.platform = u"linux"_s;
    return new GroupMembersDialog(sampleGroup(context, devices), {devices, {}, local},
                                  context.language);
}

QWidget *blockedDevices(const ScreenshotContext &context)
{
    return new BlockedDevicesDialog(std::make_shared<SampleManagement>(),
                                    TransferStrings(context.language));
}

QWidget *fileHistory(const ScreenshotContext &context)
{
    auto source = std::make_shared<test::RecordingDashboardSource>();
    source->state.languageCode = transferLanguageCode(context.language);
    source->state.devices = sampleDevices(context.language, context.samples);
    source->state.transfers = sampleTransfers(context.language, context.samples);
    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    auto *dashboard = new TransferDashboard(source, config);
    // peer-1 comes first in sampleDevices and is the device of t1 to t4 and of half the batch in
    // sampleTransfers. first() needs a non-empty list.
    dashboard->selectDevice(source->state.devices.first());
    auto *dialog = new FileHistoryDialog(dashboard, TransferStrings(context.language));
    // The dashboard only lends its state and actions; it is not drawn.
    dashboard->setParent(dialog);
    // As a child, the dashboard is deleted together with the dialog, which is the only pointer
    // returned. Without the explicit hide, showing the dialog would show this child as well.
    dashboard->hide();
    return dialog;
}

QWidget *callDiagnostics(const ScreenshotContext &context, bool empty)
{
    QList<LanCallDiagnosticEvent> log;
    if (!empty) {
        const QDateTime start(QDate(2026, 1, 5), QTime(9, 3, 7, 250));
        const QStringList names{u"signal.out.invite.attempted"_s,
                                u"signal.out.invite.delivered"_s,
                                u"state.ringing"_s,
                                u"signal.in.accept"_s,
                                u"state.connecting"_s,
                                u"media.ice.connected"_s,
                                u"state.active"_s,
                                u"signal.in.end"_s};
        for (int i = 0; i < names.size(); ++i) {
            LanCallDiagnosticEvent entry;
            // Events are 1.375 s apart: the third, with i = 2, falls 2.75 s after the fixed start,
            // at 09:03:10.000.
            entry.time = start.addMSecs(i * 1375);
            entry.name = names[i];
            entry.callId = u"call-6f1c2a"_s;
            entry.deviceId = u"peer-1"_s;
            entry.deviceName = sampleTexts(context.language).peerName;
            if (names[i] == u"signal.in.end"_s)
                entry.detail = u"Call ended."_s;
            log.append(entry);
        }
    }
    // The list is captured by value because the dialog keeps a callback that can run after this
    // function has returned. With empty set, it yields an empty list.
    return new CallDiagnosticsDialog([log] { return log; }, TransferStrings(context.language));
}

// Only the failed scene has a ready check, since its error comes from a spawned coroutine. The
// cast in it holds because that case's builder returns a CreateGroupDialog.
QList<ScreenshotCase> managementCases()
{
    return {
        {u"create-group"_s,
         {520},
         0,
         [](const ScreenshotContext &c) { return createGroup(c, GroupScene::fresh); },
         {}},
        {u"create-group-none-selected"_s,
         {520},
         0,
         [](const ScreenshotContext &c) { return createGroup(c, GroupScene::noneSelected); },
         {}},
        {u"create-group-failed"_s,
         {520},
         0,
         [](const ScreenshotContext &c) { return createGroup(c, GroupScene::failed); },
         [](QWidget *w) { return static_cast<CreateGroupDialog *>(w)->errorText().has_value(); }},
        {u"group-members"_s, {468}, 0, groupMembers, {}},
        {u"blocked-devices"_s, {468}, 0, blockedDevices, {}},
        {u"file-history"_s, {760}, 720, fileHistory, {}},
        {u"call-diagnostics"_s,
         {608},
         0,
         [](const ScreenshotContext &c) { return callDiagnostics(c, false); },
         {}},
        {u"call-diagnostics-empty"_s,
         {608},
         0,
         [](const ScreenshotContext &c) { return callDiagnostics(c, true); },
         {}},
    };
}

} // namespace

// Registration calls managementCases during static initialisation, but that only collects names,
// sizes and callables. Widgets are made when build is called, which matters because a QWidget
// needs an application object first.
VANTREL_SCREENSHOTS(managementCases);

} // namespace vantrel::screenshots
