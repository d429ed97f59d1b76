// Fills the dashboard's entry points of calls and of the group, device and
// history dialogs over the application controller. The objects behind them
// live as children of the dashboard; the call windows and the settings
// dialog reach the call handlers through the returned pointers.
#pragma once

#include "presentation/dashboard/transfer_dashboard.h"

namespace vantrel {

class CallActions;
class ManagementActions;

struct CallAndManagementActions
{
    CallActions *calls = nullptr;
    ManagementActions *management = nullptr;
};

CallAndManagementActions bindCallAndManagementActions(TransferDashboard::EntryPoints &points,
                                                      TransferDashboard *dashboard,
                                                      TransferAppController *controller);

// The same over given seams (tests and tools).
CallAndManagementActions bindCallAndManagementActions(TransferDashboard::EntryPoints &points,
                                                      CallActions *calls,
                                                      ManagementActions *management);

} // namespace vantrel
