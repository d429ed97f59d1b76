// The transfers panel: a header, then one row per transfer and one summary
// row per multi-device batch (its transfers open on request), in the order
// given. Every action is a callback; the panel waits for none of them. In
// fit mode the list is as tall as its rows and the place around it scrolls.
#pragma once

#include "presentation/dashboard/transfer_panel_rows.h"
#include "presentation/kit/keyed_scene_delegate.h"
#include "presentation/widgets/advanced_receive_dialog.h"
#include "presentation/widgets/local_file_actions.h"

#include <QSet>
#include <QWidget>

class QLabel;

namespace vantrel {

class SceneListView;

class TransferPanelModel : public KeyedListModel<TransferPanelRow>
{
    Q_OBJECT

public:
    using KeyedListModel::KeyedListModel;
};

class TransfersPanel : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QList<FileTransferTask> transfers;
        TransferLanguage language = TransferLanguage::english;
        std::optional<OfflinePeerDiagnosticsFuture> offlinePeerDiagnostics;
    };

    using TaskAction = std::function<void(const QString &taskId)>;
    using BatchAction = std::function<void(const QString &batchId)>;
    struct Callbacks
    {
        AcceptTransfer onAccept;
        TaskAction onReject;
        TaskAction onRetry;
        TaskAction onPause;
        TaskAction onResume;
        TaskAction onCancel;
        BatchAction onAcceptBatch;
        BatchAction onRejectBatch;
        BatchAction onPauseBatch;
        BatchAction onResumeBatch;
        BatchAction onRetryFailedBatch;
        BatchAction onCancelBatch;
        PanelAction onRefreshDevices;
        PanelAction onOpenLocationSettings;
        PanelAction onProbeOfflinePeer;
    };

    explicit TransfersPanel(QWidget *parent = nullptr,
                            std::shared_ptr<LocalFileActions> fileActions = nullptr);
    ~TransfersPanel() override;

    void setCallbacks(Callbacks callbacks);
    const Callbacks &callbacks() const { return _callbacks; }
    void apply(const Model &model);
    // Hides the icon and title row, for a place that shows its own.
    void setHeaderVisible(bool visible);
    // Fit: as tall as the rows, no scrolling of its own.
    void setFitToContents(bool fit);

    SceneListView *listView() const { return _list; }
    const TransferPanelModel *rowModel() const { return _model; }
    QLabel *emptyLabel() const { return _empty; }
    std::shared_ptr<const Scene> sceneOf(int row) const;
    // Presses a row's button as a click would.
    void triggerAction(int row, int action);
    const QSet<QString> &expandedBatchIds() const { return _expanded; }

private:
    void rebuildRows();
    void onAction(const QModelIndex &index, int action);
    void updateFitHeight();
    QCoro::Task<void> followDiagnostics(OfflinePeerDiagnosticsFuture future, quint64 generation);
    TransferStrings strings() const { return TransferStrings(_language); }

    std::shared_ptr<LocalFileActions> _fileActions;
    Callbacks _callbacks;
    QList<FileTransferTask> _transfers;
    TransferLanguage _language = TransferLanguage::english;
    QSet<QString> _expanded;
    std::optional<OfflinePeerDiagnostics> _diagnostics;
    quint64 _diagnosticsGeneration = 0;
    bool _fit = false;
    bool _applied = false;
    QLabel *_headerIcon = nullptr;
    QLabel *_title;
    QLabel *_empty;
    TransferPanelModel *_model;
    SceneListView *_list;
    KeyedSceneDelegate<TransferPanelRow> *_delegate;
};

} // namespace vantrel
