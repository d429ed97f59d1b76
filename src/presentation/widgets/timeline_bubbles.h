// The bubbles of the conversation timeline as painted scenes: messages of
// every kind, single transfers and batch summaries, each with its sender line
// and the gap above it. What changes while a bubble is shown (pictures,
// players, the providers' state) comes from the environment.
#pragma once

#include "presentation/kit/painted_scene.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "presentation/widgets/image_thumbnails.h"
#include "presentation/widgets/media_playback.h"
#include "presentation/widgets/transfer_recovery_panel.h"

#include <functional>

namespace vantrel {

// The hotspots of a bubble.
enum BubbleAction
{
    bubbleCopy = 1,
    bubbleOpenImage = 2,
    bubbleEditImageNote = 3,
    bubbleOpenLink = 4,
    bubbleImage = 5,
    bubbleLinkText = 6,
    bubbleMessageText = 7,
    bubblePlayPause = 10,
    bubbleSeek = 11,
    bubbleJoinInvite = 20,
    transferOpenFile = 40,
    transferShowInFolder = 41,
    transferAccept = 42,
    transferSaveAs = 43,
    transferReject = 44,
    transferRetry = 45,
    // The recovery panels' actions follow from here (recoveryRetryNetwork...).
    transferRecovery = 50,
    batchAccept = 60,
    batchReject = 61,
    batchPause = 62,
    batchResume = 63,
    batchRetryFailed = 64,
    batchCancel = 65,
};

struct TimelineEnvironment
{
    TransferStrings strings{TransferLanguage::english};
    QDateTime now;
    bool canJoinGameInvites = false;
    // Nothing until the providers' state has arrived.
    std::optional<OfflinePeerDiagnostics> offlinePeerDiagnostics;
    // The picture of an image message at a size.
    std::function<ImageThumbnails::Entry(const QString &path, QSize size)> picture;
    // The player of a media message; null while it has none yet.
    std::function<MediaPlayback *(const IncomingMessage &message)> player;
};

// Side margin of the timeline's rows.
inline constexpr qreal kTimelineMargin = 12;

Scene buildTimelineRow(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env);

// The largest width of a message bubble in a row of `width`: 420, or 78 %
// of the room between the margins when that is below 520.
qreal messageBubbleMaxWidth(qreal width);
// The size an image message's picture is shown at in a row of `width`.
QSize messagePictureSize(qreal width);

// Builders the timeline's rows share.
namespace bubble {

// The gap and, when the row starts a run, the sender line; gives the y where
// the bubble starts.
qreal addRowHead(Scene &scene, const ChatTimelineRow &row, qreal width, qreal bubbleWidth,
                 const QString &senderLine);
// The bubble's box behind `content` (laid out from 0,0), placed on its side.
void addBubble(Scene &scene, const Scene &content, const QSizeF &contentSize, qreal top,
               qreal width, bool outgoing, qreal padding);
QColor fillFor(bool outgoing);
QColor borderFor(bool outgoing);

} // namespace bubble

} // namespace vantrel
