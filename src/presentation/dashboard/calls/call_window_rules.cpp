/*
 * Turns a call, its media flags and the layer's measurements into plain values that widgets can
 * show. The functions keep no state, so equal arguments give equal results, apart from what the
 * given strings object returns. Positions are in the layer's coordinates, with the insets taken
 * off before a window is centred or clamped. The control rows and menus are put together from
 * shared entry builders, so a button has the same icon, tooltip and enabling in each row; the rows
 * differ in their choice, order and labels.
 */
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

bool isEligibleForSmallCallWindows(const LanCallSession &call)
{
    return call.kind == LanCallKind::video && !call.isIncomingRinging() &&
           call.status != LanCallStatus::failed;
}

CallWindowForm chooseCallWindow(const std::optional<LanCallSession> &call, bool isMinimized,
                                bool keyboardOpen)
{
    if (!call)
        return CallWindowForm::none;
    // Both small forms need an eligible call, so a minimized voice call still gets the panel. The
    // minimized state is tested before the keyboard: an eligible call with both set becomes the
    // mini window.
    const bool eligible = isEligibleForSmallCallWindows(*call);
    if (isMinimized && eligible)
        return CallWindowForm::miniWindow;
    if (keyboardOpen && eligible)
        return CallWindowForm::compactBar;
    return CallWindowForm::panel;
}

QString callStatusText(const TransferStrings &strings, const LanCallSession &call)
{
    switch (call.status) {
    case LanCallStatus::ringing:
        return call.direction == LanCallDirection::incoming
                   ? strings.incomingCallFrom(call.deviceName, call.kind)
                   : strings.callingDevice(call.deviceName, call.kind);
    case LanCallStatus::connecting:
        return strings.connectingCall(call.deviceName);
    case LanCallStatus::active:
        return strings.inCallWith(call.deviceName, call.kind);
    // Leaves the switch for the return below it, which also covers a value outside the
    // enumerators.
    case LanCallStatus::failed:
        break;
    }
    return strings.callFailed();
}

QString callNoticeText(const TransferStrings &strings, const std::optional<QString> &statusMessage,
                       bool isVideo, const CallMediaFlags &flags)
{
    // An absent message and an empty one count the same. A real message hides the notes on missing
    // devices.
    const QString message = statusMessage.value_or(QString());
    if (!message.isEmpty())
        return strings.callErrorMessage(message);
    QStringList missing;
    // The words the voice note uses for the same missing microphone.
    if (flags.isMicrophoneMissing)
        missing.append(strings.noMicrophone());
    // The camera is left out in a voice call even when the flag is set. With nothing missing the
    // join gives an empty string. The missing flags affect this text alone; the buttons below do
    // not read them.
    if (isVideo && flags.isCameraMissing)
        missing.append(strings.noCamera());
    return missing.join(u' ');
}

QString formatCallDuration(const QDateTime &startedAt, const QDateTime &now)
{
    // An invalid start or end also gives 0, since msecsTo returns 0 for it.
    const qint64 ms = std::max<qint64>(0, startedAt.msecsTo(now));
    // Part seconds are dropped, so 59,999 ms still reads 00:59. For 3,725,000 ms the total is 3725
    // s: 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, shown as 1:02:05. Hours are
    // neither padded nor wrapped into days.
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 - 60 * hours;
    const qint64 seconds = totalSeconds - 60 * (totalSeconds / 60);
    const QString mmss =
        u"%1:%2"_s.arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
    return hours > 0 ? QString::number(hours) + u':' + mmss : mmss;
}

qreal callPanelWidth(LanCallKind kind, qreal layerWidth, const CallLayerInsets &insets)
{
    const qreal preferred =
        kind == LanCallKind::video ? call_window::videoPanelWidth : call_window::voicePanelWidth;
    // A video panel in a layer 1000 wide gets its preferred 720; in one 700 wide without insets it
    // gets 700 - 24 = 676. The inner maximum keeps the width from going negative in a very narrow
    // layer.
    return std::min(preferred, std::max<qreal>(0, layerWidth - insets.left - insets.right -
                                                      call_window::panelSideRoom));
}

qreal estimatedCallPanelHeight(LanCallKind kind)
{
    return kind == LanCallKind::video ? call_window::videoPanelEstimatedHeight
                                      : call_window::voicePanelEstimatedHeight;
}

