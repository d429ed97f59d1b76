/*
 * Filters the pending launch files down to the sendable ones; when none is left, the whole list
 * goes to the configured callback, the state is cleared and a notice appears. An already empty
 * list skips the callback but still shows the notice.
 */
#include "presentation/dashboard/pending_launch_files.h"

#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/snack_bar.h"

namespace vantrel {

void handBackLaunchFiles(TransferDashboard *dashboard, const QStringList &paths)
{
    if (dashboard && dashboard->config().onLaunchFilesConsumed && !paths.isEmpty())
        dashboard->config().onLaunchFilesConsumed(paths);
}

QStringList sendablePendingLaunchFilesOrHandBack(TransferDashboard *dashboard)
{
    if (!dashboard)
        return {};
    const QStringList files = sendableUniqueFiles(dashboard->state().pendingLaunchFiles);
    if (!files.isEmpty())
        return files;
    // Must precede the update below, which empties the list read here.
    handBackLaunchFiles(dashboard, dashboard->state().pendingLaunchFiles);
    dashboard->updateState([](TransferDashboard::State &s) {
        s.pendingLaunchFiles.clear();
        s.lastLaunchFilesSignature.clear();
    });
    showSnackBar(dashboard, TransferStrings(dashboard->state().language).noPendingLaunchFiles());
    return {};
}

} // namespace vantrel
