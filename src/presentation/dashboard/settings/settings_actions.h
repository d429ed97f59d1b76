// The dashboard's settings operations: the settings dialog over the
// application, and the way to the system's location or network settings
// that the recovery panels of failed nearby sends offer.
#pragma once

#include "presentation/dashboard/settings/settings_dialog.h"
#include "presentation/dashboard/settings/system_settings_links.h"
#include "presentation/dashboard/transfer_dashboard.h"

#include <QObject>
#include <QPointer>

namespace vantrel {

class TransferAppController;

class SettingsActions : public QObject
{
    Q_OBJECT

public:
    // The platform pieces the operations use, replaceable by tests.
    struct Services
    {
        AvatarImagePicker pickAvatarImage;
        LocalFileActions::ChooseFolder chooseFolder;
        SettingsSaveServices save;
        SystemSettingsOpeners openers;
        std::function<QCoro::Task<void>(QWidget *context, TransferStrings strings)>
            showOfflinePeerProbeDialog;
        std::function<QCoro::Task<void>(QWidget *context, TransferStrings strings)>
            showCallDiagnosticsDialog;

        // The desktop's dialogs and launchers and the application-support folder.
        static Services platform();
    };

    // A child of the dashboard; the operations are not owned.
    SettingsActions(TransferDashboard *dashboard, SettingsOperations *operations,
                    Services services);

    // The call diagnostics dialog, built with the call handlers.
    void
    setCallDiagnosticsDialog(std::function<QCoro::Task<void>(QWidget *, TransferStrings)> show);
    void
    setOfflinePeerProbeDialog(std::function<QCoro::Task<void>(QWidget *, TransferStrings)> show);

    // Completes when the dialog has closed; one dialog at a time.
    QCoro::Task<void> showSettingsDialog();
    QCoro::Task<void> openLocationSettings();
    QCoro::Task<void> openNetworkSettings();

    // The dialog while it is open, for tests and tools.
    SettingsDialog *openDialog() const { return _dialog; }

    // Fills the entry points of the settings area.
    void bind(TransferDashboard::EntryPoints &points);

private:
    QPointer<TransferDashboard> _dashboard;
    QPointer<SettingsOperations> _operations;
    Services _services;
    QPointer<SettingsDialog> _dialog;
};

// The settings area of the application's dashboard over its controller; the
// object, a child of the dashboard, takes the dialogs other areas build.
SettingsActions *bindSettingsActions(TransferDashboard::EntryPoints &points,
                                     TransferDashboard *dashboard,
                                     TransferAppController *controller);

} // namespace vantrel
