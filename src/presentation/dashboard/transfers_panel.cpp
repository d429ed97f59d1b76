/*
 * Keeps a list of painted transfer rows in step with the last applied model and turns presses on
 * those rows into callbacks or local file actions. A model goes through apply, which keeps the
 * transfers and language, and rebuildRows, which summarises the batches and hands the row list to
 * the model; the delegate paints each row from it. Presses come back through onAction. The set of
 * open batches lives here, not in the applied model, so toggling one rebuilds the rows from the
 * transfers already held. Peer diagnostics arrive later through a coroutine and repaint the rows
 * when they land.
 */
#include "presentation/dashboard/transfers_panel.h"

#include "platform/async.h"
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

TransfersPanel::TransfersPanel(QWidget *parent, std::shared_ptr<LocalFileActions> fileActions)
    : QWidget(parent),
      _fileActions(fileActions ? std::move(fileActions) : LocalFileActions::platform()),
      _title(new QLabel(this)), _empty(new QLabel(this)), _model(new TransferPanelModel(this)),
      _list(new SceneListView(this)),
      _delegate(new KeyedSceneDelegate<TransferPanelRow>(
          _list, _model, [this](const TransferPanelRow &row, int width) {
              // Language and diagnostics are read when a scene is built and are not part of the
              // row itself. A change to either therefore has to clear the delegate and touch the
              // rows, as apply and followDiagnostics do.
              return buildTransferPanelRow(row, width, strings(), _diagnostics);
          }))
{
    setObjectName(u"transfersPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spaceM);
    auto *header = new QHBoxLayout;
    header->setSpacing(Theme::spaceS);
    _headerIcon = new QLabel(this);
    _headerIcon->setPixmap(makeIcon(IconKind::folder, Theme::brand(), 20).pixmap(20, 20));
    header->addWidget(_headerIcon);
    _title->setFont(Theme::font(TextStyle::title));
    header->addWidget(_title, 1);
    column->addLayout(header);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFont(Theme::font(TextStyle::body));
    _empty->setStyleSheet(u"color: %1; padding: 24px;"_s.arg(Theme::mutedText().name()));
    column->addWidget(_empty);
    _list->setModel(_model);
    _list->setSceneDelegate(_delegate);
    _list->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    _list->viewport()->setAutoFillBackground(false);
    column->addWidget(_list, 1);
    connect(_list, &SceneListView::actionTriggered, this, &TransfersPanel::onAction);
    // Row changes alter the total height, so fit mode has to measure again; outside fit mode the
    // slot returns at once.
    connect(_model, &QAbstractItemModel::rowsInserted, this, &TransfersPanel::updateFitHeight);
    connect(_model, &QAbstractItemModel::rowsRemoved, this, &TransfersPanel::updateFitHeight);
    connect(_model, &QAbstractItemModel::dataChanged, this, &TransfersPanel::updateFitHeight);
}

// The list goes first: its delegate builds rows from this panel's members,
// which are gone by the time the base class deletes the children.
TransfersPanel::~TransfersPanel()
{
    delete _list;
}

// Rows are built without looking at the callbacks, so nothing is repainted here. A button whose
// callback is empty still shows, and pressing it does nothing.
void TransfersPanel::setCallbacks(Callbacks callbacks)
{
    _callbacks = std::move(callbacks);
}

void TransfersPanel::setHeaderVisible(bool visible)
{
    // The header is a layout, which has no visibility of its own to set, so its two labels are
    // hidden one by one.
    _headerIcon->setVisible(visible);
    _title->setVisible(visible);
}

void TransfersPanel::setFitToContents(bool fit)
{
    _fit = fit;
    _list->setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    _list->setSizePolicy(QSizePolicy::Expanding, fit ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    // updateFitHeight fixes the height, which sets both the minimum and the maximum. Both must be
    // released here or the list would keep its last fitted height.
    if (!fit) {
        _list->setMinimumHeight(0);
        _list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateFitHeight();
}

void TransfersPanel::apply(const Model &model)
{
    // Both comparisons must come before the members are overwritten. The first call counts as a
    // change even when the model equals the defaults, otherwise the labels would never get their
    // text.
    const bool languageChanged = !_applied || model.language != _language;
    const bool transfersChanged = !_applied || model.transfers != _transfers;
    _applied = true;
    _language = model.language;
    // Each future gets its own number, so a slow answer to an earlier one is dropped: after two
    // calls the counter is 2, and the answer numbered 1 no longer matches.
    if (model.offlinePeerDiagnostics) {
        spawn(followDiagnostics(*model.offlinePeerDiagnostics, ++_diagnosticsGeneration),
              u"transfer panel diagnostics"_s);
    }
    // strings() reads _language, so these texts rely on the assignment above.
    if (languageChanged) {
        _title->setText(strings().fileTransfers());
        _empty->setText(strings().noFileTransfersYet());
        _delegate->clear();
        _model->touchAll();
    }
    // A language change alone still rebuilds the rows, because the batch summaries are made with
    // the panel's strings.
    if (!transfersChanged && !languageChanged)
        return;
    _transfers = model.transfers;
    rebuildRows();
}

void TransfersPanel::rebuildRows()
{
    const QList<FileTransferBatchSummary> summaries =
        transferBatchSummariesFor(_transfers, strings());
    // A batch that is gone forgets that it was open.
    QSet<QString> present;
    for (const FileTransferBatchSummary &summary : summaries)
        present.insert(summary.batchId);
    // With a and b open and only b and c present, just b stays open. This has to precede
    // transferPanelRows, which reads the set to decide which tasks to list.
    _expanded.intersect(present);
    _model->setRows(transferPanelRows(_transfers, summaries, _expanded));
    _empty->setVisible(_transfers.isEmpty());
    _list->setVisible(!_transfers.isEmpty());
    updateFitHeight();
}

// Called after row changes and on a switch of mode. The measuring width is at least 200, so a list
// that is still very narrow does not yield absurdly tall rows. The frame is added on both edges:
// rows of 300 with a frame of 1 give 302.
void TransfersPanel::updateFitHeight()
{
    if (!_fit)
        return;
    const int height = _list->rowsHeight(std::max(_list->rowWidth(), 200));
    _list->setFixedHeight(height + 2 * _list->frameWidth());
}

std::shared_ptr<const Scene> TransfersPanel::sceneOf(int row) const
{
    return _delegate->scene(_model->index(row), _list->rowWidth());
}

// Skips the view and its hit testing: the action runs even if the row shows no such button, while
// a row out of range is ignored.
void TransfersPanel::triggerAction(int row, int action)
{
    onAction(_model->index(row), action);
}

void TransfersPanel::onAction(const QModelIndex &index, int action)
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return;
    // Held by value on purpose: a toggle replaces the model's rows, and a callback may do so by
    // calling apply, while the ids below still refer into this copy.
    const TransferPanelRow row = _model->rowAt(index.row());
    const auto call = [](const auto &callback, const QString &id) {
        if (callback)
            callback(id);
    };
    // For actions that return something to wait on: a failure is shown over this panel in its
    // current language, and an unset action is skipped.
    const auto start = [this](const PanelAction &action, const QString &what) {
        if (action)
            runShowingFailure(this, action(), what, _language);
    };
    if (row.kind == TransferPanelRow::Kind::batch) {
        const QString &id = row.summary.batchId;
        switch (action) {
        case panelBatchToggle:
            if (_expanded.contains(id))
                _expanded.remove(id);
            else
                _expanded.insert(id);
            rebuildRows();
            return;
        case panelBatchAccept:
            return call(_callbacks.onAcceptBatch, id);
        case panelBatchReject:
            return call(_callbacks.onRejectBatch, id);
        case panelBatchPause:
            return call(_callbacks.onPauseBatch, id);
        case panelBatchResume:
            return call(_callbacks.onResumeBatch, id);
        case panelBatchRetry:
            return call(_callbacks.onRetryFailedBatch, id);
        case panelBatchCancel:
            return call(_callbacks.onCancelBatch, id);
        default:
            return;
        }
    }
    const FileTransferTask &task = row.task;
    switch (action) {
    case panelPause:
        return call(_callbacks.onPause, task.id);
    case panelResume:
        return call(_callbacks.onResume, task.id);
    case panelCancel:
        return call(_callbacks.onCancel, task.id);
    case panelAccept:
        // Plain accept passes neither optional argument; the save-as case below hands the same
        // callback to a dialog instead.
        if (_callbacks.onAccept)
            _callbacks.onAccept(task.id, std::nullopt, std::nullopt);
        return;
    case panelSaveAs:
        spawn(showAdvancedReceiveDialog(this, task, strings(), _callbacks.onAccept, _fileActions),
              u"save as"_s);
        return;
    case panelReject:
        return call(_callbacks.onReject, task.id);
    case panelRetry:
        return call(_callbacks.onRetry, task.id);
    case panelOpenFile:
    case panelOpenTitle:
        spawn(openLocalFile(this, task.localPath.value_or(QString()), strings(), _fileActions),
              u"open file"_s);
        return;
    case panelShowInFolder:
        spawn(
            openContainingFolder(this, task.localPath.value_or(QString()), strings(), _fileActions),
            u"show in folder"_s);
        return;
    // A recovery action n arrives as 50 + n, clear of the row and batch actions, which end at 26.
    case panelRecovery + recoveryRetryNetwork:
        return start(_callbacks.onRefreshDevices, u"retry network"_s);
    case panelRecovery + recoveryProbe:
        return start(_callbacks.onProbeOfflinePeer, u"offline peer probe"_s);
    case panelRecovery + recoveryStatusLocationSettings:
    case panelRecovery + recoveryLocationSettings:
        return start(_callbacks.onOpenLocationSettings, u"location settings"_s);
    default:
        return;
    }
}

QCoro::Task<void> TransfersPanel::followDiagnostics(OfflinePeerDiagnosticsFuture future,
                                                    quint64 generation)
{
    // The panel may be destroyed while the coroutine waits, and the guarded pointer then turns
    // null.
    QPointer<TransfersPanel> self(this);
    auto wait = awaitOfflinePeerDiagnostics(std::move(future));
    std::optional<OfflinePeerDiagnostics> diagnostics = co_await std::move(wait);
    // The null test must come first, since the generation is read from the panel. An empty result
    // leaves the earlier diagnostics in place.
    if (!self || !diagnostics || generation != _diagnosticsGeneration)
        co_return;
    _diagnostics = std::move(diagnostics);
    _delegate->clear();
    _model->touchAll();
}

} // namespace vantrel
