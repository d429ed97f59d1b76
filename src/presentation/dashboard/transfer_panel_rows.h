// The rows of the transfers panel as painted scenes: one transfer with its
// meta line, bytes, progress, controls, decisions, retry and recovery box; or
// one multi-device batch with its counts, outcome, device rows, details
// toggle and batch actions.
#pragma once

#include "domain/core/file_transfer_batch_summary.h"
#include "domain/core/file_transfer_task.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/transfer_recovery_panel.h"

namespace vantrel {

// Hotspot actions of the panel's rows.
enum TransferPanelAction
{
    panelPause = 1,
    panelResume,
    panelCancel,
    panelAccept,
    panelSaveAs,
    panelReject,
    panelRetry,
    panelOpenFile,
    panelShowInFolder,
    panelOpenTitle,
    panelBatchToggle = 20,
    panelBatchAccept,
    panelBatchReject,
    panelBatchPause,
    panelBatchResume,
    panelBatchRetry,
    panelBatchCancel,
    // The recovery box's actions follow from here (recoveryRetryNetwork...).
    panelRecovery = 50,
};

struct TransferPanelRow
{
    enum class Kind
    {
        transfer,
        batch,
    };
    Kind kind = Kind::transfer;
    FileTransferTask task;
    FileTransferBatchSummary summary;
    bool expanded = false;
    // Rows after the first stand 12 below the one before.
    bool first = false;
    quint64 revision = 0;

    QString key() const;
    bool sameAs(const TransferPanelRow &other) const;
};

// The rows of a transfer list in its order: a batch's summary where its first
// task stands, its tasks only while expanded.
QList<TransferPanelRow> transferPanelRows(const QList<FileTransferTask> &transfers,
                                          const QList<FileTransferBatchSummary> &summaries,
                                          const QSet<QString> &expanded);
// summarizeFileTransferBatches with the panel's retry test and fallback name.
QList<FileTransferBatchSummary> transferBatchSummariesFor(const QList<FileTransferTask> &transfers,
                                                          const TransferStrings &strings);

// "To <name>" / "From <name>", the channel, the security mode, the status,
// the batch position and any resumed bytes; the line joins them by " · ".
QStringList transferPanelMetaParts(const FileTransferTask &task, const TransferStrings &strings);
QString transferPanelMetaLine(const FileTransferTask &task, const TransferStrings &strings);
// "1.0 KB / 2.0 KB" while moving, "Queued" while queued, else the total.
QString transferPanelBytesText(const FileTransferTask &task, const TransferStrings &strings);
// The buttons a transfer row offers, in order.
QList<int> transferPanelActions(const FileTransferTask &task);

// The batch row's texts.
QString distributionChannelText(const FileTransferBatchSummary &summary,
                                const TransferStrings &strings);
QString distributionOutcomeText(const FileTransferBatchSummary &summary,
                                const TransferStrings &strings);
QString distributionDeviceStatusText(const FileTransferDeviceBatchSummary &device,
                                     const TransferStrings &strings);
QString distributionSecondLine(const FileTransferBatchSummary &summary,
                               const TransferStrings &strings);

Scene buildTransferPanelRow(const TransferPanelRow &row, qreal width,
                            const TransferStrings &strings,
                            const std::optional<OfflinePeerDiagnostics> &diagnostics);

} // namespace vantrel