QPointF defaultCallPanelOffset(const QSizeF &layer, const CallLayerInsets &insets, qreal width)
{
    // Centres between the insets, not in the whole layer: with a layer of 1000, a left inset of 40
    // and a width of 520, x is 40 + 440 / 2 = 260. Pass the width from callPanelWidth, which
    // leaves room at the sides.
    return {insets.left + (layer.width() - insets.left - insets.right - width) / 2,
            insets.top + call_window::panelTopGap};
}

QPointF clampCallWindowOffset(const QPointF &offset, const QSizeF &size, const QSizeF &layer,
                              const CallLayerInsets &insets)
{
    const qreal margin = call_window::clampMargin;
    const qreal minX = insets.left + margin;
    // The upper bound is raised to the lower one because std::clamp is undefined when its bounds
    // are reversed. A window 400 wide in a layer of 300 would give -108; raised to 8, it pins the
    // window to the left margin. The vertical bounds work the same way.
    const qreal maxX = std::max(minX, layer.width() - insets.right - size.width() - margin);
    const qreal minY = insets.top + margin;
    const qreal maxY = std::max(minY, layer.height() - insets.bottom - size.height() - margin);
    return {std::clamp(offset.x(), minX, maxX), std::clamp(offset.y(), minY, maxY)};
}

QPointF defaultMiniWindowOffset(const QSizeF &layer, const CallLayerInsets &insets)
{
    // Top right corner: in a layer 1000 wide without insets, x is 1000 - 184 - 14 = 802 and y is
    // 14.
    return {layer.width() - insets.right - call_window::miniWindowSize.width() -
                call_window::miniWindowGap,
            insets.top + call_window::miniWindowGap};
}

QRectF compactBarRect(const QSizeF &layer, const CallLayerInsets &insets, qreal barHeight)
{
    const qreal left = insets.left + call_window::compactBarSide;
    // A layer 800 wide without insets leaves 800 - 12 - 12 = 776; the width is capped at 560 and
    // the other 216 is split, so x is 12 + 108 = 120. A layer 400 wide gives a bar of 376 at x 12.
    const qreal room =
        std::max<qreal>(0, layer.width() - insets.right - call_window::compactBarSide - left);
    const qreal width = std::min(room, call_window::compactBarMaxWidth);
    // The height is measured from the layer's own bottom edge; the bottom inset is not subtracted.
    return {left + (room - width) / 2, layer.height() - call_window::compactBarBottom - barHeight,
            width, barHeight};
}

bool shouldStoreMeasuredSize(const std::optional<QSizeF> &stored, const QSizeF &measured)
{
    if (!stored)
        return true;
    // The comparison is with the stored size, not the last measurement, so small changes add up:
    // with 520 stored, 520.3 is ignored and a later 520.6 replaces it.
    return std::abs(stored->width() - measured.width()) >= call_window::measureTolerance ||
           std::abs(stored->height() - measured.height()) >= call_window::measureTolerance;
}

namespace {

// The text names what a press will do, while the icon shows the present state.
CallControlEntry muteEntry(const TransferStrings &strings, const CallMediaFlags &flags)
{
    const QString text = flags.isMuted ? strings.unmuteCall() : strings.muteCall();
    return {CallControl::mute,
            text,
            text,
            flags.isMuted ? CallIcon::micOff : CallIcon::mic,
            flags.hasMedia,
            CallControlLook::plain};
}

// The label stays the same in both states; the tooltip, icon and look carry the change.
CallControlEntry speakerEntry(const TransferStrings &strings, const CallMediaFlags &flags)
{
    return {CallControl::speaker,
            strings.speakerCall(),
            flags.isSpeakerOn ? strings.turnSpeakerOff() : strings.turnSpeakerOn(),
            flags.isSpeakerOn ? CallIcon::speaker : CallIcon::handset,
            flags.hasMedia,
            flags.isSpeakerOn ? CallControlLook::active : CallControlLook::plain};
}

CallControlEntry cameraEntry(const TransferStrings &strings, const CallMediaFlags &flags)
{
    // While the camera is on, the label merely names it and the tooltip offers to turn it off;
    // while it is off, both offer to turn it on.
    const bool on = flags.isCameraEnabled;
    return {CallControl::camera,
            on ? strings.callCameraLabel() : strings.turnCameraOn(),
            on ? strings.turnCameraOff() : strings.turnCameraOn(),
            on ? CallIcon::videocam : CallIcon::videocamOff,
            flags.hasMedia,
            CallControlLook::plain};
}

// Enabled without looking at the media, so a call can be ended before any media exists.
CallControlEntry endEntry(const TransferStrings &strings)
{
    return {CallControl::end,       strings.endCall(), strings.endCall(), CallIcon::hangUp, true,
            CallControlLook::danger};
}

CallMoreEntry switchCameraEntry(const TransferStrings &strings, const CallMediaFlags &flags)
{
    return {CallMoreAction::switchCamera, strings.switchCamera(), CallIcon::cameraSwitch,
            flags.hasMedia && flags.canSwitchCamera};
}

// Stopping needs the same flags as starting, so canShareScreen must stay true during sharing or
// the stop entry is disabled.
CallMoreEntry screenShareEntry(const TransferStrings &strings, const CallMediaFlags &flags)
{
    return {CallMoreAction::toggleScreenShare,
            flags.isScreenSharing ? strings.stopScreenShare() : strings.shareScreen(),
            flags.isScreenSharing ? CallIcon::stopScreenShare : CallIcon::screenShare,
            flags.hasMedia && flags.canShareScreen};
}

} // namespace

