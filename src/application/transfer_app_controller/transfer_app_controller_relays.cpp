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

void TransferAppController::enqueueCallSignal(const LanCallSignal &signal)
{
    QPointer<TransferAppController> self(this);
    spawn(_signalChains.run(u"call"_s,
                            [self, signal]() -> QCoro::Task<void> {
                                if (self)
                                    co_await self->handleCallSignal(signal);
                            }),
          u"call signal"_s);
}

void TransferAppController::enqueueGroupCallSignal(const LanGroupCallSignal &signal)
{
    QPointer<TransferAppController> self(this);
    spawn(_signalChains.run(u"groupCall"_s,
                            [self, signal]() -> QCoro::Task<void> {
                                if (self)
                                    co_await self->handleGroupCallSignal(signal);
                            }),
          u"group call signal"_s);
}

QCoro::Task<void> TransferAppController::handleCallSignal(LanCallSignal signal)
{
    // The one-to-one call machine takes the signals from here, one at a time.
    Q_UNUSED(signal)
    co_return;
}

QCoro::Task<void> TransferAppController::handleGroupCallSignal(LanGroupCallSignal signal)
{
    // The group call machine takes the signals from here, one at a time.
    Q_UNUSED(signal)
    co_return;
}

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
