/*
 * Turns a timeline row holding a transfer or a batch into a painted scene, with small helpers that
 * pick the width, the status text and the buttons. Both builders work the same way: the row head
 * goes into the outer scene and yields the bubble's top, then the content is laid out in a second
 * scene from 0,0 while a running y collects the height of each part. Only then is the bubble
 * added, as its box needs the final height. Nothing is kept between calls, so a change in the
 * task, summary or environment shows once the scene is built again.
 */
#include "presentation/widgets/transfer_bubbles.h"

#include "platform/text_format.h"
#include "presentation/widgets/file_type_icon.h"
#include "presentation/widgets/transfer_labels.h"

#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kTransferPadding = 12;
constexpr qreal kRowGap = 8;
const QString kJoin = u" \u00B7 "_s;

// Picks `wide` from 520 of room upwards, else 82 % of the room but at least 120. With `wide` 340,
// a row of 544 leaves 520 and gives 340; a row of 424 leaves 400 and gives 328. The floor takes
// over when the room drops below about 146.
qreal widthFor(qreal width, qreal wide)
{
    const qreal available = width - 2 * kTimelineMargin;
    return available >= 520 ? wide : std::max<qreal>(120, available * 0.82);
}

// Decides three things together: whether the status line shows a speed, whether the sync icon is
// used and whether a progress bar is drawn.
bool isMoving(FileTransferStatus status)
{
    return status == FileTransferStatus::transferring ||
           status == FileTransferStatus::waitingForReceiver;
}

// Places the buttons in a wrapping row at `y`; gives the height used.
qreal addButtonRow(Scene &scene, qreal y, qreal width, const std::vector<SceneButton> &buttons)
{
    // Without buttons nothing is placed and the height is 0. The builders still test for this
    // themselves, because they add a gap before the row.
    if (buttons.empty())
        return 0;
    FlowLayout row(QPointF(0, y), width);
    // Placing a button moves the layout on, so the vector's order is the order on screen and the
    // height is read only after the last one.
    for (const SceneButton &button : buttons)
        scene.button(row.place(button.size()), button);
    return row.height();
}

qreal addStatusRow(Scene &scene, qreal y, qreal width, IconKind icon, const QColor &iconColor,
                   const QString &text, int maxLines)
{
    // The icon takes 16 and a gap of 6 follows, hence the text's start at 22 and its width of
    // `width - 22`.
    scene.icon(QRectF(0, y + 1, 16, 16), icon, iconColor);
    // One line is cut with an ellipsis; more (0: as many as it takes) wrap.
    const TextBlock block =
        maxLines == 1
            ? TextBlock::elided(text, Theme::font(TextStyle::small), width - 22)
            : TextBlock::wrapped(text, Theme::font(TextStyle::small), width - 22, maxLines);
    scene.text(QPointF(22, y + 1), block, Theme::secondaryText());
    // The row is at least 18 high, so the icon (1 down, 16 high) fits beside a very low text; a
    // wrapped text makes the row grow.
    return std::max<qreal>(18, block.size.height() + 2);
}

qreal addProgress(Scene &scene, qreal y, qreal width, std::optional<double> value)
{
    scene.progressBar(QRectF(0, y, width, 5), value, Theme::brand(), Theme::brandTint(0.12));
    // The bar's height, returned so that the caller can move its y past it.
    return 5;
}

} // namespace

qreal transferBubbleMaxWidth(qreal width)
{
    return widthFor(width, 340);
}

qreal batchBubbleMaxWidth(qreal width)
{
    return widthFor(width, 360);
}

QString transferStatusLine(const FileTransferTask &task, const TransferStrings &strings)
{
    // The line wraps in a narrow card: a size stays one word ("190.7 MB").
    const auto size = [](qint64 bytes) {
        return formatByteSize(bytes).replace(u' ', QChar(QChar::Nbsp));
    };
    QString line = transferChannelLabel(task, strings) + kJoin + transferStatusLabel(task.status) +
                   kJoin + transferSecurityModeLabel(task.securityMode, strings) + kJoin +
                   size(task.totalBytes);
    // The speed follows an ordinary space, so the line may break between size and speed but not
    // inside either. A speed of 0 is left out.
    if (isMoving(task.status) && task.speedBytesPerSecond > 0)
        line += u' ' + size(task.speedBytesPerSecond) + u"/s"_s;
    return line;
}

