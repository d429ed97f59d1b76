/*
 * Builds the dashboard widget and returns it with two callbacks, one for new inputs and one for
 * the foot band height. Inputs are translated into the dashboard's configuration both at the start
 * and on each update, sharing one holder for the launch files. The operations are bound once,
 * right after construction, and stay tied to the controller given then. Callbacks reach the
 * objects through guarded pointers, so a call after their deletion does nothing.
 */
#include "app/chat_dashboard_builder.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "presentation/dashboard/call_and_management_bindings.h"
#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/dashboard/calls/call_windows.h"
#include "presentation/dashboard/capture/capture_actions.h"
#include "presentation/dashboard/composer/composer_bindings.h"
#include "presentation/dashboard/links/link_actions.h"
#include "presentation/dashboard/management/management_actions.h"
#include "presentation/dashboard/settings/settings_actions.h"
#include "presentation/dashboard/transfer_dashboard.h"

#include <QPointer>

namespace vantrel {

namespace {

// The dashboard tells a changed file list by a new list object.
struct LaunchFilesHolder
{
    TransferDashboard::LaunchFiles files;

    // Compares contents, not objects: two updates with equal lists get the same pointer, and a
    // list that differs gets a new one. Without this each update would look like new files.
    TransferDashboard::LaunchFiles filesFor(const QStringList &list)
    {
        if (!files || *files != list)
            files = std::make_shared<const QStringList>(list);
        return files;
    }
};

// Used for the first configuration and for updates alike; the same holder must be passed each
// time, or the file list would seem changed.
TransferDashboard::Config configFor(const DashboardInputs &inputs, LaunchFilesHolder &holder)
{
    TransferDashboard::Config config;
    config.appVersion = inputs.appVersion;
    config.launchFiles = holder.filesFor(inputs.launchFiles);
    config.launchText = inputs.launchText;
    config.launchConnectionPayload = inputs.launchConnectionPayload;
    config.onGameEntry = inputs.onGameEntry;
    config.onStartGroupGame = inputs.onStartGroupGame;
    config.onJoinGameInvite = inputs.onJoinGameInvite;
    config.onLaunchFilesConsumed = inputs.removeLaunchFiles;
    return config;
}

// The screen's operations (composer, prompts, links, dialogs, calls), each
// area filling its own entry points; the objects behind them live as
// children of the dashboard.
void bindEntryPoints(TransferDashboard *dashboard, TransferAppController *controller)
{
    // Without a controller the dashboard keeps whatever entry points it was constructed with.
    if (!controller)
        return;
    TransferDashboard::EntryPoints points;
    // The order follows what later steps need: launch links use the link actions, capture uses the
    // composer's actions, and settings and call windows use the call actions.
    LinkActions *links = bindLinkActions(points, dashboard, controller);
    const ComposerBindings composer = bindComposerActions(points, dashboard, controller);
    // A launch connection link goes into the manual connection field and connects.
    const QPointer<LinkActions> linkActions(links);
    LaunchInputs::Services launchLinks;
    launchLinks.showManualConnectionText = [linkActions](QString text) {
        if (linkActions)
            linkActions->setManualEndpointText(std::move(text));
    };
    // The lambda is not a coroutine itself; it passes on the task it gets, so no coroutine frame
    // depends on its captures. If the link actions are gone, the inner coroutine supplies a task
    // that is already finished.
    launchLinks.connectToEndpoint = [linkActions](QString payload) -> QCoro::Task<void> {
        if (!linkActions)
            return []() -> QCoro::Task<void> { co_return; }();
        return linkActions->connectToLaunchPayload(std::move(payload));
    };
    composer.launchInputs->setServices(std::move(launchLinks));
    bindCaptureActions(points, dashboard, composer.actions);
    const CallAndManagementActions callsAndDialogs =
        bindCallAndManagementActions(points, dashboard, controller);
    SettingsActions *settings = bindSettingsActions(points, dashboard, controller);
    // The settings dialog opens the call log and the nearby link test over itself.
    const QPointer<CallActions> calls(callsAndDialogs.calls);
    settings->setCallDiagnosticsDialog(
        [calls](QWidget *context, TransferStrings strings) -> QCoro::Task<void> {
            if (!calls)
                return []() -> QCoro::Task<void> { co_return; }();
            return calls->showCallDiagnosticsDialog(std::move(strings), context);
        });
    const QPointer<ManagementActions> management(callsAndDialogs.management);
    settings->setOfflinePeerProbeDialog(
        [management](QWidget *context, TransferStrings strings) -> QCoro::Task<void> {
            if (!management)
                return []() -> QCoro::Task<void> { co_return; }();
            return management->showOfflinePeerProbeDialog(context, std::move(strings));
        });
    // The call windows' buttons run the dashboard's call handlers.
    bindCallWindows(dashboard, controller, callsAndDialogs.calls);
    // Comes last because the points are moved away here; an entry filled in afterwards would not
    // reach the dashboard.
    dashboard->setEntryPoints(std::move(points));
}

} // namespace

DashboardBuilder chatDashboardBuilder()
{
    return [](const DashboardInputs &inputs, QWidget *parent) -> DashboardSlot {
        // Shared because the update callback needs it long after this function has returned.
        auto holder = std::make_shared<LaunchFilesHolder>();
        auto *dashboard =
            new TransferDashboard(inputs.controller, configFor(inputs, *holder), parent);
        bindEntryPoints(dashboard, inputs.controller);
        // The parent owns the widget and may delete it while the slot's callbacks are still held.
        const QPointer<TransferDashboard> guard(dashboard);
        return {dashboard,
                [guard, holder](const DashboardInputs &next) {
                    if (guard)
                        guard->updateConfig(configFor(next, *holder));
                },
                [guard](int height) {
                    if (guard)
                        guard->setFootBand(height);
                }};
    };
}

} // namespace vantrel
