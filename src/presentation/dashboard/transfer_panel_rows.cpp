/*
 * Turns a list of file transfers into panel rows and lays each row out as a Scene with text,
 * progress bars and buttons. Batch summaries are made first; transferPanelRows then merges them
 * with the transfers into one ordered list, and buildTransferPanelRow draws a row of either kind
 * at a given width. The builders take their wording and the set of offered actions from the text
 * and action functions further down, so those decide what a row says and offers while the builders
 * decide where it goes. Both builders move a cursor down from the top and add the background box
 * last, when the height is known. Nothing is kept between calls: the same row, width, strings and
 * diagnostics are the whole input.
 */
#include "presentation/dashboard/transfer_panel_rows.h"

#include "platform/text_format.h"
#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/transfer_bubbles.h"
#include "presentation/widgets/transfer_labels.h"

#include <QSet>
#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The gap above a row belongs to that row's own scene, so rows can be stacked without extra
// spacing.
constexpr qreal kPanelRowGap = 12;
constexpr qreal kPanelRowPadding = 12;
const QString kPanelDot = u" \u00B7 "_s;

// Paused tasks are left out on purpose: transferPanelActions offers them resume instead of retry.
// The batch summaries and the offline recovery panel use this same test.
bool isRetryable(const FileTransferTask &task)
{
    return (task.status == FileTransferStatus::failed ||
            task.status == FileTransferStatus::rejected) &&
           task.canRetrySend();
}

bool isOutgoing(const FileTransferTask &task)
{
    return task.direction == FileTransferDirection::send;
}

// Direction does not matter: a completed send with a local path can be opened as well. The path is
// optional, so its presence is tested before it is read.
bool canOpen(const FileTransferTask &task)
{
    return task.status == FileTransferStatus::completed && task.localPath &&
           !task.localPath->isEmpty();
}

bool showsOfflineRecovery(const FileTransferTask &task)
{
    return isOutgoing(task) && task.remoteScheme == QString::fromUtf16(offlineNearbyScheme) &&
           isRetryable(task);
}

// Every key other than the two tested here counts as LAN, an unknown one included.
// channelIconOfKey falls back the same way; a new channel has to be added to both or its label and
// icon disagree.
QString channelLabelOfKey(const QString &key, const TransferStrings &strings)
{
    if (key == u"nearby")
        return strings.nearbyChannel();
    if (key == u"web")
        return strings.webChannel();
    return strings.lanChannel();
}

IconKind channelIconOfKey(const QString &key)
{
    if (key == u"nearby")
        return IconKind::hotspot;
    if (key == u"web")
        return IconKind::globe;
    return IconKind::computer;
}

// Places the buttons in a wrapping row at y; gives the height used.
qreal addButtonRow(Scene &scene, qreal x, qreal y, qreal width,
                   const std::vector<SceneButton> &buttons)
{
    // The 0 tells callers that no row was placed, so they add no spacing after it either.
    if (buttons.empty())
        return 0;
    FlowLayout flow(QPointF(x, y), width, Theme::spaceS);
    for (const SceneButton &button : buttons)
        scene.button(flow.place(button.size()), button);
    return flow.height();
}

// The total must be above zero; both kinds of caller test that first and pass no fraction
// otherwise. The result is capped, so 150 of 100 bytes still gives 1.0, and the casts keep 50 of
// 100 from becoming 0 in integer division.
qreal byteFraction(qint64 done, qint64 total)
{
    return std::min(1.0, double(done) / double(total));
}

