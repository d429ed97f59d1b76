// The dashboard's composer, drop, retry, several-devices and launch-input
// entry points over the application controller.
#pragma once

#include "presentation/dashboard/composer/launch_inputs.h"

namespace vantrel {

struct ComposerBindings
{
    ComposerActions *actions = nullptr;
    LaunchInputs *launchInputs = nullptr;
};

// Makes the objects as children of the dashboard and fills their entry
// points; the links area's operations reach the launch inputs through
// LaunchInputs::setServices.
ComposerBindings bindComposerActions(TransferDashboard::EntryPoints &points,
                                     TransferDashboard *dashboard,
                                     TransferAppController *controller);

} // namespace vantrel
