// The controller behind the dashboard's operation seams. A seam can outlive it
// while the application shuts down; from then on every forwarded call fails.
#pragma once

#include <QPointer>

namespace vantrel {

class TransferAppController;

// The controller, or a StateError once it is gone.
TransferAppController &liveController(const QPointer<TransferAppController> &controller);

} // namespace vantrel