QList<CallControlEntry> primaryCallControls(const TransferStrings &strings, bool isVideo,
                                            const CallMediaFlags &flags)
{
    // The list order is the order of the row; a voice call simply lacks the camera between speaker
    // and more.
    QList<CallControlEntry> controls{muteEntry(strings, flags), speakerEntry(strings, flags)};
    if (isVideo)
        controls.append(cameraEntry(strings, flags));
    controls.append({CallControl::more, strings.moreCallControls(), strings.moreActions(),
                     CallIcon::moreDots, true, CallControlLook::plain});
    controls.append(endEntry(strings));
    return controls;
}

QList<CallControlEntry> fullscreenCallControls(const TransferStrings &strings,
                                               const CallMediaFlags &flags)
{
    // There is no isVideo argument: the camera button is always in this row, as it is in the
    // compact bar.
    QList<CallControlEntry> controls{muteEntry(strings, flags),
                                     speakerEntry(strings, flags),
                                     cameraEntry(strings, flags),
                                     {CallControl::more, QString(), strings.moreActions(),
                                      CallIcon::moreDots, true, CallControlLook::plain},
                                     endEntry(strings)};
    // Labels are cleared after building so that the shared builders need no variant without them;
    // the tooltips stay.
    for (CallControlEntry &control : controls)
        control.label.clear();
    return controls;
}

QList<CallMoreEntry> callMoreMenuEntries(const TransferStrings &strings, bool isVideo,
                                         const CallMediaFlags &flags)
{
    QList<CallMoreEntry> entries{
        {CallMoreAction::shareFile, strings.shareCallFile(), CallIcon::paperclip, true}};
    // A voice call's menu ends here with the one entry for sharing a file.
    if (!isVideo)
        return entries;
    entries.append(switchCameraEntry(strings, flags));
    entries.append(screenShareEntry(strings, flags));
    entries.append(
        {CallMoreAction::minimize, strings.minimizeCall(), CallIcon::pictureInPicture, true});
    // Full screen waits for media, whereas minimizing just above it does not.
    entries.append({CallMoreAction::fullScreen, strings.fullscreenCall(), CallIcon::fullscreen,
                    flags.hasMedia});
    return entries;
}

QList<CallMoreEntry> fullscreenMoreMenuEntries(const TransferStrings &strings,
                                               const CallMediaFlags &flags)
{
    // Minimize and full screen are left out here, unlike in the panel's menu.
    return {{CallMoreAction::shareFile, strings.shareCallFile(), CallIcon::paperclip, true},
            switchCameraEntry(strings, flags),
            screenShareEntry(strings, flags)};
}

QList<CallControlEntry> compactBarControls(const TransferStrings &strings,
                                           const CallMediaFlags &flags)
{
    CallControlEntry mute = muteEntry(strings, flags);
    CallControlEntry camera = cameraEntry(strings, flags);
    camera.label.clear();
    CallControlEntry speaker = speakerEntry(strings, flags);
    speaker.label.clear();
    mute.label.clear();
    CallControlEntry end = endEntry(strings);
    end.label.clear();
    // This list sets the button order, not the order of the steps above. The full screen button
    // has the active look at all times; it does not reflect a state.
    return {mute,
            speaker,
            camera,
            {CallControl::fullScreen, QString(), strings.fullscreenCall(), CallIcon::fullscreen,
             flags.hasMedia, CallControlLook::active},
            end};
}

} // namespace vantrel
