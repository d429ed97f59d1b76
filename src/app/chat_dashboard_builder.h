// The chat dashboard in the root view's slot, built over the application
// controller with the shell's launch inputs and callbacks.
#pragma once

#include "app/vantrel_app.h"

namespace vantrel {

DashboardBuilder chatDashboardBuilder();

} // namespace vantrel
