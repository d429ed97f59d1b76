// Outputs of the services whose full handling other parts of the controller
// add: transfer-task updates, the two serial chains of call signals, game
// frames and the snapshot-provider slots. Start-up wires them here.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"

namespace vantrel {

using namespace Qt::StringLiterals;

void TransferAppController::rememberTransfer(const FileTransferTask &task)
{
    // The transfer list: newest first, one record per id; a dismissed id's
    // later updates are ignored.
    if (_dismissedTransferIds.contains(task.id))
        return;
    const auto existing =
        std::find_if(_transfers.begin(), _transfers.end(),
                     [&](const FileTransferTask &held) { return held.id == task.id; });
    if (existing != _transfers.end())
        *existing = task;
    else
        _transfers.prepend(task);
    saveTransfersInBackground();
    notifyListeners();
}

void TransferAppController::autoRetryOfflineTransfersForDevice(const QString &deviceId)
{
    // Failed sends over the nearby link are retried by the transfer controls.
    Q_UNUSED(deviceId)
}

template<typename Signal>
void TransferAppController::enqueueSignal(
    const QString &chain, const Signal &signal,
    QCoro::Task<void> (TransferAppController::*handle)(Signal))
{
    QPointer<TransferAppController> self(this);
    spawn(_signalChains.run(chain,
                            [self, signal, handle]() -> QCoro::Task<void> {
                                if (self)
                                    co_await (self.data()->*handle)(signal);
                            }),
          chain + u" signal"_s);
}

template void
TransferAppController::enqueueSignal(const QString &, const LanCallSignal &,
                                     QCoro::Task<void> (TransferAppController::*)(LanCallSignal));
template void TransferAppController::enqueueSignal(
    const QString &, const LanGroupCallSignal &,
    QCoro::Task<void> (TransferAppController::*)(LanGroupCallSignal));

void TransferAppController::relayGameFrame(LanGame game, const LanGameFrame &frame)
{
    // The games' frame streams of the controller are fed from here.
    Q_UNUSED(game)
    Q_UNUSED(frame)
}

LanFrameSnapshotProvider TransferAppController::snapshotForwarder(LanGame game)
{
    // Always asks the slot's current occupant; an empty slot gives nothing.
    return [this, game](const std::optional<QString> &viewerDeviceId,
                        const std::optional<QString> &viewerPublicKey) -> std::optional<Json> {
        const LanFrameSnapshotProvider &provider = _snapshotProviders[std::size_t(game)];
        if (!provider)
            return std::nullopt;
        return provider(viewerDeviceId, viewerPublicKey);
    };
}

} // namespace vantrel