QString batchDeviceLine(const QStringList &names)
{
    // A shorter list is taken whole and an empty one gives an empty line. Five names A to E give
    // "A, B, C +2".
    QString line = names.mid(0, 3).join(u", "_s);
    if (names.size() > 3)
        line += u" +"_s + QString::number(names.size() - 3);
    return line;
}

bool isBatchActive(const FileTransferBatchSummary &summary)
{
    // Queued, awaiting and paused count as well, so a batch keeps its progress bar and brand
    // colour while no bytes move.
    const FileTransferStatus status = summary.status();
    return status == FileTransferStatus::transferring || status == FileTransferStatus::queued ||
           status == FileTransferStatus::awaitingDecision || status == FileTransferStatus::paused;
}

QString batchStatusLine(const FileTransferBatchSummary &summary, const TransferStrings &strings)
{
    // These three counts are shown even at zero; the ones below join only above zero. The order of
    // appending is the order in the line, with the status label last.
    QStringList parts{
        strings.distributionTaskCount(summary.itemCount),
        strings.distributionDeviceCount(summary.deviceNames.size()),
        strings.distributionCompletedCount(summary.completedCount, summary.itemCount)};
    if (summary.awaitingDecisionCount > 0)
        parts.append(strings.distributionNeedsApprovalCount(summary.awaitingDecisionCount));
    if (summary.failedCount > 0)
        parts.append(strings.distributionFailedCount(summary.failedCount));
    if (summary.cancelledCount > 0)
        parts.append(strings.distributionCancelledCount(summary.cancelledCount));
    parts.append(transferStatusLabel(summary.status()));
    return parts.join(kJoin);
}

BatchActions batchActionsFor(const FileTransferBatchSummary &summary)
{
    BatchActions actions;
    const bool incoming = summary.direction == FileTransferDirection::receive;
    // Only the receiving side decides, so an outgoing batch gets neither button even while items
    // await a decision.
    actions.accept = actions.reject = incoming && summary.awaitingDecisionCount > 0;
    // True once the active count exceeds the awaiting count: 3 active with 3 awaiting gives false,
    // 3 active with 1 awaiting gives true.
    actions.pause = summary.awaitingDecisionCount < summary.activeCount;
    actions.resume = summary.pausedCount > 0;
    actions.retryFailed = summary.continuableCount > 0;
    // Reads `pause`, so it must come after that is set. If nothing is queued or paused and the
    // active items all await a decision, cancel stays off.
    actions.cancel = summary.queuedCount > 0 || actions.pause || summary.pausedCount > 0;
    return actions;
}

SceneButton compactButton(int action, const QString &label, IconKind icon, SceneButtonStyle style)
{
    SceneButton button;
    button.action = action;
    button.label = label;
    button.icon = icon;
    button.style = style;
    button.compact = true;
    return button;
}

std::vector<SceneButton> batchActionButtons(const BatchActions &actions,
                                            const TransferStrings &strings, int firstAction)
{
    std::vector<SceneButton> buttons;
    // The offset is fixed per action, not counted over the buttons shown: with `batchAccept` (60)
    // retry failed is 64 even when it is the only button. The offsets must keep the order of the
    // batch values in `BubbleAction`.
    const auto add = [&](bool applies, int offset, const QString &label, IconKind icon,
                         SceneButtonStyle style) {
        if (applies)
            buttons.push_back(compactButton(firstAction + offset, label, icon, style));
    };
    add(actions.accept, 0, strings.accept(), IconKind::check, SceneButtonStyle::filled);
    add(actions.reject, 1, strings.reject(), IconKind::close, SceneButtonStyle::outlined);
    add(actions.pause, 2, strings.pauseTransfer(), IconKind::pause, SceneButtonStyle::outlined);
    add(actions.resume, 3, strings.retryTransfer(), IconKind::play, SceneButtonStyle::filled);
    add(actions.retryFailed, 4, strings.retryFailedTransfers(), IconKind::replay,
        SceneButtonStyle::filled);
    add(actions.cancel, 5, strings.cancelTransfer(), IconKind::close, SceneButtonStyle::outlined);
    return buttons;
}