Scene buildTransferRow(const TransferPanelRow &row, qreal width, const TransferStrings &strings,
                       const std::optional<OfflinePeerDiagnostics> &diagnostics)
{
    const FileTransferTask &task = row.task;
    Scene scene;
    // The first row has no gap above it. In other rows everything, the box included, starts 12
    // pixels down.
    const qreal top = row.first ? 0 : kPanelRowGap;
    // Remembers the place before any content: the box needs the final height, so it is inserted
    // here at the end and still lies behind the rest.
    const std::size_t behind = scene.mark();
    const qreal left = kPanelRowPadding;
    const qreal inner = width - 2 * kPanelRowPadding;
    qreal y = top + kPanelRowPadding;

    // Main line: direction icon, title over meta line, bytes column, file buttons.
    const IconKind directionIcon = !isOutgoing(task) ? IconKind::download
                                   : task.itemKind == FileTransferItemKind::folder
                                       ? IconKind::folder
                                       : IconKind::upload;
    scene.icon(QRectF(left, y + 4, 24, 24), directionIcon, Theme::brand());
    // The free right edge. Each item placed on the right moves it left, and the title gets what
    // remains, so these steps must come before the text widths are worked out.
    qreal right = left + inner;
    // Placed from the right inwards, so the button added second, open, stands left of show in
    // folder.
    if (canOpen(task)) {
        const SceneButton reveal =
            iconButton(panelShowInFolder, IconKind::folderOpen, strings.showInFolder());
        right -= reveal.size().width();
        scene.button(QPointF(right, y), reveal);
        const SceneButton open = iconButton(panelOpenFile, IconKind::openInNew, strings.openFile());
        right -= open.size().width();
        scene.button(QPointF(right, y), open);
        right -= Theme::spaceS;
    }
    const QFont small = Theme::font(TextStyle::small);
    const QString bytes = transferPanelBytesText(task, strings);
    // The column is as wide as its text plus a small margin, but at most 140 pixels, so that a
    // long text cannot take the title's room.
    const qreal bytesWidth =
        std::min<qreal>(QFontMetricsF(small).horizontalAdvance(bytes) + 2, 140);
    scene.label(QRectF(right - bytesWidth, y + 2, bytesWidth, 18), bytes, small, Theme::text(),
                Qt::AlignRight | Qt::AlignVCenter);
    // The speed takes a second line under the bytes; the width of the meta line below depends on
    // this flag.
    const bool showsSpeed =
        task.status == FileTransferStatus::transferring && task.speedBytesPerSecond > 0;
    if (showsSpeed) {
        scene.label(QRectF(right - bytesWidth - 20, y + 20, bytesWidth + 20, 16),
                    formatByteSize(task.speedBytesPerSecond) + u"/s"_s,
                    Theme::font(TextStyle::caption), Theme::brand(),
                    Qt::AlignRight | Qt::AlignVCenter);
    }
    const qreal textLeft = left + 32;
    // At least 20 pixels, so a very narrow panel never yields a zero or negative text width.
    const qreal textWidth = std::max<qreal>(right - bytesWidth - Theme::spaceS - textLeft, 20);
    // Each file of a folder under its own name (its relative path names only
    // the folder it sits in).
    const QString &title = task.fileName;
    QFont titleFont = Theme::font(TextStyle::label);
    // The underline, the link area below and the two file buttons all hang on canOpen, so a title
    // looks like a link exactly when it is one.
    titleFont.setUnderline(canOpen(task));
    const TextBlock titleBlock = TextBlock::elided(title, titleFont, textWidth);
    scene.text(QPointF(textLeft, y), titleBlock, Theme::text());
    if (canOpen(task)) {
        // The link covers only the measured title, not the whole column. It stays out of keyboard
        // focus; the open button is present under the same condition and does have its own place
        // on the row.
        SceneHotspot spot;
        spot.action = panelOpenTitle;
        spot.rect = QRectF(QPointF(textLeft, y), titleBlock.size);
        spot.tooltip = strings.openFile();
        spot.link = true;
        spot.focusable = false;
        scene.hotspot(spot);
    }
    qreal ty = y + titleBlock.size.height() + 2;
    // The status word stays whole, and who it is with comes next: the
    // channel words give way first; the name is cut past its direction word.
    // Without a speed under the bytes, the line runs on under them.
    const QStringList meta = transferPanelMetaParts(task, strings);
    // Length of the direction word with its space, 5 for "From " and 3 for "To ". This works only
    // while the first meta part ends with the device name, as transferPanelMetaParts builds it.
    const qsizetype directionWord = meta.constFirst().size() - task.deviceName.size();
    // With a 360-pixel row and no file buttons, right is 348 and textLeft 44, so the line gets 304
    // pixels when no speed is shown.
    const qreal metaWidth = showsSpeed ? textWidth : std::max<qreal>(right - textLeft, 20);
    // The status part is found by its text, so transferPanelMetaParts must add exactly
    // transferStatusLabel(task.status); if that part were worded differently, indexOf would give
    // -1 and no longer mark it.
    ty += addLine(scene, QPointF(textLeft, ty), metaWidth,
                  fittedParts(meta, meta.indexOf(transferStatusLabel(task.status)), kPanelDot,
                              small, metaWidth, directionWord),
                  small, Theme::mutedText());
    // At least 36 pixels are kept, which is where the speed line ends (20 + 16) and past the end
    // of the icon (4 + 24).
    y = std::max(ty, y + 36) + Theme::spaceS;

    // Progress while it moves or waits its turn.
    if (task.status == FileTransferStatus::transferring ||
        task.status == FileTransferStatus::queued || task.status == FileTransferStatus::paused) {
        // A queued task shows an empty bar, whatever bytes it may already hold; the other two
        // states use the task's own progress.
        const std::optional<double> value =
            task.status == FileTransferStatus::queued ? std::optional<double>(0) : task.progress();
        scene.progressBar(QRectF(left, y, inner, 3), value, Theme::brand(), Theme::border());
        y += 3 + Theme::spaceS;
    }

    // Controls, decisions and retry, each group on its own wrapping row.
    struct ActionLook
    {
        int action;
        QString label;
        IconKind icon;
        SceneButtonStyle style;
        // Index into the rows array below, which has room for 0 to 2.
        int row;
    };
    // The order here is the order on screen; the order of the list from transferPanelActions has
    // no effect. Opening and showing in the folder have no entry because the main line already
    // draws them, so their ids are passed over in the loop. Resume deliberately differs from retry
    // in id, icon and style, though both carry the same label.
    const ActionLook looks[] = {
        {panelPause, strings.pauseTransfer(), IconKind::pause, SceneButtonStyle::outlined, 0},
        {panelResume, strings.retryTransfer(), IconKind::play, SceneButtonStyle::filled, 0},
        {panelCancel, strings.cancelTransfer(), IconKind::close, SceneButtonStyle::outlined, 0},
        {panelAccept, strings.accept(), IconKind::check, SceneButtonStyle::filled, 1},
        {panelSaveAs, strings.saveAs(), IconKind::edit, SceneButtonStyle::outlined, 1},
        {panelReject, strings.reject(), IconKind::close, SceneButtonStyle::outlined, 1},
        {panelRetry, strings.retryTransfer(), IconKind::replay, SceneButtonStyle::outlined, 2},
    };
    std::array<std::vector<SceneButton>, 3> rows;
    const QList<int> actions = transferPanelActions(task);
    for (const ActionLook &look : looks) {
        if (actions.contains(look.action))
            rows[std::size_t(look.row)].push_back(
                compactButton(look.action, look.label, look.icon, look.style));
    }
    for (const auto &buttons : rows) {
        const qreal used = addButtonRow(scene, left, y, inner, buttons);
        if (used > 0)
            y += used + Theme::spaceS;
    }

    // At most one recovery panel is shown, and the offline one goes first. Only it uses the
    // diagnostics.
    if (showsOfflineRecovery(task)) {
        y += addOfflineRecoveryPanel(scene, QPointF(left, y), inner, diagnostics, strings,
                                     panelRecovery) +
             Theme::spaceS;
    } else if (isRecoverableLanTransfer(task)) {
        y += addLanRecoveryPanel(scene, QPointF(left, y), inner, task, strings, panelRecovery) +
             Theme::spaceS;
    }
    // An error of nothing but spaces counts as none; otherwise it would leave an empty line in the
    // row.
    if (task.errorMessage && !task.errorMessage->trimmed().isEmpty()) {
        y += addWrapped(scene, QPointF(left, y), inner,
                        strings.transferFailureText(*task.errorMessage), small, Theme::error()) +
             Theme::spaceS;
    }
    // Each block above ends with spaceS, so the last of these is taken back to leave exactly the
    // padding at the bottom.
    y += kPanelRowPadding - Theme::spaceS;
    // The box starts at top, so the gap above stays unpainted, while the scene's size includes it.
    scene.insertBox(behind, QRectF(0, top, width, y - top), Theme::surface(), Theme::border(),
                    Theme::tileRadius);
    scene.size = QSizeF(width, y);
    return scene;
}

