// The dashboard's list dialogs that follow the application while open: the
// blocked devices (with Unblock) and the file transfer history of the open
// conversation.
#pragma once

#include "presentation/dashboard/dashboard_source.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace vantrel {

class BlockedDevicesList;
class ManagementOperations;
class TransferDashboard;
class TransfersPanel;

// "Blocked devices": the list as the controller has it now, read again after
// each unblock; an unblock that fails leaves the device listed.
class BlockedDevicesDialog : public QDialog
{
    Q_OBJECT

public:
    BlockedDevicesDialog(std::shared_ptr<ManagementOperations> operations, TransferStrings strings,
                         QWidget *parent = nullptr);

    static constexpr int kContentWidth = 420;

    BlockedDevicesList *list() const { return _list; }
    QCoro::Task<void> unblock(QString deviceId);

private:
    void refresh();

    std::shared_ptr<ManagementOperations> _operations;
    TransferStrings _strings;
    BlockedDevicesList *_list;
};

// "File transfers": the dashboard's transfers panel for the open
// conversation's transfers, with the dashboard's own panel actions, following
// every change of the dashboard's source.
class FileHistoryDialog : public QDialog
{
    Q_OBJECT

public:
    FileHistoryDialog(TransferDashboard *dashboard, TransferStrings strings,
                      QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 760;
    static constexpr int kMaxHeight = 720;

    TransfersPanel *panel() const { return _panel; }

private:
    void refresh();

    QPointer<TransferDashboard> _dashboard;
    TransferStrings _strings;
    TransfersPanel *_panel;
    OfflinePeerDiagnosticsRequest _diagnostics;
};

} // namespace vantrel
