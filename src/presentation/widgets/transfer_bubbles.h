// The timeline's bubbles of file transfers: one transfer with its progress,
// decisions and recovery, or a whole batch summed up with its controls.
#pragma once

#include "presentation/widgets/timeline_bubbles.h"

namespace vantrel {

// 340, or 82 % of the room between the margins when that is below 520.
qreal transferBubbleMaxWidth(qreal width);
// 360, or 82 % likewise.
qreal batchBubbleMaxWidth(qreal width);

Scene buildTransferBubble(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env);
Scene buildBatchBubble(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env);

// "LAN · Transferring · Secure encrypted · 1.5 KB 2.0 KB/s".
QString transferStatusLine(const FileTransferTask &task, const TransferStrings &strings);
// The first three names joined by ", ", then " +" and the number of the rest.
QString batchDeviceLine(const QStringList &names);
// Counts and the batch's status label joined by " · ".
QString batchStatusLine(const FileTransferBatchSummary &summary, const TransferStrings &strings);
// Transferring, queued, awaiting a decision or paused.
bool isBatchActive(const FileTransferBatchSummary &summary);

// The batch actions that apply.
struct BatchActions
{
    bool accept = false;
    bool reject = false;
    bool pause = false;
    bool resume = false;
    bool retryFailed = false;
    bool cancel = false;
};
BatchActions batchActionsFor(const FileTransferBatchSummary &summary);
// A compact button of a transfer's or batch's actions.
SceneButton compactButton(int action, const QString &label, IconKind icon, SceneButtonStyle style);
// The buttons of the actions that apply, in order; their actions are
// `firstAction` (accept) and the five after it (reject, pause, resume,
// retry failed, cancel).
std::vector<SceneButton> batchActionButtons(const BatchActions &actions,
                                            const TransferStrings &strings, int firstAction);

} // namespace vantrel