Scene buildBatchRow(const TransferPanelRow &row, qreal width, const TransferStrings &strings)
{
    const FileTransferBatchSummary &summary = row.summary;
    Scene scene;
    const qreal top = row.first ? 0 : kPanelRowGap;
    const std::size_t behind = scene.mark();
    const qreal left = kPanelRowPadding;
    const qreal inner = width - 2 * kPanelRowPadding;
    qreal y = top + kPanelRowPadding;
    const QFont small = Theme::font(TextStyle::small);

    // Header: icon, title, status label.
    scene.icon(QRectF(left, y, 22, 22), IconKind::group, Theme::brand());
    const QString status = transferStatusLabel(summary.status());
    // Measured in the weight it is drawn in, or its last letters are cut.
    const QFont statusFont = Theme::font(TextStyle::small, QFont::DemiBold);
    // The status is measured first because the title gets the rest of the line: the inner width
    // less 30 for the icon, less the status and 8 between them.
    const qreal statusWidth = QFontMetricsF(statusFont).horizontalAdvance(status) + 4;
    scene.label(QRectF(left + inner - statusWidth, y, statusWidth, 22), status, statusFont,
                Theme::brand(), Qt::AlignRight | Qt::AlignVCenter);
    const QString name = summary.title;
    const QString title = summary.direction == FileTransferDirection::receive
                              ? strings.receiveBatchTitle(name)
                              : strings.distributionBatchTitle(name);
    addLine(scene, QPointF(left + 30, y + 2), inner - 30 - statusWidth - 8, title,
            Theme::font(TextStyle::label), Theme::text());
    // A fixed step past the 22-pixel icon and status; the height of the title line is not used.
    y += 26;
    y += addLine(scene, QPointF(left, y), inner, distributionSecondLine(summary, strings), small,
                 Theme::mutedText()) +
         Theme::spaceS;

    const FileTransferStatus batchStatus = summary.status();
    if (batchStatus == FileTransferStatus::transferring ||
        batchStatus == FileTransferStatus::queued || batchStatus == FileTransferStatus::paused) {
        // Without a known total there is no fraction to show, and dividing by zero is avoided.
        const std::optional<double> value =
            summary.totalBytes > 0
                ? std::optional<double>(byteFraction(summary.transferredBytes, summary.totalBytes))
                : std::nullopt;
        scene.progressBar(QRectF(left, y, inner, 3), value, Theme::brand(), Theme::border());
        y += 3 + Theme::spaceS;
    }
    y += addLine(scene, QPointF(left, y), inner,
                 formatByteSize(summary.transferredBytes) + u" / "_s +
                     formatByteSize(summary.totalBytes),
                 small, Theme::text()) +
         Theme::spaceXs;
    const QString outcome = distributionOutcomeText(summary, strings);
    if (!outcome.isEmpty()) {
        // The same sum makes distributionOutcomeText add its continuable part, so the emphasis
        // appears just when that part does.
        const bool attention = summary.pausedCount + summary.continuableCount > 0;
        y += addWrapped(scene, QPointF(left, y), inner, outcome,
                        Theme::font(TextStyle::small, attention ? QFont::DemiBold : QFont::Medium),
                        attention ? Theme::brand() : Theme::mutedText()) +
             Theme::spaceS;
    }

    // One row per device.
    for (const FileTransferDeviceBatchSummary &device : summary.devices) {
        scene.icon(QRectF(left, y + 2, 18, 18), channelIconOfKey(device.channel),
                   Theme::mutedText());
        const QString deviceBytes =
            formatByteSize(device.transferredBytes) + u" / "_s + formatByteSize(device.totalBytes);
        const qreal bytesWidth = QFontMetricsF(small).horizontalAdvance(deviceBytes) + 2;
        scene.label(QRectF(left + inner - bytesWidth, y, bytesWidth, 18), deviceBytes, small,
                    Theme::text(), Qt::AlignRight | Qt::AlignVCenter);
        // Name and status share the width left by the icon column (26), the bytes and a space of
        // 8: with 336 inside and bytes 100 wide, 202 remain.
        const qreal textWidth = inner - 26 - bytesWidth - 8;
        qreal dy = y;
        dy += addLine(scene, QPointF(left + 26, dy), textWidth, device.deviceName,
                      Theme::font(TextStyle::small, QFont::DemiBold), Theme::text());
        dy += addLine(scene, QPointF(left + 26, dy), textWidth,
                      channelLabelOfKey(device.channel, strings) + kPanelDot +
                          distributionDeviceStatusText(device, strings),
                      Theme::font(TextStyle::caption), Theme::mutedText());
        y = dy + Theme::spaceXs;
        // Only devices with work still moving or waiting get a bar; for finished ones the line of
        // text is enough.
        if (device.activeCount + device.pausedCount + device.queuedCount > 0) {
            const std::optional<double> value =
                device.totalBytes > 0 ? std::optional<double>(byteFraction(device.transferredBytes,
                                                                           device.totalBytes))
                                      : std::nullopt;
            scene.progressBar(QRectF(left + 26, y, inner - 26, 2), value, Theme::brand(),
                              Theme::border());
            y += 2 + Theme::spaceXs;
        }
    }

    // The label shows what a press will do. The row only reports the expanded state that
    // transferPanelRows took from its set; nothing is toggled here.
    SceneButton toggle = compactButton(
        panelBatchToggle, row.expanded ? strings.hideBatchDetails() : strings.showBatchDetails(),
        row.expanded ? IconKind::expandLess : IconKind::expandMore, SceneButtonStyle::text);
    y += scene.button(QPointF(left - 8, y), toggle).height() + Theme::spaceXs;

    const std::vector<SceneButton> buttons =
        batchActionButtons(batchActionsFor(summary), strings, panelBatchAccept);
    const qreal used = addButtonRow(scene, left, y, inner, buttons);
    if (used > 0)
        y += used + Theme::spaceS;
    y += kPanelRowPadding - Theme::spaceXs;
    scene.insertBox(behind, QRectF(0, top, width, y - top), Theme::surface(), Theme::border(),
                    Theme::tileRadius);
    scene.size = QSizeF(width, y);
    return scene;
}

} // namespace

