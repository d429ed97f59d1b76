// Handing the launch files back to the shell, shared by every action that
// sends, shares or dismisses them.
#pragma once

#include <QStringList>

namespace vantrel {

class TransferDashboard;

// Tells the shell these files are done (sent, shared or dismissed).
void handBackLaunchFiles(TransferDashboard *dashboard, const QStringList &paths);

// The pending launch files that can still be sent. When none can, every
// pending file goes back to the shell, the list is emptied, a notice says so
// and the answer is empty.
QStringList sendablePendingLaunchFilesOrHandBack(TransferDashboard *dashboard);

} // namespace vantrel
