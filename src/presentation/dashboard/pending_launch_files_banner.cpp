/*
 * Paints the banner for waiting launch files and routes its button taps to callbacks. apply stores
 * the model and callbacks and refits when something relevant changed. buildScene then stacks the
 * icon, the text lines and the wrapped buttons from top to bottom, with y as the running position,
 * and finally slips the background in behind them once the height is known.
 */
#include "presentation/dashboard/pending_launch_files_banner.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/local_file_actions.h"

using namespace Qt::StringLiterals;

namespace vantrel {

PendingLaunchFilesBanner::PendingLaunchFilesBanner(QWidget *parent) : FittedSceneWidget(parent)
{
    setObjectName(u"pending-launch-files-banner"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        // The table is built on each tap from the addresses of the members, so it refers to the
        // callbacks of the latest apply.
        callForAction(action, {{clear, &_callbacks.onClear},
                               {showOptions, &_callbacks.onShowOptions},
                               {sendToMultipleDevices, &_callbacks.onSendToMultipleDevices},
                               {createShareLink, &_callbacks.onCreateShareLink},
                               {send, &_callbacks.onSend}});
    });
}

void PendingLaunchFilesBanner::apply(const Model &model, Callbacks callbacks)
{
    // std::function objects cannot be compared with each other, so only whether each one is set
    // counts. Exchanging one callable for another therefore causes no refit.
    const auto present = [](const Callbacks &c) {
        return QList<bool>{bool(c.onClear), bool(c.onShowOptions), bool(c.onSendToMultipleDevices),
                           bool(c.onCreateShareLink), bool(c.onSend)};
    };
    // Has to run before the assignments below, which overwrite the old model and move the new
    // callbacks away.
    const bool same = _applied && model == _model && present(callbacks) == present(_callbacks);
    _model = model;
    _callbacks = std::move(callbacks);
    _applied = true;
    if (!same)
        refit();
}

QString PendingLaunchFilesBanner::namesLine(const QStringList &files,
                                            const TransferStrings &strings)
{
    QStringList names;
    // Five files give three names and a count of 2 at the end; exactly three give the names alone,
    // and an empty list gives an empty line.
    for (qsizetype i = 0; i < files.size() && i < 3; ++i)
        names.append(fileNameFromPath(files[i]));
    QString line = names.join(u", "_s);
    if (files.size() > 3)
        line += u", "_s + strings.moreFileCount(files.size() - 3);
    return line;
}

Scene PendingLaunchFilesBanner::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    Scene scene;
    // Remembers the place before any content, because the background needs the final height but
    // has to lie under everything else.
    const std::size_t behind = scene.mark();
    const qreal padding = Theme::spaceM;
    const qreal textLeft = padding + 24 + 10;
    const qreal textWidth = width - textLeft - padding;
    qreal y = padding;
    scene.icon(QRectF(padding, y, 24, 24), IconKind::upload, Theme::brand());
    y += addLine(scene, QPointF(textLeft, y), textWidth,
                 strings.pendingLaunchFiles(_model.files.size()), Theme::font(TextStyle::label),
                 Theme::text());
    const QString names = namesLine(_model.files, strings);
    if (!names.isEmpty())
        y += addLine(scene, QPointF(textLeft, y + 2), textWidth, names,
                     Theme::font(TextStyle::small), Theme::secondaryText()) +
             2;
    // The hint may wrap over several lines, so y grows by the height it really took plus the gap
    // of 2.
    if (!_model.hasRecipient)
        y += 2 + addWrapped(scene, QPointF(textLeft, y + 2), textWidth,
                            strings.selectRecipientForPendingFiles(), Theme::font(TextStyle::small),
                            Theme::mutedText());
    y += 10;

    std::vector<SceneButton> buttons;
    const auto make = [](int action, const QString &label, IconKind icon, SceneButtonStyle style,
                         bool enabled) {
        SceneButton button;
        button.action = action;
        button.label = label;
        button.icon = icon;
        button.style = style;
        button.enabled = enabled;
        button.compact = true;
        return button;
    };
    buttons.push_back(make(clear, strings.clear(), IconKind::none, SceneButtonStyle::text, true));
    buttons.push_back(make(showOptions, strings.openedFilesOptions(), IconKind::tune,
                           SceneButtonStyle::outlined, true));
    // This button is left out when unavailable, while the share link and send buttons below stay
    // visible but disabled.
    if (_model.canSendToMultipleDevices)
        buttons.push_back(make(sendToMultipleDevices, strings.sendToMultipleDevices(),
                               IconKind::group, SceneButtonStyle::outlined, true));
    buttons.push_back(make(createShareLink, strings.shareLink(), IconKind::link,
                           SceneButtonStyle::outlined, _model.canCreateShareLink));
    buttons.push_back(
        make(send, strings.sendFiles(), IconKind::send, SceneButtonStyle::filled, _model.canSend));
    // Right-aligned, wrapping: lay the lines out, then shift each to the right edge.
    std::vector<std::vector<std::pair<SceneButton, qreal>>> lines(1);
    // Width used on the current line, gaps included. lines starts with one empty line, so back()
    // is valid from the first button on.
    qreal lineWidth = 0;
    const qreal room = width - 2 * padding;
    for (const SceneButton &button : buttons) {
        const qreal w = button.size().width();
        // The empty check keeps a button wider than the room on the current line instead of
        // leaving a blank line before it. With a room of 300, a gap of 8 and widths 100, 120 and
        // 90, the first two take 228; the third would make 326 and starts a new line.
        if (!lines.back().empty() && lineWidth + Theme::spaceS + w > room) {
            lines.emplace_back();
            lineWidth = 0;
        }
        lineWidth += (lines.back().empty() ? 0 : Theme::spaceS) + w;
        lines.back().push_back({button, w});
    }
    for (const auto &line : lines) {
        qreal total = 0;
        // A gap is counted only between buttons, so x below starts where the last button will end
        // exactly at width - padding.
        for (const auto &[button, w] : line)
            total += w + (total > 0 ? Theme::spaceS : 0);
        qreal x = width - padding - total;
        qreal lineHeight = 0;
        for (const auto &[button, w] : line) {
            const QRectF rect = scene.button(QPointF(x, y), button);
            x += w + Theme::spaceS;
            lineHeight = std::max(lineHeight, rect.height());
        }
        y += lineHeight + Theme::spaceS;
    }
    // The loop left a gap after the last line; this swaps it for the bottom padding.
    y += padding - Theme::spaceS;
    scene.insertBox(behind, QRectF(0, 0, width, y), Theme::brandTint(0.06));
    // One place after the tint, so the top line is painted over it and both stay beneath the
    // content.
    scene.insertBox(behind + 1, QRectF(0, 0, width, 1), Theme::brand());
    scene.size = QSizeF(width, y);
    return scene;
}

} // namespace vantrel