// The prefixes keep a batch and a task with equal ids apart.
QString TransferPanelRow::key() const
{
    return kind == Kind::batch ? u"batch:"_s + summary.batchId : u"task:"_s + task.id;
}

// Compares only the payload the kind uses, plus the two flags that change the drawing. Width,
// language and diagnostics also shape the scene but are not part of the row, so a caller that
// reuses scenes has to watch them separately.
bool TransferPanelRow::sameAs(const TransferPanelRow &other) const
{
    return kind == other.kind && first == other.first && expanded == other.expanded &&
           (kind == Kind::batch ? summary == other.summary : task == other.task);
}

QList<FileTransferBatchSummary> transferBatchSummariesFor(const QList<FileTransferTask> &transfers,
                                                          const TransferStrings &strings)
{
    // Passing isRetryable lets the summaries judge retries by the same rule as the rows.
    return summarizeFileTransferBatches(transfers, isRetryable, strings.selectedDevices());
}

// Keeps the order of the transfers. A batch row stands where the first of its tasks was: for a
// (batch 1), x, b (batch 1) the result is batch 1, x when closed and batch 1, a, x, b when
// expanded, since open tasks keep their own places.
QList<TransferPanelRow> transferPanelRows(const QList<FileTransferTask> &transfers,
                                          const QList<FileTransferBatchSummary> &summaries,
                                          const QSet<QString> &expanded)
{
    // Holds pointers into summaries, which is not changed while they are used. If two summaries
    // shared an id, the later one would win.
    QHash<QString, const FileTransferBatchSummary *> byId;
    for (const FileTransferBatchSummary &summary : summaries)
        byId.insert(summary.batchId, &summary);
    QList<TransferPanelRow> rows;
    QSet<QString> placed;
    for (const FileTransferTask &task : transfers) {
        // A task whose batch has no summary gets null here and appears as an ordinary row.
        const FileTransferBatchSummary *summary =
            task.batchId ? byId.value(*task.batchId, nullptr) : nullptr;
        if (summary) {
            const bool open = expanded.contains(summary->batchId);
            if (!placed.contains(summary->batchId)) {
                placed.insert(summary->batchId);
                TransferPanelRow row;
                row.kind = TransferPanelRow::Kind::batch;
                row.summary = *summary;
                row.expanded = open;
                rows.append(row);
            }
            // A closed batch stands for its tasks, so they get no rows of their own.
            if (!open)
                continue;
        }
        TransferPanelRow row;
        row.task = task;
        rows.append(row);
    }
    // Set once the list is built, whichever kind of row came out on top. The test matters because
    // first() must not be called on an empty list.
    if (!rows.isEmpty())
        rows.first().first = true;
    return rows;
}

