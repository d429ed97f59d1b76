// The pure rules of the call windows: which window a call shows, its status
// line, the elapsed time, where the panel and the small windows stand, the
// control rows with their enabling, and which video fills the stage.
#pragma once

#include "domain/calls/lan_call_session.h"
#include "presentation/texts/transfer_strings.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace vantrel {

enum class CallWindowForm
{
    none,
    panel,
    miniWindow,
    compactBar,
};

// The safe-area insets of the screen (all 0 on a desktop).
struct CallLayerInsets
{
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    bool operator==(const CallLayerInsets &) const = default;
};

namespace call_window {
inline constexpr qreal videoPanelWidth = 720;
inline constexpr qreal voicePanelWidth = 520;
inline constexpr qreal panelSideRoom = 24;
inline constexpr qreal videoPanelEstimatedHeight = 520;
inline constexpr qreal voicePanelEstimatedHeight = 180;
inline constexpr qreal panelTopGap = 12;
inline constexpr qreal clampMargin = 8;
inline constexpr qreal measureTolerance = 0.5;
inline constexpr QSizeF miniWindowSize{184, 124};
inline constexpr qreal miniWindowGap = 14;
inline constexpr qreal compactBarSide = 12;
inline constexpr qreal compactBarBottom = 76;
inline constexpr qreal compactBarMaxWidth = 560;
inline constexpr QSizeF stageThumbnailSize{128, 78};
inline constexpr qreal stageThumbnailGap = 10;
inline constexpr QSizeF fullscreenThumbnailSize{180, 112};
inline constexpr qreal fullscreenThumbnailGap = 16;
} // namespace call_window

// A video call that is neither incoming and ringing nor failed may shrink
// into the mini window or the compact bar.
bool isEligibleForSmallCallWindows(const LanCallSession &call);
CallWindowForm chooseCallWindow(const std::optional<LanCallSession> &call, bool isMinimized,
                                bool keyboardOpen);

QString callStatusText(const TransferStrings &strings, const LanCallSession &call);

// "MM:SS" below one hour, "H:MM:SS" from there; a start after `now` (a
// clock that went back) counts as no time at all.
QString formatCallDuration(const QDateTime &startedAt, const QDateTime &now);

qreal callPanelWidth(LanCallKind kind, qreal layerWidth, const CallLayerInsets &insets);
qreal estimatedCallPanelHeight(LanCallKind kind);
QPointF defaultCallPanelOffset(const QSizeF &layer, const CallLayerInsets &insets, qreal width);
// Keeps a window of `size` 8 inside the safe area; a window larger than the
// space sticks to the top-left margin.
QPointF clampCallWindowOffset(const QPointF &offset, const QSizeF &size, const QSizeF &layer,
                              const CallLayerInsets &insets);
QPointF defaultMiniWindowOffset(const QSizeF &layer, const CallLayerInsets &insets);
// Centred at the bottom, at most 560 wide, 12 from the sides (after the left
// and right insets) and 76 above the bottom edge.
QRectF compactBarRect(const QSizeF &layer, const CallLayerInsets &insets, qreal barHeight);
// Whether a measured panel size replaces the stored one (none stored, or a
// side differs by half a pixel or more).
bool shouldStoreMeasuredSize(const std::optional<QSizeF> &stored, const QSizeF &measured);

// Which video fills the main window: the peer's, or the own one after a swap
// while the own video exists.
class CallVideoSwap
{
public:
    bool showsLocalInMain() const { return _localInMain; }
    // A rebuild: without the own video the peer's is large again.
    void update(bool hasLocalVideo)
    {
        if (!hasLocalVideo)
            _localInMain = false;
    }
    // Swapping works only while the own video exists.
    bool swap(bool hasLocalVideo)
    {
        if (!hasLocalVideo)
            return false;
        _localInMain = !_localInMain;
        return true;
    }

private:
    bool _localInMain = false;
};

// The media flags the controls read.
struct CallMediaFlags
{
    bool hasMedia = false;
    bool isMuted = false;
    bool isSpeakerOn = false;
    bool isCameraEnabled = true;
    bool isScreenSharing = false;
    bool canSwitchCamera = false;
    bool canShareScreen = false;
    // Devices the media could not open; the call goes on without them.
    bool isMicrophoneMissing = false;
    bool isCameraMissing = false;
    bool operator==(const CallMediaFlags &) const = default;
};

// The line under the status: the translated failure when there is one, else
// what the call's media go without (the microphone; in a video call the camera).
QString callNoticeText(const TransferStrings &strings, const std::optional<QString> &statusMessage,
                       bool isVideo, const CallMediaFlags &flags);

enum class CallControl
{
    mute,
    speaker,
    camera,
    more,
    fullScreen,
    end,
};

enum class CallMoreAction
{
    shareFile,
    switchCamera,
    toggleScreenShare,
    minimize,
    fullScreen,
};

enum class CallControlLook
{
    plain,
    active,
    danger,
    // Green: accepting a call.
    accept,
    // A soft fill: the failed call's close button.
    tonal,
};

// The picture of a control (an icon of the tinted icon cache).
enum class CallIcon
{
    mic,
    micOff,
    speaker,
    handset,
    videocam,
    videocamOff,
    moreDots,
    hangUp,
    paperclip,
    cameraSwitch,
    screenShare,
    stopScreenShare,
    pictureInPicture,
    fullscreen,
    fullscreenExit,
    openInFull,
    close,
};

struct CallControlEntry
{
    CallControl control = CallControl::mute;
    QString label;
    QString tooltip;
    CallIcon icon = CallIcon::mic;
    bool enabled = false;
    CallControlLook look = CallControlLook::plain;
    bool operator==(const CallControlEntry &) const = default;
};

struct CallMoreEntry
{
    CallMoreAction action = CallMoreAction::shareFile;
    QString text;
    CallIcon icon = CallIcon::paperclip;
    bool enabled = false;
    bool operator==(const CallMoreEntry &) const = default;
};

// The panel's row: mute, speaker, camera (video calls), more, end. The
// label of the fullscreen row's buttons is empty (tooltips only).
QList<CallControlEntry> primaryCallControls(const TransferStrings &strings, bool isVideo,
                                            const CallMediaFlags &flags);
QList<CallControlEntry> fullscreenCallControls(const TransferStrings &strings,
                                               const CallMediaFlags &flags);
// The panel's "more" menu: share file always; the rest in video calls only.
QList<CallMoreEntry> callMoreMenuEntries(const TransferStrings &strings, bool isVideo,
                                         const CallMediaFlags &flags);
// The fullscreen "more" menu: share file, switch camera, screen share.
QList<CallMoreEntry> fullscreenMoreMenuEntries(const TransferStrings &strings,
                                               const CallMediaFlags &flags);
// The compact bar's five buttons (mute, speaker, camera, full screen, end).
QList<CallControlEntry> compactBarControls(const TransferStrings &strings,
                                           const CallMediaFlags &flags);

} // namespace vantrel
