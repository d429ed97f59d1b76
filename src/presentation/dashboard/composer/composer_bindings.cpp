/*
 * Builds the composer actions on a seam over the controller and the launch inputs on those
 * actions, then lets each of the two fill the same entry points.
 */
#include "presentation/dashboard/composer/composer_bindings.h"

namespace vantrel {

ComposerBindings bindComposerActions(TransferDashboard::EntryPoints &points,
                                     TransferDashboard *dashboard,
                                     TransferAppController *controller)
{
    ComposerActions::Services services;
    services.seam = controllerComposerSeam(controller);
    auto *actions = new ComposerActions(dashboard, std::move(services));
    auto *launch = new LaunchInputs(actions, {});
    actions->bind(points);
    launch->bind(points);
    return {actions, launch};
}

} // namespace vantrel
