/*
 * Connects the dashboard's entry points to the settings dialog and to the system's settings pages.
 * bindSettingsActions() builds the operations and the actions, then bind() stores guarded lambdas
 * that start the coroutines. The dialog works through hooks copied from the services, and reads
 * and changes the language through the dashboard's state.
 */
#include "presentation/dashboard/settings/settings_actions.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/storage/local_folders.h"
#include "platform/async.h"
#include "presentation/kit/dialogs.h"

using namespace Qt::StringLiterals;

namespace vantrel {

SettingsActions::Services SettingsActions::Services::platform()
{
    // The image check given to the save step is the same one copyAvatarImageToSupportDirectory()
    // applies, so both judge a picture alike.
    Services services;
    services.pickAvatarImage = desktopAvatarImagePicker();
    services.chooseFolder = LocalFileActions::platform()->chooseFolder;
    services.save.appSupportDirectory = [] { return resolveAppSupportDirectory(); };
    services.save.epochMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    services.save.isImage = isReadableAvatarImage;
    services.openers = SystemSettingsOpeners::platform();
    return services;
}

// The dashboard becomes the QObject parent and so deletes this object.
SettingsActions::SettingsActions(TransferDashboard *dashboard, SettingsOperations *operations,
                                 Services services)
    : QObject(dashboard), _dashboard(dashboard), _operations(operations),
      _services(std::move(services))
{
}

void SettingsActions::setCallDiagnosticsDialog(
    std::function<QCoro::Task<void>(QWidget *, TransferStrings)> show)
{
    _services.showCallDiagnosticsDialog = std::move(show);
}

void SettingsActions::setOfflinePeerProbeDialog(
    std::function<QCoro::Task<void>(QWidget *, TransferStrings)> show)
{
    _services.showOfflinePeerProbeDialog = std::move(show);
}

QCoro::Task<void> SettingsActions::showSettingsDialog()
{
    if (!_dashboard || !_operations)
        co_return;
    // While a dialog is up, another request brings it to the front and ends at once instead of
    // building a second one.
    if (_dialog) {
        _dialog->raise();
        _dialog->activateWindow();
        co_return;
    }
    QPointer<TransferDashboard> dashboard = _dashboard;
    SettingsDialog::Hooks hooks;
    // The hooks hold a guarded pointer and ask for the state at each call, so they see the current
    // language; once the dashboard is gone they answer English and change nothing.
    hooks.language = [dashboard] {
        return dashboard ? dashboard->state().language : TransferLanguage::english;
    };
    hooks.setLanguage = [dashboard](TransferLanguage language) {
        if (dashboard)
            dashboard->updateState(
                [language](TransferDashboard::State &s) { s.language = language; });
    };
    hooks.pickAvatarImage = _services.pickAvatarImage;
    hooks.chooseFolder = _services.chooseFolder;
    hooks.save = _services.save;
    // Copied when the dialog is built: a function passed to the setters later reaches the next
    // dialog, not the open one.
    hooks.showOfflinePeerProbeDialog = _services.showOfflinePeerProbeDialog;
    hooks.showCallDiagnosticsDialog = _services.showCallDiagnosticsDialog;
    _dialog = new SettingsDialog(_operations, _dashboard->config().appVersion, std::move(hooks),
                                 _dashboard);
    auto running = runDialogAndDispose(_dialog);
    co_await running;
}

QCoro::Task<void> SettingsActions::openLocationSettings()
{
    // The qualifier is needed: inside the class the plain name would find this method itself.
    auto opening = vantrel::openLocationSettings(_services.openers);
    co_await opening;
}

QCoro::Task<void> SettingsActions::openNetworkSettings()
{
    auto opening = vantrel::openNetworkSettings(_services.openers);
    co_await opening;
}

void SettingsActions::bind(TransferDashboard::EntryPoints &points)
{
    // The entry points may outlive this object; the guard then turns them into calls that do
    // nothing.
    QPointer<SettingsActions> self(this);
    points.showSettingsDialog = [self] {
        if (self)
            spawn(self->showSettingsDialog(), u"settings dialog"_s);
    };
    points.openLocationSettings = [self] {
        if (self)
            spawn(self->openLocationSettings(), u"open location settings"_s);
    };
}

// The returned pointer is not the caller's to delete, as the dashboard owns the object.
SettingsActions *bindSettingsActions(TransferDashboard::EntryPoints &points,
                                     TransferDashboard *dashboard,
                                     TransferAppController *controller)
{
    auto *operations = new ControllerSettingsOperations(controller, dashboard);
    auto *actions =
        new SettingsActions(dashboard, operations, SettingsActions::Services::platform());
    actions->bind(points);
    return actions;
}

} // namespace vantrel
