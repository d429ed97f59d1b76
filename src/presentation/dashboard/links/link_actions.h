// The dashboard's links and connections: the connection invite (QR dialog and
// copied link), manual connection from the panel, its dialog or a launch
// payload, the browser upload and download QR codes, and the share link of
// the files the application was opened with. Each operation reads and
// changes the dashboard's state and reaches the application through
// LinkOperations; clipboard, pickers, clock and password source are held in
// Platform so that tests can record them.
#pragma once

#include "presentation/dashboard/links/connection_qr_dialog.h"
#include "presentation/dashboard/links/link_operations.h"
#include "presentation/dashboard/links/share_link_dialogs.h"
#include "presentation/dashboard/transfer_dashboard.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace vantrel {

class ManualConnectionPanel;

class LinkActions : public QObject
{
    Q_OBJECT

public:
    struct Platform
    {
        std::function<void(const QString &text)> putClipboardText;
        std::function<QString()> clipboardText;
        // Several files, or only images; an empty list when cancelled.
        std::function<QCoro::Task<QStringList>(QWidget *context, bool imagesOnly)> chooseFiles;
        std::function<QCoro::Task<std::optional<QString>>(QWidget *context)> chooseFolder;
        std::function<QDateTime()> now;
        std::function<QString()> newPassword;

        // The system clipboard, the file dialogs, the wall clock and the
        // secure random source.
        static Platform system();
    };

    // A child of the dashboard; gives the dashboard its manual connection card.
    LinkActions(TransferDashboard *dashboard, std::shared_ptr<LinkOperations> operations,
                Platform platform = Platform::system());

    // Fills the entry points of links, QR codes and manual connection.
    void bind(TransferDashboard::EntryPoints &points);

    // Connection invites.
    QCoro::Task<QString> createConnectionInvitePayload(QString endpoint);
    QCoro::Task<void> showLocalQr(QString endpoint);
    QCoro::Task<void> copyLocalConnectionLink(QString endpoint);
    void copyConnectionLinkFromDialog(QWidget *dialog, const QString &link);
    void copyEndpointFromDialog(QWidget *dialog, const QString &endpoint);

    // Manual connection. Connecting is single-flight: a start while one runs
    // is ignored.
    QCoro::Task<void> connectManually();
    QCoro::Task<void> connectToEndpoint(QString text);
    // The field's text, set from outside (a launch connection link); clears the error.
    void setManualEndpointText(QString text);
    // Connects to a connection link the application was opened with; in the
    // wide layout, where no panel shows, a failure is also a notice.
    QCoro::Task<void> connectToLaunchPayload(QString payload);
    void pasteManualEndpoint();
    void clearManualEndpoint();
    QCoro::Task<void> showManualConnectionDialog();
    QString manualEndpointText() const { return _manualText; }
    ManualConnectionPanel *manualConnectionPanel() const { return _panel; }

    // Browser links and the launch files' share link.
    QCoro::Task<void> showWebQr();
    QCoro::Task<void> showWebDownloadQr();
    QCoro::Task<void> createPendingLaunchShareLink();

private:
    bool dashboardShown() const;
    TransferStrings strings() const;
    void refreshPanels();
    // Connects a manual connection panel's controls to these actions.
    // The dialog's panel also gets a close button.
    void wirePanel(ManualConnectionPanel *panel, std::function<void()> onClose = {});
    QCoro::Task<std::optional<QString>> createWebDownloadLink();
    QCoro::Task<void> showLinkDialog(ConnectionQrDialog *dialog);
    // Sets the loopback warning when no browser can reach this device.
    bool refuseWithoutReachableAddress();
    // Ends a browser download or share link: its failure, the busy flag cleared.
    void finishFileAction(const std::optional<QString> &failure);
    void copyWithNotice(QWidget *dialog, const QString &text, const QString &notice);
    ConnectionQrDialog::Options browserLinkOptions(const QString &title, const QString &link,
                                                   const QString &hint);
    void copyShareLinkFromDialog(QWidget *dialog, const QString &link);
    void copyShareLinkAndPasswordFromDialog(QWidget *dialog, const QString &link,
                                            const QString &password);

    QPointer<TransferDashboard> _dashboard;
    std::shared_ptr<LinkOperations> _operations;
    Platform _platform;
    QString _manualText;
    ManualConnectionPanel *_panel = nullptr;
    QPointer<ManualConnectionPanel> _dialogPanel;
};

// Builds the dashboard's link actions over the application controller and
// fills their entry points; the object lives as a child of the dashboard.
LinkActions *bindLinkActions(TransferDashboard::EntryPoints &points, TransferDashboard *dashboard,
                             TransferAppController *controller);

} // namespace vantrel