Scene buildTransferBubble(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env)
{
    // The row must hold a transfer, as the pointer is used without a test.
    const FileTransferTask &task = *row.item.transfer();
    const auto &strings = env.strings;
    const bool outgoing = task.direction == FileTransferDirection::send;
    const qreal bubbleWidth = transferBubbleMaxWidth(width);
    const qreal inner = bubbleWidth - 2 * kTransferPadding;
    Scene scene;
    // A transfer with a group name shows the group in the sender line instead of the device.
    const QString name = task.groupName.value_or(task.deviceName);
    const qreal top =
        bubble::addRowHead(scene, row, width, bubbleWidth,
                           outgoing ? strings.toDevice(name) : strings.fromDevice(name));

    Scene content;
    FileTypeIcon::add(content, QPointF(0, 0), task.fileName);
    // Both directions qualify, but a completed transfer without a local path gets no open or
    // folder button.
    const bool openable = task.status == FileTransferStatus::completed && task.localPath;
    // Room kept free at the right so that a long name is cut before the buttons. In a 340 bubble
    // `inner` is 316: the text ends by 252 and the buttons start at 258 and 288.
    const qreal buttonsWidth = openable ? 2 * 30 + 4 : 0;
    const qreal textX = FileTypeIcon::kSide + 10;
    const qreal textWidth = inner - textX - buttonsWidth;
    const TextBlock fileName =
        TextBlock::elided(task.fileName, Theme::font(TextStyle::label), textWidth);
    const TextBlock size = TextBlock::elided(formatByteSize(task.totalBytes),
                                             Theme::font(TextStyle::small), textWidth);
    content.text(QPointF(textX, 3), fileName, Theme::text());
    content.text(QPointF(textX, 6 + fileName.size.height()), size, Theme::secondaryText());
    if (openable) {
        SceneButton open = compactButton(transferOpenFile, strings.openFile(), IconKind::launch,
                                         SceneButtonStyle::icon);
        open.iconSize = 18;
        open.tooltip = strings.openFile();
        SceneButton folder = compactButton(transferShowInFolder, strings.showInFolder(),
                                           IconKind::folderOpen, SceneButtonStyle::icon);
        folder.iconSize = 18;
        folder.tooltip = strings.showInFolder();
        content.button(QPointF(inner - 58, 8), open);
        content.button(QPointF(inner - 28, 8), folder);
    }
    // The rest starts below the type icon; the two text lines beside it do not move y.
    qreal y = FileTypeIcon::kSide + kRowGap;

    // Kept for every status that is neither completed nor moving, failures included.
    IconKind statusIcon = IconKind::info;
    QColor statusColor = Theme::secondaryText();
    if (task.status == FileTransferStatus::completed) {
        statusIcon = IconKind::checkCircle;
        statusColor = Theme::brand();
    } else if (isMoving(task.status)) {
        statusIcon = IconKind::sync;
        statusColor = Theme::brand();
    }
    // Wrapped, never cut: the line ends with the file's size.
    y += addStatusRow(content, y, inner, statusIcon, statusColor, transferStatusLine(task, strings),
                      0);
    if (isMoving(task.status)) {
        y += 6;
        y += addProgress(content, y, inner, task.progress());
    }

    std::vector<SceneButton> decisions;
    if (!outgoing && task.status == FileTransferStatus::awaitingDecision) {
        decisions.push_back(compactButton(transferAccept, strings.accept(), IconKind::check,
                                          SceneButtonStyle::filled));
        decisions.push_back(compactButton(transferSaveAs, strings.saveAs(), IconKind::edit,
                                          SceneButtonStyle::outlined));
        decisions.push_back(compactButton(transferReject, strings.reject(), IconKind::close,
                                          SceneButtonStyle::outlined));
    }
    // Separate from the decision test above, yet its button goes into the same wrapping row.
    if (task.canRetrySend()) {
        decisions.push_back(compactButton(transferRetry, strings.retryTransfer(), IconKind::replay,
                                          SceneButtonStyle::outlined));
    }
    if (!decisions.empty()) {
        y += kRowGap + 2;
        y += addButtonRow(content, y, inner, decisions);
    }
    // At most one recovery panel is shown, the offline one first. Its actions count up from
    // `transferRecovery` (50) and must stay below `batchAccept` (60) to remain distinct.
    if (isFailedOfflineTransfer(task)) {
        y += kRowGap + 2;
        y += addOfflineRecoveryPanel(content, QPointF(0, y), inner, env.offlinePeerDiagnostics,
                                     strings, transferRecovery);
    } else if (isRecoverableLanTransfer(task)) {
        y += kRowGap + 2;
        y += addLanRecoveryPanel(content, QPointF(0, y), inner, task, strings, transferRecovery);
    }
    // A message of blanks only counts as none, so it leaves no empty gap at the bottom.
    if (task.errorMessage && !task.errorMessage->trimmed().isEmpty()) {
        y += kRowGap;
        const TextBlock error = TextBlock::wrapped(strings.transferFailureText(*task.errorMessage),
                                                   Theme::font(TextStyle::small), inner);
        content.text(QPointF(0, y), error, Theme::error());
        y += error.size.height();
    }
    // The width is always `inner`, however short the content, so box and padding add up to the
    // `bubbleWidth` given to the row head.
    bubble::addBubble(scene, content, QSizeF(inner, y), top, width, outgoing, kTransferPadding);
    return scene;
}

