/*
 * Connects the dashboard's entry points to the handlers for calls and management dialogs. The
 * first overload builds both handler objects over the controller and passes them to the second,
 * which stores a closure in each entry point. Invoking an entry point starts the handler's
 * coroutine and gives it to spawn with a label. The closures hold guarded pointers, so they do
 * nothing once their handler object is gone.
 */
#include "presentation/dashboard/call_and_management_bindings.h"

#include "platform/async.h"
#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/dashboard/calls/call_operations.h"
#include "presentation/dashboard/management/management_actions.h"
#include "presentation/dashboard/management/management_operations.h"

using namespace Qt::StringLiterals;

namespace vantrel {

CallAndManagementActions bindCallAndManagementActions(TransferDashboard::EntryPoints &points,
                                                      TransferDashboard *dashboard,
                                                      TransferAppController *controller)
{
    // The dashboard is the QObject parent and deletes this object; the returned pointers carry no
    // ownership.
    auto *calls =
        new CallActions(dashboard, std::make_shared<ControllerCallOperations>(controller));
    auto *management = new ManagementActions(
        dashboard, std::make_shared<ControllerManagementOperations>(controller));
    return bindCallAndManagementActions(points, calls, management);
}

CallAndManagementActions bindCallAndManagementActions(TransferDashboard::EntryPoints &points,
                                                      CallActions *calls,
                                                      ManagementActions *management)
{
    const QPointer<CallActions> callsGuard(calls);
    points.startLanCall = [callsGuard](LanCallKind kind) {
        if (callsGuard)
            spawn(callsGuard->startLanCall(kind), u"start call"_s);
    };

    const QPointer<ManagementActions> guard(management);
    // Builds the closure for a management handler without arguments. The member function is called
    // only when the entry point fires, and the guard is tested at that moment, so a null or
    // deleted object makes the entry point a no-op. startLanCall is bound separately above because
    // it takes a call kind.
    auto bind = [guard](QCoro::Task<void> (ManagementActions::*action)(), QString what) {
        return [guard, action, what] {
            if (guard)
                spawn((guard.data()->*action)(), what);
        };
    };
    points.showCreateGroupDialog =
        bind(&ManagementActions::showCreateGroupDialog, u"create group"_s);
    points.showFaceToFaceGroupDialog =
        bind(&ManagementActions::showFaceToFaceGroupDialog, u"face-to-face group"_s);
    points.showGroupMembersDialog =
        bind(&ManagementActions::showGroupMembersDialog, u"group members"_s);
    points.showBlockedDevicesDialog =
        bind(&ManagementActions::showBlockedDevicesDialog, u"blocked devices"_s);
    points.toggleDeviceBlock = bind(&ManagementActions::toggleDeviceBlock, u"block device"_s);
    points.confirmClearChatHistory =
        bind(&ManagementActions::confirmClearChatHistory, u"delete chat history"_s);
    points.showFileHistoryDialog =
        bind(&ManagementActions::showFileHistoryDialog, u"file history"_s);
    points.showOfflinePeerProbe =
        bind(&ManagementActions::showOfflinePeerProbe, u"offline probe"_s);
    return {calls, management};
}

} // namespace vantrel