// buildTransferRow relies on two things here: the device name ends the first part, and the status
// is a part of its own. The folder, batch position and resumed parts appear only when they apply.
QStringList transferPanelMetaParts(const FileTransferTask &task, const TransferStrings &strings)
{
    const bool chinese = strings.language() == TransferLanguage::chinese;
    const QString direction =
        isOutgoing(task) ? (chinese ? u"发送给"_s : u"To"_s) : (chinese ? u"来自"_s : u"From"_s);
    QStringList parts{direction + u' ' + task.deviceName, transferChannelLabel(task, strings),
                      transferSecurityModeLabel(task.securityMode, strings)};
    if (task.itemKind == FileTransferItemKind::folder)
        parts.append(strings.folderTransfer());
    parts.append(transferStatusLabel(task.status));
    if (const auto position = task.batchPositionLabel())
        parts.append(*position);
    if (task.resumedBytes > 0)
        parts.append(formatByteSize(task.resumedBytes) + u' ' + strings.resumedTransfer());
    return parts;
}

QString transferPanelMetaLine(const FileTransferTask &task, const TransferStrings &strings)
{
    return transferPanelMetaParts(task, strings).join(kPanelDot);
}

// Moving and paused transfers show done and total, queued ones a word, and all others, failed ones
// included, just the total size.
QString transferPanelBytesText(const FileTransferTask &task, const TransferStrings &strings)
{
    switch (task.status) {
    case FileTransferStatus::transferring:
    case FileTransferStatus::paused:
        return formatByteSize(task.transferredBytes) + u" / "_s + formatByteSize(task.totalBytes);
    case FileTransferStatus::queued:
        return strings.queued();
    default:
        return formatByteSize(task.totalBytes);
    }
}

