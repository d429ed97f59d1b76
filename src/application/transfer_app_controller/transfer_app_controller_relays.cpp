// Outputs of the services whose full handling other parts of the controller
// add: the two serial chains of call signals. Start-up wires them here.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"

namespace vantrel {

using namespace Qt::StringLiterals;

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

} // namespace vantrel
