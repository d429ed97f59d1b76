// What the application was opened with: files wait as pending files, offered
// once per set of files in an action dialog and in the banner above the
// composer, until they are sent, shared or dismissed and handed back to the
// shell; a text fills an empty composer; a connection payload fills the
// manual connection field and connects, once per payload.
#pragma once

#include "presentation/dashboard/composer/composer_actions.h"

#include <QDialog>

namespace vantrel {

class DashboardActionCard;

// "Choose how to handle these files": the count, the names and four choices.
class LaunchFilesActionDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Choice
    {
        shareLink,
        toDevice,
        toGroup,
        toSeveralDevices,
    };

    LaunchFilesActionDialog(const QStringList &files, qsizetype deviceCount, qsizetype groupCount,
                            const TransferStrings &strings, QWidget *parent = nullptr);
    DashboardActionCard *choices() const { return _choices; }
    const std::optional<Choice> &choice() const { return _choice; }

private:
    DashboardActionCard *_choices;
    std::optional<Choice> _choice;
};

// A list of rows to pick one from, with Close: the device and group pickers.
class LaunchTargetPicker : public QDialog
{
    Q_OBJECT

public:
    LaunchTargetPicker(const QString &title, QList<std::pair<QString, QString>> rows,
                       IconKind fallbackIcon, QList<IconKind> icons, const TransferStrings &strings,
                       QWidget *parent = nullptr);
    DashboardActionCard *rows() const { return _rows; }
    const std::optional<qsizetype> &picked() const { return _picked; }

private:
    DashboardActionCard *_rows;
    std::optional<qsizetype> _picked;
};

class LaunchInputs : public QObject
{
    Q_OBJECT

public:
    // Operations of the links and connection area, bound by the application.
    struct Services
    {
        // Shares the pending files as a browser link.
        std::function<void()> createPendingLaunchShareLink;
        // Puts the text into the manual connection field and clears its error.
        std::function<void(QString text)> showManualConnectionText;
        // Connects to the payload's endpoint, reports errors and opens the device.
        std::function<QCoro::Task<void>(QString payload)> connectToEndpoint;
    };

    // Lives as the actions' child.
    LaunchInputs(ComposerActions *actions, Services services);

    // Fills the launch entry points and the banner's (the share link is the
    // links area's own entry point).
    void bind(TransferDashboard::EntryPoints &points);
    void setServices(Services services) { _services = std::move(services); }

    // The paths joined by line feeds, in order.
    static QString fileListSignature(const QStringList &files);

    void queueLaunchFilesActionPrompt(bool force);
    QCoro::Task<void> showLaunchFilesActionDialogIfNeeded(bool force);
    QCoro::Task<void> showLaunchFilesActionDialog(QStringList files);
    QCoro::Task<std::optional<RemoteDevice>> showPendingLaunchDevicePicker();
    QCoro::Task<std::optional<GroupConversation>> showPendingLaunchGroupPicker();
    QCoro::Task<void> sendPendingLaunchFiles();
    QCoro::Task<void> sendPendingLaunchFilesToDevice(RemoteDevice device);
    QCoro::Task<void> sendPendingLaunchFilesToGroup(GroupConversation group);
    QCoro::Task<void> sendPendingLaunchFilesToMultipleDevices(QList<RemoteDevice> devices);
    void clearPendingLaunchFiles();
    void applyLaunchText(QString text);
    void queueLaunchConnectionPayload(QString payload);
    QCoro::Task<void> applyLaunchConnectionPayload(QString payload);

private:
    bool isShown() const;
    TransferDashboard *dashboard() const;
    TransferStrings strings() const;
    void handBack(const QStringList &paths) const;
    // The pending files still sendable; when none are, the stale ones go
    // back to the shell with a snack bar, and the answer is empty.
    QStringList sendableOrHandBack();
    QCoro::Task<void> sendPendingTo(std::optional<ConversationSelection> opened);
    void runAfterDialog(std::function<QCoro::Task<void>()> action);
    // The picker's row the user tapped; nothing when it was closed.
    QCoro::Task<std::optional<qsizetype>> pickRow(QString title,
                                                  QList<std::pair<QString, QString>> rows,
                                                  IconKind icon, QList<IconKind> icons);

    QPointer<ComposerActions> _actions;
    Services _services;
};

} // namespace vantrel