// Decides what a row offers. An outgoing paused task gets resume and cancel; an incoming one
// awaiting a decision gets accept, save as and reject, but no cancel.
QList<int> transferPanelActions(const FileTransferTask &task)
{
    const bool outgoing = isOutgoing(task);
    const FileTransferStatus s = task.status;
    QList<int> actions;
    if (s == FileTransferStatus::transferring ||
        (outgoing && s == FileTransferStatus::waitingForReceiver))
        actions.append(panelPause);
    if (s == FileTransferStatus::paused)
        actions.append(panelResume);
    // Incoming transfers can be cancelled only while moving or paused; outgoing ones also while
    // queued or waiting for the receiver.
    const bool cancellable =
        outgoing
            ? (s == FileTransferStatus::queued || s == FileTransferStatus::waitingForReceiver ||
               s == FileTransferStatus::transferring || s == FileTransferStatus::paused)
            : (s == FileTransferStatus::transferring || s == FileTransferStatus::paused);
    if (cancellable)
        actions.append(panelCancel);
    if (!outgoing && s == FileTransferStatus::awaitingDecision)
        actions.append({panelAccept, panelSaveAs, panelReject});
    // Resume already covers a paused task, so retry is held back there even if the task could be
    // sent again.
    if (task.canRetrySend() && s != FileTransferStatus::paused)
        actions.append(panelRetry);
    if (canOpen(task))
        actions.append({panelOpenFile, panelShowInFolder});
    return actions;
}

// Gives each channel's label with its count, or an empty text when there are no channels, which
// distributionSecondLine tests for.
QString distributionChannelText(const FileTransferBatchSummary &summary,
                                const TransferStrings &strings)
{
    QStringList parts;
    for (const auto &[key, count] : summary.channelCounts)
        parts.append(channelLabelOfKey(key, strings) + u' ' + QString::number(count));
    return parts.join(kPanelDot);
}

