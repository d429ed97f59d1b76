// The diagnostic fragment the runtime screen copies: which platform ran which
// package, whether it opened, and what its page did recently (from the
// controller's log).
#pragma once

#include "application/miniapps/mini_app_runtime_controller.h"
#include "platform/json.h"

namespace vantrel {

Json miniAppRuntimeSmokePlatformFragment(const QString &appVersion, const Json &device,
                                         const QString &hostMode,
                                         const InstalledMiniAppPackage &package,
                                         const QString &platform,
                                         const QString &remoteRoomServerUrl,
                                         const QString &scenarioId,
                                         const MiniAppRuntimeState &state);

} // namespace vantrel