Scene buildBatchBubble(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env)
{
    // The row must hold a batch, as this pointer is not tested either.
    const FileTransferBatchSummary &summary = *row.item.batch();
    const auto &strings = env.strings;
    const bool outgoing = summary.direction == FileTransferDirection::send;
    const qreal bubbleWidth = batchBubbleMaxWidth(width);
    const qreal inner = bubbleWidth - 2 * kTransferPadding;
    const QString title = outgoing ? strings.distributionBatchTitle(summary.title)
                                   : strings.receiveBatchTitle(summary.title);
    Scene scene;
    const qreal top = bubble::addRowHead(scene, row, width, bubbleWidth, title);

    Scene content;
    content.box(QRectF(0, 0, 44, 44), Theme::brand(), QColor(), Theme::tileRadius);
    content.icon(QRectF(11, 11, 22, 22), IconKind::parcel, Qt::white);
    const qreal textX = 54;
    const TextBlock head = TextBlock::elided(title, Theme::font(TextStyle::label), inner - textX);
    const TextBlock devices = TextBlock::elided(batchDeviceLine(summary.deviceNames),
                                                Theme::font(TextStyle::small), inner - textX);
    content.text(QPointF(textX, 3), head, Theme::text());
    content.text(QPointF(textX, 6 + head.size.height()), devices, Theme::secondaryText());
    qreal y = 44 + kRowGap;

    const bool complete = summary.isComplete();
    const bool active = isBatchActive(summary);
    // Complete is tested first, so it wins should both hold.
    const IconKind icon = complete ? IconKind::checkCircle
                          : active ? IconKind::sync
                                   : IconKind::info;
    const QColor color = complete || active ? Theme::brand() : Theme::secondaryText();
    y += addStatusRow(content, y, inner, icon, color, batchStatusLine(summary, strings), 2);
    // The test for a total above zero keeps the division below from 0 / 0.
    if (active && summary.totalBytes > 0) {
        y += 6;
        y += addProgress(
            content, y, inner,
            std::min(1.0, double(summary.transferredBytes) / double(summary.totalBytes)));
    }
    y += 6;
    const TextBlock bytes = TextBlock::elided(formatByteSize(summary.transferredBytes) + u" / "_s +
                                                  formatByteSize(summary.totalBytes),
                                              Theme::font(TextStyle::small), inner);
    content.text(QPointF(0, y), bytes, Theme::secondaryText());
    y += bytes.size.height();

    // Passing `batchAccept` gives the six buttons the values 60 to 65 of `BubbleAction`.
    const std::vector<SceneButton> buttons =
        batchActionButtons(batchActionsFor(summary), strings, batchAccept);
    if (!buttons.empty()) {
        y += kRowGap + 2;
        y += addButtonRow(content, y, inner, buttons);
    }
    bubble::addBubble(scene, content, QSizeF(inner, y), top, width, outgoing, kTransferPadding);
    return scene;
}

} // namespace vantrel