// Stays empty while a batch runs without failed, cancelled or continuable items, and buildBatchRow
// then leaves the line out. With 5 of 5 completed it tells that all are done; with 3 completed and
// 2 failed it gives the counts.
QString distributionOutcomeText(const FileTransferBatchSummary &summary,
                                const TransferStrings &strings)
{
    QStringList parts;
    if (summary.isComplete() || summary.failedCount > 0 || summary.cancelledCount > 0) {
        if (summary.failedCount == 0 && summary.rejectedCount == 0 && summary.cancelledCount == 0 &&
            summary.completedCount == summary.itemCount)
            parts.append(strings.distributionAllCompleted(summary.completedCount));
        else
            parts.append(
                strings.distributionOutcomeSummary(summary.completedCount, summary.failedCount,
                                                   summary.rejectedCount, summary.cancelledCount));
    }
    const qint64 continuable = summary.pausedCount + summary.continuableCount;
    if (continuable > 0)
        parts.append(strings.distributionContinuableCount(continuable));
    // Drops texts that came back empty, so no separator is left without words beside it.
    parts.removeAll(QString());
    return parts.join(kPanelDot);
}

QString distributionDeviceStatusText(const FileTransferDeviceBatchSummary &device,
                                     const TransferStrings &strings)
{
    QStringList parts{strings.distributionCompletedCount(device.completedCount, device.itemCount)};
    // Takes the text as a pointer to a member function, so it is built only for counts above zero.
    const auto add = [&](qint64 count, QString (TransferStrings::*text)(qint64) const) {
        if (count > 0)
            parts.append((strings.*text)(count));
    };
    add(device.awaitingDecisionCount, &TransferStrings::distributionNeedsApprovalCount);
    // Active tasks include those awaiting a decision, so these are subtracted to avoid telling
    // them twice: 3 active with 1 awaiting gives 1 to approve and 2 active.
    add(device.activeCount - device.awaitingDecisionCount,
        &TransferStrings::distributionActiveCount);
    add(device.queuedCount, &TransferStrings::distributionQueuedCount);
    add(device.pausedCount, &TransferStrings::distributionPausedCount);
    add(device.failedCount, &TransferStrings::distributionFailedCount);
    add(device.rejectedCount, &TransferStrings::distributionRejectedCount);
    add(device.cancelledCount, &TransferStrings::distributionCancelledCount);
    // Paused tasks are counted here again because they can be continued: 2 paused and 1 otherwise
    // continuable show as 2 paused and 3 continuable.
    add(device.pausedCount + device.continuableCount,
        &TransferStrings::distributionContinuableCount);
    return parts.join(u", "_s);
}

QString distributionSecondLine(const FileTransferBatchSummary &summary,
                               const TransferStrings &strings)
{
    QStringList parts{strings.distributionDeviceCount(summary.deviceNames.size()),
                      strings.distributionTaskCount(summary.itemCount)};
    const QString channels = distributionChannelText(summary, strings);
    if (!channels.isEmpty())
        parts.append(channels);
    parts.append(strings.distributionCompletedCount(summary.completedCount, summary.itemCount));
    if (summary.failedCount > 0)
        parts.append(strings.distributionFailedCount(summary.failedCount));
    if (summary.rejectedCount > 0)
        parts.append(strings.distributionRejectedCount(summary.rejectedCount));
    if (summary.cancelledCount > 0)
        parts.append(strings.distributionCancelledCount(summary.cancelledCount));
    if (summary.awaitingDecisionCount > 0)
        parts.append(strings.distributionNeedsApprovalCount(summary.awaitingDecisionCount));
    // The device names come last, after the counts. The list always holds at least the device,
    // task and completed counts, so the separator before the names never opens the line.
    return parts.join(kPanelDot) + kPanelDot + batchDeviceLine(summary.deviceNames);
}

// The single entry for both kinds of row. Batch rows take no diagnostics, so a change in these can
// alter task rows only.
Scene buildTransferPanelRow(const TransferPanelRow &row, qreal width,
                            const TransferStrings &strings,
                            const std::optional<OfflinePeerDiagnostics> &diagnostics)
{
    return row.kind == TransferPanelRow::Kind::batch
               ? buildBatchRow(row, width, strings)
               : buildTransferRow(row, width, strings, diagnostics);
}

} // namespace vantrel
