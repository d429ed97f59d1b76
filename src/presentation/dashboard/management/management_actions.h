// The dashboard's management dialogs of conversations and devices: creating
// a group (or a face-to-face group), a group's members, the blocked devices,
// blocking the open device, deleting chat history, the file history and the
// offline peer test. Data changes only through the seam's operations; the
// dashboard's own state changes only in its selection.
#pragma once

#include "presentation/texts/transfer_strings.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vantrel {

class ManagementOperations;
class TransferDashboard;

class ManagementActions : public QObject
{
    Q_OBJECT

public:
    // The dialogs that own controllers of their own, replaceable by tests.
    struct Launchers
    {
        std::function<QCoro::Task<void>(QWidget *context, TransferStrings strings,
                                        QString localName)>
            offlinePeerProbe;
    };

    ManagementActions(TransferDashboard *dashboard,
                      std::shared_ptr<ManagementOperations> operations, Launchers launchers = {});
    ~ManagementActions() override;

    ManagementOperations *operations() const { return _operations.get(); }

    // Each completes once its dialog closed and its follow-up steps ran.
    QCoro::Task<void> showCreateGroupDialog();
    QCoro::Task<void> showFaceToFaceGroupDialog();
    QCoro::Task<void> showGroupMembersDialog();
    QCoro::Task<void> showBlockedDevicesDialog();
    QCoro::Task<void> toggleDeviceBlock();
    QCoro::Task<void> confirmClearChatHistory();
    QCoro::Task<void> showFileHistoryDialog();
    QCoro::Task<void> showOfflinePeerProbe();
    // The same over another dialog (the settings), in its language.
    QCoro::Task<void> showOfflinePeerProbeDialog(QWidget *context, TransferStrings strings);

private:
    bool isShown() const;

    QPointer<TransferDashboard> _dashboard;
    std::shared_ptr<ManagementOperations> _operations;
    Launchers _launchers;
};

} // namespace vantrel
