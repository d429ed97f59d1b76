/*
 * Turns a guarded pointer, which Qt sets to null when its object is destroyed, into a reference,
 * and throws on null.
 */
#include "presentation/dashboard/live_controller.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

TransferAppController &liveController(const QPointer<TransferAppController> &controller)
{
    if (!controller)
        throw StateError(u"The application is closing."_s);
    return *controller;
}

} // namespace vantrel
